// The one wait of the tests for what other threads do: frames are stepped on the render thread until
// a condition holds, and between frames the thread blocks until something can change it.
//
//   ASSERT_TRUE(eng::test::pumpUntil([&] { return answered; }, 5000));           // frames of dt 0
//   ASSERT_TRUE(eng::test::pumpUntil([&] { return shown; }, 5000, kFrameDt));    // the clock runs
//   ASSERT_TRUE(eng::test::pumpUntil(pred, 5000, 0.f, eng::test::gatewayNews));  // GatewayPump.h
//
// The other threads hand their results to the render thread as functions on the render queue (the
// HTTP client, WebSocket links, downloads, the updater), and the gateway link's answers are bytes
// on its socket that a frame reads: the pump wakes at either. The bound is a deadline in real time,
// never a number of frames.
#pragma once

#include <chrono>
#include <functional>

namespace eng::test {

// A wait on a source of news for the next frame besides the render queue (the gateway link's
// socket): blocks for at most `timeout`. 1: news came, or the next frame has work at once; 0: nothing
// came in time; -1: nothing to wait on, returned at once.
using NewsWait = std::function<int(std::chrono::milliseconds timeout)>;

// Steps frames of dt until pred holds (checked before the first frame and after each one): true; or
// until maxMs of real time passed: false, after one frame at least however late the thread ran. After
// a frame that left pred false it blocks until a function is posted to the render queue or `news` has
// some, but never longer than kPumpSlice.
bool pumpUntil(const std::function<bool()>& pred, int maxMs, float dt = 0.f, const NewsWait& news = nullptr);

// The longest block between two frames. Why the pump never blocks for the whole time left:
// - with dt > 0 the fake clock moves only with frames: the game's timers, time-outs and animations
//   need frames to go on. Not blocking at all would run the game's clock far ahead of its peers
//   (a 10 s answer time-out would fire before a loopback answer could come), so a frame waits for
//   news up to one slice: while none comes the game's clock runs one frame per slice of real time
//   (the pace of the 1 ms pauses the tests were written with), and news ends the wait at once.
// - with dt == 0 the clock stands still, yet some changes give the render thread no sign: what a
//   peer has seen on its own thread (the requests a server counted), a worker's count that drops
//   just after its post, a link between two connect tries (the next try runs in a frame), work a
//   frame leaves for the next one (a scene change, a call on the next frame). The slice bounds how
//   late the pump looks at them.
inline constexpr std::chrono::milliseconds kPumpSlice{1};

}  // namespace eng::test
