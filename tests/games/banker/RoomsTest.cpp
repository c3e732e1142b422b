// The big wheel's bets as they leave the room (server area ids, unit counts, bet unit and round id;
// nothing without units) and the rooms' tutorial: opened on entering while the room's
// step bit is not stored for the account.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "games/banker/BankerScenes.h"
#include "games/banker/RoomPorts.h"
#include "support/LinkCapture.h"
#include "ui/NewGuide.h"
#include "ui/NodeHelper.h"

namespace {

class BigWheelBetTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        for (const char* f : {BigWheelScene::kLayoutFile, "config/WindmillBetUnit.csv",
                              "config/WindmillBetUpperLimit.csv", "config/String_new.csv"})
            copyBundled(f);
        banker::wheelRequests() = {};
        banker::playerFacts() = {};
        banker::playerFacts().coins = [] { return 10000000LL; };
        banker::playerFacts().vipLevel = [] { return 3; };
        registerBigWheelScene();
    }
    void TearDown() override {
        banker::wheelRequests() = {};
        banker::playerFacts() = {};
        LinkCaptureFixture::TearDown();
    }
    // A room betting on round 77001 with 30 s left.
    static BigWheelScene* betting(uint8_t lastUnit = 0) {
        CSProto::CMD_LOTTERY_ENTERSC enter{};
        enter.round.roundId = 77001;
        enter.round.status = 1;
        enter.round.countdown = 30;
        enter.lastBetUnit = lastUnit;
        BigWheelScene* room = BigWheelScene::create();
        if (!room) return nullptr;
        room->initEnterMsg(enter);
        director()->runWithScene(room);
        runFrames(1, 0.f);
        return room;
    }
};

TEST_F(BigWheelBetTest, LocalPositionsMapToTheServersWheelAreas) {
    const int expected[7] = {5, 6, 1, 2, 4, 3, 8};
    for (int local = 0; local < 7; ++local)
        EXPECT_EQ(BigWheelScene::getServerWheelIndex(local), expected[local]);
    EXPECT_EQ(BigWheelScene::getServerWheelIndex(-1), -1);
    EXPECT_EQ(BigWheelScene::getServerWheelIndex(7), -1);
}

TEST_F(BigWheelBetTest, TapsGoOutInOneRequestWithTheirServerIdsUnitAndRound) {
    BigWheelScene* room = betting(3);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->getStatus(), BigWheelScene::kBetting);
    sentPackets();
    // The board as a whole in one request.
    for (int i = 0; i < 10; ++i) room->addBetCoin(1, 0, false);
    room->addBetCoin(2, 4, false);
    room->addBetCoin(3, 4, false);
    room->addBetCoin(1, 6, false);
    room->updateBetSum(true);
    runSeconds(5);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 600);
    const auto& body = sent[0]->Body<CSProto::CMD_LOTTERY_BET_ONCS>();
    EXPECT_EQ(body.betUnit, 3);
    EXPECT_EQ(body.roundId, 77001u);
    ASSERT_EQ(body.bets.count, 3);
    EXPECT_EQ(body.bets.items[0].type, 5);
    EXPECT_EQ(body.bets.items[0].value, 10);
    EXPECT_EQ(body.bets.items[1].type, 4);
    EXPECT_EQ(body.bets.items[1].value, 5);
    EXPECT_EQ(body.bets.items[2].type, 8);
    EXPECT_EQ(body.bets.items[2].value, 1);
    // Nothing changed since: nothing more goes out.
    runSeconds(5);
    EXPECT_TRUE(sentPackets().empty());
}

TEST_F(BigWheelBetTest, TheEnterMessageGivesTheRoundIdAndALastBetUnitOtherThanZero) {
    for (uint8_t lastUnit : {uint8_t{0}, uint8_t{2}}) {
        director()->reset();
        BigWheelScene* room = betting(lastUnit);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->getRoundId(), 77001u);
        // Without a unit from the server, the first unit whose ceiling covers the coins.
        EXPECT_EQ(room->getBetUnit(), lastUnit == 0 ? 3 : lastUnit);
    }
}

TEST_F(BigWheelBetTest, NothingIsSentWhenNoAreaHasUnits) {
    BigWheelScene* room = betting();
    ASSERT_NE(room, nullptr);
    sentPackets();
    room->setBetCoin(0, 2, true);
    runSeconds(5);
    EXPECT_TRUE(sentPackets().empty());
}

class RoomTutorialTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        // The overlay's layout and the real rooms' layouts, as shipped.
        for (const char* file : {NewGuide::kLayoutFile, SharkScene::kLayoutFile, CarScene::kLayoutFile}) {
            std::ifstream layout(std::string(HC_RES_DIR) + "/" + file, std::ios::binary);
            writeFile(std::string("res/") + file,
                      std::string(std::istreambuf_iterator<char>(layout), std::istreambuf_iterator<char>()));
        }
        DataManager::getInstance()->setAccUniqKey("acct7");
        // The big wheel and the bull fight are real rooms on their shipped layouts.
        for (const char* f : {BigWheelScene::kLayoutFile, "config/WindmillBetUnit.csv",
                              "config/WindmillBetUpperLimit.csv", HBullFightScene::kLayoutFile})
            copyBundled(f);
    }
    void TearDown() override {
        DataManager::getInstance()->setAccUniqKey("");
        LinkCaptureFixture::TearDown();
    }
    // The panel of the room's bet buttons.
    static eng::Node* betPanel(eng::Scene* room) {
        if (auto* wheel = dynamic_cast<BigWheelScene*>(room))
            return wheel->betButton(0) ? wheel->betButton(0)->getParent() : nullptr;
        // The other rooms carry their buttons in their layout's "Panel_betbuttons".
        if (eng::Node* panel = room->getChildByName("Panel_bet")) return panel;
        return NodeHelper::GetChildByNameRecursion(room, "Panel_betbuttons");
    }
    static NewGuide* enter(eng::Scene* room) {
        director()->runWithScene(room);
        runFrames(1, 0.f);
        return dynamic_cast<NewGuide*>(room->getChildByTag(NewGuide::kTag));
    }
    static eng::Scene* make(int which) {
        switch (which) {
            case 2:
                return BigWheelScene::create();
            case 4:
                return SharkScene::create();
            default:
                return CarScene::create();
        }
    }
};

TEST_F(RoomTutorialTest, EachRoomOpensItsStepWithItsBetButtonsAndItsWayOut) {
    // The fruit machine's own tutorial is tested with the room.
    for (int step : {2, 4, 5}) {
        director()->reset();
        eng::Scene* room = make(step);
        NewGuide* guide = enter(room);
        ASSERT_NE(guide, nullptr) << step;
        EXPECT_EQ(guide->getStep(), step);
        eng::Node* panel = betPanel(room);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(guide->getCanClickBtn().size(), panel->getChildrenCount());
        ASSERT_FALSE(guide->getCanClickBtnOt().empty());
        EXPECT_EQ(guide->getCanClickBtnOt()[0]->getName(), "Button_back");
        // The big wheel has no recharge button; the other rooms pass it through too.
        EXPECT_EQ(guide->getCanClickBtnOt().size(), step == 2 ? 1u : 2u);
        // The hint stands over the bet buttons (the big wheel's in the buttons' own panel).
        EXPECT_GT(guide->getHintPositionY(),
                  step == 2 ? guide->getCanClickBtn()[0]->getPositionY() : panel->getPositionY());
    }
}

TEST_F(RoomTutorialTest, AStoredStepBitKeepsOnlyThatRoomsTutorialClosed) {
    // 8 is the shark room's bit (step 4).
    eng::UserDefault::getInstance().setIntegerForKey("acct7_iNewGuideSteps", 8);
    for (int step : {2, 4, 5}) {
        director()->reset();
        NewGuide* guide = enter(make(step));
        EXPECT_EQ(guide == nullptr, step == 4) << step;
    }
    // Another account has done nothing.
    DataManager::getInstance()->setAccUniqKey("acct8");
    director()->reset();
    EXPECT_NE(enter(make(4)), nullptr);
}

TEST_F(RoomTutorialTest, TheBullFightRoomHasNoTutorial) {
    HBullFightScene* bull = HBullFightScene::create();
    ASSERT_NE(bull, nullptr);
    EXPECT_EQ(enter(bull), nullptr);
}

}  // namespace
