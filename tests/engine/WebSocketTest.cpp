// The WebSocket client against the loopback WebSocket peer: open, text and binary round trips, scripted
// replies, closes from either side, a dropped link, refused and silent servers, wss with a test
// authority. Deliveries are checked to arrive on the render thread, in frames.
#include "engine/WebSocket.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/RenderQueue.h"
#include "engine/ServicesTestSupport.h"
#include "peers/WebSocketPeer.h"
#include "support/EngineFixture.h"
#include "support/Pump.h"

namespace {

using eng::WebSocket;
using peers::WebSocketPeer;
using Reply = peers::WebSocketPeer::Reply;

// Drives the WebSocket client against a server in the same process and checks what its delegate
// hears, in which order and on which thread. Recorder turns the callbacks into short strings, so a
// test can compare a whole conversation with one vector. What the link's worker posts reaches the
// delegate only when a frame drains the render queue, so tests step frames through waitFor instead
// of sleeping. A typical test starts the peer, opens the link, acts from one side, waits for the
// expected event and then checks state and close code. To prove that nothing more comes,
// settleEnded first waits for the worker to end.
class Recorder : public WebSocket::Delegate {
public:
    std::vector<std::string> events;  // "open", "text:...", "binary:...", "close", "error:N"
    std::vector<WebSocket::Data> messages;
    // Sticky: one callback on the wrong thread sets it and nothing clears it, so a single check at
    // the end of a test covers the whole run.
    bool offRenderThread = false;
    // Runs inside onClose with the client that closed. It may destroy that client, so nothing may
    // use the pointer after the hook returns.
    std::function<void(WebSocket*)> onCloseHook;

    void onOpen(WebSocket*) override { note("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override {
        messages.push_back(data);
        // The prefix keeps a text and a binary message with equal bytes apart in events; messages
        // holds the untouched data for exact comparison.
        note((data.isBinary ? "binary:" : "text:") + data.bytes);
    }
    void onClose(WebSocket* ws) override {
        // Noted before the hook runs, so the close is on record even when the hook destroys the
        // client.
        note("close");
        if (onCloseHook) onCloseHook(ws);
    }
    void onError(WebSocket*, const WebSocket::ErrorCode& error) override {
        // The enum's number goes into the string, so tests build the expected event with the same
        // cast instead of a literal.
        note("error:" + std::to_string(static_cast<int>(error)));
    }
    // Compares the whole string: count("text") does not find "text:pong".
    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event ? 1 : 0;
        return n;
    }

private:
    void note(const std::string& event) {
        // The four callbacks all pass through note, so this one check covers their threads too.
        if (!eng::RenderQueue::getInstance().isRenderThread()) offRenderThread = true;
        events.push_back(event);
    }
};

class WebSocketTest : public eng::test::EngineFixture {
protected:
    // Frames until pred holds, woken by what the link's worker posts; false after maxMs of real time.
    static bool waitFor(const std::function<bool()>& pred, int maxMs = 10000) {
        // A timeout only returns false and fails nothing by itself, which is why callers wrap the
        // wait in an assertion.
        return eng::test::pumpUntil(pred, maxMs, kFrameDt);
    }
    // The client hears its open as soon as its own handshake is done; the peer counts the link open
    // a moment later, on its own thread. Acting on the peer's links needs the peer to see it.
    static bool peerSeesOpenLinks(const peers::WebSocketPeer& peer, std::size_t n = 1) {
        // n is a minimum, so further open links do not make the wait fail.
        return waitFor([&] { return peer.openCount() >= n; });
    }
    // Waits until the link's worker has ended, then delivers what it posted: after this nothing more
    // can arrive, however loaded the machine.
    static void settleEnded(const WebSocket& ws) {
        // A failed ASSERT leaves only this helper, not the test that called it; the step below is
        // then skipped and the test's own checks still run.
        ASSERT_TRUE(waitFor([&] { return ws.hasWorkerFinished(); })) << "the link's worker did not end";
        // The step has to come after the wait: a frame taken while the worker still ran could miss
        // something posted later.
        director()->step(kFrameDt);
    }
    static void openLink(WebSocket& ws, Recorder& rec, const std::string& url) {
        ASSERT_TRUE(ws.init(rec, url));
        // No frame has run since init, so the state cannot have moved on yet, even if the worker
        // has already finished its handshake.
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::CONNECTING);
        ASSERT_TRUE(waitFor([&] { return rec.count("open") == 1; })) << "no open";
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::OPEN);
    }
};

TEST_F(WebSocketTest, TextAndBinaryFramesMakeARoundTripOnTheRenderThread) {
    WebSocketPeer peer;
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());

    // The length is given because the first byte is zero; built from the bare literal, the string
    // would be empty. 0xff can't occur in valid UTF-8, so these bytes could not travel as text
    // either.
    const std::string binary("\x00\x01\xff\x7f", 4);
    EXPECT_TRUE(ws.send("{\"type\":\"heartBeat\"}"));
    EXPECT_TRUE(ws.send(reinterpret_cast<const unsigned char*>(binary.data()), binary.size()));
    // This peer echoes by default, so two messages back mean that it has already received both;
    // received() below needs no wait of its own.
    ASSERT_TRUE(waitFor([&] { return rec.messages.size() == 2; }));

    EXPECT_EQ(rec.messages[0].bytes, "{\"type\":\"heartBeat\"}");
    EXPECT_FALSE(rec.messages[0].isBinary);
    EXPECT_EQ(rec.messages[1].bytes, binary);
    EXPECT_TRUE(rec.messages[1].isBinary);
    EXPECT_FALSE(rec.offRenderThread);

    const auto seen = peer.received();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].bytes, "{\"type\":\"heartBeat\"}");
    EXPECT_FALSE(seen[0].binary);
    EXPECT_EQ(seen[1].bytes, binary);
    EXPECT_TRUE(seen[1].binary);
}

TEST_F(WebSocketTest, ManyFramesAndALargeOneKeepTheirOrderBothWays) {
    WebSocketPeer peer;
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());

    // 307200 bytes: more than 65535, so a single frame of this size needs the protocol's 64-bit
    // length field.
    std::string large(300 * 1024, '\0');
    // Gives 3, 10, 17 and so on, repeating only after 256 bytes, so a lost or shifted piece shows
    // up unless the shift is a multiple of 256.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + 3);
    // Sent without waiting for echoes, so frames can pile up in the client and their order is put
    // to the test.
    for (int i = 0; i < 100; ++i) ws.send("n" + std::to_string(i));
    ws.send(reinterpret_cast<const unsigned char*>(large.data()), large.size());
    ws.send("after");
    // 100 numbered texts, the large binary one and "after" make 102, with the binary at index 100.
    ASSERT_TRUE(waitFor([&] { return rec.messages.size() == 102; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rec.messages[static_cast<size_t>(i)].bytes, "n" + std::to_string(i));
    EXPECT_TRUE(rec.messages[100].isBinary);
    // Compared inside EXPECT_TRUE so that a failure doesn't print 300 KB of bytes.
    EXPECT_TRUE(rec.messages[100].bytes == large);
    EXPECT_EQ(rec.messages[101].bytes, "after");
    EXPECT_EQ(peer.received().size(), 102u);
}

TEST_F(WebSocketTest, DeliveriesWaitForTheRenderQueueToBeDrained) {
    WebSocketPeer::Options options;
    // The peer sends this on its own once the link is open, so the worker has a message to post
    // without the client sending anything.
    options.greeting = {Reply::text("welcome")};
    WebSocketPeer peer(options);
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    ASSERT_TRUE(ws.init(rec, peer.url()));
    // Without frames nothing is delivered, however long the worker had.
    eng::RenderQueue::getInstance().waitForPending(std::chrono::seconds(10), 2);
    // The wait ends once two posts are queued, the open and the greeting, or after ten seconds. It
    // runs no frame, so the delegate must still have heard nothing.
    EXPECT_TRUE(rec.events.empty());
    // The visible state changes with the delivery and not with the worker's progress, so the game
    // never sees OPEN before onOpen.
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CONNECTING);
    ASSERT_TRUE(waitFor([&] { return rec.events.size() == 2; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text:welcome"}));
}

TEST_F(WebSocketTest, ScriptedRepliesArriveInOrder) {
    WebSocketPeer::Options options;
    // With echo on, "unscripted" would come back and spoil the exact list below; with it off, a
    // message without a script gets no answer.
    options.echo = false;
    WebSocketPeer peer(options);
    peer.addReply("ping", {Reply::text("pong"), Reply::binary("b1"), Reply::text("pong2")});
    peer.addReply("marker", {Reply::text("done")});
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());

    ws.send("unscripted");
    ws.send("ping");
    // The marker's answer comes after anything the earlier messages could have brought.
    ws.send("marker");
    // back() on an empty vector is undefined, so the emptiness test has to come first.
    ASSERT_TRUE(waitFor([&] { return !rec.events.empty() && rec.events.back() == "text:done"; }));
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"open", "text:pong", "binary:b1", "text:pong2", "text:done"}));
}

TEST_F(WebSocketTest, ScriptAnswersEveryMessageAndMayAskThePeer) {
    WebSocketPeer peer;
    // The script asks the peer for its received list while answering. The expected "a#1" needs the
    // peer to have stored the message before it runs the script.
    peer.setScript([&peer](const WebSocketPeer::Message& m) {
        std::vector<Reply> replies{Reply::text(m.bytes + "#" + std::to_string(peer.received().size()))};
        // The text is already in the list, so it goes out before the close. Codes from 4000 to
        // 4999 are left to applications by the protocol.
        if (m.bytes == "quit") replies.push_back(Reply::close(4001));
        return replies;
    });
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());
    ws.send("a");
    ws.send("b");
    ws.send("quit");
    // The close is the last event, so once it is there the texts before it have been delivered
    // too.
    ASSERT_TRUE(waitFor([&] { return rec.count("close") == 1; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text:a#1", "text:b#2", "text:quit#3", "close"}));
    EXPECT_EQ(ws.getCloseCode(), 4001);
}

TEST_F(WebSocketTest, PeerCloseIsDeliveredOnceWithItsCodeAndStopsSending) {
    WebSocketPeer peer;
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());

    ASSERT_TRUE(peerSeesOpenLinks(peer));
    peer.closeAll(4000);
    ASSERT_TRUE(waitFor([&] { return rec.count("close") == 1; }));
    // Without this a second close could still be on its way, and the count of one below would
    // prove little.
    settleEnded(ws);
    EXPECT_EQ(rec.count("close"), 1);
    // The open and the close, and no error next to them.
    EXPECT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
    EXPECT_EQ(ws.getCloseCode(), 4000);
    EXPECT_FALSE(ws.send("late"));
}

TEST_F(WebSocketTest, ServerClosingAfterAScriptedReplyDeliversTheReplyFirst) {
    WebSocketPeer peer;
    // Both replies answer one message, so the close frame follows right behind the text. The
    // client must hand over the text before it reports the close.
    peer.addReply("bye", {Reply::text("see you"), Reply::close(1001)});
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());

    ws.send("bye");
    ASSERT_TRUE(waitFor([&] { return rec.count("close") == 1; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text:see you", "close"}));
    EXPECT_EQ(ws.getCloseCode(), 1001);
}

TEST_F(WebSocketTest, DroppedLinkIsDeliveredAsACloseWithTheAbnormalCode) {
    WebSocketPeer peer;
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());

    ASSERT_TRUE(peerSeesOpenLinks(peer));
    peer.dropAll();
    ASSERT_TRUE(waitFor([&] { return rec.count("close") == 1; }));
    settleEnded(ws);
    // A link lost after it had opened ends in a close and not in an error; errors are for links
    // that never opened.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "close"}));
    // The protocol reserves 1006 for a link that ended without a close frame and forbids sending
    // it, so the client has to supply this number itself.
    EXPECT_EQ(ws.getCloseCode(), 1006);
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
}

TEST_F(WebSocketTest, ClientCloseSendsQueuedFramesThenFinishesTheHandshake) {
    WebSocketPeer::Options options;
    // Without echo the peer returns nothing, so the only traffic under test is the client's queued
    // frame and the close.
    options.echo = false;
    WebSocketPeer peer(options);
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    openLink(ws, rec, peer.url());

    ws.send("last words");
    // Called straight after send, when the frame may still be queued; close must let it go out
    // first.
    ws.close();
    // The state changes within close() itself, without a frame, and from here on send is refused.
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSING);
    EXPECT_FALSE(ws.send("too late"));
    ws.close();  // a second close changes nothing
    ASSERT_TRUE(waitFor([&] { return rec.count("close") == 1; }));
    // 1000 is the protocol's code for a normal end.
    EXPECT_EQ(ws.getCloseCode(), 1000);
    // The peer lowers its count on its own thread, so it may lag behind the client's onClose.
    ASSERT_TRUE(waitFor([&] { return peer.openCount() == 0; }));
    const auto seen = peer.received();
    // One message only: "too late" was not just refused but never reached the peer.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bytes, "last words");
}

TEST_F(WebSocketTest, ConnectionRefusedIsReportedAsAnErrorWithoutAClose) {
    uint16_t port = 0;
    {
        // Started only to obtain a port number. At the end of the block the peer is destroyed, so
        // nothing listens there when the client connects.
        WebSocketPeer gone;
        ASSERT_TRUE(gone.start());
        port = gone.port();
    }
    WebSocket ws;
    Recorder rec;
    // init still returns true: the address is well formed, and the refusal is only found out later
    // and told through onError.
    ASSERT_TRUE(ws.init(rec, "ws://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(waitFor([&] { return !rec.events.empty(); }));
    settleEnded(ws);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{
                  "error:" + std::to_string(static_cast<int>(WebSocket::ErrorCode::CONNECTION_FAILURE))}));
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
    EXPECT_FALSE(ws.send("nobody"));
}

TEST_F(WebSocketTest, SilentServerTimesOutTheHandshake) {
    boost::asio::io_context ioc;
    // Port 0 lets the system choose a free one. The system completes the TCP connection for a
    // listening socket, so the client connects and then waits in vain for the handshake's answer.
    boost::asio::ip::tcp::acceptor silent(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = silent.local_endpoint().port();  // connections wait in the backlog, unanswered
    WebSocket ws;
    Recorder rec;
    // Far below the ten seconds waitFor allows, so the client's own limit is what ends the wait.
    ws.setConnectTimeout(0.2);
    ASSERT_TRUE(ws.init(rec, "ws://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(waitFor([&] { return !rec.events.empty(); }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{
                              "error:" + std::to_string(static_cast<int>(WebSocket::ErrorCode::TIME_OUT))}));
}

TEST_F(WebSocketTest, ClosingWhileConnectingEndsInACloseNotAnError) {
    boost::asio::io_context ioc;
    // A server that never answers keeps the client connecting, so close() is sure to come before
    // any open.
    boost::asio::ip::tcp::acceptor silent(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    WebSocket ws;
    Recorder rec;
    ASSERT_TRUE(ws.init(rec, "ws://127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + "/"));
    ws.close();
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSING);
    ASSERT_TRUE(waitFor([&] { return !rec.events.empty(); }));
    settleEnded(ws);
    // Giving up on purpose is no failure: neither an open nor an error may appear, only the close.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"close"}));
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
}

TEST_F(WebSocketTest, InitRefusesAddressesItCannotUse) {
    // The rows in turn: nothing at all, a foreign scheme, no host, a port without a host, port 0,
    // a port above 65535, a letter in the port, a user name, a space in the path, and an IPv6
    // bracket left open.
    const char* const bad[] = {"",
                               "http://127.0.0.1:80/",
                               "ws://",
                               "ws://:8080/",
                               "ws://127.0.0.1:0/",
                               "ws://127.0.0.1:65536/",
                               "ws://127.0.0.1:80x/",
                               "ws://user@127.0.0.1/",
                               "ws://127.0.0.1/a b",
                               "ws://[::1/"};
    for (const char* url : bad) {
        // A fresh client for each address, so one refusal cannot influence the next.
        WebSocket ws;
        Recorder rec;
        EXPECT_FALSE(ws.init(rec, url)) << url;
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED) << url;
        EXPECT_FALSE(ws.send("x")) << url;
    }
}

TEST_F(WebSocketTest, PathQueryAndSubProtocolReachTheServer) {
    WebSocketPeer::Options options;
    // The second of the two offered names, so a client that simply reported its first offer would
    // fail.
    options.acceptProtocol = "fish";
    WebSocketPeer peer(options);
    ASSERT_TRUE(peer.start());
    WebSocket ws;
    Recorder rec;
    const std::vector<std::string> offered{"chat", "fish"};
    ASSERT_TRUE(ws.init(rec, peer.url("/game?room=3"), &offered));
    ASSERT_TRUE(waitFor([&] { return rec.count("open") == 1; }));
    EXPECT_EQ(ws.getProtocol(), "fish");
    EXPECT_EQ(ws.getUrl(), peer.url("/game?room=3"));
    EXPECT_EQ(peer.targets(), (std::vector<std::string>{"/game?room=3"}));
    // Both names arrive as one header value, joined by a comma and a space in the order offered.
    EXPECT_EQ(peer.offeredProtocols(), (std::vector<std::string>{"chat, fish"}));
    EXPECT_FALSE(ws.init(rec, peer.url()));  // one link per client
}

TEST_F(WebSocketTest, DestroyedClientReceivesNothingMore) {
    WebSocketPeer::Options options;
    options.greeting = {Reply::text("one"), Reply::text("two")};
    WebSocketPeer peer(options);
    ASSERT_TRUE(peer.start());
    Recorder rec;
    auto ws = std::make_unique<WebSocket>();
    ASSERT_TRUE(ws->init(rec, peer.url()));
    // Waits for the open and the two greetings to be queued without running a frame, so there are
    // deliveries that outlive the client.
    eng::RenderQueue::getInstance().waitForPending(std::chrono::seconds(10), 3);
    ws.reset();  // joins the worker: everything it posted is queued
    // Drains those posts. The recorder is still alive, so a post that ignored the client's end
    // would show up in events.
    director()->step(kFrameDt);
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(WebSocketTest, DelegateMayDestroyTheClientInsideOnClose) {
    WebSocketPeer peer;
    ASSERT_TRUE(peer.start());
    // Declared before the client and so destroyed after it: the client is given a reference to its
    // delegate.
    Recorder rec;
    auto ws = std::make_unique<WebSocket>();
    rec.onCloseHook = [&](WebSocket* closing) {
        EXPECT_EQ(closing, ws.get());
        // The client is still in the middle of calling its delegate here, so it must not touch its
        // own members once onClose returns.
        ws.reset();
    };
    openLink(*ws, rec, peer.url());
    ASSERT_TRUE(peerSeesOpenLinks(peer));
    peer.closeAll();
    ASSERT_TRUE(waitFor([&] { return ws == nullptr; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketTest, SecureLinkTrustsTheGivenAuthorityAndRefusesAnUnknownOne) {
    // Self-signed, so the same certificate serves as the server's identity and, written to caFile,
    // as the authority that vouches for it.
    const auto cert = peers::makeSelfSignedCertificate("localhost");
    ASSERT_FALSE(cert.certificatePem.empty());
    svc_test::TempDir dir;
    const std::string caFile = dir / "ca.pem";
    svc_test::writeFile(caFile, cert.certificatePem);

    WebSocketPeer::Options options;
    options.certificatePem = cert.certificatePem;
    options.privateKeyPem = cert.privateKeyPem;
    WebSocketPeer peer(options);
    ASSERT_TRUE(peer.start());
    // Uses the name the certificate was made for; the last block swaps in the bare address to show
    // that the name matters.
    const std::string url = "wss://localhost:" + std::to_string(peer.port()) + "/secure";

    {
        WebSocket ws;
        Recorder rec;
        ASSERT_TRUE(ws.init(rec, url, nullptr, caFile));
        ASSERT_TRUE(waitFor([&] { return rec.count("open") == 1; }));
        ws.send("over tls");
        ASSERT_TRUE(waitFor([&] { return rec.messages.size() == 1; }));
        EXPECT_EQ(rec.messages[0].bytes, "over tls");
    }
    {
        WebSocket ws;
        Recorder rec;
        ASSERT_TRUE(ws.init(rec, url));  // the system's authorities do not know the test certificate
        ASSERT_TRUE(waitFor([&] { return !rec.events.empty(); }));
        // A failed certificate check is reported with the same code as a refused connection, and
        // no open comes before it.
        EXPECT_EQ(rec.events,
                  (std::vector<std::string>{"error:" + std::to_string(static_cast<int>(
                                                           WebSocket::ErrorCode::CONNECTION_FAILURE))}));
    }
    {
        // The right authority, but an address the certificate was not made for.
        WebSocket ws;
        Recorder rec;
        ASSERT_TRUE(ws.init(rec, "wss://127.0.0.1:" + std::to_string(peer.port()) + "/", nullptr, caFile));
        ASSERT_TRUE(waitFor([&] { return !rec.events.empty(); }));
        // The authority is accepted here, so only the check of the host against the certificate
        // can cause this error.
        EXPECT_EQ(rec.events,
                  (std::vector<std::string>{"error:" + std::to_string(static_cast<int>(
                                                           WebSocket::ErrorCode::CONNECTION_FAILURE))}));
    }
}

}  // namespace
