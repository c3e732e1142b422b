// The link end to end against the test gateway on loopback: authentication and the message key,
// stream shapes (several packets in one write, one packet over many, a 64 KiB burst), the packets
// that must not reach the observers, observers and their matching, and a lost link.
#include "net/LinkFixture.h"

namespace nettest {
namespace {

// Runs against a live test gateway instead of a scripted socket. Tests register observers,
// authenticate, have the gateway send raw frames, and step frames until the expected calls have
// come in.
class GatewayLinkTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        startGateway();
        // The callback only logs the gateway and game commands of a packet. It is a member because
        // registrations refer to it by address, and it hears nothing until watchAll() registers
        // it.
        seen_ = [this](const KConnectProto::packs& g, const CSProto::packs& c) {
            got_.push_back({g.cmd, c.cmd});
        };
    }
    // -1 matches any command, so this sees each packet that reaches the observers, the
    // authentication answer included.
    void watchAll() { dispatcher()->addObserver(this, &seen_, -1, -1); }
    int gameCount() const {
        int n = 0;
        for (auto& p : got_) n += p.first == 96;
        return n;
    }
    std::string key() const { return gateway_.sessionKey(); }
    // Builds a game packet with command 204. The map id is free to serve as a serial number, which
    // lets a test tell which packet arrived.
    static CSProto::packs warp(int16_t map) {
        CSProto::packs p;
        p.cmd = 204;
        p.Body<CSProto::CMD_WARPSC>().mapId = map;
        return p;
    }
    // Lists in order the game commands the gateway has received, leaving out packets such as the
    // authentication request that carry none.
    std::vector<int> receivedGameCmds() const {
        std::vector<int> cmds;
        for (const auto& r : gateway_.received())
            if (r.gatewayCmd == 96) cmds.push_back(r.gameCmd);
        return cmds;
    }

    MsgDispatcher::Callback seen_;
    std::vector<std::pair<int, int>> got_;
};

TEST_F(GatewayLinkTest, AuthenticatesAndBothSidesDeriveTheSameMessageKey) {
    // The session id is fixed before connecting, so the key can be foretold: "s1" eight times
    // fills the 16 bytes.
    gateway_.setAuthAnswer(0, "ok", "s1");
    watchAll();
    connectAndAuthenticate();
    EXPECT_EQ(events("connect_succ"), 1);
    EXPECT_EQ(events("connect_auth_succ"), 1);
    EXPECT_EQ(std::string(MsgHelper::messageEncryptKey, 16), "s1s1s1s1s1s1s1s1");
    // The authentication answer is itself passed to the observers, which is why later tests clear
    // got_ once they are authenticated.
    ASSERT_EQ(got_.size(), 1u);
    EXPECT_EQ(got_[0].first, KConnectProto::WX_CMD_NEW_UNIAUTH);

    CSProto::packc ping;
    ping.cmd = 202;
    MsgHelper::SendProcMsg(ping);
    // Two packets are expected at the gateway: the authentication request and then the ping.
    ASSERT_TRUE(waitFor([&] { return gateway_.receivedCount() == 2; }));
    auto r = gateway_.received();
    EXPECT_EQ(r[0].line, "AUTH request");
    EXPECT_TRUE(r[1].decoded);
    // Having been both enciphered and decoded, the ping proves that the gateway's key equals the
    // client's.
    EXPECT_TRUE(r[1].enciphered);
    EXPECT_EQ(r[1].gameCmd, 202);
}

TEST_F(GatewayLinkTest, TwoPacketsInOneWriteAreBothDeliveredInOrder) {
    watchAll();
    connectAndAuthenticate();
    got_.clear();
    // Joining the frames puts both packets into one write, so the client has to split them by
    // their lengths and not treat one read as one packet.
    gateway_.sendRaw(peers::TestGateway::gameFrame(warp(1), key()) +
                     peers::TestGateway::gameFrame(warp(1101), key()));
    ASSERT_TRUE(waitFor([&] { return got_.size() == 2; }));
    EXPECT_EQ(got_[0], std::make_pair(96, 204));
    EXPECT_EQ(got_[1], std::make_pair(96, 204));
}

TEST_F(GatewayLinkTest, PacketWrittenByteByByteIsDeliveredOnceWhole) {
    int lastMap = 0;
    MsgDispatcher::Callback onWarp = [&](const KConnectProto::packs&, const CSProto::packs& c) {
        lastMap = c.Body<CSProto::CMD_WARPSC>().mapId;
    };
    dispatcher()->addObserver(this, &onWarp, 96, 204);
    watchAll();
    connectAndAuthenticate();
    got_.clear();
    // Switched on only after authentication, so just the two packets below are sent in single
    // bytes.
    gateway_.setByteByByte(true);
    // The first frame is enciphered and the second plain, so both kinds are put together from
    // fragments. The map id 7 seen last shows that the second body came through whole.
    gateway_.sendRaw(peers::TestGateway::gameFrame(warp(1001), key()) +
                     peers::TestGateway::gameFrame(warp(7), ""));
    ASSERT_TRUE(waitFor([&] { return got_.size() == 2; }));
    EXPECT_EQ(lastMap, 7);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(GatewayLinkTest, BurstOf64KiBRightAfterAuthenticationArrivesInOrder) {
    // 3000 plain warp packets of 24 bytes each: 72 KB, more than the ring holds at once.
    std::string burst;
    // The count goes into each packet's map id, starting at 1, and later serves as the number of
    // packets to wait for.
    int count = 0;
    while (burst.size() < 70000)
        burst += peers::TestGateway::gameFrame(warp(static_cast<int16_t>(++count)), "");
    std::vector<int> maps;
    MsgDispatcher::Callback onWarp = [&](const KConnectProto::packs&, const CSProto::packs& c) {
        maps.push_back(c.Body<CSProto::CMD_WARPSC>().mapId);
    };
    dispatcher()->addObserver(this, &onWarp, 96, 204);
    // The burst is handed over before connecting, because the gateway sends it right behind its
    // authentication answer, when the client has only just obtained its session.
    gateway_.setBurstAfterAuth(burst);
    connectAndAuthenticate();
    ASSERT_TRUE(waitFor([&] { return static_cast<int>(maps.size()) == count; }));
    // An assertion stops at the first gap or swap; an expectation would report every later packet
    // as well.
    for (int i = 0; i < count; ++i) ASSERT_EQ(maps[i], i + 1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(GatewayLinkTest, BadPacketsReachNoObserverAndReportOneDecodeFailure) {
    struct Row {
        const char* name;
        std::string frame;
    } rows[] = {
        {"undecodable game packet", peers::TestGateway::undecodableFrame()},
        {"undecipherable payload", peers::TestGateway::undecipherableFrame()},
        {"oversized payload length", peers::TestGateway::oversizedFrame()},
        {"frame shorter than the head", peers::TestGateway::shortFrame()},
    };
    watchAll();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        boxes_.clear();
        // Each row needs a new link, because the bad packet of the row before brought the last one
        // down.
        connectAndAuthenticate();
        got_.clear();
        // A good packet follows the bad one in the same write. It must not be delivered either:
        // after a decoding failure nothing more is read from that link.
        gateway_.sendRaw(row.frame + peers::TestGateway::gameFrame(warp(1), key()));
        ASSERT_TRUE(waitFor([&] { return !boxes_.empty(); }));
        // A few extra frames give a second message box or a late delivery the chance to show up
        // before the checks.
        runFrames(3);
        EXPECT_TRUE(got_.empty());
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].kind, SM::LinkMessageBox::Kind::LoginFail);
        EXPECT_FALSE(boxes_[0].closeOnBackground);
        EXPECT_FALSE(connector().hasLink());
        // Button 1 must not lead to the start screen; button 0 leads there once.
        boxes_[0].onButton(1);
        EXPECT_EQ(startScreens_, 0);
        boxes_[0].onButton(0);
        EXPECT_EQ(startScreens_, 1);
        startScreens_ = 0;
        // The address is set again and the counter reset so that the next row starts like the
        // first.
        dispatcher()->setUrl(gateway_.url());
    }
}

TEST_F(GatewayLinkTest, ObserversMatchByGatewayAndGameCommandWithWildcards) {
    std::vector<std::string> calls;
    // The lambda copies the name pointer, which refers to a string literal, and shares the one
    // list, so the list shows the order of calls across all observers.
    auto make = [&](const char* name) {
        return MsgDispatcher::Callback(
            [&calls, name](const KConnectProto::packs&, const CSProto::packs&) { calls.push_back(name); });
    };
    MsgDispatcher::Callback all = make("all"), games = make("games"), warps = make("warps"),
                            anyWarp = make("anyWarp"), auth = make("auth"), pings = make("pings");
    int owner = 0;
    dispatcher()->addObserver(&owner, &all, -1, -1);
    dispatcher()->addObserver(&owner, &games, 96, -1);
    dispatcher()->addObserver(&owner, &warps, 96, 204);
    dispatcher()->addObserver(&owner, &anyWarp, -1, 204);
    dispatcher()->addObserver(&owner, &auth, 22, -1);
    dispatcher()->addObserver(&owner, &pings, 96, 202);
    connectAndAuthenticate();
    // Only the full wildcard and the observer of gateway command 22 match the authentication
    // answer; anyWarp stays silent because that packet has no game command 204.
    EXPECT_EQ(calls, (std::vector<std::string>{"all", "auth"}));
    calls.clear();
    // The warp matches four observers, while the bare frame with gateway command 50 matches just
    // the full wildcard: five calls in all.
    gateway_.sendRaw(peers::TestGateway::gameFrame(warp(1), key()) + peers::TestGateway::bareFrame(50));
    ASSERT_TRUE(waitFor([&] { return calls.size() >= 5; }));
    // The wait ends at the fifth call, so two more frames are run to catch any surplus one.
    runFrames(2);
    // Within a packet the observers are called in the order in which they were registered.
    EXPECT_EQ(calls, (std::vector<std::string>{"all", "games", "warps", "anyWarp", "all"}));
}

TEST_F(GatewayLinkTest, CallbackRemovingItsOwnTargetSkipsItsOtherRegistrationsButNotTheOthersOfThatPacket) {
    std::vector<std::string> calls;
    int a = 0, b = 0;
    MsgDispatcher::Callback first = [&](const KConnectProto::packs&, const CSProto::packs&) {
        calls.push_back("a1");
        dispatcher()->deleteAllObserverByTarget(&a);
    };
    MsgDispatcher::Callback second = [&](const KConnectProto::packs&, const CSProto::packs&) {
        calls.push_back("a2");
    };
    MsgDispatcher::Callback other = [&](const KConnectProto::packs&, const CSProto::packs&) {
        calls.push_back("b");
    };
    MsgDispatcher::Callback late = [&](const KConnectProto::packs&, const CSProto::packs&) {
        calls.push_back("late");
    };
    // During the first packet this registers late and removes itself. The second packet therefore
    // reaches b and late, not adder, and late is registered once only.
    MsgDispatcher::Callback adder = [&](const KConnectProto::packs&, const CSProto::packs&) {
        calls.push_back("adder");
        dispatcher()->addObserver(&b, &late, 96, 204);
        dispatcher()->deleteObserver(MsgDispatcher::sObserver(&b, &adder, 96, 204));
    };
    dispatcher()->addObserver(&a, &first, 96, 204);
    dispatcher()->addObserver(&a, &second, 96, 204);
    dispatcher()->addObserver(&b, &other, 96, 204);
    dispatcher()->addObserver(&b, &adder, 96, 204);
    connectAndAuthenticate();
    // Two packets are sent because an observer added during the first can be heard only with the
    // second.
    gateway_.sendRaw(peers::TestGateway::gameFrame(warp(1), key()) +
                     peers::TestGateway::gameFrame(warp(2), key()));
    ASSERT_TRUE(waitFor([&] { return calls.size() >= 5; }));
    // Observers removed during a pass are skipped for the rest of it (a's second registration);
    // the others of that packet still hear it; added ones hear the next packet.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "adder", "b", "late"}));
}

TEST_F(GatewayLinkTest, DeleteObserverRemovesTheFirstMatchingRegistrationOnly) {
    int t = 0;
    MsgDispatcher::Callback cb = [](const KConnectProto::packs&, const CSProto::packs&) {};
    // A copy behaves the same but lives at another address, and registrations are told apart by
    // the address of the callback.
    MsgDispatcher::Callback other = cb;
    // The fixture's player state has registrations of its own; dropping them leaves the counts
    // below to this test's three.
    dispatcher()->deleteAllObserverByTarget(&playerState_);
    dispatcher()->addObserver(&t, &cb, 96, 204);
    dispatcher()->addObserver(&t, &cb, 96, -1);
    dispatcher()->addObserver(&t, &other, 96, 204);
    // The first registration listens for 204 and does not match 300, so the search goes on to the
    // one with -1, which does. The count drops from 3 to 2.
    dispatcher()->deleteObserver(MsgDispatcher::sObserver(&t, &cb, 96, 300));  // matches the wildcard one
    EXPECT_EQ(dispatcher()->getObserverCount(), 2u);
    dispatcher()->deleteObserver(MsgDispatcher::sObserver(&t, &cb, 96, 204));
    EXPECT_EQ(dispatcher()->getObserverCount(), 1u);
    // No registration with &cb is left, so the call changes nothing and raises no error.
    dispatcher()->deleteObserver(MsgDispatcher::sObserver(&t, &cb, 96, 204));
    EXPECT_EQ(dispatcher()->getObserverCount(), 1u);  // only `other` is left, with another source
}

TEST_F(GatewayLinkTest, LostLinkIsFollowedByTheSilentLogin) {
    connectAndAuthenticate();
    gateway_.closeClient();
    // The second connection and the second authentication both come without any call from the test
    // after the link is closed.
    ASSERT_TRUE(waitFor([&] { return gateway_.connections() == 2 && gateway_.authRequests() == 2; }));
    // The login, command 200, goes out after the authentication, so it needs a wait of its own.
    ASSERT_TRUE(waitFor([&] {
        auto cmds = receivedGameCmds();
        return !cmds.empty() && cmds.back() == 200;
    }));
    auto r = gateway_.received();
    EXPECT_TRUE(r.back().decoded);  // enciphered under the new session's key
    EXPECT_EQ(events("connect_succ"), 2);
}

TEST_F(GatewayLinkTest, ScriptedRepliesAnswerTheClientsRequests) {
    // The reply is built when the request arrives, not here, since the session key does not exist
    // before authentication.
    gateway_.setReply(200, [this](const peers::TestGateway::Received&) {
        return std::vector<std::string>{peers::TestGateway::gameFrame(warp(1), gateway_.sessionKey())};
    });
    int warps = 0;
    MsgDispatcher::Callback onWarp = [&](const KConnectProto::packs&, const CSProto::packs&) { ++warps; };
    dispatcher()->addObserver(this, &onWarp, 96, 204);
    // No connectAndAuthenticate() is needed here, as sending the login opens the link itself.
    MsgHelper::SendLoginMsg();  // connects, held until authenticated, then rebuilt
    ASSERT_TRUE(waitFor([&] { return warps == 1; }));
    EXPECT_EQ(receivedGameCmds(), (std::vector<int>{200}));
    auto lines = gateway_.log();
    // The login was numbered 0 when first built and held, and took 1 when rebuilt for the new
    // session. The log line is matched by its beginning, so what follows the command does not
    // matter.
    EXPECT_NE(
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& l) { return l.rfind("PROC enciphered seq=1 cmd=200", 0) == 0; }),
        lines.end());
}

}  // namespace
}  // namespace nettest
