// The HTTP client against a loopback server started by the test: answers arrive on the render thread
// only when the render queue is drained.
#include "engine/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/RenderQueue.h"
#include "peers/TestHttpServer.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::RenderQueue;

class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello " + req.get_header_value("X-Player"), "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/moved",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Answers only once released (or after 20 s, so no test can hang on it).
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(gateMutex_);
            ++stalled_;
            gateCv_.notify_all();
            gateCv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The socket already listens; wait until the accept loop runs so that stop() reaches it. The
        // library gives no sign of it: a look every millisecond, over at the first or second.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    void release() {
        std::lock_guard<std::mutex> lock(gateMutex_);
        released_ = true;
        gateCv_.notify_all();
    }
    // Waits (bounded) until n requests sit in the stalled handler.
    bool waitStalled(int n) {
        std::unique_lock<std::mutex> lock(gateMutex_);
        return gateCv_.wait_for(lock, std::chrono::seconds(10), [&] { return stalled_ >= n; });
    }

private:
    std::mutex gateMutex_;
    std::condition_variable gateCv_;
    bool released_ = false;
    int stalled_ = 0;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Delivers answers as they come (waiting for the render queue's signal, no sleeping) until pred holds
// or `limit` of real time passed.
bool deliverUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        RenderQueue::getInstance().drain();
        if (pred()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        RenderQueue::getInstance().waitForPending(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
    }
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderQueue::getInstance().resetForTest();
        RenderQueue::getInstance().drain();
    }
    void TearDown() override { RenderQueue::getInstance().resetForTest(); }

    // Sends the request and drains the render queue as answers come until its answer arrived (at
    // most 10 s of real time).
    std::optional<HttpResponse> fetch(HttpRequest req) {
        auto got = std::make_shared<std::optional<HttpResponse>>();
        req.callback = [got, this](const HttpResponse& r) {
            EXPECT_EQ(std::this_thread::get_id(), renderThread);
            *got = r;
        };
        HttpClient::getInstance().send(std::move(req));
        deliverUntil([&] { return got->has_value(); }, std::chrono::seconds(10));
        return *got;
    }

    std::thread::id renderThread = std::this_thread::get_id();
};

TEST_F(HttpClientTest, GetSendsHeadersAndAnswersWithTheTag) {
    LoopbackServer server;
    HttpRequest req;
    req.url = server.url("/hello");
    req.headers = {"X-Player: 42"};
    req.tag = "portrait_42.png";
    auto r = fetch(std::move(req));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->succeed);
    EXPECT_EQ(r->statusCode, 200);
    EXPECT_EQ(r->body, "hello 42");
    EXPECT_EQ(r->tag, "portrait_42.png");
    EXPECT_EQ(r->error, "");
    EXPECT_EQ(r->errorCode, 0);
}

TEST_F(HttpClientTest, PostCarriesTheBodyByteForByte) {
    LoopbackServer server;
    HttpRequest req;
    req.url = server.url("/echo");
    req.method = HttpRequest::Type::POST;
    req.body = std::string("eyJ\0form\xff", 9);
    req.tag = "form";
    auto r = fetch(std::move(req));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->succeed);
    EXPECT_EQ(r->body, std::string("eyJ\0form\xff", 9));
}

TEST_F(HttpClientTest, NonSuccessStatusIsAFailureThatKeepsTheBody) {
    LoopbackServer server;
    HttpRequest req;
    req.url = server.url("/missing");
    auto r = fetch(std::move(req));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->succeed);
    EXPECT_EQ(r->statusCode, 404);
    EXPECT_EQ(r->body, "not here");
    EXPECT_EQ(r->error, "HTTP status 404");
}

TEST_F(HttpClientTest, RedirectIsFollowed) {
    LoopbackServer server;
    HttpRequest req;
    req.url = server.url("/moved");
    auto r = fetch(std::move(req));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->succeed);
    EXPECT_EQ(r->body, "hello ");
}

TEST_F(HttpClientTest, RefusedConnectionIsReportedAsFailure) {
    int port;
    {
        LoopbackServer gone;
        port = gone.port();
    }
    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(port) + "/hello";
    req.tag = "refused";
    req.connectTimeoutSec = 5;
    auto r = fetch(std::move(req));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->succeed);
    EXPECT_EQ(r->statusCode, 0);
    EXPECT_NE(r->errorCode, 0);
    EXPECT_FALSE(r->error.empty());
    EXPECT_EQ(r->tag, "refused");
}

TEST_F(HttpClientTest, OtherSchemesAreRefused) {
    HttpRequest req;
    req.url = "file:///etc/hostname";
    auto r = fetch(std::move(req));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->succeed);
    EXPECT_TRUE(r->body.empty());
}

TEST_F(HttpClientTest, AnswersWaitForTheRenderThread) {
    LoopbackServer server;
    std::vector<std::string> tags;
    for (const char* tag : {"a", "b", "c"}) {
        HttpRequest req;
        req.url = server.url("/hello");
        req.tag = tag;
        req.callback = [&tags](const HttpResponse& r) { tags.push_back(r.tag); };
        HttpClient::getInstance().send(std::move(req));
    }
    HttpClient::getInstance().waitForIdle(std::chrono::seconds(10));
    ASSERT_EQ(HttpClient::getInstance().pendingCount(), 0u);
    EXPECT_TRUE(tags.empty());  // all done on the workers, none delivered before a drain
    EXPECT_TRUE(RenderQueue::getInstance().waitForPending(std::chrono::seconds(10), 3));
    RenderQueue::getInstance().drain();
    // Requests run side by side, so their answers come in the order they finish.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<std::string>{"a", "b", "c"}));
}

// The wait for the workers is over when no request is queued or running.
TEST_F(HttpClientTest, WaitForIdleEndsWhenTheLastRequestEnded) {
    LoopbackServer server;
    HttpClient& client = HttpClient::getInstance();
    EXPECT_TRUE(client.waitForIdle(std::chrono::milliseconds(0)));
    HttpRequest slow;
    slow.url = server.url("/stall");
    slow.callback = [](const HttpResponse&) {};
    client.send(std::move(slow));
    ASSERT_TRUE(server.waitStalled(1));
    EXPECT_FALSE(client.waitForIdle(std::chrono::milliseconds(20)));  // still running
    server.release();
    EXPECT_TRUE(client.waitForIdle(std::chrono::seconds(10)));
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, AStalledDownloadHoldsBackNoOtherRequest) {
    LoopbackServer server;
    bool lateArrived = false;
    HttpRequest slow;
    slow.url = server.url("/stall");
    slow.callback = [&](const HttpResponse& r) { lateArrived = r.body == "late"; };
    HttpClient::getInstance().send(std::move(slow));
    ASSERT_TRUE(server.waitStalled(1));
    HttpRequest quick;
    quick.url = server.url("/hello");
    auto r = fetch(std::move(quick));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->succeed);
    EXPECT_FALSE(lateArrived);  // still stalled
    server.release();
    deliverUntil([&] { return lateArrived; }, std::chrono::seconds(10));
    EXPECT_TRUE(lateArrived);
}

// Four downloads whose answers stall after their head: a form post still gets its answer at once,
// and the stalled ones end at the low-speed limit, well before the whole-transfer limit, so a fifth
// download queued behind them gets its turn.
TEST_F(HttpClientTest, StalledDownloadsEndAtTheLowSpeedLimitAndNeverHoldAPost) {
    peers::TestHttpServer server;
    ASSERT_GT(server.start(), 0);
    server.setFileAnswers("/stall.png", {peers::HttpFileAnswer::held(std::string(4000, 's'), "head")});
    server.setFile("/next.png", "next");
    server.setFormAnswers("/form", {peers::FormAnswer::raw("posted")});
    HttpClient& client = HttpClient::getInstance();

    std::vector<HttpResponse> stalled;
    for (size_t i = 0; i < HttpClient::kWorkers; ++i) {
        HttpRequest req;
        req.url = server.url("/stall.png");
        req.lowSpeedTimeSec = 2;
        req.callback = [&stalled](const HttpResponse& r) { stalled.push_back(r); };
        client.send(std::move(req));
    }
    ASSERT_TRUE(server.waitHeld("head", static_cast<int>(HttpClient::kWorkers)));
    std::optional<HttpResponse> next;
    HttpRequest queued;
    queued.url = server.url("/next.png");
    queued.callback = [&next](const HttpResponse& r) { next = r; };
    client.send(std::move(queued));

    std::optional<HttpResponse> posted;
    HttpRequest post;
    post.url = server.url("/form");
    post.method = HttpRequest::Type::POST;
    post.body = "form";
    post.callback = [&posted](const HttpResponse& r) { posted = r; };
    client.send(std::move(post));
    ASSERT_TRUE(deliverUntil([&] { return posted.has_value(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(posted->succeed);
    EXPECT_EQ(posted->body, "posted");
    EXPECT_TRUE(stalled.empty());
    EXPECT_FALSE(next.has_value());  // still behind the four

    ASSERT_TRUE(deliverUntil([&] { return stalled.size() == HttpClient::kWorkers && next.has_value(); },
                             std::chrono::seconds(20)));
    for (const HttpResponse& r : stalled) {
        EXPECT_FALSE(r.succeed);
        EXPECT_EQ(r.statusCode, 200);
        EXPECT_EQ(r.errorCode, 28);  // libcurl's time-out code
        EXPECT_NE(r.error.find("too slow"), std::string::npos) << r.error;
    }
    EXPECT_TRUE(next->succeed);
    EXPECT_EQ(next->body, "next");
    server.openGate("head");
    server.stop();
    EXPECT_EQ(HttpRequest{}.lowSpeedBytesPerSec, 1);
    EXPECT_LT(HttpRequest{}.lowSpeedTimeSec, HttpRequest{}.readTimeoutSec);
}

TEST_F(HttpClientTest, ACancelledRequestNeverReachesItsCallback) {
    LoopbackServer server;
    HttpClient& client = HttpClient::getInstance();
    int cancelledCalls = 0;
    // Cancelled while its transfer runs: aborted.
    HttpRequest running;
    running.url = server.url("/stall");
    running.callback = [&](const HttpResponse&) { ++cancelledCalls; };
    eng::HttpRequestId runningId = client.send(std::move(running));
    ASSERT_TRUE(server.waitStalled(1));
    client.cancel(runningId);
    client.waitForIdle(std::chrono::seconds(10));
    EXPECT_EQ(client.pendingCount(), 0u);  // aborted without the server answering
    // Cancelled after its answer was handed to the render thread, before the drain.
    HttpRequest answered;
    answered.url = server.url("/hello");
    answered.tag = "closed_screen";
    answered.callback = [&](const HttpResponse&) { ++cancelledCalls; };
    client.send(std::move(answered));
    RenderQueue::getInstance().waitForPending(std::chrono::seconds(10));
    client.cancelTag("closed_screen");
    // A later request's answer is the marker that everything before it was delivered.
    HttpRequest marker;
    marker.url = server.url("/hello");
    auto r = fetch(std::move(marker));
    ASSERT_TRUE(r.has_value());
    RenderQueue::getInstance().drain();
    EXPECT_EQ(cancelledCalls, 0);
}

TEST_F(HttpClientTest, AnAnswerAboveTheCapFails) {
    LoopbackServer server;
    HttpRequest req;
    req.url = server.url("/big");
    req.maxBodyBytes = 1000;
    auto r = fetch(std::move(req));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->succeed);
    EXPECT_TRUE(r->body.empty());
    EXPECT_NE(r->error.find("too large"), std::string::npos);
    HttpRequest fits;
    fits.url = server.url("/big");
    fits.maxBodyBytes = 5000;
    auto ok = fetch(std::move(fits));
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(ok->succeed);
    EXPECT_EQ(ok->body.size(), 5000u);
}

}  // namespace
