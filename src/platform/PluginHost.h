// The stand-in for the engine's plug-in framework, which loads the channel SDKs' pay and login
// plug-ins by class name. A plug-in class is defined here with its sides (pay, login) and how it
// answers (success, failure, cancel or no answer at all; at once or on the next frame); tests and the
// runner's script define and change them. Every call a plug-in receives is recorded. Render thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class JavaHost;

using PluginInfo = std::map<std::string, std::string>;

// Result codes of the stand-in plug-ins.
enum PayResultCode { kPaySuccess = 0, kPayFail = 1, kPayCancel = 2, kPayTimeOut = 3 };
enum UserActionResultCode { kLoginSucceed = 0, kLoginFailed = 1, kLoginCancel = 2, kLogoutSucceed = 3 };

class Plugin;

class PayResultListener {
public:
    virtual void onPayResult(int code, const std::string& message, const PluginInfo& productInfo) = 0;
    virtual void onRequestProductsResult(int /*code*/, const std::string& /*message*/) {}
    virtual ~PayResultListener() = default;
};

class UserActionListener {
public:
    virtual ~UserActionListener() = default;
    virtual void onActionResult(Plugin* plugin, int code, const std::string& message) = 0;
};

// How a plug-in answers one kind of request.
struct PluginAnswer {
    bool answers = true;  // false: the request is never answered (until answerPay/answerLogin)
    int code = 0;
    std::string message = "ok";
    bool nextFrame = true;  // answered through the render queue (the next frame), else at once

    static PluginAnswer success(int code = 0) { return {true, code, "ok", true}; }
    static PluginAnswer failure(int code, const std::string& message = "fail") {
        return {true, code, message, true};
    }
    static PluginAnswer none() { return {false, 0, "", true}; }
};

struct PluginClass {
    bool pay = false;    // has a pay side
    bool login = false;  // has a login side
    bool loadable = true;
    PluginAnswer payAnswer = PluginAnswer::success(kPaySuccess);
    PluginAnswer loginAnswer = PluginAnswer::success(kLoginSucceed);
    PluginAnswer logoutAnswer = PluginAnswer::none();  // a logout reports nothing unless set
};

// One call a plug-in received: "load", "debug", "payInfo", "userInfo", "pay", "login", "logout",
// "unload", or the name of a call of its own (callFuncWithParam).
struct PluginCall {
    std::string className;
    std::string call;
    PluginInfo info;
};

class Plugin {
public:
    const std::string& getClassName() const { return className_; }
    bool canPay() const { return cls_.pay; }
    bool canLogin() const { return cls_.login; }

    void setDebugMode(bool on);
    bool getDebugMode() const { return debug_; }
    void configPayDeveloperInfo(const PluginInfo& info);
    void configUserDeveloperInfo(const PluginInfo& info);
    const PluginInfo& getPayDeveloperInfo() const { return payInfo_; }
    const PluginInfo& getUserDeveloperInfo() const { return userInfo_; }

    // Pay side (ignored without one).
    void setPayResultListener(PayResultListener* listener) { payListener_ = listener; }
    PayResultListener* getPayResultListener() const { return payListener_; }
    void payForProduct(const PluginInfo& productInfo);

    // Login side (ignored without one).
    void setActionListener(UserActionListener* listener) { actionListener_ = listener; }
    UserActionListener* getActionListener() const { return actionListener_; }
    void login();
    // True when the plug-in takes the logout and the exit over (a login plug-in whose logout
    // answers); false when it reports nothing.
    bool logout();
    // A call of the plug-in's own by name, without a parameter (recorded under that name).
    void callFuncWithParam(const std::string& name);
    bool isLogined() const { return logined_; }

    // The answer to the oldest unanswered payment or login, to the listener set at that moment;
    // false when none waits.
    bool answerPay(int code, const std::string& message);
    bool answerLogin(int code, const std::string& message);
    size_t pendingPays() const { return pendingPays_.size(); }
    size_t pendingLogins() const { return pendingLogins_; }

private:
    friend class PluginHost;
    Plugin(std::string className, PluginClass cls) : className_(std::move(className)), cls_(std::move(cls)) {}
    void deliverPay(int code, const std::string& message, const PluginInfo& product);
    void deliverLogin(int code, const std::string& message);

    std::string className_;
    PluginClass cls_;
    bool debug_ = false;
    bool logined_ = false;
    PluginInfo payInfo_;
    PluginInfo userInfo_;
    PayResultListener* payListener_ = nullptr;
    UserActionListener* actionListener_ = nullptr;
    std::vector<PluginInfo> pendingPays_;
    size_t pendingLogins_ = 0;
    uint64_t serial_ = 0;  // told apart from a later plug-in of the same class
};

class PluginHost {
public:
    static PluginHost& getInstance();

    // The Java side the plug-ins talk through (handed over when the native library loads).
    void setJavaVm(JavaHost* vm) { vm_ = vm; }
    JavaHost* getJavaVm() const { return vm_; }

    // --- the classes the Java side supplies ---------------------------------------------------------
    void defineClass(const std::string& className, PluginClass cls);
    void removeClass(const std::string& className);
    bool hasClass(const std::string& className) const;
    // Changes how a defined class (and its loaded plug-in, if any) answers.
    void setPayAnswer(const std::string& className, PluginAnswer answer);
    void setLoginAnswer(const std::string& className, PluginAnswer answer);

    // Script lines "<class> <sides> [pay=<answer>] [login=<answer>]": sides "pay", "login",
    // "pay+login" or "none" (the class cannot be loaded); answers "success", "fail", "cancel", "none"
    // (never answers) or a number (that code). "#" lines and empty lines are skipped. Returns the
    // count of lines that did not read.
    int applyScript(const std::string& text);

    // --- the framework's operations -----------------------------------------------------------------
    // Null when the class is unknown or cannot be loaded. A loaded class gives the same object again.
    Plugin* loadPlugin(const std::string& className);
    void unloadPlugin(const std::string& className);
    Plugin* getLoadedPlugin(const std::string& className) const;
    size_t loadedCount() const { return loaded_.size(); }
    uint64_t serialOf(const Plugin* plugin) const;

    std::vector<PluginCall> calls() const { return calls_; }
    std::vector<PluginCall> callsOf(const std::string& call) const;
    void clearCalls() { calls_.clear(); }

    // The default classes, nothing loaded, no calls, no Java side. Tests only.
    void reset();

private:
    friend class Plugin;
    PluginHost();
    void record(const std::string& className, const std::string& call, const PluginInfo& info = {});
    void installDefaults();

    JavaHost* vm_ = nullptr;
    std::map<std::string, PluginClass> classes_;
    std::map<std::string, std::unique_ptr<Plugin>> loaded_;
    std::vector<PluginCall> calls_;
    uint64_t nextSerial_ = 1;  // answers queued for an unloaded plug-in find nothing
};

}  // namespace platform
