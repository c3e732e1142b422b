// The one TCP link to the game gateway: connects through a libcurl connect-only handle,
// authenticates with the unified authentication packet, keeps an ordered queue of encoded packets,
// and once per frame writes the queue, reads into a 64 KiB ring, cuts the stream into gateway
// packets, deciphers and decodes the game packet each PROC packet carries and hands both to the
// receive callback; a ping goes out every 120 s. The dispatcher owns the one instance.
//
//   state            entered by                             left by
//   closed           init, closeConnect                     initConnect + performConnect success
//   connected        performConnect success                 auth sent (next frame), send/recv error
//   auth sent        the authentication packet went out     answer 22: 0 -> authenticated, else refused
//   authenticated    answer 22 with result 0                closeConnect, send/recv error
//   refused          answer 22 with another result          closeConnect (no new authentication)
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "net/LinkSocket.h"

namespace KConnectProto {
struct packs;
}
namespace CSProto {
struct packs;
}

namespace SM {

class Connector {
public:
    using ReceiveCallback = std::function<void(const KConnectProto::packs&, const CSProto::packs&)>;
    using LinkCallback = std::function<void(Connector&)>;

    static constexpr uint32_t kRingSize = 65536;
    // One byte of the ring stays free, so a full ring never reads as an empty one.
    static constexpr uint32_t kRingCapacity = kRingSize - 1;
    static constexpr double kPingInterval = 120.0;
    static constexpr int kTagAppend = -1;
    static constexpr int kTagLogin = 9999;
    static constexpr const char* kLoginPlaceholder = "alogin_msg";

    Connector();
    virtual ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    void setAddress(const std::string& host) { m_address = host; }
    const std::string& getAddress() const { return m_address; }
    void setPort(int port) { m_port = port; }
    int getPort() const { return m_port; }

    // Releases any link and prepares a new handle for the address and port; nothing is connected.
    void initConnect();
    // 0 when already connected; else connects (blocking up to 5 s) and returns the libcurl code.
    int performConnect();
    // Queues an encoded gateway packet: tag -1 at the back, any other tag at the front (behind a
    // packet that is half sent); tag 9999 is the login, held as a placeholder until authenticated.
    void addSendMsg(const std::string& bytes, int tag);
    void clearAllSendMsg();
    // Releases the link and resets everything; nothing when there is no link.
    void closeConnect();
    // No link, port -1, all flags cleared, both ring indices 0, the queue empty.
    void init();

    void setOnReceviedMsgCallback(ReceiveCallback cb) { m_onReceive = std::move(cb); }
    void setOnLostConnectCallback(LinkCallback cb) { m_onLost = std::move(cb); }
    void setOnDecodeFailCallback(LinkCallback cb) { m_onDecodeFail = std::move(cb); }
    void onLostConnect();

    // The per-frame step.
    void update(float delta);
    // Blocks for at most timeout until the next frame's step has traffic: bytes to read, or room to
    // write while the authentication or a queued packet waits to go out. 1: traffic; 0: none came in
    // time; -1 at once: nothing to wait on (not connected, the step not scheduled, or a pipe
    // without a descriptor). For a thread that waits for the link between frames (tests).
    int waitForTraffic(std::chrono::milliseconds timeout) const;
    // Registers the per-frame step with the engine's scheduler when it is not (the constructor does
    // it; a director reset drops it).
    void ensureScheduled();

    bool isConnected() const { return m_connected; }
    bool isAuthenticated() const { return m_connected && m_authenticated; }
    bool isAuthSent() const { return m_connected && m_authSent; }
    bool hasLink() const { return m_socket != nullptr; }
    size_t getSendQueueSize() const { return m_sendQueue.size(); }
    uint32_t getReadIndex() const { return m_readIndex; }
    uint32_t getWriteIndex() const { return m_writeIndex; }

    // The pipe the next initConnect creates (the libcurl handle unless a test installs its own).
    void setSocketFactory(LinkSocketFactory factory) { m_socketFactory = std::move(factory); }
    // Tests: moves both ring indices to the same place (an empty ring starting there).
    void setRingPositionForTest(uint32_t index);

private:
    struct Outgoing {
        std::string bytes;
        bool placeholder = false;
    };

    // Each returns false when the frame's step ends there.
    bool stepAuthenticate();
    bool stepSend();
    bool stepReceive(bool& gotBytes);
    bool stepCut();
    void stepPing();
    // Decodes one cut packet; false when the link was reset by a callback.
    bool deliver(const char* data, uint32_t length);
    uint32_t unread() const { return (m_writeIndex - m_readIndex) & (kRingSize - 1); }
    void resetStream();

    std::unique_ptr<LinkSocket> m_socket;
    std::deque<Outgoing> m_sendQueue;
    size_t m_sendOffset = 0;  // bytes of the front packet already on the wire
    std::unique_ptr<char[]> m_ring;
    // The packets each received frame is decoded into (kept, so no frame zeroes a whole union).
    std::unique_ptr<KConnectProto::packs> m_inGateway;
    std::unique_ptr<CSProto::packs> m_inGame;
    bool m_delivering = false;
    uint32_t m_readIndex = 0;
    uint32_t m_writeIndex = 0;
    std::string m_address;
    int m_port = -1;
    bool m_connected = false;
    bool m_authenticated = false;
    bool m_authSent = false;
    bool m_authRefused = false;
    std::string m_authOut;  // the authentication packet while it goes out
    size_t m_authOffset = 0;
    double m_pingTime = 0.0;
    uint64_t m_epoch = 0;  // moves on every reset, so a step notices a callback that closed the link
    ReceiveCallback m_onReceive;
    LinkCallback m_onLost;
    LinkCallback m_onDecodeFail;
    LinkSocketFactory m_socketFactory;
};

}  // namespace SM
