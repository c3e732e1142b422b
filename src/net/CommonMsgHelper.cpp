/*
 * Reacts to server packets and connection events that concern the whole client, with boxes, toasts
 * and scene changes. The single instance registers in its constructor: the dispatcher then calls
 * onPacket for the commands in kObserved, and the connect events reach onConnectFail and
 * onConnectSucc. Login and kick-off codes go to showMsgBox, which looks them up in m_errors,
 * filled by loadCfg. Game commands go to enterGame, warps to onWarp, and payments to onPaySucc,
 * whose dialog works through callbacks that can run after the packet is gone. Most scenes and
 * dialogs come from ServiceRegistry slots.
 */
#include "net/CommonMsgHelper.h"

#include <cstdlib>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/FishingEntry.h"
#include "core/GameText.h"
#include "core/GoodsManager.h"
#include "core/Log.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "core/TalkingDataHelper.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "net/LinkUi.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

constexpr int kProc = KConnectProto::WX_CMD_PROC;
constexpr int kHallMap = 1;
constexpr int kChatRoomMap = 1001;
constexpr int kFishingMap = 1101;
// Kick-off reasons share the error table with login results and are shifted by this to keep them
// apart: result 5 is looked up as 5, reason 5 as 1005.
constexpr int kKickOffBase = 1000;
constexpr int kUiTypeFive = 5;
constexpr float kCoinRollSeconds = 1.025f;
constexpr float kPayWaitSeconds = 50.f;
constexpr int kPaySuccZOrder = 104;

// onPacket is registered for these commands, so a new case in its switch also needs its number
// here.
const int kObserved[] = {200, 203, 101, 107, 108,  202,  921,  934,  1603,
                         204, 601, 701, 801, 1001, 1701, 1500, 1901, 2000};

// A received text by its length; a terminating zero that the length counts is not part of it.
std::string textOf(std::string_view view) {
    while (!view.empty() && view.back() == '\0') view.remove_suffix(1);
    return std::string(view);
}

eng::Director* director() {
    return eng::Director::getInstance();
}

std::string text(const char* key) {
    const char* t = GameText::getInstance()->getText(key);
    return t ? t : "";
}

void toast(const std::string& message, const eng::Vec2& offset, int fontSize) {
    if (ToastUI* t = ToastUI::getInstance())
        t->addMsg(message.c_str(), offset, fontSize, eng::Color3B::WHITE);
}

// Depth-first search that tests the node itself before its children and returns the first match,
// so with duplicate names the earlier branch wins. A null start gives null.
eng::Node* findByName(eng::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findByName(child, name)) return found;
    return nullptr;
}

// The centre of a node's box in world space.
eng::Vec2 centreOf(eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

void storeLastMap(int mapId) {
    auto& settings = eng::UserDefault::getInstance();
    settings.setIntegerForKey(getAccountKey("iLastMapID"), mapId);
    settings.flush();
}

bool runningTagIs(int tag) {
    eng::Scene* running = director()->getRunningScene();
    return running && running->getTag() == tag;
}

// Replaces the running scene with a game's new scene and reports the warp finished.
template <class Body>
void enterGame(const std::function<eng::Scene*(const Body&)>& slot, const Body& body) {
    // Without a scene the old one keeps running and the server is not told that the warp finished.
    eng::Scene* scene = callService(slot, body);
    if (!scene) {
        Log::log(Log::kError, "[CommonMsgHelper] no scene for map %d", static_cast<int>(body.mapId));
        return;
    }
    director()->replaceScene(scene);
    MsgHelper::SendWarpFinMsg(static_cast<int16_t>(body.mapId));
}

}  // namespace

CommonMsgHelper* CommonMsgHelper::getInstance() {
    static CommonMsgHelper* instance = new CommonMsgHelper();  // lives until the process ends
    return instance;
}

CommonMsgHelper::CommonMsgHelper() {
    auto& events = eng::EventDispatcher::getInstance();
    m_failListener =
        events.addCustomEventListener("connect_fail", [this](eng::EventCustom& e) { onConnectFail(e); });
    m_succListener =
        events.addCustomEventListener("connect_succ", [this](eng::EventCustom& e) { onConnectSucc(e); });
    // The helper lives for the whole run.
    events.keepOnReset(m_failListener);
    events.keepOnReset(m_succListener);
    init();
}

CommonMsgHelper::~CommonMsgHelper() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    auto& events = eng::EventDispatcher::getInstance();
    events.removeEventListener(m_failListener);
    events.removeEventListener(m_succListener);
}

void CommonMsgHelper::init() {
    initMsg();
    loadCfg();
}

void CommonMsgHelper::resetForTest() {
    init();
}

void CommonMsgHelper::initMsg() {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    // Drops the registrations of an earlier init first; otherwise resetForTest would register this
    // object a second time for the same commands.
    dispatcher->deleteAllObserverByTarget(this);
    m_onPacket = [this](const KConnectProto::packs& g, const CSProto::packs& c) { onPacket(g, c); };
    // The dispatcher is given the address of m_onPacket, so the member has to stay in place while
    // the observers exist; the destructor removes them first.
    for (int cmd : kObserved) dispatcher->addObserver(this, &m_onPacket, kProc, cmd);
}

// Reads lines of the form code,text,show,second,back. "7,Try later,1,0,1" gives code 7 with show
// and back on and second off. The text cannot hold a comma, further fields are ignored, and a
// later line with the same code replaces an earlier one.
void CommonMsgHelper::loadCfg() {
    m_errors.clear();
    std::string all = eng::FileUtils::getInstance().getStringFromFile(kErrorTable);
    StringHelper::Trim(all);
    for (std::string line : StringHelper::Split(all, "\n")) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = StringHelper::Split(line, ",");
        if (fields.size() < 5) {
            Log::log(Log::kWarn, "[CommonMsgHelper] %s: a line with %zu fields skipped", kErrorTable,
                     fields.size());
            continue;
        }
        char* end = nullptr;
        const long code = std::strtol(fields[0].c_str(), &end, 10);
        // strtol did not move, so the first field does not begin with a number; such a line, a
        // column heading for instance, is skipped without a log.
        if (end == fields[0].c_str()) continue;
        LoginResInfo entry;
        entry.code = static_cast<int>(code);
        entry.text = fields[1];
        entry.show = std::atoi(fields[2].c_str()) != 0;
        entry.second = std::atoi(fields[3].c_str()) != 0;
        entry.back = std::atoi(fields[4].c_str()) != 0;
        m_errors[entry.code] = entry;
    }
}

// ---- boxes and returns ----------------------------------------------------------------------------

void CommonMsgHelper::showMsgBox(int code) {
    // The table's wording comes first. An unlisted code gets a built-in text with the number the
    // server sent: 1005 is worded as a kick-off with code 5, and 5 as a login error with code 5.
    auto it = m_errors.find(code);
    if (it != m_errors.end()) {
        showMsgBox(it->second);
        return;
    }
    LoginResInfo entry;
    entry.code = code;
    entry.text = code >= kKickOffBase ? "服务器通知下线, code:" + std::to_string(code % 1000)
                                      : "登陆错误, code:" + std::to_string(code % 1000);
    showMsgBox(entry);
}

void CommonMsgHelper::showMsgBox(const LoginResInfo& entry) {
    if (!entry.show || !director()->getRunningScene()) return;
    // The box goes up in the next frame over whatever scene runs then, so a scene change ordered
    // in the same frame (a warp) does not take the box away with the old scene.
    LoginResInfo copy = entry;
    director()->getScheduler()->performFunctionInNextFrame([copy] {
        if (!director()->getRunningScene()) return;
        MsgBoxUI* box = MsgBoxUI::create();
        if (!box) return;
        box->setCloseButtonVisible(false);
        box->setTitle("提示");
        box->setRichContent(copy.text.empty() ? "系统错误，错误码:" + std::to_string(copy.code) : copy.text,
                            28);
        // Copied out on its own, because the button is pressed after this function and its copy of
        // the entry are gone.
        const bool back = copy.back;
        box->setButtonCallback([back](int button) {
            if (button == MsgBoxUI::kOk && back) CommonMsgHelper::goToMainScene();
        });
        box->setTag(kBoxTag);
        box->open();
    });
}

// If the main menu is already running, it is set to status 0 instead of being replaced. If no new
// scene can be made, the current one stays.
void CommonMsgHelper::goToMainScene() {
    LobbyServices& lobby = ServiceRegistry::get().lobby;
    eng::Scene* running = director()->getRunningScene();
    if (running && callService(lobby.isMainMenuScene, running)) {
        callService(lobby.setMainMenuStatus, running, 0);
        return;
    }
    if (eng::Scene* start = callService(lobby.createMainMenuScene)) director()->replaceScene(start);
}

// The account logout comes first, where the login plug-in calls for it, then the connection is
// closed, and the scene changes last, so the menu starts without the old connection.
void CommonMsgHelper::logoutToMainScene() {
    LobbyServices& lobby = ServiceRegistry::get().lobby;
    if (callService(lobby.isYSDKAccountUi, PluginLoader::getInstance()->getLoginPluginName()))
        callService(lobby.logoutYSDK);
    MsgDispatcher::getInstance()->closeConnect();
    goToMainScene();
}

void CommonMsgHelper::onConnectFail(eng::EventCustom& event) {
    long long code = 0;
    // The event may carry an int or an int64_t; if it carries neither, the box shows code 0.
    if (const int* i = event.get<int>()) code = *i;
    if (const int64_t* l = event.get<int64_t>()) code = *l;
    if (!director()->getRunningScene()) return;
    // Unlike showMsgBox, this opens the box at once and not in the next frame.
    MsgBoxUI* box = MsgBoxUI::create();
    if (!box) return;
    box->showLoginFailTitle();
    box->setRichContent(text("connect_fail_msg") + "\ncode:" + std::to_string(code), 28);
    box->setCloseButtonVisible(false);
    box->setCloseWhenClickBg(false);
    box->setTag(kBoxTag);
    box->setButtonCallback([](int button) {
        if (button == MsgBoxUI::kOk) CommonMsgHelper::goToMainScene();
    });
    box->open();
}

void CommonMsgHelper::onConnectSucc(eng::EventCustom& /*event*/) {}

// ---- packets --------------------------------------------------------------------------------------

void CommonMsgHelper::onPacket(const KConnectProto::packs& /*gateway*/, const CSProto::packs& game) {
    GameServices& games = ServiceRegistry::get().games;
    switch (game.cmd) {
        case 200: {
            const int result = game.Body<CSProto::CMD_ALOGINSC>().result;
            if (result >= 3) showMsgBox(result);
            break;
        }
        case 203:
            // The box is queued for the next frame, so closing the connection below does not wait
            // for the player to answer it.
            showMsgBox(game.Body<CSProto::CMD_KICKOFF_ACCOUNTSC>().reason + kKickOffBase);
            MsgDispatcher::getInstance()->closeConnect();
            break;
        case 101: {
            const auto& error = game.Body<CSProto::CMD_ERRORSC>();
            // Code 4 leads to the recharge box instead of a text, and code 91 is dropped without a
            // sign; other codes show the server's message.
            if (error.code == 4)
                MsgBoxUI::showQuickRechargeMsgBox(0, GoodsManager::kMoney);
            else if (error.code != 91)
                toast(textOf(error.message.View()), eng::Vec2(0, 0), 30);
            break;
        }
        case 107: {
            const auto& shortage = game.Body<CSProto::CMD_GOLD_NOTENOUGH_ERRORSC>();
            MsgBoxUI::createCellMallBox(GoodsManager::getInstance()->getSuitableInfoByCoin(
                shortage.coinsNeeded, GoodsManager::kMoney));
            toast(textOf(shortage.message.View()), eng::Vec2(0, 210), 42);
            break;
        }
        case 108: {
            const auto& message = game.Body<CSProto::CMD_COMM_HYPER_MSGBOXSC>();
            if (message.kind != 0 || !director()->getRunningScene()) break;
            if (MsgBoxUI* box = MsgBoxUI::create()) {
                box->setType(0);
                box->setTitle(textOf(message.title.View()));
                box->setRichContent(textOf(message.content.View()), 28);
                box->open();
            }
            break;
        }
        case 202: {
            // Both stamps are widened to signed 64 bits so that the difference can go below zero.
            int64_t delay = static_cast<int64_t>(MsgHelper::PingStamp(eng::Clock::wallMillis())) -
                            static_cast<int64_t>(game.Body<CSProto::CMD_PINGSC>().stamp);
            // A negative difference means the stamp has wrapped since the ping: sent at 9999950
            // and back at 30, it is -9999920, and adding 10000000 gives 80.
            if (delay < 0) delay += 10000000;
            MsgHelper::s_connectDelayTime = static_cast<uint32_t>(delay);
            break;
        }
        case 921:
            toast(text("upload_portart_succ"), eng::Vec2(0, 0), 42);
            break;
        case 934:
            TalkingDataHelper::getInstance()->registerAccount();
            break;
        case 1603:
            onPaySucc(game);
            break;
        case 204:
            onWarp(game.Body<CSProto::CMD_WARPSC>().mapId);
            break;
        case 601:
            enterGame(games.enterBigWheel, game.Body<CSProto::CMD_LOTTERY_ENTERSC>());
            break;
        case 701:
            enterGame(games.enterSlot, game.Body<CSProto::CMD_VELKORA_ENTERDATASC>());
            break;
        case 801:
            enterGame(games.enterShark, game.Body<CSProto::CMD_SHARK_ENTERDATASC>());
            break;
        case 1001:
            enterGame(games.enterCar, game.Body<CSProto::CMD_CAR_ENTERDATASC>());
            break;
        case 1701:
            enterGame(games.enterBullFight, game.Body<CSProto::CMD_BULL_ENTERDATASC>());
            break;
        case 1500:
            enterGame(games.enterThreeCards, game.Body<CSProto::CMD_ZJH_ENTERDATASC>());
            break;
        case 1901:
            enterGame(games.enterGoldenMiner, game.Body<CSProto::CMD_GOLDMINER_ENTERDATASC>());
            break;
        case 2000:
            // A repeated enter message leaves a running reel slot scene alone; the other games get
            // a new scene each time.
            if (runningTagIs(SceneTag::kReelSlot)) break;
            enterGame(games.enterReelSlot, game.Body<CSProto::CMD_LABA_ENTERDATASC>());
            break;
        default:
            break;
    }
}

// Hall and chat-room warps return without storing the map; the fishing map and maps not listed
// here are stored as the last map.
void CommonMsgHelper::onWarp(int mapId) {
    ServiceRegistry& services = ServiceRegistry::get();
    switch (mapId) {
        case kHallMap: {
            // A hall that is already running is kept, and no warp-finished message goes out,
            // unless BuildGameUiType is 5, in which case the hall is built anew.
            if (runningTagIs(SceneTag::kHall) && BuildGameUiType != kUiTypeFive) return;
            eng::Scene* hall = callService(services.lobby.createHallScene);
            if (!hall) return;
            director()->replaceScene(hall);
            MsgHelper::SendWarpFinMsg(kHallMap);
            return;
        }
        case kChatRoomMap: {
            const int flag = eng::UserDefault::getInstance().getIntegerForKey("iChatRoomFlag", 0);
            eng::Scene* room = flag == 2 ? callService(services.hall.newChatRoomScene)
                                         : callService(services.hall.chatRoomScene);
            if (room) director()->replaceScene(room);
            return;
        }
        case kFishingMap:
            // Pushed rather than replaced, so the scene below is kept and returns when the fishing
            // scene is popped.
            if (eng::Scene* fishing = BY_GetBaseScene())
                director()->pushScene(fishing);
            else
                Log::log(Log::kError, "[CommonMsgHelper] the fishing game has no scene");
            storeLastMap(mapId);
            MsgHelper::SendWarpFinMsg(kFishingMap);
            return;
        default:
            // Game maps are entered by their enter-data message; a map nobody knows changes nothing else.
            storeLastMap(mapId);
            return;
    }
}

namespace {

// The payment-success wait: set when the dialog's coins start, cleared by whichever end comes first
// (the coins collected, the dialog closed without them, or the 50 s guard). The guard is a timer of
// the scheduler, so it outlives the dialog and the scene it opened over.
char g_payWaitTarget;
// Key and target address together name the timer, so schedule and unschedule must use the same
// pair.
constexpr const char* kPayWaitKey = "paySuccWait";

void endPayWait() {
    DataManager::getInstance()->setWaitPaySucEnd(false);
    director()->getScheduler()->unschedule(kPayWaitKey, &g_payWaitTarget);
}

void startPayWait() {
    DataManager::getInstance()->setWaitPaySucEnd(true);
    // Interval 0 and repeat 0 with a delay of 50 s make it fire once. endPayWait also unschedules
    // it, so the timer of a wait that ended early cannot cut a later one short.
    director()->getScheduler()->schedule([](float) { endPayWait(); }, &g_payWaitTarget, 0.f, 0,
                                         kPayWaitSeconds, false, kPayWaitKey);
}

}  // namespace

// Fills the payment dialog through the hall's service slots and then puts it on the screen. The
// callbacks fetch the services and the running scene afresh, because both may differ by the time
// they run. In the fishing scene nothing happens.
void CommonMsgHelper::onPaySucc(const CSProto::packs& game) {
    if (BY_InScene()) return;
    HallServices& hall = ServiceRegistry::get().hall;
    const auto& paid = game.Body<CSProto::CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC>();

    // 1. The wait for the celebration, at most 50 s.
    callService(hall.paySuccSetStartGainCoinCallback, std::function<void()>([] {
                    startPayWait();
                    // Remembers the coins from before the roll; the collecting step takes this
                    // number as its starting point.
                    callService(ServiceRegistry::get().hall.paySuccSetCoinBeforeCharge,
                                DataManager::getInstance()->getCoin());
                }));
    callService(hall.paySuccRunStartGainCoinCallback);

    // 2. The dialog's data.
    PaySuccInfo info;
    // itemAmountA sits in both slot 0 and slot 7, and the test below clears one of them. With
    // amount 10, kind 2 leaves 0 in slot 0 and 10 in slot 7; another kind leaves 10 in slot 0 and
    // 0 in slot 7.
    const int values[8] = {paid.itemAmountA, 0, paid.itemAmountB, 0, 0, 0, paid.itemAmountC,
                           paid.itemAmountA};
    for (int i = 0; i < 8; ++i) info.values[i] = values[i];
    if (paid.kind == 2)
        info.values[0] = 0;
    else
        info.values[7] = 0;
    info.value = paid.rank;
    info.first = paid.coinFigure;
    info.second = paid.coinsCredited;
    callService(hall.paySuccSetPaySucc, info);

    // 3. Its extra button: the charge rank.
    callService(hall.paySuccSetEventCallBack, std::function<void()>([] {
                    HallServices& h = ServiceRegistry::get().hall;
                    eng::Scene* running = director()->getRunningScene();
                    if (!running) return;
                    // The hall has its own rank panel, so its button is clicked as if by the
                    // player and the panel is switched. In other scenes a rank window is created
                    // and placed 18 units above the centre.
                    if (running->getTag() == SceneTag::kHall) {
                        if (auto* button = dynamic_cast<eng::ui::Widget*>(findByName(running, "Button_rank")))
                            eng::ui::simulateClick(button);
                        callService(h.rankSwitchSubPanel, findByName(running, "Panel_rank"), 1, 1, true);
                        return;
                    }
                    eng::Node* rank = callService(h.createRankUI);
                    if (!rank) return;
                    callService(h.rankSwitchSubPanel, rank, 1, 1, true);
                    callService(h.rankSetCloseCallBack, rank,
                                std::function<void()>([rank] { rank->removeFromParent(); }));
                    const eng::Size win = director()->getWinSize();
                    rank->setPosition(eng::Vec2(win.width / 2, win.height / 2 + 18));
                    running->addChild(rank);
                }));

    // 4. Collecting the coins.
    const bool diamonds = paid.kind == 2;
    // Each path through this callback ends the wait, at once or in the action started last, so the
    // 50 s guard is left for the cases in which neither runs.
    callService(
        hall.paySuccSetGainCoinEndCallback,
        std::function<void(eng::Node*, long long)>([diamonds](eng::Node* node, long long gained) {
            HallServices& h = ServiceRegistry::get().hall;
            eng::Scene* running = director()->getRunningScene();
            if (!running) {
                endPayWait();
                return;
            }
            if (running->getTag() == SceneTag::kReelSlot || diamonds) {
                endPayWait();
                callService(h.paySuccClose);
                eng::EventDispatcher::getInstance().dispatchCustomEvent("buy_money_succ");
                return;
            }
            const int tag = running->getTag();
            // The coin label has another name in these three rooms; a name that finds nothing
            // leads to the plain close below.
            const bool roomLabel = tag == SceneTag::kSlot || tag == SceneTag::kShark || tag == SceneTag::kCar;
            eng::Node* image = findByName(running, "Image_coinfg");
            eng::Node* label = findByName(running, roomLabel ? "Label_minecoin" : "Label_coin");
            // A second payment may arrive while the first one's closing step is pending; stopping
            // that step keeps it from closing the new dialog or ending the new wait.
            running->stopActionByTag(kPaySuccActionTag);
            // Without a start, a target or a label there is nothing to animate, so the wait ends
            // now. The dialog is closed by an action with the same tag as the normal closing step,
            // so a next payment can stop it.
            if (!node || !image || !label) {
                endPayWait();
                eng::Action* close =
                    eng::CallFunc::create([] { callService(ServiceRegistry::get().hall.paySuccClose); });
                close->setTag(kPaySuccActionTag);
                running->runAction(close);
                return;
            }
            const long long before = callService(h.paySuccGetCoinBeforeCharge);
            auto* coins = dynamic_cast<eng::ui::Text*>(label);
            NodeHelper::ShowCoinAnim(centreOf(node), centreOf(image));
            // Rolls from the old amount by the gain, for example from 1000 to 1500 with 500
            // gained; the closing step then sets the player's current amount, which may have
            // changed in the meantime.
            NodeHelper::updateCoin(coins, true, kCoinRollSeconds, before, before + gained);
            // Runs on the scene that holds the label, so if that scene is removed the action goes
            // with it and the guard timer ends the wait.
            eng::Action* finish = eng::Sequence::create(
                eng::DelayTime::create(kCoinRollSeconds), eng::CallFunc::create([coins, before] {
                    DataManager* player = DataManager::getInstance();
                    endPayWait();
                    NodeHelper::updateCoin(coins, true, kCoinRollSeconds, before, player->getCoin());
                    callService(ServiceRegistry::get().hall.paySuccClose);
                }));
            finish->setTag(kPaySuccActionTag);
            running->runAction(finish);
        }));

    // 5. Over the running scene, centred.
    eng::Node* dialog = callService(hall.paySuccDialog);
    eng::Scene* running = director()->getRunningScene();
    // A dialog that still hangs in a scene is not added again, since a node can have one parent;
    // it has already been given the new data above.
    if (dialog && running && !dialog->getParent()) {
        const eng::Size win = director()->getWinSize();
        dialog->setPosition(eng::Vec2(win.width / 2, win.height / 2));
        running->addChild(dialog, kPaySuccZOrder);
    }
}
