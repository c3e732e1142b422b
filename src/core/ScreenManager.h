// Applies the stored screen settings (brightness "iBrilliance", keep-screen-on "bKeepScreen") to the
// device, sending each only when it differs from what was sent last.
#pragma once

class ScreenManager {
public:
    static void UpdateScreenSetting();

    static float s_lastScreenBrightness;  // -1 until a brightness is sent
    static int s_isScreenKeep;            // -1: neither on nor off yet, so the first call sends it
};
