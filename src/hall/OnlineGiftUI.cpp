/*
 * Shows the timed coin gift in a free panel and a VIP panel, counts down to the moment it is due
 * and lets the player claim it. refresh writes the amounts and hints, while countdown sets the
 * remaining time and decides which buttons are visible. countdown repeats every half second as an
 * action on the root widget and pauses the root once the gift is due. A claim goes from the button
 * through claim to the server; its answer reaches onAnswer, which plays the coin animation,
 * redraws, resumes the root and closes the dialog. m_busy blocks a second request meanwhile.
 */
#include "hall/OnlineGiftUI.h"

#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "net/MsgHelper.h"
#include "ui/CustomActions.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {
constexpr int kGiftAnswer = 902;
constexpr long long kGiftClaim = 0;
constexpr int kVipLevel = 7;

int nowSeconds() {
    return static_cast<int>(eng::Clock::wallSeconds());
}
}  // namespace

OnlineGiftUI* OnlineGiftUI::create() {
    return eng::createRef<OnlineGiftUI>();
}

bool OnlineGiftUI::init() {
    if (!initDialog("publish/OnlineGiftUi_1_new.csb")) return false;
    updateShowStatus();
    initBtns();
    setSwitchAnimType(kNone);
    return true;
}

// The dialog puts its own channel code in force first and only then clears the pay-channel flag;
// close sets the flag again.
void OnlineGiftUI::open() {
    UIBase::open();
    stampChannel("005");
    setNeedPayChannel(false);
}

// The root may still be paused by countdown, so it is resumed before leaving. The removal runs as
// an action on the dialog, not on the root.
void OnlineGiftUI::close() {
    setNeedPayChannel(true);
    if (eng::Node* root = getRootWidget()) root->resume();
    runAction(eng::RemoveSelf::create());
}

// Draws once straight away, so the player does not see layout defaults for the first half second,
// then starts the ticking and listens for the claim's answer and for attribute changes.
void OnlineGiftUI::updateShowStatus() {
    refresh();
    countdown();
    if (eng::Node* root = getRootWidget()) {
        eng::Action* tick = eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { countdown(); })));
        tick->setTag(kCountdownTag);
        root->runAction(tick);
    }
    observe(
        kGiftAnswer,
        [this](const CSProto::packs& p) {
            // The coins are shown only if answerClaim accepts the answer for the claim opened in
            // claim().
            if (answerClaim(kGiftClaim)) onAnswer(p.Body<CSProto::CMD_GET_ONLINETIME_GIFTSC>().coinsGained);
        },
        false);
    observe(
        302,
        [this](const CSProto::packs& p) {
            // A new VIP level changes both the amounts and the set of visible buttons, so both
            // redraws are needed.
            if (!ownAttribute(p, kVipLevel)) return;
            refresh();
            countdown();
        },
        false);
}

void OnlineGiftUI::refresh() {
    DataManager* player = DataManager::getInstance();
    const int vip = player->getVip();
    eng::Node* free = node("Panel_freecoin");
    eng::Node* vipPanel = node("Panel_vipcoin");
    setText(childOf(free, "AtlasLabel_coin"), StringHelper::Itoa(player->getOnlineGiftCoin(), false, false));
    // The ratio is a percentage: 1000 coins at 150 give a factor of 1.5 and show 1500. A fraction
    // of a coin is cut off.
    const float ratio = static_cast<float>(player->getOnlineGiftRatio()) / 100.f;
    setText(childOf(vipPanel, "AtlasLabel_coin"),
            StringHelper::Itoa(static_cast<long>(static_cast<float>(player->getOnlineGiftCoin()) * ratio),
                               false, false));
    eng::Node* vipHint = childOf(vipPanel, "Panel_vipchint");
    show(vipHint, vip == 0);
    const eng::Color3B white(255, 255, 255);
    int tag = 0;
    double hintAmount = player->getNNOnlineGiftCoin();
    if (vip == 0) {
        if (vipHint) {
            // refresh runs repeatedly, so the old text is removed first; otherwise the new one
            // would be drawn over it.
            vipHint->removeAllChildren();
            NodeHelper::getInstance()->quickCreateText(vipHint, eng::Vec2(0, 0),
                                                       text("conlogingiftui_vip0_hint"), white, 24, tag, 0);
        }
    } else if (vip > 0) {
        // The layout keeps the VIP position in the node's tag: here the tag is the panel's Y, and
        // for Image_up below it is the X.
        if (vipPanel) vipPanel->setPositionY(static_cast<float>(vipPanel->getTag()));
        if (eng::Node* up = childOf(vipPanel, "Image_up")) {
            eng::Node* title = childOf(vipPanel, "Label_vipctitle");
            up->setPosition(eng::Vec2(static_cast<float>(up->getTag()),
                                      title ? title->getPositionY() : up->getPositionY()));
        }
        hintAmount = static_cast<double>(player->getNNOnlineGiftCoin()) *
                     (static_cast<double>(player->getNNOnlineGiftRatio()) / 100.0);
    }
    // The time is divided by 60 in whole numbers, so 1830 is shown as 30. The amount was scaled
    // above for VIP players only.
    const std::string hint = formatText(60, vip < 1 ? "onlinegiftui_hint" : "onlinegiftui_vip_hint",
                                        player->getNNOnlineGiftTime() / 60, static_cast<int>(hintAmount));
    if (eng::Node* panel = node("Panel_hint")) {
        panel->removeAllChildren();
        NodeHelper::getInstance()->quickCreateText(panel, eng::Vec2(0, 0), hint, white, 24, tag, 0);
    }
}

// Clamps the remaining time at zero and splits it: due at 1000 with the clock at 875 leaves 125
// seconds, shown as 2 and 5. Visibility follows from two facts, waiting and noVip. In the VIP
// panel a VIP sees the waiting title or Button_vipget, and others see Button_pay or
// Button_vipget1. The free panel is shown only without VIP.
void OnlineGiftUI::countdown() {
    DataManager* player = DataManager::getInstance();
    const int due = player->getOnlineGiftTime();
    const int now = nowSeconds();
    const int remaining = std::max(0, due - now);
    const std::string shown = formatText(64, "onlinegiftui_countdown_format", remaining / 60, remaining % 60);
    const bool waiting = due > now;
    const bool noVip = player->getVip() <= 0;
    eng::Node* free = node("Panel_freecoin");
    eng::Node* vipPanel = node("Panel_vipcoin");
    show(childOf(free, "Button_fcget"), !waiting);
    show(childOf(free, "Label_lttitle"), waiting);
    setText(childOf(free, "AtlasLabel_fclefttime"), shown);
    setText(childOf(vipPanel, "AtlasLabel_fclefttime"), shown);
    show(free, noVip);
    show(childOf(vipPanel, "Button_vipget"), !waiting && !noVip);
    show(childOf(vipPanel, "Button_vipget1"), !waiting && noVip);
    show(childOf(vipPanel, "Button_pay"), waiting && noVip);
    show(childOf(vipPanel, "Label_lttitle"), waiting && !noVip);
    // Once the gift is due there is nothing left to count, so pausing the root stops the
    // half-second tick. onAnswer resumes it after a claim.
    if (!waiting)
        if (eng::Node* root = getRootWidget()) root->pause();
}

void OnlineGiftUI::initBtns() {
    onRelease(node("Button_fcget"), [this] { claim("Button_fcget"); });
    onRelease(node("Button_vipget"), [this] {
        if (DataManager::getInstance()->getVip() > 0) claim("Button_vipget");
    });
    // Both buttons seen by players without VIP lead to the same purchase offer, whether or not the
    // gift is due.
    onRelease(node("Button_vipget1"), [this] { offerVip(); });
    onRelease(node("Button_pay"), [this] { offerVip(); });
    onRelease(node("Button_close"), [this] { close(); });
}

// Disables the button at once, then sends only if the gift is due by the current clock and no
// claim is running. The time test agrees with countdown, as less than one second left means due is
// not later than now. The button comes back after a second even if nothing was sent.
void OnlineGiftUI::claim(const char* name) {
    auto* button = find<eng::ui::Widget>(name);
    if (button) button->setTouchEnabled(false);
    if (DataManager::getInstance()->getOnlineGiftTime() - nowSeconds() < 1 && !m_busy) {
        // The claim is opened before the message goes out, so the answer finds it.
        m_busy = true;
        // The dialog's own busy flag and guard keep the buttons; the claim makes its answer count once.
        beginClaim(kGiftClaim, nullptr);
        runStart();
        MsgHelper::SendGetOnlineGiftMsg();
    }
    // The reference keeps the widget alive until the delayed callback has used it.
    eng::RefPtr<eng::ui::Widget> keep(button);
    after(1.f, [this, keep] {
        if (keep) keep->setTouchEnabled(true);
        m_busy = false;
    });
}

// Offers the goods that suit the experience still missing: with 500 needed and 380 reached, it
// asks for 120. Nothing opens for a VIP or when nothing is missing.
void OnlineGiftUI::offerVip() {
    DataManager* player = DataManager::getInstance();
    if (player->getVip() > 0) return;
    const int need = player->getMaxVipExp() - player->getCurVipExp();
    if (need > 0) MsgBoxUI::createCellMallBox(GoodsManager::getInstance()->getSuitableInfo(need));
}

// The VIP state at the time of the answer picks the panel to animate. The sequence on the label
// then redraws with the new due time, frees the dialog for another claim and closes it one second
// later.
void OnlineGiftUI::onAnswer(int coins) {
    const bool vip = DataManager::getInstance()->getVip() > 0;
    eng::Node* panel = node(vip ? "Panel_vipcoin" : "Panel_freecoin");
    runEnd(childOf(panel, "Image_coin"), coins);
    eng::Node* label = childOf(panel, "AtlasLabel_coin");
    if (!label) return;
    setText(label, std::to_string(coins));
    // A count still running from an earlier answer is stopped, so two sequences never drive the
    // label together.
    label->stopActionByTag(kCountTag);
    eng::Action* count =
        eng::Sequence::create(ScrollNumberTo::create(1, 0), eng::CallFunc::create([this] {
                                  refresh();
                                  countdown();
                                  // Resuming comes after countdown, which may itself have paused
                                  // the root again.
                                  if (eng::Node* root = getRootWidget()) root->resume();
                                  m_busy = false;
                              }),
                              eng::DelayTime::create(1.f), eng::CallFunc::create([this] { close(); }));
    count->setTag(kCountTag);
    label->runAction(count);
}
