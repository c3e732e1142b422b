// The device and app facts that the Java side's device-manager class reports (model, versions,
// channel, pay type, plug-ins), the screen switches sent to it, and the keyboard height that the
// Java side keeps current. A fact whose Java method is missing reads as empty text, 0 or false.
#pragma once

#include <string>

namespace DM {

class DeviceManager {
public:
    static constexpr const char* kLogTag = "libDeviceManagerEngine";

    static DeviceManager* getInstance();

    std::string getModelName();
    std::string getDeviceName();  // the model name
    std::string getSystemVersion();
    std::string getAppName();
    std::string getPackageName();
    std::string getAppVersion();
    std::string getChannelId();
    std::string getPluginsName();
    std::string getUserPluginName();
    std::string getPluginAppCfg();
    int getPayType();
    void setScreenWake(bool on);
    void setBrightness(int n);
    void openLiveApp();
    // The analytics SDK's device id.
    std::string getDeviceUniqueId();
    // a * 10000 + b * 100 + c for a version text "a.b.c"; 0 for anything else.
    int getAppVersionCode();
    static int versionCodeOf(const std::string& version);

    // Opens the address in the browser; only http and https addresses are opened.
    void openUrl(const std::string& url);
    static bool isWebAddress(const std::string& url);
    void cpToPasteboard(const std::string& text);
    void registerXGPush(const std::string& account);
    void setTagXGPush(const std::string& tag);
    bool loadFileByPlatform(const std::string& path);
    std::string getUpdateApkPath();

    // Keyboard height in design units, from the stored "iIMEHeght" when the singleton is made.
    int getIMEHeight() const { return m_imeHeight; }
    void setIMEHeight(int height) { m_imeHeight = height; }

private:
    DeviceManager();
    int m_imeHeight = 0;
    int m_reserved1 = 0;
    int m_reserved2 = 0;
};

}  // namespace DM
