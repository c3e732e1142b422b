// The worker against the loopback fishing server: the routing of server frames into jobs, the
// heartbeat on the fake clock, sending on a closed socket, two opening jobs, and the strict job
// parser. No message layer runs here: the tests drain the queue themselves.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "FishingFixture.h"
#include "engine/Clock.h"
#include "engine/Scheduler.h"
#include "fishing/net/PostOffice.h"
#include "peers/FishingServer.h"
#include "platform/JavaHost.h"

namespace fishing::test {
namespace {

// Control runs in a loop: postMessage queues a job text, drainJobs lets the worker act on it, and
// the server's frames come back as new jobs. Tests either drain those or take them out with
// takeJobTypes to look at them.
class WorkerTest : public FishingFixture {
protected:
    // Has to come before postInit, which writes the server's address into the opening job. A
    // script line names the frame it waits for, with an optional number for which one, then what
    // to do.
    void startServer(const std::string& script) {
        peers::FishingServer::Options options;
        options.scriptText = script;
        server = std::make_unique<peers::FishingServer>(options);
        ASSERT_TRUE(server->start()) << server->scriptError();
        setServerAddress(server->url());
    }
    // The settings are loaded first because postInit sends them along. SystemConst owns the
    // worker, so the pointer returned here is borrowed; the callback writes into this fixture's
    // statuses.
    NetWorkWorker* makeWorker() {
        SystemConst* sc = SystemConst::getInstance();
        sc->loadSettings();
        sc->setNetWorker(std::make_unique<NetWorkWorker>([this](int s) { statuses.push_back(s); }));
        return sc->getNetWorker();
    }
    // Nothing is opened here, the job is merely queued until the next drainJobs. The address goes
    // in as a quoted string, while the settings are pasted in without quotes as JSON of their own.
    void postInit() {
        NetWorkWorker::postMessage(R"({"jobType":"Init","jobData":{"server":")" + serverAddress +
                                   R"(","plat":)" + SystemConst::getInstance()->m_setting.toJson() + "}}");
    }
    // Takes the queued jobs' types without handling them.
    std::vector<std::string> takeJobTypes() {
        // This empties the queue, so a later drainJobs won't see these jobs. Each job must have a
        // string "jobType", which is read without a check.
        std::vector<std::string> out;
        while (auto job = GameCenter::getInstance()->takeJob()) out.push_back((*job)["jobType"].GetString());
        return out;
    }
    // Counted by the server, so a beat shows up once it has arrived and not when the worker sends
    // it.
    size_t heartBeats() const { return server->countOf("heartBeat"); }

    std::unique_ptr<peers::FishingServer> server;
    // Status codes in the order they were reported. In these tests 1 follows an opened link, 2 a
    // closed one and 3 a refused one.
    std::vector<int> statuses;
};

// The heartbeat sent at opening sets off the whole script. Ten frames go out and eight jobs come
// back, as plain text and a bare array make none. The match on the type is exact: "CB_RESULT"
// becomes "ReceiveCB", but "cb_status" falls through to the general "Receive".
TEST_F(WorkerTest, ServerFramesBecomeJobsByTheirType) {
    startServer(
        "heartBeat#1 send {\"type\":\"chat\",\"chat_type\":1}\n"
        "heartBeat#1 send {\"type\":\"fish_dead\"}\n"
        "heartBeat#1 send {\"type\":\"shoot\"}\n"
        "heartBeat#1 send {\"type\":\"other_shoot_own_ship\"}\n"
        "heartBeat#1 send {\"type\":\"CB_RESULT\"}\n"
        "heartBeat#1 send {\"type\":\"cb_status\"}\n"
        "heartBeat#1 send {\"type\":\"get_users_from_ship\"}\n"
        "heartBeat#1 send not json at all\n"
        "heartBeat#1 send [1,2]\n"
        "heartBeat#1 send {\"type\":\"marker\"}\n");
    NetWorkWorker* worker = makeWorker();
    postInit();
    MessageLayer::drainJobs();
    // The frames cross a real socket, so the test waits for the full number before it takes the
    // queue. The marker is sent last, which puts the two bad frames ahead of it.
    ASSERT_TRUE(waitFor([&] { return GameCenter::getInstance()->jobCount() >= 8; }));
    EXPECT_EQ(takeJobTypes(),
              (std::vector<std::string>{"ChatInfo", "ReceiveKillFish", "ReceiveOtherShoot", "ReceiveCB",
                                        "ReceiveCB", "Receive", "Receive", "Receive"}));
    EXPECT_TRUE(worker->isConnected());
    EXPECT_EQ(statuses, std::vector<int>{1});
    // No frame of the script carries these three, so they are what the worker holds once the
    // opening job has run.
    EXPECT_EQ(worker->blurLimit(), 2);
    EXPECT_EQ(worker->userShootDuration(), 600);
    EXPECT_FALSE(worker->watchBulletShoot());
}

// The gaps differ: 15 seconds to the second beat and 10 more to the third. Each is checked just
// before and just after it is due.
TEST_F(WorkerTest, HeartBeatsAtOpenThenAtFifteenAndTwentyFiveSecondsAndAfterBlur) {
    startServer("get_user_info send {\"type\":\"marker\"}\n");
    makeWorker();
    postInit();
    MessageLayer::drainJobs();
    const double started = eng::Clock::monotonic();
    ASSERT_TRUE(waitFor([&] { return heartBeats() == 1; }));  // at open
    // The time counts from `started` and not from the call, so the targets must rise; one that has
    // already passed returns at once.
    auto runUntil = [&](double seconds) {
        while (eng::Clock::monotonic() - started < seconds) director()->step(kFrameDt);
    };
    // Shows that no beat is still on its way. The request travels behind earlier frames on the
    // same link, so once the server has it, the beat count is final. n is the running total, hence
    // 1, 2, 3.
    auto marker = [&](size_t n) {
        POSTOFFICE::Send_Get_User_info();
        MessageLayer::drainJobs();
        // The server sees what was sent without any frame: the clock stands still meanwhile.
        ASSERT_TRUE(waitFor([&] { return server->countOf("get_user_info") == n; }, 20000, 0.f));
        // Throws away the script's answers to the request, so they don't pile up for the next
        // drain.
        takeJobTypes();
    };
    runUntil(14.8);
    marker(1);

    EXPECT_EQ(heartBeats(), 1u);
    runUntil(15.1);
    ASSERT_TRUE(waitFor([&] { return heartBeats() == 2; }));
    runUntil(24.8);
    marker(2);
    EXPECT_EQ(heartBeats(), 2u);
    runUntil(25.1);
    ASSERT_TRUE(waitFor([&] { return heartBeats() == 3; }));

    // The flag is the text "true", not a JSON boolean. While it is set the beat due at about 35
    // seconds must not go out, and the count stays at 3.
    NetWorkWorker::postMessage(R"({"jobType":"Blur","jobData":{"blurFlag":"true"}})");
    MessageLayer::drainJobs();
    runUntil(35.1);
    marker(3);
    EXPECT_EQ(heartBeats(), 3u);
    NetWorkWorker::postMessage(R"({"jobType":"Blur","jobData":{"blurFlag":"false"}})");
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return heartBeats() == 4; }));
}

// The script closes the link as soon as it sees the login frame; 1000 is the normal close code of
// WebSocket.
TEST_F(WorkerTest, SendingOnAClosedSocketReconnectsAndLosesTheText) {
    startServer("auth close 1000\n");
    NetWorkWorker* worker = makeWorker();
    postInit();
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return worker->isConnected(); }));
    POSTOFFICE::Send_Auth("1", "x");
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return !worker->isConnected(); }));
    EXPECT_EQ(statuses, (std::vector<int>{1, 2}));
    // Besides checking it, this takes "Offline" out of the queue, so the next drainJobs handles
    // just the request.
    EXPECT_EQ(takeJobTypes(), std::vector<std::string>{"Offline"});
    POSTOFFICE::Send_Get_User_info();
    MessageLayer::drainJobs();
    // Checked straight after the drain with no wait: the send itself has already started the
    // second socket.
    EXPECT_EQ(worker->socketsOpened(), 2);
    ASSERT_TRUE(waitFor([&] { return worker->isConnected(); }));
    ASSERT_TRUE(waitFor([&] { return heartBeats() == 2; }));  // the new link's first frame
    EXPECT_EQ(server->countOf("get_user_info"), 0u);
}

// Both jobs are queued before the drain, so the second one replaces a socket that is still
// connecting.
TEST_F(WorkerTest, TwoOpeningJobsLeaveOneOpenSocket) {
    startServer("");
    NetWorkWorker* worker = makeWorker();
    postInit();
    postInit();
    MessageLayer::drainJobs();
    EXPECT_EQ(worker->socketsOpened(), 2);
    ASSERT_TRUE(waitFor([&] { return worker->isConnected(); }));
    // The first socket may or may not have reached the server before it was dropped, so up to two
    // connections are accepted, but just one may be open.
    ASSERT_TRUE(waitFor([&] { return server->openCount() == 1 && server->connectionCount() <= 2; }));
    POSTOFFICE::Send_Get_User_info();
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return server->countOf("get_user_info") == 1; }));
    EXPECT_EQ(server->openCount(), 1u);
    // One report for two sockets: the replaced one must stay silent, or a stray close would make
    // the live link look lost.
    EXPECT_EQ(statuses, std::vector<int>{1});
}

TEST_F(WorkerTest, StatusJobsAskForTheRecordAndACloseJobKeepsTheSocket) {
    // The rule waits for a 99th "hit" that this test never sends, so the server stays quiet.
    startServer("# answers nothing\nhit#99 send {}\n");
    NetWorkWorker* worker = makeWorker();
    postInit();
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return worker->isConnected(); }));
    // An open link is good: the record is asked for.
    NetWorkWorker::postMessage(R"({"jobType":"Status"})");
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return server->countOf("get_user_info") == 1; }));
    // "Close" closes the socket and keeps it: its end comes as a close, then "Offline".
    NetWorkWorker::postMessage(R"({"jobType":"Close"})");
    MessageLayer::drainJobs();
    // Right after the job the socket is still held, since its close has yet to be reported. The
    // status 2 and "Offline" below depend on that report.
    EXPECT_TRUE(worker->hasSocket());
    ASSERT_TRUE(waitFor([&] { return !worker->isConnected(); }));
    EXPECT_EQ(statuses, (std::vector<int>{1, 2}));
    EXPECT_EQ(takeJobTypes(), std::vector<std::string>{"Offline"});
    // A link that reported its close counts as good too; the request then reopens it and is lost.
    NetWorkWorker::postMessage(R"({"jobType":"Status"})");
    MessageLayer::drainJobs();
    EXPECT_EQ(worker->socketsOpened(), 2);
    ASSERT_TRUE(waitFor([&] { return worker->isConnected(); }));
    EXPECT_EQ(server->countOf("get_user_info"), 1u);
}

TEST_F(WorkerTest, ARefusedLinkReportsAnErrorAndClearsConnected) {
    // No server is started here. The test counts on nothing listening on port 1 of this machine,
    // so the connection is refused.
    setServerAddress("ws://127.0.0.1:1/");
    NetWorkWorker* worker = makeWorker();
    postInit();
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return !statuses.empty(); }));
    // A refusal is reported once as 3, with no 2 after it, yet it queues the same "Offline" job as
    // a closed link.
    EXPECT_EQ(statuses, std::vector<int>{3});
    EXPECT_FALSE(worker->isConnected());
    EXPECT_EQ(takeJobTypes(), std::vector<std::string>{"Offline"});
    // The timer is looked up by key and owner together. A link that never opened must not leave a
    // heartbeat running.
    EXPECT_FALSE(director()->getScheduler()->isScheduled(NetWorkWorker::kHeartBeatKey, worker));
}

TEST_F(WorkerTest, JobTextsAreParsedStrictlyAndTheCallbackMayClearItself) {
    // An unquoted key, a trailing comma and a trailing comment are each enough for refusal. That
    // happens when the text is posted, so nothing reaches the queue.
    NetWorkWorker::postMessage(R"({jobType:"Send"})");
    NetWorkWorker::postMessage(R"({"jobType":"Send",})");
    NetWorkWorker::postMessage("{\"jobType\":\"Send\"} // x");
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 0u);
    // This text is well formed, so it is queued although its type is unknown. It is then drained
    // together with the opening job and must not disturb it.
    NetWorkWorker::postMessage(R"({"jobType":"Nope"})");
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 1u);
    startServer("");
    NetWorkWorker* worker = makeWorker();
    // The callback clears the member it was called from. It does so last, because its captures may
    // be gone once the assignment is done, and the worker must cope with the member being empty
    // after the call.
    worker->m_statusCallback = [worker, this](int s) {
        statuses.push_back(s);
        worker->m_statusCallback = nullptr;
    };
    postInit();
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses, std::vector<int>{1});
    NetWorkWorker::postMessage(R"({"jobType":"GuessBox","jobData":{"flag":"true"}})");
    MessageLayer::drainJobs();
    EXPECT_TRUE(worker->guessBoxOpen());
    // The object is added under its key and can be read back through the target document. The
    // plain number is skipped, which leaves one member and not two.
    rapidjson::Document doc(rapidjson::kObjectType);
    rapidjson::Document src;
    src.Parse(R"({"a":1,"b":"x"})");
    NetWorkWorker::AddDocMember(doc, src, "copy");
    NetWorkWorker::AddDocMember(doc, rapidjson::Value(3), "skip");
    EXPECT_EQ(doc.MemberCount(), 1u);
    EXPECT_STREQ(doc["copy"]["b"].GetString(), "x");
}

TEST_F(WorkerTest, FramesAboveTheSizeOrNestingBoundAreDroppedAndLogged) {
    // Opens and closes n arrays, so the text is 2n bytes long: 100,000 levels make 200,000 bytes.
    // That is below the size bound, which leaves the nesting as the reason for the drop.
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    // The outer object counts as the first level and the loop adds the others. Two levels give
    // {"type":"deep","v":{"a":1}}.
    auto deepObject = [](int levels) {
        std::string text = "{\"type\":\"deep\",\"v\":";
        for (int i = 1; i < levels; ++i) text += "{\"a\":";
        text += "1" + std::string(levels, '}');
        return text;
    };
    // The text around the padding is 23 bytes long, 21 before it and 2 after, so the frame lands
    // exactly on the bound and must still be accepted.
    const std::string big =
        "{\"type\":\"big\",\"pad\":\"" + std::string(NetWorkWorker::kMaxFrameBytes - 23, 'x') + "\"}";
    ASSERT_EQ(big.size(), NetWorkWorker::kMaxFrameBytes);
    // Cuts off the closing quote and brace, adds one x and puts them back: one byte over the
    // bound, logged below as 1048577 bytes.
    const std::string tooBig = big.substr(0, big.size() - 2) + "x\"}";
    // The 200 brackets stand inside a string and must not count as nesting.
    const std::string quoted = "{\"type\":\"quoted\",\"t\":\"" + std::string(200, '[') + "\"}";
    startServer("heartBeat#1 send " + nested(100000) + "\n" +  // 200 KB, 100,000 levels
                "heartBeat#1 send " + deepObject(65) + "\n" + "heartBeat#1 send " + tooBig + "\n" +
                "heartBeat#1 send " + deepObject(64) + "\n" + "heartBeat#1 send " + big + "\n" +
                "heartBeat#1 send " + quoted + "\n" + "heartBeat#1 send not json\n" +
                "heartBeat#1 send {\"type\":\"marker\"}\n");
    platform::JavaHost::getInstance().clearLog();
    makeWorker();
    postInit();
    MessageLayer::drainJobs();
    ASSERT_TRUE(waitFor([&] { return GameCenter::getInstance()->jobCount() >= 4; }));
    std::vector<std::string> kept;
    // The frame travels whole inside "jobData", so its own type is read from there and not from
    // the job's type.
    while (auto job = GameCenter::getInstance()->takeJob())
        kept.push_back(COMMON::getStrValue((*job)["jobData"], "type"));
    EXPECT_EQ(kept, (std::vector<std::string>{"deep", "big", "quoted", "marker"}));
    std::vector<std::string> dropped;
    for (const auto& line : platform::JavaHost::getInstance().logLines())
        if (line.text.find("fishing: server frame of") == 0) dropped.push_back(line.text);
    EXPECT_EQ(dropped,
              (std::vector<std::string>{"fishing: server frame of 200000 bytes dropped (nested too deep)",
                                        "fishing: server frame of " + std::to_string(deepObject(65).size()) +
                                            " bytes dropped (nested too deep)",
                                        "fishing: server frame of 1048577 bytes dropped (too large)",
                                        "fishing: server frame of 8 bytes dropped (no JSON)"}));
    // Job texts: one level more than a frame, and a frame's size plus its wrapping.
    GameCenter::getInstance()->clearJobs();
    // The wrapper adds a level, so this text is 65 deep and passes, while the next one is 66 deep
    // and is refused.
    NetWorkWorker::postMessage("{\"jobType\":\"X\",\"jobData\":" + deepObject(64) + "}");
    NetWorkWorker::postMessage("{\"jobType\":\"X\",\"jobData\":" + deepObject(65) + "}");
    NetWorkWorker::postMessage(nested(100000));
    // The wrapper is 26 bytes here and fits the extra room a job text gets. With 300 spaces added
    // the text goes past it, so two of the five jobs remain.
    NetWorkWorker::postMessage("{\"jobType\":\"X\",\"jobData\":" + big + "}");
    NetWorkWorker::postMessage("{\"jobType\":\"X\",\"jobData\":" + big + std::string(300, ' ') + "}");
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 2u);
}

// The trace sees a server frame only once the link accepted it: a frame nested 200,000 levels (within
// the size bound) or past the size bound never reaches it.
TEST_F(WorkerTest, OnlyFramesWithinTheBoundsReachTheTrace) {
    // 400,000 bytes, well under the size bound, so the nesting alone keeps it out.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string tooBig =
        "{\"type\":\"big\",\"pad\":\"" + std::string(NetWorkWorker::kMaxFrameBytes, 'x') + "\"}";
    startServer("heartBeat#1 send " + deep + "\n" + "heartBeat#1 send " + tooBig + "\n" +
                "heartBeat#1 send not json\n" + "heartBeat#1 send {\"type\":\"marker\",\"token\":\"t1\"}\n");
    std::vector<std::string> received;
    // The hook is shared by the whole program and writes to a local vector by reference. It must
    // be taken down before this test returns.
    NetWorkWorker::traceHook() = [&received](const std::string& direction, const std::string& text) {
        if (direction == "recv") received.push_back(text);
    };
    makeWorker();
    postInit();
    MessageLayer::drainJobs();
    // The result is kept and asserted further down. An assert at this point could leave the test
    // with the hook still pointing at a dead vector.
    const bool marked = waitFor([&] { return GameCenter::getInstance()->jobCount() >= 1; });
    NetWorkWorker::traceHook() = nullptr;
    ASSERT_TRUE(marked);
    // The marker's token arrives masked, so the hook gets the text after masking. The line that
    // isn't JSON never gets this far either.
    EXPECT_EQ(received, (std::vector<std::string>{"{\"type\":\"marker\",\"token\":\"***\"}"}));
}

TEST(WorkerTraceMask, SecretValuesOfTheTracedTextsAreMasked) {
    // Pairs of input and expected text. A masked string keeps its quotes, while a number, boolean,
    // object or array is replaced whole by bare asterisks. Escaped quotes, and a brace inside a
    // string, must not end a value early. Names count as keys alone and in full, so "side" and a
    // value of "password" stay. A string cut short is masked to its end, and a key with no value
    // is left as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"authkey":"se\"cret","x":1})", R"({"authkey":"***","x":1})"},
        {R"({"type":"login","username":"u","password":"p w\\","authkey":"k"})",
         R"({"type":"login","username":"u","password":"***","authkey":"***"})"},
        {R"({"token" : 12345, "user_sid":"s", "sign":true,"side":"left"})",
         R"({"token" : ***, "user_sid":"***", "sign":***,"side":"left"})"},
        {R"({"session":{"a":"}","n":[2]},"card":["1","2"],"fish_id":"f2"})",
         R"({"session":***,"card":***,"fish_id":"f2"})"},
        {R"({"o":{"ticket":"t","n":2}})", R"({"o":{"ticket":"***","n":2}})"},
        {R"({"msg":"password","v":"authkey:"})", R"({"msg":"password","v":"authkey:"})"},
        {R"({"type":"hit","user_id":"u1","fish_id":"f2","bullet_id":"b1"})",
         R"({"type":"hit","user_id":"u1","fish_id":"f2","bullet_id":"b1"})"},
        {R"({"password":"unterminated)", R"({"password":"***")"},
        {R"({"password":)", R"({"password":)"},
        {"{type:\"heartBeat\"}", "{type:\"heartBeat\"}"},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(maskSecrets(text), masked) << text;
}

}  // namespace
}  // namespace fishing::test
