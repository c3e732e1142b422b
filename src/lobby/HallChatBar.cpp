/*
 * Runs the hall's chat bar: sends what is typed and plays incoming lines one after another in a
 * ticker. onChat sorts arriving lines into m_lines, or into m_delayed for those that may have to
 * wait, and refresh plays the front line and calls itself again when it is done. Typing takes
 * precedence, so refresh does nothing while the cursor shows or text remains in the field. The
 * action tagged kLineTag doubles as the sign that a line is playing.
 */
#include "lobby/HallChatBar.h"

#include "core/DataManager.h"
#include "engine/Actions.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "ui/EmojiUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

// Cuts the text at its first zero byte, so padding does not get into the string; without one the
// whole view is kept.
template <class T>
std::string plainText(const T& text) {
    const std::string_view view = text.View();
    return std::string(view.substr(0, view.find('\0')));
}

}  // namespace

// Gives null until init has received a root, so callers test the result instead of the root.
eng::Node* HallChatBar::find(const char* name) const {
    return m_root ? NodeHelper::GetChildByNameRecursion(m_root, name) : nullptr;
}

void HallChatBar::init(eng::Scene* hall, eng::ui::Widget* root, std::function<bool()> held) {
    m_hall = hall;
    m_root = root;
    m_held = std::move(held);
    if (!root) return;
    auto* field = dynamic_cast<eng::ui::TextField*>(find("TextField"));
    if (auto* panel = dynamic_cast<eng::ui::Layout*>(find("Panel_emoji")); panel && field) {
        // Created before BindingChatWidgets below, which is handed the emoji panel.
        m_emoji = EmojiUI::createNormal(field);
        if (m_emoji) panel->addChild(m_emoji);
    }
    onFunctionSwitches();
    if (auto* record = dynamic_cast<eng::ui::Widget*>(find("Panel_record"))) {
        m_ticker = RichTextUI::create();
        if (m_ticker) {
            m_ticker->setContentSize(record->getContentSize());
            m_ticker->setAnchorPoint(eng::Vec2(0, 1));
            // With its anchor at the top left and y at 0, the text hangs just under the panel's
            // bottom edge; refresh raises it from there row by row.
            m_ticker->setPosition(eng::Vec2(0, 0));
            m_ticker->setFitHeight(true);
            m_ticker->setTouchEnabled(false);
            record->addChild(m_ticker);
        }
        record->setTouchEnabled(true);
        record->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED) return;
            if (m_ticker) {
                // Stopping the action also drops its last step, so no further line follows by
                // itself. The interrupted line has already left m_lines and is not played again;
                // the rest wait until refresh is next called.
                m_ticker->stopActionByTag(kLineTag);
                m_ticker->clearAll();
            }
            if (auto* input = dynamic_cast<eng::ui::TextField*>(find("TextField"))) input->attachWithIME();
        });
    }
    std::vector<eng::Node*> movers;
    if (eng::Node* chat = find("Panel_chat")) movers.push_back(chat);
    NodeHelper::BindingChatWidgets(
        movers, dynamic_cast<eng::ui::ScrollView*>(find("ScrollView_input")),
        dynamic_cast<eng::ui::Widget*>(find("Panel_detach")), field,
        dynamic_cast<eng::ui::Button*>(find("Button_send")),
        dynamic_cast<eng::ui::Button*>(find("Button_biaoqing")),
        dynamic_cast<eng::ui::Layout*>(find("Panel_emoji")), m_emoji,
        dynamic_cast<eng::ui::Layout*>(find("Panel_emojimask1")),
        dynamic_cast<eng::ui::Layout*>(find("Panel_emojimask2")), [this] { send(); }, m_chatAcceptedHook,
        m_chatSendingHook, [] {}, [](bool) {}, eng::Color3B::WHITE);
    if (eng::Node* sending = find("Panel_sending")) sending->setVisible(false);
    // Typing pauses the ticker; once the cursor hides, the waiting lines come through.
    if (eng::Node* cursor = find("Layout_cursor"))
        cursor->setOnVisibilityChangedCallback([this](bool shown) {
            if (!shown) {
                refresh();
                return;
            }
            if (!m_ticker) return;
            m_ticker->setVisible(false);
            m_ticker->stopActionByTag(kLineTag);
            m_ticker->clearAll();
        });
}

void HallChatBar::onFunctionSwitches() {
    // A set mask bit means the feature is off, so the panel shows when the bit is clear.
    if (eng::Node* chat = find("Panel_chat"))
        chat->setVisible(!DataManager::getInstance()->disableFuncMask(kChatFeature));
}

// Hands the line to the server and, unless it is taken at once, shows Panel_sending. That panel
// goes away when onChat sees the player's own line come back, or after kSendingSeconds if it does
// not.
void HallChatBar::send() {
    auto* field = dynamic_cast<eng::ui::TextField*>(find("TextField"));
    if (!field) return;
    if (m_chatSendingHook) m_chatSendingHook(false);
    field->detachWithIME();
    // A moderator command gets no echo: the line is taken at once.
    if (MsgHelper::SendRoomChatMsg(field->getString())) {
        if (m_chatAcceptedHook) m_chatAcceptedHook();
        return;
    }
    eng::Node* sending = find("Panel_sending");
    if (!sending || !m_hall) return;
    sending->setVisible(true);
    // Otherwise the timer of an earlier send could hide the panel too soon for this one.
    m_hall->stopActionByTag(kSendingTag);
    // The timer runs on the hall scene and not on the panel, so the counted reference keeps the
    // panel alive until the action is gone.
    eng::RefPtr<eng::Node> keep(sending);
    auto* hide = eng::Sequence::create(eng::DelayTime::create(kSendingSeconds),
                                       eng::CallFunc::create([keep] { keep->setVisible(false); }));
    hide->setTag(kSendingTag);
    m_hall->runAction(hide);
}

// Every accepted line starts as a system line; channels 1 and 2 change that to a bracketed player
// line. Channels 1, 2 and 6 may carry the player's own echo, 3 is simply shown, 5 can be held
// back, and the rest are dropped, as are lines meant for a table.
void HallChatBar::onChat(const CSProto::CMD_CHATSC& line) {
    if (line.tableLine != 0) return;
    ChatHelper::sChatInfo info(ChatHelper::kSystem, line.senderId, plainText(line.name), plainText(line.text),
                               line.vipLevel, line.attribute);
    bool ownCheck = false;
    switch (line.channel) {
        case 1:
        case 2:
            info.type = ChatHelper::kPlayerBracket;
            ownCheck = true;
            break;
        case 6:
            ownCheck = true;
            break;
        case 3:
            break;
        case 5:
            m_delayed.push_back(std::move(info));
            // Without a held callback the line goes through at once. Nothing here polls the
            // callback, so held lines stay until dealDelayMsg is called or another channel 5 line
            // arrives after the hold has ended.
            if (!m_held || !m_held()) dealDelayMsg();
            return;
        default:
            return;
    }
    m_lines.push_back(std::move(info));
    // The echo proves the server took the line, so the waiting panel and its timeout are both
    // ended.
    if (ownCheck && line.ownLine) {
        if (m_chatAcceptedHook) m_chatAcceptedHook();
        if (eng::Node* sending = find("Panel_sending")) sending->setVisible(false);
        if (m_hall) m_hall->stopActionByTag(kSendingTag);
    }
    refresh();
}

// Held lines join behind those already waiting and keep their own order.
void HallChatBar::dealDelayMsg() {
    while (!m_delayed.empty()) {
        m_lines.push_back(std::move(m_delayed.front()));
        m_delayed.pop_front();
    }
    refresh();
}

// Can be called at any time: it starts a line only if the ticker is idle, a line is waiting and
// the player is not typing. Otherwise the queue is left untouched for a later call.
void HallChatBar::refresh() {
    if (!m_ticker || m_lines.empty() || m_ticker->getActionByTag(kLineTag)) return;
    if (eng::Node* cursor = find("Layout_cursor"); cursor && cursor->isVisible()) return;
    auto* field = dynamic_cast<eng::ui::TextField*>(find("TextField"));
    if (field && !field->getString().empty()) return;
    ChatHelper::getInstance()->dealChatMsg(m_ticker, m_lines.front(), 0.6f);
    m_lines.pop_front();
    m_ticker->formatText();
    // Hidden until the first step has placed it, so the new text does not flash at the last line's
    // position.
    m_ticker->setVisible(false);
    std::vector<eng::FiniteTimeAction*> steps;
    float y = 0.f;
    // Raises the text by one row at a time. For two rows of 30, the top goes to y 30, showing the
    // first row, and after kRowSeconds to 60, showing the second. The height is copied into each
    // step because y goes on changing while the steps are built.
    for (float height : m_ticker->getLineHeights()) {
        y += height;
        const float at = y;
        steps.push_back(eng::CallFunc::create([this, at] {
            m_ticker->setPosition(eng::Vec2(0, at));
            m_ticker->setVisible(true);
        }));
        steps.push_back(eng::DelayTime::create(kRowSeconds));
    }
    // refresh is started through a second, untagged action because the tagged one still exists
    // while its last step runs; called directly, refresh would find it and return, and the queue
    // would stall.
    steps.push_back(eng::CallFunc::create([this] {
        m_ticker->clearAll();
        // The next line once this action has ended.
        m_ticker->runAction(eng::CallFunc::create([this] { refresh(); }));
    }));
    auto* run = eng::Sequence::create(steps);
    run->setTag(kLineTag);
    m_ticker->runAction(run);
}
