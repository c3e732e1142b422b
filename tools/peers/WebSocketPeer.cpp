/*
 * Runs a scripted WebSocket server, plain or over TLS, with its network work on one thread. Each
 * accepted connection becomes a session that does the TLS handshake if there is one, reads the
 * HTTP upgrade request and then loops over messages. A message goes to Impl::answer, and the
 * replies it returns pass through the session's apply, which queues them for writing. Calls from
 * other threads reach the sessions as tasks posted to the io_context, while recorded data and
 * scripted replies are shared under the mutex. The last function makes a self-signed certificate
 * for the TLS case.
 */
#include "peers/WebSocketPeer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <future>
#include <thread>
#include <type_traits>

namespace peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// Hides the stream type, so that plain and TLS sessions fit in the same lists.
class PeerSessionBase {
public:
    virtual ~PeerSessionBase() = default;
    virtual void apply(const WebSocketPeer::Reply& reply) = 0;  // on the server thread
    virtual void shutdown() = 0;                                // on the server thread
};

// Sessions and pending handlers hold this by shared_ptr, while it knows the sessions by weak_ptr;
// there is no ownership cycle, and a session goes when its last handler does.
struct WebSocketPeer::Impl : std::enable_shared_from_this<WebSocketPeer::Impl> {
    Options options;
    asio::io_context ioc;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::ssl::context> tls;
    std::thread thread;
    uint16_t boundPort = 0;
    bool running = false;

    mutable std::mutex mutex;
    std::vector<Message> received;
    std::vector<std::string> targets;
    std::vector<std::string> offered;
    std::map<std::string, std::vector<Reply>> replies;
    Script script;
    std::size_t connections = 0;
    std::vector<std::weak_ptr<PeerSessionBase>> open;  // server thread only
    // Holds sessions from the moment of acceptance, while open has them after the upgrade, so
    // stop() also reaches a client still in its handshake.
    std::vector<std::weak_ptr<PeerSessionBase>> all;   // server thread only
    bool stopping = false;                             // server thread only

    // Records the message, then tries the script, the reply table and echo in that order. A script
    // that is set decides alone, even when it returns nothing. The table compares the whole text
    // and is skipped for binary messages.
    std::vector<Reply> answer(const Message& message) {
        Script current;
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(message);
            current = script;
            if (!current && !message.binary) {
                auto it = replies.find(message.bytes);
                if (it != replies.end()) return it->second;
            }
        }
        if (current) return current(message);  // outside the lock: the script may ask the peer
        if (options.echo) return {message.binary ? Reply::binary(message.bytes) : Reply::text(message.bytes)};
        return {};
    }

    void accept();
    // Returns before anything is sent; the reply goes to the sessions that are open when the task
    // runs.
    void forEachOpen(const Reply& reply) {
        auto self = shared_from_this();
        asio::post(ioc, [self, reply] {
            // A Drop makes the session erase itself from open during the loop, so the loop runs
            // over a copy.
            auto sessions = self->open;
            for (auto& weak : sessions)
                if (auto s = weak.lock()) s->apply(reply);
        });
    }
};

namespace {

// Used on the server thread, so its members need no lock. Its pending operations own it: when none
// is left, it is destroyed.
template <class Stream>
class PeerSession : public PeerSessionBase, public std::enable_shared_from_this<PeerSession<Stream>> {
public:
    // The further arguments build the stream: the socket alone, or the socket and the TLS context.
    template <class... Args>
    PeerSession(std::shared_ptr<WebSocketPeer::Impl> owner, Args&&... args)
        : owner_(std::move(owner)), ws_(std::forward<Args>(args)...) {}

    static constexpr bool kSecure =
        std::is_same_v<Stream, websocket::stream<beast::ssl_stream<beast::tcp_stream>>>;

    // Kept apart from the constructor because shared_from_this needs a shared_ptr that already
    // owns the object.
    void start() {
        auto self = this->shared_from_this();
        // Set once for the TLS handshake and the request together, so a client that connects and
        // stays silent is dropped after 30 seconds.
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(30));
        // Must be decided at compile time: the plain stream's next layer has no async_handshake.
        if constexpr (kSecure) {
            ws_.next_layer().async_handshake(asio::ssl::stream_base::server, [self](beast::error_code ec) {
                if (!ec) self->readRequest();
            });
        } else {
            readRequest();
        }
    }

    void apply(const WebSocketPeer::Reply& reply) override {
        using Kind = WebSocketPeer::Reply::Kind;
        // After a Close further replies are ignored, but those already queued still go out.
        if (ended_ || closing_) return;
        switch (reply.kind) {
            case Kind::Text:
            case Kind::Binary:
                outbox_.push_back(reply);
                // The stream allows one write at a time; while one is running, its handler takes
                // the next reply from the queue.
                if (!writing_) writeNext();
                break;
            case Kind::Close:
                closing_ = true;
                closeCode_ = reply.closeCode;
                // With a write under way the close waits, and writeNext starts it once the queue
                // is empty.
                if (!writing_) startClose();
                break;
            case Kind::Drop:
                shutdown();
                break;
        }
    }

    // Ends the TCP connection without a close frame. The pending operations then finish with an
    // error and release the session. Errors are ignored because the client may be gone already.
    void shutdown() override {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).close();
        finish();
    }

private:
    // The request is read here and not by the WebSocket stream, because its target and offered
    // protocols are needed before the upgrade is answered.
    void readRequest() {
        auto self = this->shared_from_this();
        http::async_read(ws_.next_layer(), buffer_, request_, [self](beast::error_code ec, std::size_t) {
            if (!ec) self->acceptRequest();
        });
    }

    void acceptRequest() {
        // The WebSocket stream has its own timeouts, set next; the 30 seconds from start() would
        // otherwise cut a working connection.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        std::string offered(request_[http::field::sec_websocket_protocol]);
        std::string chosen;
        const std::string& accept = owner_->options.acceptProtocol;
        if (!accept.empty()) {
            std::size_t start = 0;
            // With "v2" accepted, "chat, v2" is split into "chat" and " v2", and the second
            // matches once its blank is removed.
            while (start <= offered.size()) {
                std::size_t comma = offered.find(',', start);
                std::string item =
                    offered.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                item.erase(0, item.find_first_not_of(' '));
                // For an item of blanks alone, the line above has removed everything;
                // find_last_not_of then gives npos, and npos + 1 is 0, so the erase is harmless.
                item.erase(item.find_last_not_of(' ') + 1);
                if (item == accept) chosen = accept;
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        // Must be set before async_accept, which builds the response. If nothing matched, the
        // header is left out and the connection is still accepted.
        ws_.set_option(websocket::stream_base::decorator([chosen](websocket::response_type& res) {
            if (!chosen.empty()) res.set(http::field::sec_websocket_protocol, chosen);
        }));
        {
            std::lock_guard<std::mutex> lock(owner_->mutex);
            // Recorded before the upgrade is complete, so a client that fails there appears in
            // targets but not in connections.
            owner_->targets.emplace_back(request_.target());
            owner_->offered.push_back(offered);
        }
        auto self = this->shared_from_this();
        ws_.async_accept(request_, [self](beast::error_code ec) {
            if (ec) return;
            {
                std::lock_guard<std::mutex> lock(self->owner_->mutex);
                ++self->owner_->connections;
            }
            // Added after the upgrade, so that sendToAll does not write to a connection that
            // cannot take messages yet.
            self->owner_->open.push_back(self);
            self->readNext();
            for (const auto& reply : self->owner_->options.greeting) self->apply(reply);
        });
    }

    // One read is pending at a time. Reading also lets the stream handle pings and the client's
    // close, so the loop runs even when no message is expected.
    void readNext() {
        auto self = this->shared_from_this();
        ws_.async_read(inbox_, [self](beast::error_code ec, std::size_t) {
            if (ec) return self->finish();
            WebSocketPeer::Message message{beast::buffers_to_string(self->inbox_.data()),
                                           self->ws_.got_binary()};
            // The read appends to the buffer, so without this the next message would begin with
            // the bytes of this one.
            self->inbox_.consume(self->inbox_.size());
            // The replies are queued before the next read starts, so they keep the order of the
            // messages. A slow script holds up all connections, as they share this thread.
            for (const auto& reply : self->owner_->answer(message)) self->apply(reply);
            self->readNext();
        });
    }

    void writeNext() {
        if (outbox_.empty()) {
            writing_ = false;
            if (closing_) startClose();
            return;
        }
        writing_ = true;
        ws_.binary(outbox_.front().kind == WebSocketPeer::Reply::Kind::Binary);
        auto self = this->shared_from_this();
        // The buffer only points to the bytes, so the reply stays at the front until the handler
        // runs. Adding to the end of a deque does not move its other elements.
        ws_.async_write(asio::buffer(outbox_.front().bytes), [self](beast::error_code ec, std::size_t) {
            if (ec) {
                self->outbox_.clear();
                self->writing_ = false;
                return;
            }
            self->outbox_.pop_front();
            self->writeNext();
        });
    }

    void startClose() {
        if (closeStarted_ || ended_) return;
        closeStarted_ = true;
        auto self = this->shared_from_this();
        ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(closeCode_)),
                        [self](beast::error_code) { self->finish(); });
    }

    // Reached from a failed read, a completed close and shutdown(), often more than once for a
    // session; the flag lets the first call do the work.
    void finish() {
        if (ended_) return;
        ended_ = true;
        auto& open = owner_->open;
        PeerSessionBase* me = this;
        // Takes out expired entries along with this session. The list all is cleaned in accept()
        // instead.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [me](const std::weak_ptr<PeerSessionBase>& w) {
                                      auto s = w.lock();
                                      return !s || s.get() == me;
                                  }),
                   open.end());
    }

    std::shared_ptr<WebSocketPeer::Impl> owner_;
    Stream ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    beast::flat_buffer inbox_;
    std::deque<WebSocketPeer::Reply> outbox_;
    bool writing_ = false;
    bool closing_ = false;
    bool closeStarted_ = false;
    bool ended_ = false;
    int closeCode_ = 1000;
};

}  // namespace

// Takes one connection and then calls itself again. The call from start() comes before the thread
// exists, the later ones run on it.
void WebSocketPeer::Impl::accept() {
    auto self = shared_from_this();
    acceptor->async_accept([self](beast::error_code ec, tcp::socket socket) {
        // Not calling accept() again leaves the io_context without this work, so that its run can
        // end.
        if (ec || self->stopping) return;  // the acceptor was closed
        // Without this the list would keep an entry for every connection there has been.
        self->all.erase(std::remove_if(self->all.begin(), self->all.end(),
                                       [](const std::weak_ptr<PeerSessionBase>& w) { return w.expired(); }),
                        self->all.end());
        if (self->tls) {
            using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
            auto session = std::make_shared<PeerSession<Secure>>(self, std::move(socket), *self->tls);
            self->all.push_back(session);
            session->start();
        } else {
            using Plain = websocket::stream<beast::tcp_stream>;
            auto session = std::make_shared<PeerSession<Plain>>(self, std::move(socket));
            self->all.push_back(session);
            session->start();
        }
        self->accept();
    });
}

WebSocketPeer::WebSocketPeer() : WebSocketPeer(Options{}) {}

WebSocketPeer::WebSocketPeer(Options options) : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
}

WebSocketPeer::~WebSocketPeer() {
    stop();
}

// Uses TLS when both the certificate and the key are given; with only one of them the server
// speaks plain WebSocket.
bool WebSocketPeer::start() {
    if (impl_->running) return true;
    const Options& o = impl_->options;
    if (!o.certificatePem.empty() && !o.privateKeyPem.empty()) {
        impl_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        beast::error_code ec;
        impl_->tls->use_certificate_chain(asio::buffer(o.certificatePem), ec);
        if (!ec) impl_->tls->use_private_key(asio::buffer(o.privateKeyPem), asio::ssl::context::pem, ec);
        if (ec) return false;
    }
    beast::error_code ec;
    const auto address = asio::ip::make_address(o.host, ec);
    if (ec) return false;
    impl_->acceptor = std::make_unique<tcp::acceptor>(impl_->ioc);
    const tcp::endpoint endpoint(address, o.port);
    impl_->acceptor->open(endpoint.protocol(), ec);
    // Must come before bind; it allows a port whose earlier connections are still in their closing
    // wait.
    if (!ec) impl_->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor->bind(endpoint, ec);
    if (!ec) impl_->acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        impl_->acceptor.reset();
        return false;
    }
    // A port of 0 in the options lets the system choose, so the real one is read back.
    impl_->boundPort = impl_->acceptor->local_endpoint().port();
    // Must come before the thread starts: an io_context without work returns from run() at once.
    impl_->accept();
    impl_->running = true;
    Impl* impl = impl_.get();
    // The plain pointer is enough because stop(), which the destructor calls, joins the thread
    // before impl_ is released.
    impl_->thread = std::thread([impl] { impl->ioc.run(); });
    return true;
}

void WebSocketPeer::stop() {
    if (!impl_->running) return;
    impl_->running = false;
    // Close the acceptor and every connection on the server thread; the aborted operations finish,
    // their sessions go, and the thread's run ends when nothing is left.
    auto impl = impl_;
    asio::post(impl_->ioc, [impl] {
        // Closing does not take back an accept that has already succeeded; the flag makes its
        // handler drop the socket.
        impl->stopping = true;
        beast::error_code ignored;
        impl->acceptor->close(ignored);
        auto sessions = impl->all;
        for (auto& weak : sessions)
            if (auto s = weak.lock()) s->shutdown();
        impl->all.clear();
        impl->open.clear();
    });
    if (impl_->thread.joinable()) impl_->thread.join();
    // Comes after the join, because the posted task and the accept handlers use the acceptor on
    // the server thread.
    impl_->acceptor.reset();
}

uint16_t WebSocketPeer::port() const {
    return impl_->boundPort;
}

std::string WebSocketPeer::url(const std::string& path) const {
    return std::string(impl_->tls ? "wss://" : "ws://") + impl_->options.host + ":" +
           std::to_string(impl_->boundPort) + path;
}

// A second call with the same text replaces its replies; they are not added up.
void WebSocketPeer::addReply(const std::string& when, std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->replies[when] = std::move(replies);
}

void WebSocketPeer::setScript(Script script) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->script = std::move(script);
}

void WebSocketPeer::sendToAll(const Reply& reply) {
    impl_->forEachOpen(reply);
}
// The close goes through the same queue rule as other replies: messages waiting to be written are
// sent first.
void WebSocketPeer::closeAll(int code) {
    impl_->forEachOpen(Reply::close(code));
}
void WebSocketPeer::dropAll() {
    impl_->forEachOpen(Reply::drop());
}

std::vector<WebSocketPeer::Message> WebSocketPeer::received() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->received;
}

// Counts the completed upgrades so far, including connections that have closed since.
std::size_t WebSocketPeer::connectionCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->connections;
}

// Blocks until the server thread has run the posted task, so it belongs on another thread. With
// the server stopped nothing would run the task, hence the early 0.
std::size_t WebSocketPeer::openCount() const {
    // Read on the server thread, where the list lives.
    if (!impl_->running) return 0;
    auto done = std::make_shared<std::promise<std::size_t>>();
    auto result = done->get_future();
    auto impl = impl_;
    asio::post(impl_->ioc, [impl, done] {
        std::size_t n = 0;
        for (auto& w : impl->open)
            if (!w.expired()) ++n;
        done->set_value(n);
    });
    return result.get();
}

std::vector<std::string> WebSocketPeer::targets() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->targets;
}

// Has one entry for each upgrade request, in the order of targets(); it is empty for a client that
// offered none.
std::vector<std::string> WebSocketPeer::offeredProtocols() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->offered;
}

// Makes a P-256 key and a certificate signed with it. On failure both strings stay empty, which
// WebSocketPeer takes as no TLS.
TestCertificate makeSelfSignedCertificate(const std::string& commonName) {
    TestCertificate out;
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr);
    if (!kctx) return out;
    if (EVP_PKEY_keygen_init(kctx) <= 0 ||
        EVP_PKEY_CTX_set_ec_paramgen_curve_nid(kctx, NID_X9_62_prime256v1) <= 0 ||
        EVP_PKEY_keygen(kctx, &key) <= 0) {
        EVP_PKEY_CTX_free(kctx);
        return out;
    }
    EVP_PKEY_CTX_free(kctx);

    X509* cert = X509_new();
    // The field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago, so that a slightly slow clock still accepts it, until 30 days
    // (2,592,000 seconds) from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // The issuer is the subject itself, which together with signing by its own key makes it
    // self-signed.
    X509_set_issuer_name(cert, name);

    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    // Clients compare the host name with this extension, and many ignore the CN, so the name is
    // given in both.
    const std::string san = "DNS:" + commonName;
    // CA:TRUE lets a client load this same certificate as the root it verifies against.
    const std::pair<int, std::string> extensions[] = {{NID_subject_alt_name, san},
                                                      {NID_basic_constraints, "critical,CA:TRUE"}};
    bool ok = true;
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
        if (!ext) {
            ok = false;
            break;
        }
        // The certificate takes a copy, so the extension is freed here.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers the fields and extensions, so signing has to come after all of them are
    // set.
    if (ok && X509_sign(cert, key, EVP_sha256()) > 0) {
        BIO* certBio = BIO_new(BIO_s_mem());
        BIO* keyBio = BIO_new(BIO_s_mem());
        // Both must be written before either is copied, so the result has both parts or neither.
        // The key is written without a password.
        if (PEM_write_bio_X509(certBio, cert) &&
            PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr)) {
            char* data = nullptr;
            // data points into the memory of the BIO, so the text is copied before BIO_free.
            long len = BIO_get_mem_data(certBio, &data);
            out.certificatePem.assign(data, static_cast<std::size_t>(len));
            len = BIO_get_mem_data(keyBio, &data);
            out.privateKeyPem.assign(data, static_cast<std::size_t>(len));
        }
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

}  // namespace peers
