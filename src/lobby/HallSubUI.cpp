/*
 * Binds the hall's feature buttons to dialogs that are built when first needed and parented to one
 * shared panel. init walks the entry table and fills four parallel vectors; each button's touch
 * listener carries its index into them and ends in onRelease. That method finds or creates the
 * dialog, hides the others, opens it, then updates the panel's order and the badges. Events from
 * the dialog feed back into the selected look through the listener set by attachTabListener. The
 * home entry has an empty dialog name, so tapping it only hides what is open.
 */
#include "lobby/HallSubUI.h"

#include <algorithm>

#include "core/CFunctionCfgManager.h"
#include "core/DataManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/ui/Widget.h"
#include "lobby/AccountUI.h"
#include "lobby/BindPhoneUI.h"
#include "lobby/InfoDialogs.h"
#include "lobby/MoreUI.h"
#include "lobby/SettingUpUI.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace {

// Half the content size, in the node's own coordinates, so it suits positions of its children: 800
// by 600 gives (400, 300).
eng::Vec2 centreOf(eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width / 2, size.height / 2);
}

// These five raise the shared panel to z order 2 in onRelease; other names put it back to 0.
bool isTopPanel(const std::string& name) {
    return name == "Panel_rank" || name == "Panel_mall" || name == "Panel_more" || name == "Panel_activity" ||
           name == "Panel_service";
}

}  // namespace

const std::vector<HallSubUI::Entry>& HallSubUI::entries() {
    // Button_hall has to stay first, because hallButton looks only at the front of the vectors.
    // Two buttons may name the same dialog, as Button_mall and Button_purchase do; they then share
    // one instance.
    static const std::vector<Entry> table = {
        {"Button_hall", "", true},
        {"Button_mall", "Panel_mall", true},
        {"Button_activity", "Panel_activity", true},
        {"Button_rank", "Panel_rank", true},
        {"Button_more", "Panel_more", true},
        {"Button_recommend", "Panel_recommend", true},
        {"Button_reward", "Panel_reward", true},
        {"Button_mail", "Panel_mail", true},
        {"Button_sweepstakes", "Panel_lottery", true},
        {"Button_moneymaker", "Panel_cashcow", true},
        {"Button_cashcow", "Panel_newcashcow", true},
        {"Button_vip", "Panel_vip", true},
        {"Button_download", "Panel_download", true},
        {"Button_comment", "Panel_comment", true},
        {"Panel_portait", "Panel_account", true},
        {"Button_purchase", "Panel_mall", true},
        {"Button_customers", "Panel_service", true},
        {"Button_personalinfo", "Panel_account", false},
        {"Button_bindmobile", "Panel_bindmobile", false},
        {"Button_settingup", "Panel_settingup", false},
        {"Button_about", "Panel_about", false},
        {"Button_exit", "Button_exit", false},
    };
    return table;
}

// Tag 3 gives 8. The range check comes first because shifting a 64-bit value by a negative count
// or by 64 and more is undefined; the unsigned shift keeps tag 63 from overflowing a signed value.
long long HallSubUI::bitOfTag(int tag) {
    if (tag < 0 || tag >= 64) return 0;
    return static_cast<long long>(1ULL << tag);
}

// An empty first panel name proves that Button_hall was found. If it was absent from the layout,
// another entry sits at the front and the result is null, which setSelected accepts.
eng::ui::Widget* HallSubUI::hallButton() const {
    return m_buttons.empty() || m_panelNames.front() != "" ? nullptr : m_buttons.front();
}

// A selected button is also disabled, so whoever selects one must deselect it later to make it
// usable again.
void HallSubUI::setSelected(eng::ui::Widget* button, bool selected) {
    if (!button) return;
    button->setBright(!selected);
    button->setEnabled(!selected);
    if (eng::Node* hl = NodeHelper::GetChildByNameRecursion(button, "Image_hl")) hl->setVisible(selected);
}

void HallSubUI::createMoreMenu() {
    // Both init and onRelease call this; the lookup keeps a second call from adding a duplicate
    // menu.
    if (!m_subPanel || findDialog("Panel_more")) return;
    MoreUI* more = MoreUI::create(true);
    if (!more) return;
    const eng::Vec2 at = centreOf(m_subPanel) - eng::Vec2(0, 60);
    more->setDestPos(at);
    more->setPosition(at);
    more->setVisible(false);
    more->setName("Panel_more");
    m_subPanel->addChild(more, kDialogZOrder);
}

void HallSubUI::init(eng::ui::Widget* root, CoinCallbacks coinCallbacks) {
    m_root = root;
    m_coinCallbacks = std::move(coinCallbacks);
    m_subPanel = root ? NodeHelper::GetChildByNameRecursion(root, "Panel_subui") : nullptr;
    if (!root) return;
    // Has to precede the loop below: buttons that live inside the more menu can only be found
    // under the root once the menu is attached.
    createMoreMenu();
    const bool mallEntry = CFunctionCfgManager::getInstance()->enableMallFunction();
    for (const Entry& entry : entries()) {
        if (std::string(entry.button) == "Panel_portait" && !mallEntry) continue;
        auto* button =
            dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(root, entry.button));
        if (!button) continue;
        if (eng::Node* hl = NodeHelper::GetChildByNameRecursion(button, "Image_hl"))
            if (!(CurrentGameUiType == 5 && BuildGameUiVersion == 7)) hl->setLocalZOrder(-1);
        // Taken from the vector's size, not from the table position, because skipped entries leave
        // no slot. The four push_backs must stay together so that one index fits all the vectors.
        const size_t index = m_buttons.size();
        m_buttons.push_back(button);
        m_panelNames.emplace_back(entry.dialog);
        m_tabs.push_back(entry.tab);
        m_listened.push_back(false);
        button->setTouchEnabled(true);
        button->addTouchEventListener([this, index](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) onRelease(index);
        });
    }
    onFunctionSwitches();
    setSelected(hallButton(), true);
    refreshBadges();
}

void HallSubUI::onFunctionSwitches() {
    DataManager* dm = DataManager::getInstance();
    for (eng::ui::Widget* button : m_buttons) {
        const int tag = button->getTag();
        if (tag > 0 && dm->disableFuncMask(bitOfTag(tag))) button->setVisible(false);
    }
}

void HallSubUI::refreshBadges() {
    DataManager* dm = DataManager::getInstance();
    for (eng::ui::Widget* button : m_buttons) {
        // A tag outside 0 to 63 yields bit 0, and the badge is then set to 0 without asking the
        // player state.
        const long long bit = bitOfTag(button->getTag());
        NodeHelper::SetNewMsgTag(button, bit ? dm->getNewMsgTag(bit) : 0);
    }
}

eng::Node* HallSubUI::findDialog(const std::string& name) const {
    if (!m_subPanel || name.empty()) return nullptr;
    // A dialog, never a bar button of the same name ("Button_exit" of the more menu).
    return NodeHelper::GetChildByConditionRecursion(m_subPanel, [this, &name](eng::Node* node) {
        // Excluding the bar's own buttons makes "Button_exit" come back as null, which is what
        // leads onRelease into its logout branch.
        return node->getName() == name &&
               std::find(m_buttons.begin(), m_buttons.end(), node) == m_buttons.end();
    });
}

// An empty name matches no entry to spare, so every bar dialog is hidden.
void HallSubUI::closeSubUIBut(const std::string& name) {
    callService(ServiceRegistry::get().hall.setNeedPayChannel, true);
    for (const std::string& other : m_panelNames) {
        if (other.empty() || other == name) continue;
        eng::Node* dialog = findDialog(other);
        if (!dialog) continue;
        // The qualified call bypasses virtual dispatch: UIBase's own setVisible runs even where a
        // dialog overrides it.
        if (auto* ui = dynamic_cast<UIBase*>(dialog))
            ui->UIBase::setVisible(false);
        else
            dialog->setVisible(false);
    }
}

// Needs a non-null m_subPanel, which onRelease checks. The new dialog is returned hidden and
// already attached under its panel name, so later taps find it with findDialog instead of building
// another.
eng::Node* HallSubUI::createDialog(const std::string& name) {
    HallServices& hall = ServiceRegistry::get().hall;
    eng::Node* dialog = nullptr;
    eng::Vec2 at = centreOf(m_subPanel);
    if (name == "Panel_mall") {
        // The hall services' shop, embedded in the bar without its backdrop.
        dialog = callService(hall.createHallDialog, name);
        at += eng::Vec2(0, 8);
    } else if (name == "Panel_rank") {
        dialog = callService(hall.createRankUI);
    } else if (name == "Panel_account") {
        AccountUI* account = AccountUI::create();
        if (account)
            account->setClickMallCallback([this] {
                // The code "010" survives the simulated tap because the flag is cleared first:
                // onRelease sets "001" only while the flag reads true, and closeSubUIBut raises it
                // again only after that test.
                HallServices& h = ServiceRegistry::get().hall;
                callService(h.setChannelCode, "010");
                callService(h.setNeedPayChannel, false);
                openMall();
            });
        dialog = account;
    } else if (name == "Panel_service") {
        dialog = ServiceUI::create();
    } else if (name == "Panel_bindmobile") {
        dialog = BindPhoneUI::create();
    } else if (name == "Panel_settingup") {
        dialog = SettingUpUI::create();
    } else if (name == "Panel_about") {
        dialog = AboutUI::create();
    } else {
        if (name == "Panel_activity") at -= eng::Vec2(0, 20);
        dialog = callService(hall.createHallDialog, name);
    }
    if (!dialog) return nullptr;
    if (m_coinCallbacks) {
        const GainCoinCallbacks callbacks = m_coinCallbacks(name);
        // Registration is skipped when all four callbacks are empty, so a dialog without coin
        // effects gets none.
        if (callbacks.start || callbacks.end || callbacks.lotteryResult || callbacks.lotteryEnd)
            callService(hall.setGainCoinCallbacks, dialog, callbacks);
    }
    if (auto* ui = dynamic_cast<UIBase*>(dialog)) {
        ui->setDestPos(at);
        ui->setSwitchAnimType(UIBase::kNone);
    }
    dialog->setPosition(at);
    dialog->setName(name);
    dialog->setVisible(false);
    m_subPanel->addChild(dialog, kDialogZOrder);
    return dialog;
}

// Dialogs that are not a UIBase raise no such events and are left alone. The button pointer and
// tab flag are captured by value, so the lambda does not depend on the index afterwards.
void HallSubUI::attachTabListener(eng::Node* dialog, size_t index) {
    auto* ui = dynamic_cast<UIBase*>(dialog);
    if (!ui) return;
    eng::ui::Widget* button = m_buttons[index];
    const bool tab = m_tabs[index];
    ui->addEventCallback([this, button, tab](UIBase::Event event) {
        if (event == UIBase::kShown) {
            if (m_subPanel) m_subPanel->setVisible(true);
            if (tab) setSelected(button, true);
            // Done for non-tab entries too: while one of their dialogs shows, the home button
            // loses its selected look although no other button gains it.
            setSelected(hallButton(), false);
        } else if (event == UIBase::kClosed || event == UIBase::kHidden) {
            if (tab) setSelected(button, false);
            setSelected(hallButton(), true);
            if (m_subPanel) m_subPanel->setVisible(false);
        }
    });
}

void HallSubUI::onRelease(size_t index) {
    if (index >= m_buttons.size()) return;
    eng::ui::Widget* button = m_buttons[index];
    const std::string name = m_panelNames[index];
    const bool tab = m_tabs[index];
    eng::Node* dialog = findDialog(name);
    bool listen = false;
    // The flag belongs to the button, not the dialog, so repeated taps do not stack listeners,
    // while two buttons sharing a dialog can each attach their own.
    if (!m_listened[index]) {
        m_listened[index] = true;
        listen = true;
    }
    if (!dialog && m_subPanel) {
        if (name == "Panel_more") {
            createMoreMenu();
            dialog = findDialog(name);
        } else if (name == "Button_exit") {
            CommonMsgHelper::logoutToMainScene();
        } else if (!name.empty()) {
            dialog = createDialog(name);
        }
    }
    if (dialog && listen) attachTabListener(dialog, index);
    HallServices& hall = ServiceRegistry::get().hall;
    const std::string buttonName = button->getName();
    // Must be tested before closeSubUIBut, which sets this flag to true.
    if (buttonName == "Button_mall" && callService(hall.getNeedPayChannel))
        callService(hall.setChannelCode, "001");
    if (buttonName == "Button_purchase") callService(hall.setChannelCode, "009");
    // The others are hidden before the new dialog opens. A hidden event also hides the shared
    // panel, so the new dialog's shown event has to come last to make it visible again.
    closeSubUIBut(name);
    if (auto* ui = dynamic_cast<UIBase*>(dialog))
        ui->open();
    else if (dialog)
        dialog->setVisible(true);
    // Also covers the home button, which has no dialog, and dialogs that cannot carry a listener.
    if (tab) setSelected(button, true);
    if (m_subPanel) m_subPanel->setLocalZOrder(isTopPanel(name) ? 2 : 0);
    const int tag = button->getTag();
    if (tag >= 0) {
        const long long bit = bitOfTag(tag);
        MsgHelper::SendClearNewMsgTag(bit);
        // For tags 9, 10, 17 and 18 the clear message is sent but the local count stays, so the
        // refresh still draws it. Tag 3, bit 8, is zeroed locally at once.
        if (bit != (1LL << 9) && bit != (1LL << 10) && bit != (1LL << 17) && bit != (1LL << 18))
            DataManager::getInstance()->setNewMsgTag(bit, 0);
        refreshBadges();
    }
}

void HallSubUI::openMall() {
    auto* mall =
        m_root ? dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(m_root, "Button_mall"))
               : nullptr;
    // Going through the button's listener ends in onRelease, so channel code, selection and badges
    // are handled as for a finger. Without a root or button nothing happens.
    if (mall) mall->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
}
