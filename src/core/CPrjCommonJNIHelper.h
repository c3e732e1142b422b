// Calls Java methods by name with a string map and hears their answers: each call is numbered, its
// callback waits for the custom event "PrjCommonJNIHelper_" + the numbered name, and the Java side's
// answer (nativeOnInvokeCFunction) posts that event once and drops its listeners.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/JavaHost.h"

class CPrjCommonJNIHelper {
public:
    using StringMap = std::map<std::string, std::string>;
    using Callback = std::function<void(const StringMap& answer)>;

    static constexpr const char* kEventPrefix = "PrjCommonJNIHelper_";
    static constexpr const char* kSignature = "(Ljava/util/Hashtable;)Ljava/lang/String;";

    static CPrjCommonJNIHelper* getInstance();

    // Returns the Java method's text, or "" (registering nothing) when the method is missing.
    std::string invokeJavaFunction(const std::string& className, const std::string& functionName,
                                   StringMap params, Callback callback);
    void registerCFunctionForJava(const std::string& name, Callback callback);

    static platform::JavaValue createJavaMapObject(const StringMap& map);
    // False (and out untouched) when the object is not a Hashtable.
    static bool createCMapObject(const platform::JavaValue& object, StringMap& out);
    // "key=value;" for each entry.
    static std::string dumpMapInfo(const StringMap& map);

private:
    CPrjCommonJNIHelper() = default;
    static void listen(const std::string& name, Callback callback);
};
