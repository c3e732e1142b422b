/*
 * Each wrapper passes a Java method name and its JNI signature to one static call and converts the
 * returned value to a C++ type. The name and the signature together select the Java method, so
 * both must change along with the Java side.
 */
#include "core/JniHelper.h"

#include "platform/JavaHost.h"

using platform::JavaArgs;
using platform::JavaHost;
using platform::JavaValue;

namespace {

JavaValue call(const char* name, const char* sig, JavaArgs args = {}) {
    // Stays a default value when the call fills in nothing; the converters then turn it into the
    // wrapper's result.
    JavaValue out;
    JavaHost::getInstance().callStatic(JavaHost::kJniHelperClass, name, sig, args, &out);
    return out;
}

// One String argument and no result; kStr is the reverse, no argument and a String result.
constexpr const char* kStrArgVoid = "(Ljava/lang/String;)V";
constexpr const char* kStr = "()Ljava/lang/String;";

}  // namespace

bool isChinaMobileJNI() {
    return platform::javaBool(call("isChinaMobile", "()Z"));
}

bool isChinaUnicomJNI() {
    return platform::javaBool(call("isChinaUnicom", "()Z"));
}

bool isChinaTelecomJNI() {
    return platform::javaBool(call("isChinaTelecom", "()Z"));
}

void pickImageJNI(const std::string& arg) {
    call("pickImage", kStrArgVoid, {arg});
}

void updateApkJNI(const std::string& url) {
    // The Java name differs from the wrapper's here and in some others, so search the Java side
    // for the quoted name.
    call("downloadApkAndInstall", kStrArgVoid, {url});
}

std::string getSDCardPathJNI() {
    return platform::javaString(call("getSDCardPath", kStr));
}

std::string getUpdateApkPathJNI() {
    return platform::javaString(call("getUpdateApkFilePath", kStr));
}

void installApkJNI(const std::string& path) {
    call("installApk", kStrArgVoid, {path});
}

void shareJNI(const std::string& text) {
    call("share", kStrArgVoid, {text});
}

void openUrlJNI(const std::string& url) {
    call("openUrl", kStrArgVoid, {url});
}

void vivoLoginJNI() {
    call("vivoLogin", "()V");
}

void kugouLoginJNI() {
    call("kugouLogin", "()V");
}

void lenovoLoginJNI() {
    call("lenovoAutoLogin", "()V");
}

void hmLoginJNI() {
    call("hmLogin", "()V");
}

void registerXGPushJNI(const std::string& account) {
    call("registerXGPush", kStrArgVoid, {account});
}

void setTagXGPushJNI(const std::string& tag) {
    call("setTagXGPush", kStrArgVoid, {tag});
}

std::string getXGTokenJNI() {
    return platform::javaString(call("getXGToken", kStr));
}

std::string getDebugLoginAddressJNI() {
    return platform::javaString(call("getDebugLoginAddress", kStr));
}

bool loadFileByPlatformJni(const std::string& path) {
    return platform::javaBool(call("LoadFileByPlatform", "(Ljava/lang/String;)Z", {path}));
}

// Log::log ends here after masking and cutting the line, so reporting from this function through
// Log::log could recurse.
void LogJni(int level, const char* text) {
    JavaHost::getInstance().callStatic(JavaHost::kLogHelperClass, "LogC", "(ILjava/lang/String;)V",
                                       {level, std::string(text ? text : "")});
}
