// The reel slot's five reels on the fake clock: built from the configured strips into a small layout
// of their own, spun by the game flow and stopped on stops written into the store.
#include <gtest/gtest.h>

#include <cmath>

#include "core/DataManager.h"
#include "engine/FileUtils.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"

namespace {

using Data = CReelSlotDataManager;
using Ctl = CReelSlotController;
// Has to equal the rolleritem_height of 100 that build() writes: the range check and the expected
// rest positions multiply by it.
constexpr float kH = 100.f;

// A test calls build(), moves the controller to Running, writes the stops and steps frames by
// hand. The controller, the store and the configuration are singletons that outlive the test, so
// what a test leaves in them has to be undone in TearDown().
class ReelSlotReelsTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        DataManager::getInstance()->setCoin(1000000);
        Data::GetInstance()->ResetDataManger();
        Data::GetInstance()->SetData(Data::MapId, 1201);
    }
    void TearDown() override {
        // The controller is told before the root is released, while the widgets still exist. Tests
        // that tear down inside a loop leave root_ null, so this call can also get a null root.
        Ctl::GetInstance()->OnSceneDestroyed(root_);
        // Balances the retain() in build().
        if (root_) root_->release();
        Data::GetInstance()->ResetDataManger();
        Data::GetInstance()->ClearRollerLineStopItem();
        LinkCaptureFixture::TearDown();
    }
    // Reels of n items each (reel 4 of n4), least stop travel m, run times 1 s and more.
    void build(int n, float m, int n4 = -1, const std::string& extra = "") {
        // One row per reel: its number, the items joined by colons, the durations and a second
        // duration list. Items cycle through 1, 2, 3, so n = 7 gives 1:2:3:1:2:3:1.
        std::string strips;
        for (int reel = 0; reel < 5; ++reel) {
            // n4 = -1 gives reel 4 the same strip as the others, while 0 is a real value and
            // leaves it without items.
            const int count = reel == 4 && n4 >= 0 ? n4 : n;
            std::string items;
            for (int k = 0; k < count; ++k) items += (k ? ":" : "") + std::to_string(k % 3 + 1);
            if (count == 0) items = "";
            // Keys are reel states. Delay and full speed grow with the reel number, 0 s and 1.0 s
            // for reel 0 up to 0.4 s and 1.8 s for reel 4, so reel 4 is the last to stop.
            std::string durations = "0:" + std::to_string(m) + ";1:" + std::to_string(0.1 * reel) +
                                    ";2:0.5;3:" + std::to_string(1.0 + 0.2 * reel) + ";4:0.6";
            // Replaces the whole list, so m and the growing delays no longer count and the five
            // reels run on equal times.
            if (!durations_.empty()) durations = durations_;
            strips += std::to_string(reel) + "," + items + "," + durations + ",3:0.5\n";
        }
        // extra is pasted in just before the closing brace, so it has to begin with a comma.
        writeFile("res/config/ReelSlot/ReelSlotCommonCfg.json",
                  R"({"rolleritem_width": 100, "rolleritem_height": 100, "rollaction_acceleration": 3000.0)" +
                      extra + "}");
        writeFile("res/config/ReelSlot/LaBaFullLineSeq.csv", "h\nh\nh\n" + strips);
        writeFile("res/config/ReelSlot/LaBaAwardLinePos.csv", "h\nh\nh\n1,0:0;1:1;2:2;3:1;4:0,ff0000\n");
        writeFile("res/config/ReelSlot/ExchangeGoodsCfg.csv", "h\n");
        // Tests rewrite these same paths, so cached entries are dropped after the writing and
        // before the loading.
        eng::FileUtils::getInstance().purgeCachedEntries();
        CReelSlotConfig::GetInstance()->LoadConfig();
        root_ = eng::ui::Layout::create();
        // The root hangs in no scene, so this reference is what keeps it alive between frames.
        root_->retain();
        auto* reels = eng::ui::Layout::create();
        reels->setName("Panel_reelitems");
        root_->addChild(reels);
        auto* holder = eng::ui::Layout::create();
        holder->setName("roller");
        reels->addChild(holder);
        // The tags 1 to 3 are the item numbers used in the strips, so each strip entry finds a
        // template.
        for (int id = 1; id <= 3; ++id) {
            auto* item = eng::ui::ImageView::create();
            item->setName("item_" + std::to_string(id));
            item->setTag(id);
            holder->addChild(item);
        }
        for (int reel = 0; reel < 5; ++reel) {
            auto* widget = eng::ui::Layout::create();
            widget->setName("roller_" + std::to_string(reel));
            reels->addChild(widget);
        }
        // Comes after LoadConfig() because the strips are built from the configuration, and after
        // the named nodes are in place.
        Ctl::GetInstance()->OnScentInit(root_);
        Ctl::GetInstance()->OnSceneEnter();
    }
    // Values go to reels 0, 1, 2 and on in list order; a shorter list leaves the remaining reels
    // as they were.
    void stops(std::initializer_list<int> s) {
        int reel = 0;
        for (int v : s) Data::GetInstance()->SetRollerLineStopItemIndex(reel++, v);
    }
    // Frames of dt until reel 4 is stopped; every offset stays in (-L, 0].
    bool runUntilStopped(float dt, int maxFrames = 2000) {
        // Returns false when the frames run out or a reel leaves its range. The range is checked
        // before the stop test, so the final resting frame is covered too.
        for (int f = 0; f < maxFrames; ++f) {
            Ctl::GetInstance()->OnSceneUpdate(dt);
            for (int reel = 0; reel < 5; ++reel) {
                const float length = kH * CReelSlotConfig::GetInstance()->GetRollerLineItemsCount(reel);
                const float y = y_(reel);
                // 0 and -L show the same rows, and just 0 is allowed, so each picture has one
                // offset. An empty strip is exempt, since its range would hold no value at all.
                if (length > 0.f && (y > 0.f || y <= -length)) {
                    ADD_FAILURE() << "reel " << reel << " at " << y << " outside (-" << length << ", 0]";
                    return false;
                }
            }
            if (Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped) return true;
        }
        return false;
    }
    float y_(int reel) { return Ctl::GetInstance()->GetReelWidget(reel)->getPositionY(); }

    // Holds one reference while set; a test that releases it early sets it back to null so that
    // TearDown() does not release it twice.
    eng::ui::Layout* root_ = nullptr;
    std::string durations_;  // every reel's normal durations when set
};

TEST_F(ReelSlotReelsTest, EachStripHoldsItsItemsAndTheFirstThreeAgainWithNoGapAtTheWrap) {
    // Seven is no multiple of three, which lets the tags tell a repeat from a continued cycle:
    // entry 7 must carry tag 1 like entry 0, where the cycle would go on with 2.
    build(7, 0.f);
    for (int reel = 0; reel < 5; ++reel) {
        const auto& items = Ctl::GetInstance()->GetReelItems(reel);
        ASSERT_EQ(items.size(), 10u);
        for (size_t k = 0; k < items.size(); ++k) {
            // Positions are item centres: with a height of 100, ten items at 50, 150 up to 950
            // cover 0 to 1000 without a gap.
            EXPECT_FLOAT_EQ(items[k]->getPositionY(), 50.f + 100.f * k);
            EXPECT_EQ(items[k]->getName(), "roller_item_" + std::to_string(k));
        }
        // The repeated top three are the first three: at y = -L + e the rows show items n.. n+2.
        EXPECT_EQ(items[7]->getTag(), items[0]->getTag());
        EXPECT_EQ(items[9]->getTag(), items[2]->getTag());
    }
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(root_, "roller")->getChildren().empty());
}

TEST_F(ReelSlotReelsTest, AStoppedReelRestsAtMinusItsStopTimesTheItemHeightWhateverTheFrameStep) {
    struct Row {
        float dt;
        std::initializer_list<int> s;
    };
    // Stops of 20 or more are taken within the strip (20 items): 23 rests at 3, 40 at 0.
    for (const Row& r :
         {Row{1.f / 60, {0, 1, 5, 19, 23}}, Row{0.1f, {7, 12, 2, 40, 18}}, Row{0.033f, {3, 3, 3, 3, 3}}}) {
        // Each row gets a fresh layout, because the end of the loop body destroys the previous
        // one.
        build(20, 0.f);
        Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
        stops(r.s);
        ASSERT_TRUE(runUntilStopped(r.dt));
        int reel = 0;
        for (int s : r.s) {
            EXPECT_FLOAT_EQ(y_(reel), -static_cast<float>(s % 20) * kH) << "reel " << reel << " dt " << r.dt;
            ++reel;
        }
        EXPECT_EQ(Ctl::GetInstance()->GetGameState(), Ctl::NextRound);  // level 0
        // The same order as in TearDown(): tell the controller, release, then clear the pointer.
        Ctl::GetInstance()->OnSceneDestroyed(root_);
        root_->release();
        root_ = nullptr;
    }
}

TEST_F(ReelSlotReelsTest, AStopShorterThanTheLeastTravelGoesOneStripFurther) {
    // A least travel of 15 against strips of ten items makes the plain distance too short wherever
    // reel 0 happens to be when it starts to brake.
    build(10, 15.f);
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
    stops({1, 1, 1, 1, 1});
    // The loop ends on the frame in which reel 0 begins to stop, so stopDistance is read right
    // after it was set. The frame limit turns a reel that never brakes into a failure of the next
    // check.
    for (int f = 0; f < 2000 && Ctl::GetInstance()->GetRoller(0).state != Ctl::Stopping; ++f)
        Ctl::GetInstance()->OnSceneUpdate(1.f / 60);
    ASSERT_EQ(Ctl::GetInstance()->GetRoller(0).state, Ctl::Stopping);
    const float distance = Ctl::GetInstance()->GetRoller(0).stopDistance;
    // The distance to the stop is at most one strip (10 items) and one item: short of the least
    // travel, it gets one strip more.
    EXPECT_GT(distance, 10 * kH);
    EXPECT_LE(distance, 2 * 10 * kH + kH);
    ASSERT_TRUE(runUntilStopped(1.f / 60));
    // The additional strip is a full turn, so the resting place is still that of stop 1.
    EXPECT_FLOAT_EQ(y_(0), -kH);
}

TEST_F(ReelSlotReelsTest, TheStopButtonDuringAccelerationLetsTheReelsReachFullSpeedFirst) {
    build(10, 0.f);
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
    stops({2, 2, 2, 2, 2});
    // Steps of 0.125 s add up exactly in floating point, so four of them make the 0.5 s of
    // acceleration without a rounding error that could move the change by a frame. Reel 0 has no
    // delay and accelerates in the first one.
    Ctl::GetInstance()->OnSceneUpdate(0.125f);
    ASSERT_EQ(Ctl::GetInstance()->GetRoller(0).state, Ctl::Accelerating);
    Ctl::GetInstance()->OnSpinStop();
    EXPECT_FLOAT_EQ(Ctl::GetInstance()->GetRoller(0).durations[Ctl::FullSpeed], 0.f);
    // 0.375 s more of acceleration, then the stop in the same frame as full speed.
    for (int f = 0; f < 2; ++f) Ctl::GetInstance()->OnSceneUpdate(0.125f);
    EXPECT_EQ(Ctl::GetInstance()->GetRoller(0).state, Ctl::Accelerating);
    Ctl::GetInstance()->OnSceneUpdate(0.125f);
    EXPECT_EQ(Ctl::GetInstance()->GetRoller(0).state, Ctl::Stopping);
    ASSERT_TRUE(runUntilStopped(0.05f));
    EXPECT_FLOAT_EQ(y_(4), -2 * kH);
}

TEST_F(ReelSlotReelsTest, AReelWithoutItemsNeitherMovesNorWrapsAndCountsAsStopped) {
    // With an empty strip, reel 4 must still reach Stopped, or the round could not end:
    // runUntilStopped() waits for this very reel.
    build(10, 0.f, 0);
    EXPECT_TRUE(Ctl::GetInstance()->GetReelItems(4).empty());
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
    stops({1, 2, 3, 4, 5});
    ASSERT_TRUE(runUntilStopped(0.05f));
    // The stop of 5 written for this reel has no item to point to, and the offset stays at 0.
    EXPECT_FLOAT_EQ(y_(4), 0.f);
    EXPECT_EQ(Ctl::GetInstance()->GetGameState(), Ctl::NextRound);
}

TEST_F(ReelSlotReelsTest, AWinningSpinWithoutTheLineLayerStillComesBackAfterTheShowTime) {
    build(10, 0.f, -1, R"(, "awardline_animtime": 2.0)");
    ASSERT_EQ(Ctl::GetInstance()->GetLineLayer(), nullptr);
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
    stops({1, 1, 1, 1, 1});
    Data::GetInstance()->SetData(Data::AwardLevel, 1, false, false);
    Data::GetInstance()->SetAwardLineInfo({{1, 3}});
    ASSERT_TRUE(runUntilStopped(0.05f));
    EXPECT_EQ(Ctl::GetInstance()->GetGameState(), Ctl::ShowResult);
    // The wait runs on the layout's root as an action: the root must be running for it.
    root_->onEnter();
    // 1.9 s and then 0.2 s more lie on both sides of the configured 2.0 s.
    runSeconds(1.9, 0.1f);
    EXPECT_EQ(Ctl::GetInstance()->GetGameState(), Ctl::ShowResult);
    runSeconds(0.2, 0.1f);
    EXPECT_EQ(Ctl::GetInstance()->GetGameState(), Ctl::NextRound);
    root_->onExit();
}

TEST_F(ReelSlotReelsTest, ADurationThatIsNotANumberIsLeftOutAndTheReelsStillStopOnTheirStops) {
    // The six lists put a value that is not finite under each of the keys 0 to 4 at least once,
    // with both signs of infinity among them.
    for (const char* durations :
         {"0:0;1:0.1;2:0.5;3:nan;4:0.6", "0:0;1:inf;2:0.5;3:1.0;4:0.6", "0:0;1:0.1;2:nan;3:1.0;4:0.6",
          "0:0;1:0.1;2:0.5;3:1.0;4:nan", "0:nan;1:0.1;2:0.5;3:1.0;4:0.6", "0:0;1:0.1;2:0.5;3:-inf;4:inf"}) {
        SCOPED_TRACE(durations);
        // Has to be set before build(), which writes it into the strips file.
        durations_ = durations;
        if (root_) {
            Ctl::GetInstance()->OnSceneDestroyed(root_);
            root_->release();
            root_ = nullptr;
        }
        build(10, 0.f);
        Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
        stops({1, 2, 3, 4, 5});
        // 100 s of frames at most: a reel that never stops fails here.
        ASSERT_TRUE(runUntilStopped(0.05f));
        EXPECT_EQ(Ctl::GetInstance()->GetGameState(), Ctl::NextRound);
        for (int reel = 0; reel < 5; ++reel) EXPECT_FLOAT_EQ(y_(reel), -(reel + 1) * kH) << "reel " << reel;
    }
}

TEST_F(ReelSlotReelsTest, APayLineRowOutsideTheStripWobblesNothing) {
    build(10, 0.f);
    // Replaces just the pay lines after the reels are built. On reel 0 the row plus the stop,
    // 2147483647 + 9, does not fit into 32 bits, and on reel 2 the sum 9 + 13 = 22 lies past the
    // 13 widgets.
    writeFile("res/config/ReelSlot/LaBaAwardLinePos.csv",
              "h\nh\nh\n1,0:2147483647;1:-2147483648;2:13;3:-1;4:1,ff0000\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    CReelSlotConfig::GetInstance()->LoadConfig();
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
    stops({9, 9, 9, 9, 2});
    ASSERT_TRUE(runUntilStopped(0.05f));
    root_->onEnter();
    Ctl::GetInstance()->PlayRollerItemAnimation(1, 5);
    // Strips of 13 widgets: entries past the strip (or before it) are skipped; reel 3's row -1 is
    // entry 8, reel 4's row 1 entry 3.
    std::vector<std::vector<int>> wobbling(5);
    for (int reel = 0; reel < 5; ++reel) {
        const auto& items = Ctl::GetInstance()->GetReelItems(reel);
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k]->getNumberOfRunningActions() > 0) wobbling[reel].push_back(static_cast<int>(k));
    }
    EXPECT_EQ(wobbling, (std::vector<std::vector<int>>{{}, {}, {}, {8}, {3}}));
    root_->onExit();
}

TEST_F(ReelSlotReelsTest, TheWinningItemsOfAPayLineWobbleOnceInTheirRows) {
    build(10, 0.f);
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kSingle);
    stops({2, 3, 4, 5, 6});
    ASSERT_TRUE(runUntilStopped(0.05f));
    root_->onEnter();
    Ctl::GetInstance()->PlayRollerItemAnimation(1, 3);
    // Pay line 1 runs through rows 0, 1, 2: entries 2, 3 + 1 and 4 + 2.
    const eng::Node* wobbling[] = {Ctl::GetInstance()->GetReelItems(0)[2],
                                   Ctl::GetInstance()->GetReelItems(1)[4],
                                   Ctl::GetInstance()->GetReelItems(2)[6]};
    for (const eng::Node* item : wobbling) EXPECT_EQ(item->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(Ctl::GetInstance()->GetReelItems(3)[6]->getNumberOfRunningActions(), 0u);
    runSeconds(0.1, 0.05f);
    // Caught in mid-swing; 0.7 s after the start the swing is over and the angle must be back at
    // 0.
    EXPECT_FLOAT_EQ(wobbling[0]->getRotation(), 20.f);
    runSeconds(0.6, 0.05f);
    for (const eng::Node* item : wobbling) {
        EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(item->getRotation(), 0.f);
    }
    root_->onExit();
}

}  // namespace
