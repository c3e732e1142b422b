/*
 * Plays the Java side of the JNI bridge from a table of handlers keyed by class, method name and
 * signature. callStatic looks a handler up, logs the call and runs it; callNative goes the other
 * way, into functions added by registerNative. The table starts from built-in defaults, and
 * setMethod, the remove methods or a script change entries until reset restores them. One
 * non-recursive mutex guards the tables, the call list, the log and the settings, so handlers and
 * native functions run after it is released.
 */
#include "platform/JavaHost.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {

std::string javaString(const JavaValue& v) {
    if (auto p = std::get_if<std::string>(&v)) return *p;
    return {};
}

int javaInt(const JavaValue& v) {
    if (auto p = std::get_if<int>(&v)) return *p;
    return 0;
}

// Also takes an int and widens it, so a 7 stored as int reads as 7 here, while javaInt gives 0 for
// a value stored as int64_t.
int64_t javaLong(const JavaValue& v) {
    if (auto p = std::get_if<int64_t>(&v)) return *p;
    if (auto p = std::get_if<int>(&v)) return *p;
    return 0;
}

bool javaBool(const JavaValue& v) {
    if (auto p = std::get_if<bool>(&v)) return *p;
    return false;
}

float javaFloat(const JavaValue& v) {
    if (auto p = std::get_if<float>(&v)) return *p;
    return 0.0f;
}

namespace {

// One default entry; the three names together form the lookup key, so sig must match the caller's
// text exactly.
struct DefaultMethod {
    const char* cls;
    const char* name;
    const char* sig;
    JavaValue answer;  // monostate for void methods
};

constexpr const char* kDM = JavaHost::kDeviceManagerClass;
constexpr const char* kJH = JavaHost::kJniHelperClass;
constexpr const char* kStr = "()Ljava/lang/String;";

// A plain device of the default distribution. Tests and the runner's script change what they need.
const std::vector<DefaultMethod>& defaultMethods() {
    static const std::vector<DefaultMethod> table = {
        {kDM, "getModelName", kStr, std::string("HC-Headless")},
        {kDM, "getSystemVersion", kStr, std::string("10")},
        {kDM, "getAppName", kStr, std::string("欢乐游戏大厅")},
        {kDM, "getPackageName", kStr, std::string("com.Brenlow.Velkora")},
        {kDM, "getAppVersion", kStr, std::string("1.0.0")},
        {kDM, "getChannelId", kStr, std::string("0")},
        {kDM, "getPluginsName", kStr, std::string("")},
        {kDM, "getUserPluginName", kStr, std::string("")},
        {kDM, "getPluginAppCfg", kStr, std::string("")},
        {kDM, "getDeviceUniqueId", kStr, std::string("hc-device-0001")},
        {kDM, "getPayType", "()I", 0},
        {kDM, "setScreenWake", "(Z)V", {}},
        {kDM, "setBrightness", "(I)V", {}},
        {kDM, "openLiveApp", "()V", {}},
        {kJH, "isChinaMobile", "()Z", false},
        {kJH, "isChinaUnicom", "()Z", false},
        {kJH, "isChinaTelecom", "()Z", false},
        {kJH, "pickImage", "(Ljava/lang/String;)V", {}},
        {kJH, "downloadApkAndInstall", "(Ljava/lang/String;)V", {}},
        {kJH, "getSDCardPath", kStr, std::string("")},
        {kJH, "getUpdateApkFilePath", kStr, std::string("")},
        {kJH, "installApk", "(Ljava/lang/String;)V", {}},
        {kJH, "share", "(Ljava/lang/String;)V", {}},
        {kJH, "openUrl", "(Ljava/lang/String;)V", {}},
        {kJH, "vivoLogin", "()V", {}},
        {kJH, "kugouLogin", "()V", {}},
        {kJH, "lenovoAutoLogin", "()V", {}},
        {kJH, "hmLogin", "()V", {}},
        {kJH, "registerXGPush", "(Ljava/lang/String;)V", {}},
        {kJH, "setTagXGPush", "(Ljava/lang/String;)V", {}},
        {kJH, "getXGToken", kStr, std::string("")},
        {kJH, "getDebugLoginAddress", kStr, std::string("")},
        {kJH, "LoadFileByPlatform", "(Ljava/lang/String;)Z", false},
    };
    return table;
}

// All-blank text gives an empty string. Otherwise both ends are included, hence the + 1: " ab "
// has b = 1 and e = 2, so two characters are kept.
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The value of a script line, read by the return type at the end of the signature.
bool readScriptValue(const std::string& sig, const std::string& text, JavaValue& out) {
    // The last ')' ends the argument list, so "(Ljava/lang/String;)Z" leaves "Z". An unknown
    // return type gives false, and on false out is untouched.
    size_t close = sig.rfind(')');
    if (close == std::string::npos) return false;
    std::string ret = sig.substr(close + 1);
    char* end = nullptr;
    if (ret == "V") {
        out = std::monostate{};
    } else if (ret == "Z") {
        if (text != "true" && text != "false" && text != "1" && text != "0") return false;
        out = (text == "true" || text == "1");
    } else if (ret == "I") {
        long v = std::strtol(text.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "12x" leaves end at 'x' and is
        // refused. Empty text needs its own test because end is then already at the terminator.
        if (text.empty() || *end != '\0') return false;
        out = static_cast<int>(v);
    } else if (ret == "J") {
        long long v = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0') return false;
        out = static_cast<int64_t>(v);
    } else if (ret == "F") {
        float v = std::strtof(text.c_str(), &end);
        if (text.empty() || *end != '\0') return false;
        out = v;
    } else if (ret == "Ljava/lang/String;") {
        out = text;
    } else {
        return false;
    }
    return true;
}

}  // namespace

JavaHost& JavaHost::getInstance() {
    static JavaHost* host = new JavaHost();
    return *host;
}

JavaHost::JavaHost() {
    installDefaultsLocked();
}

// Takes no lock itself: reset calls it with the mutex held, and the same thread must not lock it
// again. Clearing first also drops methods added by setMethod.
void JavaHost::installDefaultsLocked() {
    methods_.clear();
    for (const auto& m : defaultMethods()) {
        JavaValue answer = m.answer;
        methods_[Key(m.cls, m.name, m.sig)] = [answer](const JavaArgs&) { return answer; };
    }
    // The log helper writes into the platform log under its own tag.
    methods_[Key(kLogHelperClass, "LogC", "(ILjava/lang/String;)V")] = [this](const JavaArgs& args) {
        int level = args.size() > 0 ? javaInt(args[0]) : 0;
        std::string text = args.size() > 1 ? javaString(args[1]) : std::string();
        platformLog(level, kLogTag, text);
        return JavaValue{};
    };
}

void JavaHost::setMethod(const std::string& cls, const std::string& name, const std::string& sig, Method fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_[Key(cls, name, sig)] = std::move(fn);
}

void JavaHost::setResult(const std::string& cls, const std::string& name, const std::string& sig,
                         JavaValue v) {
    // setMethod takes the lock, so it must not be held here.
    setMethod(cls, name, sig, [v](const JavaArgs&) { return v; });
}

void JavaHost::removeMethod(const std::string& cls, const std::string& name, const std::string& sig) {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.erase(Key(cls, name, sig));
}

void JavaHost::removeClass(const std::string& cls) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = methods_.begin(); it != methods_.end();) {
        if (std::get<0>(it->first) == cls)
            it = methods_.erase(it);
        else
            ++it;
    }
}

bool JavaHost::hasClass(const std::string& cls) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keys sort by class first, and empty names sort before any other, so this finds the first
    // entry of cls if there is one. A class exists only while it has a method: removing its last
    // one makes hasClass false.
    auto it = methods_.lower_bound(Key(cls, "", ""));
    return it != methods_.end() && std::get<0>(it->first) == cls;
}

bool JavaHost::hasStaticMethod(const std::string& cls, const std::string& name,
                               const std::string& sig) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return methods_.count(Key(cls, name, sig)) != 0;
}

void JavaHost::setVmAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    vm_ = available;
}

bool JavaHost::isVmAvailable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return vm_;
}

JavaCallStatus JavaHost::callStatic(const std::string& cls, const std::string& name, const std::string& sig,
                                    const JavaArgs& args, JavaValue* result) {
    // Cleared before any return, so a failed call does not leave the caller an old value.
    if (result) *result = JavaValue{};
    Method fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!vm_) return JavaCallStatus::NoVm;
        auto it = methods_.find(Key(cls, name, sig));
        if (it == methods_.end()) {
            // The same search as in hasClass, repeated because calling that here would lock the
            // mutex twice.
            auto c = methods_.lower_bound(Key(cls, "", ""));
            bool classThere = c != methods_.end() && std::get<0>(c->first) == cls;
            return classThere ? JavaCallStatus::NoMethod : JavaCallStatus::NoClass;
        }
        // Copied so the handler can replace or remove its own entry while it runs.
        fn = it->second;
        // Recorded before the handler runs, so an outer call comes before the calls it makes;
        // calls that fail the lookup are not recorded.
        calls_.push_back(JavaCall{cls, name, sig, args});
    }
    // The handler runs unlocked: it may call back into the host (the log helper does).
    JavaValue answer = fn ? fn(args) : JavaValue{};
    if (result) *result = std::move(answer);
    return JavaCallStatus::Ok;
}

std::vector<JavaCall> JavaHost::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<JavaCall> JavaHost::callsTo(const std::string& cls, const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JavaCall> out;
    for (const auto& c : calls_)
        if (c.className == cls && c.method == name) out.push_back(c);
    return out;
}

void JavaHost::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

// Returns the number of bad lines; these are skipped and the rest still take effect, in order, so
// a later line for the same method wins. For example "a.B getPayType ()I = 3" makes that method
// answer the int 3.
int JavaHost::applyScript(const std::string& text) {
    int bad = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find(" = ");
        std::istringstream head(eq == std::string::npos ? std::string() : line.substr(0, eq));
        std::string cls, name, sig, extra;
        // Exactly three words must stand before the first " = ". A line without that separator
        // gives an empty head and ends here, so eq is valid for the substr below.
        if (!(head >> cls >> name >> sig) || (head >> extra)) {
            ++bad;
            continue;
        }
        std::string value = line.substr(eq + 3);
        // Tested before the value is read by type, so it works for any return type, and a String
        // method cannot be given this text as its answer.
        if (value == "!missing") {
            removeMethod(cls, name, sig);
            continue;
        }
        JavaValue v;
        if (!readScriptValue(sig, value, v)) {
            ++bad;
            continue;
        }
        setResult(cls, name, sig, v);
    }
    return bad;
}

void JavaHost::platformLog(int priority, const std::string& tag, const std::string& text) {
    bool echo;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(PlatformLogLine{tag, priority, text});
        // Copied under the lock so the slow write to stderr happens outside it.
        echo = echo_;
    }
    if (echo) std::fprintf(stderr, "[%s %d] %s\n", tag.c_str(), priority, text.c_str());
}

std::vector<PlatformLogLine> JavaHost::logLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void JavaHost::clearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

void JavaHost::setEchoLog(bool echo) {
    std::lock_guard<std::mutex> lock(mutex_);
    echo_ = echo;
}

void JavaHost::registerNative(const std::string& cls, const std::string& name, Native fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    natives_[{cls, name}] = std::move(fn);
}

bool JavaHost::hasNative(const std::string& cls, const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return natives_.count({cls, name}) != 0;
}

// An unknown name and an empty function both give an empty value, with no status to tell them
// apart; nothing is added to the call list.
JavaValue JavaHost::callNative(const std::string& cls, const std::string& name, const JavaArgs& args) {
    Native fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = natives_.find({cls, name});
        if (it == natives_.end()) return {};
        fn = it->second;
    }
    return fn ? fn(args) : JavaValue{};
}

void JavaHost::setLanguage(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    language_ = code;
}

std::string JavaHost::getLanguage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return language_;
}

// Puts back the defaults and drops the call list and the log, but leaves natives_ and echo_ as
// they are, so registered functions survive it.
void JavaHost::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    installDefaultsLocked();
    calls_.clear();
    log_.clear();
    vm_ = true;
    language_ = "zh";
}

}  // namespace platform
