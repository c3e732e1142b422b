#include "core/CFunctionCfgManager.h"

#include "core/DeviceManager.h"
#include "core/IniReader.h"
#include "core/StringHelper.h"

CFunctionCfgManager* CFunctionCfgManager::getInstance() {
    static CFunctionCfgManager instance;
    return &instance;
}

std::string CFunctionCfgManager::fileName() {
    return StringHelper::format("config/functionCfg_%d.ini", DM::DeviceManager::getInstance()->getPayType());
}

bool CFunctionCfgManager::enableMallFunction() {
    auto* dm = DM::DeviceManager::getInstance();
    std::string file = fileName();
    std::string channel = dm->getChannelId();
    int v = IniReader::getIntValue(channel.c_str(), "mall_enable", file.c_str(), 10000);
    if (v == 10000) {
        std::string payType = std::to_string(dm->getPayType());
        v = IniReader::getIntValue(payType.c_str(), "mall_enable", file.c_str(), 1);
    }
    return v != 0;
}

std::string CFunctionCfgManager::getFullApkUpdateUrl() {
    auto* dm = DM::DeviceManager::getInstance();
    std::string file = fileName();
    std::string payType = std::to_string(dm->getPayType());
    std::string fmt = IniReader::getStringValue(payType.c_str(), "mall_apk_url", file.c_str(), "");
    if (fmt.empty()) return {};
    // The address comes from a downloadable file: it is used only when it takes exactly the channel id
    // (or nothing, then it is the address as written).
    if (StringHelper::FormatTakes(fmt.c_str(), {})) {
        StringHelper::Replace(fmt, "%%", "%");
        return fmt;
    }
    return StringHelper::FormatOne(fmt.c_str(), dm->getChannelId());
}
