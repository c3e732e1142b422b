// The dispatcher's connect tries and codes, the background and foreground rules, the fishing-game
// lost-link path, and the request path's message key and sequence numbers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/FishingEntry.h"
#include "engine/Clock.h"
#include "net/LinkFixture.h"

namespace nettest {
namespace {

// A loopback port with nothing listening.
uint16_t closedPort() {
    // The port in addr stays 0, so bind has the kernel pick a free one and getsockname reads back
    // which. Closing the socket leaves that port without a listener, so a connect to it is refused
    // quickly instead of running into a timeout.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class DispatcherTest : public LinkFixture {};

// This test goes through a real refused connect, not a scripted one. The code it yields, 7, is in
// the configured list, so the tries go on until the configured three are used up.
TEST_F(DispatcherTest, RetryableCodeIsTriedThreeTimesAQuarterSecondApartThenReported) {
    writeConfig("cnt_retry_times,3\ncnt_retry_codes,7|28\n");
    dispatcher()->setUrl("127.0.0.1:" + std::to_string(closedPort()));
    runScene();
    dispatcher()->connect();
    std::vector<double> triedAt;
    int seen = 0;
    // The bound of 120 frames ends the loop even if no failure is ever reported; the size check
    // after it then tells how far the tries got.
    for (int frame = 0; frame < 120 && events("connect_fail") == 0; ++frame) {
        // The tries survive a scene change.
        if (frame == 5) director()->replaceScene(eng::Scene::create());
        runFrames(1);
        // The counter is polled once per frame, so a stamp marks the end of the frame in which a
        // try was made. Two tries within one frame would leave a single stamp and fail the count
        // of three.
        if (dispatcher()->getConnectTries() != seen) {
            seen = dispatcher()->getConnectTries();
            triedAt.push_back(eng::Clock::monotonic());
        }
    }
    ASSERT_EQ(triedAt.size(), 3u);
    // The tolerance is one frame at 60 per second, since a try can start only on a frame and its
    // stamp is taken after it. The extra 1e-6 absorbs floating-point rounding.
    EXPECT_NEAR(triedAt[1] - triedAt[0], 0.25, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(triedAt[2] - triedAt[1], 0.25, 1.0 / 60 + 1e-6);
    ASSERT_EQ(events("connect_fail"), 1);
    EXPECT_EQ(std::get<int>(events_.back().second), 7);
    EXPECT_FALSE(dispatcher()->isConnecting());
}

TEST_F(DispatcherTest, CodeOutsideTheRetryCodesIsReportedAtOnce) {
    writeConfig("cnt_retry_times,3\ncnt_retry_codes,7|28\n");
    auto state = useScriptedSocket();
    // Three results are queued though one is expected, so a wrong retry would also get code 6 and
    // show up in the connects count.
    state->connectResults = {6, 6, 6};
    dispatcher()->connect();
    // Sixty frames leave room for a retry a quarter of a second later to show itself, so the count
    // of one is not just a matter of looking too early.
    runFrames(60);
    EXPECT_EQ(state->connects, 1);
    ASSERT_EQ(events("connect_fail"), 1);
    EXPECT_EQ(std::get<int>(events_.back().second), 6);
}

TEST_F(DispatcherTest, LaterTryThatSucceedsReportsSuccess) {
    writeConfig("cnt_retry_times,3\ncnt_retry_codes,28\n");
    auto state = useScriptedSocket();
    // Code 28 is in the list, so the first failure leads to a second try, which gets 0 and
    // succeeds. The first failure must stay silent: no connect_fail event is expected.
    state->connectResults = {28, 0};
    dispatcher()->connect();
    runFrames(60);
    EXPECT_EQ(state->connects, 2);
    EXPECT_EQ(events("connect_succ"), 1);
    EXPECT_EQ(events("connect_fail"), 0);
    EXPECT_TRUE(connector().isConnected());
}

// With no retry settings written, the first failure is final. It is checked without running a
// frame, so the report has to come from within connect() itself, and its payload is the empty
// alternative, not an int.
TEST_F(DispatcherTest, OneTryFailureCarriesNoCode) {
    dispatcher()->setUrl("127.0.0.1:" + std::to_string(closedPort()));
    dispatcher()->connect();
    ASSERT_EQ(events("connect_fail"), 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(events_.back().second));
}

// Each test here starts with a link already up and connects at 1, so a count of 2 after the return
// means one reconnect.
class ForegroundTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        // The scripted socket has to be in place before connect(), or the link would be opened on
        // another socket and state_ would record nothing.
        state_ = useScriptedSocket();
        dispatcher()->connect();
        runFrames(1);
    }
    // The time away is made by moving the clock, not by sleeping. No frame runs inside, so what
    // the tests check right afterwards must have happened while the foreground event was being
    // dispatched. Settings have to be written before this call.
    void awayFor(double seconds) {
        eng::EventDispatcher::getInstance().dispatchCustomEvent("enter_background");
        eng::Clock::advance(seconds);
        eng::EventDispatcher::getInstance().dispatchCustomEvent("enter_foreground");
    }
    std::shared_ptr<ScriptedSocket::State> state_;
};

TEST_F(ForegroundTest, BackAfterTheKickoutTimeLogsOut) {
    writeConfig("pause_kickout_time,300\n");
    awayFor(600);
    EXPECT_EQ(logouts_, 1);
    EXPECT_EQ(state_->connects, 1);
}

TEST_F(ForegroundTest, BackBeforeTheKickoutTimeKeepsTheLinkWhenTheCloseTimeIsNotReached) {
    writeConfig("pause_kickout_time,300\nback_close_network_time,120\n");
    // 100 seconds lie below both limits, 300 and 120, so neither the logout nor the reconnect
    // applies.
    awayFor(100);
    EXPECT_EQ(logouts_, 0);
    EXPECT_EQ(state_->connects, 1);
    EXPECT_EQ(connector().getSendQueueSize(), 0u);
}

TEST_F(ForegroundTest, BackAfterTheCloseTimeReconnectsAndLogsIn) {
    writeConfig("back_close_network_time,60\n");
    // The 600 seconds pass the close time of 60. The kickout key is left out, and without it even
    // a long absence causes no logout.
    awayFor(600);
    EXPECT_EQ(logouts_, 0);
    EXPECT_EQ(state_->connects, 2);
    EXPECT_EQ(connector().getSendQueueSize(), 1u);  // the login, held for the authentication
}

TEST_F(ForegroundTest, WithBothKeysMissingEveryReturnReconnects) {
    // Half a second is enough: a missing close time acts as a limit that any such absence passes,
    // while a missing kickout time disables the logout.
    awayFor(0.5);
    EXPECT_EQ(state_->connects, 2);
    EXPECT_EQ(logouts_, 0);
}

TEST_F(ForegroundTest, ReturnWithTheLinkDownDoesNothing) {
    // The one connect counted below is the one from SetUp; with the link closed first, the return
    // must neither reconnect nor queue a login.
    dispatcher()->closeConnect();
    awayFor(600);
    EXPECT_EQ(state_->connects, 1);
    EXPECT_EQ(connector().getSendQueueSize(), 0u);
}

TEST_F(DispatcherTest, LinkLostInTheFishingGameLeavesItLogsOutAndShowsTheTip) {
    writeConfig("enable_buyu_loseconnect_alert,1\n");
    int exits = 0;
    // The first hook says the fishing game is running and the second counts the requests to leave
    // it.
    setFishingEntryHooks({[] { return true; }, [&] { ++exits; }, nullptr, nullptr});
    auto state = useScriptedSocket();
    dispatcher()->connect();
    runFrames(1);
    state->peerClosed = true;
    // The reaction is spread over three frames: the game is left in the frame that notices the
    // loss, the logout follows in the next, and the tip appears in the one after. The checks
    // between the frames pin that order.
    runFrames(1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(logouts_, 0);
    runFrames(1);
    EXPECT_EQ(logouts_, 1);
    EXPECT_TRUE(boxes_.empty());
    runFrames(1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].tag, 129);
    EXPECT_TRUE(boxes_[0].hideClose);
    EXPECT_FALSE(boxes_[0].closeOnBackground);
    EXPECT_EQ(state->connects, 1);  // no silent login
    // The hooks are global and one of them refers to the local exits, so they are cleared before
    // the test returns.
    setFishingEntryHooks({});
}

TEST_F(DispatcherTest, EncodingFailureOnSendDropsThePacket) {
    auto state = useScriptedSocket();
    dispatcher()->connect();
    KConnectProto::packc p;
    p.cmd = KConnectProto::WX_CMD_PROC;
    p.Body<KConnectProto::WX_CMD_PROCCS>().payload.len = 40000;  // above the capacity
    dispatcher()->sendMsg(p);
    EXPECT_EQ(connector().getSendQueueSize(), 0u);
}

// ---- request path ----

TEST_F(DispatcherTest, MessageKeyRepeatsTheSessionIdAsReceived) {
    // The session id is repeated until 16 bytes are filled, and a longer one is cut at 16. The
    // zero byte in the fourth row counts as an ordinary byte, and an empty id gives 16 filler
    // characters.
    struct Row {
        std::string session, key;
    } rows[] = {
        {"abc", "abcabcabcabcabca"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdefXYZ", "0123456789abcdef"},
        {std::string("a\0b", 3), std::string("a\0ba\0ba\0ba\0ba\0ba", 16)},
        {"", std::string(16, MsgHelper::kDefaultSessionKeyFiller)},
    };
    for (const auto& r : rows) {
        MsgHelper::BuildMessageEncryptKey(r.session);
        EXPECT_EQ(std::string(MsgHelper::messageEncryptKey, 16), r.key) << r.session;
        // The test gateway derives the key by itself; if the two results differed, neither side
        // could read the other's enciphered packets.
        EXPECT_EQ(peers::TestGateway::deriveKey(r.session), r.key) << r.session;
    }
}

TEST_F(DispatcherTest, SequenceNumbersCountEveryPacketFromZeroRefusedOnesIncluded) {
    auto state = useScriptedSocket();
    CSProto::packc a;
    a.cmd = 208;
    MsgHelper::SendProcMsg(a);
    // SendProcMsg writes the number into the packet it is given, which is why the caller's copy
    // can be checked.
    EXPECT_EQ(a.seq, 0u);
    CSProto::packc big;
    big.cmd = 904;
    big.Body<CSProto::CMD_CHATCS>().text.len = 5000;  // above its capacity: does not encode
    MsgHelper::SendProcMsg(big);
    // The oversized packet uses up number 1 although it is not queued, so the queue holds just the
    // first packet and the next one gets 2.
    EXPECT_EQ(big.seq, 1u);
    EXPECT_EQ(connector().getSendQueueSize(), 1u);
    CSProto::packc c;
    c.cmd = 404;
    MsgHelper::SendProcMsg(c);
    EXPECT_EQ(c.seq, 2u);
    EXPECT_EQ(MsgHelper::getSequence(), 3u);
}

TEST_F(DispatcherTest, PingStampFollowsTheMillisecondFormula) {
    // Worked out by hand: whole seconds times 1000 cut to 32 bits, modulo 10,000,000, plus the
    // milliseconds. 1,700,000,000,000 mod 2^32 = 3,487,918,080.
    EXPECT_EQ(MsgHelper::PingStamp(1700000000123LL), 7918203u);
    // 1234567 seconds give 1,234,567,000, which fits in 32 bits; modulo 10,000,000 that is
    // 4,567,000, and the 999 milliseconds are added last.
    EXPECT_EQ(MsgHelper::PingStamp(1234567999LL), 4567999u);
    // This input is 2^32 itself. Only the seconds part is cut: 4,294,967,000 still fits, leaves
    // 4,967,000, and 296 is added. Cutting the whole value first would give 0.
    EXPECT_EQ(MsgHelper::PingStamp(4294967296LL), 4967296u);
    EXPECT_EQ(MsgHelper::PingStamp(0), 0u);
}

TEST_F(DispatcherTest, AnObserverRemovedDuringAPassIsNotCalledInThatPass) {
    auto state = useScriptedSocket();
    dispatcher()->connect();
    ASSERT_TRUE(connector().isConnected());
    std::vector<std::string> calls;
    // These ints stand in for dialogs; only their addresses matter, as the targets of the
    // registrations.
    int dialogA = 0, dialogB = 0, marker = 0;
    const int proc = KConnectProto::WX_CMD_PROC;
    // The first observer closes the other two "dialogs": one by its record, one by its target.
    MsgDispatcher::Callback a = [&](const KConnectProto::packs&, const CSProto::packs&) { calls.push_back("A"); };
    MsgDispatcher::Callback closer = [&](const KConnectProto::packs&, const CSProto::packs&) {
        calls.push_back("closer");
        dispatcher()->deleteObserver(MsgDispatcher::sObserver(&dialogA, &a, proc, 204));
        dispatcher()->deleteAllObserverByTarget(&dialogB);
    };
    MsgDispatcher::Callback b = [&](const KConnectProto::packs&, const CSProto::packs&) { calls.push_back("B"); };
    MsgDispatcher::Callback m = [&](const KConnectProto::packs&, const CSProto::packs& c) {
        calls.push_back("marker " + std::to_string(c.cmd));
    };
    // The closer is registered first so that it runs before the two observers it removes; in
    // another order they would already have been called.
    dispatcher()->addObserver(&closer, &closer, proc, 204);
    dispatcher()->addObserver(&dialogA, &a, proc, 204);
    dispatcher()->addObserver(&dialogB, &b, proc, 204);
    dispatcher()->addObserver(&marker, &m, proc, 205);
    CSProto::packs first, second;
    first.cmd = 204;
    second.cmd = 205;
    // Both frames arrive in one read, so the second packet follows the first without another
    // delivery from the peer.
    state->inbox.push_back(peers::TestGateway::gameFrame(first, "") + peers::TestGateway::gameFrame(second, ""));
    // Waiting for the marker on 205 proves that the pass for 204 is over. A and B missing from the
    // list were therefore skipped, not merely still to come.
    ASSERT_TRUE(stepUntil([&] { return !calls.empty() && calls.back() == "marker 205"; }, 10));
    EXPECT_EQ(calls, (std::vector<std::string>{"closer", "marker 205"}));
}

}  // namespace
}  // namespace nettest
