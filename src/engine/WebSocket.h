// The engine's WebSocket client (ws and wss): a worker thread runs the connection with Boost.Beast, and
// every delegate call (open, message, close, error) is handed to the render thread through the
// RenderQueue, so game code sees them at the start of a frame. Sending and closing are render-thread calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class WebSocket {
public:
    // The state as the render thread sees it: OPEN from the onOpen delivery on, CLOSED from the
    // onClose or onError delivery on (or at once when init refused the address).
    enum class State { CONNECTING, OPEN, CLOSING, CLOSED };

    enum class ErrorCode : int {
        TIME_OUT = 0,            // the connection or its handshake took longer than the connect timeout
        CONNECTION_FAILURE = 1,  // the host was not found, refused the connection or the handshake
        UNKNOWN = 2,
    };

    // One received message.
    struct Data {
        std::string bytes;
        bool isBinary = false;
        const char* data() const { return bytes.data(); }
        std::size_t len() const { return bytes.size(); }
    };

    // The delegate is called on the render thread only. The client may be destroyed inside any of these
    // calls; nothing is delivered after its destruction.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        // The link ended after it had opened (closed by either side, or lost), or a connection attempt
        // was given up by close(). Delivered once.
        virtual void onClose(WebSocket* ws) = 0;
        // The link could not be opened; the state is CLOSED and no onClose follows.
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    static constexpr double kDefaultConnectTimeoutSec = 30.0;

    WebSocket();
    // Stops the worker and drops the connection without a close handshake or any further delivery.
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts connecting to a "ws://host[:port][/path]" or "wss://..." address. The delegate must stay
    // alive as long as this client. The sub-protocols, when
    // given, are offered in the handshake. For wss the server's certificate is checked against the
    // system's authorities (or caFile when given) and the host name. Returns false, with nothing
    // started and the state CLOSED, for an address it cannot use or a second init.
    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr,
              const std::string& caFile = "");

    // Queues one text or binary frame; only while OPEN, otherwise the frame is dropped (returns false).
    bool send(const std::string& text);
    bool send(const unsigned char* binary, std::size_t len);

    // Starts the close handshake (or gives up connecting); onClose follows. Nothing when already
    // closing or closed.
    void close();
    void closeAsync() { close(); }

    State getReadyState() const { return _state.load(); }
    const std::string& getUrl() const { return _url; }
    // The sub-protocol the server chose ("" when none).
    const std::string& getProtocol() const { return _protocol; }
    // The close code of an ended link (1000 normal, 1006 lost without a close frame; 0 before).
    int getCloseCode() const { return _closeCode; }

    // True once the link's worker has ended (or never started): every delivery it will make is
    // already on the render queue, so one drain delivers the last of them.
    bool hasWorkerFinished() const;

    // The limit for connecting and the opening handshake of the next init (seconds).
    void setConnectTimeout(double seconds) { _connectTimeoutSec = seconds; }

    struct Worker;  // the connection's worker side (in the .cpp)
    struct Link;    // what deliveries on the render thread reach this object through

private:
    std::atomic<State> _state{State::CLOSED};
    std::string _url;
    std::string _protocol;
    int _closeCode = 0;
    double _connectTimeoutSec = kDefaultConnectTimeoutSec;
    bool _initialised = false;
    std::shared_ptr<Link> _link;
    std::shared_ptr<Worker> _worker;
};

}  // namespace eng
