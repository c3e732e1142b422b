/*
 * Reads both settings, sends the device what differs from the two statics, then remembers the
 * values as read.
 */
#include "core/ScreenManager.h"

#include "core/DeviceManager.h"
#include "engine/UserDefault.h"

float ScreenManager::s_lastScreenBrightness = -1;
int ScreenManager::s_isScreenKeep = -1;

void ScreenManager::UpdateScreenSetting() {
    auto& settings = eng::UserDefault::getInstance();
    int brightness = settings.getIntegerForKey("iBrilliance", -1);
    int keep = settings.getBoolForKey("bKeepScreen", true) ? 1 : 0;
    auto* dm = DM::DeviceManager::getInstance();
    // With nothing stored, -1 equals the initial static and no brightness is sent. A stored 0 is
    // sent as 1.
    if (static_cast<float>(brightness) != s_lastScreenBrightness)
        dm->setBrightness(brightness > 0 ? brightness : 1);
    if (keep != s_isScreenKeep) dm->setScreenWake(keep != 0);
    s_lastScreenBrightness = static_cast<float>(brightness);
    s_isScreenKeep = keep;
}
