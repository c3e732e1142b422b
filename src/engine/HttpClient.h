// The engine's HTTP client: requests run on a few worker threads with libcurl (several at once, so a
// stalled download holds back no other), and each answer is handed to the request's callback on the
// render thread (through the RenderQueue, so at the start of a frame). Posts (the form services) run
// on workers of their own, so they never wait behind downloads. A transfer that stays below the
// request's low-speed limit for its low-speed time ends as a failure, so a stalled answer frees its
// worker long before the whole-transfer limit. A request can be cancelled (by its id or its tag): its
// callback then never runs, even when its answer is already queued. An answer body above the
// request's cap ends the transfer as a failure. Only http and https URLs are fetched, redirects
// included.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

struct HttpResponse {
    bool succeed = false;  // the transfer completed and the status is 2xx
    long statusCode = 0;   // HTTP status; 0 when no answer arrived
    std::string body;      // every byte received, also for a non-2xx status
    std::string tag;       // the request's tag
    std::string error;     // why it failed ("" on success)
    int errorCode = 0;     // the libcurl result code (0 when the transfer itself worked)
};

struct HttpRequest {
    enum class Type { GET, POST };

    std::string url;
    Type method = Type::GET;
    std::string body;                  // POST data, sent as it is
    std::vector<std::string> headers;  // "Name: value" lines
    std::string tag;
    long connectTimeoutSec = 30;
    long readTimeoutSec = 60;  // limit for the whole transfer
    // Slower than this many bytes per second for lowSpeedTimeSec seconds: the transfer is stalled.
    long lowSpeedBytesPerSec = kDefaultLowSpeedBytesPerSec;
    long lowSpeedTimeSec = kDefaultLowSpeedTimeSec;
    // An answer body longer than this fails ("answer too large") and is not kept.
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
    std::function<void(const HttpResponse&)> callback;

    static constexpr std::size_t kDefaultMaxBodyBytes = 32u * 1024u * 1024u;
    static constexpr long kDefaultLowSpeedBytesPerSec = 1;
    static constexpr long kDefaultLowSpeedTimeSec = 10;
};

using HttpRequestId = uint64_t;  // 0 is never handed out

class HttpClient {
public:
    static HttpClient& getInstance();

    // Requests running at once at most: GETs, and posts beside them.
    static constexpr std::size_t kWorkers = 4;
    static constexpr std::size_t kPostWorkers = 2;

    // Queues the request; workers start as requests come. The callback (if any) runs on the render
    // thread at a drain after the transfer ended. Returns the request's id (0 once stopping).
    HttpRequestId send(HttpRequest request);
    // A queued request is dropped, a running one aborted; in both cases, and for an answer already
    // on its way to the render thread, the callback never runs. Unknown or finished ids are ignored.
    void cancel(HttpRequestId id);
    // Cancels every request with this tag.
    void cancelTag(const std::string& tag);
    // Requests queued or running.
    std::size_t pendingCount() const;
    // Blocks until no request is queued or running (true) or the timeout passed (false).
    bool waitForIdle(std::chrono::milliseconds timeout);

    ~HttpClient();  // stops the workers, aborting running transfers

private:
    struct Job {
        HttpRequestId id = 0;
        HttpRequest request;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    // The requests of one kind with their workers.
    struct Lane {
        std::size_t maxWorkers = 0;
        std::condition_variable cv;
        std::deque<Job> queue;
        std::size_t running = 0;
        std::size_t idle = 0;
        std::vector<std::thread> workers;
    };
    HttpClient();
    Lane& laneFor(const HttpRequest& request);
    std::size_t pendingLocked() const;  // with mutex_ held
    void workerLoop(Lane& lane);
    HttpResponse perform(const HttpRequest& request, const std::atomic<bool>& cancelled);

    mutable std::mutex mutex_;
    std::condition_variable idleCv_;  // notified whenever a request leaves the queue or its worker
    Lane gets_;
    Lane posts_;
    // Queued and running requests (id -> tag and cancel flag), until their answer is delivered.
    struct Live {
        std::string tag;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    std::map<HttpRequestId, Live> live_;
    HttpRequestId nextId_ = 1;
    std::atomic<bool> stop_{false};
};

}  // namespace eng
