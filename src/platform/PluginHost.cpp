/*
 * Scripted pay and login plug-ins are kept by class name, and what they are asked to do is logged.
 * Loading copies a class definition into a new plug-in, so later answers come from that copy, and
 * code that changes a definition has to update the loaded plug-in as well. A request is logged
 * first, then dropped if the plug-in lacks that side, held as pending, or answered at once or
 * through the render queue. Answers end in the listener set at delivery time, not the one set when
 * the request was made. Serial numbers tie a queued answer to the one plug-in object that was
 * asked.
 */
#include "platform/PluginHost.h"

#include <cstdlib>
#include <sstream>

#include "engine/RenderQueue.h"

namespace platform {

namespace {

// Queues or runs a delivery; a queued one looks the plug-in up again, so an unloaded plug-in (or a
// later one of the same class) never hears it.
template <class Fn>
void answer(const PluginAnswer& how, const std::string& className, uint64_t serial, Fn fn) {
    if (!how.nextFrame) {
        Plugin* p = PluginHost::getInstance().getLoadedPlugin(className);
        if (p) fn(p);
        return;
    }
    // The closure holds the name and serial instead of a pointer, because the plug-in may be
    // destroyed before the queue runs. If serial 1 asks, is unloaded and the class is loaded again
    // as serial 2, the lookup succeeds but 2 differs from 1 and the answer is dropped.
    eng::RenderQueue::getInstance().post([className, serial, fn] {
        Plugin* p = PluginHost::getInstance().getLoadedPlugin(className);
        if (p && PluginHost::getInstance().serialOf(p) == serial) fn(p);
    });
}

bool readAnswer(const std::string& word, bool pay, PluginAnswer& out) {
    int successCode = pay ? int(kPaySuccess) : int(kLoginSucceed);
    if (word == "success") {
        out = PluginAnswer::success(successCode);
    } else if (word == "fail") {
        out = PluginAnswer::failure(pay ? int(kPayFail) : int(kLoginFailed));
    } else if (word == "cancel") {
        out = PluginAnswer::failure(pay ? int(kPayCancel) : int(kLoginCancel), "cancel");
    } else if (word == "none") {
        out = PluginAnswer::none();
    } else {
        char* end = nullptr;
        long v = std::strtol(word.c_str(), &end, 10);
        // The empty check is needed because strtol stops at the terminator of an empty word, which
        // would otherwise read as code 0.
        if (word.empty() || *end != '\0') return false;
        out = PluginAnswer::failure(static_cast<int>(v), "code " + word);
        // A number equal to the success code is a success despite being built as a failure: "0"
        // ends with code 0 and message "ok", while "3" keeps "code 3".
        if (v == successCode) out.message = "ok";
    }
    return true;
}

}  // namespace

// --- Plugin ---------------------------------------------------------------------------------------

void Plugin::setDebugMode(bool on) {
    debug_ = on;
    PluginHost::getInstance().record(className_, "debug", {{"on", on ? "1" : "0"}});
}

void Plugin::configPayDeveloperInfo(const PluginInfo& info) {
    payInfo_ = info;
    PluginHost::getInstance().record(className_, "payInfo", info);
}

void Plugin::configUserDeveloperInfo(const PluginInfo& info) {
    userInfo_ = info;
    PluginHost::getInstance().record(className_, "userInfo", info);
}

void Plugin::payForProduct(const PluginInfo& productInfo) {
    PluginHost::getInstance().record(className_, "pay", productInfo);
    if (!cls_.pay) return;
    const PluginAnswer& how = cls_.payAnswer;
    if (!how.answers) {
        // The product is kept so that answerPay can later hand it back to the listener with the
        // result.
        pendingPays_.push_back(productInfo);
        return;
    }
    // Code and message are copied now, so changing the class's answer before the next frame does
    // not alter a payment already queued.
    int code = how.code;
    std::string message = how.message;
    answer(how, className_, serial_,
           [code, message, productInfo](Plugin* p) { p->deliverPay(code, message, productInfo); });
}

void Plugin::login() {
    PluginHost::getInstance().record(className_, "login");
    if (!cls_.login) return;
    const PluginAnswer& how = cls_.loginAnswer;
    if (!how.answers) {
        ++pendingLogins_;
        return;
    }
    int code = how.code;
    std::string message = how.message;
    answer(how, className_, serial_, [code, message](Plugin* p) { p->deliverLogin(code, message); });
}

void Plugin::callFuncWithParam(const std::string& name) {
    PluginHost::getInstance().record(className_, name);
}

// The login state is cleared even when the logout is not answered and the method returns false.
bool Plugin::logout() {
    PluginHost::getInstance().record(className_, "logout");
    if (!cls_.login) return false;
    logined_ = false;
    const PluginAnswer& how = cls_.logoutAnswer;
    if (!how.answers) return false;
    int code = how.code;
    std::string message = how.message;
    answer(how, className_, serial_, [code, message](Plugin* p) {
        // Calls the listener directly because deliverLogin would set the login state from the
        // code, and a logout answered with code 0 would then count as a successful login.
        if (p->actionListener_) p->actionListener_->onActionResult(p, code, message);
    });
    return true;
}

bool Plugin::answerPay(int code, const std::string& message) {
    if (pendingPays_.empty()) return false;
    PluginInfo product = pendingPays_.front();
    // The entry leaves the list before delivery, so a listener that pays or answers again from its
    // callback does not meet this payment a second time.
    pendingPays_.erase(pendingPays_.begin());
    deliverPay(code, message, product);
    return true;
}

bool Plugin::answerLogin(int code, const std::string& message) {
    if (pendingLogins_ == 0) return false;
    --pendingLogins_;
    deliverLogin(code, message);
    return true;
}

void Plugin::deliverPay(int code, const std::string& message, const PluginInfo& product) {
    if (payListener_) payListener_->onPayResult(code, message, product);
}

void Plugin::deliverLogin(int code, const std::string& message) {
    // Set before the listener runs, so isLogined already gives the new state inside the callback.
    // Any code other than success also ends an earlier login.
    logined_ = code == kLoginSucceed;
    if (actionListener_) actionListener_->onActionResult(this, code, message);
}

// --- PluginHost -----------------------------------------------------------------------------------

PluginHost& PluginHost::getInstance() {
    static PluginHost* host = new PluginHost();  // kept for the whole run: plug-ins outlive exit order
    return *host;
}

PluginHost::PluginHost() {
    installDefaults();
}

void PluginHost::installDefaults() {
    // The plug-ins of the bundled "config/PluginConfig.csv", all answering at once on the next frame.
    PluginClass pay;
    pay.pay = true;
    PluginClass user;
    user.login = true;
    PluginClass both;
    both.pay = true;
    both.login = true;
    // Assigning the whole map drops classes defined since and undoes changed answers, which reset
    // relies on.
    classes_ = {{"IAPAlipay", pay},   {"IAPWeixin", pay}, {"IAPPingpp", pay}, {"IAPUnionpay", pay},
                {"IAPYsdk", pay},     {"UserYsdk", both}, {"UserVivo", user}, {"IAPVivo", pay},
                {"UserLenovo", user}, {"IAPLenovo", pay}};
}

void PluginHost::defineClass(const std::string& className, PluginClass cls) {
    classes_[className] = cls;
}

// A plug-in already loaded keeps working from its own copy, and loadPlugin still returns it until
// it is unloaded.
void PluginHost::removeClass(const std::string& className) {
    classes_.erase(className);
}

bool PluginHost::hasClass(const std::string& className) const {
    return classes_.count(className) != 0;
}

void PluginHost::setPayAnswer(const std::string& className, PluginAnswer answer) {
    auto it = classes_.find(className);
    if (it != classes_.end()) it->second.payAnswer = answer;
    // Affects requests made from now on; answers already queued and payments already pending stay
    // as they are.
    if (Plugin* p = getLoadedPlugin(className)) p->cls_.payAnswer = answer;
}

void PluginHost::setLoginAnswer(const std::string& className, PluginAnswer answer) {
    auto it = classes_.find(className);
    if (it != classes_.end()) it->second.loginAnswer = answer;
    if (Plugin* p = getLoadedPlugin(className)) p->cls_.loginAnswer = answer;
}

int PluginHost::applyScript(const std::string& text) {
    int bad = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string className, sides;
        if (!(words >> className) || className[0] == '#') continue;
        if (!(words >> sides)) {
            ++bad;
            continue;
        }
        // Each line starts from a fresh definition, so an answer it leaves out returns to its
        // default instead of keeping the earlier setting.
        PluginClass cls;
        if (sides == "pay") {
            cls.pay = true;
        } else if (sides == "login") {
            cls.login = true;
        } else if (sides == "pay+login" || sides == "login+pay") {
            cls.pay = cls.login = true;
        } else if (sides == "none") {
            cls.loadable = false;
        } else {
            ++bad;
            continue;
        }
        bool ok = true;
        std::string option;
        // For "IAPVivo pay pay=cancel" the option splits into key "pay" and value "cancel", giving
        // code 2. An option without "=" has an empty value and is rejected.
        while (ok && words >> option) {
            size_t eq = option.find('=');
            std::string key = eq == std::string::npos ? option : option.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : option.substr(eq + 1);
            if (key == "pay")
                ok = readAnswer(value, true, cls.payAnswer);
            else if (key == "login")
                ok = readAnswer(value, false, cls.loginAnswer);
            else
                ok = false;
        }
        // One unreadable option discards the whole line, leaving the earlier definition of the
        // class in force.
        if (!ok) {
            ++bad;
            continue;
        }
        defineClass(className, cls);
        // The loaded plug-in keeps its listeners, pending requests and serial. Sides "none" does
        // not unload it; it only blocks a later load.
        if (Plugin* p = getLoadedPlugin(className)) p->cls_ = cls;
    }
    return bad;
}

Plugin* PluginHost::loadPlugin(const std::string& className) {
    if (Plugin* p = getLoadedPlugin(className)) return p;
    auto it = classes_.find(className);
    if (it == classes_.end() || !it->second.loadable) {
        record(className, "load", {{"result", "failed"}});
        return nullptr;
    }
    // Plain new is used because the constructor is private and open to this class as a friend,
    // which std::make_unique is not.
    std::unique_ptr<Plugin> plugin(new Plugin(className, it->second));
    plugin->serial_ = nextSerial_++;
    Plugin* raw = plugin.get();
    loaded_[className] = std::move(plugin);
    record(className, "load", {{"result", "ok"}});
    return raw;
}

void PluginHost::unloadPlugin(const std::string& className) {
    std::string name = className;  // may be the unloaded plug-in's own name
    // Erasing destroys the plug-in with its pending requests, so pointers from loadPlugin are
    // invalid afterwards. Nothing is logged if the class was not loaded.
    if (loaded_.erase(name)) record(name, "unload");
}

Plugin* PluginHost::getLoadedPlugin(const std::string& className) const {
    auto it = loaded_.find(className);
    return it == loaded_.end() ? nullptr : it->second.get();
}

uint64_t PluginHost::serialOf(const Plugin* plugin) const {
    // Zero stands for no plug-in, as real serials start at 1.
    return plugin ? plugin->serial_ : 0;
}

std::vector<PluginCall> PluginHost::callsOf(const std::string& call) const {
    std::vector<PluginCall> out;
    for (const auto& c : calls_)
        if (c.call == call) out.push_back(c);
    return out;
}

void PluginHost::record(const std::string& className, const std::string& call, const PluginInfo& info) {
    calls_.push_back({className, call, info});
}

// The serial counter keeps running, so an answer still queued from before the reset cannot match a
// plug-in loaded after it.
void PluginHost::reset() {
    loaded_.clear();
    calls_.clear();
    vm_ = nullptr;
    installDefaults();
}

}  // namespace platform
