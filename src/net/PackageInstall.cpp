/*
 * Guards the installer with two digest checks: start tests the form of the announced digest before
 * any download, and the end callback hashes the stored file afterwards. GameUpdater does the
 * fetching in between and holds the callback, so the outcome arrives there and not in start's
 * return value. Both checks fail towards the browser.
 */
#include "net/PackageInstall.h"

#include <utility>

#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/JniHelper.h"
#include "core/Log.h"
#include "engine/FileUtils.h"
#include "net/GameUpdater.h"

namespace {

// Folds only A to F, which is enough for text that has passed isDigest: "9AF" becomes "9af".
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

bool PackageInstall::isDigest(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool PackageInstall::fileMatchesDigest(const std::string& path, const std::string& md5) {
    if (!isDigest(md5)) return false;
    std::string bytes;
    if (!eng::FileUtils::getInstance().readRawFile(path, bytes)) return false;
    char hex[33] = {};
    FileHelper::CalcFileMd5(bytes.data(), static_cast<unsigned long>(bytes.size()), nullptr, hex);
    return std::string(hex, 32) == lower(md5);
}

PackageInstall::Result PackageInstall::start(const std::string& url, const std::string& path,
                                             const std::string& digest, Done done) {
    if (!isDigest(digest)) {
        Log::log(Log::kWarn, "PackageInstall: no digest announced for the package, opened in the browser");
        DM::DeviceManager::getInstance()->openUrl(url);
        return kBrowser;
    }
    GameUpdater* updater = GameUpdater::getInstance();
    // Tested before setEndCallback, so that the running download keeps the callback it is to
    // report to.
    if (updater->isRunning()) {
        Log::log(Log::kWarn, "PackageInstall: a package download is running already");
        return kRefused;
    }
    updater->setEndCallback(
        [digest, done = std::move(done)](bool ok, const std::string& file, const std::string& address) {
            // A failed download is not hashed, because ok is tested first.
            const bool matches = ok && fileMatchesDigest(file, digest);
            if (matches) {
                installApkJNI(file);
            } else {
                if (ok)
                    Log::log(Log::kWarn, "PackageInstall: the downloaded package does not match its digest");
                DM::DeviceManager::getInstance()->openUrl(address);
            }
            if (done) done(matches);
        });
    updater->downloadAndUpdateGame(url, path);
    return kStarted;
}
