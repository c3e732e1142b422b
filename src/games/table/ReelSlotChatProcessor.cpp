/*
 * Packets, whether live or history, are filtered by typeOf() and then handed to take(), which
 * alone picks the queue. Two pumps empty the queues: OnSceneUpdate() draws record lines at a frame
 * rate, while the banner feeds itself, each finished scroll starting the next waiting line.
 * Sending runs the other way, from the bound send button through send(), with the "sending" panel
 * and its timer shared with the packet handlers. Widgets are reached by name under the root stored
 * in OnScentInit(), and SetObserve() has to come before that call, or no observer is registered.
 */
#include "games/table/ReelSlotChatProcessor.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "games/table/ReelSlotController.h"
#include "games/table/TableNodes.h"
#include "net/MsgHelper.h"
#include "ui/EmojiUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

using TouchType = eng::ui::Widget::TouchEventType;
// Layout units per second, applied in showMsgBanner() to the longer of text and panel rather than
// to the whole distance travelled.
constexpr float kBannerSpeed = 80.f;

using table::textOf;

// The chat type of a channel, -1 for a channel the room drops.
int typeOf(int channel) {
    // The type does not decide the route: 3, 5 and 6 share one type, yet take() sends 3 to the
    // banner, 5 through the delayed queue and 6 to the record list. A channel added here needs a
    // case there too.
    switch (channel) {
        case 1:
            return ChatHelper::kBanner;
        case 3:
        case 5:
        case 6:
            return ChatHelper::kSystem;
        case 2:
            return ChatHelper::kPlayerBracket;
        default:
            return -1;
    }
}

}  // namespace

// One counter for the whole process, so it runs on across scene changes and is shared by all
// instances.
int& CReelSlotChatProcessor::frameCounter() {
    static int counter = 0;
    return counter;
}

// Repeats the removal done in OnSceneExit() for the case where the scene is destroyed without it;
// the observers capture this and must not outlive it.
CReelSlotChatProcessor::~CReelSlotChatProcessor() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

eng::Node* CReelSlotChatProcessor::find(const std::string& name) const {
    return m_root ? NodeHelper::GetChildByNameRecursion(m_root, name) : nullptr;
}

// The order matters: find() returns null until the root is set, and initEditView() looks up the
// "UI_emoji" node that initEmoji() creates.
void CReelSlotChatProcessor::OnScentInit(eng::ui::Widget* root) {
    m_root = root;
    initEmoji();
    initEditView();
    initChatMsg();
}

// Clearing the root makes every later find() return null, so late calls skip their widget work.
void CReelSlotChatProcessor::OnSceneExit() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    m_root = nullptr;
}

void CReelSlotChatProcessor::OnSceneUpdate(float) {
    int& counter = frameCounter();
    // Counts 1 to 5 deal a line and 0 and 6 do not, which spreads a burst of lines over several
    // frames. The wrap to 0 stays far below the int limit.
    if (counter % 6 != 0) dealChatMsg();
    counter = counter >= 0x3FFFFFFF ? 0 : counter + 1;
}

void CReelSlotChatProcessor::initEmoji() {
    auto* field = dynamic_cast<eng::ui::TextField*>(find("TextField"));
    eng::Node* panel = find("Panel_emoji");
    if (!field || !panel) return;
    if (EmojiUI* emoji = EmojiUI::createNormal(field)) {
        emoji->setName("UI_emoji");
        panel->addChild(emoji);
    }
}

void CReelSlotChatProcessor::initEditView() {
    eng::Node* centre = find("Panel_center");
    if (!centre) return;
    // Searches only below the centre panel, unlike find(), which covers the whole root.
    auto below = [centre](const char* name) { return NodeHelper::GetChildByNameRecursion(centre, name); };
    std::vector<eng::Node*> movers;
    for (const char* name : {"Panel_slot", "Panel_chat"})
        if (eng::Node* n = below(name)) movers.push_back(n);
    eng::Node* touch = below("Panel_inputtouch");
    auto* field = dynamic_cast<eng::ui::TextField*>(below("TextField"));
    NodeHelper::BindingChatWidgets(
        movers, dynamic_cast<eng::ui::ScrollView*>(below("ScrollView_input")),
        dynamic_cast<eng::ui::Widget*>(touch ? NodeHelper::GetChildByNameRecursion(touch, "Panel_detach")
                                             : nullptr),
        field, dynamic_cast<eng::ui::Button*>(below("Button_send")),
        dynamic_cast<eng::ui::Button*>(below("Button_biaoqing")),
        dynamic_cast<eng::ui::Layout*>(below("Panel_emoji")), dynamic_cast<EmojiUI*>(below("UI_emoji")),
        dynamic_cast<eng::ui::Layout*>(below("Panel_emojimask1")),
        dynamic_cast<eng::ui::Layout*>(below("Panel_emojimask2")),
        [this, field] { send(field ? field->getString() : std::string()); }, m_reset, m_showHide, nullptr,
        [this](bool shown) {
            if (eng::Node* input = find("Panel_chatinput")) input->setVisible(!shown);
            // The result panel is raised to order 30 while the flag is set and put back to 9
            // afterwards.
            if (eng::Node* centreNode = find("Panel_center"))
                if (eng::Node* result = NodeHelper::GetChildByNameRecursion(centreNode, "Panel_result"))
                    result->setLocalZOrder(shown ? 30 : 9);
        },
        eng::Color3B::BLACK);
    setSending(false);
    for (const char* name : {"ListView_chatrecord", "Button_chatstart"}) {
        auto* widget = dynamic_cast<eng::ui::Widget*>(find(name));
        if (!widget) continue;
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this, widget, field](eng::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            const eng::Vec2 moved = widget->getTouchEndPosition() - widget->getTouchBeganPosition();
            // Tells a tap from a drag, so that scrolling the record list does not open the
            // keyboard. Each axis is tested alone: a move of (3, 3) is still a tap, one of (4, 0)
            // is not.
            if (std::fabs(moved.x) >= 4.f || std::fabs(moved.y) >= 4.f) return;
            if (field) {
                // Detaching first makes the attach a fresh request even when the field already
                // holds the input focus.
                field->detachWithIME();
                field->attachWithIME();
            }
            if (eng::Node* centreNode = find("Panel_center"))
                if (eng::Node* input = NodeHelper::GetChildByNameRecursion(centreNode, "Panel_chatinput"))
                    input->setVisible(true);
        });
    }
}

void CReelSlotChatProcessor::initChatMsg() {
    // Passes this as the target, which is the key the destructor and OnSceneExit() use to remove
    // these observers. Without an Observe function nothing is registered.
    auto observe = [this](int cmd, MsgDispatcher::Callback callback) {
        if (m_observe) m_observe(cmd, std::move(callback), this);
    };
    observe(904, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onChat(p.Body<CSProto::CMD_CHATSC>());
    });
    // The content of the packet is ignored; its arrival alone ends the "sending" state.
    observe(101, [this](const KConnectProto::packs&, const CSProto::packs&) { setSending(false); });
    observe(207, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onHistory(p.Body<CSProto::CMD_SCENE_HISTORY_CHATMSGSC>());
    });
}

// Hiding also stops the timeout on the centre panel, so a timer from an earlier line cannot hide
// the panel for a later one. Showing starts no timer; send() does that itself.
void CReelSlotChatProcessor::setSending(bool shown) {
    if (eng::Node* sending = find("Panel_sending")) sending->setVisible(shown);
    if (!shown)
        if (eng::Node* centre = find("Panel_center"))
            centre->stopActionByTag(CReelSlotController::GetStringHashId("sendChatMsgTimer"));
}

void CReelSlotChatProcessor::send(const std::string& text) {
    // A true result runs m_reset at once and never shows "sending"; a false one leaves the text
    // alone and waits for the echo, a system message or the timeout.
    if (MsgHelper::SendRoomChatMsg(text)) {
        if (m_reset) m_reset();
        return;
    }
    if (eng::Node* sending = find("Panel_sending")) sending->setVisible(true);
    eng::Node* centre = find("Panel_center");
    if (!centre) return;
    const int tag = CReelSlotController::GetStringHashId("sendChatMsgTimer");
    // Restarts the wait instead of stacking timers: with sends at 0 s and 3 s the panel goes at 8
    // s, not at 5 s. The tag must be the same hash that setSending() stops.
    centre->stopActionByTag(tag);
    eng::Action* timer =
        centre->runAction(eng::Sequence::create(eng::DelayTime::create(5.f), eng::CallFunc::create([this] {
                                                    if (eng::Node* sending = find("Panel_sending"))
                                                        sending->setVisible(false);
                                                })));
    if (timer) timer->setTag(tag);
}

void CReelSlotChatProcessor::take(int channel, const ChatHelper::sChatInfo& line, bool ownLine) {
    switch (channel) {
        case 1:
        case 3:
            showMsgBanner(line);
            break;
        case 2:
        case 6:
            m_records.push_back(line);
            // Only the record channels treat a line as the echo of the player's own; an own line
            // on a banner channel leaves "sending" up.
            if (ownLine) {
                if (m_reset) m_reset();
                setSending(false);
            }
            break;
        case 5:
            // Emptied straight away by dealDelayMsg(), so nothing stays in this queue between
            // calls.
            m_delayed.push_back(line);
            dealDelayMsg();
            break;
        // Not reached from onChat() or onHistory(), as typeOf() has already turned down these
        // channels.
        default:
            break;
    }
}

void CReelSlotChatProcessor::onChat(const CSProto::CMD_CHATSC& msg) {
    if (msg.tableLine != 0) return;
    const int type = typeOf(msg.channel);
    if (type < 0) return;
    take(msg.channel,
         ChatHelper::sChatInfo(static_cast<ChatHelper::ChatType>(type), static_cast<long long>(msg.senderId),
                               textOf(msg.name.View()), textOf(msg.text.View()), msg.vipLevel, msg.attribute),
         msg.ownLine != 0);
}

// Replays old lines in packet order through the same routes, so banner channels scroll again. The
// own-line flag is always false here, since an old line must not end the wait for one just sent.
void CReelSlotChatProcessor::onHistory(const CSProto::CMD_SCENE_HISTORY_CHATMSGSC& msg) {
    for (const auto& line : msg.lines) {
        if (line.tableLine != 0) continue;
        const int type = typeOf(line.channel);
        if (type < 0) continue;
        take(line.channel,
             ChatHelper::sChatInfo(static_cast<ChatHelper::ChatType>(type),
                                   static_cast<long long>(line.senderId), textOf(line.name.View()),
                                   textOf(line.text.View()), line.vipLevel, line.attribute),
             false);
    }
}

void CReelSlotChatProcessor::dealChatMsg() {
    if (m_records.empty()) return;
    // Taken off the queue before the list is looked up, so a line is dropped, not retried, when
    // the list is missing.
    ChatHelper::sChatInfo line = std::move(m_records.front());
    m_records.pop_front();
    auto* list = dynamic_cast<eng::ui::ListView*>(find("ListView_chatrecord"));
    if (!list) return;
    RichTextUI* view = ChatHelper::getInstance()->createRichText(line, list->getContentSize().width);
    if (!view) return;
    // Keeps the line from taking touches that the list needs for scrolling and for its tap
    // listener.
    view->setTouchEnabled(false);
    while (list->getItems().size() >= static_cast<size_t>(kMaxRecords)) list->removeItem(0);
    // Read before the push, because adding a line changes the layout. Zero is the bottom of the
    // list and a negative value means the player has scrolled up.
    const int before = static_cast<int>(list->getInnerContainerPosition().y);
    list->pushBackCustomItem(view);
    list->refreshView();
    // Follows the new line only if the view was at the bottom; a player reading older lines is not
    // pulled away. The cast drops the fraction, so -1.9 still counts as the bottom. For -1 the
    // formula gives 0.0001 s, and the floor makes it 0.02 s.
    if (before >= -1) {
        eng::Node* inner = list->getInnerContainer();
        const float seconds = std::max(std::fabs(static_cast<float>(before)) * 0.0001f, 0.02f);
        inner->runAction(
            eng::Sequence::create(eng::MoveTo::create(seconds, eng::Vec2::ZERO),
                                  eng::CallFunc::create([inner] { inner->setPosition(eng::Vec2::ZERO); })));
    }
}

void CReelSlotChatProcessor::showMsgBanner(const ChatHelper::sChatInfo& line) {
    // One banner scrolls at a time; later lines wait here in order of arrival.
    if (m_bannerBusy) {
        m_banners.push_back(line);
        return;
    }
    eng::Node* panel = find("Panel_msgbanner");
    if (!panel) return;
    // The huge width keeps the text on one line, so its real width can be measured for the scroll.
    RichTextUI* view = ChatHelper::getInstance()->createRichText(line, 100000.f);
    if (!view) return;
    m_bannerBusy = true;
    panel->setVisible(true);
    const eng::Size size = panel->getContentSize();
    const float width = view->getRealitySize().width;
    // With the anchor on the left edge, x = panel width starts just outside on the right and x =
    // -width ends just outside on the left.
    view->setAnchorPoint(eng::Vec2(0.f, 0.5f));
    view->setPosition(eng::Vec2(size.width, size.height / 2));
    panel->addChild(view);
    // A text 400 wide on a panel 800 wide takes 800 / 80 = 10 s to cover 1200 units, so it really
    // moves at 120 a second.
    view->runAction(eng::Sequence::create(
        eng::MoveTo::create(std::max(width, size.width) / kBannerSpeed, eng::Vec2(-width, size.height / 2)),
        eng::CallFunc::create([this, panel] {
            // Must be cleared before showMsgBanner(next), which would otherwise put the line back
            // in the queue. The old view is removed only after this callback.
            m_bannerBusy = false;
            if (m_banners.empty()) {
                panel->setVisible(false);
            } else {
                ChatHelper::sChatInfo next = std::move(m_banners.front());
                m_banners.pop_front();
                showMsgBanner(next);
            }
        }),
        eng::RemoveSelf::create()));
}

// Hands over the whole queue at once; showMsgBanner() shows the first line if the banner is free
// and queues the others.
void CReelSlotChatProcessor::dealDelayMsg() {
    while (!m_delayed.empty()) {
        ChatHelper::sChatInfo line = std::move(m_delayed.front());
        m_delayed.pop_front();
        showMsgBanner(line);
    }
}
