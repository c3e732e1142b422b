/*
 * Serves one client on loopback from a thread of its own: received bytes gather in inbox_, are cut
 * into frames, decoded and recorded, and the answers wait in outbox_ until the same thread writes
 * them. Tests steer it from other threads through setters that take mutex_, so a setting can
 * change during a session. The lock is let go around poll, frame handling and reply functions, as
 * the methods called there take it themselves. The frame builders use no gateway state, so reply
 * functions can call them freely.
 */
#include "peers/TestGateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/TC_Tea.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace peers {

namespace {

constexpr size_t kRoom = 65536;

// length goes into Encode as the room available and comes out as the size written, so only that
// many bytes are returned.
std::string encodeGateway(const KConnectProto::packs& p) {
    std::vector<char> buffer(kRoom);
    unsigned int length = kRoom;
    p.Encode(buffer.data(), length);
    return std::string(buffer.data(), length);
}

// max counts bytes, not digits: with 24, a 30-byte body gives 48 digits and "...".
std::string hexPrefix(const char* data, size_t n, size_t max = 24) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n && i < max; ++i) {
        s += d[(static_cast<unsigned char>(data[i]) >> 4) & 15];
        s += d[static_cast<unsigned char>(data[i]) & 15];
    }
    if (n > max) s += "...";
    return s;
}

// The thread calls accept, recv and send with mutex_ held, and its send loop goes on until the
// socket refuses more. A blocking socket would stall there and hold up every method that needs the
// lock.
void setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

TestGateway::TestGateway() = default;

// A std::thread destroyed while still joinable terminates the process, so the thread is joined
// here even if the test never called stop().
TestGateway::~TestGateway() {
    stop();
}

// Call stop() before starting again: assigning to a thread_ that is still joinable terminates the
// process.
bool TestGateway::start(uint16_t port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) return false;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // With port 0 the system picks the port at bind, so the real number has to be read back for
    // port() and url().
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    setNonBlocking(listenFd_);
    key_ = deriveKey("");
    // Set before the thread exists, because run() returns at once when it finds this false.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

// A second call returns early. The lock is released before the join because run() needs it to see
// the flag, which it does within one poll timeout; the sockets are closed only when the thread no
// longer uses them. Never call this from a Reply: that runs on the gateway thread, which cannot
// join itself. Bytes still queued are not written.
void TestGateway::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return;
        running_ = false;
    }
    if (thread_.joinable()) thread_.join();
    if (clientFd_ >= 0) ::close(clientFd_);
    if (listenFd_ >= 0) ::close(listenFd_);
    clientFd_ = listenFd_ = -1;
}

// All three change under one lock, so an answer cannot mix old and new values. The result also
// decides the key: only 0 switches to the one derived from sessionId.
void TestGateway::setAuthAnswer(int result, const std::string& message, const std::string& sessionId) {
    std::lock_guard<std::mutex> lock(mutex_);
    authResult_ = result;
    authMessage_ = message;
    sessionId_ = sessionId;
}

// While this is off, a request leaves the key as it was and the burst waiting for a later answer.
void TestGateway::setAutoAuth(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    autoAuth_ = on;
}

// Replaces a burst still waiting rather than adding to it; it is used up by one answer.
void TestGateway::setBurstAfterAuth(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    burst_ = bytes;
}

// The function runs on the gateway thread without mutex_ held, so it may call sendRaw() or
// closeClient(). What it captures must live until the gateway stops.
void TestGateway::setReply(int gameCmd, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[gameCmd] = std::move(reply);
}

void TestGateway::setByteByByte(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    byteByByte_ = on;
}

// An empty entry would block the queue: send would write 0 bytes, which the write loop takes as a
// refusal, and the entry would never be popped. Bytes queued before a client connects wait for it.
void TestGateway::sendRaw(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!bytes.empty()) outbox_.push_back(bytes);
}

// Only raises a flag; the gateway thread closes the socket once outbox_ is empty, so bytes queued
// after this call but before that moment still go out.
void TestGateway::closeClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeAfterWrite_ = true;
}

std::vector<TestGateway::Received> TestGateway::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

size_t TestGateway::receivedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
}

int TestGateway::authRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return authRequests_;
}

int TestGateway::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool TestGateway::clientConnected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clientFd_ >= 0;
}

std::vector<std::string> TestGateway::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

// Takes mutex_, which is not recursive, so it must not be called with the lock held; handleFrame
// calls it unlocked.
std::string TestGateway::sessionKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return key_;
}

// Each pass builds the poll set under the lock, polls without it, then locks again to act. Nothing
// wakes the poll when another thread queues bytes or calls stop(), so the 2 ms timeout bounds how
// long that goes unnoticed.
void TestGateway::run() {
    std::vector<char> buffer(kRoom);
    for (;;) {
        pollfd fds[2];
        int n = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_) return;
            fds[n++] = {listenFd_, POLLIN, 0};
            if (clientFd_ >= 0) {
                short events = POLLIN;
                // Asked for only when there is something to do: an idle socket is nearly always
                // writable, and poll would return at once on every pass. A pending close needs it
                // even with an empty queue, as the close happens in the write branch.
                if (!outbox_.empty() || closeAfterWrite_) events |= POLLOUT;
                fds[n++] = {clientFd_, events, 0};
            }
        }
        ::poll(fds, n, 2);
        std::unique_lock<std::mutex> lock(mutex_);
        if (fds[0].revents & POLLIN) {
            int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd >= 0) {
                // A new connection takes the place of the current one.
                if (clientFd_ >= 0) ::close(clientFd_);
                // Without this, small writes could be held back and merged, which would defeat the
                // byte-by-byte mode.
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                setNonBlocking(fd);
                clientFd_ = fd;
                ++connections_;
                // Half a frame left by the previous client would shift the frame boundaries of the
                // new one.
                inbox_.clear();
                key_ = deriveKey("");
                log_.push_back("connected");
                // fds[1] still describes the poll before this accept, so the new socket waits for
                // a fresh set.
                continue;
            }
        }
        if (n < 2 || clientFd_ < 0) continue;
        const short revents = fds[1].revents;
        // Hang-ups and errors go through recv too, whose result leads to the close below.
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = ::recv(clientFd_, buffer.data(), buffer.size(), 0);
            if (got > 0) {
                inbox_.append(buffer.data(), static_cast<size_t>(got));
                // handleBytes and the methods under it lock mutex_ themselves; keeping it here
                // would deadlock.
                lock.unlock();
                handleBytes();
                lock.lock();
            } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                ::close(clientFd_);
                clientFd_ = -1;
                // The rest of a partly written frame would mean nothing to the next client.
                outbox_.clear();
                outOffset_ = 0;
                closeAfterWrite_ = false;
                log_.push_back("client closed");
                continue;
            }
        }
        if (clientFd_ >= 0 && (revents & POLLOUT)) {
            while (!outbox_.empty()) {
                const std::string& front = outbox_.front();
                // outOffset_ counts the bytes of the front entry already written. If send takes 4
                // of 10, the next call asks for the remaining 6, and the entry is popped only when
                // the offset reaches 10.
                size_t want = byteByByte_ ? 1 : front.size() - outOffset_;
                // MSG_NOSIGNAL makes a write to a closed connection return an error instead of
                // raising SIGPIPE, which would end the test process.
                ssize_t put = ::send(clientFd_, front.data() + outOffset_, want, MSG_NOSIGNAL);
                if (put <= 0) break;
                outOffset_ += static_cast<size_t>(put);
                if (outOffset_ >= front.size()) {
                    outbox_.pop_front();
                    outOffset_ = 0;
                }
                if (byteByByte_) break;  // one byte per pass, so each goes in a write of its own
            }
            if (outbox_.empty() && closeAfterWrite_) {
                ::close(clientFd_);
                clientFd_ = -1;
                closeAfterWrite_ = false;
                outOffset_ = 0;
                log_.push_back("closed by gateway");
            }
        }
    }
}

// TCP keeps no message boundaries, so one read may hold part of a frame or several. The length
// counts the head as well: with 14 bytes buffered and a length of 6, one frame is cut and 8 bytes
// stay for the next turn; with 4 buffered, it waits for more.
void TestGateway::handleBytes() {
    for (;;) {
        std::string frame;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (inbox_.size() < 2) return;
            // Big-endian: 01 2C is 300. The casts keep bytes from 0x80 up from turning negative
            // where char is signed.
            const size_t length = (static_cast<uint8_t>(inbox_[0]) << 8) | static_cast<uint8_t>(inbox_[1]);
            // Such a length gives no usable next boundary, and 0 would make the loop cut empty
            // frames forever, so the whole buffer is dropped. The connection stays open.
            if (length < KConnectProto::kHeadSize) {
                log_.push_back("bad frame length " + std::to_string(length));
                inbox_.clear();
                return;
            }
            if (inbox_.size() < length) return;
            frame = inbox_.substr(0, length);
            inbox_.erase(0, length);
        }
        handleFrame(frame);
    }
}

void TestGateway::handleFrame(const std::string& frame) {
    auto packet = std::make_unique<KConnectProto::packc>();
    unsigned int left = static_cast<unsigned int>(frame.size());
    Received r;
    try {
        packet->Decode(frame.data(), left);
    } catch (const KConnectProto_Invalid& e) {
        r.line = std::string("undecodable gateway packet: ") + e.what();
        record(r);
        return;
    }
    r.gatewayCmd = packet->cmd;
    if (packet->cmd == KConnectProto::WX_CMD_NEW_UNIAUTH) {
        // The request's texts carry the account's token: only the fact is recorded.
        std::string out;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++authRequests_;
            if (autoAuth_) {
                // The key changes under the same lock that queues the answer, so a packet the
                // client sends after reading it is deciphered with the new key.
                if (authResult_ == 0) key_ = deriveKey(sessionId_);
                // One string makes one outbox entry, which is what puts the answer and the burst
                // in the same write.
                out = authAnswerFrame(authResult_, authMessage_, sessionId_) + burst_;
                burst_.clear();
                outbox_.push_back(out);
            }
        }
        r.line = "AUTH request";
        record(r);
        return;
    }
    if (packet->cmd != KConnectProto::WX_CMD_PROC) {
        r.line = "gateway cmd " + std::to_string(packet->cmd);
        record(r);
        return;
    }
    const auto& proc = packet->Body<KConnectProto::WX_CMD_PROCCS>();
    r.enciphered = (proc.flags & 1) != 0;
    r.payload.assign(proc.payload.data, proc.payload.len);
    std::string plain;
    if (r.enciphered) {
        std::string key = sessionKey();
        std::vector<char> p = TC_Tea::decrypt(key.data(), proc.payload.data, proc.payload.len);
        plain.assign(p.begin(), p.end());
    } else {
        plain.assign(proc.payload.data, proc.payload.len);
    }
    auto game = std::make_unique<CSProto::packc>();
    unsigned int n = static_cast<unsigned int>(plain.size());
    // The longest text, with three ten-digit numbers, is 66 characters.
    char head[96];
    try {
        game->Decode(plain.data(), n);
        // Reached only when Decode did not throw; otherwise decoded stays false and gameCmd stays
        // -1.
        r.decoded = true;
        r.gameCmd = game->cmd;
        if (plain.size() > CSProto::kHeadSize) r.body = plain.substr(CSProto::kHeadSize);
        r.seq = game->seq;
        std::snprintf(head, sizeof head,
                      "PROC %s seq=%u cmd=%u len=%u body=", r.enciphered ? "enciphered" : "plain", game->seq,
                      game->cmd, game->length);
        r.line = head + hexPrefix(plain.data() + CSProto::kHeadSize,
                                  plain.size() > CSProto::kHeadSize ? plain.size() - CSProto::kHeadSize : 0);
    } catch (const CSProto_Invalid& e) {
        r.line = std::string("PROC not decoded: ") + (plain.empty() ? "does not decipher" : e.what());
    }
    // Recorded before any reply is queued, so a test that has seen the answer finds the request in
    // received().
    record(r);
    if (!r.decoded) return;
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = replies_.find(r.gameCmd);
        // Copied so that it can run unlocked, even if setReply() replaces the stored one
        // meanwhile.
        if (it != replies_.end()) reply = it->second;
    }
    if (!reply) return;
    std::vector<std::string> frames = reply(r);
    // One lock for the whole batch keeps bytes from other threads from landing between these
    // frames. What the reply queued itself with sendRaw() goes out ahead of them.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& f : frames)
        if (!f.empty()) outbox_.push_back(std::move(f));
}

void TestGateway::record(Received r) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The line is copied before r is moved from.
    log_.push_back(r.line);
    received_.push_back(std::move(r));
}

// "abc" is repeated to 18 characters and cut to "abcabcabcabcabca"; of a longer id only the first
// 16 count. The early return matters, as an empty id would never fill the text.
std::string TestGateway::deriveKey(const std::string& sessionId, char filler) {
    if (sessionId.empty()) return std::string(16, filler);
    std::string text;
    while (text.size() < 16) text += sessionId;
    return text.substr(0, 16);
}

// The result is narrowed to 16 bits, so use values from -32768 to 32767.
std::string TestGateway::authAnswerFrame(int result, const std::string& message,
                                         const std::string& sessionId) {
    auto p = std::make_unique<KConnectProto::packs>();
    p->cmd = KConnectProto::WX_CMD_NEW_UNIAUTH;
    auto& body = p->Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
    body.result = static_cast<int16_t>(result);
    body.message.Assign(message);
    body.sessionId.Assign(sessionId);
    return encodeGateway(*p);
}

// The cipher gets the key as a bare pointer without a length, so a key that is not empty must have
// the full 16 bytes, as deriveKey gives. The packet bytes are not checked, which lets
// undecodableFrame wrap a broken one.
std::string TestGateway::gameFrameBytes(const std::string& encoded, const std::string& key) {
    auto p = std::make_unique<KConnectProto::packs>();
    p->cmd = KConnectProto::WX_CMD_PROC;
    auto& body = p->Body<KConnectProto::WX_CMD_PROCSC>();
    if (key.empty()) {
        body.flags = 0;
        body.payload.Assign(encoded);
    } else {
        body.flags = 1;
        std::vector<char> sealed = TC_Tea::encrypt(key.data(), encoded.data(), encoded.size());
        body.payload.Assign(std::string_view(sealed.data(), sealed.size()));
    }
    return encodeGateway(*p);
}

std::string TestGateway::gameFrame(const CSProto::packs& packet, const std::string& key) {
    std::vector<char> buffer(kRoom);
    unsigned int length = kRoom;
    packet.Encode(buffer.data(), length);
    return gameFrameBytes(std::string(buffer.data(), length), key);
}

std::string TestGateway::undecipherableFrame() {
    auto p = std::make_unique<KConnectProto::packs>();
    p->cmd = KConnectProto::WX_CMD_PROC;
    auto& body = p->Body<KConnectProto::WX_CMD_PROCSC>();
    body.flags = 1;
    // 24 bytes are three whole TEA blocks of 8, so the length fits an enciphered message and only
    // the content is wrong.
    body.payload.Assign(std::string(24, '\x5a'));
    return encodeGateway(*p);
}

std::string TestGateway::undecodableFrame() {
    // A game head of 10 bytes naming the warp answer (204), whose body is missing.
    std::string head(CSProto::kHeadSize, '\0');
    // The length field agrees with the bytes present, so the fault shows only when the body is
    // read.
    head[1] = static_cast<char>(CSProto::kHeadSize);
    head[3] = 34;
    head[4] = 0;
    head[5] = static_cast<char>(204);
    return gameFrameBytes(head, "");
}

std::string TestGateway::shortFrame() {
    // The explicit count is needed because the text begins with a zero byte, which would otherwise
    // end it at once.
    return std::string("\x00\x04\x00\x01", 4);
}

std::string TestGateway::oversizedFrame() {
    // head (6) + flags (1) + payload length 0x8000 and 8 bytes.
    std::string f;
    // The outer length, 17, is true, so a receiver gets the whole frame and meets the false
    // payload length only while decoding it.
    const uint16_t total = 6 + 1 + 2 + 8;
    f += static_cast<char>(total >> 8);
    f += static_cast<char>(total & 0xFF);
    f += std::string("\x00\x01\x00\x60", 4);
    f += '\x01';
    f += std::string("\x80\x00", 2);
    f += std::string(8, 'x');
    return f;
}

// The length 6 covers the head alone, and the command follows big-endian: 300 is written as 01 2C.
std::string TestGateway::bareFrame(uint16_t cmd) {
    std::string f("\x00\x06\x00\x01", 4);
    f += static_cast<char>(cmd >> 8);
    f += static_cast<char>(cmd & 0xFF);
    return f;
}

}  // namespace peers
