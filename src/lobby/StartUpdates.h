// What the start screen asks of the Java side at every login: the native-library patch of
// "config/sopatch/so_patch_cfg.ini" and the game plug-ins listed in "plugin/GamePluginCfg.ini".
// Names from these downloadable tables must be plain relative paths, and a patch goes out only with
// both digests its table gives (the Java side checks the library against them).
#pragma once

#include <functional>
#include <string>

namespace eng {
class Node;
}

class StartUpdates {
public:
    static constexpr const char* kPatchHelperClass = "com/patch/utils/JniPatchHelper";
    static constexpr const char* kJniHelperClass = "com/Brenlow/Velkora/JniHelper";
    static constexpr const char* kSoPatchCfg = "config/sopatch/so_patch_cfg.ini";
    static constexpr const char* kGamePluginCfg = "plugin/GamePluginCfg.ini";
    // A plug-in count above this is a broken table.
    static constexpr int kMaxPlugins = 64;

    static void checkGameSoPatchStatus();
    static void disableGameSoPatch();
    // Returns the number of plug-ins asked for.
    static int loadGamePlugins();

    static constexpr const char* kCacheDownloadCfg = "config/CacheDownloadCfg.ini";
    // Background downloads of a package patch (type 1 or 3) and of the whole package (2 or 3), patch
    // first. Nothing without a type, an address or a digest, or with a digest that is not hex.
    // Returns the number of downloads asked for.
    static int onApkDownloadProcess(int type, const std::string& patchUrl, const std::string& packageUrl,
                                    const std::string& newMd5, const std::string& patchMd5);
    // A package or patch fetched in the background, used when the player accepts an update: the whole
    // package first (installed only when its bytes match the new package's digest), else the patch
    // (applied by the Java side against both package digests). True when one was started; the caller
    // then returns to the first state.
    static bool onCacheApkInstallProcess(int pkgUpdateType, const std::string& originMd5,
                                         const std::string& newMd5, const std::string& patchMd5);
    static bool isDigest(const std::string& text);
    // Whether the file's stored bytes hash to the digest (any case).
    static bool fileMatchesDigest(const std::string& path, const std::string& md5);

    static constexpr int kDialogTag = 256;
    static constexpr int kDialogZOrder = 108;
    // The resource update before a login, in two passes: the address table of this app version
    // ("ver2path"), then the MD5 lists of the folders it names. The progress dialog opens on the
    // screen once there is something to fetch. done(true) after the second pass, done(false) after
    // the first failure (the files fetched so far stay, each one replaced whole). A pass starts once
    // the previous pass's worker has returned; a start that is refused fails the update.
    static void updateRes(eng::Node* screen, std::function<void(bool ok)> done);
    // The last update's failure as "file: cause" (an HTTP status, a time-out, a digest mismatch, a
    // refused row or line); "" after a success or before any update.
    static const std::string& lastFailure();
};
