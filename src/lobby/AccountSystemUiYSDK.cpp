#include "lobby/AccountSystemUiYSDK.h"

#include "core/PluginLoader.h"
#include "engine/Director.h"
#include "lobby/MainMenuScene.h"

int AccountSystemUiYSDK::CurrentLoginType = 2;

bool AccountSystemUiYSDK::IsYSDKAccountUi(const std::string& pluginName) {
    return pluginName == "ysdk" || pluginName == "ptpay";
}

void AccountSystemUiYSDK::ShowAccountUi() {
    // Nothing to show yet: the chooser's own step picks the login type.
}

void AccountSystemUiYSDK::Logout() {
    auto* loader = PluginLoader::getInstance();
    if (!IsYSDKAccountUi(loader->getLoginPluginName())) return;
    loader->pluginLogout(loader->loadPlugin(loader->getLoginPluginName(), false));
}
