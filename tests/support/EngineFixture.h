// The shared fixture for tests that drive the engine frame by frame.
//
//   class MyTest : public eng::test::EngineFixture {};
//   TEST_F(MyTest, Something) {
//       eng::Scene* scene = runScene();          // a fresh running scene (one frame stepped)
//       ... build nodes, run actions, schedule ...
//       runFrames(10);                           // ten frames of kFrameDt
//       ASSERT_TRUE(stepUntil([&] { return done; }, 600));
//   }
//
// stepUntil counts frames: it is for what the frames themselves bring about. What another thread
// does (a worker, a peer on loopback) is waited for with pumpUntil (support/Pump.h).
//
// SetUp resets the whole engine (eng::resetEngineForTests: no scenes, schedules, actions, listeners
// other than those of process-wide objects, observers, caches, timelines; default screen and loop
// settings; nothing left in the render queue), switches the clocks to the fakes (wall clock at
// Clock::kDefaultFakeWallMillis, monotonic 0; each step advances both by its dt) and seeds the
// random source with 1. TearDown resets the engine again and returns to the real clocks.
// Singletons that schedule themselves at construction lose that schedule at each reset.
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Scene.h"

namespace eng::test {

class EngineFixture : public ::testing::Test {
public:
    static constexpr float kFrameDt = 1.f / 60.f;

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of dt seconds.
    static void runFrames(int n, float dt = kFrameDt);
    // Steps frames until pred() holds (checked before each frame and after the last); false when
    // maxFrames frames passed without it.
    static bool stepUntil(const std::function<bool()>& pred, int maxFrames, float dt = kFrameDt);
    // Runs seconds' worth of frames of dt (rounded up to whole frames).
    static void runSeconds(double seconds, float dt = kFrameDt);
    // Makes a new scene the running one (runWithScene, then one frame so that it has entered).
    static Scene* runScene();
    static Director* director() { return Director::getInstance(); }
};

}  // namespace eng::test
