// The link's libcurl handle and its verbose trace: off in a fresh process, and on the handle only
// while switched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/LinkSocket.h"
#include "peers/TestHttpServer.h"

namespace {

TEST(LinkSocketTest, TheVerboseTraceIsOffInAFreshProcess) {
    // The statement runs in a new run of this executable, before anything could switch the trace.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SM::CurlLinkSocket::isVerbose() ? 1 : 0), ::testing::ExitedWithCode(0), "");
}

TEST(LinkSocketTest, ConnectsTraceOnlyWhileTheVerboseSwitchIsOn) {
    peers::TestHttpServer server;  // any listener on the loopback interface
    ASSERT_GT(server.start(), 0);
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        SM::CurlLinkSocket::setVerbose(on);
        SM::CurlLinkSocket socket;
        socket.init("127.0.0.1", server.port());
        ::testing::internal::CaptureStderr();
        const int rc = socket.connect();
        const std::string trace = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(trace.empty(), !on) << trace;
    }
    SM::CurlLinkSocket::setVerbose(false);
}

}  // namespace
