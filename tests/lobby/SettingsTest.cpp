// The settings dialog: controls shown from the stored settings, each change stored and applied.
#include "LobbyFixture.h"
#include "core/AudioManager.h"
#include "core/ScreenManager.h"
#include "engine/Audio.h"
#include "engine/ui/Text.h"
#include "lobby/SettingUpUI.h"
#include "ui/NodeHelper.h"

namespace {

using eng::ui::CheckBox;
using eng::ui::Slider;

// Drives the settings dialog inside a running scene and checks what a change does to the control,
// the stored key and the audio or device call. SetUp puts the layouts in place, resets the
// remembered values and registers the Java device methods before it starts the scene that build()
// then opens dialogs in. The tests find controls by node name, then click them, or move a slider
// and pass its event to the dialog themselves. Brightness and wake changes are read back from the
// calls that the Java host has recorded.
class SettingsTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        for (const char* file : {"publish/SettingUpUi_1_new.csb", "publish/SettingUi_1_new.csb"})
            roots_.write(std::string("res/") + file, bundled(file));
        // These statics keep their values from one test to the next in the same process, so every
        // test starts them at -1, which is no volume, brightness or switch value set here.
        AudioManager::s_lastBgVolume = AudioManager::s_lastEffectVolume = -1;
        ScreenManager::s_lastScreenBrightness = -1;
        ScreenManager::s_isScreenKeep = -1;
        auto& java = platform::JavaHost::getInstance();
        // The signature follows from the fourth letter of the name: 'B' in setBrightness gives
        // (I)V, 'S' in setScreenWake gives (Z)V. A name added here is registered as taking a
        // boolean unless its fourth letter is 'B'.
        for (const char* m : {"setBrightness", "setScreenWake"})
            java.setMethod(platform::JavaHost::kDeviceManagerClass, m,
                           std::string("(") + (m[3] == 'B' ? "I" : "Z") + ")V",
                           [](const platform::JavaArgs&) { return platform::JavaValue{}; });
        scene_ = runScene();
    }
    // Returns null when the dialog can't be created. Otherwise the dialog joins the scene before
    // open(), and a second of frames lets it settle before a control is touched. An earlier dialog
    // is left in the scene, so a test can hold two.
    SettingUpUI* build() {
        SettingUpUI* ui = SettingUpUI::create();
        if (!ui) return nullptr;
        scene_->addChild(ui);
        ui->open();
        runSeconds(1.0);
        return ui;
    }
    // Keeps the order of the calls, so a test can compare the whole sequence, including a call it
    // did not expect.
    static std::vector<int> brightnessCalls() {
        std::vector<int> out;
        for (const auto& call : platform::JavaHost::getInstance().callsTo(
                 platform::JavaHost::kDeviceManagerClass, "setBrightness"))
            out.push_back(platform::javaInt(call.args.at(0)));
        return out;
    }
    template <class T>
    static T* control(SettingUpUI* ui, const char* name) {
        return NodeHelper::find<T>(ui, name);
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(SettingsTest, AFreshInstallShowsEverySwitchOnAndBothSlidersAtHalf) {
    SettingUpUI* ui = build();
    ASSERT_NE(ui, nullptr);
    for (const char* name : {"CheckBox_bgMusic", "CheckBox_effectMusic", "CheckBox_shake",
                             "CheckBox_keepScreen", "CheckBox_noti"}) {
        ASSERT_NE(control<CheckBox>(ui, name), nullptr) << name;
        EXPECT_TRUE(control<CheckBox>(ui, name)->isSelected()) << name;
    }
    EXPECT_EQ(control<Slider>(ui, "Slider_music")->getPercent(), 50);
    EXPECT_EQ(control<Slider>(ui, "Slider_brilliance")->getPercent(), 50);
    auto* slider = control<Slider>(ui, "Slider_music");
    // The slider was not moved: the event alone makes the dialog apply the percent it shows, 50 /
    // 100 = 0.5, to music and effects alike.
    ui->onSliderEvent(slider, Slider::EventType::ON_PERCENTAGE_CHANGED);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 0.5f);
}

TEST_F(SettingsTest, StoredValuesAreShownAndEachSwitchChangesOnlyItsOwnSetting) {
    auto& settings = eng::UserDefault::getInstance();
    // Stored before build(), because the dialog takes its first control states from these keys.
    settings.setIntegerForKey("iMusic", 80);
    settings.setBoolForKey("bShake", false);
    SettingUpUI* ui = build();
    EXPECT_EQ(control<Slider>(ui, "Slider_music")->getPercent(), 80);
    EXPECT_FALSE(control<CheckBox>(ui, "CheckBox_shake")->isSelected());

    // Music off keeps the effects at the slider's volume.
    ASSERT_TRUE(eng::ui::simulateClick(control<CheckBox>(ui, "CheckBox_bgMusic")));
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check. The reads of bShake and bNoti below work the same way.
    EXPECT_FALSE(settings.getBoolForKey("bBgMusic", true));
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getBackgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 0.8f);

    // Shake and notifications are stored only.
    const float music = eng::Audio::getInstance().getBackgroundMusicVolume();
    ASSERT_TRUE(eng::ui::simulateClick(control<CheckBox>(ui, "CheckBox_shake")));
    ASSERT_TRUE(eng::ui::simulateClick(control<CheckBox>(ui, "CheckBox_noti")));
    EXPECT_TRUE(settings.getBoolForKey("bShake", false));
    EXPECT_FALSE(settings.getBoolForKey("bNoti", true));
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getBackgroundMusicVolume(), music);

    // Effects off too: the volume slider stores its percent but nothing plays.
    ASSERT_TRUE(eng::ui::simulateClick(control<CheckBox>(ui, "CheckBox_effectMusic")));
    auto* slider = control<Slider>(ui, "Slider_music");
    // The new percent has to be on the slider before the event is passed on, since the event
    // carries only the slider and its type.
    slider->setPercent(30);
    ui->onSliderEvent(slider, Slider::EventType::ON_SLIDEBALL_UP);
    EXPECT_EQ(settings.getIntegerForKey("iMusic", 0), 30);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getBackgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 0.f);

    // The stored values survive a restart and show in the next dialog.
    settings.reload();
    // The first dialog is still in the scene, but the controls are searched for under the new one,
    // so the old one's state can't answer for it.
    SettingUpUI* again = build();
    EXPECT_FALSE(control<CheckBox>(again, "CheckBox_bgMusic")->isSelected());
    EXPECT_EQ(control<Slider>(again, "Slider_music")->getPercent(), 30);
}

TEST_F(SettingsTest, BrightnessZeroIsStoredAsZeroAndAppliedAsOne) {
    SettingUpUI* ui = build();
    auto* slider = control<Slider>(ui, "Slider_brilliance");
    for (int percent : {70, 0}) {
        slider->setPercent(percent);
        ui->onSliderEvent(slider, Slider::EventType::ON_PERCENTAGE_CHANGED);
    }
    // The fallback of -5 can't be mistaken for a stored 0.
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("iBrilliance", -5), 0);
    // 70 goes out as 70 and 0 goes out as 1. The exact list also shows that opening the dialog
    // sent no brightness of its own.
    EXPECT_EQ(brightnessCalls(), (std::vector<int>{70, 1}));
    // Keep-screen off reaches the device.
    ASSERT_TRUE(eng::ui::simulateClick(control<CheckBox>(ui, "CheckBox_keepScreen")));
    auto wake =
        platform::JavaHost::getInstance().callsTo(platform::JavaHost::kDeviceManagerClass, "setScreenWake");
    ASSERT_FALSE(wake.empty());
    // Only the last call counts, as the wake state may have been sent before the click.
    EXPECT_FALSE(platform::javaBool(wake.back().args.at(0)));
}

TEST_F(SettingsTest, TheUnusedVariantShowsTheAppVersion) {
    // The answer is registered before the dialog is made, because the label is read below without
    // open() and without running a frame.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getAppVersion",
                                                "()Ljava/lang/String;", std::string("3.2.1"));
    SettingUI* ui = SettingUI::create();
    ASSERT_NE(ui, nullptr);
    scene_->addChild(ui);
    auto* label = NodeHelper::find<eng::ui::Text>(ui, "Label_version");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "3.2.1");
    EXPECT_NE(control<Slider>(ui, "Slider_music"), nullptr);
}

}  // namespace
