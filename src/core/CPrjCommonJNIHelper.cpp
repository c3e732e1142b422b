#include "core/CPrjCommonJNIHelper.h"

#include <atomic>

#include "core/Log.h"
#include "core/StringHelper.h"
#include "engine/EventDispatcher.h"

namespace {
std::atomic<int> g_callCounter{0};
}

CPrjCommonJNIHelper* CPrjCommonJNIHelper::getInstance() {
    static CPrjCommonJNIHelper instance;
    return &instance;
}

void CPrjCommonJNIHelper::listen(const std::string& name, Callback callback) {
    if (!callback) return;
    eng::EventDispatcher::getInstance().addCustomEventListener(
        kEventPrefix + name, [callback](eng::EventCustom& event) {
            if (const auto* answer = event.get<StringMap>()) callback(*answer);
        });
}

std::string CPrjCommonJNIHelper::invokeJavaFunction(const std::string& className,
                                                    const std::string& functionName, StringMap params,
                                                    Callback callback) {
    std::string numbered = StringHelper::format("%s_%d", functionName.c_str(), g_callCounter++);
    params["param_functionname"] = numbered;
    Log::log(Log::kInfo, "[PrjCommonJNIHelper] invokeJavaFunction : className=%s, params=>%s",
             className.c_str(), dumpMapInfo(params).c_str());
    auto& host = platform::JavaHost::getInstance();
    if (!host.hasStaticMethod(className, functionName, kSignature)) return {};
    listen(numbered, std::move(callback));
    platform::JavaValue answer;
    host.callStatic(className, functionName, kSignature, {createJavaMapObject(params)}, &answer);
    return platform::javaString(answer);
}

void CPrjCommonJNIHelper::registerCFunctionForJava(const std::string& name, Callback callback) {
    listen(name, std::move(callback));
}

platform::JavaValue CPrjCommonJNIHelper::createJavaMapObject(const StringMap& map) {
    platform::JavaMap table;
    for (const auto& [k, v] : map) table[k] = v;
    return table;
}

bool CPrjCommonJNIHelper::createCMapObject(const platform::JavaValue& object, StringMap& out) {
    const auto* table = std::get_if<platform::JavaMap>(&object);
    if (!table) return false;
    out.clear();
    for (const auto& [k, v] : *table) out[k] = v;
    return true;
}

std::string CPrjCommonJNIHelper::dumpMapInfo(const StringMap& map) {
    std::string out;
    for (const auto& [k, v] : map) out += k + "=" + v + ";";
    return out;
}
