#include "support/Pump.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/RenderQueue.h"

namespace eng::test {
namespace {

using Clock = std::chrono::steady_clock;

// Blocks for at most `slice` until the next frame may find something new.
void waitForNews(std::chrono::milliseconds slice, const NewsWait& news) {
    RenderQueue& queue = RenderQueue::getInstance();
    if (queue.pendingCount() > 0) return;
    // The link's wait does not see the render queue: a post meanwhile is seen after the slice.
    if (news && news(slice) >= 0) return;
    queue.waitForPending(slice);
}

}  // namespace

bool pumpUntil(const std::function<bool()>& pred, int maxMs, float dt, const NewsWait& news) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(maxMs, 0));
    if (pred()) return true;
    for (;;) {
        Director::getInstance()->step(dt);
        if (pred()) return true;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() > 0) waitForNews(std::min(left, kPumpSlice), news);
    }
}

}  // namespace eng::test
