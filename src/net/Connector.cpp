/*
 * Drives one client link from the engine's frame update, without a thread of its own: each frame
 * it authenticates, sends from the queue, reads into a ring buffer, cuts whole packets out of it,
 * decodes them and hands them to the receive callback, then pings when due. initConnect must make
 * the socket before performConnect opens it, and queued messages wait until the gateway has
 * accepted the authentication. Callbacks may close or reopen the link in the middle of a step, so
 * m_epoch changes with each reset and the steps stop when it no longer matches their copy.
 */
#include "net/Connector.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/GameText.h"
#include "core/Log.h"
#include "core/TC_Tea.h"
#include "core/TalkingDataHelper.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"
#include "net/LinkUi.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace SM {

namespace {
// Masking stands in for a modulo when an index wraps, which holds only while kRingSize is a power
// of two.
constexpr uint32_t kMask = Connector::kRingSize - 1;
constexpr size_t kEncodeRoom = 65536;
}  // namespace

Connector::Connector()
    : m_ring(new char[kRingSize]),
      m_inGateway(std::make_unique<KConnectProto::packs>()),
      m_inGame(std::make_unique<CSProto::packs>()) {
    init();
    ensureScheduled();
}

// The scheduled lambda holds a plain pointer to this object, so the update has to be removed
// before the object is gone.
Connector::~Connector() {
    m_socket.reset();
    eng::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

// Does nothing when the update is already scheduled. performConnect calls it again, so a connector
// whose update was dropped from the scheduler runs again after the next connect.
void Connector::ensureScheduled() {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!scheduler->isUpdateScheduled(this))
        scheduler->scheduleUpdate(this, 0, [this](float dt) { update(dt); });
}

// Full reset, used at construction and by closeConnect: unlike resetStream it also drops the
// socket, the port and the queued messages. The port is -1 afterwards, so it has to be set again
// before initConnect.
void Connector::init() {
    m_port = -1;
    m_socket.reset();
    m_connected = false;
    m_authenticated = false;
    m_authSent = false;
    m_authRefused = false;
    m_readIndex = 0;
    m_writeIndex = 0;
    m_sendQueue.clear();
    m_sendOffset = 0;
    m_authOut.clear();
    m_authOffset = 0;
    ++m_epoch;
}

// Leaves m_sendQueue alone, so messages queued before or during a reconnect go out on the new link
// once it is authenticated.
void Connector::resetStream() {
    // A new link starts a new byte stream: bytes of the old one must not be cut with it, and a half
    // sent packet goes again whole.
    m_readIndex = 0;
    m_writeIndex = 0;
    m_sendOffset = 0;
    m_authOut.clear();
    m_authOffset = 0;
    ++m_epoch;
}

// Equal indices mean an empty ring, so a test can start close to the end and make the next packet
// wrap.
void Connector::setRingPositionForTest(uint32_t index) {
    m_readIndex = m_writeIndex = index & kMask;
}

void Connector::initConnect() {
    m_socket.reset();
    m_connected = false;
    m_socket = m_socketFactory ? m_socketFactory() : std::make_unique<CurlLinkSocket>();
    if (m_socket) m_socket->init(m_address, m_port);
}

// Returns 0 when the link is up, also if it already was, else a non-zero code with the link state
// unchanged. Authentication starts afresh here because it belongs to one link, not to the
// connector.
int Connector::performConnect() {
    if (m_connected) return 0;
    if (!m_socket) return 2;  // CURLE_FAILED_INIT: initConnect was not called
    const int rc = m_socket->connect();
    if (rc != 0) return rc;
    m_connected = true;
    m_authenticated = false;
    m_authSent = false;
    m_authRefused = false;
    resetStream();
    // Counting from the connect puts the first ping a full kPingInterval later.
    m_pingTime = eng::Clock::monotonic();
    ensureScheduled();
    return 0;
}

// Any tag but kTagAppend goes ahead of the waiting messages. With A half sent and B waiting, a new
// message L gives A, L, B; with nothing half sent it gives L, A, B. A login queued before
// authentication drops its bytes and leaves a placeholder, and stepSend has the login built when
// its turn comes.
void Connector::addSendMsg(const std::string& bytes, int tag) {
    Outgoing out;
    if (tag == kTagLogin && !isAuthenticated()) {
        out.bytes = kLoginPlaceholder;
        out.placeholder = true;
    } else {
        out.bytes = bytes;
    }
    if (tag == kTagAppend) {
        m_sendQueue.push_back(std::move(out));
    } else if (m_sendOffset > 0 && !m_sendQueue.empty()) {
        // The front packet is half on the wire; nothing may come between its pieces.
        m_sendQueue.insert(m_sendQueue.begin() + 1, std::move(out));
    } else {
        m_sendQueue.push_front(std::move(out));
    }
}

void Connector::clearAllSendMsg() {
    m_sendQueue.clear();
    m_sendOffset = 0;
}

// Without a socket nothing is reset, so messages queued before the first initConnect are kept.
void Connector::closeConnect() {
    if (!m_socket) return;
    init();
}

void Connector::onLostConnect() {
    if (m_onLost) m_onLost(*this);
}

void Connector::update(float /*delta*/) {
    if (!m_connected || !m_socket) return;
    // Each step below can run callbacks that close or replace the link. A changed epoch means the
    // rest of this frame would act on a different link, so it is left to the next update.
    const uint64_t epoch = m_epoch;
    if (!m_authenticated && !stepAuthenticate()) return;
    if (m_epoch != epoch) return;
    if (m_connected && m_authenticated && !stepSend()) return;
    if (m_epoch != epoch || !m_socket) return;
    bool gotBytes = false;
    if (!stepReceive(gotBytes)) return;
    if (gotBytes && !stepCut()) return;
    if (m_epoch != epoch) return;
    stepPing();
}

// Returns 1 when the socket is ready, 0 on timeout or an interrupting signal, and -1 when waiting
// makes no sense, such as with no link or no scheduled update to handle the traffic.
int Connector::waitForTraffic(std::chrono::milliseconds timeout) const {
    if (!m_connected || !m_socket) return -1;
    if (!eng::Director::getInstance()->getScheduler()->isUpdateScheduled(this)) return -1;
    const int fd = m_socket->descriptor();
    if (fd < 0) return -1;
    // What the step would write: the authentication until it went out, then the queue.
    const bool toSend = m_authenticated ? !m_sendQueue.empty() : !m_authSent && !m_authRefused;
    // Write readiness is asked for only with something to send; an idle socket is nearly always
    // writable, and poll would return at once instead of waiting. A negative timeout becomes 0
    // because poll would take it as endless.
    pollfd watch{fd, static_cast<short>(POLLIN | (toSend ? POLLOUT : 0)), 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(timeout.count() < 0 ? 0 : timeout.count()));
    if (ready < 0) return errno == EINTR ? 0 : -1;
    return ready > 0 ? 1 : 0;
}

// Returns false only when the link was lost. True does not mean authenticated: update goes on to
// receive, since the gateway's answer arrives that way.
bool Connector::stepAuthenticate() {
    if (m_authSent || m_authRefused) return true;
    if (m_authOut.empty()) {
        KConnectProto::packc auth;
        MsgHelper::InitAuthMsg(auth);
        std::vector<char> buffer(kEncodeRoom);
        unsigned int length = kEncodeRoom;
        try {
            auth.Encode(buffer.data(), length);
        } catch (const KConnectProto_Invalid& e) {
            Log::log(Log::kError, "[Connector] %s", e.what());
            return true;
        }
        m_authOut.assign(buffer.data(), length);
        m_authOffset = 0;
    }
    size_t sent = 0;
    const int rc = m_socket->send(m_authOut.data() + m_authOffset, m_authOut.size() - m_authOffset, sent);
    if (rc == LinkSocket::kOk) {
        m_authOffset += sent;
        if (m_authOffset >= m_authOut.size()) {
            m_authSent = true;
            m_authOut.clear();
            m_authOffset = 0;
        }
    } else if (rc == LinkSocket::kAgain) {
        // Nothing went out: the next frame builds it anew. A part already sent is finished instead.
        if (m_authOffset == 0) m_authOut.clear();
    } else {
        // A hard failure is a lost link, reported like a failed send (never a silently dead one).
        Log::log(Log::kWarn, "[Connector] authentication send failed: %d", rc);
        // Cleared before the callback, because performConnect returns early while m_connected is
        // set and a handler could not reconnect from inside it.
        m_connected = false;
        onLostConnect();
        return false;
    }
    return true;
}

bool Connector::stepSend() {
    while (!m_sendQueue.empty()) {
        Outgoing& front = m_sendQueue.front();
        if (front.placeholder) {
            // Popped before the call, so that a login put at the front of the queue is not the
            // entry removed. The loop ends here and the queue is taken up again next frame.
            m_sendQueue.pop_front();
            MsgHelper::SendLoginMsg();
            return true;
        }
        size_t sent = 0;
        const int rc =
            m_socket->send(front.bytes.data() + m_sendOffset, front.bytes.size() - m_sendOffset, sent);
        if (rc == LinkSocket::kOk) {
            // A 1000-byte packet of which 600 bytes were accepted leaves the offset at 600, and
            // the next frame sends the remaining 400.
            m_sendOffset += sent;
            if (m_sendOffset < front.bytes.size()) return true;  // the rest goes in a later frame
            m_sendQueue.pop_front();
            m_sendOffset = 0;
            continue;
        }
        if (rc == LinkSocket::kAgain) return true;
        Log::log(Log::kWarn, "[Connector] send failed: %d", rc);
        m_connected = false;
        onLostConnect();
        return false;
    }
    return true;
}

bool Connector::stepReceive(bool& gotBytes) {
    gotBytes = false;
    // Room is the free stretch in one piece from w, with one byte of the ring always left empty so
    // that a full ring differs from an empty one. With r = 5 and w = 10 it runs to the end of the
    // buffer, and the 4 bytes before r wait for a later read. With r = 0 the last byte stays free,
    // or w would wrap onto r and the ring would look empty.
    const uint32_t r = m_readIndex, w = m_writeIndex;
    uint32_t room;
    if (r > w)
        room = r - w - 1;
    else
        room = kRingSize - w - (r == 0 ? 1 : 0);
    if (room == 0) return true;
    size_t got = 0;
    const int rc = m_socket->recv(m_ring.get() + w, room, got);
    if (rc == LinkSocket::kAgain) return true;
    if (rc != LinkSocket::kOk || got == 0) {
        // A peer that closed reads as success with no bytes: the link is lost as well.
        Log::log(Log::kWarn, "[Connector] receive failed: %d", rc);
        m_connected = false;
        onLostConnect();
        return false;
    }
    m_writeIndex = (w + static_cast<uint32_t>(got)) & kMask;
    gotBytes = true;
    return true;
}

// Delivers every complete packet in the ring and leaves an incomplete tail for later reads. False
// tells update to end the frame.
bool Connector::stepCut() {
    const uint64_t epoch = m_epoch;
    std::vector<char> joined;
    while (unread() >= 3) {
        const uint32_t r = m_readIndex;
        // The first two bytes are the packet length, high byte first and counting the head itself:
        // 0x01 0x2C is 300. The second byte may already lie at the start of the buffer, hence the
        // mask.
        const uint32_t length =
            (static_cast<uint8_t>(m_ring[r]) << 8) | static_cast<uint8_t>(m_ring[(r + 1) & kMask]);
        if (length < KConnectProto::kHeadSize || length > kRingCapacity) {
            // No packet can follow a length that cannot be: the stream is lost.
            Log::log(Log::kError, "[Connector] bad frame length %u", length);
            if (m_onDecodeFail) m_onDecodeFail(*this);
            return false;
        }
        if (unread() < length) break;
        const char* data;
        if (r + length <= kRingSize) {
            data = m_ring.get() + r;
            // The read index moves on before delivery, so a packet that fails to decode is skipped
            // and a callback that resets the ring does not have its indices overwritten. A packet
            // ending exactly at the buffer's end takes the index to 0.
            m_readIndex = (r + length) & kMask;
        } else {
            // The decoder needs contiguous bytes, so a wrapped packet is copied together. With 10
            // bytes left before the end and a length of 25, first is 10, second is 15, and reading
            // goes on at index 15.
            const uint32_t first = kRingSize - r, second = length - first;
            joined.resize(length);
            std::memcpy(joined.data(), m_ring.get() + r, first);
            std::memcpy(joined.data() + first, m_ring.get(), second);
            data = joined.data();
            m_readIndex = second;
        }
        if (!deliver(data, length) || m_epoch != epoch || !m_connected) return false;
    }
    return true;
}

// Decodes the gateway packet and, for WX_CMD_PROC, the game packet in its payload, then calls the
// receive callback. The result tells whether the link is still the same one, not whether decoding
// worked: after a failed decode stepCut goes on with the next packet.
bool Connector::deliver(const char* data, uint32_t length) {
    const uint64_t epoch = m_epoch;
    // The packets are kept and decoded into again (a fresh pair would zero some 74 KB per packet);
    // a delivery made from inside an observer's callback gets a pair of its own.
    std::unique_ptr<KConnectProto::packs> ownGateway;
    std::unique_ptr<CSProto::packs> ownGame;
    const bool nested = m_delivering;
    if (nested) {
        ownGateway = std::make_unique<KConnectProto::packs>();
        ownGame = std::make_unique<CSProto::packs>();
    }
    KConnectProto::packs& gateway = nested ? *ownGateway : *m_inGateway;
    CSProto::packs& game = nested ? *ownGame : *m_inGame;
    struct Delivering {
        bool& flag;
        bool was;
        explicit Delivering(bool& f) : flag(f), was(f) { flag = true; }
        // Puts back the former value instead of false, so the end of a nested delivery does not
        // free the shared pair while the outer one still uses it.
        ~Delivering() { flag = was; }
    } delivering(m_delivering);
    unsigned int left = length;
    try {
        gateway.DecodeReusing(data, left);
    } catch (const KConnectProto_Invalid& e) {
        Log::log(Log::kError, "[Connector] %s", e.what());
        if (m_onDecodeFail) m_onDecodeFail(*this);
        return m_epoch == epoch;
    }
    if (gateway.cmd != KConnectProto::WX_CMD_PROC) game.Clear();  // no game packet: a fresh one
    if (gateway.cmd == KConnectProto::WX_CMD_PROC) {
        const auto& proc = gateway.Body<KConnectProto::WX_CMD_PROCSC>();
        try {
            // Bit 0 of the flags marks an encrypted payload, which is decrypted into a buffer of
            // its own before decoding.
            if (proc.flags & 1) {
                std::vector<char> plain =
                    TC_Tea::decrypt(MsgHelper::messageEncryptKey, proc.payload.data, proc.payload.len);
                unsigned int n = static_cast<unsigned int>(plain.size());
                game.DecodeReusing(plain.data(), n);
            } else {
                unsigned int n = proc.payload.len;
                game.DecodeReusing(proc.payload.data, n);
            }
        } catch (const CSProto_Invalid& e) {
            Log::log(Log::kError, "[Connector] %s", e.what());
            if (m_onDecodeFail) m_onDecodeFail(*this);
            return m_epoch == epoch;
        }
    }
    if (gateway.cmd == KConnectProto::WX_CMD_NEW_UNIAUTH) {
        const auto& answer = gateway.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
        TalkingDataHelper::getInstance()->reportCustomEvent("OnAuthResult",
                                                            {{"result", std::to_string(answer.result)}});
        m_authSent = false;
        if (answer.result == 0) {
            // Set before the event goes out, so its observers already find the link authenticated
            // when they queue messages.
            m_authenticated = true;
            eng::EventDispatcher::getInstance().dispatchCustomEvent("connect_auth_succ");
        } else {
            // Not sent again on this link: the player's answer to the box logs out and closes it.
            m_authRefused = true;
            LinkMessageBox box;
            box.kind = LinkMessageBox::Kind::Common;
            box.title = linkText("alert_title");
            box.content = std::string(answer.message.View());
            box.onButton = [](int) { LinkUi::get().logout(); };
            LinkUi::get().messageBox(box);
        }
        // An observer or the box may have closed the link; the packet is then not passed on to the
        // receive callback.
        if (m_epoch != epoch) return false;
    }
    if (m_onReceive) m_onReceive(gateway, game);
    return m_epoch == epoch;
}

// The interval runs on the monotonic clock, so a change of the system time cannot hold back or
// hasten a ping; only the message carries wall time. After a long pause one ping goes out, not one
// for each interval missed.
void Connector::stepPing() {
    const double now = eng::Clock::monotonic();
    if (now - m_pingTime >= kPingInterval) {
        MsgHelper::SendPingMsg(eng::Clock::wallMillis());
        m_pingTime = now;
    }
}

}  // namespace SM
