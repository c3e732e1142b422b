// Stand-in for the YSDK account dialog's two static services until the lobby's own exists.
#pragma once

#include <string>

class AccountSystemUiYSDK {
public:
    // True for the login plug-ins the YSDK account dialog serves ("ysdk").
    static bool IsYSDKAccountUi(const std::string& pluginName);
    // Logs the player out of the YSDK login plug-in (when it is loaded).
    static void Logout();
};
