// What a frame of the fishing play costs against the physics it carries: a director step of the fish
// and touch layers with fish swimming their routes and 21 bullets of another seat bouncing must cost
// at most twice the bare space with the same bodies and shapes moved to precomputed places and
// stepped by Chipmunk's own calls alone (so that a cost put into the play's step shows); and a frame of 400
// fish at most 5.5 times one of 100 (the space's broad phase grows a little faster than its bodies: 4.4
// to 4.7 on a quiet machine; a step that grew with the square of the fish would be 16). Fish that leave at
// their route's end and bullets that become nets are replaced with the timing paused, so every frame holds
// its count.
#include <chipmunk/chipmunk.h>

#include <cmath>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "engine/Director.h"
#include "engine/EngineReset.h"
#include "engine/FileUtils.h"
#include "engine/Plist.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "fishing/play/Bullet.h"
#include "fishing/play/Fish.h"
#include "fishing/play/FishBase.h"
#include "fishing/play/FishLayer.h"
#include "fishing/play/TouchLayer.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kBullets = 21;
constexpr int kRoutes = 240;
constexpr float kRouteSeconds = 30.f;

std::string routeKey(int i) {
    return "b" + std::to_string(i % kRoutes);
}

// Routes of the four fish classes across the sea, starting all over it (a room where fish came in
// at different times), in the route table's own frame (1280 x 720).
eng::PlistValue benchRoutes() {
    static const char* const kClasses[] = {"fish01", "fish02", "fish03", "fish09"};
    eng::PlistValue table = eng::PlistValue::makeDict();
    unsigned seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
    };
    for (int k = 0; k < kRoutes; ++k) {
        eng::PlistValue route = eng::PlistValue::makeDict();
        route.asDict()["className"] = eng::PlistValue::makeString(kClasses[k % 4]);
        route.asDict()["flag"] = eng::PlistValue::makeInteger(k % 2);
        route.asDict()["time"] = eng::PlistValue::makeReal(kRouteSeconds);
        const int x = next(1280), y = next(720), dx = k % 2 ? -600 : 600, dy = next(200) - 100;
        eng::PlistValue points = eng::PlistValue::makeArray();
        for (int i = 0; i < 3; ++i) {
            eng::PlistValue point = eng::PlistValue::makeDict();
            point.asDict()["point"] = eng::PlistValue::makeString("{" + std::to_string(x + dx * i / 2) + "," +
                                                                  std::to_string(y + dy * i / 2) + "}");
            points.asArray().push_back(point);
        }
        route.asDict()["pointsArr"] = points;
        table.asDict()[routeKey(k)] = route;
    }
    return table;
}

void loadFishing() {
    eng::resetEngineForTests();
    eng::FileUtils::getInstance().setResourceRoot(std::string(HC_RES_DIR) + "/");
    eng::Director::getInstance()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
    auto* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("res/UI/UI1.plist", "res/UI/UI1.png");
    frames->addSpriteFramesWithFile("res/UI/UI2.plist", "res/UI/UI2.png");
    SystemConst* sc = SystemConst::getInstance();
    sc->loadSettings();
    sc->m_scaleX = 0.625f;
    sc->m_routeTable = benchRoutes();
    sc->m_fishImageTable = eng::readPlistFile("res/fish/FishImageFileName.plist")["fishTeamID"];
    sc->m_fishBodyTable = eng::readPlistFile("res/fish/fish_body_chipmunk.plist");
    GameCenter::getInstance()->init();
}

void unloadFishing() {
    GameCenter::getInstance()->clearPlaySceneRegistry();
    eng::resetEngineForTests();
    Pool::getInstance()->drainAllPools();
    Pool::getInstance()->releaseTaken();
}

struct Play {
    FishLayer* fish = nullptr;
    TouchLayer* touch = nullptr;
    int added = 0;
    int bullets = 0;

    void topUp(int fishCount) {
        while (static_cast<int>(fish->liveCount()) < fishCount) {
            fish->addFish(routeKey(added), "f" + std::to_string(added));
            ++added;
        }
        // The seat's shots in play: bullets flying and the nets they became.
        int flying = 0;
        for (eng::Node* child : touch->getChildren()) {
            if (auto* b = dynamic_cast<Bullet*>(child); b && b->isFlying()) ++flying;
            if (auto* n = dynamic_cast<FishNet*>(child); n && n->isOpen()) ++flying;
        }
        for (; flying < kBullets; ++flying, ++bullets) {
            Bullet* b = Bullet::create(1, "green", 0.3f + 0.27f * static_cast<float>(bullets % 21),
                                       "o" + std::to_string(bullets), false);
            if (!b->getParent()) touch->addChild(b, 2);
            b->onGenerate({225.f, 60.f});
        }
    }
};

void playFrame(benchmark::State& state, int fishCount) {
    loadFishing();
    eng::Scene* scene = eng::Scene::create();
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(scene);
    Play play;
    play.fish = FishLayer::create();
    play.touch = TouchLayer::create();
    scene->addChild(play.fish, 5);
    scene->addChild(play.touch, 6);
    GameCenter::getInstance()->m_fishLayer = play.fish;
    play.topUp(fishCount);
    director->step(kDt);
    for (auto _ : state) {
        state.PauseTiming();
        play.topUp(fishCount);
        state.ResumeTiming();
        director->step(kDt);
    }
    unloadFishing();
}

// The same bodies and shapes in a space of their own, moved to places computed before the loop.
void bareSpace(benchmark::State& state, int fishCount) {
    loadFishing();
    constexpr int kFrames = 600;
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpv(0, 0));
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->beginFunc = [](cpArbiter*, cpSpace*, cpDataPointer) -> cpBool { return cpFalse; };
    struct Mover {
        cpBody* body;
        std::vector<cpVect> places;
    };
    std::vector<Mover> movers;
    std::vector<cpShape*> shapes;
    for (int i = 0; i < fishCount; ++i) {
        std::unique_ptr<TargetRoute> route = COMMON::getFishRoute(routeKey(i));
        COMMON::treatFishRoute(route.get(), 0);
        cpBody* body = cpSpaceAddBody(space, cpBodyNewStatic());
        std::string bodyName = COMMON::getFishBodyName(route->className) + (route->flag == 1 ? "flip" : "");
        for (cpShape* s : COMMON::getFishBodyShape(bodyName, body)) {
            cpShapeSetFilter(s, FishBase::filterOf(FishBase::kFish));
            shapes.push_back(cpSpaceAddShape(space, s));
        }
        Mover m{body, {}};
        // As fast as the route's spline: its length over its time (one and a half its table time).
        const eng::Vec2 a = route->points.front(), b = route->points.back();
        const float routeFrames = kRouteSeconds * SystemConst::getInstance()->m_routeTimeFactor / kDt;
        for (int f = 0; f < kFrames; ++f) {
            const float t = static_cast<float>(f) / routeFrames;
            m.places.push_back(cpv(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
        }
        movers.push_back(std::move(m));
    }
    for (int i = 0; i < kBullets; ++i) {
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(1.0, cpMomentForBox(1.0, 16, 32)));
        cpShape* s = cpSpaceAddShape(space, cpBoxShapeNew(body, 16, 32, 0));
        cpShapeSetCollisionType(s, 1);
        cpShapeSetFilter(s, FishBase::filterOf(FishBase::kBullet));
        shapes.push_back(s);
        Mover m{body, {}};
        Bullet::Flight flight{{225.f, 60.f}, 0.3f + 0.27f * static_cast<float>(i), 0.f};
        for (int f = 0; f < kFrames; ++f) {
            flight = Bullet::fly(flight, 12.5, 450, 800);
            m.places.push_back(cpv(flight.position.x, flight.position.y));
        }
        movers.push_back(std::move(m));
    }
    // Chipmunk alone: the moved static fish bodies re-indexed one by one, then the step.
    int frame = 0;
    for (auto _ : state) {
        for (Mover& m : movers) {
            cpBodySetPosition(m.body, m.places[frame]);
            cpBodySetAngle(m.body, 0.001 * frame);
        }
        for (int i = 0; i < fishCount; ++i) cpSpaceReindexShapesForBody(space, movers[i].body);
        cpSpaceStep(space, 0.03);
        frame = (frame + 1) % kFrames;
    }
    for (cpShape* s : shapes) {
        cpSpaceRemoveShape(space, s);
        cpShapeFree(s);
    }
    for (Mover& m : movers) {
        cpSpaceRemoveBody(space, m.body);
        cpBodyFree(m.body);
    }
    cpSpaceFree(space);
    unloadFishing();
}

}  // namespace

int main(int argc, char** argv) {
    // Each case is judged by its fastest repetition: the machine's other work only ever adds time.
    for (int n : {100, 300, 400}) {
        benchratio::fastest(benchmark::RegisterBenchmark(("BM_PlayFrame" + std::to_string(n)).c_str(),
                                                         [n](benchmark::State& s) { playFrame(s, n); })
                                ->Iterations(300));
    }
    benchratio::fastest(benchmark::RegisterBenchmark("BM_BareSpace300", [](benchmark::State& s) {
                            bareSpace(s, 300);
                        })->Iterations(300));
    benchratio::Reporter reporter;
    benchratio::runRepeated(argc, argv, reporter, 9);
    bool ok = reporter.check("BM_PlayFrame300", "BM_BareSpace300", 2.0);
    ok = reporter.check("BM_PlayFrame400", "BM_PlayFrame100", 5.5) && ok;
    return ok ? 0 : 1;
}
