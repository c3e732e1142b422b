// The pay and login plug-ins of this build: which exist (the Java side's plug-in lists and
// "config/PluginConfig.csv"), loading them by class with their app ids and keys, and starting
// payments and logins whose results go back to the caller once. Also the pay plug-ins that the server
// or the address directory switched off. Render thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "platform/PluginHost.h"

class PluginLoader : public platform::PayResultListener, public platform::UserActionListener {
public:
    static constexpr const char* kConfigFile = "config/PluginConfig.csv";
    // A waiting payment or login younger than this refuses the next one; an older one is replaced.
    static constexpr long kWaitSeconds = 10;

    using ResultCallback = std::function<void(int code, const std::string& message)>;

    struct AppCfg {
        std::string name;
        std::string appId;
        std::string appKey;
    };

    static PluginLoader* getInstance();
    ~PluginLoader() override;

    bool IsPluginEnable(const std::string& name);
    platform::Plugin* loadPlugin(const std::string& name, bool forPay, const std::string& params = "");
    void pluginPay(platform::Plugin* plugin, const platform::PluginInfo& productInfo,
                   ResultCallback callback);
    void pluginLogin(platform::Plugin* plugin, ResultCallback callback);
    // Logs out through a login plug-in; true only when the plug-in takes the logout and the exit
    // over (false without a login plug-in, or when it reports nothing).
    bool pluginLogout(platform::Plugin* plugin);
    std::string getLoginPluginName();
    int getExternalAccoutLoginAuthChannel();
    std::string getPluginAppId(const std::string& name);
    bool getPluginAppCfg(const std::string& name, std::string& appId, std::string& appKey);
    void GetEnablePayPluginList(const std::string& excluded, std::vector<std::string>& list);
    void AddGlobalDisablePayList(const std::vector<std::string>& names, bool replace);
    const std::vector<std::string>& getGlobalDisablePayList() const { return m_globalDisabled; }
    void removeAllPlugins();
    void loadPluginConfig();

    // The plug-in app configuration text: "name-appid[#appkey]" entries separated by ";".
    static std::map<std::string, AppCfg> parseAppCfg(const std::string& text);

    bool isPayWaiting() const { return static_cast<bool>(m_payCallback); }
    bool isLoginWaiting() const { return static_cast<bool>(m_loginCallback); }

    // The product-map entry that names a payment request; a plug-in hands it back with its answer.
    static constexpr const char* kRequestIdKey = "pay_requestid";

    // The listener sides the plug-ins answer to.
    void onPayResult(int code, const std::string& message, const platform::PluginInfo& productInfo) override;
    void onActionResult(platform::Plugin* plugin, int code, const std::string& message) override;

    // Forgets waiting callbacks, loaded plug-ins and the disabled list, and reads the file again.
    // Tests only.
    void resetForTest();

private:
    PluginLoader();

    ResultCallback m_payCallback;
    long long m_payStart = 0;
    // Whether a payment answer belongs to the request: by the identity it hands back, else by its
    // product map against the lapsed payments'.
    bool isAnswerOf(const platform::PluginInfo& answer, const platform::PluginInfo& request) const;

    platform::PluginInfo m_payProduct;     // what the waiting payment is for, with its identity
    unsigned long long m_payRequests = 0;  // payments asked for so far (the next identity)
    // Products of payments whose wait lapsed unanswered (the newest few): their late answers are
    // recognised and dropped.
    std::vector<platform::PluginInfo> m_lapsedProducts;
    ResultCallback m_loginCallback;
    long long m_loginStart = 0;
    // key -> the class loaded under it ("" remembers a failed load); the plug-in objects stay the
    // framework's and are looked up there.
    std::map<std::string, std::string> m_plugins;
    std::map<std::string, std::string> m_payClasses;
    std::map<std::string, std::string> m_userClasses;
    std::map<std::string, int> m_authChannels;
    std::map<std::string, AppCfg> m_appCfgs;
    std::vector<std::string> m_globalDisabled;
    eng::ListenerId m_reloadListener = eng::kNoListener;
};
