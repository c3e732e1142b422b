// The big wheel's bets as they leave the room (server area ids, amounts, bet unit and round index;
// nothing without a pending amount) and the rooms' tutorial: opened on entering while the room's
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
#include "support/LinkCapture.h"
#include "ui/NewGuide.h"
#include "ui/NodeHelper.h"

namespace {

class BigWheelBetTest : public linktest::LinkCaptureFixture {};

TEST_F(BigWheelBetTest, LocalPositionsMapToTheServersWheelAreas) {
    const int expected[7] = {5, 6, 1, 2, 4, 3, 8};
    for (int local = 0; local < 7; ++local)
        EXPECT_EQ(BigWheelScene::getServerWheelIndex(local), expected[local]);
    EXPECT_EQ(BigWheelScene::getServerWheelIndex(-1), -1);
    EXPECT_EQ(BigWheelScene::getServerWheelIndex(7), -1);
}

TEST_F(BigWheelBetTest, PendingAreasGoOutInOneRequestWithTheirServerIdsUnitAndRound) {
    BigWheelScene* room = BigWheelScene::create();
    ASSERT_NE(room, nullptr);
    room->retain();
    room->setBetUnit(3);
    room->setRoundIndex(77001);
    room->addPendingBet(0, 10);
    room->addPendingBet(4, 2);
    room->addPendingBet(4, 3);
    room->addPendingBet(6, 1);
    room->sendBets();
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
    EXPECT_EQ(room->getPendingBet(4), 0);

    // Everything went out: the next send has nothing to say.
    room->sendBets();
    EXPECT_TRUE(sentPackets().empty());
    room->release();
}

TEST_F(BigWheelBetTest, TheEnterMessageGivesTheRoundIndexAndALastBetUnitOtherThanZero) {
    for (uint8_t lastUnit : {uint8_t{0}, uint8_t{4}}) {
        CSProto::CMD_LOTTERY_ENTERSC enter{};
        enter.round.roundId = 9001;
        enter.lastBetUnit = lastUnit;
        BigWheelScene* room = BigWheelScene::create();
        room->retain();
        room->setBetUnit(2);
        ASSERT_TRUE(room->initEnterMsg(enter));
        EXPECT_FALSE(room->initEnterMsg(enter));  // once only
        EXPECT_EQ(room->getRoundIndex(), 9001u);
        EXPECT_EQ(room->getBetUnit(), lastUnit == 0 ? 2 : lastUnit);
        room->release();
    }
}

TEST_F(BigWheelBetTest, NothingIsSentWhenNoAreaHasAPendingAmount) {
    BigWheelScene* room = BigWheelScene::create();
    room->retain();
    room->addPendingBet(2, 0);
    room->sendBets();
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_EQ(MsgHelper::getSequence(), 0u);
    room->release();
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
    }
    void TearDown() override {
        DataManager::getInstance()->setAccUniqKey("");
        LinkCaptureFixture::TearDown();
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
        // The stand-ins carry their buttons in "Panel_bet", the real rooms in their layout's
        // "Panel_betbuttons".
        eng::Node* panel = room->getChildByName("Panel_bet");
        if (!panel) panel = NodeHelper::GetChildByNameRecursion(room, "Panel_betbuttons");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(guide->getCanClickBtn().size(), panel->getChildrenCount());
        ASSERT_FALSE(guide->getCanClickBtnOt().empty());
        EXPECT_EQ(guide->getCanClickBtnOt()[0]->getName(), "Button_back");
        // The big wheel has no recharge button; the other rooms pass it through too.
        EXPECT_EQ(guide->getCanClickBtnOt().size(), step == 2 ? 1u : 2u);
        EXPECT_GT(guide->getHintPositionY(), panel->getPositionY());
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
    EXPECT_EQ(enter(HBullFightScene::create()), nullptr);
}

}  // namespace
