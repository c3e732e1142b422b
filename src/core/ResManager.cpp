/*
 * Tells whether a scene's resources are out of date by comparing two version texts, one built from
 * the scene table and one kept in the settings, and builds the addresses to fetch from. The
 * constructor subscribes to the update event and loads the scene table. The address row comes
 * separately through loadAddressCfg, and until a row is taken the addresses lack its folders. A
 * changed resource version resets the stored scene versions. updateSearchPath reads the version
 * that loadAddressCfg stored, so it has to run after it.
 */
#include "core/ResManager.h"

#include <algorithm>
#include <cstdlib>

#include "core/CsvTable.h"
#include "core/DebugHelper.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

// Appends part, with a "/" before it when the text so far is not empty and lacks one.
void appendPart(std::string& url, const std::string& part) {
    if (!url.empty() && url.back() != '/') url += '/';
    url += part;
}

// The result ends in "/" unless everything is empty, so a file name can follow directly. Root "r"
// with the parts "a" and "" gives "r/a/": the empty part adds no second slash.
std::string joinUrl(const std::string& root, std::initializer_list<const std::string*> parts) {
    std::string url = root;
    for (const std::string* part : parts) appendPart(url, *part);
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

// A resource version: decimal digits only (blanks around them aside), within an int.
bool parseVersion(std::string text, int& out) {
    StringHelper::Trim(text);
    // Nine digits at most keep atoi within an int, as ten could pass 2147483647. A sign is refused
    // too, so a version is never negative.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::atoi(text.c_str());
    return true;
}

// A folder of the update server: empty (the root itself) or a plain relative path.
bool isFolder(const std::string& text) {
    return text.empty() || FileHelper::IsSafeRelativePath(text);
}

std::string appVersionCode() {
    return std::to_string(DM::DeviceManager::getInstance()->getAppVersionCode());
}

}  // namespace

ResManager* ResManager::getInstance() {
    static ResManager instance;
    return &instance;
}

ResManager::ResManager() {
    // The lambda captures this, so the listener's id is kept for the destructor to remove it.
    m_reloadListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "update_file_succ", [this](eng::EventCustom& event) {
            const auto* files = event.get<std::vector<std::string>>();
            // front() on an empty list is undefined. Only the first name decides which table is
            // read again.
            if (!files || files->empty()) return;
            const std::string& first = files->front();
            if (first.find("Res4scene.csv") != std::string::npos)
                reload();
            else if (first.find(getVer2pathFilename()) != std::string::npos)
                reloadAddressCfg();
        });
    // Process-wide: kept across the engine's test resets.
    eng::EventDispatcher::getInstance().keepOnReset(m_reloadListener);
    loadCfg();
}

ResManager::~ResManager() {
    eng::EventDispatcher::getInstance().removeEventListener(m_reloadListener);
}

std::string ResManager::getVer2pathFilename() {
    // Built once and then reused: app version code 12 gives "ver2path/ver2path_12.csv".
    if (m_ver2pathFilename.empty()) m_ver2pathFilename = "ver2path/ver2path_" + appVersionCode() + ".csv";
    return m_ver2pathFilename;
}

void ResManager::loadCfg() {
    auto& settings = eng::UserDefault::getInstance();
    std::string code = appVersionCode();
    for (const auto& row : CsvTable::read(kSceneFile)) {
        if (row.size() < 3) continue;
        Cfg cfg;
        cfg.sceneId = std::atoi(row[0].c_str());
        cfg.folder = row[1];
        // With app version code 12 and scene version 7 this is "12:7". It differs from a stored
        // "11:7", so a new app version alone makes the scene count as out of date.
        cfg.wantedVersion = code + ":" + row[2];
        // The key uses the folder, not the scene id, so scenes with the same folder share one
        // stored version.
        cfg.storedVersion = settings.getStringForKey(kStoredPrefix + cfg.folder, "0:0");
        m_cfgs[cfg.sceneId] = cfg;
    }
}

void ResManager::reload() {
    // loadCfg only adds or overwrites entries, so scenes gone from the table must be dropped
    // first. Pointers handed out by getCfg are invalid after this.
    m_cfgs.clear();
    loadCfg();
}

const ResManager::Cfg* ResManager::getCfg(int scene) const {
    auto it = m_cfgs.find(scene);
    return it == m_cfgs.end() ? nullptr : &it->second;
}

bool ResManager::needUptRes(int scene) const {
    if (!DebugHelper::getInstance()->isUpdateRes()) return false;
    const Cfg* cfg = getCfg(scene);
    // An unknown scene needs no update. The texts are compared for difference, not order, so a
    // lower wanted version counts as well.
    return cfg && cfg->wantedVersion != cfg->storedVersion;
}

void ResManager::downloadSucc(int scene) {
    auto it = m_cfgs.find(scene);
    if (it == m_cfgs.end()) return;
    // Both copies change: needUptRes reads the one in memory, the next loadCfg the one in the
    // settings.
    it->second.storedVersion = it->second.wantedVersion;
    auto& settings = eng::UserDefault::getInstance();
    settings.setStringForKey(kStoredPrefix + it->second.folder, it->second.wantedVersion);
    settings.flush();
}

void ResManager::clearSenceResFlag() {
    auto& settings = eng::UserDefault::getInstance();
    for (auto& [id, cfg] : m_cfgs) {
        settings.setStringForKey(kStoredPrefix + cfg.folder, "0:0");
        cfg.storedVersion = "0:0";  // the table in memory follows at once
    }
    settings.flush();
}

bool ResManager::loadAddressCfg(const std::string& file) {
    int channel = std::atoi(DM::DeviceManager::getInstance()->getChannelId().c_str());
    auto& settings = eng::UserDefault::getInstance();
    m_addressRowRefused = false;
    for (const auto& row : CsvTable::read(file)) {
        // The first row that is long enough and fits the channel ends the loop, taken or refused.
        // Without one the current address stays and the result is true.
        if (row.size() < 5) continue;
        if (row[0] != "-1" && !StringHelper::IsMatching(channel, row[0])) continue;
        // The version names the writable sub-folder and the folders are joined into the download
        // addresses: a row that does not give them plainly is not taken.
        int version = 0;
        if (!parseVersion(row[1], version) || !isFolder(row[2]) || !isFolder(row[3]) || !isFolder(row[4])) {
            Log::log(Log::kError, "[ResManager] %s: the row for this channel is refused", file.c_str());
            m_addressRowRefused = true;
            return false;
        }
        AddressCfg cfg{row[0], version, row[2], row[3], row[4]};
        // Versions from parseVersion are not negative, so with nothing stored yet the -1 differs
        // from any of them and the scene versions are reset.
        int old = settings.getIntegerForKey("iResVersion", -1);
        settings.setIntegerForKey("iResVersion", cfg.resVersion);
        settings.flush();
        if (old != cfg.resVersion) clearSenceResFlag();
        m_addressCfg = cfg;
        m_hasAddressCfg = true;
        return true;
    }
    return true;
}

void ResManager::reloadAddressCfg() {
    // This comes first because the sub-folder is named after the version it stores. After a
    // refused row the earlier version is used again.
    loadAddressCfg(getVer2pathFilename());
    updateSearchPath();
}

void ResManager::updateSearchPath() {
    auto& files = eng::FileUtils::getInstance();
    // Read before the sub-folder changes, because this old path finds the search entry to swap.
    // The new path takes the same position, which keeps the search order.
    std::string current = files.getWritablePath(true);
    std::vector<std::string> paths = files.getSearchPaths();
    auto it = std::find(paths.begin(), paths.end(), current);
    if (it == paths.end()) return;
    int resVersion = eng::UserDefault::getInstance().getIntegerForKey("iResVersion", 0);
    // App version code 12 and resource version 34 give "12_34".
    files.setWritableSubFolder(appVersionCode() + "_" + std::to_string(resVersion));
    std::string moved = files.getWritablePath(true);
    *it = moved;
    FileHelper::CreateFolderIfNotExist(moved);
    files.setSearchPaths(paths);
    files.purgeCachedEntries();
}

void ResManager::setResRootUrl(const std::string& url) {
    m_resRootUrl = url;
    // joinUrl does not trim, so blanks around the root would end up inside the addresses.
    StringHelper::Trim(m_resRootUrl);
}

std::string ResManager::getResUptUrl(int scene) const {
    const Cfg* cfg = getCfg(scene);
    // Root "r", resource folder "res" and scene folder "s1" give "r/res/s1/". An unknown scene
    // gets "r/res/".
    if (cfg) return joinUrl(m_resRootUrl, {&m_addressCfg.resFolder, &cfg->folder});
    return joinUrl(m_resRootUrl, {&m_addressCfg.resFolder});
}

std::string ResManager::getCfgUptUrl() const {
    return joinUrl(m_resRootUrl, {&m_addressCfg.cfgFolder});
}

std::string ResManager::getComUptUrl() const {
    return joinUrl(m_resRootUrl, {&m_addressCfg.comFolder});
}

void ResManager::resetForTest() {
    m_cfgs.clear();
    m_addressCfg = AddressCfg{};
    m_hasAddressCfg = false;
    m_addressRowRefused = false;
    m_resRootUrl.clear();
    m_ver2pathFilename.clear();
    // The settings are not cleared, so the scenes get back the stored versions found there.
    loadCfg();
}
