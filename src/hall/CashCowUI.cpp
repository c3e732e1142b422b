/*
 * Shows a tree that grows coins and lets the player harvest them, driven by server replies.
 * Opening sends a query; its reply refreshes the level, coins and capacity, and the bar, labels
 * and buttons are redrawn from those fields. A harvest is counted as a claim before it is sent,
 * and its reply drains the bar before the reward animation ends. The second dialog shares this
 * flow but also tracks how many coins are left to gather, which decides between its harvest and
 * pay buttons.
 */
#include "hall/CashCowUI.h"

#include <algorithm>

#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "engine/Director.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"
#include "net/MsgHelper.h"
#include "ui/CustomActions.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {
constexpr int kState = 917;
constexpr int kHarvest = 918;
constexpr int kChargeCount = 22;
// The key under which the harvest button counts its claim and the reply answers it; both sides
// must use the same value.
constexpr long long kHarvestClaim = 0;

// Switches touch together with visibility, so a hidden button is also disabled. A node that is not
// a widget just has its visibility changed.
void showTouchable(eng::Node* node, bool on) {
    HallRewardDialog::show(node, on);
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(node)) widget->setTouchEnabled(on);
}
}  // namespace

bool MoneyTreeDialog::initTree(const char* layout, const char* hintKey) {
    if (!initDialog(layout)) return false;
    initBtns();
    updateShowStatus();
    updateCashCowUpInfo();
    observe(
        kState,
        [this](const CSProto::packs& p) {
            const auto& state = p.Body<CSProto::CMD_QUERY_MONEYTREESC>();
            // Any value other than 1 counts as inactive.
            m_active = state.treeActive == 1;
            m_level = state.level;
            m_coins = state.coinsGrown;
            m_capacity = state.capacity;
            if (m_keepsCoinsLeft) m_coinsLeft = state.coinsLeft;
            initCashCowLevel();
            // An inactive tree leaves the old coin text in place; the bar call below likewise does
            // nothing then.
            if (m_active) initCoinInfo();
            processProgressBar(calProgressBarParam(kFill), nullptr);
            updateShowStatus();
            updateCashCowUpInfo();
            onState();
        },
        true);
    observe(
        302,
        [this](const CSProto::packs& p) {
            // The charge count selects the hint text, so a change to it redraws the hint without a
            // new state query.
            if (ownAttribute(p, kChargeCount)) updateCashCowUpInfo();
        },
        false);
    observe(
        kHarvest,
        [this](const CSProto::packs& p) {
            // The claim is tested first, so it is answered even when the tree is inactive. Without
            // a matching claim the reply changes nothing here.
            if (!answerClaim(kHarvestClaim) || !m_active) return;
            const auto& harvest = p.Body<CSProto::CMD_GATHER_MONEYTREESC>();
            if (m_keepsCoinsLeft) {
                m_level = harvest.level;
                m_coinsLeft = harvest.coinsLeft;
            }
            // Sign-extended: a negative harvest stays negative.
            const long long coins = static_cast<long long>(harvest.coinsGathered);
            // The drain starts from the last known fill, since m_coins is not changed here. The
            // amount is captured by value because the callback runs after the bar animation, when
            // the packet may be gone.
            processProgressBar(calProgressBarParam(kDrain),
                               [this, coins] { runEnd(node("Image_cashrow"), coins); });
        },
        true);
    initHintInfo(hintKey);
    return true;
}

void MoneyTreeDialog::open() {
    MsgHelper::SendQueryCashCowInfo();
    UIBase::open();
}

// The fill from 0 to 100: 50 coins of 200 give 25, and 300 of 200 are capped at 100. A zero
// capacity gives 0 instead of dividing by it.
float MoneyTreeDialog::percent() const {
    if (m_capacity == 0) return 0;
    return std::min(100.f, static_cast<float>(m_coins) / static_cast<float>(m_capacity) * 100.f);
}

// Filling sets just the target and keeps the default start; draining runs from the current fill
// down to 0.
MoneyTreeDialog::ProgressBarParam MoneyTreeDialog::calProgressBarParam(int mode) const {
    ProgressBarParam param;
    if (mode == kFill) param.to = percent();
    if (mode == kDrain) {
        param.from = percent();
        param.to = 0;
    }
    return param;
}

void MoneyTreeDialog::processProgressBar(const ProgressBarParam& param, std::function<void()> then) {
    // An inactive tree drops the callback too, so callers that rely on it must check m_active
    // first, as the harvest reply does.
    if (!m_active) return;
    auto* bar = find<eng::ui::LoadingBar>("ProgressBar_coinnum");
    // Without a bar in the layout there is nothing to animate, so the callback runs at once and
    // the harvest still finishes.
    if (!bar) {
        if (then) then();
        return;
    }
    bar->setPercent(param.from);
    if (then)
        bar->runAction(eng::Sequence::create(LoadingTo::create(static_cast<float>(param.duration), param.to),
                                             eng::CallFunc::create(std::move(then))));
    else
        bar->runAction(LoadingTo::create(static_cast<float>(param.duration), param.to));
}

void MoneyTreeDialog::initCashCowLevel() {
    setText(node("Label_cclv"), formatText(60, "cashcowui_lv", m_level));
}

void MoneyTreeDialog::initCoinInfo() {
    setText(node("Label_coininfo"), formatText(64, "cashcowui_coininfo", m_coins, m_capacity));
}

void MoneyTreeDialog::updateShowStatus() {
    show(node("Image_coinnumbg"), m_active);
    showTouchable(node("Button_gaincoin"), m_active);
    show(node("Label_info2"), !m_active);
    showTouchable(node("Button_quickpay"), !m_active);
}

void MoneyTreeDialog::updateCashCowUpInfo() {
    eng::Node* frame1 = node("Panel_frame1");
    eng::Node* frame2 = node("Panel_frame2");
    if (m_active) {
        // The first frame sits higher while the second is shown, and drops back to 140 when the
        // second is hidden.
        if (frame1) frame1->setPositionY(187);
        show(frame2, true);
        if (eng::Node* hint = node("Panel_cashcow_hint")) {
            // This runs again on each state reply and charge change; without clearing, the hint
            // texts would pile up on each other.
            hint->removeAllChildren();
            int tag = 0;
            NodeHelper::getInstance()->quickCreateText(
                hint, eng::Vec2(0, 0),
                text(DataManager::getInstance()->getTodayExchargeNum() != 0 ? "cashcowui_charge_uphint"
                                                                            : "cashcowui_fcharge_uphint"),
                eng::Color3B(255, 255, 255), 26, tag, 0);
        }
    } else {
        show(frame2, false);
        if (frame1) frame1->setPositionY(140);
    }
}

void MoneyTreeDialog::initBtns() {
    onRelease(node("Button_gaincoin"), [this] {
        runStart();
        // Counted before the request goes out, so the claim is already there when the reply asks
        // for it.
        countClaim(kHarvestClaim);
        MsgHelper::SendGainCashCow();
    });
    onRelease(node("Button_cashcow_up"),
              [] { MsgBoxUI::createCellMallBox(GoodsManager::getInstance()->getSuitableInfo(10)); });
    onRelease(node("Button_quickpay"), [this] {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        NodeHelper::alertMallUI(this, eng::Vec2(win.width / 2, win.height / 2 - 138), "006");
    });
}

void MoneyTreeDialog::initHintInfo(const char* key) {
    std::string hint = text(key);
    // The configured text holds a backslash followed by an n as two characters; they become a real
    // line break for the label.
    StringHelper::Replace(hint, "\\n", "\n");
    setText(node("Label_hint"), hint);
}

CashCowUI* CashCowUI::create() {
    return eng::createRef<CashCowUI>();
}

bool CashCowUI::init() {
    return initTree("publish/CashCowUi_1_new.csb", "cashcowui_hint");
}

CashCowNewUI* CashCowNewUI::create() {
    return eng::createRef<CashCowNewUI>();
}

bool CashCowNewUI::init() {
    // Set before initTree registers the handlers, which read this flag to decide whether to store
    // the coins left.
    m_keepsCoinsLeft = true;
    if (!initTree("publish/CashCowUi.csb", "cashcownewui_hint")) return false;
    updateLeftCoin();
    return true;
}

// For an active tree, exactly one of the two buttons is shown: harvest while coins are left, pay
// when none are. An inactive tree uses the base layout.
void CashCowNewUI::updateShowStatus() {
    if (!m_active) {
        MoneyTreeDialog::updateShowStatus();
        return;
    }
    show(node("Image_coinnumbg"), true);
    show(node("Label_info2"), false);
    showTouchable(node("Button_gaincoin"), m_coinsLeft != 0);
    showTouchable(node("Button_quickpay"), m_coinsLeft == 0);
}

// Hides both labels for an inactive tree. With coins left, the caption is joined by the amount
// with comma separators; at zero the amount is hidden and the caption changes to another text.
void CashCowNewUI::updateLeftCoin() {
    eng::Node* caption = node("Label_goldtext");
    eng::Node* gold = node("Label_gold");
    if (!m_active) {
        show(caption, false);
        show(gold, false);
        return;
    }
    show(caption, true);
    if (m_coinsLeft != 0) {
        setText(caption, text("cashcowui_alert2"));
        show(gold, true);
        setText(gold, StringHelper::AddTextPerChars(StringHelper::Lltoa(m_coinsLeft, false, false), ",", 3));
    } else {
        show(gold, false);
        setText(caption, text("cashcowui_alert1"));
    }
}
