// The stand-in for the app's Java side. Static Java methods are found by class, name and signature in
// a table of handlers (built-in defaults of a plain device, replaced or removed by tests and by the
// runner's script); every call is recorded. It also keeps the platform log's lines and the native
// entry points that the Java side calls, registered by name so that a test or the runner can call them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace platform {

// A java.util.Hashtable of strings.
using JavaMap = std::map<std::string, std::string>;
// A Java argument or result: void, boolean, int, long, float, String or a Hashtable of strings.
using JavaValue = std::variant<std::monostate, bool, int, int64_t, float, std::string, JavaMap>;
using JavaArgs = std::vector<JavaValue>;

// Readers of a value; a value of another kind gives the default (empty, 0, false).
std::string javaString(const JavaValue& v);
int javaInt(const JavaValue& v);
int64_t javaLong(const JavaValue& v);
bool javaBool(const JavaValue& v);
float javaFloat(const JavaValue& v);

enum class JavaCallStatus { Ok, NoVm, NoClass, NoMethod };

struct JavaCall {
    std::string className;
    std::string method;
    std::string signature;
    JavaArgs args;
};

// One line of the platform log (priority as the Android log numbers it: 3 debug, 4 info, 6 error).
struct PlatformLogLine {
    std::string tag;
    int priority = 0;
    std::string text;
};

class JavaHost {
public:
    using Method = std::function<JavaValue(const JavaArgs&)>;
    using Native = std::function<JavaValue(const JavaArgs&)>;

    static constexpr const char* kDeviceManagerClass = "com/Brenlow/lib/DeviceManager";
    static constexpr const char* kJniHelperClass = "com/Brenlow/Velkora/JniHelper";
    static constexpr const char* kLogHelperClass = "com/Brenlow/Velkora/JniLogHelper";
    static constexpr const char* kPatchHelperClass = "com/patch/utils/JniPatchHelper";
    static constexpr const char* kLogTag = "JniLogHelper";  // tag of the lines "LogC" records

    static JavaHost& getInstance();

    // --- static methods -------------------------------------------------------------------------
    void setMethod(const std::string& cls, const std::string& name, const std::string& sig, Method fn);
    // A method that always answers the value.
    void setResult(const std::string& cls, const std::string& name, const std::string& sig, JavaValue v);
    void removeMethod(const std::string& cls, const std::string& name, const std::string& sig);
    void removeClass(const std::string& cls);
    bool hasClass(const std::string& cls) const;  // a class exists while it has a method
    bool hasStaticMethod(const std::string& cls, const std::string& name, const std::string& sig) const;
    void setVmAvailable(bool available);
    bool isVmAvailable() const;

    // Calls the method when it exists (recording the call) and stores its answer in *result.
    JavaCallStatus callStatic(const std::string& cls, const std::string& name, const std::string& sig,
                              const JavaArgs& args, JavaValue* result = nullptr);

    std::vector<JavaCall> calls() const;
    std::vector<JavaCall> callsTo(const std::string& cls, const std::string& name) const;
    void clearCalls();

    // Scripted answers, one per line: "<class> <method> <signature> = <value>"; the value is read by
    // the signature's return type (Z: true/1, I, J, F, String: the rest of the line, V: ignored).
    // A line "<class> <method> <signature> = !missing" removes the method. Lines starting with "#"
    // and empty lines are skipped. Returns the count of lines that did not read.
    int applyScript(const std::string& text);

    // --- platform log ---------------------------------------------------------------------------
    void platformLog(int priority, const std::string& tag, const std::string& text);
    std::vector<PlatformLogLine> logLines() const;
    void clearLog();
    void setEchoLog(bool echo);  // the runner echoes log lines to stderr

    // --- native entry points the Java side calls ------------------------------------------------
    void registerNative(const std::string& cls, const std::string& name, Native fn);
    bool hasNative(const std::string& cls, const std::string& name) const;
    // Calls the native entry point; void when none is registered.
    JavaValue callNative(const std::string& cls, const std::string& name, const JavaArgs& args = {});

    // --- device facts the engine reads from the platform ----------------------------------------
    void setLanguage(const std::string& code);  // "zh" at start; "en" for an English device
    std::string getLanguage() const;

    // The default method table, a VM, an empty log and no calls; natives stay registered.
    void reset();

private:
    JavaHost();
    using Key = std::tuple<std::string, std::string, std::string>;
    void installDefaultsLocked();

    mutable std::mutex mutex_;
    std::map<Key, Method> methods_;
    std::map<std::pair<std::string, std::string>, Native> natives_;
    std::vector<JavaCall> calls_;
    std::vector<PlatformLogLine> log_;
    bool vm_ = true;
    bool echo_ = false;
    std::string language_ = "zh";
};

}  // namespace platform
