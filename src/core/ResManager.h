// Which downloadable resources the client has: the client's resource version and update-server
// folders (the channel's row of the version-path file), and per game scene the resource folder and
// version it needs ("config/Res4scene.csv") against the version last downloaded (stored settings).
// Gives the download addresses and moves the writable sub-folder and the search paths when the
// resource version changes. Reloads its files when an update replaces them. Render thread only.
#pragma once

#include <map>
#include <string>

#include "engine/EventDispatcher.h"

class ResManager {
public:
    static constexpr const char* kSceneFile = "config/Res4scene.csv";
    static constexpr const char* kStoredPrefix = "sRes4Scene";

    struct Cfg {
        int sceneId = 0;
        std::string folder;
        std::string wantedVersion;  // "<app version code>:<scene version>"
        std::string storedVersion;  // "0:0" when never downloaded
    };
    struct AddressCfg {
        std::string channelFilter;
        int resVersion = 0;
        std::string resFolder;
        std::string cfgFolder;
        std::string comFolder;
    };

    static ResManager* getInstance();
    ~ResManager();

    std::string getVer2pathFilename();
    std::string getResUptUrl(int scene) const;
    std::string getCfgUptUrl() const;
    std::string getComUptUrl() const;
    bool needUptRes(int scene) const;
    void downloadSucc(int scene);
    bool hasRes(int) const { return true; }
    void reload();
    // False when the first row for this channel was refused (a version that is no number, or a
    // folder that is no plain relative path): nothing changes then, as without a matching row.
    bool loadAddressCfg(const std::string& file);
    void reloadAddressCfg();
    // Whether the last load of the address file refused its row (the update treats the file as
    // unreadable).
    bool isAddressRowRefused() const { return m_addressRowRefused; }
    void updateSearchPath();
    void clearSenceResFlag();

    void setResRootUrl(const std::string& url);
    const std::string& getResRootUrl() const { return m_resRootUrl; }
    const std::map<int, Cfg>& getCfgs() const { return m_cfgs; }
    const Cfg* getCfg(int scene) const;
    // Null until a row of the version-path file has been taken.
    const AddressCfg* getAddressCfg() const { return m_hasAddressCfg ? &m_addressCfg : nullptr; }

    // Empty tables, no address row or root, the file name built again, and the scene table read
    // again. Tests only.
    void resetForTest();

private:
    ResManager();
    void loadCfg();

    std::map<int, Cfg> m_cfgs;
    AddressCfg m_addressCfg;
    bool m_hasAddressCfg = false;
    bool m_addressRowRefused = false;
    std::string m_resRootUrl;
    std::string m_ver2pathFilename;
    eng::ListenerId m_reloadListener = eng::kNoListener;
};
