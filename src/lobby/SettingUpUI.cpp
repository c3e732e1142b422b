/*
 * Ties the settings dialog's controls to stored user settings through two tables of widget names
 * and keys. Filling the dialog sets each control from its setting and hangs the key on it, so one
 * handler per control kind can serve them all by reading the key back from the sender. The
 * handlers store the new value before they call the sound and screen routines, which get no
 * arguments. Both dialogs share this path and differ in the layout they pass in.
 */
#include "lobby/SettingUpUI.h"

#include "core/AudioManager.h"
#include "core/DeviceManager.h"
#include "core/ScreenManager.h"
#include "engine/RefValue.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "ui/NodeHelper.h"

namespace {

struct Switch {
    const char* widget;
    const char* key;
};
// A row here is all a further switch needs. A switch never stored starts as on, and a widget
// missing from the layout is logged and skipped.
constexpr Switch kSwitches[] = {{"CheckBox_bgMusic", "bBgMusic"},
                                {"CheckBox_effectMusic", "bEffectMusic"},
                                {"CheckBox_shake", "bShake"},
                                {"CheckBox_keepScreen", "bKeepScreen"},
                                {"CheckBox_noti", "bNoti"}};
constexpr Switch kSliders[] = {{"Slider_music", "iMusic"}, {"Slider_brilliance", "iBrilliance"}};
constexpr int kSliderDefault = 50;

// Gives "" for a null node, no user object or one of another type; both handlers take that as
// nothing to store.
std::string keyOf(eng::Node* node) {
    auto* value = node ? dynamic_cast<eng::RefValue*>(node->getUserObject()) : nullptr;
    return value ? value->asString() : std::string();
}

}  // namespace

SettingUpUI* SettingUpUI::create() {
    return eng::createRef<SettingUpUI>();
}

bool SettingUpUI::init() {
    return initWithLayout(kLayout);
}

bool SettingUpUI::initWithLayout(const char* layout) {
    if (!Layout::init()) return false;
    initWithFile(layout);
    initUI();
    return true;
}

void SettingUpUI::initUI() {
    auto& settings = eng::UserDefault::getInstance();
    for (const Switch& s : kSwitches) {
        auto* box = NodeHelper::find<eng::ui::CheckBox>(this, s.widget);
        if (!box) {
            NodeHelper::logOnce(std::string("SettingUpUI: no ") + s.widget);
            continue;
        }
        box->setSelected(settings.getBoolForKey(s.key, true));
        box->setUserObject(eng::RefValue::createWithString(s.key));
        box->addEventListener(
            [this](eng::Ref* sender, eng::ui::CheckBox::EventType type) { onCheckBoxEvent(sender, type); });
    }
    for (const Switch& s : kSliders) {
        auto* slider = NodeHelper::find<eng::ui::Slider>(this, s.widget);
        if (!slider) {
            NodeHelper::logOnce(std::string("SettingUpUI: no ") + s.widget);
            continue;
        }
        slider->setPercent(settings.getIntegerForKey(s.key, kSliderDefault));
        slider->setUserObject(eng::RefValue::createWithString(s.key));
        slider->addEventListener(
            [this](eng::Ref* sender, eng::ui::Slider::EventType type) { onSliderEvent(sender, type); });
    }
}

void SettingUpUI::onCheckBoxEvent(eng::Ref* sender, eng::ui::CheckBox::EventType type) {
    const std::string key = keyOf(dynamic_cast<eng::Node*>(sender));
    if (key.empty()) return;
    eng::UserDefault::getInstance().setBoolForKey(key, type == eng::ui::CheckBox::EventType::SELECTED);
    AudioManager::UpdateMusicVolume();
    ScreenManager::UpdateScreenSetting();
}

// The event type is ignored, so each slider event stores the current percentage. A sender that is
// no slider becomes null, gets an empty key and leaves before it is dereferenced.
void SettingUpUI::onSliderEvent(eng::Ref* sender, eng::ui::Slider::EventType) {
    auto* slider = dynamic_cast<eng::ui::Slider*>(sender);
    const std::string key = keyOf(slider);
    if (key.empty()) return;
    eng::UserDefault::getInstance().setIntegerForKey(key, slider->getPercent());
    if (slider->getName() == "Slider_music")
        AudioManager::UpdateMusicVolume();
    else if (slider->getName() == "Slider_brilliance")
        ScreenManager::UpdateScreenSetting();
}

SettingUI* SettingUI::create() {
    return eng::createRef<SettingUI>();
}

// Calls initWithLayout directly, since the parent's init would load the parent's layout. The
// version label is optional.
bool SettingUI::init() {
    if (!initWithLayout(kLayout)) return false;
    if (auto* version = NodeHelper::find<eng::ui::Text>(this, "Label_version"))
        version->setString(DM::DeviceManager::getInstance()->getAppVersion());
    return true;
}
