// What a frame of the fishing play costs against the physics it carries: a director step of the fish
// and touch layers with fish swimming their routes and 21 bullets of another seat bouncing must cost
// at most twice the bare space with the same bodies and shapes moved to precomputed places and
// stepped; and a frame of 400 fish at most 4.4 times one of 100. Fish that leave at their route's end
// and bullets that become nets are replaced with the timing paused, so every frame holds its count.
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
#include "fishing/play/FishLayer.h"
#include "fishing/play/TouchLayer.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kBullets = 21;
const char* const kRoutes[] = {"r1", "r2", "r3", "r4"};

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
    sc->m_routeTable = eng::readPlistFile("res/fish/new_points.plist");
    sc->m_fishImageTable = eng::readPlistFile("res/fish/FishImageFileName.plist")["fishTeamID"];
    sc->m_fishBodyTable = eng::readPlistFile("res/fish/fish_body_chipmunk.plist");
    GameCenter::getInstance()->init();
}

void unloadFishing() {
    SystemConst::getInstance()->clearPlaySceneRegistry();
    GameCenter::getInstance()->m_fishLayer = nullptr;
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
            const std::string id = "f" + std::to_string(added);
            fish->addFish(kRoutes[added % 4], id);
            // Spread along their routes, as fish that came in at different times.
            if (auto* f = dynamic_cast<Fish*>(fish->find(id))) {
                const TargetRoute* r = f->route();
                if (r && r->points.size() >= 2) f->setPosition(r->points[1]);
            }
            ++added;
        }
        int flying = 0;
        for (eng::Node* child : touch->getChildren())
            if (auto* b = dynamic_cast<Bullet*>(child); b && b->isFlying()) ++flying;
        for (; flying < kBullets; ++flying, ++bullets) {
            Bullet* b = Bullet::create(1, "green", 0.3f + 0.27f * static_cast<float>(bullets % 21), "o" + std::to_string(bullets), false);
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
        std::unique_ptr<TargetRoute> route = COMMON::getFishRoute(kRoutes[i % 4]);
        COMMON::treatFishRoute(route.get(), 0);
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(1.0, cpMomentForBox(1.0, 60, 30)));
        std::string bodyName = COMMON::getFishBodyName(route->className) + (route->flag == 1 ? "flip" : "");
        for (cpShape* s : COMMON::getFishBodyShape(bodyName, body)) shapes.push_back(cpSpaceAddShape(space, s));
        Mover m{body, {}};
        const eng::Vec2 a = route->points[1], b = route->points.back();
        for (int f = 0; f < kFrames; ++f) {
            const float t = static_cast<float>(f) / kFrames;
            m.places.push_back(cpv(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
        }
        movers.push_back(std::move(m));
    }
    for (int i = 0; i < kBullets; ++i) {
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(1.0, cpMomentForBox(1.0, 16, 32)));
        cpShape* s = cpSpaceAddShape(space, cpBoxShapeNew(body, 16, 32, 0));
        cpShapeSetCollisionType(s, 1);
        shapes.push_back(s);
        Mover m{body, {}};
        Bullet::Flight flight{{225.f, 60.f}, 0.3f + 0.27f * static_cast<float>(i), 0.f};
        for (int f = 0; f < kFrames; ++f) {
            flight = Bullet::fly(flight, 12.5, 450, 800);
            m.places.push_back(cpv(flight.position.x, flight.position.y));
        }
        movers.push_back(std::move(m));
    }
    int frame = 0;
    for (auto _ : state) {
        for (Mover& m : movers) {
            cpBodySetPosition(m.body, m.places[frame]);
            cpBodySetAngle(m.body, 0.01 * frame);
        }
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
    for (int n : {100, 300, 400}) {
        benchmark::RegisterBenchmark(("BM_PlayFrame" + std::to_string(n)).c_str(), [n](benchmark::State& s) {
            playFrame(s, n);
        })->Iterations(300);
    }
    benchmark::RegisterBenchmark("BM_BareSpace300", [](benchmark::State& s) { bareSpace(s, 300); })->Iterations(300);
    benchratio::Reporter reporter;
    benchratio::runRepeated(argc, argv, reporter, 9);
    bool ok = reporter.check("BM_PlayFrame300", "BM_BareSpace300", 2.0);
    ok = reporter.check("BM_PlayFrame400", "BM_PlayFrame100", 4.4) && ok;
    return ok ? 0 : 1;
}
