#include "lobby/AccountSystemUiYSDK.h"

#include "core/PluginLoader.h"

bool AccountSystemUiYSDK::IsYSDKAccountUi(const std::string& pluginName) {
    return pluginName == "ysdk";
}

void AccountSystemUiYSDK::Logout() {
    auto* loader = PluginLoader::getInstance();
    if (!IsYSDKAccountUi(loader->getLoginPluginName())) return;
    loader->pluginLogout(loader->loadPlugin(loader->getLoginPluginName(), false));
}
