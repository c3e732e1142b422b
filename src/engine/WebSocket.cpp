/*
 * Runs a WebSocket client, plain or over TLS, with the network work on one thread per connection
 * and the delegate called from the render queue. init parses the address, builds a Session and
 * starts the Worker thread; the Session then resolves, connects, does the handshakes and reads in
 * a loop. Results travel back as closures posted to RenderQueue, which act on a Link shared by
 * both sides. Calls the other way, send and close, are posted to the io_context, so the Session's
 * state needs no lock. The destructor detaches the Link before it stops the thread.
 */
#include "engine/WebSocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>
#include <chrono>
#include <deque>
#include <thread>
#include <utility>

#include "engine/RenderQueue.h"

namespace eng {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

// The parts of a URL as the connection needs them: host has no IPv6 brackets, for the resolver,
// while hostHeader keeps the authority as written.
struct Address {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;  // path and query, at least "/"
    std::string hostHeader;
};

bool parseAddress(const std::string& url, Address& out) {
    // Host and target end up in the HTTP upgrade request, where a space or line break would split
    // a line. The unsigned type keeps bytes above 0x7f from comparing as negative.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string scheme = url.substr(0, schemeEnd);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "ws")
        out.secure = false;
    else if (scheme == "wss")
        out.secure = true;
    else
        return false;

    const std::string rest = url.substr(schemeEnd + 3);
    const auto pathStart = rest.find_first_of("/?");
    const std::string authority = rest.substr(0, pathStart);
    out.target = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (out.target[0] == '?') out.target.insert(0, "/");
    if (authority.find('@') != std::string::npos) return false;

    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return false;
        out.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            portText = after.substr(1);
        }
    } else {
        // An IPv6 address without brackets fails further down: "fe80::1" splits into host "fe80"
        // and port text ":1", which is not all digits.
        const auto colon = authority.find(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (out.host.empty()) return false;
    if (portText.empty()) {
        out.port = out.secure ? "443" : "80";
        out.hostHeader = authority;
    } else {
        // Five digits at most keep value at 99999 or less, so the sum can't overflow before the
        // range check.
        if (portText.size() > 5) return false;
        unsigned long value = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + static_cast<unsigned long>(c - '0');
        }
        if (value == 0 || value > 65535) return false;
        // Converting back drops leading zeros: "0080" becomes "80".
        out.port = std::to_string(value);
        out.hostHeader = authority;
    }
    return true;
}

}  // namespace

// ---- Render-thread side ----

struct WebSocket::Link {
    WebSocket* owner = nullptr;  // cleared by the destructor; read and written on the render thread only
    // Held as a plain pointer, so the delegate must stay alive until the link has ended or the
    // WebSocket is destroyed.
    Delegate* delegate = nullptr;
    // Set by the first closed or failed; after that no callback reaches the delegate, so it hears
    // of the end once.
    bool ended = false;

    void opened(const std::string& protocol) {
        if (!owner || ended) return;
        // close may have run while this call waited in the queue; its CLOSING state must not turn
        // back into OPEN.
        if (owner->_state.load() != State::CONNECTING) return;  // closed by the game meanwhile
        owner->_protocol = protocol;
        owner->_state = State::OPEN;
        delegate->onOpen(owner);
    }
    // Messages still arrive after close has been called, until the end of the link is reported.
    void message(const Data& data) {
        if (!owner || ended) return;
        delegate->onMessage(owner, data);
    }
    void closed(int code) {
        if (!owner || ended) return;
        ended = true;
        owner->_closeCode = code;
        owner->_state = State::CLOSED;
        // The callback is the last step, here and in the other methods, so nothing reads owner
        // after the delegate has run.
        delegate->onClose(owner);
    }
    void failed(ErrorCode error) {
        if (!owner || ended) return;
        ended = true;
        owner->_state = State::CLOSED;
        delegate->onError(owner, error);
    }
};

// ---- Worker side: one connection on its own io_context thread ----

class SessionBase {
public:
    // Hides the stream type, so Worker can hold a plain or a TLS session through one pointer.
    virtual ~SessionBase() = default;
    virtual void start() = 0;
    virtual void sendFrame(std::string bytes, bool binary) = 0;
    virtual void requestClose() = 0;
};

// One connection, with its state changed by handlers on the io_context thread. Each pending
// operation captures a shared pointer to the session, which keeps it and its buffers alive until
// the handler has run; it must therefore be created by make_shared.
template <class Stream>
class Session : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... StreamArgs>
    Session(asio::io_context& ioc, std::shared_ptr<WebSocket::Link> link, Address address,
            std::vector<std::string> protocols, double timeoutSec, std::shared_ptr<asio::ssl::context> tls,
            StreamArgs&&... streamArgs)
        : ioc_(ioc),
          link_(std::move(link)),
          address_(std::move(address)),
          protocols_(std::move(protocols)),
          timeout_(std::chrono::milliseconds(static_cast<long long>(timeoutSec * 1000.0))),
          tls_(std::move(tls)),
          resolver_(ioc),
          ws_(std::forward<StreamArgs>(streamArgs)...) {}

    void start() override {
        auto self = this->shared_from_this();
        resolver_.async_resolve(address_.host, address_.port,
                                [self](beast::error_code ec, tcp::resolver::results_type results) {
                                    self->onResolve(ec, std::move(results));
                                });
    }

    // Callable from another thread, as the work is posted. A frame that arrives before the link
    // opens or after closing begins is dropped without a report.
    void sendFrame(std::string bytes, bool binary) override {
        auto self = this->shared_from_this();
        asio::post(ioc_, [self, bytes = std::move(bytes), binary]() mutable {
            if (!self->open_ || self->closing_ || self->ended_) return;
            self->outbox_.push_back({std::move(bytes), binary});
            // A websocket stream allows one write at a time; when one is running, its handler
            // picks up the new frame.
            if (!self->writing_) self->writeNext();
        });
    }

    void requestClose() override {
        auto self = this->shared_from_this();
        asio::post(ioc_, [self] {
            if (self->closing_ || self->ended_) return;
            self->closing_ = true;
            if (!self->open_) {
                // Still connecting: give up; the pending step fails and reports the close.
                self->resolver_.cancel();
                beast::get_lowest_layer(self->ws_).close();
                return;
            }
            // With a write under way, writeNext starts the close once outbox_ is empty, so frames
            // queued earlier go out first.
            if (!self->writing_) self->startClose();
        });
    }

private:
    struct Frame {
        std::string bytes;
        bool binary;
    };

    // Queues fn for the render thread. The closure owns a share of the Link, so it stays valid
    // even when the WebSocket is gone before it runs.
    void deliver(std::function<void(WebSocket::Link&)> fn) {
        auto link = link_;
        RenderQueue::getInstance().post([link, fn = std::move(fn)] { fn(*link); });
    }

    // Ends a link that never opened. When close was asked for, the broken step is expected and is
    // reported as a normal close with 1000, not as an error.
    void fail(beast::error_code ec) {
        if (ended_) return;
        ended_ = true;
        if (closing_) {
            deliver([](WebSocket::Link& l) { l.closed(1000); });
            return;
        }
        const WebSocket::ErrorCode code = ec == beast::error::timeout
                                              ? WebSocket::ErrorCode::TIME_OUT
                                              : WebSocket::ErrorCode::CONNECTION_FAILURE;
        deliver([code](WebSocket::Link& l) { l.failed(code); });
    }

    void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
        // A step can succeed just before requestClose cancels it. closing_ catches that case, with
        // ec empty, and fail then reports the close.
        if (ec || closing_) return fail(ec);
        auto self = this->shared_from_this();
        // This single deadline covers both the TCP connect and the TLS handshake.
        beast::get_lowest_layer(ws_).expires_after(timeout_);
        beast::get_lowest_layer(ws_).async_connect(
            results, [self](beast::error_code ec2, const tcp::endpoint&) { self->onConnect(ec2); });
    }

    void onConnect(beast::error_code ec) {
        if (ec || closing_) return fail(ec);
        // Only the TLS stream has a layer with a handshake, so this branch must not be compiled
        // for the plain one.
        if constexpr (std::is_same_v<Stream, websocket::stream<beast::ssl_stream<beast::tcp_stream>>>) {
            auto& tls = ws_.next_layer();
            // The server name must be set before the handshake, because it goes out in the first
            // TLS message and lets the server choose its certificate.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), address_.host.c_str()))
                return fail(
                    beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
            // Checks that the certificate was issued for this host; a valid chain alone would
            // accept a certificate for a different name.
            tls.set_verify_callback(asio::ssl::host_name_verification(address_.host));
            auto self = this->shared_from_this();
            tls.async_handshake(asio::ssl::stream_base::client,
                                [self](beast::error_code ec2) { self->onTransportReady(ec2); });
        } else {
            onTransportReady(ec);
        }
    }

    void onTransportReady(beast::error_code ec) {
        if (ec || closing_) return fail(ec);
        // The websocket layer has its own timers from here on. The deadline left in the TCP stream
        // would otherwise cut an open link once it passed.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout opt =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        opt.handshake_timeout = timeout_;
        ws_.set_option(opt);
        std::string offered;
        // Joins the names as the header wants them: "chat" and "v2" become "chat, v2".
        for (const auto& p : protocols_) offered += (offered.empty() ? "" : ", ") + p;
        ws_.set_option(websocket::stream_base::decorator([offered](websocket::request_type& req) {
            if (!offered.empty()) req.set(beast::http::field::sec_websocket_protocol, offered);
        }));
        auto self = this->shared_from_this();
        ws_.async_handshake(response_, address_.hostHeader, address_.target,
                            [self](beast::error_code ec2) { self->onHandshake(ec2); });
    }

    void onHandshake(beast::error_code ec) {
        if (ec || closing_) return fail(ec);
        open_ = true;
        std::string protocol(response_[beast::http::field::sec_websocket_protocol]);
        // Queued before the first read starts, so onOpen comes ahead of any onMessage.
        deliver([protocol](WebSocket::Link& l) { l.opened(protocol); });
        readNext();
    }

    void readNext() {
        auto self = this->shared_from_this();
        // Completes once per whole message. The read must stay pending while the link is open,
        // since it also handles ping and close frames and notices a lost connection.
        ws_.async_read(inbox_, [self](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) return end(ec);
        WebSocket::Data data;
        data.isBinary = ws_.got_binary();
        data.bytes = beast::buffers_to_string(inbox_.data());
        // async_read appends to the buffer, so without this the next message would begin with the
        // bytes of this one.
        inbox_.consume(inbox_.size());
        deliver([data = std::move(data)](WebSocket::Link& l) { l.message(data); });
        readNext();
    }

    // Sends the front frame and is called again by its handler, until the queue is empty.
    void writeNext() {
        if (outbox_.empty()) {
            writing_ = false;
            if (closing_) startClose();
            return;
        }
        writing_ = true;
        ws_.binary(outbox_.front().binary);
        auto self = this->shared_from_this();
        // The frame stays in the queue until its handler runs, because the write only refers to
        // its bytes. Adding to the end of a deque leaves that reference valid.
        ws_.async_write(asio::buffer(outbox_.front().bytes), [self](beast::error_code ec, std::size_t) {
            if (ec) {
                self->outbox_.clear();
                self->writing_ = false;
                return;  // the read side reports the end of the link
            }
            self->outbox_.pop_front();
            self->writeNext();
        });
    }

    void startClose() {
        // Both requestClose and writeNext can lead here, but a close may be started only once.
        if (ended_ || closeStarted_) return;
        closeStarted_ = true;
        auto self = this->shared_from_this();
        ws_.async_close(websocket::close_code::normal, [self](beast::error_code ec) { self->end(ec); });
    }

    // The link ended after it had opened.
    void end(beast::error_code ec) {
        // The read and the close can both finish with the end of the same link; the first one
        // reports it.
        if (ended_) return;
        ended_ = true;
        // 1006 stands for a link lost without a close handshake. A peer closing with 1001 gives
        // 1001, a close frame without a code gives 1000, and an error after our own close began
        // also gives 1000.
        int code = 1006;
        if (ec == websocket::error::closed || (!ec && closeStarted_)) {
            code =
                ws_.reason().code != websocket::close_code::none ? static_cast<int>(ws_.reason().code) : 1000;
        } else if (closeStarted_) {
            code = 1000;
        }
        // Makes operations still pending complete with an error, so the io_context runs out of
        // work and its thread can finish.
        beast::get_lowest_layer(ws_).close();
        deliver([code](WebSocket::Link& l) { l.closed(code); });
    }

    asio::io_context& ioc_;
    std::shared_ptr<WebSocket::Link> link_;
    Address address_;
    std::vector<std::string> protocols_;
    std::chrono::milliseconds timeout_;
    std::shared_ptr<asio::ssl::context> tls_;  // outlives the stream that uses it
    tcp::resolver resolver_;
    Stream ws_;
    websocket::response_type response_;
    beast::flat_buffer inbox_;
    std::deque<Frame> outbox_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool closeStarted_ = false;
    bool ended_ = false;
};

struct WebSocket::Worker {
    asio::io_context ioc;
    std::shared_ptr<SessionBase> session;
    std::thread thread;
    std::atomic<bool> finished{false};  // the link's work is over: nothing more will be posted

    ~Worker() {
        // stop lets run return without waiting for pending operations. The join comes before the
        // session is released, so no handler is running on it by then.
        ioc.stop();
        if (thread.joinable()) thread.join();
        session.reset();
    }
};

// ---- WebSocket ----

WebSocket::WebSocket() = default;

WebSocket::~WebSocket() {
    // Closures already in the render queue may run after this object is gone; with owner null they
    // do nothing. This has to happen on the render thread, where they read it.
    if (_link) _link->owner = nullptr;
    _worker.reset();
}

// Returns true when the connection attempt has begun; its outcome comes through the delegate. A
// malformed address leaves _initialised false, so init can be called again, while after a success
// each further call is refused.
bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                     const std::string& caFile) {
    if (_initialised) return false;
    Address address;
    if (!parseAddress(url, address)) {
        _state = State::CLOSED;
        return false;
    }
    _initialised = true;
    _url = url;
    _state = State::CONNECTING;
    RenderQueue::getInstance();  // made first, so it outlives every worker

    _link = std::make_shared<Link>();
    _link->owner = this;
    _link->delegate = &delegate;
    std::vector<std::string> offered = protocols ? *protocols : std::vector<std::string>{};

    _worker = std::make_shared<Worker>();
    if (address.secure) {
        auto tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
        // With these versions switched off, TLS 1.2 is the lowest that can be agreed.
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                         asio::ssl::context::no_tlsv1_1);
        beast::error_code ec;
        if (caFile.empty())
            tls->set_default_verify_paths(ec);
        else
            tls->load_verify_file(caFile, ec);
        // Makes the handshake fail when the certificate doesn't verify. It is set before the
        // stream is made, since the stream takes its settings from the context at creation.
        tls->set_verify_mode(asio::ssl::verify_peer);
        using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
        _worker->session = std::make_shared<Session<SecureStream>>(
            _worker->ioc, _link, address, offered, _connectTimeoutSec, tls, _worker->ioc, *tls);
    } else {
        using PlainStream = websocket::stream<beast::tcp_stream>;
        _worker->session = std::make_shared<Session<PlainStream>>(_worker->ioc, _link, address, offered,
                                                                  _connectTimeoutSec, nullptr, _worker->ioc);
    }
    // Must come before the thread starts: run returns at once when the io_context has no work.
    _worker->session->start();
    // A plain pointer is enough because ~Worker joins the thread. A shared one could leave the
    // thread as last owner, and the destructor would then join itself.
    Worker* worker = _worker.get();
    _worker->thread = std::thread([worker] {
        worker->ioc.run();
        worker->finished = true;
    });
    return true;
}

// Also true before a successful init, when there is no worker.
bool WebSocket::hasWorkerFinished() const {
    return !_worker || _worker->finished.load();
}

// True means the text was queued, not that it was sent. Data is copied, so the caller may reuse
// its buffer at once.
bool WebSocket::send(const std::string& text) {
    if (_state.load() != State::OPEN || !_worker) return false;
    _worker->session->sendFrame(text, false);
    return true;
}

bool WebSocket::send(const unsigned char* binary, std::size_t len) {
    if (_state.load() != State::OPEN || !_worker) return false;
    _worker->session->sendFrame(std::string(reinterpret_cast<const char*>(binary), len), true);
    return true;
}

void WebSocket::close() {
    const State state = _state.load();
    if (state == State::CLOSING || state == State::CLOSED || !_worker) return;
    // Set before the request is posted, so later sends are refused immediately; onClose follows
    // through the render queue.
    _state = State::CLOSING;
    _worker->session->requestClose();
}

}  // namespace eng
