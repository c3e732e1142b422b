// The hall's settings dialog: five switches (music, sound effects, vibration, keep the screen on,
// notifications) and two sliders (volume, brightness), each bound to one stored user setting whose
// key it carries as its user object. A change is stored at once and applied through the shared
// sound and screen routines. SettingUI is the same dialog on its own layout, which also shows the
// app version; no screen opens it.
#pragma once

#include "engine/ui/CheckBox.h"
#include "engine/ui/Slider.h"
#include "ui/UIBase.h"

class SettingUpUI : public UIBase {
public:
    static constexpr const char* kLayout = "publish/SettingUpUi_1_new.csb";

    static SettingUpUI* create();
    bool init() override;
    std::string getDescription() const override { return "SettingUpUI"; }

    // Sets every control from its stored setting and installs the listeners.
    void initUI();
    // The controls' handlers (public so that the slider's drag can be replayed).
    void onCheckBoxEvent(eng::Ref* sender, eng::ui::CheckBox::EventType type);
    void onSliderEvent(eng::Ref* sender, eng::ui::Slider::EventType type);

protected:
    bool initWithLayout(const char* layout);
};

class SettingUI : public SettingUpUI {
public:
    static constexpr const char* kLayout = "publish/SettingUi_1_new.csb";

    static SettingUI* create();
    bool init() override;
    std::string getDescription() const override { return "SettingUI"; }
};
