// Developer switches from "game_debug.ini" on the device's external storage (debug mode, resource
// updates, moderator mode, a debug resource folder, chat filter words, replacement address
// directories), read once, plus two switches held in memory. The file is honoured only in builds with
// the HC_DEV_SWITCHES option (on in the project's own builds, off for release builds); without it
// every switch reads as if the file were absent.
#pragma once

#include <string>
#include <vector>

class DebugHelper {
public:
    static constexpr const char* kFileName = "/game_debug.ini";
    static constexpr int kMaxServerAddresses = 1024;

    static DebugHelper* getInstance();

    bool isDebug();
    bool isUpdateRes();
    bool isGM();
    bool isReturnMain();
    void enableGM() { m_gm = true; }
    void disabelGM() { m_gm = false; }
    void enableUpdateRes() { m_updateRes = true; }
    void disableUpdateRes() { m_updateRes = false; }
    std::string getDebugResourcePath();
    std::vector<std::string> getChatMsgKeyword();
    std::string getServerAddress();

    // Where the switches file is on that external storage; "" when there is none.
    static std::string switchesFilePath(const std::string& externalStorage);

    // Reads the file again and puts both in-memory switches back to their start values. Tests only.
    void reloadForTest();

private:
    DebugHelper();
    void load();
    std::string value(const char* section, const char* key) const;

    std::string m_text;
    bool m_gm = false;
    bool m_updateRes = true;
};
