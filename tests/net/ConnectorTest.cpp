// The connector over a scripted socket: the cases a real socket cannot produce on demand (try-again,
// partial sends, a peer handing out exactly 2 bytes), the send order around authentication, pings
// on the fake clock, and the frame rules of the receive ring.
#include "net/LinkFixture.h"

namespace nettest {
namespace {

const std::string kSession = "abcdefgh";

class ConnectorTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        state_ = useScriptedSocket();
        connector().setOnReceviedMsgCallback([this](const KConnectProto::packs& g, const CSProto::packs& c) {
            delivered_.push_back({g.cmd, c.cmd});
            if (g.cmd == KConnectProto::WX_CMD_NEW_UNIAUTH) {
                const auto& a = g.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
                if (a.result == 0) MsgHelper::BuildMessageEncryptKey(a.sessionId.View());
            }
        });
    }
    // Connects, lets the authentication go out and answers it.
    void authenticate() {
        dispatcher()->connect();
        ASSERT_TRUE(connector().isConnected());
        runFrames(1);
        ASSERT_TRUE(connector().isAuthSent());
        state_->inbox.push_back(peers::TestGateway::authAnswerFrame(0, "ok", kSession));
        runFrames(1);
        ASSERT_TRUE(connector().isAuthenticated());
    }
    std::vector<std::string> sentFrames() const { return splitFrames(state_->sent); }
    std::vector<int> sentGameCmds(const std::string& key) const {
        std::vector<int> cmds;
        for (const auto& f : sentFrames())
            if (frameCmd(f) == KConnectProto::WX_CMD_PROC) cmds.push_back(gameCmdOf(f, key));
        return cmds;
    }
    static void sendBare(uint16_t cmd) {
        CSProto::packc p;
        p.cmd = cmd;
        MsgHelper::SendProcMsg(p);
    }
    std::string sessionKey() const { return peers::TestGateway::deriveKey(kSession); }

    std::shared_ptr<ScriptedSocket::State> state_;
    std::vector<std::pair<int, int>> delivered_;
};

TEST_F(ConnectorTest, PacketsQueuedBeforeAuthenticationGoOutInOrderWithTheLoginRebuiltFirst) {
    dispatcher()->connect();
    sendBare(208);
    sendBare(404);
    MsgHelper::SendLoginMsg();
    EXPECT_EQ(connector().getSendQueueSize(), 3u);
    runFrames(1);  // the authentication goes out, nothing else
    ASSERT_EQ(sentFrames().size(), 1u);
    EXPECT_EQ(frameCmd(sentFrames()[0]), KConnectProto::WX_CMD_NEW_UNIAUTH);

    state_->inbox.push_back(peers::TestGateway::authAnswerFrame(0, "ok", kSession));
    runFrames(3);
    // The login is rebuilt under the new session's key; the two packets queued earlier keep theirs.
    auto frames = sentFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(gameCmdOf(frames[1], sessionKey()), 200);
    const std::string oldKey(16, MsgHelper::kDefaultSessionKeyFiller);
    EXPECT_EQ(gameCmdOf(frames[2], oldKey), 208);
    EXPECT_EQ(gameCmdOf(frames[3], oldKey), 404);
    EXPECT_EQ(events("connect_auth_succ"), 1);
}

TEST_F(ConnectorTest, SendThatReturnsTryAgainLeavesThePacketAtTheFront) {
    authenticate();
    const size_t before = sentFrames().size();
    state_->sendResults = {SM::LinkSocket::kAgain, SM::LinkSocket::kAgain};
    sendBare(208);
    sendBare(404);
    runFrames(1);
    EXPECT_EQ(sentFrames().size(), before);
    EXPECT_EQ(connector().getSendQueueSize(), 2u);
    runFrames(1);
    EXPECT_EQ(sentFrames().size(), before);
    runFrames(1);
    EXPECT_EQ(sentGameCmds(sessionKey()), (std::vector<int>{208, 404}));
    EXPECT_TRUE(connector().isConnected());
}

TEST_F(ConnectorTest, PartialSendsFinishInLaterFramesWithNothingLostOrReordered) {
    authenticate();
    state_->maxTake = 5;
    sendBare(208);
    sendBare(404);
    sendBare(601);
    // A packet sent to the front while one is half on the wire goes right behind it.
    runFrames(1);
    CSProto::packc front;
    front.cmd = 1005;
    MsgHelper::SendProcMsg(front, 1);
    ASSERT_TRUE(stepUntil([&] { return connector().getSendQueueSize() == 0; }, 200));
    EXPECT_EQ(sentGameCmds(sessionKey()), (std::vector<int>{208, 1005, 404, 601}));
}

TEST_F(ConnectorTest, SendFailureIsALostLinkAndTheLoginGoesOutSilently) {
    authenticate();
    state_->sendResults = {55};  // CURLE_SEND_ERROR
    sendBare(208);
    runFrames(1);
    // The dispatcher closed the link and logged in again: a new link, the login held for its
    // authentication.
    EXPECT_EQ(state_->connects, 2);
    EXPECT_TRUE(connector().isConnected());
    EXPECT_FALSE(connector().isAuthenticated());
    EXPECT_EQ(connector().getSendQueueSize(), 1u);
}

TEST_F(ConnectorTest, AHardFailureOfTheAuthenticationSendIsALostLink) {
    dispatcher()->connect();
    ASSERT_TRUE(connector().isConnected());
    state_->sendResults = {55};  // CURLE_SEND_ERROR on the authentication
    runFrames(1);
    // Reported like a failed send: the dispatcher opened a new link, which authenticates again.
    EXPECT_EQ(state_->connects, 2);
    EXPECT_TRUE(connector().isConnected());
    runFrames(1);
    EXPECT_TRUE(connector().isAuthSent());
}

TEST_F(ConnectorTest, PacketSplitOverTwoReceivesIsDeliveredInTheFrameOfItsLastByte) {
    authenticate();
    delivered_.clear();
    CSProto::packs warp;
    warp.cmd = 204;
    const std::string frame = peers::TestGateway::gameFrame(warp, sessionKey());
    const std::string second = peers::TestGateway::gameFrame(warp, "");
    // One receive per frame: the first packet's last byte arrives with the second packet's start.
    state_->inbox = {frame.substr(0, 7), frame.substr(7) + second.substr(0, 2), second.substr(2)};
    runFrames(1);
    EXPECT_TRUE(delivered_.empty());
    runFrames(1);
    EXPECT_EQ(delivered_.size(), 1u);
    runFrames(1);
    EXPECT_EQ(delivered_.size(), 2u);
}

TEST_F(ConnectorTest, TwoUnreadBytesAreNotCutEvenWhenTheyAnnounceLengthTwo) {
    authenticate();
    delivered_.clear();
    state_->inbox.push_back(std::string("\x00\x02", 2));
    runFrames(3);
    EXPECT_TRUE(delivered_.empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(connector().isConnected());
}

TEST_F(ConnectorTest, FrameLengthsThatCannotBeAreADecodeFailureOnce) {
    for (std::string bad : {std::string("\x00\x02\x00", 3), std::string("\x00\x05\x00\x01\x00", 5),
                            std::string("\x00\x00\x00\x00", 4)}) {
        SCOPED_TRACE(bad.size());
        boxes_.clear();
        authenticate();
        delivered_.clear();
        state_->inbox.push_back(bad + peers::TestGateway::bareFrame(50));
        runFrames(2);
        EXPECT_TRUE(delivered_.empty());
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].kind, SM::LinkMessageBox::Kind::LoginFail);
        EXPECT_FALSE(connector().hasLink());
        dispatcher()->setUrl("127.0.0.1:1");
    }
}

TEST_F(ConnectorTest, PacketsStraddlingTheRingEndArriveIntact) {
    // Each row puts the ring's indices so that the first packet's length bytes or its body cross
    // the end of the ring.
    for (uint32_t start : {65535u, 65534u, 65530u, 65500u}) {
        SCOPED_TRACE(start);
        authenticate();
        delivered_.clear();
        connector().setRingPositionForTest(start);
        CSProto::packs warp;
        warp.cmd = 204;
        warp.Body<CSProto::CMD_WARPSC>().mapId = 1101;
        std::string two =
            peers::TestGateway::gameFrame(warp, sessionKey()) + peers::TestGateway::gameFrame(warp, "");
        // The first receive stops at the end of the ring; the rest comes in the next one.
        state_->inbox.push_back(two);
        ASSERT_TRUE(stepUntil([&] { return delivered_.size() == 2; }, 5))
            << delivered_.size() << " boxes " << boxes_.size() << " r " << connector().getReadIndex() << " w "
            << connector().getWriteIndex() << " inbox " << state_->inbox.size();
        EXPECT_EQ(delivered_[0], std::make_pair(96, 204));
        EXPECT_EQ(delivered_[1], std::make_pair(96, 204));
        EXPECT_TRUE(boxes_.empty());
        dispatcher()->closeConnect();
        dispatcher()->setUrl("127.0.0.1:1");
    }
}

TEST_F(ConnectorTest, OneReceiveLargerThanTheRingWithTheRingAtItsStartLosesNothing) {
    authenticate();
    delivered_.clear();
    connector().setRingPositionForTest(0);
    CSProto::packs warp;
    warp.cmd = 204;
    warp.Body<CSProto::CMD_WARPSC>().mapId = 1101;
    const std::string frame = peers::TestGateway::gameFrame(warp, "");
    std::string burst;
    size_t count = 0;
    while (burst.size() < 70000) {
        burst += frame;
        ++count;
    }
    // One receive offers all 70 KB: the ring takes all but one byte of its room, so a full ring is
    // never read as an empty one, and the rest comes in later receives.
    state_->inbox.push_back(burst);
    ASSERT_TRUE(stepUntil([&] { return delivered_.size() == count; }, 20)) << delivered_.size() << " of " << count;
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(state_->inbox.empty());
    EXPECT_TRUE(connector().isConnected());
}

TEST_F(ConnectorTest, ARefusedAuthenticationIsNotSentAgainOnTheSameLink) {
    dispatcher()->connect();
    runFrames(1);
    state_->inbox.push_back(peers::TestGateway::authAnswerFrame(5, "account frozen", ""));
    runFrames(5);
    auto frames = sentFrames();
    int auths = 0;
    for (const auto& f : frames) auths += frameCmd(f) == KConnectProto::WX_CMD_NEW_UNIAUTH;
    EXPECT_EQ(auths, 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].kind, SM::LinkMessageBox::Kind::Common);
    EXPECT_EQ(boxes_[0].content, "account frozen");
    boxes_[0].onButton(0);
    EXPECT_EQ(logouts_, 1);
    // A new link authenticates again.
    dispatcher()->closeConnect();
    dispatcher()->setUrl("127.0.0.1:1");
    state_->sent.clear();
    dispatcher()->connect();
    runFrames(1);
    ASSERT_EQ(sentFrames().size(), 1u);
    EXPECT_EQ(frameCmd(sentFrames()[0]), KConnectProto::WX_CMD_NEW_UNIAUTH);
}

TEST_F(ConnectorTest, AuthenticationThatMeetsTryAgainIsBuiltAnewNextFrame) {
    state_->sendResults = {SM::LinkSocket::kAgain};
    dispatcher()->connect();
    runFrames(1);
    EXPECT_FALSE(connector().isAuthSent());
    EXPECT_TRUE(state_->sent.empty());
    runFrames(1);
    EXPECT_TRUE(connector().isAuthSent());
    EXPECT_EQ(sentFrames().size(), 1u);
}

TEST_F(ConnectorTest, PingGoesOutEvery120SecondsWhateverOtherTrafficFlows) {
    authenticate();
    auto pings = [&] {
        int n = 0;
        for (int cmd : sentGameCmds(sessionKey())) n += cmd == 202;
        return n;
    };
    // Connected at t = 0 (fake monotonic clock); frames of 1 s, with other packets now and then.
    for (int s = 1; s <= 119; ++s) {
        if (s % 10 == 0) sendBare(208);
        runFrames(1, 1.f);
    }
    EXPECT_EQ(pings(), 0);
    runFrames(1, 1.f);
    EXPECT_EQ(pings(), 0);  // queued in the frame that reached 120 s; written in the next one
    runFrames(1, 1.f);
    EXPECT_EQ(pings(), 1);
    runFrames(118, 1.f);
    EXPECT_EQ(pings(), 1);
    runFrames(3, 1.f);
    EXPECT_EQ(pings(), 2);
}

TEST_F(ConnectorTest, NoPingWhileTheLinkIsDown) {
    authenticate();
    dispatcher()->closeConnect();
    const size_t before = state_->sent.size();
    runFrames(300, 1.f);
    EXPECT_EQ(state_->sent.size(), before);
}

TEST_F(ConnectorTest, PeerThatClosedIsALostLink) {
    authenticate();
    state_->peerClosed = true;
    runFrames(1);
    // Lost, then the silent login: a second connect.
    EXPECT_EQ(state_->connects, 2);
}

}  // namespace
}  // namespace nettest
