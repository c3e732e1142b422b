#include "lobby/StartUpdates.h"

#include <string>

#include "core/CPrjCommonJNIHelper.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/IniReader.h"
#include "core/Log.h"
#include "engine/FileUtils.h"

namespace {

void callJava(const char* cls, const char* method, CPrjCommonJNIHelper::StringMap params) {
    CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(cls, method, std::move(params), nullptr);
}

}  // namespace

void StartUpdates::disableGameSoPatch() {
    callJava(kPatchHelperClass, "disableSoPatchFile", {});
}

void StartUpdates::checkGameSoPatchStatus() {
    auto& files = eng::FileUtils::getInstance();
    if (!files.isFileExist(kSoPatchCfg)) {
        disableGameSoPatch();
        Log::log(Log::kDebug, "checkGameSoPatchStatus: file not exist!");
        return;
    }
    const std::string text = files.getStringFromFile(kSoPatchCfg);
    auto value = [&text](const char* key, const char* fallback = "") {
        return IniReader::getStringValueByData("config", key, text.c_str(), fallback);
    };
    if (IniReader::getIntValueByData("config", "enable", text.c_str(), 0) != 1) {
        disableGameSoPatch();
        Log::log(Log::kDebug, "checkGameSoPatchStatus: patch disable!");
        return;
    }
    const std::string patch = value("patchname");
    const std::string source = value("sourcemd5");
    const std::string target = value("targetname");
    const std::string targetMd5 = value("targetmd5");
    const bool complete = !patch.empty() && !source.empty() && !target.empty() && !targetMd5.empty();
    if (!complete || !FileHelper::IsSafeRelativePath(patch) || !FileHelper::IsSafeRelativePath(target)) {
        disableGameSoPatch();
        Log::log(Log::kError, "checkGameSoPatchStatus: patch config error!");
        return;
    }
    callJava(kPatchHelperClass, "applySoPatchFile",
             {{"param_patchfilepath", files.fullPathForFilename("config/sopatch/" + patch)},
              {"param_sourcesomd5", source},
              {"param_newsofilename", target},
              {"param_newsomd5", targetMd5},
              {"param_patchtips", value("patchtips")},
              {"param_forcerestarttime", value("forcerestarttime", "0")}});
}

int StartUpdates::loadGamePlugins() {
    auto& files = eng::FileUtils::getInstance();
    if (!files.isFileExist(kGamePluginCfg)) return 0;
    const std::string text = files.getStringFromFile(kGamePluginCfg);
    int count = IniReader::getIntValueByData("plugins", "count", text.c_str(), 0);
    if (count > kMaxPlugins) {
        Log::log(Log::kError, "loadGamePlugins: %d plug-ins listed, only %d are loaded", count, kMaxPlugins);
        count = kMaxPlugins;
    }
    int asked = 0;
    const std::string device = DM::DeviceManager::getInstance()->getDeviceUniqueId();
    for (int i = 0; i < count; ++i) {
        const std::string section = "plugin_" + std::to_string(i);
        const std::string path = IniReader::getStringValueByData(section.c_str(), "path", text.c_str(), "");
        if (!FileHelper::IsSafeRelativePath(path)) {
            Log::log(Log::kError, "loadGamePlugins: plug-in %d has no usable path", i);
            continue;
        }
        callJava(
            kJniHelperClass, "loadGamePlugin",
            {{"path", files.fullPathForFilename(path)},
             {"className", IniReader::getStringValueByData(section.c_str(), "className", text.c_str(), "")},
             {"param", IniReader::getStringValueByData(section.c_str(), "param", text.c_str(), "")},
             {"deviceId", device}});
        ++asked;
    }
    return asked;
}
