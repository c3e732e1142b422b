/*
 * Keeps the raw text of the switches file and parses it again on each query, so a lookup costs a
 * scan but needs no cached fields. With empty text every lookup falls back to "" or 0, which the
 * queries turn into their defaults. Two in-memory flags are combined with the text and can only
 * narrow what it allows.
 */
#include "core/DebugHelper.h"

#include "core/IniReader.h"
#include "core/JniHelper.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"

DebugHelper* DebugHelper::getInstance() {
    static DebugHelper instance;
    return &instance;
}

DebugHelper::DebugHelper() {
    load();
}

void DebugHelper::load() {
    // Cleared before the early return, so a reload without a file does not keep the old switches.
    m_text.clear();
#if defined(HC_DEV_SWITCHES)
    std::string path = switchesFilePath(getSDCardPathJNI());
    if (path.empty()) return;
    auto& files = eng::FileUtils::getInstance();
    if (files.isFileExist(path)) m_text = files.getStringFromFile(path);
#endif
}

std::string DebugHelper::switchesFilePath(const std::string& externalStorage) {
    // Without external storage there is no switches file (never one at the file-system root).
    if (externalStorage.empty()) return std::string();
    return externalStorage + kFileName;
}

void DebugHelper::reloadForTest() {
    m_gm = false;
    m_updateRes = true;
    load();
}

std::string DebugHelper::value(const char* section, const char* key) const {
    return IniReader::getStringValueByData(section, key, m_text.c_str(), "");
}

bool DebugHelper::isDebug() {
    return value("switch", "isDebug") == "true";
}

bool DebugHelper::isUpdateRes() {
    if (!m_updateRes) return false;
    std::string v = value("switch", "isUpdateRes");
    // A missing entry counts as on, unlike the other switches, which need the exact text "true".
    return v.empty() || v == "true";
}

bool DebugHelper::isGM() {
    return m_gm && value("switch", "isGM") == "true";
}

bool DebugHelper::isReturnMain() {
    return value("switch", "isReturnMainSence") == "true";
}

std::string DebugHelper::getDebugResourcePath() {
    std::string v = value("switch", "debugResourcePath");
    if (v.empty()) return {};
    // Joined without a separator, so the configured value must bring its own leading slash.
    return getSDCardPathJNI() + v;
}

std::vector<std::string> DebugHelper::getChatMsgKeyword() {
    return StringHelper::Split(value("chat_room", "msg_filter_keyword"), ",");
}

std::string DebugHelper::getServerAddress() {
    int cnt = IniReader::getIntValueByData("server_address", "cnt", m_text.c_str(), 0);
    // With cnt = 2 the loop reads address0 and address1; a missing entry still adds an empty line.
    if (cnt > kMaxServerAddresses) cnt = kMaxServerAddresses;
    std::string out;
    for (int i = 0; i < cnt; ++i)
        out += value("server_address", ("address" + std::to_string(i)).c_str()) + "\n";
    return out;
}
