/*
 * Draws the day cards and the reward panel from a CSV table and the player's VIP bonus, then
 * carries a claim from the button to the closing animation. The table is loaded before the layout
 * because both drawings read it. Until setConLoginDays is called the day is -1, which has no row,
 * so the reward is 0. A claim runs from onClaim through the server's answer to onAnswer and
 * showGetAwardAnim, and hands over the amount that initBottom last stored. A VIP level change
 * rebuilds the cards, so their marks have to be set again afterwards.
 */
#include "hall/ConLoginGiftUI.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/CsvTable.h"
#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "core/Saturate.h"
#include "core/TalkingDataHelper.h"
#include "core/VipPrivilegeManager.h"
#include "engine/Actions.h"
#include "engine/Easing.h"
#include "engine/ui/Widget.h"
#include "net/MsgHelper.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {
constexpr int kClaimAnswer = 1610;
// Attribute codes looked for in message 302: a new level changes the card amounts, new experience
// just the bottom panel.
constexpr int kVipLevel = 7;
constexpr int kVipExp = 11;
// The key that pairs beginClaim in onClaim with answerClaim in onAnswer; both must use the same
// one.
constexpr long long kGiftClaim = 0;

void toastWaiting() {
    HallRewardDialog::toast("wait_server_response_msg", 42);
}
}  // namespace

ConLoginGiftUI* ConLoginGiftUI::create() {
    return eng::createRef<ConLoginGiftUI>();
}

bool ConLoginGiftUI::init() {
    if (!eng::ui::Layout::init()) return false;
    loadCfg();
    initWithFile("publish/ConLoginGiftUi_1_new.csb");
    if (!getRootWidget()) return false;
    initUI();
    return true;
}

void ConLoginGiftUI::loadCfg() {
    // A filled table is kept, so a repeated call does not read the file again.
    if (!m_days.empty()) return;
    for (const CsvTable::Row& row : CsvTable::read("config/LoginReward.csv")) {
        // Day lines only: a number first and the coins after it.
        if (row.size() < 2 || row[0].empty() || !std::isdigit(static_cast<unsigned char>(row[0][0])))
            continue;
        // The key is the leading number of the first cell, while the cell's full text stays as the
        // card's label. A later row with the same number replaces the earlier one.
        m_days[std::atoi(row[0].c_str())] = Cfg{row[0], row[1]};
    }
}

void ConLoginGiftUI::initUI() {
    coverWindow();
    initButton();
    initCards();
    initBottom();
}

// The bonus is a fraction, so 0.25 means a quarter more. Levels of 0 or below and levels without a
// privilege entry give 0, which leaves the coins unchanged.
float ConLoginGiftUI::rate(int level) {
    if (level <= 0) return 0.f;
    const VipPrivilegeManager::VipPrivilege* privilege =
        VipPrivilegeManager::getInstance()->getVipPrivilegeInfo(level);
    return privilege ? privilege->loginBonus : 0.f;
}

long long ConLoginGiftUI::dayCoins(int day) const {
    auto it = m_days.find(day);
    // strtoll stops at the 64-bit ends where atoll is undefined.
    return it == m_days.end() ? 0 : std::strtoll(it->second.coins.c_str(), nullptr, 10);
}

// With 1001 coins and a bonus of 0.25 the share is 250.25, cut to 250, and the result is 1251.
long long ConLoginGiftUI::withBonus(long long coins, float bonus) {
    // The bonus share truncated, the sum stopping at the 64-bit ends.
    return core::saturatingAdd(
        coins, core::clampedCast<long long>(static_cast<double>(bonus) * static_cast<double>(coins)));
}

int ConLoginGiftUI::todayCard() const {
    // Day 1 is card 0. Days below 1 stay on card 0 and days above 7 on card 6, so day 9 gives 6.
    return std::clamp(m_loginDays - 1, 0, 6);
}

eng::Node* ConLoginGiftUI::card(int index) const {
    eng::Node* list = node("Panel_cardlist");
    return list ? list->getChildByTag(index) : nullptr;
}

void ConLoginGiftUI::initButton() {
    onRelease(node("Button_comget"), [this] { onClaim(); });
    onRelease(node("Button_getvip"), [this] { offerPurchase(); });
    onRelease(node("Button_vipup"), [this] { offerPurchase(); });
    observe(
        kClaimAnswer,
        [this](const CSProto::packs& p) {
            onAnswer(p.Body<CSProto::CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC>().result);
        },
        true);
    // New cards carry no received marks, so setConLoginDays has to run after initCards. It also
    // takes over the player's current day count and redraws the bottom with it.
    observe(
        302,
        [this](const CSProto::packs& p) {
            if (ownAttribute(p, kVipLevel)) {
                initCards();
                initBottom();
                setConLoginDays(DataManager::getInstance()->getConLoginDays());
            } else if (ownAttribute(p, kVipExp)) {
                initBottom();
            }
        },
        false);
}

void ConLoginGiftUI::initCards() {
    eng::Node* list = node("Panel_cardlist");
    eng::Node* area = node("Panel_cards");
    auto* model = find<eng::ui::Widget>("Panel_card1");
    if (!list || !area || !model) return;
    // The old cards go first, since this runs again on a VIP level change and would otherwise
    // stack a second set.
    list->removeAllChildren();
    const float W = area->getContentSize().width;
    const float H = area->getContentSize().height;
    const float w = model->getContentSize().width;
    const float h = model->getContentSize().height;
    const float bonus = rate(DataManager::getInstance()->getVip());
    // The model is shown while it is copied so that the copies are visible, and hidden again after
    // the loop.
    model->setVisible(true);
    for (int i = 0; i < 7; ++i) {
        const float c = static_cast<float>(i % 3);
        const float r = static_cast<float>(i / 3);
        // The space left beside three cards is split into four equal gaps. With W 400 and w 100
        // each gap is 25, so the columns start at 25, 150 and 275. Rows work the same way but are
        // measured down from the top, and card 6 stands alone at the left of the third row.
        const float x = (W - 3 * w) * (c + 1) * 0.25f + c * w;
        const float y = H - ((H - 3 * h) * (r + 1) * 0.25f + r * h) - h;
        eng::ui::Widget* cardNode = model->clone();
        if (!cardNode) continue;
        // The pictures are tagged 1 to 7, and the one whose tag is the day number stays visible.
        if (eng::Node* coins = childOf(cardNode, "Panel_coin"))
            for (eng::Node* picture : coins->getChildren()) picture->setVisible(picture->getTag() == i + 1);
        // card() and setConLoginDays find a card's day by this tag, not by its place in the list.
        cardNode->setTag(i);
        cardNode->setPosition(eng::Vec2(x, y));
        list->addChild(cardNode);
        auto it = m_days.find(i + 1);
        setText(childOf(cardNode, "Label_day"), it == m_days.end() ? "" : it->second.day);
        setText(childOf(cardNode, "Label_coin"), std::to_string(withBonus(dayCoins(i + 1), bonus)));
    }
    model->setVisible(false);
}

// Level 0 gives the bare number. Other levels fill a text with the raised amount and the bonus in
// per cent: 1000 coins at 0.25 give 1250 and 25.
std::string ConLoginGiftUI::rewardText(int level) const {
    const long long base = dayCoins(m_loginDays);
    if (level == 0) return StringHelper::Lltoa(base);
    const float bonus = rate(level);
    return formatText(60, "conlogingiftui_vip_reward", withBonus(base, bonus),
                      core::clampedCast<int>(static_cast<double>(bonus) * 100.0));
}

void ConLoginGiftUI::initBottom() {
    DataManager* player = DataManager::getInstance();
    const int v = player->getVip();
    eng::Node* frame1 = node("Panel_frame1");
    eng::Node* frame2 = node("Panel_frame2");
    if (v > 0) {
        show(node("Button_getvip"), false);
        show(node("Button_vipup"), true);
        setText(childOf(frame1, "Label_reward"), rewardText(v));
        // The hint names the next level and the experience still needed for it, held at 0 when the
        // player already has more.
        setText(node("Label_additionhint"),
                formatText(60, "conlogingiftui_vip_hint", v + 1,
                           std::max(player->getMaxVipExp() - player->getCurVipExp(), 0)));
    } else {
        show(node("Button_getvip"), true);
        show(node("Button_vipup"), false);
        setText(childOf(frame1, "Label_reward"), rewardText(0));
        setText(node("Label_additionhint"), text("conlogingiftui_vip0_hint"));
    }
    const long long base = dayCoins(m_loginDays);
    // This stored amount is what onAnswer passes to the hall, so it must follow each change of day
    // or VIP level.
    m_rewardAmount = v > 0 ? withBonus(base, rate(v)) : base;
    // At the highest level there is no next reward to show, so the second frame is hidden and the
    // first one moves down.
    if (v < player->getMaxVipLv()) {
        setText(childOf(frame2, "Label_reward"), rewardText(v + 1));
        show(frame2, true);
        if (frame1) frame1->setPositionY(194);
    } else {
        show(frame2, false);
        if (frame1) frame1->setPositionY(146);
    }
}

void ConLoginGiftUI::setConLoginDays(int days) {
    const int d = std::clamp(days - 1, 0, 6);
    if (eng::Node* list = node("Panel_cardlist")) {
        for (eng::Node* cardNode : list->getChildren()) {
            const int t = cardNode->getTag();
            if (auto* bg = dynamic_cast<eng::ui::Widget*>(childOf(cardNode, "Button_bgcur"))) {
                bg->setTouchEnabled(false);
                // Days before today are dimmed and marked as received; today and later days stay
                // bright. For day 3, d is 2, so cards 0 and 1 are marked.
                bg->setBright(t >= d);
            }
            show(childOf(cardNode, "Image_received"), t < d);
            show(childOf(cardNode, "Image_ok"), t < d);
        }
    }
    // The day is stored before initBottom, which works out the reward from it.
    m_loginDays = days;
    initBottom();
}

void ConLoginGiftUI::open() {
    UIBase::open();
    // A dialog opened again after a claim would otherwise still be kClaimed and ignore the button.
    m_status = kIdle;
}

void ConLoginGiftUI::onClaim() {
    runStart();
    if (m_status == kClaimed) return;
    // When beginClaim refuses, no message is sent and the player just sees the waiting toast. On a
    // time-out the same toast appears and the status returns to idle.
    const bool sent = beginClaim(kGiftClaim, node("Button_comget"), kTimeoutSeconds, [this] {
        toastWaiting();
        m_status = kIdle;
    });
    if (!sent) {
        toastWaiting();
        return;
    }
    MsgHelper::SendGetConLoginAwardMsg();
    m_status = kWaiting;
}

void ConLoginGiftUI::onAnswer(int result) {
    // An answer that answerClaim does not accept is dropped before it can mark the gift or pay
    // out.
    if (!answerClaim(kGiftClaim)) return;
    // A refused claim marks nothing and closes the dialog after a second.
    if (result != 0) {
        after(1.f, [this] { close(); });
        return;
    }
    DataManager::getInstance()->setAwardConLoginGift(true);
    showGetAwardAnim();
    if (m_end) m_end(childOf(card(todayCard()), "Image_coin"), m_rewardAmount);
    TalkingDataHelper::getInstance()->onEventReceiveLoginGift();
}

void ConLoginGiftUI::showGetAwardAnim() {
    // Set before the animation, so that taps during its 1.5 seconds send no second claim.
    m_status = kClaimed;
    eng::Node* today = card(todayCard());
    // The dialog is normally closed by the end of the animation, so without a card or its mark it
    // has to close here.
    if (!today) {
        close();
        return;
    }
    if (auto* bg = dynamic_cast<eng::ui::Widget*>(childOf(today, "Button_bgcur"))) bg->setBright(false);
    show(childOf(today, "Image_ok"), true);
    eng::Node* received = childOf(today, "Image_received");
    if (!received) {
        close();
        return;
    }
    received->setVisible(true);
    received->setScale(2.5f);
    received->runAction(eng::Sequence::create(eng::EaseElasticOut::create(eng::ScaleTo::create(1.5f, 1.0f)),
                                              eng::CallFunc::create([this] { close(); })));
}

void ConLoginGiftUI::offerPurchase() {
    stampChannel("004");
    setNeedPayChannel(false);
    DataManager* player = DataManager::getInstance();
    // The goods are chosen by the experience missing to the next level. With nothing missing, or
    // no suitable goods, no box appears, but the pay channel flag is still turned back on.
    const int need = player->getMaxVipExp() - player->getCurVipExp();
    if (need > 0)
        if (const GoodsManager::GoodsInfo* goods = GoodsManager::getInstance()->getSuitableInfo(need))
            MsgBoxUI::createCellMallBox(goods);
    setNeedPayChannel(true);
}
