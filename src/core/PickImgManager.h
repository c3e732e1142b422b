// Picture picking for the portrait: the Java side lets the player pick a picture and writes it to the
// path given; its activity's native "nativePickImageEnd" ends the pick (result -1 is the platform's
// OK). The completion callback hears the result, then "updata_my_portait" is posted either way.
#pragma once

#include <functional>
#include <string>

class PickImgManager {
public:
    static constexpr const char* kActivityClass = "com/Brenlow/Velkora/AppActivity";
    static constexpr int kResultOk = -1;

    using Callback = std::function<void(bool success, const std::string& path)>;

    static PickImgManager* getInstance();

    bool isSupport() const { return true; }
    // The callback of the next pick; owner (may be null) names who may drop it again.
    void setCallback(Callback callback, const void* owner = nullptr) {
        m_callback = std::move(callback);
        m_owner = owner;
    }
    // Drops the callback when owner set it (an owner that goes away before the pick ends).
    void dropCallbackOf(const void* owner) {
        if (owner && owner == m_owner) setCallback(nullptr);
    }
    void pick(const std::string& path);
    void onPickEnd(bool success);
    const std::string& getPath() const { return m_path; }

    // Registers "nativePickImageEnd" (int result code) with the Java host.
    static void installNative();

private:
    PickImgManager() = default;
    std::string m_path;
    Callback m_callback;
    const void* m_owner = nullptr;
};
