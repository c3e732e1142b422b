/*
 * Creates message boxes, fills them with text and buttons, and turns button releases into
 * callbacks and closing. The static builders follow one path: create a box, set its type, fill in
 * the widgets, set the closing flags and tag, then open it; the exit, exit-confirm, scene-select
 * and loading builders leave opening to the caller. setType has to come before the text setters,
 * because it chooses m_panel and nearly all widget lookups search below that panel. The tag has to
 * be set before open, which uses it to find the box to replace. Purchases, warps and error packets
 * go out through ServiceRegistry and UiLink.
 */
#include "ui/MsgBoxUI.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/AudioManager.h"
#include "core/CFunctionCfgManager.h"
#include "core/DataManager.h"
#include "core/GameText.h"
#include "core/Log.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "proto/CSProto.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"
#include "ui/WebImage.h"

namespace {

// This command and the answer code below it form the pair under which createSceneSelect registers
// its error observer.
constexpr int kProcCommand = 96;
constexpr int kErrorAnswer = 101;
// The one error code that makes the room chooser offer the mall; other codes just take its loading
// image away.
constexpr int kNeedVipError = 91;

// Types 0, 1, 5 and 6 share one panel and differ by the button row that rowOfType names. An
// unknown type gives "", which switchMainPanel treats as "show no panel".
const char* panelOfType(int type) {
    switch (type) {
        case 0:
        case 1:
        case 5:
        case 6:
            return "Panel_normal";
        case 2:
            return "Panel_quick_charge";
        case 3:
            return "Panel_exit_confirm";
        case 4:
            return "Panel_charge_box";
        case 7:
            return "Panel_bigwinner_box";
        case 8:
            return "Panel_loading";
        case 9:
            return "Panel_scene_select";
        default:
            return "";
    }
}

// Types without a row of their own give "", and switchButton then hides all rows of the panel, if
// it has any.
const char* rowOfType(int type) {
    switch (type) {
        case 0:
            return "Panel_ok";
        case 1:
            return "Panel_exit";
        case 5:
        case 6:
            return "Panel_update";
        default:
            return "";
    }
}

std::string text(const char* key) {
    return GameText::getInstance()->getText(key);
}

// A text-table format given one number ("%lld", or "%d" for a value that fits), or the plain number
// when the format takes neither.
std::string formatted(const char* key, long long value) {
    // The format comes from the text table, so its specifiers are checked before an argument is
    // passed. For example, 3000000000 with a "%d" text fails the range check and comes out as
    // plain "3000000000" instead of being cut to an int.
    const char* fmt = GameText::getInstance()->getText(key);
    if (StringHelper::FormatTakes(fmt, {FormatArg::Int64})) return StringHelper::format(fmt, value);
    if (value >= INT_MIN && value <= INT_MAX && StringHelper::FormatTakes(fmt, {FormatArg::Int}))
        return StringHelper::format(fmt, static_cast<int>(value));
    return std::to_string(value);
}

// Falls back to the bare value when FormatOne yields an empty string, so the label still shows the
// information.
std::string formatted(const char* key, const std::string& value) {
    std::string s = StringHelper::FormatOne(GameText::getInstance()->getText(key), value);
    return s.empty() ? value : s;
}

// Takes both label kinds used in the layout. A null node fails both casts and is ignored, so
// callers can pass a lookup result without checking it.
void setLabel(eng::Node* node, const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node))
        t->setString(value);
    else if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node))
        a->setString(value);
}

// A null parent is ignored, which lets callers pass the result of findInPanel directly.
void quickText(eng::Node* parent, const std::string& value, int fontSize) {
    if (!parent) return;
    int tag = 0;
    NodeHelper::getInstance()->quickCreateText(parent, eng::Vec2(0, 0), value, eng::Color3B::WHITE, fontSize,
                                               tag, 0);
}

// May be null when no scene is running, so the callers check the result before using it.
eng::Scene* runningScene() {
    return eng::Director::getInstance()->getRunningScene();
}

}  // namespace

MsgBoxUI* MsgBoxUI::create() {
    return eng::createRef<MsgBoxUI>();
}

// The layout has to be loaded before setType, which looks up panels in it, and before
// addBackgroundLayer, which reads the box's content size. Type 0 gives a new box a current panel
// from the start, so text set before the builder's own setType would land in "Panel_normal". The
// qualified setVisible call runs the Node version directly and skips any override.
bool MsgBoxUI::init() {
    if (!eng::ui::Layout::init()) return false;
    setName("MsgBoxUI");
    initWithFile(kLayoutFile);  // a missing layout is logged; the box still works without its panels
    setSwitchAnimType(kNone);
    setType(0);
    addBackgroundLayer();
    eng::Node::setVisible(false);
    return true;
}

void MsgBoxUI::addBackgroundLayer() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_bgLayer = eng::ui::Layout::create();
    if (!m_bgLayer) return;
    m_bgLayer->setContentSize(win);
    const eng::Size& own = getContentSize();
    // Centres the window-sized layer on the box, in the box's own coordinates. With a 960x640 box
    // in a 1280x720 window the position is (-160, -40), so the layer sticks out equally on
    // opposite sides.
    m_bgLayer->setPosition(eng::Vec2((own.width - win.width) / 2, (own.height - win.height) / 2));
    m_bgLayer->setTouchEnabled(true);
    m_bgLayer->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type != eng::ui::Widget::TouchEventType::ENDED) return;
        // A tap on the background while the box is still opening or already closing is ignored, so
        // it can't start a close in the middle of either.
        if (m_closeOnBg && !isOpening() && !isClosing()) close();
    });
    // The negative z-order puts the layer behind the box's children of z-order 0 and above.
    addChild(m_bgLayer, -1, kBgLayerTag);
}

// Puts the box into the running scene, first removing other direct children of the scene that
// carry the same positive tag. Without a running scene, just the base class's open runs and the
// box stays where it is.
void MsgBoxUI::open() {
    if (eng::Scene* scene = runningScene()) {
        const int tag = getTag();
        if (tag > 0) {
            // The boxes to remove are collected first, because removing a child while looping over
            // the scene's child list would change the list under the loop.
            std::vector<eng::Node*> others;
            for (eng::Node* child : scene->getChildren())
                if (child->getTag() == tag && child != this) others.push_back(child);
            for (eng::Node* other : others) scene->removeChild(other);
        }
        if (getParent() != scene) {
            // The old parent may hold the last reference, so this one keeps the box alive between
            // leaving that parent and joining the scene. The removal skips cleanup because the box
            // goes on being used.
            eng::RefPtr<MsgBoxUI> keep(this);
            if (getParent()) removeFromParentAndCleanup(false);
            scene->addChild(this, kZOrder, tag);
        }
    }
    UIBase::open();
}

// Does nothing for a box without a parent, so calling it after a callback has already taken the
// box out of the scene is harmless.
void MsgBoxUI::close() {
    if (!getParent()) return;
    runAction(eng::RemoveSelf::create(true));
}

// ---- Panels and buttons ----------------------------------------------------------------------

eng::Node* MsgBoxUI::findInPanel(const std::string& name) const {
    // The search stays below the current panel because the same widget names, such as
    // "Label_title", can occur in several panels. A missing name is logged with the panel it was
    // expected in; with no current panel the lookup stays silent.
    eng::Node* node = NodeHelper::GetChildByNameRecursion(m_panel, name);
    if (!node && m_panel)
        NodeHelper::logOnce(std::string(kLayoutFile) + ": no \"" + name + "\" in " + m_panel->getName());
    return node;
}

// The order matters: switchMainPanel sets m_panel, and both switchButton and wireButtons work
// below it. The mask is hidden again on each call, so setMaskVisible(true) has to come after this.
void MsgBoxUI::setType(int type) {
    m_type = type;
    updateMaskVisible();
    switchMainPanel(type);
    switchButton(type);
    wireButtons();
}

void MsgBoxUI::switchMainPanel(int type) {
    switchMainPanel(std::string(panelOfType(type)));
}

void MsgBoxUI::switchMainPanel(const std::string& name) {
    // Cleared first, so that a missing "Panel_msgbox" or an unknown name leaves no pointer to the
    // previous panel.
    m_panel = nullptr;
    eng::Node* box = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_msgbox");
    if (!box) return;
    for (eng::Node* child : box->getChildren()) {
        // Children with tag 0 are not type panels and keep whatever visibility they have.
        if (child->getTag() == 0) continue;
        const bool shown = !name.empty() && child->getName() == name;
        child->setVisible(shown);
        // A matching child that is not a Layout is still shown, but m_panel stays null and the
        // text setters then find nothing.
        if (shown) m_panel = dynamic_cast<eng::ui::Layout*>(child);
    }
}

void MsgBoxUI::switchButton(int type) {
    switchButton(std::string(rowOfType(type)));
}

// An empty name hides all rows. The rows belong to the current panel, so the panel has to be
// switched first.
void MsgBoxUI::switchButton(const std::string& name) {
    eng::Node* rows = findInPanel("Panel_buttons");
    if (!rows) return;
    for (eng::Node* row : rows->getChildren()) row->setVisible(!name.empty() && row->getName() == name);
}

// Shows the panel of the stored type again, for instance after hideAllPanelsWithoutMask or a
// switch by name. Button listeners are not attached here; setType does that.
void MsgBoxUI::updateMainPanel() {
    switchMainPanel(m_type);
}

void MsgBoxUI::updateButton() {
    switchButton(m_type);
}

// m_panel is left as it was, so the text setters still reach the hidden panel and updateMainPanel
// can bring it back.
void MsgBoxUI::hideAllPanelsWithoutMask() {
    eng::Node* box = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_msgbox");
    if (!box) return;
    for (eng::Node* child : box->getChildren())
        if (child->getTag() != 0) child->setVisible(false);
}

int MsgBoxUI::buttonIndexOf(const std::string& name) {
    // The positions must match the ButtonIndex enum, because the callers cast the array index
    // straight to it: "Button_purchase" is at 2, which is kPurchase. A new button needs an entry
    // in both places and a new loop limit.
    static const char* const kNames[] = {"Button_ok", "Button_cancel", "Button_purchase", "Button_vipup",
                                         "Button_update"};
    for (int i = 0; i < 5; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

void MsgBoxUI::wireButtons() {
    if (!m_panel) return;
    // Every button below the panel, depth first.
    std::vector<eng::ui::Button*> buttons;
    // The condition returns false for each node, so the search doesn't stop at a first match and
    // visits the whole tree; the buttons are gathered as a side effect.
    NodeHelper::GetChildByConditionRecursion(m_panel, [&buttons](eng::Node* n) {
        if (auto* b = dynamic_cast<eng::ui::Button*>(n)) buttons.push_back(b);
        return false;
    });
    for (eng::ui::Button* button : buttons) {
        // Raw pointers are enough here, since the listener is stored on the button and the button
        // sits inside the box.
        button->addTouchEventListener([this, button](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) onButtonReleased(button);
        });
    }
}

// Handles a real release. A button whose name is not one of the five known ones, such as
// "Button_closepannel", has index -1: it skips the callback but still closes the box when
// m_closeOnButton is set.
void MsgBoxUI::onButtonReleased(eng::ui::Button* button) {
    eng::RefPtr<MsgBoxUI> keep(this);  // the callback may remove the box
    const int index = buttonIndexOf(button->getName());
    if (m_callback && index >= 0) {
        // Runs a copy, because the callback may call setButtonCallback and so destroy the function
        // object stored in the member while it is executing.
        ButtonCallback callback = m_callback;
        callback(static_cast<ButtonIndex>(index));
    }
    if (m_closeOnButton) close();
}

// Follows the same steps as onButtonReleased but starts from an index, without checking that such
// a button is visible or exists. An index outside 0 to 4 skips the callback and still closes the
// box when that is set.
void MsgBoxUI::pressButton(int index) {
    eng::RefPtr<MsgBoxUI> keep(this);
    if (m_callback && index >= 0 && index <= kUpdate) {
        ButtonCallback callback = m_callback;
        callback(static_cast<ButtonIndex>(index));
    }
    if (m_closeOnButton) close();
}

// ---- Texts -----------------------------------------------------------------------------------

void MsgBoxUI::setTitle(const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(findInPanel("Label_title"))) t->setString(value);
}

void MsgBoxUI::setContent(const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(findInPanel("Label_content"))) t->setString(value);
}

void MsgBoxUI::setLeftContent(const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(findInPanel("Label_leftcontent"))) t->setString(value);
}

void MsgBoxUI::setRightContent(const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(findInPanel("Label_rightcontent"))) t->setString(value);
}

// The text and size are stored even if the panel is missing, so the getters report them either
// way. The title's shift is relative to its current place: two calls on one box raise it by 40
// points.
void MsgBoxUI::setRichContent(const std::string& value, int fontSize) {
    m_richContent = value;
    m_richFontSize = fontSize;
    if (eng::Node* panel = findInPanel("Panel_content")) {
        panel->setVisible(true);
        quickText(panel, value, fontSize);
    }
    if (eng::Node* title = findInPanel("Label_title")) title->setPositionY(title->getPositionY() + 20);
}

void MsgBoxUI::setCloseButtonVisible(bool visible) {
    if (eng::Node* button = findInPanel("Button_closepannel")) button->setVisible(visible);
}

void MsgBoxUI::showLoginFailTitle() {
    if (eng::Node* image = findInPanel("Image_conectfail")) image->setVisible(true);
}

// Searches from the root widget and not below m_panel, so the mask is reached whichever panel is
// current.
void MsgBoxUI::setMaskVisible(bool visible) {
    if (eng::Node* mask = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_mask"))
        mask->setVisible(visible);
}

// Hides the mask whatever the type; a box that wants it has to turn it on after setType.
void MsgBoxUI::updateMaskVisible() {
    setMaskVisible(false);
}

void MsgBoxUI::hideBg() {
    if (m_bgLayer) m_bgLayer->setVisible(false);
}

// ---- Ready-made boxes ------------------------------------------------------------------------

MsgBoxUI* MsgBoxUI::showCommonMessage(const std::string& content, const std::string& title,
                                      ButtonCallback callback) {
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(kTypeNormal);
    box->setTitle(title);
    box->setCloseButtonVisible(false);
    box->setRichContent(content, 28);
    if (callback) box->setButtonCallback(std::move(callback));
    box->setCloseWhenClickBg(false);
    box->setTag(kCommonTag);
    box->open();
    return box;
}

// The number of titles picks the row: none or one shows "Panel_ok", two or more show
// "Panel_update". The callback still receives the index that belongs to the button's name, not the
// position of its title.
MsgBoxUI* MsgBoxUI::showMessageBox(const std::string& title, const std::string& content,
                                   const std::vector<std::string>& buttonTitles, ButtonCallback callback) {
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(kTypeNormal);
    box->setTitle(title);
    box->setCloseButtonVisible(false);
    box->setRichContent(content, 28);
    if (callback) box->setButtonCallback(std::move(callback));
    box->setCloseWhenClickBg(false);
    if (eng::Node* rows = NodeHelper::GetChildByNameRecursion(box, "Panel_buttons")) {
        const std::string shown = buttonTitles.size() < 2 ? "Panel_ok" : "Panel_update";
        for (eng::Node* row : rows->getChildren()) {
            row->setVisible(row->getName() == shown);
            if (row->getName() != shown) continue;
            size_t k = 0;
            // Titles go to the row's children in child order, and children without a "Label_title"
            // use up a position too. With {"Yes", "No"} the first child gets "Yes" and the second
            // "No"; children beyond the list keep the caption from the layout.
            for (eng::Node* child : row->getChildren()) {
                if (k < buttonTitles.size())
                    setLabel(NodeHelper::GetChildByNameRecursion(child, "Label_title"), buttonTitles[k]);
                ++k;
            }
        }
    }
    box->setTag(kCommonTag);
    box->open();
    return box;
}

// Checks for a running scene before creating anything, since the box would have nowhere to go.
// Both closing flags keep their default of true, so a background tap closes this box.
MsgBoxUI* MsgBoxUI::showRichMessage(int type, const std::string& content, int fontSize, int tag) {
    if (!runningScene()) return nullptr;
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(type);
    box->setRichContent(content, fontSize);
    box->setTag(tag);
    box->open();
    return box;
}

MsgBoxUI* MsgBoxUI::createUpdateBox(int type, const std::string& value) {
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(type);
    if (eng::Node* panel = box->findInPanel("Panel_content")) {
        panel->setVisible(true);
        quickText(panel, value, 30);
    }
    // Stored directly instead of through setRichContent, which would also raise the title by 20
    // points.
    box->m_richContent = value;
    box->m_richFontSize = 30;
    eng::Node* row = box->findInPanel("Panel_update");
    // Both update types show the same row; kTypeUpdate keeps the cancel button, and any other type
    // hides it.
    if (eng::Node* cancel = NodeHelper::GetChildByNameRecursion(row, "Button_cancel"))
        cancel->setVisible(type == kTypeUpdate);
    if (type == kTypeUpdateOnly && row) {
        if (eng::Node* update = NodeHelper::GetChildByNameRecursion(row, "Button_update"))
            update->setPositionX(row->getContentSize().width / 2);
    }
    box->setCloseWhenClickBg(false);
    box->setCloseWhenClickButton(true);
    box->setCloseButtonVisible(false);
    box->setLocalZOrder(kZOrder);
    box->open();
    return box;
}

// Builds the quit box with its two sound switches and returns it unopened, so the caller has to
// call open.
MsgBoxUI* MsgBoxUI::createExitMsgBox() {
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(kTypeExit);
    if (eng::Node* title = box->findInPanel("Label_title")) {
        setLabel(title, text("msgboxui_exit_content"));
        if (auto* t = dynamic_cast<eng::ui::Text*>(title)) t->setFontSize(36);
    }
    eng::UserDefault& settings = eng::UserDefault::getInstance();
    for (const char* key : {"bBgMusic", "bEffectMusic"}) {
        // The second letter of the key tells the two settings apart: "bBgMusic" has 'B' there and
        // maps to "CheckBox_bgmusic", while "bEffectMusic" has 'E' and maps to
        // "CheckBox_effectmusic".
        const std::string name = std::string("CheckBox_") + (key[1] == 'B' ? "bgmusic" : "effectmusic");
        auto* check = dynamic_cast<eng::ui::CheckBox*>(NodeHelper::GetChildByNameRecursion(box, name));
        if (!check) continue;
        // A setting that was never stored counts as on.
        check->setSelected(settings.getBoolForKey(key, true));
        // The listener outlives this loop, so it captures its own copy of the key.
        const std::string storedKey = key;
        check->addEventListener([storedKey](eng::Ref*, eng::ui::CheckBox::EventType event) {
            eng::UserDefault::getInstance().setBoolForKey(storedKey.c_str(),
                                                          event == eng::ui::CheckBox::EventType::SELECTED);
            AudioManager::UpdateMusicVolume();
        });
    }
    box->setCloseWhenClickButton(true);
    box->setCloseWhenClickBg(true);
    box->setLocalZOrder(kZOrder);
    box->setTag(kExitTag);
    return box;
}

// Fills the quit confirmation from the reward data and returns it unopened; the caller opens it.
MsgBoxUI* MsgBoxUI::createExitConfirmBox() {
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    const DataManager::TLReward& reward = DataManager::getInstance()->getTLReward();
    // Copied into long long so that the total below is added up in 64 bits.
    const long long vip = reward.vipLevel, login = reward.loginReward, task = reward.taskReward,
                    vipBonus = reward.vipBonus, tree = reward.moneyTreeBonus;
    box->setTag(kExitConfirmTag);
    box->setType(kTypeExitConfirm);
    box->setTitle(text("msgboxui_exist_confirm_title"));
    box->setContent(text("msgboxui_exist_confirm_content"));
    // The total takes in all four parts whatever the VIP level: 100 login, 50 task, 30 VIP and 20
    // tree give "200".
    setLabel(box->findInPanel("Label_coin"), std::to_string(login + task + vipBonus + tree));
    quickText(box->findInPanel("Panel_loginreward"), formatted("msgboxui_login_reward", login), 24);
    quickText(box->findInPanel("Panel_login_task"), formatted("msgboxui_login_task", task), 24);
    eng::Node* own = box->findInPanel("Panel_ownvip");
    eng::Node* notOwn = box->findInPanel("Panel_notownvip");
    // Exactly one of the two VIP panels is meant to show, so each branch also hides the other one
    // instead of relying on the layout's initial state.
    if (vip != 0) {
        quickText(NodeHelper::GetChildByNameRecursion(own, "Panel_vipaddtion"),
                  formatted("msgboxui_vip_addition", vipBonus), 24);
        quickText(NodeHelper::GetChildByNameRecursion(own, "Panel_cashcaw"),
                  formatted("msgboxui_cashcow_addition", tree), 24);
        setLabel(NodeHelper::GetChildByNameRecursion(own, "Label_titlevip"),
                 formatted("msgboxui_exit_vip", vip));
        if (own) own->setVisible(true);
        if (notOwn) notOwn->setVisible(false);
    } else {
        quickText(NodeHelper::GetChildByNameRecursion(notOwn, "Panel_hint"), text("msgboxui_novip_hint"), 24);
        if (notOwn) notOwn->setVisible(true);
        if (own) own->setVisible(false);
    }
    box->setLocalZOrder(kZOrder);
    box->setCloseWhenClickButton(true);
    box->setCloseWhenClickBg(true);
    return box;
}

// Shows a banner that fades in, stays and closes by itself. Returns null without info or a running
// scene, or when the win doesn't qualify.
MsgBoxUI* MsgBoxUI::createBigWinnerBox(const BigWinnerInfo* info) {
    eng::Scene* scene = runningScene();
    if (!info || !scene) return nullptr;
    // A banner already in the scene is returned unchanged and the new info is ignored. This comes
    // before the checks on the amount and the show flag, so the result can be non-null even for a
    // win that would not qualify.
    if (auto* shown = dynamic_cast<MsgBoxUI*>(scene->getChildByTag(kBigWinnerTag))) return shown;
    // The label counts in units of 10000, so the limit keeps it from showing 0: 9999 coins give no
    // banner, 10000 show "1" and 25000 show "2".
    if (info->coins <= 9999 || !info->show) return nullptr;
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setTag(kBigWinnerTag);
    box->setType(kTypeBigWinner);
    eng::Node* vipImage = box->findInPanel("Image_vip");
    setLabel(NodeHelper::GetChildByNameRecursion(vipImage, "AtlasLabel_vip"), std::to_string(info->vipLevel));
    eng::Node* name = box->findInPanel("Label_name");
    // Level 0 has no badge, so the badge is hidden and the name moves up 16 points.
    if (info->vipLevel == 0) {
        if (vipImage) vipImage->setVisible(false);
        if (name) name->setPositionY(name->getPositionY() + 16);
    }
    // The name label's tag in the layout serves as the maximum length, so the limit is changed in
    // the layout and not here.
    if (name) setLabel(name, StringHelper::DealUTF8StringWithMaxLen(info->name, name->getTag()));
    setLabel(box->findInPanel("AtlasLabel_coin"), std::to_string(info->coins / 10000));
    if (eng::Node* def = box->findInPanel("Panel_portaitdef")) {
        // Moves the default portrait behind its siblings, so a downloaded one can cover it.
        if (def->getParent()) def->getParent()->reorderChild(def, -2);
    }
    if (auto* holder = dynamic_cast<eng::ui::Widget*>(box->findInPanel("Panel_portait"))) {
        WebImageSprite* portrait = NodeHelper::CreatePortait(holder);
        if (!info->portraitUrl.empty() && portrait) {
            holder->setVisible(true);
            portrait->startDownload(info->portraitUrl.c_str());
        } else {
            // Without an address, or if the sprite could not be made, the holder is hidden and the
            // default portrait is left.
            holder->setVisible(false);
        }
    }
    box->setCloseWhenClickBg(false);
    // With both closing flags off, neither buttons nor the background close the banner; the timed
    // sequence below does.
    box->setCloseWhenClickButton(false);
    // Starts fully transparent so that the fade-in has something to fade from.
    box->setOpacity(0);
    box->hideBg();
    box->open();
    // Stops the action with the opening tag before the banner's own sequence takes over that tag;
    // otherwise the two could run on the box together. The new sequence lasts 0.5 + 3.5 + 0.5 =
    // 4.5 seconds and then closes the box.
    box->stopActionByTag(kOpenActionTag);
    eng::Action* show =
        eng::Sequence::create(eng::FadeIn::create(0.5f), eng::DelayTime::create(3.5f),
                              eng::FadeOut::create(0.5f), eng::CallFunc::create([box] { box->close(); }));
    show->setTag(kOpenActionTag);
    box->runAction(show);
    return box;
}

// Offers goods that cover a shortage. An offer already in the scene is returned as it is, even for
// another amount or goods type. Null means there is no scene, the mall is off, no goods fit or
// creation failed; the mall and goods cases also raise a toast.
MsgBoxUI* MsgBoxUI::showQuickRechargeMsgBox(long long missing, GoodsManager::GoodsType goodsType) {
    eng::Scene* scene = runningScene();
    if (!scene) return nullptr;
    if (auto* shown = dynamic_cast<MsgBoxUI*>(scene->getChildByTag(kQuickRechargeTag))) return shown;
    const bool coins = goodsType == GoodsManager::kMoney;
    // Keeps the amount within the int range before the lookup: 3000000000 becomes 2147483647.
    const long long amount = std::clamp<long long>(missing, INT_MIN, INT_MAX);
    const GoodsManager::GoodsInfo* goods =
        GoodsManager::getInstance()->getSuitableInfoByCoin(amount, goodsType);
    if (!CFunctionCfgManager::getInstance()->enableMallFunction()) {
        if (ToastUI* toast = ToastUI::getInstance())
            toast->addMsgByGameText("msgboxui_money_nenough_withoutmall");
        return nullptr;
    }
    if (!goods) {
        if (ToastUI* toast = ToastUI::getInstance()) toast->addMsgByGameText("msgboxui_money_nenough");
        return nullptr;
    }
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(kTypeQuickCharge);
    box->setLeftContent(text(coins ? "msgboxui_quick_recharge_left" : "msgboxui_quick_recharge_left_diamod"));
    if (auto* icon = dynamic_cast<eng::ui::ImageView*>(box->findInPanel("Image_coin")))
        icon->loadTexture(coins ? "publish/UI_new/coins_icon2.png" : "publish/UI_new/coins_diamod2.png");
    if (eng::Node* titlePanel = box->findInPanel("Panel_title")) {
        const char* key = coins ? "msgboxui_quick_recharge_title" : "msgboxui_quick_recharge_title_diamod";
        const char* fmt = GameText::getInstance()->getText(key);
        const long long shownAmount = goods->creditedAmount() / 10000;
        // The text must take two 64-bit numbers, price first and then the amount in units of
        // 10000. Otherwise the numbers are joined by a space: price 6 with 120000 credited gives
        // "6 12".
        std::string title =
            StringHelper::FormatTakes(fmt, {FormatArg::Int64, FormatArg::Int64})
                ? StringHelper::format(fmt, static_cast<long long>(goods->priceYuan), shownAmount)
                : std::to_string(goods->priceYuan) + " " + std::to_string(shownAmount);
        int tag = 0;
        RichTextUI* view = NodeHelper::getInstance()->quickCreateText(titlePanel, eng::Vec2(0, 0), title,
                                                                      eng::Color3B::WHITE, 28, tag, 0);
        if (view)
            view->setPositionY(view->getPositionY() -
                               (view->getContentSize().height - titlePanel->getContentSize().height));
    }
    const int charges = DataManager::getInstance()->getTodayExchargeNum();
    // The promotional text appears just for coins and while today's exchange count is 0; otherwise
    // its background is hidden.
    if (charges != 0 || !coins) {
        if (eng::Node* bg = box->findInPanel("Image_conbg")) bg->setVisible(false);
    } else {
        box->setRichContent(formatted("msgboxui_quick_recharge_msg", goods->content), 24);
    }
    box->setRightContent("");
    // The button may be pressed long after this function returns, so the callback holds its own
    // copy of the goods and not the manager's pointer.
    const GoodsManager::GoodsInfo chosen = *goods;
    box->setButtonCallback([chosen](ButtonIndex index) {
        if (index == kPurchase) callService(ServiceRegistry::get().hall.pay, chosen);
    });
    box->setTag(kQuickRechargeTag);
    box->setLocalZOrder(kZOrder);
    box->setCloseWhenClickButton(true);
    // The channel code is set before the box opens, so it is in place by the time a press can
    // start the payment.
    if (callService(ServiceRegistry::get().hall.getNeedPayChannel) != 0)
        callService(ServiceRegistry::get().hall.setChannelCode, "003");
    box->open();
    return box;
}

// Without goods to offer, it sends the player to the mall through alertMall and returns null.
MsgBoxUI* MsgBoxUI::createCellMallBox(const GoodsManager::GoodsInfo* goods) {
    if (!goods) {
        alertMall();
        return nullptr;
    }
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(kTypeChargeBox);
    box->setTitle(goods->title);
    const int charges = DataManager::getInstance()->getTodayExchargeNum();
    // On the first purchase of the day the main text shows. After that secondText shows if its
    // switch is 1 or more, and otherwise the content is left empty.
    box->setContent(charges == 0 ? goods->content : goods->secondTextSwitch >= 1 ? goods->secondText : "");
    const GoodsManager::GoodsInfo chosen = *goods;
    box->setButtonCallback([chosen](ButtonIndex index) {
        if (index == kPurchase) callService(ServiceRegistry::get().hall.pay, chosen);
    });
    box->setCloseWhenClickButton(true);
    box->setCloseWhenClickBg(true);
    box->setLocalZOrder(kZOrder);
    box->open();
    setLabel(box->findInPanel("Label_coin"),
             formatted("createcellmallbox_coin", goods->creditedAmount() / 10000));
    setLabel(box->findInPanel("Label_price"), formatted("createcellmallbox_money", goods->priceYuan));
    return box;
}

// Builds the room chooser for one group and returns it unopened, with its error observer already
// registered.
MsgBoxUI* MsgBoxUI::createSceneSelect(int group) {
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(kTypeSceneSelect);
    box->setCloseWhenClickButton(false);
    box->setTag(kSceneSelectTag);
    eng::Node* loading = box->findInPanel("Image_loadingalert");
    if (eng::Node* subs = box->findInPanel("Panel_subs")) {
        for (eng::Node* sub : subs->getChildren()) {
            // The tag of a sub-panel is its group number, so a group without a matching tag shows
            // no rooms.
            const bool shown = sub->getTag() == group;
            sub->setVisible(shown);
            if (!shown) continue;
            for (eng::Node* child : sub->getChildren()) {
                auto* button = dynamic_cast<eng::ui::Button*>(child);
                if (!button) continue;
                button->addTouchEventListener(
                    [button, loading](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                        if (type != eng::ui::Widget::TouchEventType::ENDED) return;
                        const UiLink& link = UiLink::get();
                        // The button's tag in the layout is the warp target. The loading image
                        // then stays up until an error packet hides it or the box goes away.
                        if (link.sendWarp) link.sendWarp(button->getTag(), 0, "");
                        if (loading) loading->setVisible(true);
                    });
            }
        }
    }
    // Holds a raw pointer on purpose: the callback is stored in the box itself, and a RefPtr here
    // would form a cycle that keeps the box alive for good. The same holds for m_onError below.
    box->setButtonCallback([box](ButtonIndex index) {
        if (index == kCancel) box->close();
    });
    box->m_onError = [box, loading](const KConnectProto::packs&, const CSProto::packs& packet) {
        if (loading) loading->setVisible(false);
        if (packet.Body<CSProto::CMD_ERRORSC>().code != kNeedVipError) return;
        MsgBoxUI* vip = create();
        if (!vip) return;
        vip->setTag(kNeedVipTag);
        vip->setType(kTypeNormal);
        vip->setRichContent(text("msgboxui_entervip_title"), 28);
        vip->setMaskVisible(false);
        vip->setCloseWhenClickBg(false);
        // The chooser may leave the scene while the VIP prompt is still up, so the prompt's
        // callback keeps a reference to it. The prompt itself is captured raw, because the
        // callback is stored inside it.
        eng::RefPtr<MsgBoxUI> chooser(box);
        vip->setButtonCallback([chooser, vip](ButtonIndex index) {
            vip->close();
            // Only OK also closes the chooser and goes to the mall; another button returns the
            // player to the chooser.
            if (index == kOk) {
                chooser->close();
                alertMall();
            }
        });
        vip->open();
    };
    const UiLink& link = UiLink::get();
    // The observer is registered by the address of the member, so m_onError has to be assigned in
    // the box first; a local function object would be gone after the return.
    if (link.addObserver) link.addObserver(box, &box->m_onError, kProcCommand, kErrorAnswer);
    return box;
}

// Neither buttons nor the background close this box, so the caller that opens it also has to close
// it.
MsgBoxUI* MsgBoxUI::createLoadingBox() {
    MsgBoxUI* box = create();
    if (!box) return nullptr;
    box->setType(kTypeLoading);
    box->setCloseWhenClickButton(false);
    box->setCloseWhenClickBg(false);
    box->setTag(kLoadingTag);
    // One full turn per second, repeated until the spinner is removed.
    if (eng::Node* spinner = box->findInPanel("Image_rotate0"))
        spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360.f)));
    if (eng::Node* other = box->findInPanel("Image_rotate1")) other->setVisible(false);
    return box;
}

// Opens the mall by clicking the scene's own button for it, so the scene's normal handler does the
// work. Which button that is depends on the scene's tag; in other scenes, or if the button is
// missing, nothing happens.
void MsgBoxUI::alertMall() {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    const char* name = nullptr;
    switch (scene->getTag()) {
        case SceneTag::kHall:
            name = "Button_purchase";
            break;
        case SceneTag::kSlot:
        case SceneTag::kShark:
        case SceneTag::kCar:
        case SceneTag::kThreeCards:
            name = "Button_recharge";
            break;
        default:
            return;
    }
    if (auto* button = dynamic_cast<eng::ui::Button*>(NodeHelper::GetChildByNameRecursion(scene, name)))
        eng::ui::simulateClick(button);
}
