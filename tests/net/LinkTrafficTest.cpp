// The link's wait for traffic between frames, against the test gateway on loopback: what the next
// frame would write or read wakes it, and without a socket to wait on it returns at once.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/Scheduler.h"
#include "net/Connector.h"
#include "net/LinkFixture.h"
#include "support/Pump.h"

namespace nettest {
namespace {

using std::chrono::milliseconds;

class LinkTrafficTest : public LinkFixture {
protected:
    int traffic(milliseconds timeout) { return connector().waitForTraffic(timeout); }
    static constexpr milliseconds kLong{10000};  // never reached where traffic is due
    static constexpr milliseconds kQuiet{20};    // where none is
};

TEST_F(LinkTrafficTest, WithNothingToWaitOnTheWaitReturnsAtOnce) {
    struct Row {
        std::string name;
        std::function<void()> setUp;
    };
    const std::vector<Row> rows = {
        {"no link", [] {}},
        {"a pipe without a descriptor",
         [this] {
             useScriptedSocket();
             dispatcher()->connect();
             ASSERT_TRUE(connector().isConnected());
         }},
        {"the link's step not scheduled",
         [this] {
             startGateway();
             gateway_.setAutoAuth(false);
             dispatcher()->connect();
             ASSERT_TRUE(connector().isConnected());
             director()->getScheduler()->unscheduleUpdate(&connector());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dispatcher()->resetForTest();  // no link, the curl socket, the step scheduled
        gateway_.stop();
        row.setUp();
        if (HasFatalFailure()) return;
        EXPECT_EQ(traffic(kLong), -1);
    }
}

// The authentication going out, then the gateway's bytes coming in: each wakes the wait, and
// between them there is nothing to wait for.
TEST_F(LinkTrafficTest, TheAuthenticationToSendAndTheBytesToReadAreTraffic) {
    startGateway();
    gateway_.setAutoAuth(false);
    dispatcher()->connect();
    ASSERT_TRUE(connector().isConnected());
    EXPECT_EQ(traffic(kLong), 1) << "the authentication waits to go out";
    runFrames(1, 0.f);
    ASSERT_TRUE(connector().isAuthSent());
    ASSERT_TRUE(waitFor([&] { return gateway_.authRequests() == 1; }));
    EXPECT_EQ(traffic(kQuiet), 0) << "sent, no answer yet";

    gateway_.sendRaw(peers::TestGateway::authAnswerFrame(0, "ok", "s1"));
    EXPECT_EQ(traffic(kLong), 1) << "the answer waits to be read";
    runFrames(1, 0.f);
    EXPECT_TRUE(connector().isAuthenticated());
    EXPECT_EQ(traffic(kQuiet), 0) << "read";
}

TEST_F(LinkTrafficTest, AQueuedPacketIsTrafficUntilItWentOut) {
    startGateway();
    connectAndAuthenticate();
    ASSERT_EQ(traffic(kQuiet), 0);
    CSProto::packc ping;
    ping.cmd = 202;
    MsgHelper::SendProcMsg(ping);
    ASSERT_EQ(connector().getSendQueueSize(), 1u);
    EXPECT_EQ(traffic(kLong), 1);
    runFrames(1, 0.f);
    EXPECT_EQ(connector().getSendQueueSize(), 0u);
    ASSERT_TRUE(waitFor([&] { return gateway_.receivedCount() == 2; }));
    EXPECT_EQ(traffic(kQuiet), 0);
}

// A closed link reads as traffic (the next frame finds the end and reports the lost link); after
// that frame there is nothing to wait on. A connector of its own, which nothing connects again.
TEST_F(LinkTrafficTest, APeerThatClosedIsTrafficOnceThenNothingToWaitOn) {
    startGateway();
    SM::Connector link;
    link.setAddress("127.0.0.1");
    link.setPort(gateway_.port());
    link.initConnect();
    ASSERT_EQ(link.performConnect(), 0);
    ASSERT_TRUE(eng::test::pumpUntil([&] { return link.isAuthenticated(); }, 10000, 0.f,
                                     [&](milliseconds t) { return link.waitForTraffic(t); }));
    gateway_.closeClient();
    EXPECT_EQ(link.waitForTraffic(kLong), 1);
    runFrames(1, 0.f);
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(link.waitForTraffic(kLong), -1);
}

}  // namespace
}  // namespace nettest
