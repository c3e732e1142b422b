// A game gateway for tests, on 127.0.0.1 (port 0 picks a free one), serving one client at a time on
// its own thread: it answers the unified authentication with a scripted result and session id,
// derives the message key as the client does, deciphers and decodes the PROC packets it receives,
// keeps a readable record of them, and answers with scripted packets, enciphered or plain. Knobs
// shape the stream: byte-by-byte writes, several packets in one write, a burst right after the
// authentication, short and oversized frames, undecipherable or undecodable payloads, closing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CSProto {
struct packs;
}

namespace peers {

class TestGateway {
public:
    // One packet the gateway received from the client.
    struct Received {
        int gatewayCmd = 0;
        int gameCmd = -1;  // the game command of a PROC packet, else -1
        uint32_t seq = 0;  // the game packet's sequence number
        bool enciphered = false;
        bool decoded = false;  // the game packet deciphered and decoded
        std::string line;      // readable form
        std::string payload;   // the PROC payload as received (enciphered or plain)
        std::string body;      // the game packet's body bytes (after its head) when decoded
    };
    // Frames to send back for one received game packet (given its command and decoded bytes).
    using Reply = std::function<std::vector<std::string>(const Received&)>;

    TestGateway();
    ~TestGateway();
    TestGateway(const TestGateway&) = delete;
    TestGateway& operator=(const TestGateway&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and starts the thread; false when it cannot bind.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return port_; }
    std::string url() const { return "127.0.0.1:" + std::to_string(port_); }

    // ---- script ----
    // The answer to every authentication (default: result 0, "ok", session "gw-session-0001").
    void setAuthAnswer(int result, const std::string& message, const std::string& sessionId);
    // Off: authentication requests are recorded but not answered.
    void setAutoAuth(bool on);
    // Bytes queued right after the next authentication answer (in the same write as the answer).
    void setBurstAfterAuth(const std::string& bytes);
    // Replies to a game command (frames built with the helpers below).
    void setReply(int gameCmd, Reply reply);
    // Writes every queued byte in writes of one byte each.
    void setByteByByte(bool on);

    // ---- stream ----
    // Queues bytes to the client; one call is one write (unless byte by byte).
    void sendRaw(const std::string& bytes);
    // Closes the client's socket after the queued bytes are written.
    void closeClient();

    // ---- what happened (thread-safe) ----
    std::vector<Received> received() const;
    size_t receivedCount() const;
    int authRequests() const;
    int connections() const;
    bool clientConnected() const;
    // Every readable line, in order.
    std::vector<std::string> log() const;
    // The message key of the current session, derived as the client derives it.
    std::string sessionKey() const;

    // ---- frame builders ----
    // The message key of a session id: the id repeated to 16 bytes, or 16 filler characters.
    static std::string deriveKey(const std::string& sessionId, char filler = '0');
    static std::string authAnswerFrame(int result, const std::string& message, const std::string& sessionId);
    // A PROC frame carrying the encoded game packet, enciphered under key (flags 1) or plain (key empty).
    static std::string gameFrame(const CSProto::packs& packet, const std::string& key);
    static std::string gameFrameBytes(const std::string& encodedGamePacket, const std::string& key);
    // A PROC frame whose payload is not a valid enciphered message.
    static std::string undecipherableFrame();
    // A plain PROC frame whose game packet head names a body it does not carry.
    static std::string undecodableFrame();
    // A frame whose length field is below the gateway head size.
    static std::string shortFrame();
    // A PROC frame whose payload length field reads 0x8000 (above what the envelope decodes).
    static std::string oversizedFrame();
    // A frame of a gateway command with no body (the head alone).
    static std::string bareFrame(uint16_t cmd);

private:
    void run();
    void handleBytes();
    void handleFrame(const std::string& frame);
    void record(Received r);

    mutable std::mutex mutex_;
    std::thread thread_;
    bool running_ = false;
    int listenFd_ = -1;
    int clientFd_ = -1;
    uint16_t port_ = 0;
    std::string inbox_;
    std::deque<std::string> outbox_;
    size_t outOffset_ = 0;
    bool closeAfterWrite_ = false;
    bool byteByByte_ = false;
    bool autoAuth_ = true;
    int authResult_ = 0;
    std::string authMessage_ = "ok";
    std::string sessionId_ = "gw-session-0001";
    std::string key_;
    std::string burst_;
    std::map<int, Reply> replies_;
    std::vector<Received> received_;
    std::vector<std::string> log_;
    int authRequests_ = 0;
    int connections_ = 0;
};

}  // namespace peers
