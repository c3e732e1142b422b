/*
 * Keeps the path of a pick, since the native end call brings only a result code and the callback
 * needs both.
 */
#include "core/PickImgManager.h"

#include "core/JniHelper.h"
#include "engine/EventDispatcher.h"
#include "platform/JavaHost.h"

PickImgManager* PickImgManager::getInstance() {
    static PickImgManager instance;
    return &instance;
}

void PickImgManager::pick(const std::string& path) {
    m_path = path;
    pickImageJNI(path);
}

void PickImgManager::onPickEnd(bool success) {
    if (m_callback) m_callback(success, m_path);
    eng::EventDispatcher::getInstance().dispatchCustomEvent("updata_my_portait");
}

void PickImgManager::installNative() {
    platform::JavaHost::getInstance().registerNative(
        kActivityClass, "nativePickImageEnd", [](const platform::JavaArgs& args) -> platform::JavaValue {
            // A call without arguments counts as code 0, which is not kResultOk (-1), so the
            // callback hears a failed pick.
            int code = args.empty() ? 0 : platform::javaInt(args[0]);
            PickImgManager::getInstance()->onPickEnd(code == kResultOk);
            return {};
        });
}
