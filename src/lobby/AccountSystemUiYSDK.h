// The login chooser of the builds whose login plug-in is "ptpay" or "ysdk": one button per login
// type (QQ, WeChat, guest) on the start screen in place of the start button. The chosen type is
// kept for the plug-in login of the road; at every return to the first state the SDK is asked for
// the platform of the last login, and a known one logs in again without a tap.
#pragma once

#include <string>

#include "ui/UIBase.h"

class AccountSystemUiYSDK : public UIBase {
public:
    enum LoginType { kQQ = 0, kWeChat = 1, kGuest = 2 };
    static constexpr int kTag = 143;
    static constexpr int kZOrder = 107;
    // The static call class of the plug-in framework on the Java side.
    static constexpr const char* kStaticCallClass = "engine/plugin/PluginStaticCall";

    static int CurrentLoginType;

    // True for the login plug-ins the chooser serves ("ptpay", "ysdk").
    static bool IsYSDKAccountUi(const std::string& pluginName);
    // Shows the chooser on the running scene and tries a login with the last platform.
    static void ShowAccountUi();
    // Asks the SDK to log out.
    static void Logout();

    static AccountSystemUiYSDK* create();
    ~AccountSystemUiYSDK() override;
    bool init() override;
    std::string getDescription() const override { return "AccountSystemUiYSDK"; }
    void open() override;
    void close() override;

    // Starts the login with that type while the start screen runs; elsewhere nothing happens.
    void requestLogin(LoginType type);
};
