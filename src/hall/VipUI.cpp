/*
 * Shows the player's VIP state and keeps it current while packets arrive. initMsgData() copies
 * level and experience from DataManager into members and animates the bar; initVipInfo() and
 * processHint() then read those members, so it has to run first. An attribute packet repeats the
 * first two steps, and a new level also rewrites the panel for the next level. The list of levels
 * is built once, by cloning that same panel.
 */
#include "hall/VipUI.h"

#include <algorithm>

#include "core/DataManager.h"
#include "engine/Director.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"

namespace {
constexpr int kVipLevel = 7;
constexpr int kVipExp = 11;
}  // namespace

VipUI* VipUI::create() {
    return eng::createRef<VipUI>();
}

bool VipUI::init() {
    if (!initDialog("publish/VipUi_1_new.csb")) return false;
    initUI();
    return true;
}

void VipUI::initUI() {
    initMsgData();
    initVipInfo();
    processHint();
    switchLayout(0);
    observe(
        302,
        [this](const CSProto::packs& p) {
            long long level = 0;
            // `level` is used below only when this returned true; otherwise it keeps its starting
            // 0.
            const bool levelChanged = ownAttribute(p, kVipLevel, &level);
            if (levelChanged || ownAttribute(p, kVipExp)) {
                initMsgData();
                initVipInfo();
            }
            if (levelChanged) {
                const int top = VipPrivilegeManager::getInstance()->getMaxPrivilegeVipLv();
                // The panel describes the level after the current one, capped at the highest that
                // has privileges: with a top of 10, level 3 shows 4 and level 10 stays at 10.
                const int shown = std::min(static_cast<int>(level) + 1, top);
                updateVipHint(node("Panel_vipdesc"), shown,
                              VipPrivilegeManager::getInstance()->getVipPrivilegeInfo(shown));
            }
        },
        false);
    if (eng::Node* buttons = childOf(node("Panel_sub"), "Panel_btns"))
        for (eng::Node* button : buttons->getChildren()) {
            // A button opens the frame that carries the same tag, so the tags in "Panel_btns" and
            // "Panel_frames" have to correspond.
            const int tag = button->getTag();
            onRelease(button, [this, tag] { switchLayout(tag); });
        }
    onRelease(node("Button_vipupgrade"), [this] {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        NodeHelper::alertMallUI(this, eng::Vec2(win.width / 2, win.height / 2 - 158), "008");
    });
}

// Gives the bar's share in percent, capped at 100: 30 of 120 is 25, and 150 of 120 is 100. The
// zero test comes first because it also keeps the division below from having a zero divisor.
float VipUI::barTarget(int current, int next) {
    if (next == 0) return current <= 0 ? 0.f : 100.f;
    return std::min(100.f, static_cast<float>(current) / static_cast<float>(next) * 100.f);
}

void VipUI::initMsgData() {
    DataManager* player = DataManager::getInstance();
    m_level = player->getVip();
    m_exp = player->getCurVipExp();
    m_nextExp = player->getMaxVipExp();
    const float x = barTarget(m_exp, m_nextExp);
    if (auto* bar = find<eng::ui::LoadingBar>("ProgressBar_vip")) {
        // A run still in progress is stopped first, or two actions would move the bar at once. The
        // bar then starts from m_shownPercent, which is the target of the previous run and not
        // necessarily what was on screen.
        bar->stopAllActions();
        bar->setPercent(m_shownPercent);
        // A lower target, as after a level-up that restarts the count, takes the falling branch:
        // from 80 to 20 the bar runs down to 20 and is then set to 0. An equal or higher target
        // just runs to its value.
        if (m_shownPercent > x)
            bar->runAction(eng::Sequence::create(LoadingTo::create(static_cast<float>(m_duration), x),
                                                 eng::CallFuncN::create([](eng::Node* n) {
                                                     if (auto* b = dynamic_cast<eng::ui::LoadingBar*>(n))
                                                         b->setPercent(0);
                                                 })));
        else
            bar->runAction(LoadingTo::create(static_cast<float>(m_duration), x));
    }
    m_shownPercent = x;
}

void VipUI::initVipInfo() {
    setText(node("AtlasLabel_vipLv"), std::to_string(m_level));
    setText(node("Label_experienceinfo"), formatText(60, "vipui_exp", m_exp, m_nextExp));
}

// Fills one privilege panel, either the next-level panel or a list item; a null widget or unknown
// level leaves the texts as they are. The login, charge and bank bonuses are stored as fractions
// and shown as whole percentages, so 0.25 reads 25, with a remainder cut off. The lottery bonus is
// passed on unscaled. Above level 6 the bank line uses a different text.
void VipUI::updateVipHint(eng::Node* widget, int level, const VipPrivilegeManager::VipPrivilege* privilege) {
    if (!widget || !privilege) return;
    setText(childOf(widget, "AtlasLabel_viplv"), std::to_string(level));
    setText(childOf(widget, "Label_rchint"), formatText(60, "vipui_rchhint", privilege->chargeHint));
    setText(childOf(widget, "Label_logincoupon"),
            formatText(60, "vipui_logincoupon", static_cast<int>(privilege->loginBonus * 100)));
    setText(childOf(widget, "Label_lotterycoupon"),
            formatText(60, "vipui_lotterycoupon", privilege->lotteryBonus));
    setText(childOf(widget, "Label_rccoupon"),
            formatText(60, "vipui_rccoupon", static_cast<int>(privilege->chargeBonus * 100)));
    setText(childOf(widget, "Label_bankcoupon"),
            formatText(60, level > 6 ? "vipui_banckcoupon100" : "vipui_bankcoupon",
                       static_cast<int>(privilege->bankBonus * 100)));
}

void VipUI::processHint() {
    auto* list = find<eng::ui::ListView>("ListView_viphint");
    auto* model = find<eng::ui::Widget>("Panel_vipdesc");
    VipPrivilegeManager* privileges = VipPrivilegeManager::getInstance();
    const int top = privileges->getMaxPrivilegeVipLv();
    // The next-level panel doubles as the list's model, and is filled here even when there is no
    // list.
    if (model) {
        const int next = std::min(m_level + 1, top);
        updateVipHint(model, next, privileges->getVipPrivilegeInfo(next));
    }
    if (!list || !model) return;
    list->setItemModel(model);
    // Clears whatever the list held, so a repeated call does not add the levels twice.
    list->removeAllItems();
    int tag = 0;
    for (const auto& [level, privilege] : privileges->getVipPrivilegeInfos()) {
        list->pushBackDefaultItem();
        eng::ui::Widget* item = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
        if (!item) continue;
        // Tags count from 0 in the order of the privilege map and are not level numbers.
        item->setTag(tag++);
        updateVipHint(item, level, &privilege);
    }
}

// Frames and buttons are matched to `status` by tag. The button of the open frame is disabled and
// swaps its title image for the chosen one, while the others stay tappable.
void VipUI::switchLayout(ShowStatus status) {
    eng::Node* sub = node("Panel_sub");
    if (eng::Node* frames = childOf(sub, "Panel_frames"))
        for (eng::Node* frame : frames->getChildren()) frame->setVisible(frame->getTag() == status);
    if (eng::Node* buttons = childOf(sub, "Panel_btns"))
        for (eng::Node* child : buttons->getChildren()) {
            auto* button = dynamic_cast<eng::ui::Widget*>(child);
            if (!button) continue;
            const bool chosen = button->getTag() == status;
            button->setBright(chosen);
            button->setEnabled(!chosen);
            show(childOf(button, "Image_title"), chosen);
            show(childOf(button, "Image_title1"), !chosen);
        }
}
