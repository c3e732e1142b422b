/*
 * Brackets each test with engine resets and advances the shared Director one step at a time, so
 * tests choose how many frames run and how long each lasts.
 */
#include "support/EngineFixture.h"

#include <cmath>

#include "engine/Clock.h"
#include "engine/EngineReset.h"
#include "engine/Random.h"
#include "engine/RenderQueue.h"

namespace eng::test {

void EngineFixture::SetUp() {
    resetEngineForTests();
    Clock::useFake(true);
    Random::seed(1);
}

void EngineFixture::TearDown() {
    resetEngineForTests();
    Clock::useFake(false);
}

void EngineFixture::runFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Director::getInstance()->step(dt);
}

bool EngineFixture::stepUntil(const std::function<bool()>& pred, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Director::getInstance()->step(dt);
    }
    // Catches what the last step brought about; with maxFrames 0 this is the only check.
    return pred();
}

void EngineFixture::runSeconds(double seconds, float dt) {
    if (dt <= 0.f || seconds <= 0.0) return;
    // At dt 0.25, 1.1 s gives 4.4, so 5 frames; the 1e-9 keeps a rounding excess from adding one.
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-9));
    runFrames(frames, dt);
}

Scene* EngineFixture::runScene() {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->step(kFrameDt);
    return scene;
}

}  // namespace eng::test
