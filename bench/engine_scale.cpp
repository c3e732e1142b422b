// How the engine's per-event and per-frame work grows with the screen: a touch over 2000
// touch-enabled widgets must cost at most 2.5 times one over 1000, and a frame of 16,000 nodes with
// 3,200 running actions at most 24 times a frame of 1,000 nodes with 200 (16^1.15), and taking
// down a screen of 16,000 touch-enabled widgets at most 48 times one of 1,000: each widget drops
// its touch listener as it goes, a removal by look-up measures about 32 (the look-ups of the large
// screen miss the cache), one that walks every listener about 380. Work in
// proportion to the screen measures about 14 (the smaller frame carries the frame's fixed costs);
// a step whose cost grows with the square of the nodes, of the running actions or of the scene's
// direct children measures above 30 even when it is a fifth of the smaller frame's time, and a
// heavier one far above. The sizes run in the same process, their repetitions interleaved, each
// judged by its fastest repetition: the machine's other work only adds time, and a frame of 16,000
// nodes waits on the cache it shares with that work.
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EngineReset.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/ui/Widget.h"

namespace {

constexpr float kDt = 1.f / 60.f;

eng::Scene* freshScene() {
    eng::resetEngineForTests();
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    eng::Director::getInstance()->step(kDt);
    return scene;
}

// Every touch and every frame starts with the screen's nodes out of the core's own caches, as in a
// running game, where drawing, sound and the rest of the frame pass over memory in between. Without
// this the small screen would live in the core's cache while the large one cannot, and the ratio
// would measure the cache's size rather than how the work grows. The pass is a few times the core's
// cache, not more: a larger one also pushes part of the large screen out of the shared cache, and
// then its frames swing with where its pages happen to lie.
void leaveCoreCaches() {
    static std::vector<unsigned char> other(4u << 20);
    static unsigned char round = 0;
    ++round;
    for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<unsigned char>(other[i] + round);
    benchmark::DoNotOptimize(other.data());
}

// Widgets in rows of panels of 10, each 10 x 10 points; the touch lands beside all of them, so every
// listener is asked and none takes it (the most a touch costs).
void touchOver(benchmark::State& state, int widgets) {
    eng::Scene* scene = freshScene();
    for (int panelIndex = 0; panelIndex < widgets / 10; ++panelIndex) {
        auto* panel = eng::ui::Widget::create();
        panel->setPosition(eng::Vec2(0, static_cast<float>(panelIndex % 50) * 10.f));
        scene->addChild(panel);
        for (int i = 0; i < 10; ++i) {
            auto* w = eng::ui::Widget::create();
            w->ignoreContentAdaptWithSize(false);
            w->setContentSize(eng::Size(10, 10));
            w->setPosition(eng::Vec2(static_cast<float>(i) * 10.f + 5.f, 5.f));
            w->setTouchEnabled(true);
            panel->addChild(w);
        }
    }
    eng::Director::getInstance()->step(kDt);
    const eng::Vec2 beside(900, 900);
    for (auto _ : state) {
        state.PauseTiming();
        leaveCoreCaches();
        state.ResumeTiming();
        eng::TouchInjector::began(0, beside);
        eng::TouchInjector::ended(0, beside);
    }
    eng::resetEngineForTests();
}

// Nodes in groups of 10 under the scene; one node in five runs an endless turn.
void frameOf(benchmark::State& state, int nodes) {
    eng::Scene* scene = freshScene();
    for (int g = 0; g < nodes / 10; ++g) {
        eng::Node* group = eng::Node::create();
        scene->addChild(group);
        for (int i = 0; i < 9; ++i) {
            eng::Node* n = eng::Node::create();
            group->addChild(n);
            if (i % 5 == 0) n->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 90.f)));
        }
    }
    eng::Director* director = eng::Director::getInstance();
    director->step(kDt);
    for (auto _ : state) {
        state.PauseTiming();
        leaveCoreCaches();
        state.ResumeTiming();
        director->step(kDt);
    }
    eng::resetEngineForTests();
}

// A panel of touch-enabled widgets is built untimed, then removed from the scene and released:
// every widget takes its touch listener out of the dispatcher on its way.
void teardownOf(benchmark::State& state, int widgets) {
    eng::Scene* scene = freshScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto* panel = eng::ui::Widget::create();
        scene->addChild(panel);
        for (int i = 0; i < widgets; ++i) {
            auto* w = eng::ui::Widget::create();
            w->setTouchEnabled(true);
            panel->addChild(w);
        }
        eng::AutoreleasePool::getInstance()->clear();
        leaveCoreCaches();
        state.ResumeTiming();
        panel->removeFromParent();
    }
    eng::resetEngineForTests();
}

}  // namespace

int main(int argc, char** argv) {
    // A fixed count of touches and frames each: every one is preceded by the untimed pass over other
    // memory.
    benchratio::fastest(benchmark::RegisterBenchmark("BM_TouchOver1000", [](benchmark::State& s) {
                            touchOver(s, 1000);
                        })->Iterations(300));
    benchratio::fastest(benchmark::RegisterBenchmark("BM_TouchOver2000", [](benchmark::State& s) {
                            touchOver(s, 2000);
                        })->Iterations(300));
    benchratio::fastest(benchmark::RegisterBenchmark("BM_Frame1000", [](benchmark::State& s) {
                            frameOf(s, 1000);
                        })->Iterations(300));
    benchratio::fastest(benchmark::RegisterBenchmark("BM_Frame16000", [](benchmark::State& s) {
                            frameOf(s, 16000);
                        })->Iterations(300));
    benchratio::fastest(benchmark::RegisterBenchmark("BM_Teardown1000", [](benchmark::State& s) {
                            teardownOf(s, 1000);
                        })->Iterations(20));
    benchratio::fastest(benchmark::RegisterBenchmark("BM_Teardown16000", [](benchmark::State& s) {
                            teardownOf(s, 16000);
                        })->Iterations(20));
    benchratio::Reporter reporter;
    benchratio::runRepeated(argc, argv, reporter, 15);
    bool ok = reporter.check("BM_TouchOver2000", "BM_TouchOver1000", 2.5);
    ok = reporter.check("BM_Frame16000", "BM_Frame1000", 24.0) && ok;
    ok = reporter.check("BM_Teardown16000", "BM_Teardown1000", 48.0) && ok;
    return ok ? 0 : 1;
}
