// The hand-over from worker threads to the render thread: workers post functions, the render thread
// runs them at the start of each frame (Director::step drains the queue; tests may drain directly).
// A worker that must not go on before its function has run waits for it with runAndWait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace eng {

class RenderQueue {
public:
    static RenderQueue& getInstance();

    // Queues fn to run on the render thread at the next drain. Any thread.
    void post(std::function<void()> fn);

    // Queues fn and blocks until the render thread has run it (waking every 1 ms to look).
    // Called on the render thread itself (inside a drain or from the thread that drains), fn runs at
    // once, so the render thread never waits for itself.
    void runAndWait(std::function<void()> fn);

    // Runs everything queued before the call, in posting order, on the calling thread, which becomes
    // the render thread. Functions posted while draining run at the next drain. Returns how many ran.
    // A function that throws releases its waiter; the rest stay queued and the exception goes on.
    std::size_t drain();

    std::size_t pendingCount() const;
    // Blocks until at least `count` functions are queued (true) or the timeout passed with fewer
    // queued (false).
    bool waitForPending(std::chrono::milliseconds timeout, std::size_t count = 1);
    bool isRenderThread() const;
    // Forgets the render thread and drops queued functions, releasing their waiters unrun. Tests only.
    void resetForTest();

private:
    RenderQueue() = default;
    struct Item {
        std::function<void()> fn;
        std::shared_ptr<bool> done;  // set under mutex_ once the function has run (or was dropped)
    };
    void finish(const Item& item);

    mutable std::mutex mutex_;
    std::condition_variable doneCv_;
    std::condition_variable postedCv_;
    std::deque<Item> queue_;
    std::thread::id renderThread_{};
};

}  // namespace eng
