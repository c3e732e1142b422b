// One visit of the fishing game on loopback, entered as the hall enters it (BY_GetBaseScene pushed
// over the hall): connect screen, auth and user record, room, play scene with its layers, seats,
// fish; a server close back to the connect screen and the tip's reconnect; BY_ExitGame back to the
// hall leaving nothing behind; and bad input on the way.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "FishingFixture.h"
#include "core/ProcessSettings.h"
#include "engine/Label.h"
#include "engine/Touch.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/Bullet.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/StateControl.h"
#include "fishing/ui/TreasureGame.h"
#include "peers/FishingServer.h"

namespace fishing::test {
namespace {

class EndToEndTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        hall = eng::Scene::create();
        hall->setOnEnterCallback([] { updateDesignResolutionSize(false); });
        director()->runWithScene(hall);
        runFrames(1);
    }
    void startServer(const std::string& script = "", bool tls = false, bool timedByHand = false) {
        peers::FishingServer::Options options;
        options.scriptText = script;
        options.tls = tls;
        options.timedByHand = timedByHand;
        server = std::make_unique<peers::FishingServer>(options);
        ASSERT_TRUE(server->start()) << server->scriptError();
        setServerAddress(server->url());
        if (tls) NetWorkWorker::trustedAuthorityFile() = roots.write("ca.pem", server->certificatePem());
    }
    // The hall opens the game as the warp answer to the fishing map does.
    void openGame() {
        eng::Scene* first = BY_GetBaseScene();
        ASSERT_NE(first, nullptr);
        director()->pushScene(first);
        connectScene = first;
    }
    GameScene* playScene() const { return dynamic_cast<GameScene*>(director()->getRunningScene()); }
    bool seatsAndFish() const {
        GameCenter* gc = GameCenter::getInstance();
        return playScene() && gc->m_fishLayer && gc->m_seats[0]->userId == "u1" &&
               gc->m_fishLayer->fish().count("f1") == 1;
    }
    static std::vector<std::pair<std::string, int>> zOrders(eng::Node* scene) {
        std::vector<std::pair<std::string, int>> out;
        for (eng::Node* child : scene->getChildren()) {
            std::string name = typeid(*child).name();
            for (const char* known : {"GameBgLayer", "FishLayer", "TouchLayer", "UserLayer", "EffectLayer",
                                      "StateControl", "UILayer", "MessageLayer"})
                if (name.find(known) != std::string::npos) name = known;
            out.emplace_back(name, child->getLocalZOrder());
        }
        return out;
    }

    eng::Scene* hall = nullptr;
    eng::Scene* connectScene = nullptr;
    std::unique_ptr<peers::FishingServer> server;
};

TEST_F(EndToEndTest, AVisitFromTheHallReachesSeatsAndFishAndLeavesCleanly) {
    startServer();
    std::vector<std::string> trace;
    NetWorkWorker::traceHook() = [&](const std::string& dir, const std::string& text) {
        trace.push_back(dir + " " + text);
    };
    openGame();
    ASSERT_TRUE(waitFor([&] { return seatsAndFish(); }));
    EXPECT_TRUE(BY_InScene());

    // What the server heard, in order, with the player's identity.
    const auto types = server->receivedTypes();
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 4),
              (std::vector<std::string>{"heartBeat", "auth", "get_user_info", "into_ship"}));
    rapidjson::Document auth;
    auth.Parse(server->received()[1].c_str());
    EXPECT_STREQ(auth["roleid"].GetString(), "880012");
    EXPECT_EQ(std::string(auth["authkey"].GetString()), authKey);
    EXPECT_EQ(server->received()[3], R"({"type":"into_ship","room_type":1,"ACTION_NAME":"SHIP_ACTION"})");
    for (const std::string& line : trace) EXPECT_EQ(line.find(authKey), std::string::npos) << line;

    // The play scene's layers in their z-order.
    // Children in drawing order: by z-order, then by arrival.
    EXPECT_EQ(zOrders(playScene()), (std::vector<std::pair<std::string, int>>{{"GameBgLayer", 0},
                                                                              {"MessageLayer", 0},
                                                                              {"StateControl", 1},
                                                                              {"FishLayer", 5},
                                                                              {"TouchLayer", 6},
                                                                              {"UserLayer", 8},
                                                                              {"EffectLayer", 10},
                                                                              {"UILayer", 11}}));
    EXPECT_FLOAT_EQ(playScene()->getRotation(), 90.f);
    GameCenter* gc = GameCenter::getInstance();
    EXPECT_EQ(gc->m_sceneNumber, 1);
    EXPECT_EQ(gc->m_seats[1]->userId, "u2");

    // The scripted kill pays the player; the shipped settings show no treasure game, so its round
    // keeps the last results and builds no guess button.
    ASSERT_TRUE(waitFor([&] { return gc->playerBullet() == 5200; }));
    ASSERT_TRUE(waitFor([&] { return gc->m_history1 == std::vector<int>{3, 1, 6, 2}; }));
    runFrames(30);
    EXPECT_EQ(gc->m_history1, (std::vector<int>{3, 1, 6, 2}));
    EXPECT_FALSE(SystemConst::getInstance()->m_guessButtonOnScreen);
    EXPECT_EQ(gc->m_seats[0]->infoBox->getCoinCount(), 5200);

    // A second room answer while the play scene is up changes nothing.
    const size_t scenes = director()->getSceneCount();
    server->sendToAll(R"({"type":"into_ship","status":1,"scene":"1","user_id":"u1"})");
    server->sendToAll("not json");
    server->sendToAll(R"({"type":"fish_dead","user_id":5,"fish_id":["x"],"coin":{}})");
    server->sendToAll(R"({"type":"other_into_own_ship","ship_number":"4","user_id":"u7"})");
    server->sendToAll(R"({"type":"marker"})");
    ASSERT_TRUE(waitFor([&] { return gc->jobCount() == 0 && server->openCount() == 1; }));
    runFrames(30);
    EXPECT_EQ(director()->getSceneCount(), scenes);

    BY_ExitGame();
    EXPECT_EQ(gc->jobCount(), 0u);
    runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hall);
    EXPECT_FALSE(BY_InScene());
    EXPECT_EQ(gc->m_fishLayer, nullptr);
    EXPECT_EQ(gc->m_effectLayer, nullptr);
    EXPECT_EQ(SystemConst::getInstance()->m_uiLayer, nullptr);
    EXPECT_EQ(SystemConst::getInstance()->m_messageLayer, nullptr);
    EXPECT_FALSE(gc->m_inPlayScene);
    EXPECT_EQ(Pool::getInstance()->keyCount(), 0u);
    EXPECT_EQ(SystemConst::getInstance()->m_roomType, 1);
    NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker();
    ASSERT_NE(worker, nullptr);
    EXPECT_FALSE(worker->m_statusCallback);
    EXPECT_FALSE(worker->hasSocket());
    // The server's end of the link arrives after the exit: nothing of this visit is handled.
    ASSERT_TRUE(waitFor([&] { return server->openCount() == 0; }));
    server->sendToAll(R"({"type":"refresh_dragon","scene":"1","types":"r1","ids":"f9"})");
    runFrames(20);
    EXPECT_EQ(gc->jobCount(), 0u);
    EXPECT_EQ(director()->getRunningScene(), hall);
}

TEST_F(EndToEndTest, ALinkLostInPlayReturnsToTheConnectScreenAndTheTipReconnects) {
    // A close from the server, then a connection cut without one (an error): each takes the player
    // back to the connect screen with tip 0, and the tip's button opens the link again, signs in
    // again and re-enters the room.
    startServer();
    openGame();
    ASSERT_TRUE(waitFor([&] { return seatsAndFish(); }));
    const std::function<void()> ways[] = {[&] { server->closeAll(1000); }, [&] { server->dropAll(); }};
    size_t visits = 1;
    for (const auto& loseLink : ways) {
        loseLink();
        ASSERT_TRUE(waitFor([&] { return director()->getRunningScene() == connectScene; }));
        HelloWorld* screen = HelloWorld::current();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->getTipsLayer(), nullptr);
        EXPECT_TRUE(screen->getTipsLayer()->isVisible());
        EXPECT_EQ(screen->getTipsLayer()->getTip(), 0);
        EXPECT_EQ(GameCenter::getInstance()->m_fishLayer, nullptr);
        EXPECT_FALSE(GameCenter::getInstance()->m_inPlayScene);
        EXPECT_FALSE(eng::Audio::getInstance().isBackgroundMusicPlaying());

        screen->getTipsLayer()->onButton();
        ++visits;
        ASSERT_TRUE(waitFor([&] { return server->countOf("auth") == visits && playScene() != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return seatsAndFish(); }));
        EXPECT_EQ(server->countOf("into_ship"), visits);
        EXPECT_EQ(director()->getSceneCount(), 3u);
    }
    BY_ExitGame();
    runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hall);
}

TEST_F(EndToEndTest, ALinkClosedOnTheConnectScreenLeavesItThereAndGoSignsInAgain) {
    // The server closes once the player asked for the record, before any room.
    startServer("get_user_info#1 close 1000\n" + std::string(peers::FishingServer::builtInScript()));
    openGame();
    GameCenter* gc = GameCenter::getInstance();
    ASSERT_TRUE(waitFor([&] { return gc->m_offline; }));
    runFrames(5);
    EXPECT_EQ(director()->getRunningScene(), connectScene);
    EXPECT_EQ(gc->jobCount(), 0u);
    EXPECT_FALSE(gc->m_roomRequested);
    HelloWorld* screen = HelloWorld::current();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->getGoButton()->isVisible());

    screen->gofunc(nullptr);
    ASSERT_TRUE(waitFor([&] { return seatsAndFish(); }));
    EXPECT_EQ(server->countOf("auth"), 2u);
    EXPECT_EQ(SystemConst::getInstance()->getNetWorker()->socketsOpened(), 2);
    BY_ExitGame();
    runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hall);
}

TEST_F(EndToEndTest, ASecondGoTapWhileTheRoomIsPendingPushesOnePlayScene) {
    // The room answers come late, so the second tap signs in and asks for the room again meanwhile.
    startServer(
        "get_user_info send "
        R"({"type":"get_user_info","user_id":"u1","bullet":"5000","ship_number":"0"})"
        "\n"
        "into_ship after 300 "
        R"({"type":"into_ship","status":1,"scene":"1","user_id":"u1"})"
        "\n"
        "into_ship#2 after 400 "
        R"({"type":"marker"})"
        "\n");
    std::vector<std::string> received;
    NetWorkWorker::traceHook() = [&](const std::string& dir, const std::string& text) {
        if (dir == "recv") received.push_back(text);
    };
    openGame();
    GameCenter* gc = GameCenter::getInstance();
    ASSERT_TRUE(waitFor([&] { return server->countOf("into_ship") == 1; }));
    ASSERT_EQ(playScene(), nullptr);
    HelloWorld::current()->gofunc(nullptr);
    ASSERT_TRUE(waitFor([&] { return server->countOf("into_ship") == 2; }));
    ASSERT_TRUE(waitFor([&] { return !received.empty() && received.back() == R"({"type":"marker"})"; }));
    runFrames(3);
    EXPECT_EQ(
        std::count_if(received.begin(), received.end(),
                      [](const std::string& t) { return t.find("\"into_ship\"") != std::string::npos; }),
        2);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(director()->getSceneCount(), 3u);
    EXPECT_EQ(gc->m_playScene, playScene());
    EXPECT_EQ(server->countOf("auth"), 2u);
    BY_ExitGame();
    runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hall);
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(EndToEndTest, ARefusedLinkOnTheConnectScreenShowsTipElevenAndGoReconnects) {
    setServerAddress("ws://127.0.0.1:1/fishing");
    openGame();
    ASSERT_TRUE(waitFor([&] {
        HelloWorld* s = HelloWorld::current();
        return s && s->getTipsLayer()->isVisible();
    }));
    HelloWorld* screen = HelloWorld::current();
    EXPECT_EQ(screen->getTipsLayer()->getTip(), 11);
    EXPECT_TRUE(screen->getGoButton()->isVisible());

    // The go button opens the link again: a second try, a second error, the tip again.
    screen->getTipsLayer()->setVisible(false);
    screen->gofunc(nullptr);
    NetWorkWorker* worker = SystemConst::getInstance()->getNetWorker();
    EXPECT_EQ(worker->socketsOpened(), 2);
    ASSERT_TRUE(waitFor([&] { return screen->getTipsLayer()->isVisible(); }));
    EXPECT_EQ(screen->getTipsLayer()->getTip(), 11);
    EXPECT_FALSE(worker->isConnected());
    BY_ExitGame();
    runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hall);
    EXPECT_FALSE(BY_InScene());
}

TEST_F(EndToEndTest, APlayedRoomShowsSeatsShotsRewardsAndTheDDSceneAndLeavesTheSpaceEmpty) {
    std::ifstream in(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/fishing_play.txt");
    // The room's timed lines go one at a time, each once the last one's effect is seen, so a seat that
    // joins and leaves is seen in between however slowly the frames come.
    startServer(std::string(std::istreambuf_iterator<char>(in), {}), false, true);
    const auto sendNext = [&](const char* type) {
        std::string text;
        return waitFor([&] { return !(text = server->sendNextTimed()).empty(); }) &&
               peers::FishingServer::typeOf(text) == type;
    };
    openGame();
    GameCenter* gc = GameCenter::getInstance();
    ASSERT_TRUE(sendNext("refresh_dragon"));
    ASSERT_TRUE(waitFor([&] { return seatsAndFish() && gc->m_fishLayer->liveCount() == 3; }));
    SystemConst* sc = SystemConst::getInstance();
    // Seat 2 joins and fires (its bullet flies in the touch layer), then leaves.
    ASSERT_TRUE(sendNext("other_into_own_ship"));
    ASSERT_TRUE(waitFor([&] { return gc->m_seats[2]->userId == "u3"; }));
    EXPECT_TRUE(gc->m_seats[2]->infoBox->isVisible());
    EXPECT_EQ(gc->m_seats[2]->vipBox->getName(), "cat");
    auto otherBullet = [&] {
        for (eng::Node* child : sc->m_touchLayer->getChildren())
            if (auto* b = dynamic_cast<Bullet*>(child); b && b->bulletId() == "b-u3-1") return b;
        return static_cast<Bullet*>(nullptr);
    };
    ASSERT_TRUE(sendNext("other_shoot_own_ship"));
    ASSERT_TRUE(waitFor([&] { return otherBullet() != nullptr; }));
    EXPECT_FALSE(otherBullet()->isMine());
    ASSERT_TRUE(sendNext("other_left_own_ship"));
    ASSERT_TRUE(waitFor([&] { return gc->m_seats[2]->userId.empty(); }));
    EXPECT_FALSE(gc->m_seats[2]->infoBox->isVisible());
    ASSERT_TRUE(sendNext("chat"));
    // The DD scene's draw and its end.
    ASSERT_TRUE(sendNext("dd_step1"));
    ASSERT_TRUE(waitFor([&] { return COMMON::getStrValue(gc->m_ddPrize, "user_id") == "u2"; }));
    ASSERT_TRUE(sendNext("dd_end"));
    ASSERT_TRUE(waitFor([&] { return gc->m_sceneState == 0 || gc->m_sceneState == -1; }));
    // A tap fires: the first shot brings the bullet record with the luck halo and an exchange answer.
    eng::TouchInjector::tap({225, 400});
    ASSERT_TRUE(waitFor([&] { return server->countOf("shoot") >= 1; }));
    ASSERT_TRUE(waitFor([&] { return COMMON::getStrValue(gc->m_roomSettings, "plat_coin") == "990"; }));
    EXPECT_TRUE(gc->m_seats[0]->seatBox->isLuckShown());
    // Two hits: f2 for 100, then f3 for 5000 with the big coin, seven coins and a dragon token.
    gc->setPlayerBullet(5000);
    POSTOFFICE::Send_Hit("f2", "b1", {0, 0});
    ASSERT_TRUE(waitFor([&] { return gc->playerBullet() == 5100; }));
    EXPECT_EQ(gc->m_effectLayer->lastReward().label, ":100");
    EXPECT_EQ(gc->m_effectLayer->lastReward().coins, 2);
    POSTOFFICE::Send_Hit("f3", "b2", {0, 0});
    ASSERT_TRUE(waitFor([&] { return gc->playerBullet() == 10100; }));
    EXPECT_EQ(gc->m_effectLayer->lastReward().coins, 7);
    ASSERT_NE(gc->m_effectLayer->bigCoinLabel(), nullptr);
    EXPECT_EQ(gc->m_effectLayer->bigCoinLabel()->getString(), ":5000");
    EXPECT_EQ(gc->m_seats[0]->ex, 1);
    // Leaving empties the space: every object took its body out before it went.
    std::weak_ptr<cpSpace> space = sc->playSpace();
    ASSERT_FALSE(space.expired());
    BY_ExitGame();
    runFrames(3);
    EXPECT_EQ(director()->getRunningScene(), hall);
    EXPECT_TRUE(space.expired());
    EXPECT_EQ(Pool::getInstance()->keyCount(), 0u);
}

TEST_F(EndToEndTest, LeavingTwiceInOneFrameReturnsToTheHallOnce) {
    // Every pair of ways out in one frame: the game's exit, the lost link's way back, the connect
    // screen's return button. The hall stays, the app runs on.
    using Exit = std::function<void()>;
    const Exit exitGame = [] { BY_ExitGame(); };
    const Exit lostLink = [] {
        NetWorkWorker::postMessage(R"({"jobType":"Offline"})"), MessageLayer::drainJobs();
    };
    const Exit returnButton = [] {
        if (HelloWorld* screen = HelloWorld::current()) screen->getReturnButton()->activate();
    };
    const struct {
        const char* name;
        Exit first, second;
    } cases[] = {{"exit, exit", exitGame, exitGame},
                 {"lost link, exit", lostLink, exitGame},
                 {"exit, lost link", exitGame, lostLink},
                 {"return button, exit", returnButton, exitGame},
                 {"exit, return button", exitGame, returnButton}};
    startServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openGame();
        ASSERT_TRUE(waitFor([&] { return seatsAndFish(); }));
        const size_t below = director()->getSceneCount() - 2;
        c.first();
        c.second();
        runFrames(2);
        EXPECT_FALSE(director()->isEnded());
        EXPECT_EQ(director()->getRunningScene(), hall);
        EXPECT_EQ(director()->getSceneCount(), below);
        EXPECT_FALSE(BY_InScene());
        ASSERT_TRUE(waitFor([&] { return server->openCount() == 0; }));
    }
}

// The room of the two-visit test: betting is open, the first room brings the last results (the
// treasure game's button, where the settings show it), the first bet of the run is refused and none
// is answered after it.
constexpr const char* kBettingRoom =
    "get_user_info send "
    R"({"type":"get_user_info","user_id":"u1","bullet":"5000","ship_number":"0","use_bullet":"0"})"
    "\n"
    "into_ship send "
    R"({"type":"into_ship","status":1,"scene":"1","plat_coin":"1000","cb_status":"2","cb_seq":"2","user_id":"u1"})"
    "\n"
    "into_ship send "
    R"({"type":"get_users_from_ship","bullet1":"5000","ship_number1":"0","user_id1":"u1","user_name1":"me",)"
    R"("bullet2":"3000","ship_number2":"1","user_id2":"u2","user_name2":"bob"})"
    "\n"
    "into_ship after 300 "
    R"({"type":"refresh_dragon","scene":"1","types":"r1,r2","ids":"f1,f2"})"
    "\n"
    "into_ship#1 after 200 "
    R"({"type":"cb_last_open","result":"3,1"})"
    "\n"
    "cb_bet#1 send "
    R"({"type":"cb_bet","status":-1})"
    "\n";

TEST_F(EndToEndTest, EveryWayOutEndsTheVisitSoTheNextOneShootsAndBetsLikeTheFirst) {
    // Each way out is taken with the treasure panel open, a refused bet counted and a second bet
    // waiting for its answer; the next visit then starts from the first visit's state.
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    const auto toHall = [&] {
        runFrames(2);
        ASSERT_EQ(director()->getRunningScene(), hall);
        openGame();
    };
    const struct {
        const char* name;
        std::function<void()> leave;  // and come back to a play scene's start
    } ways[] = {
        {"the game's exit",
         [&] {
             UILayer::doExitGame();
             toHall();
         }},
        {"the hall's lost link",
         [&] {
             BY_ExitGame();
             toHall();
         }},
        {"the fishing link lost",
         [&] {
             server->closeAll(1000);
             ASSERT_TRUE(waitFor([&] { return director()->getRunningScene() == connectScene; }));
             HelloWorld::current()->getTipsLayer()->onButton();
         }},
        {"tip 5",
         [&] {
             gc->showTips(5);
             ASSERT_NE(gc->m_tipsLayer, nullptr);
             gc->m_tipsLayer->onButton();
         }},
        {"the play scene's exit",
         [&] {
             director()->popScene();
             ASSERT_TRUE(waitFor([&] { return director()->getRunningScene() == connectScene; }));
             HelloWorld::current()->gofunc(nullptr);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        startServer(kBettingRoom);
        openGame();
        sc->m_setting.guessBox = true;  // the first visit shows the treasure game's button
        for (int visit = 1; visit <= 2; ++visit) {
            SCOPED_TRACE(visit);
            ASSERT_TRUE(waitFor([&] { return seatsAndFish() && sc->m_mainUserBox; }));
            // As at the first visit's start.
            EXPECT_EQ(sc->m_refusedBets, 0);
            EXPECT_TRUE(sc->m_treasureBetAnswered);
            EXPECT_FALSE(sc->m_treasurePanelOpen);
            EXPECT_FALSE(sc->m_treasurePanelActive);
            EXPECT_EQ(gc->m_treasurePanel, nullptr);
            // The treasure game's button only where this visit's room brought it.
            if (visit == 2) EXPECT_FALSE(sc->m_guessButtonOnScreen);
            // A tap shoots.
            const size_t shots = server->countOf("shoot");
            eng::TouchInjector::tap({225, 400});
            ASSERT_TRUE(waitFor([&] { return server->countOf("shoot") == shots + 1; }));
            // The treasure panel opens and takes a bet.
            gc->showGTLayer(1);
            guessTreasureLayer* panel = gc->m_treasurePanel;
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_TRUE(sc->m_treasurePanelOpen);
            const size_t bets = server->countOf("cb_bet");
            panel->menuButton3Callback(nullptr);
            ASSERT_TRUE(waitFor([&] { return server->countOf("cb_bet") == bets + 1; }));
            if (visit == 1) {
                // Refused (the count is kept to absorb its echo), then a bet the server never answers.
                ASSERT_TRUE(waitFor([&] { return sc->m_refusedBets == 1; }));
                ASSERT_NE(gc->m_tipsLayer, nullptr);
                gc->m_tipsLayer->onButton();
                panel->menuButton3Callback(nullptr);
                ASSERT_TRUE(waitFor([&] { return server->countOf("cb_bet") == bets + 2; }));
                EXPECT_FALSE(sc->m_treasureBetAnswered);
                ASSERT_TRUE(waitFor([&] { return sc->m_guessButtonOnScreen; }));
                way.leave();
            }
        }
        BY_ExitGame();
        runFrames(2);
        EXPECT_EQ(director()->getRunningScene(), hall);
        ASSERT_TRUE(waitFor([&] { return server->openCount() == 0; }));
    }
}

TEST_F(EndToEndTest, TheReturnButtonLeavesTheConnectScreenForTheHall) {
    startServer("get_user_info send {\"type\":\"marker\"}\n");
    openGame();
    ASSERT_TRUE(waitFor([&] { return server->countOf("get_user_info") == 1; }));
    HelloWorld::current()->getReturnButton()->activate();
    runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hall);
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 0u);
    ASSERT_TRUE(waitFor([&] { return server->openCount() == 0; }));
    runFrames(10);
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 0u);
}

TEST_F(EndToEndTest, WssLinksPlayTheSameRoad) {
    startServer("", true);
    ASSERT_EQ(serverAddress.rfind("wss://", 0), 0u);
    openGame();
    ASSERT_TRUE(waitFor([&] { return seatsAndFish(); }));
    BY_ExitGame();
    runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hall);
}

TEST_F(EndToEndTest, TheFirstSceneInitialisesOnceAndAlwaysComesFresh) {
    startServer();
    openGame();
    EXPECT_FLOAT_EQ(SystemConst::getInstance()->m_scaleX, 0.625f);
    NetWorkWorker* first = SystemConst::getInstance()->getNetWorker();
    SystemConst::getInstance()->m_scaleX = 2.f;
    eng::Scene* again = BY_GetBaseScene();
    EXPECT_NE(again, connectScene);
    EXPECT_NE(SystemConst::getInstance()->getNetWorker(), first);
    EXPECT_FLOAT_EQ(SystemConst::getInstance()->m_scaleX, 2.f);  // BY_Init ran once
    EXPECT_EQ(SystemConst::getInstance()->m_setting.server, serverAddress);
}

}  // namespace
}  // namespace fishing::test
