// A loopback fishing server for tests and the runner (on the WebSocket peer: ws or wss, 127.0.0.1).
// It answers the client's requests by a script of lines
//
//   <request type>[#N] <action> [argument]
//
// where the request type is a request's "type" ("auth", "get_user_info", "into_ship", "hit",
// "heartBeat" for the heartbeat text, "*" for any), #N limits the line to the N-th such request
// (counted over all connections), and the action is one of
//   send TEXT          a text frame (any text: JSON or not)
//   after MS TEXT      a text frame MS milliseconds later
//   close [CODE]       a close handshake from the server (1000 by default)
//   drop               the connection cut without a close frame
// Lines of a request run in order; "#" starts a comment line. "roleid ID" makes the server refuse an
// "auth" with another role id (it closes with code 4001). The built-in script plays one visit: the
// user's record, the room, two seats, two fish, a kill and a treasure round.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/WebSocketPeer.h"

namespace peers {

class FishingServer {
public:
    struct Options {
        uint16_t port = 0;
        bool tls = false;        // wss with a self-signed certificate for "localhost" and 127.0.0.1
        std::string scriptText;  // empty: the built-in script
        // "after" lines wait, in the order of their delays, for sendNextTimed() instead of the clock.
        bool timedByHand = false;
    };

    static const char* builtInScript();

    FishingServer();
    explicit FishingServer(Options options);
    ~FishingServer();
    FishingServer(const FishingServer&) = delete;
    FishingServer& operator=(const FishingServer&) = delete;

    // False when the script has a line it cannot read (see scriptError()) or the port is taken.
    bool start();
    void stop();
    const std::string& scriptError() const { return m_scriptError; }

    std::string url() const;
    // The certificate a client must trust for wss ("" for ws).
    const std::string& certificatePem() const { return m_certificate.certificatePem; }

    // What arrived, in order, and the types of those texts ("heartBeat" for the heartbeat text,
    // "" for a text that is no JSON object).
    std::vector<std::string> received() const;
    std::vector<std::string> receivedTypes() const;
    size_t countOf(const std::string& type) const;
    size_t connectionCount() const { return m_peer ? m_peer->connectionCount() : 0; }
    size_t openCount() const { return m_peer ? m_peer->openCount() : 0; }

    // To every open connection.
    void sendToAll(const std::string& text);
    void closeAll(int code = 1000);
    void dropAll();
    // With timedByHand: sends the first waiting "after" line now and returns its text ("" when
    // none waits).
    std::string sendNextTimed();

    // The "type" of a request text ("heartBeat" for the heartbeat's own text).
    static std::string typeOf(const std::string& text);

    struct Rule {
        std::string when;
        int nth = 0;  // 0: every time
        enum class Action { Send, After, Close, Drop } action = Action::Send;
        std::string text;
        int number = 0;  // close code or delay
    };

private:
    bool parseScript(const std::string& text);
    std::vector<WebSocketPeer::Reply> answer(const WebSocketPeer::Message& message);
    void timerLoop();

    Options m_options;
    TestCertificate m_certificate;
    std::unique_ptr<WebSocketPeer> m_peer;
    std::vector<Rule> m_rules;
    std::string m_roleId;
    std::string m_scriptError;

    mutable std::mutex m_mutex;
    std::map<std::string, int> m_counts;
    std::condition_variable m_wake;
    std::multimap<std::chrono::steady_clock::time_point, std::string> m_timed;
    bool m_stopping = false;
    std::thread m_timer;
};

}  // namespace peers
