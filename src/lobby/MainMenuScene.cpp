/*
 * Runs the start screen as a small state machine. A press on start posts the device's facts to the
 * directory addresses in turn until one gives a readable answer, which leads to a login, an update
 * offer or a message. Login passes through an optional plug-in with its account request and an
 * optional resource update before the gateway login message is sent; the dispatcher brings back
 * the result. Status changes go through setStatus, and callbacks that may outlive the scene check
 * a weak copy of m_alive before they touch it.
 */
#include "lobby/MainMenuScene.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <rapidjson/document.h>

#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/DeviceManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/JniHelper.h"
#include "core/Log.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ResManager.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "core/TalkingDataHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonRead.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "lobby/AccountSystemProtocol.h"
#include "lobby/AccountSystemUi.h"
#include "lobby/AccountSystemUiYSDK.h"
#include "lobby/LobbyUi.h"
#include "lobby/StartUpdates.h"
#include "net/CHttpHelper.h"
#include "net/GameUpdater.h"
#include "net/MsgHelper.h"
#include "net/PackageInstall.h"
#include "proto/KConnectProto.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"
#include "ui/UpdateResUI.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kAloginAnswer = 200;
constexpr int kProtoVersion = 34;
// Counts all attempts at an address, not extra ones: with 3, the third failure moves on to the
// next address.
constexpr int kDefaultRetries = 3;
constexpr const char* kStartLayout = "MainMenuUi_1_new.csb";

// These three live outside the scene, so an override, a replaced release list and the tap count
// survive when the start screen is destroyed and created again.
std::string s_directoryOverride;
std::vector<std::string> s_releaseDirectories{MainMenuScene::kReleaseDirectory};
int s_versionTaps = 0;

std::string text(const char* key) {
    const char* t = GameText::getInstance()->getText(key);
    return t ? t : "";
}

void report(const std::string& name, const TalkingDataHelper::Params& params = {}) {
    TalkingDataHelper::getInstance()->reportCustomEvent(name, params);
}

std::string cutLabel(const std::string& url) {
    return url.substr(0, url.find('['));
}

// A string member of an object, "" when absent or not a string.
std::string member(const rapidjson::Value& doc, const char* key) {
    // The order of the tests matters: RapidJSON's operator[] may only be used on an object that
    // has the member, and GetString only on a string.
    if (!doc.IsObject() || !doc.HasMember(key) || !doc[key].IsString()) return "";
    return std::string(doc[key].GetString(), doc[key].GetStringLength());
}

bool hasMember(const rapidjson::Value& doc, const char* key) {
    return doc.IsObject() && doc.HasMember(key);
}

// A port of 1 to 65535 written in plain digits.
bool validPort(const std::string& port) {
    // Five characters at most keep the number far inside the range of int, so atoi cannot
    // overflow; "70000" passes here and is refused by the range test below.
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    int value = std::atoi(port.c_str());
    return value >= 1 && value <= 65535;
}

// Each path returned here is also listed in startLayouts, so a new build type needs its layout
// added in both places.
std::string layoutForBuild() {
    switch (BuildGameUiType) {
        case 5:
            return "publish/MainMenuUi05.csb";
        case 1:
            return "publish/MainMenuUi01.csb";
        case 2:
            return "publish/MainMenuUi02.csb";
        case 3:
            return "publish/MainMenuUi03.csb";
        default:
            return "publish/MainMenuUi_1_new.csb";
    }
}
}  // namespace

std::vector<std::string> MainMenuScene::startLayouts() {
    return {"publish/MainMenuUi05.csb", "publish/MainMenuUi01.csb", "publish/MainMenuUi02.csb",
            "publish/MainMenuUi03.csb", "publish/MainMenuUi_1_new.csb"};
}

void MainMenuScene::setDirectoryOverride(const std::string& url) {
    s_directoryOverride = url;
}

const std::string& MainMenuScene::getDirectoryOverride() {
    return s_directoryOverride;
}

// Takes effect for the next scene constructed, since the constructor copies the list. Only a list
// of exactly one address is added to the query list by loadAddressInfo.
void MainMenuScene::setReleaseDirectories(std::vector<std::string> urls) {
    s_releaseDirectories = std::move(urls);
}

void MainMenuScene::resetForTest() {
    s_directoryOverride.clear();
    s_releaseDirectories = {kReleaseDirectory};
    s_versionTaps = 0;
}

MainMenuScene* MainMenuScene::create() {
    return eng::createRef<MainMenuScene>();
}

MainMenuScene::MainMenuScene() : m_alive(std::make_shared<bool>(true)) {
    auto* director = eng::Director::getInstance();
    // The notification node belongs to the director and outlives this scene, so it is built only
    // when none is set; a later start screen finds it and leaves it alone.
    if (!director->getNotificationNode()) {
        eng::Node* top = eng::Node::create();
        if (top) {
            const eng::Size win = director->getWinSize();
            top->setContentSize(win);
            top->setAnchorPoint(eng::Vec2(0, 0));
            top->setPosition(eng::Vec2(0, 0));
            if (auto* bg = eng::ui::ImageView::create("publish/UI_new/iphoneX_bg.png")) {
                bg->setName("iphoneX_bg");
                bg->setPosition(eng::Vec2(win.width / 2, win.height / 2));
                top->addChild(bg);
            }
            // The node has no parent to pass onEnter down to it, so it is called by hand before
            // the director takes the node.
            top->onEnter();
            director->setNotificationNode(top);
        }
    }
    updateDesignResolutionSize(false);
    if (DebugHelper::getInstance()->isDebug()) {
        m_builtinAddresses = {
            "http://svraddr-dev.hallcore.example/dev_svraddr?ver=2[KF]",
            "http://svraddr-op.hallcore.example/svraddr?ver=2[YY]",
            "http://svraddr-op.hallcore.example/svraddr?ver=2&restype=pre_svraddr[YY]",
            kReleaseDirectory,
            "http://svraddr-test.hallcore.example/test_svraddr?ver=2[CS]",
            "http://svraddr-dev.hallcore.example/dev_svraddr?ver=2[KF]",
            "http://svraddr-dev1.hallcore.example/dev_svraddr?ver=2[KF1]",
            "http://svraddr-test.hallcore.example/test_svraddr?ver=2[CS]",
        };
    } else {
        m_builtinAddresses = s_releaseDirectories;
    }
    // Must come after m_builtinAddresses is filled, because a single built-in address is merged
    // into the query list here. The debug addresses read next replace the built-in list too late
    // for that merge and reach the queries only through the debug chooser.
    loadAddressInfo();
    const std::string debugAddresses = DebugHelper::getInstance()->getServerAddress();
    if (debugAddresses.size() > 4) {
        std::vector<std::string> list;
        for (const std::string& line : StringHelper::Split(debugAddresses, "\n"))
            if (line.rfind("http://", 0) == 0) list.push_back(line);
        m_builtinAddresses = list;
    }
    auto* events = director->getEventDispatcher();
    // The listeners hold a weak pointer, which does not keep the flag alive: it expires together
    // with the scene, and the callback then returns before using this.
    std::weak_ptr<bool> alive = m_alive;
    m_downloadEndListener = events->addCustomEventListener("download_end", [this, alive](eng::EventCustom&) {
        // A download may end while the player is already doing something else; only a scene still
        // in the update state goes back to idle and drops its progress dialog.
        if (alive.expired() || m_status != kUpdateGame) return;
        setStatus(kIdle);
        removeChildByTag(kPackageDialogTag);
    });
    m_connectFailListener = events->addCustomEventListener("connect_fail", [this, alive](eng::EventCustom&) {
        if (!alive.expired()) hideLoadingUi();
    });
    const std::string debugPath = DebugHelper::getInstance()->getDebugResourcePath();
    if (!debugPath.empty()) {
        auto& files = eng::FileUtils::getInstance();
        std::vector<std::string> paths = files.getSearchPaths();
        if (!paths.empty()) {
            // Placed first, so a file in the debug folder hides the packaged file of the same
            // name. With no search paths set, the debug folder is not added.
            paths.insert(paths.begin(), debugPath);
            files.setSearchPaths(paths);
        }
    }
}

MainMenuScene::~MainMenuScene() {
    *m_alive = false;
    // The dispatcher was given the address of the member m_onAlogin, so the observer has to be
    // gone before that member is destroyed.
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    events->removeEventListener(m_downloadEndListener);
    events->removeEventListener(m_connectFailListener);
}

bool MainMenuScene::init() {
    // The widget tree comes first because the steps after it look up their nodes in it.
    // setStatus(kIdle) comes last, since it sets the start button or brings up an account chooser.
    if (!Scene::init()) return false;
    setName("MainMenuScene");
    m_rootWidget = NodeHelper::CreateWidgetFromFile((layoutForBuild()).c_str());
    if (m_rootWidget) {
        const float winHeight = eng::Director::getInstance()->getWinSize().height;
        // Centres the layout vertically: in a window 1400 high, a layout of 1280 sits at y = 60. A
        // layout taller than the window gets a negative y and is cut equally at both ends.
        m_rootWidget->setPosition(eng::Vec2(0, (winHeight - m_rootWidget->getContentSize().height) / 2));
        addChild(m_rootWidget);
    } else {
        Log::log(4, "MainMenuScene: layout %s missing", layoutForBuild().c_str());
    }
    initUI();
    initShine();
    initMsg();
    if (BuildGameUiType != 1 && BuildGameUiType != 2) showEnterAnims();
    setStatus(kIdle);
    return true;
}

void MainMenuScene::initUI() {
    if (auto* start = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Button_startgame")) {
        start->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) guestLogin();
        });
    }
    // The lookup name has to match the node name in the layout file letter for letter.
    if (auto* service = NodeHelper::find<eng::ui::Text>(m_rootWidget, "Label_servive"))
        service->setString(text("mainmenu_servive"));
    if (DebugHelper::getInstance()->isDebug() && !m_builtinAddresses.empty()) initDebugChooser();
    const std::string version = DM::DeviceManager::getInstance()->getAppVersion();
    if (auto* label = eng::ui::Text::create(version, "", 18)) {
        label->setName("Label_version");
        label->setAnchorPoint(eng::Vec2(1, 0));
        // The label is a child of the centred layout, so the layout's offset is taken back to
        // reach the window's bottom edge: with the layout at y = 60, the label is placed at -60.
        const float y = m_rootWidget ? -m_rootWidget->getPositionY() : 0.f;
        label->setPosition(eng::Vec2(eng::Director::getInstance()->getWinSize().width, y));
        label->setLocalZOrder(10);
        label->setTouchEnabled(true);
        label->addTouchEventListener([label, version](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED) return;
            ++s_versionTaps;
            // The count is never set back after a hit, so each multiple of kVersionTapsForDebug
            // switches logging on and a tap that is not a multiple switches it off and restores
            // the version text.
            if (s_versionTaps % kVersionTapsForDebug == 0) {
                label->setString("debug");
                Log::setLogState(true);
            } else {
                label->setString(version);
                Log::setLogState(false);
            }
        });
        if (m_rootWidget)
            m_rootWidget->addChild(label);
        else
            addChild(label);
    }
}

void MainMenuScene::initDebugChooser() {
    m_debugChooser = eng::ui::Text::create("", "", 25);
    // Without a layout the chooser is not shown, and the query list built by loadAddressInfo stays
    // in force.
    if (!m_debugChooser || !m_rootWidget) return;
    m_debugChooser->setName("Label_debugaddress");
    m_debugChooser->setAnchorPoint(eng::Vec2(0.5f, 1.f));
    m_debugChooser->setPosition(eng::Vec2(320, m_rootWidget->getContentSize().height));
    m_debugChooser->setLocalZOrder(10);
    m_debugChooser->setTouchEnabled(true);
    // Each tap moves to the next address and wraps around: with eight addresses, choice 7 is
    // followed by (7 + 1) % 8 = 0.
    m_debugChooser->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED && !m_builtinAddresses.empty())
            chooseBuiltinAddress((m_debugChoice + 1) % m_builtinAddresses.size());
    });
    m_rootWidget->addChild(m_debugChooser);
    // Selecting the first entry also replaces the query list, so once the chooser exists, the
    // addresses from the file, the override and the stored direct address are not used.
    chooseBuiltinAddress(0);
}

void MainMenuScene::chooseBuiltinAddress(size_t index) {
    if (index >= m_builtinAddresses.size()) return;
    m_debugChoice = index;
    if (m_debugChooser) m_debugChooser->setString(m_builtinAddresses[index]);
    // The list is cut down to the chosen address alone, so a failing choice is reported to the
    // player and not hidden by a fallback to another server.
    m_addressList.clear();
    m_addressList.push_back({cutLabel(m_builtinAddresses[index]), kDefaultRetries});
    // A query running over the old list is over: its answers are dropped.
    ++m_queryId;
    m_addressIndex = 0;
    m_addressTries = 0;
}

void MainMenuScene::initShine() {
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_shine");
    auto* mask = dynamic_cast<eng::ui::ImageView*>(NodeHelper::GetChildByNameRecursion(panel, "Image_mask"));
    if (!panel || !mask) return;
    eng::Sprite* stencil = eng::Sprite::create(mask->getFileName());
    if (!stencil) return;
    // The mask's placement is copied before the mask is taken out of its parent, because removal
    // may release the last reference and destroy it.
    stencil->setPosition(mask->getPosition());
    stencil->setAnchorPoint(mask->getAnchorPoint());
    stencil->setScaleX(mask->getScaleX());
    stencil->setScaleY(mask->getScaleY());
    mask->removeFromParent();
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    if (!clip) return;
    clip->setAlphaThreshold(0.01f);
    // Works on a copy, since moving a child out changes the panel's own list during the loop.
    std::vector<eng::Node*> children = panel->getChildren();
    for (eng::Node* child : children) {
        // The extra reference keeps the child alive between leaving the panel and joining the
        // clip; passing false leaves its running actions in place. The clip holds its own
        // reference by the time release is called.
        child->retain();
        child->removeFromParentAndCleanup(false);
        clip->addChild(child);
        child->release();
    }
    panel->addChild(clip);
}

void MainMenuScene::initMsg() {
    // Kept in a member because the dispatcher receives its address; a local function object would
    // be gone when the answer arrives.
    m_onAlogin = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onAloginResult(packet.Body<CSProto::CMD_ALOGINSC>());
    };
    MsgDispatcher::getInstance()->addObserver(this, &m_onAlogin, kProcCommand, kAloginAnswer);
}

void MainMenuScene::showEnterAnims() {
    auto* timelines = eng::TimelineManager::getInstance();
    for (const char* name : {"splash_lightglow_a", "splash_bglight", "logoglow", "splash_lightglow_b",
                             "splash_fruit", "logo", "Animation0", "Animation1"}) {
        // Names that have no timeline are skipped, so an animation can be left out of the layout
        // without harm.
        if (timelines->getTimeline(kStartLayout, name)) timelines->playTimeline(kStartLayout, name);
    }
}

void MainMenuScene::onEnter() {
    Scene::onEnter();
    // Repeats the call made by init, so that a scene entered again also has a usable start button
    // or an open account chooser.
    setStartGameBtnEnable(true);
    eng::Audio::getInstance().playBackgroundMusic("music/com_bg1.mp3", true);
}

void MainMenuScene::onExit() {
    Scene::onExit();
    updateDesignResolutionSize(false);
    eng::Audio::getInstance().stopBackgroundMusic();
}

// ---- state ----

void MainMenuScene::setStatus(int status) {
    // Any change of status ends the login timeout first, so a timer armed for an earlier login
    // cannot fire during a later one; kLogin arms a new one below.
    stopActionByTag(kLoginTimeoutTag);
    m_status = status;
    switch (status) {
        case kIdle:
            setStartGameBtnEnable(true);
            hideLoadingUi();
            break;
        // updateRes reports back through its callback, which moves the status on to kLogin or back
        // to kIdle.
        case kUpdateRes:
            hideLoadingUi();
            updateRes();
            break;
        // The loading lock is not released here: it stays until the gateway's answer reaches
        // onAloginResult or the timeout sets kIdle.
        case kLogin:
            setStartGameBtnEnable(false);
            MsgHelper::SendLoginMsg();
            eng::UserDefault::getInstance().setBoolForKey("enablecacheapkinstall", true);
            StartUpdates::checkGameSoPatchStatus();
            StartUpdates::loadGamePlugins();
            armLoginTimeout();
            break;
        case kUpdateGame:
            hideLoadingUi();
            updateGame();
            break;
        default:
            break;
    }
}

void MainMenuScene::armLoginTimeout() {
    // The wait comes from the configuration, with ten seconds when "login_timeout" is not set.
    const int seconds = GameConfig::getInstance()->getIntValue("login_timeout", 10);
    auto* timeout = eng::Sequence::create(
        {eng::DelayTime::create(static_cast<float>(seconds)), eng::CallFunc::create([this] {
             // Checked again when the timer fires, because only a login still waiting may have its
             // connection closed.
             if (m_status != kLogin) return;
             Log::log(3, "MainMenuScene: login timed out");
             MsgDispatcher::getInstance()->closeConnect();
             setStatus(kIdle);
         })});
    if (!timeout) return;
    timeout->setTag(kLoginTimeoutTag);
    runAction(timeout);
}

void MainMenuScene::setStartGameBtnEnable(bool enable) {
    auto* button = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Button_startgame");
    if (!button) return;
    // The login plug-in decides what enabling means. With no plug-in the button is hidden and the
    // account window opens; with the YSDK one its chooser opens in the button's place; with others
    // the button itself is switched. A disable request leaves the YSDK case as it is.
    const std::string plugin = PluginLoader::getInstance()->getLoginPluginName();
    if (plugin.empty()) {
        button->setVisible(false);
        if (enable) AccountSystemUi::ShowAccountUi(AccountSystemUi::kLogin, "", this);
        return;
    }
    if (AccountSystemUiYSDK::IsYSDKAccountUi(plugin)) {
        if (enable) {
            AccountSystemUiYSDK::ShowAccountUi();
            button->setVisible(false);
        }
        return;
    }
    button->setBright(enable);
    button->setEnabled(enable);
    button->setVisible(enable);
}

void MainMenuScene::hideLoadingUi() {
    // Asks for an existing loading layer first, so that releasing the lock does not bring one into
    // being.
    if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock(kLoginLock);
}

void MainMenuScene::popMsg(const std::string& content) {
    std::weak_ptr<bool> alive = m_alive;
    // The status returns to idle only when the player answers the box, so the start button is not
    // offered again while the message is still open.
    MsgBoxUI::showCommonMessage(content, text("alert_title"), [this, alive](int) {
        if (!alive.expired()) setStatus(kIdle);
    });
    hideLoadingUi();
}

// ---- directory ----

void MainMenuScene::loadAddressInfo() {
    m_addressList.clear();
    // An override replaces all other sources, so neither the address file nor the stored direct
    // address is read.
    if (!s_directoryOverride.empty()) {
        m_addressList.push_back({s_directoryOverride, kDefaultRetries});
        return;
    }
    std::string file = eng::FileUtils::getInstance().getStringFromFile(kAddressFile);
    // Trimming the file and then each line copes with blank lines and carriage returns; lines
    // starting with "#" are comments.
    StringHelper::Trim(file);
    for (const std::string& raw : StringHelper::Split(file, "\n")) {
        std::string line = raw;
        StringHelper::Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t comma = line.find(',');
        if (comma == std::string::npos) {
            // No attempt count: tried like an entry of one attempt.
            m_addressList.push_back({line, 1});
            continue;
        }
        std::string url = line.substr(0, comma);
        std::string count = line.substr(comma + 1);
        StringHelper::Trim(url);
        StringHelper::Trim(count);
        m_addressList.push_back({url, std::atoi(count.c_str())});
    }
    // Only a single built-in address is merged, and only if the file does not name it already. The
    // longer debug list is left to the chooser, so that test servers are not queried in turn.
    if (m_builtinAddresses.size() == 1) {
        const std::string url = cutLabel(m_builtinAddresses[0]);
        bool listed = false;
        for (const AddressInfo& info : m_addressList) listed = listed || info.url == url;
        if (!listed) m_addressList.push_back({url, kDefaultRetries});
    }
    const std::string direct = eng::UserDefault::getInstance().getStringForKey(kDirectQueryKey, "");
    // Saved from an earlier successful answer and added last, so it is tried only after the other
    // addresses have failed.
    if (!direct.empty()) m_addressList.push_back({direct, kDefaultRetries});
}

// With a continuation, the query only fetches the account address for another request; with
// nullptr, it carries on to login or update. A retry passes reset as false to keep its place in
// the list and its query number.
void MainMenuScene::queryAddress(std::function<void()> continuation, bool reset) {
    if (reset) {
        // A new query supersedes one still waiting for its answer.
        ++m_queryId;
        m_addressIndex = 0;
        m_addressTries = 0;
    }
    report("QueryAddress");
    // Reached at once when the list is empty. "connect_fail" goes out before the message so that
    // listeners, this scene among them, can release their loading layers.
    if (m_addressIndex >= m_addressList.size()) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("connect_fail");
        popMsg(text("query_add_fail_alert"));
        return;
    }
    DM::DeviceManager* device = DM::DeviceManager::getInstance();
    CHttpHelper::Form form{
        {"os_type", "android"},
        {"oss_channel", device->getChannelId()},
        {"client_version", std::to_string(device->getAppVersionCode())},
        {"mobile_type", device->getModelName()},
        {"client_spectype", std::to_string(device->getPayType())},
        {"operaters_type", std::to_string(callService(ServiceRegistry::get().hall.isChinaMobile)    ? 1
                                          : callService(ServiceRegistry::get().hall.isChinaTelecom) ? 3
                                          : callService(ServiceRegistry::get().hall.isChinaUnicom)  ? 2
                                                                                                    : 0)},
        {"csproto_version", std::to_string(kProtoVersion)},
        {"device_id", device->getDeviceUniqueId()},
        {"orgin_pkg_md5", DataManager::getInstance()->getInstallApkMd5()},
    };
    std::weak_ptr<bool> alive = m_alive;
    // The number is copied at the time of sending. If a newer query or a chooser tap has raised
    // m_queryId by the time the answer comes, the two differ and the answer is ignored.
    const uint64_t query = m_queryId;
    CHttpHelper::GetInstance()->Post(
        m_addressList[m_addressIndex].url, form,
        [this, alive, continuation, query](bool ok, CHttpHelper::Form answer) {
            if (alive.expired()) return;
            if (query != m_queryId) {
                Log::log(Log::kInfo, "MainMenuScene: the answer of a superseded directory query is dropped");
                return;
            }
            onAddressAnswer(continuation, ok, answer["json"], answer["error"]);
        },
        false);
    // Stops a second press while the request is open; setStatus(kIdle) makes the start control
    // available again.
    setStartGameBtnEnable(false);
}

void MainMenuScene::onAddressAnswer(const std::function<void()>& continuation, bool ok,
                                    const std::string& answerText, const std::string& error) {
    report("QueryAddressReponse", {{"result", ok ? "true" : "false"}});
    m_directoryJson = answerText;
    if (ok) {
        DirectoryAnswer answer;
        if (readDirectoryAnswer(m_directoryJson, answer)) {
            // Stored before the continuation runs, as the waiting request needs this address to be
            // in place.
            DataManager::getInstance()->setLoginAddr(answer.loginAddr);
            if (continuation && answer.loginAddr.empty()) {
                // An answer without the account address (a refusal) cannot serve the request: it is
                // dropped and the directory's text shown.
                popMsg(answer.code != "0" && !answer.desc.empty() ? answer.desc
                                                                  : text("query_add_fail_alert"));
                return;
            }
            // The caller's request takes over here, so a query made on its behalf does not start a
            // login or an update.
            if (continuation) {
                continuation();
                return;
            }
            onQueryAddressSuccess(m_directoryJson);
            return;
        }
        // A text that is not a JSON object counts as a failed attempt.
        ok = false;
    }
    Log::log(3, "MainMenuScene: directory %u attempt failed", m_addressIndex);
    // Keeps the transport's own error text for the final message; a readable answer without one
    // falls back to the general text.
    const std::string failure = error.empty() ? text("query_add_fail_alert") : error;
    m_addressTries += 1;
    // The index test comes first so that the list is not read past its end. With 3 attempts, the
    // counter goes 1, 2, 3 and the third failure moves to the next address with the counter at 0.
    if (m_addressIndex >= m_addressList.size() || m_addressTries >= m_addressList[m_addressIndex].retries) {
        m_addressIndex += 1;
        m_addressTries = 0;
        if (m_addressIndex >= m_addressList.size()) {
            eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("connect_fail");
            popMsg(failure);
            return;
        }
    }
    // Tries again at once, at the same address or the next one. Each failure raises a counter, so
    // the chain ends when the list is used up.
    queryAddress(continuation, false);
}

// Only reads the text into out and changes nothing else, so it can be called more than once on one
// answer. Absent members stay empty, and false means the text was not a JSON object within the
// size bound.
bool MainMenuScene::readDirectoryAnswer(const std::string& json, DirectoryAnswer& out) {
    out = DirectoryAnswer();
    rapidjson::Document doc;
    // Bounded by its size alone: a deep member the reader never walks is read, as it always was (the
    // parse runs without recursion).
    const eng::json::Bounds bounds{kMaxDirectoryAnswer, static_cast<int>(kMaxDirectoryAnswer)};
    if (!eng::json::parse(doc, json, bounds) || !doc.IsObject()) return false;
    out.code = member(doc, "ret_code");
    out.desc = member(doc, "ret_desc");
    out.host = member(doc, "svr_addr");
    out.port = member(doc, "svr_port");
    // Recorded and not refused here, because an answer that only carries a message needs no
    // gateway; onQueryAddressSuccess decides when it is required.
    out.gatewayUsable = !out.host.empty() && validPort(out.port);
    out.resRoot = member(doc, "client_res_root");
    StringHelper::Trim(out.resRoot);
    out.loginAddr = member(doc, "login_addr");
    out.buyuAddr = member(doc, "buyu_addr");
    out.directIp = member(doc, "direct_query_http_ip");
    out.directPort = member(doc, "direct_query_http_port");
    if (doc.HasMember("func_ctl") && doc["func_ctl"].IsObject()) {
        const rapidjson::Value& controls = doc["func_ctl"];
        for (auto entry = controls.MemberBegin(); entry != controls.MemberEnd(); ++entry) {
            // Controls whose value is not a string are skipped one by one, and the rest still
            // count.
            if (!entry->value.IsString()) continue;
            out.functionControls.emplace_back(
                std::string(entry->name.GetString(), entry->name.GetStringLength()),
                std::string(entry->value.GetString(), entry->value.GetStringLength()));
        }
    }
    const std::string pkgType = member(doc, "pkg_update_type");
    // An absent member and the text "0" both mean that no package is offered, and the digests
    // below are then left empty.
    out.packageOffered = hasMember(doc, "pkg_update_type") && pkgType != "0";
    if (out.packageOffered) {
        // A number out of range reads as none.
        char* end = nullptr;
        // strtol sets errno only on failure, so an old value would make a good number look out of
        // range.
        errno = 0;
        const long value = std::strtol(pkgType.c_str(), &end, 10);
        out.pkgUpdateType = errno == 0 && value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
        out.incOriginMd5 = member(doc, "inc_orgin_pkg_md5");
        out.incNewMd5 = member(doc, "inc_new_pkg_md5");
        out.incPatchMd5 = member(doc, "inc_patch_pkg_md5");
        out.incUpdateAddr = member(doc, "pkg_incupdate_addr");
    }
    out.pkgUpdateAddr = member(doc, "ret_pkg_updateaddr");
    // Kept apart from the text itself, so that a type sent as an empty string can be told from one
    // that was not sent.
    out.hasPkgAddrType = hasMember(doc, "ret_pkg_addr_type") && doc["ret_pkg_addr_type"].IsString();
    if (out.hasPkgAddrType) out.pkgAddrType = member(doc, "ret_pkg_addr_type");
    return true;
}

void MainMenuScene::onQueryAddressSuccess(const std::string& json) {
    DirectoryAnswer answer;
    if (!readDirectoryAnswer(json, answer)) {
        popMsg(text("query_add_fail_alert"));
        return;
    }
    ResManager::getInstance()->setResRootUrl(answer.resRoot);
    // Without a resource root there is nothing to fetch from, so the update is switched off; login
    // reads this switch later and goes straight to kLogin.
    if (answer.resRoot.empty())
        DebugHelper::getInstance()->disableUpdateRes();
    else
        DebugHelper::getInstance()->enableUpdateRes();
    for (const auto& [name, value] : answer.functionControls)
        DataManager::getInstance()->updateGameFunctionCtrlConfig(name, value);
    // Cleared for each answer, so an offer from an earlier query cannot steer the update of this
    // one. The digests are not cleared, so they count only while m_pkgUpdateType is not 0.
    m_pkgAddrType.clear();
    m_pkgUpdateType = 0;
    if (answer.packageOffered) {
        m_pkgUpdateType = answer.pkgUpdateType;
        m_incOrginPkgMd5 = answer.incOriginMd5;
        m_incNewPkgMd5 = answer.incNewMd5;
        m_incPatchPkgMd5 = answer.incPatchMd5;
        Log::log(2, "MainMenuScene: package update kind %d offered", m_pkgUpdateType);
        // Called before the answer's code is looked at, so an offered package is handed over even
        // when the code lets the player log in directly.
        StartUpdates::onApkDownloadProcess(m_pkgUpdateType, answer.incUpdateAddr, answer.pkgUpdateAddr,
                                           m_incNewPkgMd5, m_incPatchPkgMd5);
    }
    const std::string& code = answer.code;
    // These three codes lead to the gateway, either at once or after the update box, so they need
    // a usable address; any other code only shows the directory's text.
    const bool needsGateway = code == "0" || code == "1002" || code == "1003";
    if (needsGateway && !answer.gatewayUsable) {
        Log::log(3, "MainMenuScene: directory answer without a usable gateway address");
        popMsg(text("query_add_fail_alert"));
        return;
    }
    const std::string gateway = answer.host + ":" + answer.port;
    if (code == "0") {
        DataManager::getInstance()->setBuyuAddr(answer.buyuAddr);
        // Stored only when both parts are present, so that an answer without them leaves the last
        // saved address in place. loadAddressInfo reads it when the next start screen is built.
        if (!answer.directIp.empty() && !answer.directPort.empty())
            eng::UserDefault::getInstance().setStringForKey(kDirectQueryKey,
                                                            answer.directIp + ":" + answer.directPort);
        // Has to be set before login, which can lead straight to sending the gateway message.
        MsgDispatcher::getInstance()->setUrl(gateway);
        login();
    } else if (code == "1002" || code == "1003") {
        // The gateway is set here too, because a player who declines the update goes on to login
        // without asking the directory again.
        MsgDispatcher::getInstance()->setUrl(gateway);
        m_updateDesc = answer.desc;
        m_updateUrl = answer.pkgUpdateAddr;
        // Maps the directory's codes onto the modes the gateway uses in its own answer: "1002"
        // becomes 1, the update without a cancel button, and "1003" becomes 2.
        m_updateMode = code == "1002" ? 1 : 2;
        if (answer.hasPkgAddrType) m_pkgAddrType = answer.pkgAddrType;
        setStatus(kUpdateGame);
    } else {
        popMsg(answer.desc);
    }
}

// ---- login ----

void MainMenuScene::guestLogin() {
    report("GameStart");
    eng::Audio::getInstance().playEffect("music/com_enter.ogg", false, 1.0f, 0.0f, 1.0f);
    auto* timelines = eng::TimelineManager::getInstance();
    if (timelines->getTimeline(kStartLayout, "startgame")) {
        std::weak_ptr<bool> alive = m_alive;
        // The query waits for the end of the button's animation; when the layout has no such
        // timeline, it starts at once.
        timelines->playTimeline(kStartLayout, "startgame", [this, alive] {
            if (!alive.expired()) queryAddress(nullptr, true);
        });
        return;
    }
    queryAddress(nullptr, true);
}

// Entered after a directory answer of "0" or after a declined update, with the gateway address
// already set. Without a plug-in it goes to the resource update or the gateway login; with one,
// the account request has to succeed first.
void MainMenuScene::login() {
    report("GameLoginStart");
    const std::string plugin = PluginLoader::getInstance()->getLoginPluginName();
    if (plugin.empty()) {
        setStatus(DebugHelper::getInstance()->isUpdateRes() ? kUpdateRes : kLogin);
        return;
    }
    startPluginLogin(plugin);
}

void MainMenuScene::startPluginLogin(const std::string& plugin) {
    report("ExternalAccountLogin", {{"PluginName", plugin}});
    // Only the YSDK plug-in is given a parameter, the login type currently chosen in its account
    // window.
    const std::string param = AccountSystemUiYSDK::IsYSDKAccountUi(plugin)
                                  ? std::to_string(AccountSystemUiYSDK::CurrentLoginType)
                                  : "";
    auto* loader = PluginLoader::getInstance();
    platform::Plugin* handle = loader->loadPlugin(plugin, false, param);
    std::weak_ptr<bool> alive = m_alive;
    loader->pluginLogin(handle, [this, alive](int code, const std::string& message) {
        if (alive.expired()) return;
        // A failed or cancelled plug-in login returns to idle without a message; only a success
        // goes on to OnLoginProcess.
        if (code != 0) {
            setStatus(kIdle);
            return;
        }
        report("ExternalAccountLoginEnd", {{"result", "0"}, {"msg", message}});
        OnLoginProcess(0, message);
    });
}

void MainMenuScene::OnLoginProcess(int code, const std::string& message) {
    if (code != 0) {
        setStatus(kIdle);
        lobby::toast(message);
        return;
    }
    // Locked before the request goes out. The lock is released when the status becomes kUpdateRes
    // or kIdle, and it stays on for kLogin until the gateway answers.
    LoadingUI::GetInstance()->lock(kLoginLock, text("msgboxui_loading_title"), 20000);
    const int channel = PluginLoader::getInstance()->getExternalAccoutLoginAuthChannel();
    const DataManager* data = DataManager::getInstance();
    // The device's id serves as the account with an empty token, unless the plug-in names a
    // channel above 0; then both come from the plug-in's own information.
    std::string account = DM::DeviceManager::getInstance()->getDeviceUniqueId();
    std::string token;
    if (channel > 0) {
        account = data->getExternalAccountInfo("account");
        token = data->getExternalAccountInfo("token");
    }
    std::weak_ptr<bool> alive = m_alive;
    AccountSystemProtocol::GetInstance()->SendExternalLoginMessage(
        channel, account, token, data->getExternalAccountInfo(""),
        [this, alive](bool ok, const AccountSystemProtocol::Form& answer) {
            if (alive.expired()) return;
            // Looks the key up without adding it, since the answer is constant; an absent key
            // reads as an empty string.
            auto value = [&](const char* key) {
                auto it = answer.find(key);
                return it == answer.end() ? std::string() : it->second;
            };
            // Both are needed: ok says only that the request went through, while "ret_code"
            // carries the server's decision.
            if (ok && value("ret_code") == "0") {
                setStatus(DebugHelper::getInstance()->isUpdateRes() ? kUpdateRes : kLogin);
                return;
            }
            // A refusal shows the server's text and a failed request its error. The box has no
            // callback because the status is set to idle right below, without waiting for the
            // player.
            MsgBoxUI::showCommonMessage(ok ? value("ret_desc") : value("error"), text("alert_title"),
                                        nullptr);
            if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock(kLoginLock);
            setStatus(kIdle);
        });
}

// ---- updates ----

void MainMenuScene::updateRes() {
    m_firstResPass = true;
    showCheckResAlert();
    std::weak_ptr<bool> alive = m_alive;
    // The check runs on its own and reports once through the callback; the alert stays visible
    // until then, and a failed update returns to the start button without logging in.
    StartUpdates::updateRes(this, [this, alive](bool ok) {
        if (alive.expired()) return;
        m_firstResPass = false;
        hideCheckResAlert();
        setStatus(ok ? kLogin : kIdle);
    });
}

void MainMenuScene::showCheckResAlert() {
    if (eng::Node* alert = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_checkresalert"))
        alert->setVisible(true);
}

void MainMenuScene::hideCheckResAlert() {
    if (eng::Node* alert = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_checkresalert"))
        alert->setVisible(false);
}

// Shows the box and leaves the decision to onUpdateBoxButton. The description and mode must be set
// before the status becomes kUpdateGame, as they are read here.
void MainMenuScene::updateGame() {
    // A required update (mode 1) offers no cancel.
    MsgBoxUI* box = MsgBoxUI::createUpdateBox(
        m_updateMode == 1 ? MsgBoxUI::kTypeUpdateOnly : MsgBoxUI::kTypeUpdate, m_updateDesc);
    if (!box) return;
    box->setTag(kMessageBoxTag);
    std::weak_ptr<bool> alive = m_alive;
    box->setCallback([this, alive](int button) {
        if (!alive.expired()) onUpdateBoxButton(button);
    });
}

// Results 1 and 2 become the update mode directly, and results above 3 return to the start button.
// Other values, such as 0, leave the status unchanged.
void MainMenuScene::onAloginResult(const CSProto::CMD_ALOGINSC& answer) {
    hideLoadingUi();
    const int result = answer.result;
    report("OnALoingResult", {{"result", std::to_string(result)}});
    if (result > 3) {
        setStatus(kIdle);
    } else if (result == 1 || result == 2) {
        // Copied into strings, because the views point into a packet that need not outlive this
        // call.
        m_updateDesc = std::string(answer.message.View());
        m_updateUrl = std::string(answer.packageUrl.View());
        m_updateMode = result;
        setStatus(kUpdateGame);
    }
}

void MainMenuScene::onUpdateBoxButton(int button) {
    if (button == MsgBoxUI::kCancel) {
        // Declining logs in with the package as it is; the login request says so.
        MsgHelper::s_needUpdateGame = 0;
        // The directory is not asked again: the gateway address was set from its answer before the
        // box was shown.
        login();
        return;
    }
    if (button != MsgBoxUI::kUpdate) return;
    GameUpdater* updater = GameUpdater::getInstance();
    if (!updater->isSupportUpdateGame()) {
        ToastUI::getInstance()->addMsg(text("cannot_update_game_alert").c_str(), eng::Vec2(0, 0), 42,
                                       eng::Color3B::WHITE);
        return;
    }
    // An empty type or "self" is handled by the steps below; another type only opens the address
    // outside the game, and the scene returns to idle at once.
    if (!m_pkgAddrType.empty() && m_pkgAddrType != "self") {
        DM::DeviceManager::getInstance()->openUrl(m_updateUrl);
        setStatus(kIdle);
        return;
    }
    // Tried before a download, so a package that is already stored need not be fetched again; true
    // means the step was handled there.
    if (StartUpdates::onCacheApkInstallProcess(m_pkgUpdateType, m_incOrginPkgMd5, m_incNewPkgMd5,
                                               m_incPatchPkgMd5)) {
        setStatus(kIdle);
        return;
    }
    // The directory's digest of the new package: without it the package goes to the browser.
    const std::string digest = m_pkgUpdateType != 0 ? m_incNewPkgMd5 : std::string();
    if (!PackageInstall::isDigest(digest)) {
        // No target path and no callback are passed, so nothing will report an end and the status
        // is set back right here.
        PackageInstall::start(m_updateUrl, "", digest, nullptr);
        setStatus(kIdle);
        return;
    }
    if (updater->isRunning()) {
        // One download at a time: the running one keeps its owner and its dialog; the player is
        // back at the start button.
        Log::log(Log::kWarn, "MainMenuScene: a package download is running already");
        setStatus(kIdle);
        return;
    }
    // A dialog left from an earlier attempt shares this tag, and removal by tag takes out one
    // child, so it has to go before the new one is added.
    removeChildByTag(kPackageDialogTag);
    // The dialog only shows progress: if it cannot be created, the download below starts all the
    // same.
    if (UpdateResUI* dialog = UpdateResUI::create(UpdateResUI::UP_APK)) {
        dialog->setSwitchAnimType(UIBase::kNone);
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        dialog->setPosition(eng::Vec2(win.width / 2, win.height / 2));
        addChild(dialog, StartUpdates::kDialogZOrder, kPackageDialogTag);
        dialog->open();
    }
    std::weak_ptr<bool> alive = m_alive;
    PackageInstall::start(m_updateUrl, DM::DeviceManager::getInstance()->getUpdateApkPath(), digest,
                          [this, alive](bool) {
                              if (alive.expired()) return;
                              removeChildByTag(kPackageDialogTag);
                              setStatus(kIdle);
                          });
}
