/*
 * Turns questions about the device and commands to it into static calls of one Java class. The
 * readers go through text() or callDevice() afresh each time, so apart from the keyboard height no
 * answer is cached here. The device id comes from the analytics sink instead, and openUrl() and
 * the methods after it hand over to separate JNI functions. Only the version arithmetic and the
 * web-address check are worked out in C++.
 */
#include "core/DeviceManager.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "core/JniHelper.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "engine/UserDefault.h"
#include "platform/AnalyticsSink.h"
#include "platform/JavaHost.h"

using platform::JavaArgs;
using platform::JavaCallStatus;
using platform::JavaHost;
using platform::JavaValue;

namespace DM {

namespace {

constexpr int kDebugPriority = 3;
// JNI signature of a method that takes nothing and returns a String; it must match the Java
// declaration or the lookup by name and signature fails.
constexpr const char* kStr = "()Ljava/lang/String;";

// A call of the device-manager class; failures go to the platform log and give the default result.
JavaValue callDevice(const char* name, const char* sig, JavaArgs args = {}) {
    JavaHost& host = JavaHost::getInstance();
    // Stays default-made when the call fails, which is what lets callers convert the result
    // without looking at the status.
    JavaValue out;
    switch (host.callStatic(JavaHost::kDeviceManagerClass, name, sig, args, &out)) {
        case JavaCallStatus::Ok:
            break;
        case JavaCallStatus::NoVm:
            host.platformLog(kDebugPriority, DeviceManager::kLogTag, "Failed to get the Java VM");
            break;
        case JavaCallStatus::NoClass:
            host.platformLog(
                kDebugPriority, DeviceManager::kLogTag,
                StringHelper::format("Failed to find class of %s", JavaHost::kDeviceManagerClass));
            break;
        case JavaCallStatus::NoMethod:
            host.platformLog(kDebugPriority, DeviceManager::kLogTag,
                             StringHelper::format("Failed to find static method id of %s", name));
            break;
    }
    return out;
}

std::string text(const char* name) {
    return platform::javaString(callDevice(name, kStr));
}

}  // namespace

// Made on first use and never deleted, so it stays usable while other static objects are destroyed
// at exit.
DeviceManager* DeviceManager::getInstance() {
    static DeviceManager* instance = new DeviceManager();
    return instance;
}

DeviceManager::DeviceManager() {
    // The key must keep this exact spelling, or a height stored under it is no longer found and
    // the height starts at 0.
    m_imeHeight = eng::UserDefault::getInstance().getIntegerForKey("iIMEHeght", 0);
    (void)m_reserved1;
    (void)m_reserved2;
}

std::string DeviceManager::getModelName() {
    return text("getModelName");
}

std::string DeviceManager::getDeviceName() {
    return text("getModelName");
}

std::string DeviceManager::getSystemVersion() {
    return text("getSystemVersion");
}

std::string DeviceManager::getAppName() {
    return text("getAppName");
}

std::string DeviceManager::getPackageName() {
    return text("getPackageName");
}

std::string DeviceManager::getAppVersion() {
    return text("getAppVersion");
}

std::string DeviceManager::getChannelId() {
    return text("getChannelId");
}

std::string DeviceManager::getPluginsName() {
    return text("getPluginsName");
}

std::string DeviceManager::getUserPluginName() {
    return text("getUserPluginName");
}

std::string DeviceManager::getPluginAppCfg() {
    return text("getPluginAppCfg");
}

int DeviceManager::getPayType() {
    return platform::javaInt(callDevice("getPayType", "()I"));
}

void DeviceManager::setScreenWake(bool on) {
    callDevice("setScreenWake", "(Z)V", {on});
}

void DeviceManager::setBrightness(int n) {
    callDevice("setBrightness", "(I)V", {n});
}

void DeviceManager::openLiveApp() {
    callDevice("openLiveApp", "()V");
}

std::string DeviceManager::getDeviceUniqueId() {
    return platform::AnalyticsSink::getInstance().getDeviceId();
}

// "2.15.7" gives 20000 + 1500 + 7 = 21507. Codes sort like versions only while the second and
// third numbers stay below 100: "1.100.0" and "2.0.0" both give 20000. A part without leading
// digits counts as 0.
int DeviceManager::versionCodeOf(const std::string& version) {
    if (version.empty()) return 0;
    auto parts = StringHelper::Split(version, ".");
    if (parts.size() != 3) return 0;
    long long n[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = std::strtoll(parts[i].c_str(), nullptr, 10);
        // A number too large for the code is no version at all (and must not wrap around).
        if (n[i] > 1000000 || n[i] < -1000000) return 0;
    }
    // With each part held to a million either way, the sum fits a long long easily. It can still
    // pass the int range, as "300000.0.0" does with 3000000000, and then reads as 0.
    long long code = n[0] * 10000LL + n[1] * 100LL + n[2];
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(code);
}

int DeviceManager::getAppVersionCode() {
    return versionCodeOf(getAppVersion());
}

bool DeviceManager::isWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

void DeviceManager::openUrl(const std::string& url) {
    // Addresses come from the server and from downloaded files: only web addresses are opened.
    if (!isWebAddress(url)) {
        // The message leaves out the refused address.
        Log::log(Log::kWarn, "[DeviceManager] openUrl refused an address that is not http or https");
        return;
    }
    openUrlJNI(url);
}

void DeviceManager::cpToPasteboard(const std::string& text) {
    shareJNI(text);
}

void DeviceManager::registerXGPush(const std::string& account) {
    registerXGPushJNI(account);
}

void DeviceManager::setTagXGPush(const std::string& tag) {
    setTagXGPushJNI(tag);
}

bool DeviceManager::loadFileByPlatform(const std::string& path) {
    return loadFileByPlatformJni(path);
}

std::string DeviceManager::getUpdateApkPath() {
    return getUpdateApkPathJNI();
}

}  // namespace DM
