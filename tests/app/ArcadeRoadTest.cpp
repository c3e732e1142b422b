// The reel slot and the golden miner end to end: the app as start-up wires it against the test
// gateway on loopback playing the games' script files. The reel slot's card opens the room chooser,
// room 1201's warp brings the enter data, one spin goes out as 2001 and stops on the server's
// stops, and the quit box leads back to the hall; a refused spin ends at once in the error toast. The
// golden miner's card opens its room list, room 901's warp lays out the items, one grab goes out
// as 1903 and the round's end shows the balance panel, whose button leads back to the hall.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RoadFixture.h"
#include "core/DataManager.h"
#include "core/GameText.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/TableDialogs.h"
#include "games/table/TableScenes.h"
#include "lobby/HallScene.h"
#include "peers/TestGateway.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

using Ctl = CReelSlotController;

class ArcadeRoadTest : public RoadFixture {
protected:
    // A login, the room's warp answered with the game, later warps with the hall, then `rest`.
    void startAndLogin(const char* enterScript, const std::string& rest) {
        const std::string scripts = std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/";
        const std::string folder = dir_ + "scripts/";
        std::filesystem::create_directories(folder);
        for (const char* f :
             {"reelslot_enter.txt", "reelslot_spin.txt", "miner_enter.txt", "miner_round.txt"})
            std::filesystem::copy_file(scripts + f, folder + f);
        std::ifstream road(scripts + "table_road.txt");
        std::string text((std::istreambuf_iterator<char>(road)), std::istreambuf_iterator<char>());
        const size_t more = text.find("# More games");
        ASSERT_NE(more, std::string::npos);
        text = text.substr(0, more) + "include \"" + enterScript +
               "\"\n\non 204\n  send 204: i16 1 i16 0 text \"\"\n\n" + rest;
        std::ofstream(folder + "road.txt") << text;
        startApp();
        loginWith(folder + "road.txt");
    }
    static bool waitFor(const std::function<bool()>& pred) {
        return RoadFixture::waitFor(pred, 200000, 1.f / 60.f);
    }
    static eng::Scene* scene() { return eng::Director::getInstance()->getRunningScene(); }
    static ReelSlotScene* slot() { return dynamic_cast<ReelSlotScene*>(scene()); }
    static GoldenMinerScene* miner() { return dynamic_cast<GoldenMinerScene*>(scene()); }
    static eng::ui::Widget* startButton() {
        eng::Node* panel = Ctl::GetInstance()->Find("Panel_startbutton");
        return dynamic_cast<eng::ui::Widget*>(panel ? panel->getChildByName("Button_start") : nullptr);
    }

    // From the hall through the room chooser into room 1201, waiting for the first round.
    void toReelSlot() {
        HallScene* hall = HallScene::GetCurInstance();
        ASSERT_NE(hall, nullptr);
        hall->openScene(1200);
        auto* chooser = dynamic_cast<MsgBoxUI*>(scene()->getChildByTag(MsgBoxUI::kSceneSelectTag));
        ASSERT_NE(chooser, nullptr);
        auto* room = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByTagRecursion(chooser, 1201));
        ASSERT_NE(room, nullptr);
        EXPECT_NE(NodeHelper::GetChildByTagRecursion(chooser, 1202), nullptr);
        ASSERT_TRUE(eng::ui::simulateClick(room));
        ASSERT_TRUE(waitFor([] { return slot() != nullptr; })) << "the reel slot never came";
        ASSERT_TRUE(waitFor([] { return Ctl::GetInstance()->GetGameState() == Ctl::NextRound; }));
        EXPECT_TRUE(CReelSlotDataManager::GetInstance()->IsNormalMap());
        EXPECT_EQ(CReelSlotDataManager::GetInstance()->GetData(CReelSlotDataManager::TableId), 9);
    }
};

TEST_F(ArcadeRoadTest, ASpinOfTheReelSlotStopsOnTheServersStopsAndTheQuitBoxLeadsBackToTheHall) {
    startAndLogin("reelslot_enter.txt", "include \"reelslot_spin.txt\"\n");
    toReelSlot();
    const long long coins = DataManager::getInstance()->getCoin();
    ASSERT_TRUE(eng::ui::simulateClick(startButton()));
    ASSERT_TRUE(waitFor([this] { return countOf(2001) == 1; }));
    const auto spin = requestsOf(2001).front();
    ASSERT_EQ(spin.body.size(), 6u);
    EXPECT_EQ(static_cast<uint8_t>(spin.body[0]), 0);   // not free
    EXPECT_EQ(static_cast<uint8_t>(spin.body[1]), 25);  // lines
    const int bet = (static_cast<uint8_t>(spin.body[4]) << 8) | static_cast<uint8_t>(spin.body[5]);
    EXPECT_EQ(bet, 5000);  // 12345678 coins fall in the top range
    EXPECT_EQ(DataManager::getInstance()->getCoin(), coins - 25 * 5000);
    ASSERT_TRUE(waitFor([] { return Ctl::GetInstance()->GetGameState() == Ctl::ShowResult; }));
    const float h = static_cast<float>(CReelSlotConfig::GetInstance()->GetRollerItemHeight());
    const int stops[] = {3, 7, 1, 0, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(Ctl::GetInstance()->GetReelWidget(i)->getPositionY(), -stops[i] * h);
    ASSERT_TRUE(waitFor([] { return Ctl::GetInstance()->GetGameState() == Ctl::NextRound; }));
    Ctl::GetInstance()->OnExitGame(false);
    MsgBoxUI* box = nullptr;
    for (eng::Node* child : scene()->getChildren())
        if (auto* b = dynamic_cast<MsgBoxUI*>(child); b && b->getTag() == MsgBoxUI::kExitTag) box = b;
    ASSERT_NE(box, nullptr);
    box->pressButton(MsgBoxUI::kOk);
    ASSERT_TRUE(waitFor([] { return runningTag() == SceneTag::kHall; }));
}

TEST_F(ArcadeRoadTest, ARefusedSpinEndsAtOnceInTheErrorToastWithItsStakeGivenBack) {
    startAndLogin(
        "reelslot_enter.txt",
        "on 2001\n  send 2001: i32 9 u8 0 u8 0 i32 0 u16 0 i32 0 i64 0 i64 0 i64 0 u8 0 u8 0 u16 0 i32 0\n");
    toReelSlot();
    const long long coins = DataManager::getInstance()->getCoin();
    ASSERT_TRUE(eng::ui::simulateClick(startButton()));
    ASSERT_TRUE(waitFor([this] { return countOf(2001) == 1; }));
    ASSERT_TRUE(waitFor([] { return Ctl::GetInstance()->GetGameState() == Ctl::NextRound; }));
    EXPECT_FALSE(CReelSlotDataManager::GetInstance()->IsPlayRequestRespose());
    EXPECT_EQ(ToastUI::getInstance()->getShownText(),
              GameText::getInstance()->getText("reelslot_gameplay_error"));
    EXPECT_EQ(DataManager::getInstance()->getCoin(), coins);
    // The reels of the refused spin give up ten seconds after their run, changing nothing.
    ASSERT_TRUE(waitFor([] { return Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped; }));
    EXPECT_EQ(Ctl::GetInstance()->GetGameState(), Ctl::NextRound);
    EXPECT_TRUE(startButton()->isVisible());
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_EQ(countOf(2001), 1);
}

TEST_F(ArcadeRoadTest, AGoldenMinerRoundLaysOutItsItemsGrabsOnceAndEndsOnTheBalancePanel) {
    startAndLogin("miner_enter.txt", "include \"miner_round.txt\"\n");
    HallScene* hall = HallScene::GetCurInstance();
    ASSERT_NE(hall, nullptr);
    hall->openScene(900);
    auto* list = dynamic_cast<GoldenMinerSessionUI*>(hall->getChildByName("GoldenMinerSessionUi"));
    ASSERT_NE(list, nullptr);
    auto* room = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByTagRecursion(list, 901));
    ASSERT_TRUE(eng::ui::simulateClick(room));
    ASSERT_TRUE(waitFor([] { return miner() != nullptr; })) << "the golden miner never came";
    GoldenMinerScene* m = miner();
    EXPECT_EQ(m->getItemField()->getChildrenCount(), 2u);
    EXPECT_EQ(m->getGrabsLeft(), 1);
    EXPECT_TRUE(m->findNode("Panel_gamestart")->isVisible());
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(m->findNode("gamestart"))));
    ASSERT_TRUE(m->getRope()->getActionByTag(GoldenMinerScene::kSwingTag) != nullptr);
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(m->findNode("Panel_toucharea"))));
    EXPECT_TRUE(m->isGrabbing());
    ASSERT_TRUE(waitFor([this] { return countOf(1903) == 1; }));
    ASSERT_TRUE(waitFor([m] { return m->findNode("Panel_balance")->isVisible(); }));
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(m->findNode("Label_rewardcoin"))->getString(), "300");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(m->findNode("Label_integration"))->getString(), "100");
    EXPECT_EQ(m->getGrabsLeft(), 0);
    EXPECT_FALSE(m->findNode("Panel_hud")->isVisible());
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(m->findNode("Button_backtohall"))));
    ASSERT_TRUE(waitFor([] { return runningTag() == SceneTag::kHall; }));
}

}  // namespace
