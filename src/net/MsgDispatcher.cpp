/*
 * Ties the gateway link to the rest of the game. Outgoing packets pass through sendMsg, which
 * starts a connection if needed, encodes and queues them on the connector; incoming ones come back
 * through the connector's callback into dispatch, which hands them to the observers matching their
 * commands. Lost links, undecodable packets and returns from the background are handled here too,
 * by a new login, a message box or a logout. Connection attempts either run at once or as a timed
 * series, and report by custom events.
 */
#include "net/MsgDispatcher.h"

#include <cstdlib>
#include <vector>

#include "core/FishingEntry.h"
#include "core/GameConfig.h"
#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "net/LinkUi.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "ui/UiLink.h"

namespace {
const char* const kConnectKey = "connect_retry_1008611";
constexpr unsigned kEncodeRoom = 65536;

// Empty pieces are skipped: "7||28" gives 7 and 28, and an empty text gives no codes.
std::vector<int> splitCodes(const std::string& text) {
    std::vector<int> codes;
    size_t start = 0;
    // start reaches text.size() + 1 after the last piece, which ends the loop; find accepts start
    // == size.
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        if (bar > start) codes.push_back(std::atoi(text.substr(start, bar - start).c_str()));
        start = bar + 1;
    }
    return codes;
}

eng::Scheduler* scheduler() {
    return eng::Director::getInstance()->getScheduler();
}
}  // namespace

MsgDispatcher* MsgDispatcher::getInstance() {
    static MsgDispatcher instance;
    return &instance;
}

MsgDispatcher::MsgDispatcher() {
    installCallbacks();
    addListeners();
    // The UI toolkit's dialogs register and drop their observers through these.
    UiLink& ui = UiLink::get();
    // The hooks look the instance up when called, so installing them does not re-enter getInstance
    // while its static is still being built.
    ui.deleteAllObserverByTarget = [](void* target) { MsgDispatcher::getInstance()->deleteAllObserverByTarget(target); };
    ui.addObserver = [](void* target, const UiLink::PacketCallback* source, int gatewayCmd, int gameCmd) {
        MsgDispatcher::getInstance()->addObserver(target, source, gatewayCmd, gameCmd);
    };
}

void MsgDispatcher::installCallbacks() {
    m_connector.setOnReceviedMsgCallback(
        [this](const KConnectProto::packs& g, const CSProto::packs& c) { dispatch(g, c); });
    m_connector.setOnLostConnectCallback([this](SM::Connector&) { onLostConnect(); });
    m_connector.setOnDecodeFailCallback([this](SM::Connector&) { onDecodeFail(); });
}

// The retry timer and both listeners capture this, so they have to be gone before the object is.
MsgDispatcher::~MsgDispatcher() {
    removeListeners();
    scheduler()->unscheduleAllForTarget(this);
}

void MsgDispatcher::addListeners() {
    auto& events = eng::EventDispatcher::getInstance();
    m_backgroundListener =
        events.addCustomEventListener("enter_background", [this](eng::EventCustom&) { onEnterBackground(); });
    m_foregroundListener =
        events.addCustomEventListener("enter_foreground", [this](eng::EventCustom&) { onEnterForeground(); });
    // Removed by this object itself, so kept across the engine's test resets.
    events.keepOnReset(m_backgroundListener);
    events.keepOnReset(m_foregroundListener);
}

void MsgDispatcher::removeListeners() {
    auto& events = eng::EventDispatcher::getInstance();
    if (m_backgroundListener != eng::kNoListener) events.removeEventListener(m_backgroundListener);
    if (m_foregroundListener != eng::kNoListener) events.removeEventListener(m_foregroundListener);
    m_backgroundListener = m_foregroundListener = eng::kNoListener;
}

void MsgDispatcher::resetForTest() {
    scheduler()->unscheduleAllForTarget(this);
    m_connector.closeConnect();
    // closeConnect does nothing when there is no link, so init is still needed to clear flags,
    // port and queue.
    m_connector.init();
    m_connector.setSocketFactory(nullptr);
    installCallbacks();
    m_observers.clear();
    m_url.clear();
    m_connectTimes = 0;
    m_backgroundTime = 0.0;
    removeListeners();
    addListeners();
    m_connector.ensureScheduled();
}

// True only while a timed series is pending; a single attempt blocks inside connect and never has
// a timer entry.
bool MsgDispatcher::isConnecting() const {
    return scheduler()->isScheduled(kConnectKey, this);
}

void MsgDispatcher::connect() {
    if (m_connector.isConnected()) return;
    m_connector.ensureScheduled();
    // "host:8001" splits into host and 8001; without a colon the whole text is the host and the
    // port is 0.
    const size_t colon = m_url.find(':');
    const std::string host = colon == std::string::npos ? m_url : m_url.substr(0, colon);
    const int port = colon == std::string::npos ? 0 : std::atoi(m_url.c_str() + colon + 1);
    m_connector.setAddress(host);
    m_connector.setPort(port);
    m_connector.initConnect();

    GameConfig* config = GameConfig::getInstance();
    const int tries = config->getIntValue("cnt_retry_times", 1);
    auto& events = eng::EventDispatcher::getInstance();
    // A single try blocks the caller, and its event has been dispatched by the time connect
    // returns.
    if (tries <= 1) {
        scheduler()->unschedule(kConnectKey, this);
        if (m_connector.performConnect() == 0)
            events.dispatchCustomEvent("connect_succ");
        else
            events.dispatchCustomEvent("connect_fail");
        return;
    }
    // The tries run on a timer of the dispatcher's own, so a scene change cannot cut them short.
    m_connectTimes = 0;
    m_retryCodes = splitCodes(config->getValue("cnt_retry_codes", ""));
    // No wait before the first try, so it runs on the timer's first call.
    m_retryWait = 0.f;
    scheduler()->unschedule(kConnectKey, this);
    scheduler()->schedule(
        [this](float dt) {
            m_retryWait -= dt;
            // The tolerance absorbs float residue from subtracting frame times, which could
            // otherwise delay a due try by a frame.
            if (m_retryWait > static_cast<float>(eng::Scheduler::kTimeTolerance)) return;
            tryConnectStep();
        },
        this, 0.f, eng::Scheduler::REPEAT_FOREVER, 0.f, false, kConnectKey);
}

// Makes one try and decides whether the series goes on. Success or a final failure removes the
// timer and sends one event; the failure event carries the libcurl code.
void MsgDispatcher::tryConnectStep() {
    ++m_connectTimes;
    const int rc = m_connector.performConnect();
    const int tries = GameConfig::getInstance()->getIntValue("cnt_retry_times", 1);
    auto& events = eng::EventDispatcher::getInstance();
    if (rc == 0) {
        scheduler()->unschedule(kConnectKey, this);
        events.dispatchCustomEvent("connect_succ");
        return;
    }
    bool retryable = false;
    for (int code : m_retryCodes) retryable = retryable || code == rc;
    // With 3 tries and codes "7|28", code 7 waits after tries 1 and 2 and fails on try 3, while
    // code 6 fails at once. An empty code list therefore means no retry.
    if (m_connectTimes < tries && retryable) {
        m_retryWait = kRetryWait;
        return;
    }
    scheduler()->unschedule(kConnectKey, this);
    events.dispatchCustomEvent("connect_fail", rc);
}

void MsgDispatcher::closeConnect() {
    m_connector.closeConnect();
}

// With a timed connect the packet is queued before the link is up, as connect has then only
// scheduled the tries. A packet that cannot be encoded is logged and not queued.
void MsgDispatcher::sendMsg(const KConnectProto::packc& packet, int tag) {
    connect();
    // One buffer serves every call, so sendMsg must stay on one thread; the queue gets its own
    // copy of the bytes.
    static std::vector<char> buffer(kEncodeRoom);
    // Goes into Encode as the room available and comes out as the encoded length.
    unsigned int length = kEncodeRoom;
    try {
        packet.Encode(buffer.data(), length);
    } catch (const KConnectProto_Invalid& e) {
        Log::log(Log::kError, "[MsgDispatcher] %s", e.what());
        return;
    }
    m_connector.addSendMsg(std::string(buffer.data(), length), tag);
}

void MsgDispatcher::addObserver(const sObserver& record) {
    sObserver copy = record;
    // The callable is copied, so dispatch never reads through source; the pointer stays in the
    // record as the identity deleteObserver compares.
    if (record.source != nullptr) copy.callback = *record.source;
    // The id tells apart records that are otherwise equal, and copies made by dispatch keep it.
    copy.id = m_nextObserverId++;
    m_observers.push_back(std::move(copy));
}

void MsgDispatcher::addObserver(void* target, const Callback* source, int gatewayCmd, int gameCmd) {
    addObserver(sObserver(target, source, gatewayCmd, gameCmd));
}

// Removes the first match only, so an observer registered twice needs two calls. A stored record
// for any command matches whatever command is asked for, but a request for any command does not
// match a stored specific one.
void MsgDispatcher::deleteObserver(const sObserver& record) {
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if (it->target != record.target || it->source != record.source) continue;
        if (it->gatewayCmd != record.gatewayCmd && it->gatewayCmd != kAnyCommand) continue;
        if (it->gameCmd != record.gameCmd && it->gameCmd != kAnyCommand) continue;
        noteRemoved(*it);
        m_observers.erase(it);
        return;
    }
}

void MsgDispatcher::deleteAllObserverByTarget(void* target) {
    std::vector<sObserver> kept;
    kept.reserve(m_observers.size());
    for (auto& o : m_observers) {
        if (o.target != target)
            kept.push_back(std::move(o));
        else
            noteRemoved(o);
    }
    m_observers = std::move(kept);
}

void MsgDispatcher::noteRemoved(const sObserver& record) {
    // Outside a pass no copy of the list exists, so nothing needs remembering and the set stays
    // empty.
    if (m_dispatchDepth > 0) m_removedDuringPass.insert(record.id);
}

void MsgDispatcher::dispatch(const KConnectProto::packs& gateway, const CSProto::packs& game) {
    const int a = gateway.cmd;
    // Only a PROC packet carries a game command. For others b is kAnyCommand, so an observer that
    // asks for a specific game command is passed over.
    const int b = a == KConnectProto::WX_CMD_PROC ? static_cast<int>(game.cmd) : kAnyCommand;
    // A copy: callbacks may add or remove observers, themselves included, during this pass.
    // An observer removed meanwhile is skipped for the rest of the pass.
    const std::vector<sObserver> observers = m_observers;
    // Dispatch can nest when a callback triggers another one. The set is cleared only when the
    // outermost pass ends, since its copy may still hold observers removed in an inner pass; the
    // destructor keeps the count right even if a callback throws.
    struct Depth {
        MsgDispatcher& d;
        explicit Depth(MsgDispatcher& dispatcher) : d(dispatcher) { ++d.m_dispatchDepth; }
        ~Depth() {
            if (--d.m_dispatchDepth == 0) d.m_removedDuringPass.clear();
        }
    } depth(*this);
    for (const auto& o : observers) {
        if (o.gatewayCmd != a && o.gatewayCmd != kAnyCommand) continue;
        if (o.gameCmd != b && o.gameCmd != kAnyCommand) continue;
        // The copy still lists observers deleted by an earlier callback, whose target may be
        // destroyed by now; calling one could touch freed memory.
        if (m_removedDuringPass.count(o.id)) continue;
        if (o.callback) o.callback(gateway, game);
    }
}

// Drops the queue and the link first, so the login requested at the end does not follow packets
// meant for the old connection. In the configured in-scene case it leaves the game and logs out
// instead, without a new login.
void MsgDispatcher::onLostConnect() {
    m_connector.clearAllSendMsg();
    closeConnect();
    if (GameConfig::getInstance()->getIntValue("enable_buyu_loseconnect_alert") != 0 && BY_InScene()) {
        BY_ExitGame();
        // Spread over frames: the logout runs one frame after leaving the game and the box is
        // requested a frame after that, so it is not shown before the logout has run.
        scheduler()->performFunctionInNextFrame([] {
            SM::LinkUi::get().logout();
            scheduler()->performFunctionInNextFrame([] {
                SM::LinkMessageBox box;
                box.kind = SM::LinkMessageBox::Kind::Plain;
                box.title = SM::linkText("alert_title");
                box.hideClose = true;
                box.content = SM::linkText("return_hall_tip");
                box.fontSize = 28;
                box.closeOnBackground = false;
                box.tag = 129;
                box.onButton = [](int) {};
                SM::LinkUi::get().messageBox(box);
            });
        });
        return;
    }
    MsgHelper::SendLoginMsg();
}

void MsgDispatcher::onDecodeFail() {
    SM::LinkMessageBox box;
    box.kind = SM::LinkMessageBox::Kind::LoginFail;
    box.content = SM::linkText("connect_decod_msg");
    box.fontSize = 28;
    box.boxType = 0;
    box.closeOnBackground = false;
    // Only button 0 leads to the start screen. The handler captures nothing and looks the
    // dispatcher up when pressed, since that can be long after this call.
    box.onButton = [](int button) {
        if (button != 0) return;
        MsgDispatcher::getInstance()->closeConnect();
        SM::LinkUi::get().startScreen();
    };
    SM::LinkUi::get().messageBox(box);
    // The link goes down right away whatever the player presses; the handler's own closeConnect
    // covers a link opened in the meantime.
    m_connector.closeConnect();
}

void MsgDispatcher::onEnterBackground() {
    m_backgroundTime = static_cast<double>(eng::Clock::wallMillis()) / 1000.0;
}

// Compares the time spent away with two limits, the logout first. If that applies the link check
// is skipped; otherwise a connected link that idled too long is closed and a login is requested.
void MsgDispatcher::onEnterForeground() {
    GameConfig* config = GameConfig::getInstance();
    const double now = static_cast<double>(eng::Clock::wallMillis()) / 1000.0;
    const double away = now - m_backgroundTime;
    const int kickout =
        config->hasKey("pause_kickout_time") ? config->getIntValue("pause_kickout_time", 0) : 0;
    Log::log(Log::kInfo, "NOTIF_NAME_ENTER_FOREGROUND : usetime = %d, kickoutTime = %d",
             static_cast<int>(away), kickout);
    // A background time of 0 means no pause was recorded, and away would then be the whole clock
    // value. A limit of 300 logs out from exactly 300 s on; 0 or a missing key turns it off.
    if (kickout > 0 && away >= kickout && m_backgroundTime != 0.0) {
        SM::LinkUi::get().logout();
        return;
    }
    if (m_connector.isConnected()) {
        const int closeAfter = config->getIntValue("back_close_network_time");
        // With a limit of 60, 45 s away keeps the link and 60 s replaces it.
        if (away >= closeAfter && m_backgroundTime != 0.0) {
            closeConnect();
            MsgHelper::SendLoginMsg();
        }
    }
}
