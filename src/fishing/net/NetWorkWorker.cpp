/*
 * Runs the game's server link over one current WebSocket and turns its traffic into queued jobs.
 * An arriving frame is parsed, given a job type by routeFrame() and posted; MessageLayer later
 * takes it off the queue and the worker's job handler passes it to the message handlers. Requests
 * use the same queue as "Send" jobs, while the heartbeat text goes straight to the socket.
 * Replaced sockets wait in m_closing for their last event, so each socket callback first compares
 * its socket with m_socket. A lost or failed link ends in an "Offline" job, a stopped heartbeat
 * timer and a status callback.
 */
#include "fishing/net/NetWorkWorker.h"
#include "fishing/state/JsonMember.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "engine/Director.h"
#include "engine/JsonRead.h"
#include "engine/Scheduler.h"
#include "fishing/net/PostOffice.h"
#include "fishing/net/PostOfficeCB.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

// The job type of a server frame by its "type".
const char* routeFrame(const std::string& type) {
    // These three types must match exactly, the treasure types below match in any letter case:
    // "CB_Bet" still gives "ReceiveCB", while "Chat" falls through to "Receive".
    if (type == "chat") return "ChatInfo";
    if (type == "fish_dead") return "ReceiveKillFish";
    if (type == "other_shoot_own_ship") return "ReceiveOtherShoot";
    static const char* kTreasure[] = {"cb_last_open", "cb_idle",   "cb_begin", "cb_other_bet",
                                      "cb_bet",       "cb_status", "cb_result"};
    for (const char* t : kTreasure)
        if (strcasecmp(type.c_str(), t) == 0) return "ReceiveCB";
    return "Receive";
}

void trace(const char* direction, const std::string& text) {
    // The hook is tested first, so the masking scan runs only when someone listens.
    auto& hook = NetWorkWorker::traceHook();
    if (hook) hook(direction, maskSecrets(text));
}

}  // namespace

std::string maskSecrets(const std::string& text) {
    // A scan over the text: every string is read whole (escapes included); a string followed by ':'
    // is a key, and when its name is a secret one the value after it is replaced: a string by "***",
    // a number, word, object or array by ***. Other values are walked into, their keys judged alike.
    std::string out;
    out.reserve(text.size());
    auto stringEnd = [&](size_t open) {  // one past the closing quote (or the text's end)
        // An escape moves two characters on, so an escaped quote does not end the string. A
        // backslash as the last character takes i past the end, and the return brings it back to
        // text.size().
        size_t i = open + 1;
        while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
        return i < text.size() ? i + 1 : text.size();
    };
    auto skipSpace = [&](size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        return i;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        const size_t end = stringEnd(i);
        out.append(text, i, end - i);
        size_t colon = skipSpace(end);
        // Without a ':' behind it the string is a value or an array item; it is already copied, so
        // the scan goes on after it.
        if (colon >= text.size() || text[colon] != ':') {
            i = end;
            continue;
        }
        // end - i counts both quotes: "token" spans 7 characters, which leaves a name of 5.
        const size_t nameLength = end - i >= 2 ? end - i - 2 : 0;
        if (!Log::isSecretName(text.substr(i + 1, nameLength))) {
            // Going on right behind the key, not behind its value, lets the scan reach nested
            // keys: in {"a":{"token":"x"}} the key a is passed and token is judged next.
            i = end;
            continue;
        }
        const size_t value = skipSpace(colon + 1);
        out.append(text, end, value - end);
        if (value < text.size() && text[value] == '"') {
            out += "\"***\"";
            i = stringEnd(value);
        } else if (value < text.size() && (text[value] == '{' || text[value] == '[')) {
            // An object or array as a whole, up to its matching bracket.
            size_t stop = value;
            // Both kinds of bracket share one counter, and strings are skipped whole so that a
            // bracket inside one does not count. For [1,{"b":"]"}] the depth runs 1, 2, 1, 0 and
            // the scan stops behind the last bracket. A text cut off earlier is masked to its end.
            int depth = 0;
            while (stop < text.size()) {
                const char c = text[stop];
                if (c == '"') {
                    stop = stringEnd(stop);
                    continue;
                }
                ++stop;
                if (c == '{' || c == '[') ++depth;
                if ((c == '}' || c == ']') && --depth == 0) break;
            }
            out += "***";
            i = stop;
        } else {
            size_t stop = value;
            while (stop < text.size() && !std::strchr(",}] \t\r\n", text[stop])) ++stop;
            // The character that ended the value is left for the main loop to copy, so 123,"b"
            // becomes ***,"b". An empty value gets no mask.
            if (stop > value) out += "***";
            i = stop;
        }
    }
    return out;
}

std::function<void(const std::string&, const std::string&)>& NetWorkWorker::traceHook() {
    static std::function<void(const std::string&, const std::string&)> hook;
    return hook;
}

std::string& NetWorkWorker::trustedAuthorityFile() {
    // Read by openSocket() at each init, so a path set later counts from the next socket on.
    static std::string file;
    return file;
}

NetWorkWorker::NetWorkWorker(StatusCallback statusCallback) : m_statusCallback(std::move(statusCallback)) {}

NetWorkWorker::~NetWorkWorker() {
    // The heartbeat timer's lambda holds this worker's pointer, so the timer has to go before the
    // worker does.
    eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    m_socket.reset();
    m_closing.clear();
}

void NetWorkWorker::postMessage(const std::string& text) {
    auto doc = std::make_unique<rapidjson::Document>();
    const char* why = nullptr;
    // The log gets the size and the reason but not the text, which can carry a login's password.
    if (!eng::json::parse(*doc, text, {kMaxJobBytes, kMaxJobDepth}, &why)) {
        Log::log(Log::kWarn, "fishing: job text of %zu bytes dropped (%s)", text.size(), why);
        return;
    }
    GameCenter::getInstance()->pushJob(std::move(doc));
}

void NetWorkWorker::onMessage(const rapidjson::Value& job) {
    const std::string type = COMMON::getStrValue(job, "jobType");
    // Stands in for a missing "jobData", so the handlers below get a null value to test instead of
    // no value at all.
    static const rapidjson::Value kNull;
    const rapidjson::Value* dataPtr = &kNull;
    if (job.IsObject()) {
        if (const rapidjson::Value* d = jsonMember(job, "jobData")) dataPtr = d;
    }
    const rapidjson::Value& data = *dataPtr;

    if (type == "Receive" || type == "ReceiveOtherShoot" || type == "ReceiveKillFish") {
        POSTOFFICE::DealMessage(data);
    } else if (type == "ReceiveCB") {
        POSTOFFICECB::DealMessage(data);
    } else if (type == "ChatInfo") {
        GameCenter::getInstance()->addTipsArrayAround(data);
    } else if (type == "Offline") {
        GameCenter* gc = GameCenter::getInstance();
        if (gc->m_sceneNumber != -1) gc->secneBackToHall();
        gc->m_offline = true;
    } else if (type == "Init") {
        const rapidjson::Value* plat = nullptr;
        if (data.IsObject()) {
            const rapidjson::Value* p = jsonMember(data, "plat");
            if (p && p->IsObject()) plat = p;
        }
        // A missing or non-integer number keeps the value held so far, while watchBulletShoot
        // turns false unless it is a real true. The duration is divided in whole numbers: 90500
        // gives 90. This block must come before initNetwork(), which reads m_watchBulletShoot.
        if (plat) {
            const rapidjson::Value* blur = jsonMember(*plat, "systemBlurMaxCount");
            if (blur && blur->IsInt()) m_blurLimit = blur->GetInt();
            const rapidjson::Value* watch = jsonMember(*plat, "watchBulletShoot");
            m_watchBulletShoot = watch && watch->IsTrue();
            const rapidjson::Value* duration = jsonMember(*plat, "userShootDuration");
            if (duration && duration->IsInt()) m_userShootDuration = duration->GetInt() / 1000;
        }
        initNetwork(COMMON::getStrValue(data, "server"));
    } else if (type == "Send") {
        send(jsonText(data));
    } else if (type == "Status") {
        // Bad only when the link had opened and its socket has since left the OPEN state. Before
        // the first open, and after an end was reported, m_connected is false and the answer is
        // good.
        const bool good =
            !m_connected || (m_socket && m_socket->getReadyState() == eng::WebSocket::State::OPEN);
        GameCenter::getInstance()->networkerStatusCallback(good);
    } else if (type == "Close") {
        // Unlike close(), this keeps the socket as the current one, so its onClose() still takes
        // the offline path.
        if (m_socket) m_socket->close();
    } else if (type == "Blur") {
        m_blurred = COMMON::getStrValue(data, "blurFlag") == "true";
        m_blurCount = 0;
        // Beats at once on return instead of waiting for the timer's next turn.
        if (!m_blurred) heartBeat();
    } else if (type == "Shoot") {
        m_userHasShot = true;
        restartUserShootTimer();
    } else if (type == "GuessBox") {
        m_guessBoxOpen = COMMON::getStrValue(data, "flag") == "true";
        // Closing the last open window counts as a shot, so heartBeat() is not held back right
        // afterwards. While the dragon house is still open, its own flag keeps the beat going.
        if (!m_guessBoxOpen && !m_dragonHouseOpen) {
            m_userHasShot = true;
            restartUserShootTimer();
        }
    } else if (type == "DragonHouse") {
        m_dragonHouseOpen = COMMON::getStrValue(data, "flag") == "true";
        if (!m_dragonHouseOpen && !m_guessBoxOpen) {
            m_userHasShot = true;
            restartUserShootTimer();
        }
    }
}

void NetWorkWorker::initNetwork(const std::string& address) {
    m_serverAddress = address;
    // The old socket must be moved aside first: openSocket() assigns to m_socket and would destroy
    // it before its end is delivered.
    if (m_socket) retireSocket();
    openSocket();
    if (m_watchBulletShoot) {
        m_userHasShot = true;
        m_shootTimerMade = true;
    }
    scheduleHeartBeat();
}

void NetWorkWorker::reInitNetWork() {
    // Reconnects to the address of the last initNetwork() and leaves the shot flag as it is.
    if (m_socket) retireSocket();
    openSocket();
    scheduleHeartBeat();
}

void NetWorkWorker::openSocket() {
    m_connected = false;
    m_socket = std::make_unique<eng::WebSocket>();
    ++m_socketsOpened;
    if (!m_socket->init(*this, m_serverAddress, nullptr, trustedAuthorityFile())) {
        // An address the client cannot use: reported like a failed connection.
        Log::log(Log::kError, "JniNetUtil Network Socket Error...[%d]", 1);
        notifyOffline("Network Socket Error=1");
        unscheduleHeartBeat();
        callStatus(3);
    }
}

void NetWorkWorker::scheduleHeartBeat() {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // A reconnect can find the timer still running; it is then kept, so there is one beat timer
    // per worker.
    if (scheduler->isScheduled(kHeartBeatKey, this)) return;
    scheduler->schedule([this](float) { heartBeat(); }, this, static_cast<float>(m_heartBeatInterval),
                        eng::Scheduler::REPEAT_FOREVER, 15.f, false, kHeartBeatKey);
}

void NetWorkWorker::unscheduleHeartBeat() {
    eng::Director::getInstance()->getScheduler()->unschedule(kHeartBeatKey, this);
}

void NetWorkWorker::send(const std::string& text) {
    if (!m_socket) return;
    // Only an OPEN socket sends. A CLOSED one is replaced by a new connection, and the text is not
    // kept for it. In the states between, nothing is done, so a connection in progress is not
    // restarted.
    switch (m_socket->getReadyState()) {
        case eng::WebSocket::State::OPEN:
            trace("send", text);
            m_socket->send(text);
            break;
        case eng::WebSocket::State::CLOSED:
            reInitNetWork();
            break;
        default:
            break;
    }
}

void NetWorkWorker::close() {
    if (m_socket) retireSocket();
    m_connected = false;
}

void NetWorkWorker::retireSocket() {
    // After the move m_socket is null, so late events of the old socket fail the comparison in the
    // callbacks and cannot change the state of the new link.
    m_socket->close();
    m_closing.push_back(std::move(m_socket));
}

void NetWorkWorker::forgetClosing(eng::WebSocket* ws) {
    for (auto it = m_closing.begin(); it != m_closing.end(); ++it) {
        if (it->get() == ws) {
            m_closing.erase(it);
            return;
        }
    }
}

void NetWorkWorker::heartBeat() {
    if (!m_socket || m_socket->getReadyState() != eng::WebSocket::State::OPEN || m_blurred) return;
    // With watchBulletShoot on, a player who has not shot and has neither window open sends no
    // beat. Any one of the four conditions is enough to send it.
    if (m_guessBoxOpen || m_dragonHouseOpen || !m_watchBulletShoot || m_userHasShot) sendHeartBeat();
}

void NetWorkWorker::sendHeartBeat() {
    if (!m_socket) return;
    trace("send", kHeartBeatText);
    // Bypasses the job queue: the key in this text has no quotes, so the strict parse in
    // postMessage() would drop it.
    m_socket->send(kHeartBeatText);
}

void NetWorkWorker::notifyOffline(const std::string& text) {
    rapidjson::Document job(rapidjson::kObjectType);
    auto& a = job.GetAllocator();
    job.AddMember("jobType", "Offline", a);
    rapidjson::Value data(rapidjson::kObjectType);
    data.AddMember("console", rapidjson::Value(text.c_str(), a), a);
    job.AddMember("jobData", data, a);
    // Posted as a job, so the scene change happens in the queue's drain and not inside a socket
    // callback.
    postMessage(jsonText(job));
}

void NetWorkWorker::debug(const std::string& text) {
    rapidjson::Document job(rapidjson::kObjectType);
    auto& a = job.GetAllocator();
    job.AddMember("jobType", "Debug", a);
    job.AddMember("jobData", rapidjson::Value(text.c_str(), a), a);
    postMessage(jsonText(job));
}

void NetWorkWorker::reportInitDone() {
    postMessage("{\"jobType\":\"InitDone\",\"jobData\":{\"console\":\"Network Connect Done!\"}}");
}

void NetWorkWorker::AddDocMember(rapidjson::Document& document, const rapidjson::Value& source,
                                 const char* name) {
    if (!source.IsObject() || !document.IsObject()) return;
    // A rapidjson value has to live in its own document's allocator, hence the copy; the source
    // may be freed afterwards.
    rapidjson::Value copy(source, document.GetAllocator());
    document.AddMember(rapidjson::Value(name, document.GetAllocator()), copy, document.GetAllocator());
}

void NetWorkWorker::callStatus(int status) {
    // A copy, so the callback may replace or clear itself.
    StatusCallback callback = m_statusCallback;
    if (callback) callback(status);
}

void NetWorkWorker::onOpen(eng::WebSocket* ws) {
    if (ws != m_socket.get()) return;
    m_connected = true;
    heartBeat();
    callStatus(1);
}

void NetWorkWorker::onMessage(eng::WebSocket* ws, const eng::WebSocket::Data& data) {
    if (ws != m_socket.get()) return;
    rapidjson::Document frame;
    const char* why = nullptr;
    if (!eng::json::parse(frame, data.bytes, {kMaxFrameBytes, kMaxFrameDepth}, &why)) {
        Log::log(Log::kWarn, "fishing: server frame of %zu bytes dropped (%s)", data.bytes.size(), why);
        return;
    }
    trace("recv", data.bytes);
    const std::string type = COMMON::getStrValue(frame, "type");
    // Frames of type "shoot" are traced but make no job.
    if (type == "shoot") return;
    rapidjson::Document job(rapidjson::kObjectType);
    // The whole frame goes in, its "type" included, because DealMessage() picks its branch by that
    // member.
    AddDocMember(job, frame, "jobData");
    job.AddMember("jobType", rapidjson::Value(routeFrame(type), job.GetAllocator()), job.GetAllocator());
    postMessage(jsonText(job));
}

void NetWorkWorker::onClose(eng::WebSocket* ws) {
    if (ws != m_socket.get()) {
        forgetClosing(ws);
        return;
    }
    notifyOffline("Heart Beat Fail!");
    unscheduleHeartBeat();
    m_connected = false;
    callStatus(2);
}

void NetWorkWorker::onError(eng::WebSocket* ws, const eng::WebSocket::ErrorCode& error) {
    if (ws != m_socket.get()) {
        forgetClosing(ws);
        return;
    }
    const int code = static_cast<int>(error);
    Log::log(Log::kError, "JniNetUtil Network Socket Error...[%d]", code);
    char text[64];
    std::snprintf(text, sizeof text, "Network Socket Error=%d", code);
    notifyOffline(text);
    unscheduleHeartBeat();
    m_connected = false;
    callStatus(3);
}

// ---- MessageLayer ----

bool MessageLayer::init() {
    if (!eng::Layer::init()) return false;
    scheduleUpdateWithPriority(0);
    return true;
}

void MessageLayer::update(float) {
    drainJobs();
}

void MessageLayer::drainJobs() {
    // Done before the jobs, while no worker's job handler is running from this drain.
    SystemConst::getInstance()->freeRetiredWorkers();
    GameCenter* gc = GameCenter::getInstance();
    while (auto job = gc->takeJob()) {
        // Looked up anew for each job, since a job may change the current worker. A job taken
        // while there is none is dropped.
        NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker();
        if (worker) worker->onMessage(*job);
    }
}
