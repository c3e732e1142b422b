// The runner's visit of the fishing game against the loopback fishing server, and its options.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/FishingVisit.h"
#include "core/DataManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/RenderQueue.h"
#include "engine/Scene.h"
#include "fishing/FishingModule.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"
#include "peers/FishingServer.h"
#include "support/EngineFixture.h"
#include "support/Pump.h"
#include "support/TempRoots.h"

namespace {

class FishingVisitTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots.open("visit"));
        eng::FileUtils::getInstance().setResourceRoot(std::string(HC_RES_DIR) + "/");
        installFishingModule();
    }
    void TearDown() override {
        SystemConst::getInstance()->setNetWorker(nullptr);
        SystemConst::getInstance()->freeRetiredWorkers();
        GameCenter::getInstance()->resetForTest();
        DataManager::getInstance()->resetForTest();
        setFishingEntryHooks({});
        roots.close();
        EngineFixture::TearDown();
    }
    // Frames of 1/60 s, the visit stepped after each, until it is done; the server's frames wake
    // the wait. played (when given) gets the game time the frames took.
    static bool playVisit(FishingVisit& visit, double* played = nullptr) {
        bool first = true;
        return eng::test::pumpUntil(
            [&] {
                if (first) {  // the visit steps after each frame only
                    first = false;
                    return false;
                }
                if (played) *played += kFrameDt;
                return visit.step(kFrameDt);
            },
            kVisitMs, kFrameDt);
    }
    static constexpr int kVisitMs = 150000;  // real time; the visit's own time limit comes first
    eng::test::TempRoots roots;
};

TEST_F(FishingVisitTest, VisitsTheRoomAndComesBackWithATraceWithoutTheKey) {
    peers::FishingServer server;
    ASSERT_TRUE(server.start());
    DataManager::getInstance()->setAuthkey("secret-key-1");
    eng::Scene* start = eng::Scene::create();
    director()->runWithScene(start);
    runFrames(1);
    std::vector<std::string> lines;
    FishingVisit visit(server.url(), [&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(playVisit(visit));
    EXPECT_TRUE(visit.succeeded());
    EXPECT_EQ(director()->getRunningScene(), start);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("fishing: in the room: 2 seat(s) taken, main seat 0"), std::string::npos) << all;
    // The login packet is named without its body.
    EXPECT_NE(all.find("fishing: send auth\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("authkey"), std::string::npos) << all;
    EXPECT_NE(all.find("fishing: scene state 1"), std::string::npos);
    // The shot: a tap fires, its net reports the fish, the kill pays the player.
    const size_t shot = all.find("fishing: send {\"type\":\"shoot\",");
    const size_t hit = all.find("fishing: send {\"type\":\"hit\",");
    const size_t dead =
        all.find("fishing: recv {\"type\":\"fish_dead\",\"user_id\":\"u1\",\"fish_id\":\"f2\"");
    const size_t caught = all.find("fishing: caught f2: label :100, 2 coins to seat 0, balance 5300\n");
    ASSERT_NE(shot, std::string::npos) << all;
    ASSERT_NE(hit, std::string::npos) << all;
    EXPECT_NE(all.find("\"fish_id\":\"f2\"", hit), std::string::npos) << all;
    ASSERT_NE(dead, std::string::npos) << all;
    ASSERT_NE(caught, std::string::npos) << all;
    EXPECT_LT(shot, hit);
    EXPECT_LT(hit, dead);
    EXPECT_LT(dead, caught);
    // After the catch: the side menu's panels, a torpedo from the quick bar and the pearl prize after it.
    const size_t sideMenu =
        all.find("fishing: side menu: torpedo kind 1, stock 2, price 12.50d; help; exit cancelled\n");
    const size_t asked = all.find("fishing: send {\"type\":\"explode\",\"explodetype\":\"0\"");
    const size_t shotBack = all.find("fishing: recv {\"type\":\"explode\",\"status\":1,");
    const size_t exploded =
        all.find("fishing: torpedo t1_1 exploded at seat 0: big coin 300, bullets 5600, stock 1\n");
    const size_t pearl = all.find("fishing: pearl roller at seat 0 stopped on 4; pearls 6\n");
    ASSERT_NE(sideMenu, std::string::npos) << all;
    ASSERT_NE(asked, std::string::npos) << all;
    ASSERT_NE(shotBack, std::string::npos) << all;
    ASSERT_NE(exploded, std::string::npos) << all;
    ASSERT_NE(pearl, std::string::npos) << all;
    EXPECT_LT(caught, sideMenu);
    EXPECT_LT(sideMenu, asked);
    EXPECT_LT(asked, shotBack);
    EXPECT_LT(shotBack, exploded);
    EXPECT_LT(exploded, pearl);
    EXPECT_NE(all.find("fishing: back; in the game: no"), std::string::npos) << all;
    EXPECT_EQ(all.find("secret-key-1"), std::string::npos);
}

// The room's answer with another status: the game does nothing more (it stays at its connect screen),
// and the visit ends at once with the refusal, in place of waiting for its time limit.
TEST_F(FishingVisitTest, ARefusedRoomEndsTheVisitAtOnceNamingTheRefusal) {
    std::string script = peers::FishingServer::builtInScript();
    const std::string accepted = R"("type":"into_ship","status":1,)";
    ASSERT_NE(script.find(accepted), std::string::npos);
    script.replace(script.find(accepted), accepted.size(), R"("type":"into_ship","status":3,)");
    peers::FishingServer::Options options;
    options.scriptText = script;
    peers::FishingServer server(options);
    ASSERT_TRUE(server.start());
    eng::Scene* start = eng::Scene::create();
    director()->runWithScene(start);
    runFrames(1);
    std::vector<std::string> lines;
    FishingVisit visit(server.url(), [&](const std::string& line) { lines.push_back(line); });
    double played = 0.0;
    ASSERT_TRUE(playVisit(visit, &played));
    EXPECT_FALSE(visit.succeeded());
    EXPECT_EQ(visit.refusal(), "the server refused the room (into_ship status 3)");
    EXPECT_LT(played, FishingVisit::kTimeLimit / 2);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("fishing: the server refused the room (into_ship status 3); leaving\n"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("no seats and fish"), std::string::npos) << all;
}

}  // namespace
