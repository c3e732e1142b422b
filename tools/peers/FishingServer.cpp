/*
 * Plays a line script as the answers of a loopback WebSocket server. start() parses the script
 * into rules, gives answer() to the peer as its reply callback and runs timerLoop() on its own
 * thread. answer() returns the immediate replies and queues the delayed ones by due time;
 * timerLoop() or sendNextTimed() sends those later. The mutex guards the request counts and the
 * delayed texts, while the rules are filled before the peer starts and only read by the callback.
 */
#include "peers/FishingServer.h"

#include <rapidjson/document.h>

#include <sstream>

#include "engine/JsonRead.h"

namespace peers {

namespace {

// The bare key makes this text invalid JSON, so typeOf() has to compare it whole, character by
// character.
constexpr const char* kHeartBeat = "{type:\"heartBeat\"}";

// Carriage returns go too, so a script with CRLF line ends reads the same. Blanks alone give "".
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits off the first word of a line.
std::string firstWord(std::string& rest) {
    rest = trim(rest);
    const size_t at = rest.find_first_of(" \t");
    std::string word = rest.substr(0, at);
    // The word had to be copied first, as rest is overwritten here. "after 300 TEXT" gives "after"
    // and leaves "300 TEXT"; the last word of a line leaves "".
    rest = at == std::string::npos ? std::string() : trim(rest.substr(at));
    return word;
}

}  // namespace

// The raw literal ends at the first closing bracket followed by a quote, so no script text may
// hold that pair. Delays count from the request that queues them, not from the line before: after
// into_ship, f1 dies at 600 ms without a hit, while f2 dies at the first hit.
const char* FishingServer::builtInScript() {
    return R"(# One visit of the fishing game: the player's record, the room, two seats, fish, a timed kill, the
# kill of the first hit, a treasure round, the torpedo price, the first torpedo's shot with a pearl
# prize after it, and a chat line. The player's role id is not checked.
get_user_info send {"type":"get_user_info","user_id":"u1","bullet":"5000","ship_number":"0","use_bullet":"0","qtbullet":"2","bybullet":"0","goldbullet":"0","bjbullet":"0","hzbullet":"0"}
into_ship send {"type":"into_ship","status":1,"scene":"1","plat_coin":"1000","cb_status":"1","cb_seq":"2","guess_pearl_limit":"1000","user_id":"u1"}
into_ship send {"type":"get_users_from_ship","bullet1":"5000","ex1":"0","level1":"3","new_task1":"0","pearls1":"0","piece_c1":"0","pk_juan1":"0","ship_id1":"7","ship_number1":"0","use_bullet1":"0","user_id1":"u1","user_name1":"me","cb_status1":"0","bullet2":"3000","ex2":"1","level2":"2","new_task2":"0","pearls2":"4","piece_c2":"0","pk_juan2":"0","ship_id2":"7","ship_number2":"1","use_bullet2":"0","user_id2":"u2","user_name2":"bob","cb_status2":"1","content":"me|5000,bob|3000"}
into_ship after 300 {"type":"refresh_dragon","scene":"1","types":"r1,r2","ids":"f1,f2"}
into_ship after 400 {"type":"cb_last_open","result":"3,1,6,2"}
into_ship after 450 {"type":"CB_IDLE","no":"17"}
into_ship after 500 {"type":"cb_begin"}
into_ship after 600 {"type":"fish_dead","user_id":"u1","fish_id":"f1","coin":"200","real_coin":"20"}
into_ship after 650 {"type":"other_shoot_own_ship","user_id":"u2","direction":"0.5","bullet_type":"20","bullet_id":"b-u2-1"}
into_ship after 700 {"type":"cb_result","result":"4","net":"0","coin":"0"}
shoot#1 send {"type":"update_explodeprice","qtPrice":"12.5","goldPrice":"30"}
hit#1 send {"type":"fish_dead","user_id":"u1","fish_id":"f2","coin":"100","real_coin":"10"}
explode#1 send {"type":"explode","status":1,"explodetype":"0","num":"1","user_id":"u1","bullets":"300"}
explode#1 after 1500 {"type":"guess_pearl_step1","user_id":"u1","prize_type":"3","prize_value":"6"}
chat send {"type":"chat","chat_type":1,"name":"me","content":"hello"}
)";
}

FishingServer::FishingServer() : FishingServer(Options{}) {}

FishingServer::FishingServer(Options options) : m_options(std::move(options)) {}

// The timer thread must be joined before its std::thread is destroyed, or the program would
// terminate.
FishingServer::~FishingServer() {
    stop();
}

// Keeps the rules in script order, the order answer() runs them in, and gives up at the first bad
// line. Blank and comment lines are counted too, so the number in the error is the line's place in
// the text.
bool FishingServer::parseScript(const std::string& text) {
    m_rules.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string rest = trim(line);
        if (rest.empty() || rest[0] == '#') continue;
        std::string when = firstWord(rest);
        // Makes no rule, because answer() checks the id itself. While m_roleId is empty, no auth
        // is refused.
        if (when == "roleid") {
            m_roleId = rest;
            continue;
        }
        Rule rule;
        const size_t hash = when.find('#');
        if (hash != std::string::npos) {
            rule.nth = std::atoi(when.c_str() + hash + 1);
            when = when.substr(0, hash);
            // atoi gives 0 where no digits stand, so "hit#" and "hit#x" end here like "hit#0". A 0
            // must not get through, since answer() takes it as "every time".
            if (rule.nth < 1) {
                m_scriptError = "line " + std::to_string(number) + ": a count must be 1 or more";
                return false;
            }
        }
        rule.when = when;
        const std::string action = firstWord(rest);
        if (action == "send") {
            rule.action = Rule::Action::Send;
            rule.text = rest;
        } else if (action == "after") {
            rule.action = Rule::Action::After;
            const std::string ms = firstWord(rest);
            rule.number = std::atoi(ms.c_str());
            rule.text = rest;
            if (ms.empty() || rule.number < 0) {
                m_scriptError = "line " + std::to_string(number) + ": after needs milliseconds";
                return false;
            }
        } else if (action == "close") {
            rule.action = Rule::Action::Close;
            rule.number = rest.empty() ? 1000 : std::atoi(rest.c_str());
        } else if (action == "drop") {
            rule.action = Rule::Action::Drop;
        } else {
            m_scriptError = "line " + std::to_string(number) + ": unknown action \"" + action + "\"";
            return false;
        }
        m_rules.push_back(rule);
    }
    return true;
}

bool FishingServer::start() {
    if (m_peer) return true;
    // Parsed before the peer exists, so a bad script opens no port.
    if (!parseScript(m_options.scriptText.empty() ? builtInScript() : m_options.scriptText)) return false;
    WebSocketPeer::Options peerOptions;
    peerOptions.port = m_options.port;
    peerOptions.echo = false;
    if (m_options.tls) {
        m_certificate = makeSelfSignedCertificate("localhost");
        peerOptions.certificatePem = m_certificate.certificatePem;
        peerOptions.privateKeyPem = m_certificate.privateKeyPem;
    }
    m_peer = std::make_unique<WebSocketPeer>(peerOptions);
    m_peer->setScript([this](const WebSocketPeer::Message& message) { return answer(message); });
    if (!m_peer->start()) {
        // A null m_peer means "not running" to the other methods, so a failed start has to clear
        // it.
        m_peer.reset();
        return false;
    }
    m_stopping = false;
    // The thread reads m_peer without the lock, so it starts after the pointer is set, and stop()
    // joins it before resetting the pointer.
    m_timer = std::thread([this] { timerLoop(); });
    return true;
}

// The flag is set under the mutex, so the timer cannot miss the wake between testing it and
// starting to wait. Delayed texts still queued are dropped unsent.
void FishingServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_timed.clear();
    }
    m_wake.notify_all();
    if (m_timer.joinable()) m_timer.join();
    if (m_peer) m_peer->stop();
    m_peer.reset();
}

std::string FishingServer::url() const {
    if (!m_peer) return {};
    std::string u = m_peer->url("/fishing");
    // The certificate names "localhost"; wss clients check the host against it.
    if (m_options.tls) {
        const std::string ip = "127.0.0.1";
        const size_t at = u.find(ip);
        if (at != std::string::npos) u.replace(at, ip.size(), "localhost");
    }
    return u;
}

// An object whose "type" is missing or no string gives "" as well. Such texts share one count in
// answer(), and only "*" rules match them.
std::string FishingServer::typeOf(const std::string& text) {
    if (text == kHeartBeat) return "heartBeat";
    rapidjson::Document doc;
    if (!eng::json::parse(doc, text, eng::json::kFileBounds) || !doc.IsObject()) return {};
    if (!doc.HasMember("type") || !doc["type"].IsString()) return {};
    return doc["type"].GetString();
}

std::vector<WebSocketPeer::Reply> FishingServer::answer(const WebSocketPeer::Message& message) {
    std::vector<WebSocketPeer::Reply> replies;
    if (message.binary) return replies;
    const std::string type = typeOf(message.bytes);
    if (type == "auth" && !m_roleId.empty()) {
        rapidjson::Document doc;
        const bool matches = eng::json::parse(doc, message.bytes, eng::json::kFileBounds) && doc.IsObject() &&
                             doc.HasMember("roleid") && doc["roleid"].IsString() &&
                             m_roleId == doc["roleid"].GetString();
        // The close is the whole answer: returning before the count means a refused auth does not
        // use up an "auth#1" line.
        if (!matches) {
            replies.push_back(WebSocketPeer::Reply::close(4001));
            return replies;
        }
    }
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        count = ++m_counts[type];
    }
    for (const Rule& rule : m_rules) {
        // A "*" rule is held against the count of the message's own type, so "*#2" answers the
        // second request of each type, not the second message overall.
        if (rule.when != "*" && rule.when != type) continue;
        if (rule.nth != 0 && rule.nth != count) continue;
        switch (rule.action) {
            case Rule::Action::Send:
                replies.push_back(WebSocketPeer::Reply::text(rule.text));
                break;
            case Rule::Action::After: {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Texts with equal due times keep the order they were queued in. The wake makes
                // the timer look again, as this text may be due before the one it is waiting for.
                m_timed.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(rule.number),
                                rule.text);
                m_wake.notify_all();
                break;
            }
            case Rule::Action::Close:
                replies.push_back(WebSocketPeer::Reply::close(rule.number));
                break;
            case Rule::Action::Drop:
                replies.push_back(WebSocketPeer::Reply::drop());
                break;
        }
    }
    return replies;
}

// Each wake goes back to the top and looks at the queue afresh, so a spurious wake, a new earlier
// text and a stop need no cases of their own.
void FishingServer::timerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_timed.empty() || m_options.timedByHand) {
            m_wake.wait(lock);
            continue;
        }
        // A copy, because sendNextTimed() may erase the entry while the wait below has the mutex
        // released.
        const auto due = m_timed.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        // Taken off the queue before unlocking, so it cannot be sent twice. The send runs without
        // the mutex, which leaves answer() free to queue more. The text goes to all connections,
        // not just the one that asked.
        const std::string text = m_timed.begin()->second;
        m_timed.erase(m_timed.begin());
        lock.unlock();
        if (m_peer) m_peer->sendToAll(WebSocketPeer::Reply::text(text));
        lock.lock();
    }
}

// The record lives in the peer, so this is empty before start() and after stop().
std::vector<std::string> FishingServer::received() const {
    std::vector<std::string> out;
    if (!m_peer) return out;
    for (const auto& m : m_peer->received()) out.push_back(m.bytes);
    return out;
}

std::vector<std::string> FishingServer::receivedTypes() const {
    std::vector<std::string> out;
    for (const std::string& text : received()) out.push_back(typeOf(text));
    return out;
}

// Parses the peer's whole record again at each call; m_counts plays no part.
size_t FishingServer::countOf(const std::string& type) const {
    size_t n = 0;
    for (const std::string& t : receivedTypes())
        if (t == type) ++n;
    return n;
}

void FishingServer::sendToAll(const std::string& text) {
    if (m_peer) m_peer->sendToAll(WebSocketPeer::Reply::text(text));
}

// Ignores the due time: with delays of 300 and 400 queued by one request, the first call sends the
// 300 text at once and the second call the other.
std::string FishingServer::sendNextTimed() {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_timed.empty()) return text;
        text = m_timed.begin()->second;
        m_timed.erase(m_timed.begin());
    }
    sendToAll(text);
    return text;
}

void FishingServer::closeAll(int code) {
    if (m_peer) m_peer->closeAll(code);
}

void FishingServer::dropAll() {
    if (m_peer) m_peer->dropAll();
}

}  // namespace peers
