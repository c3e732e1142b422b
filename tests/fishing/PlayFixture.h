// The play scene's layers over a running scene, with the pictures, routes and bodies loaded as the
// connect screen loads them, the design scale of an entered game and the room of the player's seat 0
// set up (seats 0 and 2 taken). Requests stay in the job queue (no worker drains it) for the tests to
// read.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "FishingFixture.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/Bullet.h"
#include "fishing/play/Fish.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/StateControl.h"

namespace fishing::test {

class PlayFixture : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
        auto* frames = eng::SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithFile("res/UI/UI1.plist", "res/UI/UI1.png");
        frames->addSpriteFramesWithFile("res/UI/UI2.plist", "res/UI/UI2.png");
        frames->addSpriteFramesWithFile("res/UI/UI3.plist", "res/UI/UI3.png");
        frames->addSpriteFramesWithFile("res/UI/UI4.plist", "res/UI/UI4.png");
        SystemConst* sc = SystemConst::getInstance();
        sc->loadSettings();
        sc->m_scaleX = 0.625f;
        sc->m_routeTable = eng::readPlistFile("res/fish/new_points.plist");
        sc->m_fishImageTable = eng::readPlistFile("res/fish/FishImageFileName.plist")["fishTeamID"];
        sc->m_fishBodyTable = eng::readPlistFile("res/fish/fish_body_chipmunk.plist");
        scene = runScene();
        GameCenter* gc = GameCenter::getInstance();
        gc->init();
        gc->m_playScene = scene;  // this scene stands for the play scene: the room pushes no other
        touch = TouchLayer::create();
        fish = FishLayer::create();
        user = UserLayer::create();
        effect = EffectLayer::create();
        scene->addChild(fish, 5);
        scene->addChild(touch, 6);
        scene->addChild(user, 8);
        scene->addChild(effect, 10);
        ui = UILayer::create(scene);
        scene->addChild(ui, 11);
        gc->m_fishLayer = fish;
        gc->m_userLayer = user;
        gc->m_effectLayer = effect;
        sc->m_userLayer = user;
        sc->m_effectLayer = effect;
        sc->m_uiLayer = ui;
    }
    void TearDown() override {
        eng::TouchInjector::reset();
        FishingFixture::TearDown();
    }
    static rapidjson::Document json(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    }
    static void deal(const std::string& text) { POSTOFFICE::DealMessage(json(text)); }
    // The player at seat 0 with 5000 bullets, a second player at seat 2.
    void enterRoom(const std::string& bullets = "5000") {
        deal(R"({"type":"get_user_info","user_id":"u1","bullet":")" + bullets + R"(","ship_number":"0"})");
        deal(R"({"type":"into_ship","status":1,"scene":"1","user_id":"u1","plat_coin":"1000"})");
        GameCenter* gc = GameCenter::getInstance();
        gc->m_sceneNumber = 1;
        deal(
            R"({"type":"get_users_from_ship","bullet1":")" + bullets +
            R"(","ship_number1":"0","user_id1":"u1","user_name1":"me","pearls1":"0","ex1":"0",)"
            R"("bullet3":"3000","ship_number3":"2","user_id3":"u3","user_name3":"cat","pearls3":"4","ex3":"2"})");
        gc->m_sceneState = 1;
        SystemConst::getInstance()->m_sceneStatePending = true;
        StateControl::step();
        gc->clearJobs();
    }
    // The types of the requests sent since the last call, in order.
    static std::vector<std::string> sent(std::vector<rapidjson::Document>* texts = nullptr) {
        std::vector<std::string> out;
        while (auto job = GameCenter::getInstance()->takeJob()) {
            if (COMMON::getStrValue(*job, "jobType") != "Send") continue;
            const rapidjson::Value& data = (*job)["jobData"];
            out.push_back(COMMON::getStrValue(data, "type"));
            if (texts) {
                rapidjson::Document copy;
                copy.CopyFrom(data, copy.GetAllocator());
                texts->push_back(std::move(copy));
            }
        }
        return out;
    }
    static size_t count(const std::vector<std::string>& list, const std::string& what) {
        size_t n = 0;
        for (const auto& s : list) n += s == what ? 1 : 0;
        return n;
    }
    template <class T>
    std::vector<T*> childrenOf(eng::Node* parent) const {
        std::vector<T*> out;
        for (eng::Node* child : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        return out;
    }
    // A fish of the route standing still at the place (its swim stopped).
    Fish* standingFish(const std::string& routeKey, const std::string& id, eng::Vec2 at) {
        fish->addFish(routeKey, id);
        auto* f = static_cast<Fish*>(fish->find(id));
        f->stopAllActions();
        f->setPosition(at);
        return f;
    }
    // The screen point of a place of the touch layer.
    eng::Vec2 screenOf(eng::Vec2 local) const { return touch->convertToWorldSpace(local); }

    eng::Scene* scene = nullptr;
    TouchLayer* touch = nullptr;
    FishLayer* fish = nullptr;
    UserLayer* user = nullptr;
    EffectLayer* effect = nullptr;
    UILayer* ui = nullptr;
};

}  // namespace fishing::test
