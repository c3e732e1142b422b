/*
 * Turns calls from Java into events on the engine's dispatcher, or into calls of two replaceable
 * hooks for the Back key and the exit. installJavaNatives wraps each entry point in an adapter
 * that unpacks the Java arguments and packs the result. The hooks are shared state, and both their
 * setters and their callers take g_hookMutex.
 */
#include "core/JniNatives.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "core/CPrjCommonJNIHelper.h"
#include "core/DeviceManager.h"
#include "core/Log.h"
#include "core/ProcessSettings.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/UserDefault.h"

using platform::JavaArgs;
using platform::JavaHost;
using platform::JavaValue;

namespace jni {

namespace {
std::mutex g_hookMutex;
std::function<bool()> g_dealBackDown;
std::function<void()> g_exitApp;

eng::EventDispatcher& events() {
    return eng::EventDispatcher::getInstance();
}
}  // namespace

void nativeOnInvokeCFunction(const JavaValue& table) {
    CPrjCommonJNIHelper::StringMap map;
    if (!CPrjCommonJNIHelper::createCMapObject(table, map)) return;
    Log::log(Log::kInfo, "[PrjCommonJNIHelper] nativeOnInvokeCFunction : params=>%s",
             CPrjCommonJNIHelper::dumpMapInfo(map).c_str());
    // Without that key the lookup adds an empty entry, and the event name is the bare prefix.
    std::string name = std::string(CPrjCommonJNIHelper::kEventPrefix) + map["param_functionname"];
    events().dispatchCustomEvent(name, map);
    // Each registration answers once.
    events().removeCustomEventListeners(name);
}

int secondsLeft(int done, int total, int64_t elapsedMillis) {
    if (done == 0 || total == 0) return 0;
    // Average time per unit so far times the units left: 25 of 100 done in 5000 ms gives 5 / 25 *
    // 75 = 15 seconds. Doubles keep the subtraction and the product from overflowing an int.
    double left = static_cast<double>(elapsedMillis) / 1000.0 / done * (static_cast<double>(total) - done);
    // Covers done beyond total, where the remainder is negative.
    if (!(left > 0)) return 0;
    // Converting a double beyond the int range is undefined, so a huge estimate becomes the
    // largest int.
    return left >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(left);
}

void nativeUpdateDownloadStatus(int done, int total, int64_t elapsedMillis) {
    events().dispatchCustomEvent("updata_download_status",
                                 std::vector<int64_t>{done, total, secondsLeft(done, total, elapsedMillis)});
}

void nativeDownloadEnd(int result) {
    events().dispatchCustomEvent("download_end", std::vector<int64_t>{result});
}

void nativeOnReceivedSMS(const std::string& text, const std::string& sender, int64_t timeMillis) {
    // Milliseconds are cut to whole seconds: 1500 is sent as "1".
    events().dispatchCustomEvent("received_SMS",
                                 std::vector<std::string>{text, sender, std::to_string(timeMillis / 1000)});
}

void setIMEHeight(float fraction) {
    double h = static_cast<double>(fraction) * getDesignResolutionHeight();
    // Written as a negated range test so that NaN is rejected as well; the cast below needs a
    // value that fits an int.
    if (!(h > std::numeric_limits<int>::min() && h < std::numeric_limits<int>::max())) return;
    int height = static_cast<int>(h);
    // A fraction of 0 leaves the last known height in place and posts nothing. With a design
    // height of 720, 0.5 gives 360.
    if (height == 0) return;
    // The event carries no height, so the new one must be stored before listeners run.
    DM::DeviceManager::getInstance()->setIMEHeight(height);
    events().dispatchCustomEvent("set_ime_height");
    // Values already saved are found only under this exact key spelling.
    eng::UserDefault::getInstance().setIntegerForKey("iIMEHeght", height);
}

bool isDealBackDown() {
    // The hook is copied under the lock and called after its release: a hook that sets a new one
    // would otherwise lock the same mutex twice. Without a hook the answer is false.
    std::function<bool()> query;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        query = g_dealBackDown;
    }
    return query ? query() : false;
}

void exitApp() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        handler = g_exitApp;
    }
    // A handler replaces the engine's own ending, so with one set the main loop ends only if the
    // handler sees to it.
    if (handler)
        handler();
    else
        eng::Director::getInstance()->end();
}

void setDealBackDownQuery(std::function<bool()> query) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_dealBackDown = std::move(query);
}

void setExitAppHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_exitApp = std::move(handler);
}

void installJavaNatives() {
    auto& host = JavaHost::getInstance();
    // A missing argument becomes a default JavaValue instead of a read past the end. The adapters
    // capture this helper by value because they are kept after this function returns.
    auto arg = [](const JavaArgs& a, size_t i) { return i < a.size() ? a[i] : JavaValue{}; };
    host.registerNative(JavaHost::kJniHelperClass, "nativeOnInvokeCFunction", [arg](const JavaArgs& a) {
        nativeOnInvokeCFunction(arg(a, 0));
        return JavaValue{};
    });
    host.registerNative(JavaHost::kJniHelperClass, "nativeUpdateDownloadStatus", [arg](const JavaArgs& a) {
        nativeUpdateDownloadStatus(platform::javaInt(arg(a, 0)), platform::javaInt(arg(a, 1)),
                                   platform::javaLong(arg(a, 2)));
        return JavaValue{};
    });
    host.registerNative(JavaHost::kJniHelperClass, "nativeDownloadEnd", [arg](const JavaArgs& a) {
        nativeDownloadEnd(platform::javaInt(arg(a, 0)));
        return JavaValue{};
    });
    host.registerNative(JavaHost::kJniHelperClass, "nativeOnReceivedSMS", [arg](const JavaArgs& a) {
        nativeOnReceivedSMS(platform::javaString(arg(a, 0)), platform::javaString(arg(a, 1)),
                            platform::javaLong(arg(a, 2)));
        return JavaValue{};
    });
    host.registerNative(kActivityClass, "setIMEHeight", [arg](const JavaArgs& a) {
        setIMEHeight(platform::javaFloat(arg(a, 0)));
        return JavaValue{};
    });
    // Java uses this answer, so the adapter returns the bool where the others return an empty
    // value.
    host.registerNative(kRendererClass, "isDealBackDown",
                        [](const JavaArgs&) { return JavaValue{isDealBackDown()}; });
    host.registerNative(kWpayClass, "exitApp", [](const JavaArgs&) {
        exitApp();
        return JavaValue{};
    });
}

}  // namespace jni
