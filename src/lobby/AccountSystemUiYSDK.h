// Stand-in for the YSDK login-type chooser's services until the chooser itself exists: which login
// plug-ins it serves, the login type chosen (0 QQ, 1 WeChat, 2 guest), showing it and logging out.
#pragma once

#include <string>

class AccountSystemUiYSDK {
public:
    static int CurrentLoginType;
    // True for the login plug-ins the chooser serves ("ptpay", "ysdk").
    static bool IsYSDKAccountUi(const std::string& pluginName);
    // Shows the chooser on the running scene (the stand-in logs in as a guest at once).
    static void ShowAccountUi();
    // Logs the player out of the login plug-in (when it is loaded).
    static void Logout();
};
