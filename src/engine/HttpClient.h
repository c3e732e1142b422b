// The engine's HTTP client: requests run one after another on a worker thread with libcurl, and each
// answer is handed to the request's callback on the render thread (through the RenderQueue, so at
// the start of a frame). Only http and https URLs are fetched, redirects included.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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
    std::function<void(const HttpResponse&)> callback;
};

class HttpClient {
public:
    static HttpClient& getInstance();

    // Queues the request; the worker starts on the first send. The callback (if any) runs on the
    // render thread at a drain after the transfer ended.
    void send(HttpRequest request);
    // Requests queued or running.
    std::size_t pendingCount() const;

    ~HttpClient();  // stops the worker, aborting a running transfer

private:
    HttpClient();
    void workerLoop();
    HttpResponse perform(const HttpRequest& request);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<HttpRequest> queue_;
    std::size_t running_ = 0;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace eng
