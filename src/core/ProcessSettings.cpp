/*
 * Reads the UI build type, sets up where resource files are looked up and chooses the design
 * resolution from the frame's shape. The lookup hook installed by setupFileLookup reads the suffix
 * at each call, so a later setChannelSuffix takes effect without installing it again. The suffix
 * is guarded by a mutex and the clipping flag is atomic, while the UI globals are plain variables
 * without a lock.
 */
#include "core/ProcessSettings.h"

#include <atomic>
#include <mutex>

#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/IniReader.h"
#include "core/StringHelper.h"
#include "core/TC_Tea.h"
#include "engine/ui/ListView.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/UserDefault.h"

int BuildGameUiType = 5;
int BuildGameUiVersion = 5;
int CurrentGameUiType = 5;
bool IsBuyuVersion = false;
bool s_isInBuyu = false;

namespace {
std::mutex g_suffixMutex;
std::string g_channelSuffix;
std::atomic<bool> g_listViewClipping{true};
}  // namespace

void loadBuildConfig() {
    BuildGameUiType = IniReader::getIntValue("uitype", "build", kBuildTypeFile, 0);
    // The build type just read is the fallback, so it must be read first: build 3 without a
    // version entry gives version 3.
    BuildGameUiVersion = IniReader::getIntValue("uitype", "version", kBuildTypeFile, BuildGameUiType);
    CurrentGameUiType = BuildGameUiType;
    IsBuyuVersion = IniReader::getIntValue("uitype", "buyu", kBuildTypeFile, 0) == 1;
}

std::string channelVariantName(const std::string& name) {
    std::string suffix = getChannelSuffix();
    if (suffix.empty()) return {};
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    // With suffix "_channelxx3", "a/b.png" becomes "a/b_channelxx3.png".
    return name.substr(0, dot) + suffix + name.substr(dot);
}

void setChannelSuffix(const std::string& suffix) {
    {
        std::lock_guard<std::mutex> lock(g_suffixMutex);
        g_channelSuffix = suffix;
    }
    // Entries cached under the old suffix must not outlive it. The lock is released first because
    // std::mutex is not recursive, and a lookup reading the suffix from here would block.
    eng::FileUtils::getInstance().purgeCachedEntries();
}

std::string getChannelSuffix() {
    std::lock_guard<std::mutex> lock(g_suffixMutex);
    return g_channelSuffix;
}

void setupFileLookup() {
    auto& files = eng::FileUtils::getInstance();
    auto* dm = DM::DeviceManager::getInstance();
    int resVersion = eng::UserDefault::getInstance().getIntegerForKey("iResVersion", 0);
    // Must come before getWritablePath(true), whose result depends on it; app version 12 and
    // resource version 3 give "12_3".
    files.setWritableSubFolder(std::to_string(dm->getAppVersionCode()) + "_" + std::to_string(resVersion));

    std::string root = files.getWritablePath(false);
    std::string versioned = files.getWritablePath(true);
    // An empty writable root (no files folder from the Java side) has no folders to make.
    if (!root.empty()) {
        FileHelper::CreateFolderIfNotExist(root + "portait/");
        FileHelper::CreateFolderIfNotExist(root + "ori_res/");
        FileHelper::CreateFolderIfNotExist(versioned);
    }

    int payType = dm->getPayType();
    std::vector<std::string> paths{root + "portait/", versioned, root + "ori_res/"};
    for (const auto& p : files.getSearchPaths()) paths.push_back(p);
    files.setSearchPaths(paths);

    setChannelSuffix(StringHelper::format("_channelxx%d", payType));
    files.setVariantLookup([](const std::string& name) { return channelVariantName(name); });
    // Enciphered ("ept") resources are deciphered as they are read, from the first read on.
    TC_Tea::installFileDecipher();
}

void setListViewClippingItemsDefault(bool on) {
    g_listViewClipping.store(on);
    // List views made from now on follow the switch.
    eng::ui::ListView::setDefaultClippingItemsEnabled(on);
}

bool getListViewClippingItemsDefault() {
    return g_listViewClipping.load();
}

void updateDesignResolutionSize(bool inFishing) {
    s_isInBuyu = inFishing;
    auto* director = eng::Director::getInstance();
    eng::Node* background = nullptr;
    if (eng::Node* top = director->getNotificationNode()) background = top->getChildByName("iphoneX_bg");
    const eng::Size& frame = director->getFrameSize();
    // A frame height of 0 gives ratio 0 and thus FIXED_WIDTH, avoiding the division. 720 x 1280 is
    // exactly 0.5625 and gets EXACT_FIT; 1080 x 2400 is 0.45 and gets FIXED_WIDTH.
    float ratio = frame.height > 0 ? frame.width / frame.height : 0.0f;
    auto policy = ratio >= 0.5625f ? eng::ResolutionPolicy::EXACT_FIT : eng::ResolutionPolicy::FIXED_WIDTH;
    if (inFishing)
        director->setDesignResolutionSize(450, 800, policy);
    else
        director->setDesignResolutionSize(640, 1136, policy);
    // The background is optional: without a notification node or that child, only the resolution
    // changes.
    if (background) background->setVisible(!inFishing);
}

float getDesignResolutionHeight() {
    return eng::Director::getInstance()->getDesignResolutionSize().height;
}
