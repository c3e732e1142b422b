// The start screen: the first scene and the scene every logout returns to. It finds the game
// gateway through the server-address directory (its entries tried in order, each its number of
// times), logs the player in by the kind the build offers, and leaves the rest to the server's warp
// to the hall. Everything hangs on its state: 0 idle (the start button, or the account dialog in
// builds without a login plug-in), 1 resource update, 2 logging in (with a time limit), 3 package
// update. Every failure ends in state 0 with the loading lock "user_account_login" released.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"

namespace eng::ui {
class Widget;
class Text;
}  // namespace eng::ui

class MainMenuScene : public eng::Scene {
public:
    enum Status { kIdle = 0, kUpdateRes = 1, kLogin = 2, kUpdateGame = 3 };

    struct AddressInfo {
        std::string url;
        int retries = 0;
    };

    static constexpr int kLoginTimeoutTag = 256;
    static constexpr int kPackageDialogTag = 256;
    static constexpr int kMessageBoxTag = 129;
    static constexpr int kVersionTapsForDebug = 20;
    static constexpr const char* kLoginLock = "user_account_login";
    static constexpr const char* kAddressFile = "config/ServerAddress.csv";
    static constexpr const char* kDirectQueryKey = "sDirectQueryHttp";
    static constexpr const char* kReleaseDirectory = "http://svraddr.hallcore.example/svraddr?ver=2[BUYU]";

    static MainMenuScene* create();
    // The start screen's layouts of every build type, below the resource root.
    static std::vector<std::string> startLayouts();
    MainMenuScene();
    ~MainMenuScene() override;
    bool init() override;
    std::string getDescription() const override { return "MainMenuScene"; }
    void onEnter() override;
    void onExit() override;

    void setStatus(int status);
    int getStatus() const { return m_status; }

    // ---- directory ----
    void loadAddressInfo();
    // continuation: run instead of applying the answer (may be empty); reset: from the first entry.
    void queryAddress(std::function<void()> continuation, bool reset);
    void onQueryAddressSuccess(const std::string& json);

    // What the address directory answers, read from its JSON text (every member a string; a missing
    // or non-string member reads as "").
    struct DirectoryAnswer {
        std::string code;  // "ret_code"
        std::string desc;  // "ret_desc"
        std::string host, port;
        bool gatewayUsable = false;  // a host and a port of 1 to 65535 in plain digits
        std::string resRoot;         // "client_res_root", trimmed
        std::string loginAddr, buyuAddr, directIp, directPort;
        std::vector<std::pair<std::string, std::string>> functionControls;  // "func_ctl"
        bool packageOffered = false;  // "pkg_update_type" given and not "0"
        int pkgUpdateType = 0;
        std::string incOriginMd5, incNewMd5, incPatchMd5, incUpdateAddr, pkgUpdateAddr;
        bool hasPkgAddrType = false;  // "ret_pkg_addr_type" given as a string
        std::string pkgAddrType;
    };
    // A directory answer above this size is refused unread.
    static constexpr size_t kMaxDirectoryAnswer = 256 * 1024;
    // False for a text that is too long, not JSON or not an object (parsed without recursion, so
    // no nesting depth can exhaust the stack).
    static bool readDirectoryAnswer(const std::string& json, DirectoryAnswer& out);
    const std::vector<AddressInfo>& getAddressList() const { return m_addressList; }
    const std::vector<std::string>& getBuiltinAddresses() const { return m_builtinAddresses; }
    // The debug chooser picks built-in entry i as the only directory entry.
    void chooseBuiltinAddress(size_t index);
    const std::string& getDirectoryJson() const { return m_directoryJson; }

    // ---- login ----
    void guestLogin();
    void login();
    void OnLoginProcess(int code, const std::string& message);

    void setStartGameBtnEnable(bool enable);
    void hideLoadingUi();
    void popMsg(const std::string& text);

    // ---- updates ----
    void updateRes();
    void showCheckResAlert();
    void hideCheckResAlert();
    void updateGame();
    const std::string& getUpdateUrl() const { return m_updateUrl; }
    const std::string& getUpdateDesc() const { return m_updateDesc; }
    int getUpdateMode() const { return m_updateMode; }
    const std::string& getPkgAddrType() const { return m_pkgAddrType; }
    int getPkgUpdateType() const { return m_pkgUpdateType; }
    void onAloginResult(const CSProto::CMD_ALOGINSC& answer);
    // The package-update box's buttons (the update choice downloads the package).
    void onUpdateBoxButton(int button);

    eng::ui::Widget* getRootWidget() const { return m_rootWidget; }

    // ---- process-wide choices (the runner's options, tests) ----
    // A directory that replaces every other entry ("" restores the normal list).
    static void setDirectoryOverride(const std::string& url);
    static const std::string& getDirectoryOverride();
    // The built-in directory URLs of a release build (each may carry a "[label]").
    static void setReleaseDirectories(std::vector<std::string> urls);
    static void resetForTest();

private:
    void initUI();
    void initShine();
    void initMsg();
    void showEnterAnims();
    void initDebugChooser();
    void onAddressAnswer(const std::function<void()>& continuation, bool ok, const std::string& answerText,
                         const std::string& error);
    void armLoginTimeout();
    void startPluginLogin(const std::string& pluginName);

    eng::ui::Widget* m_rootWidget = nullptr;
    std::vector<std::string> m_builtinAddresses;
    int m_status = kIdle;
    std::string m_updateUrl;
    std::string m_updateDesc;
    int m_updateMode = 0;
    std::string m_pkgAddrType;
    std::vector<AddressInfo> m_addressList;
    unsigned m_addressIndex = 0;
    int m_addressTries = 0;
    uint64_t m_queryId = 0;  // the running query; an answer of an earlier one is dropped
    bool m_firstResPass = false;
    std::string m_incNewPkgMd5;
    std::string m_incOrginPkgMd5;
    std::string m_incPatchPkgMd5;
    int m_pkgUpdateType = 0;
    std::string m_directoryJson;
    eng::ListenerId m_downloadEndListener = eng::kNoListener;
    eng::ListenerId m_connectFailListener = eng::kNoListener;
    eng::ui::Text* m_debugChooser = nullptr;
    size_t m_debugChoice = 0;
    MsgDispatcher::Callback m_onAlogin;
    // Cleared when the scene goes, so late HTTP answers find it gone.
    std::shared_ptr<bool> m_alive;
};
