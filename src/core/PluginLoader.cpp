/*
 * Maps plug-in names to pay and login classes from the configuration table, loads them through the
 * plug-in host, and keeps at most one payment and one login waiting. A plug-in from loadPlugin
 * goes to pluginPay or pluginLogin, which store the callback and start time and make this object
 * the listener; onPayResult or onActionResult then takes the callback out and calls it. Payments
 * also carry a request number, because an answer may arrive after the next payment has begun. The
 * two waits share no state, so a waiting login does not hold up a payment.
 */
#include "core/PluginLoader.h"

#include <algorithm>
#include <cstdlib>

#include "core/CsvTable.h"
#include "core/DeviceManager.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "engine/Clock.h"

namespace {

// Texts given to a refused caller beside the codes -1 (a login is waiting), -101 (a payment is
// waiting) and -102 (plug-in null or without the ability).
const char* const kRefusedWaiting = "pluginLogin : -1";
const char* const kRefusedPayWaiting = "pluginLogin : -101";
const char* const kRefusedCannot = "pluginLogin : -102";

}  // namespace

PluginLoader* PluginLoader::getInstance() {
    static PluginLoader instance;
    return &instance;
}

PluginLoader::PluginLoader() {
    loadPluginConfig();
    // Reads the table again when the first file named by the event contains "PluginConfig.csv"; an
    // event without a list, or with an empty one, is ignored. The handler captures this, so the
    // destructor has to remove it.
    m_reloadListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "update_file_succ", [this](eng::EventCustom& event) {
            const auto* files = event.get<std::vector<std::string>>();
            if (!files || files->empty()) return;
            if (files->front().find("PluginConfig.csv") != std::string::npos) loadPluginConfig();
        });
    // Process-wide: kept across the engine's test resets.
    eng::EventDispatcher::getInstance().keepOnReset(m_reloadListener);
}

PluginLoader::~PluginLoader() {
    eng::EventDispatcher::getInstance().removeEventListener(m_reloadListener);
    removeAllPlugins();
}

// Columns are name, pay class, login class and an optional auth channel, 0 when absent. The maps
// are emptied first so that rows gone from the file disappear; a later row with the same name
// wins. m_plugins is left alone, so loaded plug-ins stay remembered under their class.
void PluginLoader::loadPluginConfig() {
    m_payClasses.clear();
    m_userClasses.clear();
    m_authChannels.clear();
    for (const auto& row : CsvTable::read(kConfigFile)) {
        if (row.size() < 3) continue;
        m_payClasses[row[0]] = row[1];
        m_userClasses[row[0]] = row[2];
        m_authChannels[row[0]] = row.size() > 3 ? std::atoi(row[3].c_str()) : 0;
    }
}

std::map<std::string, PluginLoader::AppCfg> PluginLoader::parseAppCfg(const std::string& text) {
    std::map<std::string, AppCfg> out;
    for (const auto& entry : StringHelper::Split(text, ";")) {
        auto pieces = StringHelper::Split(entry, "-");
        if (pieces.size() != 2) continue;
        AppCfg cfg;
        cfg.name = pieces[0];
        // "abc-100#k1" gives name "abc", id "100" and key "k1". Without '#', hash is npos, substr
        // takes the whole piece as the id and the key stays empty.
        size_t hash = pieces[1].find('#');
        cfg.appId = pieces[1].substr(0, hash);
        if (hash != std::string::npos) cfg.appKey = pieces[1].substr(hash + 1);
        out[cfg.name] = cfg;
    }
    return out;
}

bool PluginLoader::IsPluginEnable(const std::string& name) {
    auto* dm = DM::DeviceManager::getInstance();
    if (!name.empty() && name == dm->getUserPluginName()) return true;
    std::string plugins = dm->getPluginsName();
    // "pingpp" anywhere in the list text enables every name; otherwise the name must equal a whole
    // "_"-separated entry.
    if (plugins.find("pingpp") != std::string::npos) return true;
    for (const auto& entry : StringHelper::Split(plugins, "_"))
        if (!entry.empty() && entry == name) return true;
    return false;
}

platform::Plugin* PluginLoader::loadPlugin(const std::string& name, bool forPay, const std::string& params) {
    // Pay and login sides are remembered under separate keys ("abc_pay" and "abc"), since one name
    // can have a different class for each.
    std::string key = forPay ? name + "_pay" : name;
    const auto& classes = forPay ? m_payClasses : m_userClasses;
    auto cls = classes.find(name);
    if (cls == classes.end() || cls->second.empty()) return nullptr;
    if (!IsPluginEnable(name)) return nullptr;

    auto& host = platform::PluginHost::getInstance();
    platform::Plugin* plugin = nullptr;
    auto known = m_plugins.find(key);
    // A remembered class is looked up in the host first; a failed load left "" here, so it goes
    // straight to another load attempt.
    if (known != m_plugins.end() && !known->second.empty()) plugin = host.getLoadedPlugin(known->second);
    if (!plugin) plugin = host.loadPlugin(cls->second);
    if (plugin) {
        // Runs for an already loaded plug-in too, so each call passes on the current debug switch,
        // app id, key and params. A name without an app entry is configured with empty id and key.
        plugin->setDebugMode(Log::enableLog());
        std::string appId, appKey;
        getPluginAppCfg(name, appId, appKey);
        platform::PluginInfo info{
            {"plugin_appid", appId}, {"plugin_appkey", appKey}, {"plugin_params", params}};
        if (plugin->canPay()) plugin->configPayDeveloperInfo(info);
        if (plugin->canLogin()) plugin->configUserDeveloperInfo(info);
        Log::log(Log::kDebug, "[PluginLoader] loadPlugin : %s", cls->second.c_str());
    }
    m_plugins[key] = plugin ? plugin->getClassName() : std::string();
    return plugin;
}

void PluginLoader::pluginPay(platform::Plugin* plugin, const platform::PluginInfo& productInfo,
                             ResultCallback callback) {
    long long now = eng::Clock::wallSeconds();
    // A payment begun at second 100 refuses others through second 109; at 110 the difference is 10
    // and the new one replaces it. A payment started without a callback never counts as waiting.
    if (m_payCallback && now - m_payStart < kWaitSeconds) {
        if (callback) callback(-101, kRefusedPayWaiting);
        return;
    }
    if (plugin && plugin->canPay()) {
        if (m_payCallback) {
            // The earlier payment's wait lapsed: it is over, and its answer, should it still come,
            // is a late one.
            m_lapsedProducts.push_back(m_payProduct);
            if (m_lapsedProducts.size() > 8) m_lapsedProducts.erase(m_lapsedProducts.begin());
        }
        // Callback, start time and product are all set before payForProduct, so that an answer
        // given from inside that call already finds them.
        m_payStart = now;
        m_payCallback = callback;
        // The request's identity travels in the product map, which the plug-in hands back with its
        // answer: the answer is matched by it.
        m_payProduct = productInfo;
        m_payProduct[kRequestIdKey] = std::to_string(++m_payRequests);
        plugin->setPayResultListener(callback ? this : nullptr);
        plugin->payForProduct(m_payProduct);
        return;
    }
    if (callback) callback(-102, kRefusedCannot);
}

void PluginLoader::onPayResult(int code, const std::string& message,
                               const platform::PluginInfo& productInfo) {
    if (!m_payCallback) return;
    // After the wait has lapsed the answer is late: dropped, and the payment is over, so it can
    // never reach a later caller.
    if (eng::Clock::wallSeconds() - m_payStart >= kWaitSeconds) {
        Log::log(Log::kWarn, "[PluginLoader] onPayResult : late answer dropped (%d)", code);
        m_lapsedProducts.push_back(m_payProduct);
        if (m_lapsedProducts.size() > 8) m_lapsedProducts.erase(m_lapsedProducts.begin());
        m_payCallback = nullptr;
        return;
    }
    // Within the wait the answer is the waiting payment's, whatever else its product map holds (a
    // plug-in may add to it): an answer naming another request, or one without a name that is
    // recognisably the late answer of a payment whose wait lapsed, is dropped.
    if (!isAnswerOf(productInfo, m_payProduct)) {
        Log::log(Log::kWarn, "[PluginLoader] onPayResult : answer of an earlier payment dropped (%d)", code);
        return;
    }
    // Taken out before it is called, so the callback may start the next payment at once and a
    // second answer finds nothing to call. The explicit null matters because a moved-from
    // std::function has no specified content.
    ResultCallback callback = std::move(m_payCallback);
    m_payCallback = nullptr;
    callback(code, message);
}

namespace {

// Whether every entry of part (but the request identity) is in whole.
bool holdsAll(const platform::PluginInfo& whole, const platform::PluginInfo& part, const char* idKey) {
    // An empty part, or one holding just the identity, is held by any map.
    for (const auto& [key, value] : part) {
        if (key == idKey) continue;
        auto found = whole.find(key);
        if (found == whole.end() || found->second != value) return false;
    }
    return true;
}

}  // namespace

// An identity handed back decides alone. Without one, take a waiting request for price 6 and a
// lapsed one for price 1: an answer with price 1 is rejected, one with price 6 accepted, and an
// empty one accepted because it matches no lapsed product. If both asked for the same, the first
// holdsAll accepts the answer.
bool PluginLoader::isAnswerOf(const platform::PluginInfo& answer, const platform::PluginInfo& request) const {
    auto id = answer.find(kRequestIdKey);
    if (id != answer.end()) {
        auto own = request.find(kRequestIdKey);
        return own != request.end() && own->second == id->second;
    }
    // No identity handed back: the answer is the waiting payment's unless it carries what a lapsed
    // payment asked for and not what the waiting one asks for.
    if (holdsAll(answer, request, kRequestIdKey)) return true;
    for (const platform::PluginInfo& lapsed : m_lapsedProducts)
        if (holdsAll(answer, lapsed, kRequestIdKey)) return false;
    return true;
}

void PluginLoader::pluginLogin(platform::Plugin* plugin, ResultCallback callback) {
    long long now = eng::Clock::wallSeconds();
    // Same wait rule as pluginPay, but with its own start time and the refusal code -1 instead of
    // -101.
    if (m_loginCallback && now - m_loginStart < kWaitSeconds) {
        if (callback) callback(-1, kRefusedWaiting);
        return;
    }
    if (plugin && plugin->canLogin()) {
        m_loginStart = now;
        m_loginCallback = callback;
        plugin->setActionListener(callback ? this : nullptr);
        plugin->login();
        return;
    }
    if (callback) callback(-102, kRefusedCannot);
}

void PluginLoader::onActionResult(platform::Plugin*, int code, const std::string& message) {
    if (!m_loginCallback) return;
    // After the wait has lapsed the answer is late: dropped, and the login is over.
    if (eng::Clock::wallSeconds() - m_loginStart >= kWaitSeconds) {
        Log::log(Log::kWarn, "[PluginLoader] onActionResult : late answer dropped (%d)", code);
        m_loginCallback = nullptr;
        return;
    }
    // Emptied before the call, as in onPayResult, so the callback can begin another login.
    ResultCallback callback = std::move(m_loginCallback);
    m_loginCallback = nullptr;
    callback(code, message);
}

bool PluginLoader::pluginLogout(platform::Plugin* plugin) {
    // Only a login plug-in that takes the logout over leads the exit.
    return plugin && plugin->canLogin() && plugin->logout();
}

std::string PluginLoader::getLoginPluginName() {
    return DM::DeviceManager::getInstance()->getUserPluginName();
}

int PluginLoader::getExternalAccoutLoginAuthChannel() {
    std::string name = getLoginPluginName();
    if (name.empty()) return 0;
    // A name without a row yields 0, and operator[] adds that entry until the table is next read.
    return m_authChannels[name];
}

bool PluginLoader::getPluginAppCfg(const std::string& name, std::string& appId, std::string& appKey) {
    // Parsed anew on every call, so the result follows the device manager's current text. An
    // unknown name clears both outputs, leaving no older values in them.
    m_appCfgs = parseAppCfg(DM::DeviceManager::getInstance()->getPluginAppCfg());
    auto it = m_appCfgs.find(name);
    if (it == m_appCfgs.end()) {
        appId.clear();
        appKey.clear();
        return false;
    }
    appId = it->second.appId;
    appKey = it->second.appKey;
    return true;
}

std::string PluginLoader::getPluginAppId(const std::string& name) {
    std::string appId, appKey;
    getPluginAppCfg(name, appId, appKey);
    return appId;
}

void PluginLoader::GetEnablePayPluginList(const std::string& excluded, std::vector<std::string>& list) {
    auto* dm = DM::DeviceManager::getInstance();
    std::vector<std::string> candidates = StringHelper::Split(dm->getPluginsName(), "_");
    std::string user = dm->getUserPluginName();
    if (!user.empty()) candidates.push_back(user);
    // With plug-ins "a_b", user plug-in "c" and excluded "b", the list becomes a, c. Names in
    // m_globalDisabled are barred in the same way, whatever the caller excludes.
    std::vector<std::string> barred = StringHelper::Split(excluded, ":");
    barred.insert(barred.end(), m_globalDisabled.begin(), m_globalDisabled.end());
    list.clear();
    for (const auto& name : candidates) {
        if (name.empty()) continue;
        if (std::find(barred.begin(), barred.end(), name) != barred.end()) continue;
        list.push_back(name);
    }
}

void PluginLoader::AddGlobalDisablePayList(const std::vector<std::string>& names, bool replace) {
    // Without replace the names join those already barred; repeats do no harm, as the list is only
    // searched for a match.
    if (replace) m_globalDisabled.clear();
    m_globalDisabled.insert(m_globalDisabled.end(), names.begin(), names.end());
}

void PluginLoader::removeAllPlugins() {
    auto& host = platform::PluginHost::getInstance();
    // An empty class name marks a failed load, which has nothing to unload.
    for (const auto& [key, className] : m_plugins)
        if (!className.empty()) host.unloadPlugin(className);
    m_plugins.clear();
}

void PluginLoader::resetForTest() {
    // Callbacks go before the plug-ins, so an answer arriving during unloading is ignored.
    // m_payRequests keeps counting, so identities are not reused.
    m_payCallback = nullptr;
    m_loginCallback = nullptr;
    m_payStart = m_loginStart = 0;
    m_payProduct.clear();
    m_lapsedProducts.clear();
    removeAllPlugins();
    m_globalDisabled.clear();
    m_appCfgs.clear();
    loadPluginConfig();
}
