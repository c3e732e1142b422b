// A hand at the three-card table end to end: the app as start-up wires it against the test gateway
// on loopback playing the table's script files. From the hall the table's card opens the room list,
// a room's warp brings the table's enter data, the hand is dealt, and the player either calls (sent
// as 1511) and sees the result, or folds; either way the table comes back to the next hand's ready
// state and the exit frame leads back to the hall.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "RoadFixture.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "engine/Director.h"
#include "games/table/TableDialogs.h"
#include "games/table/ThreeCardsScene.h"
#include "lobby/HallScene.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "ui/LoadingUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

class TableRoadTest : public RoadFixture {
protected:
    // A login, the room's warp answered with the table, later warps with the hall, and the hand.
    void startAndLogin() {
        const std::string scripts = std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/";
        const std::string folder = dir_ + "scripts/";
        std::filesystem::create_directories(folder);
        for (const char* f : {"table_enter.txt", "table_hand.txt"})
            std::filesystem::copy_file(scripts + f, folder + f);
        std::ifstream road(scripts + "table_road.txt");
        std::string text((std::istreambuf_iterator<char>(road)), std::istreambuf_iterator<char>());
        // No fishing hall here: the more-games warp is not asked for.
        const std::string more =
            "# More games: the hall's map again.\non 204\n  send 204: i16 1 i16 0 text \"\"\n";
        ASSERT_NE(text.find(more), std::string::npos);
        text.erase(text.find(more), more.size());
        std::ofstream(folder + "road.txt") << text;

        startApp();
        loginWith(folder + "road.txt");
    }

    // Frames of 1/60 s until pred holds.
    static bool waitFor(const std::function<bool()>& pred) {
        return RoadFixture::waitFor(pred, 200000, 1.f / 60.f);
    }
    static ThreeCardsScene* table() {
        return dynamic_cast<ThreeCardsScene*>(eng::Director::getInstance()->getRunningScene());
    }
    static bool press(eng::ui::Widget* button) {
        return button && NodeHelper::IsShow(button) && button->isTouchEnabled() &&
               eng::ui::simulateClick(button);
    }

    // From the hall through the room list to a dealt hand with the player on turn.
    void toDealtHand() {
        HallScene* hall = HallScene::GetCurInstance();
        ASSERT_NE(hall, nullptr);
        hall->openScene(700);
        auto* list = dynamic_cast<ThreeCardsSessionUI*>(hall->getChildByName("CardSessionUi"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getLocalZOrder(), 100);
        list->pressRoom(701);
        ASSERT_TRUE(waitFor([] { return table() != nullptr; })) << "the table never came";
        ThreeCardsScene* t = table();
        ASSERT_TRUE(waitFor([t] { return t->getStatus() == ThreeCardsScene::kNotReady; }));
        EXPECT_EQ(t->getTableId(), 42);
        EXPECT_EQ(t->getSelfSeat(), 3);
        EXPECT_EQ(t->getPlayers().size(), 2u);
        ASSERT_TRUE(press(t->getButton(9)));
        ASSERT_TRUE(waitFor([t] { return t->getPhase() == 4 && t->isHandRunning(); }));
        EXPECT_EQ(t->getActiveSeat(), 3);
        EXPECT_TRUE(t->isOwnTimerShown());
        EXPECT_EQ(t->getPotTotal(), 300);
    }
};

TEST_F(TableRoadTest, AHandWithALookAndACallEndsInTheResultAndTheNextHandsReadyState) {
    startAndLogin();
    toDealtHand();
    ThreeCardsScene* t = table();
    ASSERT_TRUE(press(t->getButton(4)));
    ASSERT_TRUE(waitFor([t] { return (t->getSelfFlags() & zjh::kLooked) != 0; }));
    std::vector<CardUI*> cards = t->getOwnCards();
    ASSERT_EQ(cards.size(), 3u);
    ASSERT_TRUE(press(t->getButton(2)));
    ASSERT_TRUE(waitFor([this] { return countOf(1511) == 1; }));
    const auto& call = gateway_.received();
    bool sawCall = false;
    for (const auto& r : call)
        if (r.gameCmd == 1511) sawCall = true;
    EXPECT_TRUE(sawCall);
    ASSERT_TRUE(waitFor([t] { return t->isBalanceShown(); })) << "no result panel";
    EXPECT_EQ(t->getBalanceOrder(), (std::vector<std::string>{"玩家一", "对手甲", "对手乙"}));
    EXPECT_TRUE(t->findNode("Panel_win")->isVisible());
    for (CardUI* card : cards) EXPECT_NE(card->getCardByte(), 0);
    // The panel stays 5 s, the pot flies to the player, the table resets to the next hand's state.
    ASSERT_TRUE(
        waitFor([t] { return !t->isBalanceShown() && !t->isHandRunning() && t->getPotTotal() == 0; }));
    EXPECT_EQ(t->getStatus(), ThreeCardsScene::kNotReady);
    EXPECT_TRUE(t->getButton(9)->isVisible());
    EXPECT_EQ(t->getPhase(), 2);
    // The exit frame: not playing, so the hall button leaves at once.
    ASSERT_TRUE(press(dynamic_cast<eng::ui::Widget*>(t->findNode("Button_zjh_exit"))));
    ASSERT_TRUE(press(dynamic_cast<eng::ui::Widget*>(
        NodeHelper::GetChildByNameRecursion(t->findNode("Panel_exit_1"), "Button_exit_hall"))));
    ASSERT_TRUE(waitFor([] { return runningTag() == SceneTag::kHall; }));
}

TEST_F(TableRoadTest, AFoldEndsTheHandForThePlayerWithTheFailPanel) {
    startAndLogin();
    toDealtHand();
    ThreeCardsScene* t = table();
    // Playing and not folded: leaving asks a second time.
    t->showExitFrame();
    eng::Node* frame = t->findNode("Panel_exit_1");
    ASSERT_TRUE(press(
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(frame, "Button_exit_hall"))));
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(frame, "Image_exit_frame_2_2")->isVisible());
    ASSERT_TRUE(press(dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(
        NodeHelper::GetChildByNameRecursion(frame, "Image_exit_frame_2_2"), "Button_exit_cancel"))));
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(press(t->getButton(6)));
    EXPECT_TRUE(t->isFoldPending());
    // The fold, the result and the player's next state may all come in one frame.
    ASSERT_TRUE(waitFor([t] { return t->isBalanceShown(); }));
    EXPECT_TRUE(t->findNode("Panel_fail")->isVisible());
    eng::Node* ownRow = t->findNode("Panel_items")->getChildren()[0];
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(ownRow, "Image_itemdiscard")->isVisible());
    EXPECT_EQ(t->getBalanceOrder(), (std::vector<std::string>{"玩家一", "对手甲"}));
    // The result ended the hand: no action is taken while the panel shows.
    EXPECT_FALSE(t->isHandRunning());
    // The table resets when the pot has flown after the panel: the fold hold is cleared then.
    ASSERT_TRUE(waitFor([t] { return !t->isBalanceShown() && !t->isFoldPending(); }));
    EXPECT_EQ(t->getStatus(), ThreeCardsScene::kNotReady);
    EXPECT_EQ(t->getPotTotal(), 0);
    EXPECT_EQ(countOf(1511), 0);
    EXPECT_EQ(countOf(1513), 1);
}

}  // namespace
