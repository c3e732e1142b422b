/*
 * Shows three separate kinds of notice: a message box with one button, a ranking board and a
 * banner that scrolls across the screen. The box loads its messages at init, showCloseTip picks
 * one by number, and that number later decides what doit does when the button is pressed. It
 * shares the m_tipUp flag and the m_tipsLayer pointer with the rest of the game and gives them up
 * on answer or on exit. The board copies GameCenter's m_topBoard into fixed rows on upDate. The
 * banner queues copies of notices, and a one-second timer starts the next pass when none is
 * running.
 */
#include "fishing/ui/TipsLayer.h"

#include <cstdio>

#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/ui/ImageView.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"

namespace {
constexpr const char* kFont = "FZY4JW_0";

eng::Label* makeLabel(const std::string& text, float size) {
    eng::Label* label = eng::Label::createWithSystemFont(text, kFont, size);
    return label;
}
}  // namespace

// ---- Tip box ----

TipsLayer* TipsLayer::create(bool removeOnClose) {
    return eng::createRef<TipsLayer>(removeOnClose);
}

bool TipsLayer::init(bool removeOnClose) {
    if (!eng::LayerColor::init()) return false;
    m_removeOnClose = removeOnClose;
    GameText* texts = GameText::getInstance();
    // A message's place in the list is its tip number, so each pass must add exactly one entry,
    // whichever branch it takes.
    for (int i = 0; i < kMessages; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "fishing_tips_%d", i);
        const char* text = texts->getText(key);
        if (i == 8) {
            // The least purchase goes into its text-table format only when the format takes one int.
            const int least = SystemConst::getInstance()->m_setting.buyCoinMin;
            if (StringHelper::FormatTakes(text, {FormatArg::Int})) {
                m_messages.push_back(StringHelper::format(text, least));
            } else {
                m_messages.push_back(std::to_string(least));
            }
        } else {
            m_messages.emplace_back(text);
        }
    }
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    // A transparent picture enlarged a hundred times covers the window and takes the touches that
    // miss the button. The menu is added at a higher z-order, so the button stays within reach.
    eng::ui::ImageView* cover = eng::ui::ImageView::create("res/Img_Transparent.png");
    cover->setAnchorPoint({0.5f, 0.5f});
    cover->setScale(100);
    cover->setPosition({win.width / 2, win.height / 2});
    cover->setTouchEnabled(true);
    addChild(cover);
    m_button = eng::MenuItemImage::create("res/UI/enterbuttom-01.png", "res/UI/enterbuttom-02.png",
                                          [this](eng::Ref* sender) { doit(sender); });
    eng::Menu* menu = eng::Menu::create(m_button);
    // With the menu at the origin, the button's position can be given in window coordinates.
    menu->setPosition({0, 0});
    m_button->setPosition({win.width / 2, win.height / 2 - 80});
    addChild(menu, 2);
    eng::Sprite* frame = eng::Sprite::create("res/UI/Promptbox-01.png");
    frame->setPosition({win.width / 2, win.height / 2});
    addChild(frame, 1);
    m_title = makeLabel("Tips", 18);
    m_title->setAnchorPoint({0.5f, 0.5f});
    m_title->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    m_title->setPosition({win.width / 2, win.height / 2 + 30});
    addChild(m_title, 3);
    return true;
}

// The empty text is static because a reference is returned, which must outlive the call. Numbers
// below 0 or from kMessages up get it.
const std::string& TipsLayer::getMessage(int number) const {
    static const std::string kNone;
    return number >= 0 && number < kMessages ? m_messages[static_cast<size_t>(number)] : kNone;
}

std::string TipsLayer::getShownText() const {
    return m_title ? m_title->getString() : std::string();
}

// The number is kept even when it has no message, because doit chooses its action by it. The fixed
// size makes longer texts wrap within 270 by 60.
void TipsLayer::showCloseTip(int number) {
    m_tip = number;
    if (!m_title) return;
    m_title->setString(getMessage(number));
    m_title->setDimensions(270, 60);
}

void TipsLayer::onEnter() {
    eng::LayerColor::onEnter();
    m_dimmer.enter(this);
}

void TipsLayer::onExit() {
    // Only a box that still holds the flag may drop it. One that was answered earlier would
    // otherwise clear the flag under a newer box; for the same reason the shared pointer is
    // cleared only while it points here.
    if (m_holdsTipUp) {
        m_holdsTipUp = false;
        SystemConst::getInstance()->m_tipUp = false;
        GameCenter* gc = GameCenter::getInstance();
        if (gc->m_tipsLayer == this) gc->m_tipsLayer = nullptr;
    }
    m_dimmer.stopListening();
    eng::LayerColor::onExit();
}

// The box's own tip is answered: the flag falls now, and not again when the box leaves.
void TipsLayer::releaseTipUp() {
    SystemConst::getInstance()->m_tipUp = false;
    m_holdsTipUp = false;
}

// Tip 0 reconnects, tip 5 ends the visit and connects anew, and other tips just close. The flag
// stays up after tip 11, and after tip 0 with login type 2, until a box that holds it leaves the
// scene.
void TipsLayer::doit(eng::Ref*) {
    SystemConst* sc = SystemConst::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    if (m_tip == 0) {
        if (sc->m_setting.loginType != 2) {
            if (NetWorkWorker* worker = sc->getNetWorker()) worker->reInitNetWork();
            releaseTipUp();
        }
    } else if (m_tip == 5) {
        eng::Audio::getInstance().stopBackgroundMusic();
        eng::Audio::getInstance().stopAllEffects();
        // Read before endVisit, so that the way back to the login scene depends on where the
        // player was when the button was pressed.
        const bool inRoom = gc->m_sceneNumber != -1;
        gc->endVisit();
        if (inRoom) gc->sceneGoBackLogin();
        gc->connectToServer();
        releaseTipUp();
    } else if (m_tip != 11) {
        releaseTipUp();
    }
    // Removal may drop the last reference while the button's callback is still running, so the box
    // is held to the end of the function.
    eng::RefPtr<TipsLayer> keep(this);
    setVisible(false);
    if (m_removeOnClose) {
        // Must be done here as well: after releaseTipUp the box no longer holds the flag, and
        // onExit then leaves this pointer alone.
        if (gc->m_tipsLayer == this) gc->m_tipsLayer = nullptr;
        removeFromParent();
    }
}

// ---- Ranking board ----

bool TopsLayer::init() {
    if (!eng::Layer::init()) return false;
    addChild(eng::Sprite::create("res/UI/topbg.png"), 1);
    // Rows are 25 apart and each amount sits 10 below its name. Names grow rightwards from -55 and
    // amounts end at 55, whatever their length.
    const float nameY[kRows] = {40, 15, -10, -35, -60};
    const float amountY[kRows] = {30, 5, -20, -45, -70};
    for (int i = 0; i < kRows; ++i) {
        m_names[i] = makeLabel("", static_cast<float>(m_fontSize));
        m_names[i]->setAnchorPoint({0, 0.5f});
        m_names[i]->setPosition({-55, nameY[i]});
        addChild(m_names[i], 2);
        m_amounts[i] = makeLabel("", static_cast<float>(m_fontSize));
        m_amounts[i]->setAnchorPoint({1, 0.5f});
        m_amounts[i]->setPosition({55, amountY[i]});
        addChild(m_amounts[i], 2);
    }
    return true;
}

eng::Color3B TopsLayer::getColor(int rank) {
    switch (rank) {
        case 1:
            return {255, 255, 0};
        case 2:
            return {255, 175, 0};
        case 3:
            return {0, 255, 0};
        case 4:
            return {0, 255, 255};
        case 5:
            return {255, 0, 255};
        default:
            return {0, 0, 0};
    }
}

// Without an array the rows keep their last content. Entries beyond kRows are ignored.
void TopsLayer::upDate() {
    const rapidjson::Value& board = GameCenter::getInstance()->m_topBoard;
    if (!board.IsArray()) return;
    const char* coinFormat = GameText::getInstance()->getText("fishing_top_coin");
    for (rapidjson::SizeType i = 0; i < board.Size() && i < static_cast<rapidjson::SizeType>(kRows); ++i) {
        const rapidjson::Value& entry = board[i];
        // Cleared before the name is checked, so an entry named "null" leaves a blank row. The
        // ranks still count it: if the second entry is "null", the third is shown as "3.".
        m_names[i]->setString("");
        m_amounts[i]->setString("");
        const std::string name = COMMON::getStrValue(entry, "name");
        if (name == "null") continue;
        m_names[i]->setString(std::to_string(i + 1) + "." + COMMON::getNameCB(name));
        const std::string num = COMMON::getStrValue(entry, "num");
        std::string amount = StringHelper::FormatOne(coinFormat, num);
        // An empty result from the format falls back to the bare number, so the row still shows an
        // amount.
        m_amounts[i]->setString(amount.empty() ? num : amount);
        const eng::Color3B colour = getColor(static_cast<int>(i) + 1);
        m_names[i]->setColor(colour);
        m_amounts[i]->setColor(colour);
    }
}

// ---- Scrolling banner ----

bool BGTipsAround::init() {
    if (!eng::Sprite::init()) return false;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    m_background = eng::Sprite::create("res/UI/chatBgr.png");
    m_background->setAnchorPoint({0.5f, 0.5f});
    m_background->setPosition({win.width / 2, 0.8f * win.height});
    m_background->setVisible(false);
    addChild(m_background);
    m_label = makeLabel("User", 21);
    m_label->setAnchorPoint({0.5f, 0.5f});
    m_label->enableOutline(eng::Color4B(72, 39, 12, 255), 1);
    m_label->setColor(eng::Color3B(255, 255, 0));
    m_label->setVisible(false);
    addChild(m_label);
    // The timer runs for the banner's whole life. It only looks for work, and DoAround returns at
    // once while the queue is empty or a pass is under way.
    schedule([this](float) { DoAround(); }, 1.f, eng::Scheduler::REPEAT_FOREVER, 0.1f, kScheduleKey);
    return true;
}

// A full queue drops the new notice, not the oldest; as the test is "greater than", the queue can
// hold kQueueLimit + 1. The deep copy uses its own allocator, so the notice outlives the document
// it came from.
void BGTipsAround::addMessage(const rapidjson::Value& notice) {
    if (m_messages.size() > kQueueLimit) return;
    auto copy = std::make_unique<rapidjson::Document>();
    copy->CopyFrom(notice, copy->GetAllocator());
    m_messages.push_back(std::move(copy));
}

void BGTipsAround::DoAround() {
    if (m_messages.empty() || m_running) return;
    std::string content;
    // With others waiting, the front notice is taken out and shown once more. A lone notice stays
    // for three passes and is taken out on the fourth, so it is shown four times unless another
    // arrives; then its next pass is its last.
    if (m_messages.size() > 1 || m_repeats >= 3) {
        std::unique_ptr<rapidjson::Document> notice = std::move(m_messages.front());
        m_messages.pop_front();
        m_repeats = 0;
        content = COMMON::getStrValue(*notice, "content");
    } else {
        ++m_repeats;
        content = COMMON::getStrValue(*m_messages.front(), "content");
    }
    m_label->setString(content);
    m_background->setVisible(true);
    m_label->setVisible(true);
    m_running = true;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    // Half of both widths together, so the text starts just outside the strip's right edge and
    // ends just outside its left. With a window 1000 wide, a strip of 600 and a text of 200, it
    // moves from 900 to 100. The text must be set first, as its width is measured here.
    const float half = m_background->getContentSize().width / 2 + m_label->getContentSize().width / 2;
    const float y = 0.8f * win.height;
    m_label->setPosition({win.width / 2 + half, y});
    // Counted after this notice may have left the queue: six or more still waiting shorten the
    // pass to 5 seconds.
    const float seconds = m_messages.size() > 5 ? 5.f : 8.f;
    m_label->stopAllActions();
    m_label->runAction(eng::Sequence::create(eng::MoveTo::create(seconds, {win.width / 2 - half, y}),
                                             eng::CallFunc::create([this] { CBFunc(); })));
}

// Clearing m_running is what lets the timer start the next pass; until then DoAround does nothing.
void BGTipsAround::CBFunc() {
    m_background->setVisible(false);
    m_label->setVisible(false);
    m_running = false;
}

// Stops new passes only. A text already moving is driven by the label's own action and runs to its
// end.
void BGTipsAround::onRemoveSchedule() {
    unschedule(kScheduleKey);
}
