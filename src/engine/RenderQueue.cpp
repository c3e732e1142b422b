/*
 * Passes functions between threads through one deque guarded by mutex_. post and runAndWait append
 * under the lock; drain swaps the whole deque out and runs it unlocked, so a running function may
 * post more. A waiter shares a flag with its item, and finish sets that flag under the same mutex
 * before waking it.
 */
#include "engine/RenderQueue.h"

#include <chrono>

namespace eng {

RenderQueue& RenderQueue::getInstance() {
    static RenderQueue* instance = new RenderQueue();  // lives until exit; workers may still post
    return *instance;
}

void RenderQueue::post(std::function<void()> fn) {
    if (!fn) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Item{std::move(fn), nullptr});
    }
    // Wakes every waiter, because callers of waitForPending may each want a different count.
    postedCv_.notify_all();
}

void RenderQueue::runAndWait(std::function<void()> fn) {
    if (!fn) return;
    // isRenderThread locks mutex_, which is not recursive, so this check comes before the lock
    // below is taken.
    if (isRenderThread()) {
        fn();
        return;
    }
    auto done = std::make_shared<bool>(false);
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(Item{std::move(fn), done});
    postedCv_.notify_all();
    while (!*done) doneCv_.wait_for(lock, std::chrono::milliseconds(1));
}

void RenderQueue::finish(const Item& item) {
    if (!item.done) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        *item.done = true;
    }
    doneCv_.notify_all();
}

std::size_t RenderQueue::drain() {
    std::deque<Item> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        renderThread_ = std::this_thread::get_id();
        batch.swap(queue_);
    }
    std::size_t ran = 0;
    while (!batch.empty()) {
        Item item = std::move(batch.front());
        batch.pop_front();
        try {
            item.fn();
        } catch (...) {
            // finish locks mutex_ itself, so it runs before the lock below. With B and C unrun and
            // D posted meanwhile, the queue becomes B, C, D.
            finish(item);
            std::lock_guard<std::mutex> lock(mutex_);
            // Keep the unrun rest ahead of anything posted meanwhile.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
            throw;
        }
        finish(item);
        ++ran;
    }
    return ran;
}

std::size_t RenderQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

bool RenderQueue::waitForPending(std::chrono::milliseconds timeout, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return postedCv_.wait_for(lock, timeout, [this, count] { return queue_.size() >= count; });
}

bool RenderQueue::isRenderThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return renderThread_ == std::this_thread::get_id();
}

void RenderQueue::resetForTest() {
    // Declared outside the locked block so that the dropped functions are destroyed after mutex_
    // is free; one whose destructor used the queue would otherwise deadlock.
    std::deque<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(queue_);
        renderThread_ = std::thread::id{};
        for (auto& item : dropped)
            if (item.done) *item.done = true;
    }
    doneCv_.notify_all();
}

}  // namespace eng
