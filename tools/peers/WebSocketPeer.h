// A loopback WebSocket server for tests and the runner (Boost.Beast, 127.0.0.1, port 0 by default): it
// echoes, answers by a script, sends greetings on open, closes from its side or drops connections, and
// records what it received. Optionally it speaks TLS (wss) with a given certificate and key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace peers {

class WebSocketPeer {
public:
    struct Message {
        std::string bytes;
        bool binary = false;
    };

    // One step of the server's answer.
    struct Reply {
        enum class Kind { Text, Binary, Close, Drop };
        Kind kind = Kind::Text;
        std::string bytes;
        int closeCode = 1000;

        static Reply text(std::string s) { return {Kind::Text, std::move(s), 1000}; }
        static Reply binary(std::string s) { return {Kind::Binary, std::move(s), 1000}; }
        // A close handshake started by the server.
        static Reply close(int code = 1000) { return {Kind::Close, {}, code}; }
        // The TCP connection cut without a close frame.
        static Reply drop() { return {Kind::Drop, {}, 1006}; }
    };

    // Answers one received message (replaces the echo and the scripted replies). Runs on the server's
    // thread; it may call the peer's own methods except openCount.
    using Script = std::function<std::vector<Reply>(const Message&)>;

    struct Options {
        std::string host = "127.0.0.1";
        uint16_t port = 0;            // 0: a free port
        bool echo = true;             // answer a message nobody scripted with the same bytes and kind
        std::vector<Reply> greeting;  // sent to every new connection once its handshake is done
        std::string acceptProtocol;   // sub-protocol chosen when the client offers it ("" none)
        std::string certificatePem;   // both set: the server speaks TLS (wss)
        std::string privateKeyPem;
    };

    WebSocketPeer();
    explicit WebSocketPeer(Options options);
    ~WebSocketPeer();
    WebSocketPeer(const WebSocketPeer&) = delete;
    WebSocketPeer& operator=(const WebSocketPeer&) = delete;

    // Starts listening and serving on its own thread; false when the address cannot be bound.
    bool start();
    // Drops every connection and stops the thread. Also done by the destructor.
    void stop();

    uint16_t port() const;
    // "ws://127.0.0.1:PORT" + path ("wss://" with TLS).
    std::string url(const std::string& path = "/") const;

    // Scripted replies: a received text message equal to `when` is answered by `replies`.
    void addReply(const std::string& when, std::vector<Reply> replies);
    void setScript(Script script);

    // Applied to every open connection (from any thread).
    void sendToAll(const Reply& reply);
    void closeAll(int code = 1000);
    void dropAll();

    // What arrived, in order, over all connections.
    std::vector<Message> received() const;
    // Connections whose handshake completed, since start; those still open now.
    std::size_t connectionCount() const;
    std::size_t openCount() const;
    // The request targets ("/path?query") and offered sub-protocols of the handshakes, in order.
    std::vector<std::string> targets() const;
    std::vector<std::string> offeredProtocols() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// A self-signed certificate (PEM) for one host name (its only subject name), with its private key;
// the certificate is also the authority file a client can trust. Empty strings on failure.
struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};
TestCertificate makeSelfSignedCertificate(const std::string& commonName = "localhost");

}  // namespace peers
