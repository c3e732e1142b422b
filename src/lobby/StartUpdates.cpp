/*
 * Does the start screen's update work: it passes library patches, plug-ins and package downloads
 * to Java helpers, installs packages fetched earlier and runs the resource update. The Java
 * requests are built from ini files or from the caller's digests, and are checked before anything
 * is sent. Package files are named by their digest, which is how the install step finds what the
 * download step asked for. The resource update drives one downloader through two passes, with a
 * run object that owns itself until success or failure and is reached from the callbacks by weak
 * pointers.
 */
#include "lobby/StartUpdates.h"

#include <string>

#include "core/CPrjCommonJNIHelper.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/GameText.h"
#include "core/IniReader.h"
#include "core/JniHelper.h"
#include "core/Log.h"
#include "core/ResManager.h"
#include "core/StringHelper.h"
#include "core/TalkingDataHelper.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"
#include "net/AssetsDownloader.h"
#include "net/PackageInstall.h"
#include "ui/LoadingUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"
#include "ui/UpdateResUI.h"

namespace {

// Passes no callback and drops the return value, so callers learn nothing of the outcome.
void callJava(const char* cls, const char* method, CPrjCommonJNIHelper::StringMap params) {
    CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(cls, method, std::move(params), nullptr);
}

}  // namespace

void StartUpdates::disableGameSoPatch() {
    callJava(kPatchHelperClass, "disableSoPatchFile", {});
}

// Every way out except the last makes the disable call: no config file, "enable" other than 1, a
// missing required value or a refused path.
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
    // Only these four values are required. The tips and the restart time are optional and go to
    // Java as "" and "0" when absent.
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

// Returns how many plug-ins Java was asked to load, not how many loaded. With a count of 3 and a
// refused path in plugin_1, sections plugin_0 and plugin_2 are sent and the result is 2. A count
// of zero or less sends nothing.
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

bool StartUpdates::isDigest(const std::string& text) {
    return PackageInstall::isDigest(text);
}

// Type 1 asks for the patch, 2 for the full package, 3 for both; other values ask for nothing.
// Both URLs and both digests must be given even when only one file is wanted. The result is the
// number of requests made, not of files fetched.
int StartUpdates::onApkDownloadProcess(int type, const std::string& patchUrl, const std::string& packageUrl,
                                       const std::string& newMd5, const std::string& patchMd5) {
    if (type == 0 || patchUrl.empty() || packageUrl.empty() || newMd5.empty() || patchMd5.empty()) return 0;
    if (!isDigest(newMd5) || !isDigest(patchMd5)) {
        Log::log(Log::kError, "onApkDownloadProcess: digests that are no MD5, nothing fetched");
        return 0;
    }
    const std::string text = eng::FileUtils::getInstance().getStringFromFile(kCacheDownloadCfg);
    // The config's section overrides the network type and the retry count. Without it the patch is
    // sent with network type 0, the package with 1, and each with 3 retries.
    auto ask = [&text](const char* section, int network, const std::string& url, const std::string& name) {
        callJava(kPatchHelperClass, "downloadCacheFile",
                 {{"param_fileurl", url},
                  {"param_md5filename", name},
                  {"param_networktype", std::to_string(IniReader::getIntValueByData(section, "networktype",
                                                                                    text.c_str(), network))},
                  {"param_retrytimes",
                   std::to_string(IniReader::getIntValueByData(section, "retrytimes", text.c_str(), 3))}});
    };
    int asked = 0;
    if (type == 1 || type == 3) {
        ask("patch", 0, patchUrl, patchMd5 + ".patch");
        ++asked;
    }
    if (type == 2 || type == 3) {
        ask("apk", 1, packageUrl, newMd5 + ".apk");
        ++asked;
    }
    return asked;
}

namespace {

std::string javaText(const char* method, const std::string& file) {
    return CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(StartUpdates::kPatchHelperClass, method,
                                                                  {{"param_filename", file}}, nullptr);
}

// The local path of a file the Java downloader completed, or "".
std::string completedFile(const std::string& name) {
    // Java must name a path, the file must exist there, and Java must answer "1" for completed, so
    // a partly fetched file gives "".
    const std::string path = javaText("getDownloadFilePath", name);
    if (path.empty() || !eng::FileUtils::getInstance().isFileExist(path)) return "";
    return javaText("isFileDownloadCompleted", name) == "1" ? path : "";
}

}  // namespace

bool StartUpdates::fileMatchesDigest(const std::string& path, const std::string& md5) {
    return PackageInstall::fileMatchesDigest(path, md5);
}

// Tries the complete package first and the patch second. True means an install or a patch run was
// started, not that it succeeded. Starting either one stores "enablecacheapkinstall" as false, and
// later calls then return false for as long as it stays so.
bool StartUpdates::onCacheApkInstallProcess(int pkgUpdateType, const std::string& originMd5,
                                            const std::string& newMd5, const std::string& patchMd5) {
    auto& settings = eng::UserDefault::getInstance();
    if (pkgUpdateType == 0 || !settings.getBoolForKey("enablecacheapkinstall", true)) return false;
    if (newMd5.empty() && patchMd5.empty()) return false;
    if (isDigest(newMd5)) {
        const std::string path = completedFile(newMd5 + ".apk");
        if (!path.empty()) {
            // Over the stored bytes, as the installer reads them.
            if (fileMatchesDigest(path, newMd5)) {
                installApkJNI(path);
                settings.setBoolForKey("enablecacheapkinstall", false);
                return true;
            }
            Log::log(Log::kError, "onCacheApkInstallProcess: the fetched package does not match its digest");
        }
    }
    // Reached also when the full package is absent or fails its digest. All three digests are
    // needed: one names the patch file, one the package it applies to, one the expected result.
    if (isDigest(patchMd5) && isDigest(originMd5) && isDigest(newMd5) &&
        !completedFile(patchMd5 + ".patch").empty()) {
        const char* tip = GameText::getInstance()->getText("cacheapk_update_tip");
        LoadingUI::GetInstance()->lock("applyApkPatchFile", tip ? tip : "", 2000000);
        CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(
            kPatchHelperClass, "applyApkPatchFile",
            {{"param_patchfilename", patchMd5 + ".patch"},
             {"param_sourceapkmd5", originMd5},
             {"param_newapkmd5", newMd5}},
            [newMd5](const CPrjCommonJNIHelper::StringMap& answer) {
                // The answer may come when the loading UI no longer exists; the check keeps the
                // unlock from calling GetInstance then.
                if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock("applyApkPatchFile");
                auto result = answer.find("param_patchresult");
                // An answer without a result counts as a failure, like any value other than "0".
                if (result == answer.end() || result->second != "0") {
                    const char* fail = GameText::getInstance()->getText("cacheapk_update_fail_tip");
                    LoadingUI::GetInstance()->lock("applyApkPatchFile", fail ? fail : "", 3000);
                    return;
                }
                auto path = answer.find("param_newapkpath");
                if (path == answer.end() || path->second.empty()) return;
                // The patched package is installed only when it is the package the digest names.
                if (!fileMatchesDigest(path->second, newMd5)) {
                    Log::log(Log::kError, "applyApkPatchFile: the patched package does not match its digest");
                    return;
                }
                installApkJNI(path->second);
            });
        // Cleared once the patch run has been requested, whatever its result turns out to be.
        settings.setBoolForKey("enablecacheapkinstall", false);
        return true;
    }
    return false;
}

namespace {

// Turns a missing text into "", so the callers can pass the result on without a null check.
const char* text(const char* key) {
    const char* t = GameText::getInstance()->getText(key);
    return t ? t : "";
}

// Holds "file: cause" of the latest failed resource update. It is shared by the whole process and
// emptied when a new update starts.
std::string g_lastFailure;

// State of one resource update. It holds counted references to the downloader, the dialog and the
// screen, so the screen object lives at least as long as the run.
struct ResUpdateRun {
    eng::RefPtr<AssetsDownloader> downloader;
    eng::RefPtr<UpdateResUI> dialog;
    eng::RefPtr<eng::Node> screen;
    bool firstPass = true;
    bool secondPassDue = false;
    std::function<void(bool)> done;
    // The run keeps itself until it ends.
    std::shared_ptr<ResUpdateRun> self;

    void finish(bool ok) {
        // Moving self out ends the self-ownership, while the local keeps the object valid for the
        // rest of this function. The done callback comes last, when dialog and downloader are
        // already let go.
        auto keep = std::move(self);  // released once this step has returned
        if (dialog) dialog->removeFromParent();
        dialog = nullptr;
        // The downloader keeps itself until its worker has returned; its callbacks find no run then.
        downloader = nullptr;
        if (done) done(ok);
    }
    // The failure is recorded before finish, so the done callback can already read it through
    // lastFailure.
    void fail(const std::string& file, const std::string& cause) {
        g_lastFailure = file + ": " + cause;
        Log::log(Log::kError, "StartUpdates: the resource update failed at %s", g_lastFailure.c_str());
        TalkingDataHelper::getInstance()->reportCustomEvent("UpdateResFail", {{"fileUrl", file}});
        ToastUI::getInstance()->addMsg(text("game_update_fail"), eng::Vec2(0, 0), 42, eng::Color3B::WHITE);
        finish(false);
    }
};

}  // namespace

const std::string& StartUpdates::lastFailure() {
    return g_lastFailure;
}

// The first pass fetches one file, the address table; the second works from an MD5 list under the
// roots that table names. The done callback gets true after the second pass and false on a
// failure, which can happen before this function returns if the download cannot start.
void StartUpdates::updateRes(eng::Node* screen, std::function<void(bool ok)> done) {
    TalkingDataHelper::getInstance()->reportCustomEvent("UpdateRes", {});
    auto run = std::make_shared<ResUpdateRun>();
    run->screen = screen;
    run->done = std::move(done);
    run->downloader = AssetsDownloader::craete();
    AssetsDownloader* dl = run->downloader.get();
    ResManager* res = ResManager::getInstance();
    dl->m_urlRoot = res->getResRootUrl() + res->getVer2pathFilename();
    dl->m_fileName = res->getVer2pathFilename();
    dl->m_isAllZip = false;
    dl->m_isMd5List = false;
    dl->m_useComRoot = false;

    // The dialog is optional: if it cannot be created the update runs without it, which is why the
    // callbacks test it each time. It is added hidden and opened by the first file progress
    // report.
    if (UpdateResUI* dialog = UpdateResUI::create(UpdateResUI::UP_SENCE)) {
        dialog->setSwitchAnimType(UIBase::kNone);
        dialog->setTitle(text("game_update_getaddres"));
        dialog->setLText("0/1");
        dialog->setRText("0%");
        dialog->setProcessbar(0, false);
        dialog->setVisible(false);
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        dialog->setPosition(eng::Vec2(win.width / 2, win.height / 2));
        dialog->setTag(kDialogTag);
        if (screen) screen->addChild(dialog, kDialogZOrder);
        run->dialog = dialog;
    }
    // The run owns the downloader and the downloader stores these callbacks. Strong pointers in
    // them would close a cycle, and late calls would still find a run that has ended.
    std::weak_ptr<ResUpdateRun> weak = run;
    dl->m_fileProgressCallback = [weak](AssetsDownloader*, int filesDone, int filesTotal) {
        auto r = weak.lock();
        if (!r || !r->dialog) return;
        // A report of 0 of 12 opens the dialog and shows "0/12"; 0 of 0 changes only the text, so
        // an update with no files does not open it.
        if (filesDone == 0 && filesTotal > 0) {
            r->dialog->open();
            // The dialog takes the place of the screen's check-resources panel.
            if (eng::Node* alert =
                    NodeHelper::GetChildByNameRecursion(r->screen.get(), "Panel_checkresalert"))
                alert->setVisible(false);
        }
        // The bar shows the current file's progress, so it returns to zero with each file report.
        r->dialog->setLText(StringHelper::format("%d/%d", filesDone, filesTotal));
        r->dialog->setProcessbar(0, false);
    };
    dl->m_progressCallback = [weak](AssetsDownloader*, int64_t received, int64_t, int percent) {
        auto r = weak.lock();
        if (!r || !r->dialog) return;
        r->dialog->setRText(StringHelper::format("%d%%", percent));
        r->dialog->setProcessbar(static_cast<float>(percent), received > 0);
    };
    dl->m_endCallback = [weak](AssetsDownloader* d) {
        auto r = weak.lock();
        if (!r) return;
        if (r->firstPass) {
            // Clearing the flag makes the next end report count as the end of the whole update.
            r->firstPass = false;
            if (r->dialog) {
                r->dialog->setTitle(text("game_update_hint1"));
                r->dialog->setLText("0/?");
                r->dialog->setRText("0%");
            }
            ResManager* rm = ResManager::getInstance();
            // The address table just fetched has been read again on its arrival (and the writable
            // folder moved with its version): it names the folders of the second pass. Reading it
            // once more here would miss it after such a move. A row it refuses fails the update as
            // an unreadable file would.
            if (rm->isAddressRowRefused()) {
                r->fail(d->m_urlRoot, "refused address table row");
                return;
            }
            // The same downloader is set up again for the second pass: list mode, no single file
            // name, and the config and common roots in place of the first URL.
            d->m_isMd5List = true;
            d->m_useComRoot = true;
            d->m_fileName.clear();
            d->m_urlRoot = rm->getCfgUptUrl();
            d->m_comResRoot = rm->getComUptUrl();
            // The worker reports its end before it returns: the second pass starts once it has
            // (the finish callback), however long that takes.
            r->secondPassDue = true;
            return;
        }
        TalkingDataHelper::getInstance()->reportCustomEvent("UpdateResSuccess", {});
        r->finish(true);
    };
    dl->m_errorCallback = [weak](AssetsDownloader* d, const std::string& url) {
        if (auto r = weak.lock()) r->fail(url, d->lastErrorCause());
    };
    // Runs after each pass, but only the first leaves secondPassDue set. The flag is cleared
    // before the restart, so the end of the second pass does not start a third. After a failure
    // the weak pointer finds no run and nothing is started.
    dl->m_finishCallback = [weak](AssetsDownloader* d) {
        auto r = weak.lock();
        if (!r || !r->secondPassDue) return;
        r->secondPassDue = false;
        if (!d->startDownload()) r->fail(d->m_urlRoot, "the second pass could not start");
    };
    // From here the run outlives this function; without it the last strong pointer would go on
    // return and the callbacks would find nothing.
    run->self = run;
    // Emptied before the start, because a start that fails at once records its own cause here.
    g_lastFailure.clear();
    if (!dl->startDownload()) run->fail(dl->m_urlRoot, "the update could not start");
}
