/*
 * Runs HTTP transfers on worker threads and hands each answer to its callback on the render
 * thread. A request goes from send into the queue of its lane, GET or POST; a worker takes it,
 * performs the blocking curl transfer without the lock, and posts the callback to the RenderQueue.
 * One mutex guards both lanes and the map of live requests. The cancel flag is shared by the map
 * entry, the job and the posted callback, so a cancel reaches a request at whatever stage it is.
 */
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include "engine/RenderQueue.h"

namespace eng {
namespace {

struct Sink {
    std::string* body;
    std::size_t cap;
    bool overflow = false;
};

// libcurl calls this for each block received. A block that would pass the cap is refused whole:
// with a cap of 100 and 90 bytes held, 10 more fit and 11 do not. Returning less than the block's
// size makes curl fail the transfer, and the overflow flag lets perform tell this from other write
// errors.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + n > sink->cap) {
        sink->overflow = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

struct AbortFlags {
    const std::atomic<bool>* stopping;
    const std::atomic<bool>* cancelled;
};

// A non-zero result makes curl abort the transfer. curl calls this regularly even when no data
// flows, so a stalled transfer also notices a stop or a cancel.
int abortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* flags = static_cast<AbortFlags*>(user);
    return flags->stopping->load() || flags->cancelled->load() ? 1 : 0;
}

}  // namespace

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

// The global curl setup belongs here because it has to be done before a worker creates its first
// handle.
HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    RenderQueue::getInstance();  // made first, so it outlives this object
    gets_.maxWorkers = kWorkers;
    posts_.maxWorkers = kPostWorkers;
}

// The flag is set under the mutex so that a worker about to wait cannot miss it. Queued requests
// are dropped without a callback.
HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        gets_.queue.clear();
        posts_.queue.clear();
    }
    // Joining happens without the mutex, since each worker needs it to wake up and leave its loop.
    // Only after the last join may curl be cleaned up globally.
    for (Lane* lane : {&gets_, &posts_}) {
        lane->cv.notify_all();
        for (auto& worker : lane->workers)
            if (worker.joinable()) worker.join();
    }
    curl_global_cleanup();
}

HttpClient::Lane& HttpClient::laneFor(const HttpRequest& request) {
    return request.method == HttpRequest::Type::POST ? posts_ : gets_;
}

HttpRequestId HttpClient::send(HttpRequest request) {
    HttpRequestId id = 0;
    Lane& lane = laneFor(request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the same mutex that the destructor takes to set the flag, so no worker is
        // added once it has begun joining.
        if (stop_) return 0;
        id = nextId_++;
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        // The tag is copied here, before the request is moved into the job below.
        live_[id] = Live{request.tag, cancelled};
        // Pushed before the worker check, so the queue size includes this job: with no idle worker
        // 0 < 1 starts a thread, with one idle worker 1 < 1 does not. A new thread blocks on the
        // mutex until this scope ends.
        lane.queue.push_back(Job{id, std::move(request), std::move(cancelled)});
        // A new worker when every one is busy, up to the limit.
        if (lane.idle < lane.queue.size() && lane.workers.size() < lane.maxWorkers)
            lane.workers.emplace_back([this, &lane] { workerLoop(lane); });
    }
    lane.cv.notify_one();
    return id;
}

void HttpClient::cancel(HttpRequestId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(id);
    if (it == live_.end()) return;
    // For a running request the flag is all that is needed: the progress callback aborts the
    // transfer and the worker skips the callback. It counts as pending until the worker is done
    // with it.
    it->second.cancelled->store(true);
    live_.erase(it);
    for (Lane* lane : {&gets_, &posts_}) {
        for (auto job = lane->queue.begin(); job != lane->queue.end(); ++job) {
            if (job->id == id) {
                lane->queue.erase(job);
                // Dropping the last queued job can make the client idle with no worker involved,
                // so waiters must be told here.
                idleCv_.notify_all();
                return;
            }
        }
    }
}

void HttpClient::cancelTag(const std::string& tag) {
    // Ids are collected first because cancel takes the non-recursive mutex itself and erases from
    // the map being walked. A request that finishes in between is ignored by cancel.
    std::vector<HttpRequestId> ids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, live] : live_)
            if (live.tag == tag) ids.push_back(id);
    }
    for (HttpRequestId id : ids) cancel(id);
}

std::size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingLocked();
}

std::size_t HttpClient::pendingLocked() const {
    return gets_.queue.size() + gets_.running + posts_.queue.size() + posts_.running;
}

// True means the transfers are over and their callbacks posted, not that the callbacks have run.
bool HttpClient::waitForIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idleCv_.wait_for(lock, timeout, [this] { return pendingLocked() == 0; });
}

void HttpClient::workerLoop(Lane& lane) {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++lane.idle;
            lane.cv.wait(lock, [this, &lane] { return stop_ || !lane.queue.empty(); });
            --lane.idle;
            // Stopping wins over queued work, so a worker leaves even when jobs remain.
            if (stop_) return;
            job = std::move(lane.queue.front());
            lane.queue.pop_front();
            ++lane.running;
        }
        // Runs without the lock, so other threads can send and cancel meanwhile. The job's shared
        // pointer keeps the flag alive for the whole call.
        HttpResponse response = perform(job.request, *job.cancelled);
        if (job.request.callback && !job.cancelled->load()) {
            // Checked again on the render thread: a cancel that comes before the drain still holds.
            RenderQueue::getInstance().post([this, id = job.id, cancelled = job.cancelled,
                                             cb = std::move(job.request.callback),
                                             r = std::move(response)]() {
                {
                    // The lock ends before the callback runs, so the callback may itself call send
                    // or cancel without a deadlock.
                    std::lock_guard<std::mutex> lock(mutex_);
                    live_.erase(id);
                }
                if (!cancelled->load()) cb(r);
            });
        } else {
            std::lock_guard<std::mutex> lock(mutex_);
            live_.erase(job.id);
        }
        {
            // Lowered only after the answer is posted; otherwise waitForIdle could return before
            // the callback is in the render queue.
            std::lock_guard<std::mutex> lock(mutex_);
            --lane.running;
        }
        idleCv_.notify_all();
    }
}

// Performs one blocking transfer with a handle of its own. Failures are reported in the response's
// fields, not thrown.
HttpResponse HttpClient::perform(const HttpRequest& request, const std::atomic<bool>& cancelled) {
    HttpResponse response;
    response.tag = request.tag;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.errorCode = CURLE_FAILED_INIT;
        response.error = curl_easy_strerror(CURLE_FAILED_INIT);
        return response;
    }
    // Starts empty so that the error choice below can tell whether curl wrote a detailed message.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for timeouts, which is needed with transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSec);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.readTimeoutSec);
    // Both values must be positive; otherwise no low-speed check is set and only the other
    // timeouts apply.
    if (request.lowSpeedBytesPerSec > 0 && request.lowSpeedTimeSec > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytesPerSec);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.lowSpeedTimeSec);
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    Sink sink{&response.body, request.maxBodyBytes};
    AbortFlags flags{&stop_, &cancelled};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // curl calls the progress function only when progress is switched on, so aborting depends on
    // this line.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &flags);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == HttpRequest::Type::POST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes. curl does not copy the data, so the
        // request must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    response.errorCode = static_cast<int>(rc);
    // Tested before the curl result, because an overflow also appears as a write error and would
    // get a less useful message. For a status such as 404 the transfer itself worked: errorCode
    // stays 0 and the body is kept.
    if (sink.overflow) {
        response.body.clear();
        response.error = "answer too large (over " + std::to_string(request.maxBodyBytes) + " bytes)";
    } else if (rc != CURLE_OK) {
        response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    } else if (status < 200 || status >= 300) {
        response.error = "HTTP status " + std::to_string(status);
    } else {
        response.succeed = true;
    }
    // curl only refers to the header list, so it is freed after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

}  // namespace eng
