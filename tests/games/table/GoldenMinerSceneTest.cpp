// The golden miner on its shipped layout, fed server packets through the captured link: the reach
// of a grab by the rope's angle, the taps that do nothing, the hit test, the catch and its report,
// the layout of the items and the answers to a grab.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/DataManager.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "games/table/TableScenes.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"

namespace {

struct Item {
    uint32_t id;
    uint8_t kind, size, taken;
    int32_t points;
};

// Builds the game part of a packet. items.count serves as the write index and ends as the number
// of items; grabs is narrowed to eight bits, so it must stay within 0 to 255.
CSProto::GoldMinerGameData round(std::initializer_list<Item> items, int grabs = 3, int points = 0) {
    CSProto::GoldMinerGameData data{};
    data.points = points;
    data.grabsLeft = static_cast<uint8_t>(grabs);
    for (const Item& i : items) data.items[data.items.count++] = {i.id, i.kind, i.size, i.taken, i.points};
    return data;
}

class GoldenMinerSceneTest : public linktest::LinkCaptureFixture {
protected:
    // The layouts are copied into the test's own resource folder before the file cache is purged,
    // so lookups made from then on find the copies and a test may rewrite one. 7001 becomes the
    // player's id, which the coin test relies on.
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                              std::filesystem::copy_options::recursive);
        eng::FileUtils::getInstance().purgeCachedEntries();
        eng::Audio::getInstance().resetForTest();
        DataManager::getInstance()->setObjId(7001);
        TableGameScene::setTraceSink([this](const std::string& line) { trace_.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this, so it goes first; then an empty scene replaces the miner, and
        // two frames of zero length let the change take effect while the link capture still
        // exists.
        TableGameScene::setTraceSink(nullptr);
        director()->runWithScene(eng::Scene::create());
        runFrames(2, 0.f);
        DataManager::getInstance()->setObjId(0);
        LinkCaptureFixture::TearDown();
    }
    // Hands over the packet before the scene runs, then steps one zero-length frame so that the
    // scene is entered without any timer moving. Each call replaces scene_, so a test can play
    // several rounds in a loop. A failed creation returns null for the caller's ASSERT to stop on.
    GoldenMinerScene* enter(const CSProto::GoldMinerGameData& data) {
        CSProto::CMD_GOLDMINER_ENTERDATASC msg{};
        msg.mapId = 901;
        msg.game = data;
        GoldenMinerScene* scene = GoldenMinerScene::create();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        EXPECT_TRUE(scene->initEnterMsg(msg));
        director()->runWithScene(scene);
        runFrames(1, 0.f);
        scene_ = scene;
        return scene;
    }
    bool press(const char* name) {
        return eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(scene_->findNode(name)));
    }
    // Reading the capture also empties it, so the result covers only the grabs since the last
    // read, and a bare sentPackets() call discards what came before. An id of 0 reports a miss.
    std::vector<uint32_t> grabsSent() {
        std::vector<uint32_t> out;
        for (const auto& p : sentPackets())
            if (p->cmd == 1903) out.push_back(p->Body<CSProto::CMD_GOLDMINER_ONEGRAB_RETCS>().itemId);
        return out;
    }
    // The rope stopped at an angle with the swing as its only action, as the start panel leaves it.
    void holdRopeAt(float degrees) {
        // The swing stays attached, so a test must tap before it runs a frame, or the rope would
        // leave the angle.
        scene_->startRotateRope();
        scene_->getRope()->setRotation(degrees);
    }
    // The item field's child placed right below the clip's rest point at that depth.
    void placeBelowClip(eng::Node* item, float depth) {
        eng::Node* clip = scene_->findNode("Image_clip");
        // The target is found in world space and brought into the field's space, then shifted so
        // that the item's centre, not its anchor, lands there: with anchor 0 and width 60 the
        // position goes 30 to the left. The depth counts from where the clip is at the time of the
        // call and runs straight down, which is the clip's path only with the rope at 0 degrees.
        const eng::Vec2 rest = clip->getParent()->convertToWorldSpace(clip->getPosition());
        item->setPosition(scene_->getItemField()->convertToNodeSpace(rest - eng::Vec2(0, depth)) -
                          eng::Vec2(item->getContentSize().width * (0.5f - item->getAnchorPoint().x),
                                    item->getContentSize().height * (0.5f - item->getAnchorPoint().y)));
    }

    GoldenMinerScene* scene_ = nullptr;
    std::vector<std::string> trace_;
};

TEST_F(GoldenMinerSceneTest, TheReachFollowsTheRopesAngleAndNeverGoesBelowZero) {
    struct Row {
        float degrees;
        int reach;
    };
    // The rows fit 700 + 4 per degree up to 20 and 780 - 21 per degree beyond, floored at 0: 40
    // gives 780 - 420 = 360, 57 gives 3, 58 would give -18. The fraction is cut off before the
    // angle is wrapped: 19.9 counts as 19, so 776, and -340.5 as -340, the same as 20, so 780.
    for (const Row& r : {Row{0, 700}, Row{20, 780}, Row{-20, 780}, Row{40, 360}, Row{57, 3}, Row{58, 0},
                         Row{-60, 0}, Row{19.9f, 776}, Row{340, 780}, Row{-340.5f, 780}})
        EXPECT_EQ(GoldenMinerScene::reachAt(r.degrees), r.reach) << r.degrees;
}

TEST_F(GoldenMinerSceneTest, TapsWhileGrabbingOrBeforeTheSwingDoNothing) {
    ASSERT_NE(enter(round({})), nullptr);
    EXPECT_TRUE(scene_->findNode("Panel_gamestart")->isVisible());
    scene_->onTap();  // the start panel is up, the rope rests
    EXPECT_FALSE(scene_->isGrabbing());
    ASSERT_TRUE(press("gamestart"));
    EXPECT_FALSE(scene_->findNode("Panel_subui")->isVisible());
    EXPECT_TRUE(scene_->findNode("Panel_hud")->isVisible());
    ASSERT_TRUE(press("Panel_toucharea"));
    EXPECT_TRUE(scene_->isGrabbing());
    EXPECT_EQ(scene_->getLastReach(), 700);
    // At 0.00175 s a unit the 700 down take 1.225 s, so the clip is still on its way when the
    // second tap comes. The whole trip lasts 2.95 s, just under the 3.0 s run in total.
    runSeconds(0.5, 0.1f);
    scene_->onTap();
    EXPECT_EQ(scene_->getLastReach(), 700);
    // Down 1.225 s, 0.5 s at the bottom, up 1.225 s: a miss is reported, the swing starts again.
    runSeconds(2.5, 0.1f);
    EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{0}));
    EXPECT_FALSE(scene_->isGrabbing());
    EXPECT_EQ(scene_->getGrabsLeft(), 2);
    EXPECT_NE(scene_->getRope()->getActionByTag(GoldenMinerScene::kSwingTag), nullptr);
    EXPECT_EQ(trace_.back(), "miner: grab reach 700 miss");
}

TEST_F(GoldenMinerSceneTest, PastFiftySevenDegreesTheClipStaysAtRestAndTheGrabIsAMissAfterThePause) {
    ASSERT_NE(enter(round({})), nullptr);
    ASSERT_TRUE(press("gamestart"));
    holdRopeAt(58);
    eng::Node* clip = scene_->findNode("Image_clip");
    const eng::Vec2 rest = clip->getPosition();
    scene_->onTap();
    ASSERT_TRUE(scene_->isGrabbing());
    // A reach of 0 leaves only the 0.5 s pause: after 0.1 + 0.3 s nothing is sent, after 0.7 s the
    // miss is.
    runFrames(1, 0.1f);
    EXPECT_EQ(clip->getPosition(), rest);
    runSeconds(0.3, 0.1f);
    EXPECT_TRUE(grabsSent().empty());
    runSeconds(0.3, 0.1f);
    EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(clip->getPosition(), rest);
}

TEST_F(GoldenMinerSceneTest, OfTwoItemsInReachTheLaterOneIsCaughtAndReportedAfterItArrives) {
    ASSERT_NE(enter(round({{11, 2, 3, 0, 20}, {12, 2, 3, 0, 50}})), nullptr);
    ASSERT_TRUE(press("gamestart"));
    holdRopeAt(0);
    eng::Node* field = scene_->getItemField();
    ASSERT_EQ(field->getChildrenCount(), 2u);
    for (eng::Node* item : field->getChildren()) placeBelowClip(item, 300);
    eng::Node* later = field->getChildren()[1];
    // Read before the catch, because a caught item leaves the field at once, and taken from the
    // record, so the test does not assume that the children keep the packet's order.
    const uint32_t laterId = scene_->recordOf(later)->itemId;
    scene_->onTap();
    // The hit is tested frame by frame, so the steps are small: 1/60 s moves the clip about 9.5
    // units, while 0.1 s would move it 57 and could carry it past an item.
    ASSERT_TRUE(stepUntil([&] { return scene_->isCaught(); }, 200, 1.f / 60));
    EXPECT_EQ(field->getChildrenCount(), 1u);
    EXPECT_TRUE(scene_->findNode("Image_clipok")->isVisible());
    EXPECT_FALSE(scene_->findNode("Image_clip")->isVisible());
    // Up again after 0.5 s and the way back; the report 0.8 s after the rope is up.
    eng::Node* clip = scene_->findNode("Image_clip");
    // The way up ends at the clip's rest height of -60. Were both images at -300, it would be 240
    // units and 0.42 s, so upAt would be 0.92 s.
    const float back = std::fabs(clip->getPositionY() - scene_->findNode("Image_clipok")->getPositionY()) +
                       std::fabs(scene_->findNode("Image_clipok")->getPositionY() - (-60.f));
    const float upAt = 0.5f + back * 0.00175f;
    runSeconds(upAt + 0.75, 0.05f);
    EXPECT_TRUE(grabsSent().empty());
    runSeconds(0.15, 0.05f);
    EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{laterId}));
    EXPECT_EQ(scene_->getPoints(), laterId == 12 ? 50 : 20);
    EXPECT_EQ(scene_->getGrabsLeft(), 2);
    EXPECT_EQ(trace_.back(), "miner: grab reach 700 item " + std::to_string(laterId));
    // 1 s after arriving the clip is back and the rope swings.
    runSeconds(0.3, 0.05f);
    EXPECT_FALSE(scene_->isGrabbing());
    EXPECT_TRUE(scene_->findNode("Image_clip")->isVisible());
    EXPECT_NE(scene_->getRope()->getActionByTag(GoldenMinerScene::kSwingTag), nullptr);
}

TEST_F(GoldenMinerSceneTest, ItemsTakenEarlierStayOffTheFieldAndGoldIsScaledBySize) {
    // The first four items are free and the fifth is taken; that one flag also makes the scene
    // open the continue panel instead of the start panel.
    ASSERT_NE(
        enter(round({{1, 1, 1, 0, 5}, {2, 1, 6, 0, 5}, {3, 1, 7, 0, 5}, {4, 2, 9, 0, 5}, {5, 3, 1, 1, 5}})),
        nullptr);
    EXPECT_TRUE(scene_->findNode("Panel_gamecontinue")->isVisible());
    EXPECT_FALSE(scene_->findNode("Panel_gamestart")->isVisible());
    std::map<uint32_t, float> scales;
    for (eng::Node* item : scene_->getItemField()->getChildren())
        scales[scene_->recordOf(item)->itemId] = item->getScale();
    ASSERT_EQ(scales.size(), 4u);
    // For kind 1, size 1 gives 0.4, size 6 gives 1.0 and size 7 no more than that. Item 4, of kind
    // 2, gets 0.8 although its size is 9, so the size rule does not apply to it.
    EXPECT_FLOAT_EQ(scales[1], 0.4f);
    EXPECT_FLOAT_EQ(scales[2], 1.0f);
    EXPECT_FLOAT_EQ(scales[3], 1.0f);
    EXPECT_FLOAT_EQ(scales[4], 0.8f);
    // The continue panel starts the round by itself after 3.5 s.
    runSeconds(3.4, 0.1f);
    EXPECT_EQ(scene_->getRope()->getActionByTag(GoldenMinerScene::kSwingTag), nullptr);
    runSeconds(0.2, 0.1f);
    EXPECT_NE(scene_->getRope()->getActionByTag(GoldenMinerScene::kSwingTag), nullptr);
}

TEST_F(GoldenMinerSceneTest, ASeededLayoutIsRepeatableAndSpacesItemsByTwiceTheLargestRadius) {
    auto positions = [this] {
        std::vector<eng::Vec2> out;
        for (eng::Node* item : scene_->getItemField()->getChildren()) out.push_back(item->getPosition());
        return out;
    };
    // The layout draws from the shared generator, so the seed has to be set right before each
    // entry; anything drawn in between would change the places.
    eng::Random::seed(42);
    ASSERT_NE(
        enter(round({{1, 1, 3, 0, 5}, {2, 2, 3, 0, 5}, {3, 3, 3, 0, 5}, {4, 1, 3, 0, 5}, {5, 2, 3, 0, 5}})),
        nullptr);
    const std::vector<eng::Vec2> first = positions();
    ASSERT_EQ(first.size(), 5u);
    int largest = 0;
    for (const auto& [kind, radius] : scene_->getRadiusByKind()) largest = std::max(largest, radius);
    EXPECT_EQ(largest, 40);
    // With a largest radius of 40, each of the ten pairs must be at least 80 apart. The distance
    // is cut to a whole number first, so 79.9 fails.
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = i + 1; j < first.size(); ++j)
            EXPECT_GE(static_cast<int>(first[i].distance(first[j])), 2 * largest);
    eng::Random::seed(42);
    ASSERT_NE(
        enter(round({{1, 1, 3, 0, 5}, {2, 2, 3, 0, 5}, {3, 3, 3, 0, 5}, {4, 1, 3, 0, 5}, {5, 2, 3, 0, 5}})),
        nullptr);
    EXPECT_EQ(positions(), first);
}

TEST_F(GoldenMinerSceneTest, AGrabAnswerMovesNothingAndTheRoundsEndOpensTheBalancePanel) {
    ASSERT_NE(enter(round({{11, 1, 6, 0, 100}, {12, 2, 3, 0, 20}})), nullptr);
    ASSERT_TRUE(press("gamestart"));
    std::vector<eng::Vec2> before;
    for (eng::Node* item : scene_->getItemField()->getChildren()) before.push_back(item->getPosition());
    auto answer = [this](int points, int grabs, uint8_t over, uint32_t reward) {
        CSProto::packs p{};
        p.cmd = 1903;
        auto& body = p.Body<CSProto::CMD_GOLDMINER_ONEGRAB_RETSC>();
        // The answer lists one foreign item, 99, which must not reach the field: only points and
        // grabs are taken from it.
        body.game = round({{99, 1, 1, 0, 1}}, grabs, points);
        body.gameOver = over;
        body.reward = reward;
        inject(p);
    };
    answer(40, 2, 0, 0);
    EXPECT_EQ(scene_->getPoints(), 40);
    EXPECT_EQ(scene_->getGrabsLeft(), 2);
    std::vector<eng::Vec2> after;
    for (eng::Node* item : scene_->getItemField()->getChildren()) after.push_back(item->getPosition());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(scene_->findNode("Panel_subui")->isVisible());
    answer(100, 0, 1, 300);
    EXPECT_TRUE(scene_->findNode("Panel_balance")->isVisible());
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(scene_->findNode("Label_rewardcoin"))->getString(), "300");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(scene_->findNode("Label_integration"))->getString(), "100");
    EXPECT_EQ(trace_.back(), "miner: balance coins 300 points 100");
    // Again: a bare 1902, then the new round is laid out and the rope swings at once.
    ASSERT_TRUE(press("Button_agin"));
    // No grab was made in this test, so the request for another round is the single packet, sent
    // with a head and no body.
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1902);
    EXPECT_EQ(sent[0]->length, CSProto::kHeadSize);
    CSProto::packs again{};
    again.cmd = 1902;
    again.Body<CSProto::CMD_GOLDMINER_GAME_AGAINSC>().game = round({{21, 3, 1, 0, 9}}, 4);
    inject(again);
    EXPECT_EQ(scene_->getItemField()->getChildrenCount(), 1u);
    EXPECT_EQ(scene_->getGrabsLeft(), 4);
    EXPECT_NE(scene_->getRope()->getActionByTag(GoldenMinerScene::kSwingTag), nullptr);
    EXPECT_FALSE(scene_->findNode("Panel_subui")->isVisible());
}

TEST_F(GoldenMinerSceneTest, TheExitPanelKeepsTheRopeSwingingItsSwitchesAreStoredAndItsConfirmLeaves) {
    ASSERT_NE(enter(round({})), nullptr);
    ASSERT_TRUE(press("gamestart"));
    EXPECT_NE(NodeHelper::GetChildByNameRecursion(scene_, "Image_coinfg"), nullptr);
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(scene_, "Image_coinfg")->isVisible());
    ASSERT_TRUE(press("Button_back"));
    EXPECT_TRUE(scene_->findNode("Panel_exit")->isVisible());
    EXPECT_NE(scene_->getRope()->getActionByTag(GoldenMinerScene::kSwingTag), nullptr);
    ASSERT_TRUE(press("CheckBox_effect"));
    // The default passed is true, so the check fails unless the switch really stored false.
    EXPECT_FALSE(eng::UserDefault::getInstance().getBoolForKey("bEffectMusic", true));
    ASSERT_TRUE(press("Button_cancel"));
    EXPECT_FALSE(scene_->findNode("Panel_subui")->isVisible());
    scene_->openExitUi();
    sentPackets();
    ASSERT_TRUE(press("Button_confirm"));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 204);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_WARPCS>().mapId, 1);
}

TEST_F(GoldenMinerSceneTest, ACoinChangeOfThePlayerReachesTheLabelsAndOthersDoNot) {
    ASSERT_NE(enter(round({})), nullptr);
    // Attribute 2 reaches the coin label and attribute 7 the vip label, when objId is the player's
    // 7001.
    auto change = [this](uint32_t who, long long coins, long long vip) {
        CSProto::packs p{};
        p.cmd = 302;
        auto& body = p.Body<CSProto::CMD_ATT_CHANGESC>();
        body.objId = who;
        body.attributes.items[body.attributes.count++] = {2, coins};
        body.attributes.items[body.attributes.count++] = {7, vip};
        inject(p);
    };
    // The other player's change comes first: after the player's own one the label would read 999
    // in either case.
    change(7002, 999, 9);
    EXPECT_NE(dynamic_cast<eng::ui::Text*>(scene_->findNode("Label_minecoin"))->getString(), "999");
    change(7001, 999, 4);
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(scene_->findNode("Label_minecoin"))->getString(), "999");
    EXPECT_EQ(dynamic_cast<eng::ui::TextAtlas*>(scene_->findNode("AtlasLabel_minevip"))->getString(), "4");
}

}  // namespace

// ---- a round's end and the grab under way ----

class GoldenMinerRoundTest : public GoldenMinerSceneTest {
protected:
    // inject hands the packet to the scene at once, so callers check the result without running a
    // frame. The item list is empty, as an answer does not touch the field.
    void answer(int points, int grabs, uint8_t over, uint32_t reward) {
        CSProto::packs p{};
        p.cmd = 1903;
        auto& body = p.Body<CSProto::CMD_GOLDMINER_ONEGRAB_RETSC>();
        body.game = round({}, grabs, points);
        body.gameOver = over;
        body.reward = reward;
        inject(p);
    }
    std::string grabsLabel() {
        auto* label = dynamic_cast<eng::ui::TextAtlas*>(scene_->findNode("AtlasLabel_surplustimes"));
        return label ? label->getString() : "<none>";
    }
    std::string pointsLabel() {
        auto* label = dynamic_cast<eng::ui::Text*>(scene_->findNode("Label_integral"));
        return label ? label->getString() : "<none>";
    }
    bool swinging() { return scene_->getRope()->getActionByTag(GoldenMinerScene::kSwingTag) != nullptr; }
    // Seconds from the catch (this frame) until the rope is fully up again, the clip resting at restY.
    float upAfterCatch(float restY) {
        // Valid only in the frame of the catch, while Image_clipok is still at the height of the
        // hit: from -350 to a restY of -60 it gives 0.5 + 290 * 0.00175 = 1.0075 s.
        return 0.5f + std::fabs(scene_->findNode("Image_clipok")->getPositionY() - restY) * 0.00175f;
    }
};

TEST_F(GoldenMinerRoundTest, ARoundEndedWhileTheClipIsOutTakesNoGrabReportsNothingAndStartsNoSwing) {
    struct Case {
        const char* name;
        bool item;       // an item lies in the clip's way
        float endAfter;  // seconds after the tap (a catch: after the catch) the round ends
        bool afterArrival;
    };
    // A miss over 700 units goes down until 1.225 s, waits until 1.725 s and is up at 2.95 s, so
    // 0.5 s and 2.0 s fall into the two directions. 0.2 s after a catch is still inside the 0.5 s
    // pause, and the last case ends between the arrival and the report 0.8 s later.
    for (const Case& c : {Case{"a miss on its way down", false, 0.5f, false},
                          Case{"a miss on its way up", false, 2.0f, false},
                          Case{"a catch being pulled up", true, 0.2f, false},
                          Case{"a catch whose points are on their way", true, 0.f, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(enter(round({{11, 2, 3, 0, 50}}, 3)), nullptr);
        ASSERT_TRUE(press("gamestart"));
        holdRopeAt(0);
        eng::Node* field = scene_->getItemField();
        if (c.item)
            placeBelowClip(field->getChildren()[0], 300);
        else
            field->removeAllChildren();
        sentPackets();
        const float restY = scene_->findNode("Image_clip")->getPositionY();
        scene_->onTap();
        ASSERT_TRUE(scene_->isGrabbing());
        if (c.item) ASSERT_TRUE(stepUntil([&] { return scene_->isCaught(); }, 200, 1.f / 60));
        runSeconds(c.afterArrival ? upAfterCatch(restY) + 0.3f : c.endAfter, 1.f / 60);
        if (c.afterArrival) {
            ASSERT_EQ(scene_->getGrabsLeft(), 2);  // arrived; its points still fly
            ASSERT_TRUE(grabsSent().empty());
        }
        answer(100, 0, 1, 300);
        EXPECT_TRUE(scene_->findNode("Panel_balance")->isVisible());
        // Outlasts what is left of each grab, since even a whole miss takes 2.95 s: a step still
        // pending would have shown itself as a report, a changed label or a new swing.
        runSeconds(4.0, 1.f / 60);
        EXPECT_TRUE(grabsSent().empty());
        EXPECT_EQ(grabsLabel(), "0");
        EXPECT_EQ(scene_->getGrabsLeft(), 0);
        EXPECT_EQ(pointsLabel(), "100");
        EXPECT_FALSE(swinging());
        EXPECT_FALSE(scene_->isGrabbing());
        EXPECT_TRUE(scene_->findNode("Panel_balance")->isVisible());
        // A tap behind the balance panel grabs nothing.
        scene_->onTap();
        EXPECT_FALSE(scene_->isGrabbing());
        // The next round plays as usual.
        ASSERT_TRUE(press("Button_agin"));
        CSProto::packs again{};
        again.cmd = 1902;
        again.Body<CSProto::CMD_GOLDMINER_GAME_AGAINSC>().game = round({}, 2);
        inject(again);
        EXPECT_TRUE(swinging());
        holdRopeAt(0);
        sentPackets();
        scene_->onTap();
        runSeconds(3.1, 0.1f);
        EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{0}));
        EXPECT_EQ(grabsLabel(), "1");
        EXPECT_TRUE(swinging());
    }
}

TEST_F(GoldenMinerRoundTest, TheLastGrabOfARoundIsReportedAndRestartsNothing) {
    ASSERT_NE(enter(round({}, 1)), nullptr);
    ASSERT_TRUE(press("gamestart"));
    holdRopeAt(0);
    sentPackets();
    scene_->onTap();
    runSeconds(3.1, 0.1f);
    EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(grabsLabel(), "0");
    // With no grabs left the scene does not restart the swing, even before the server's answer has
    // come.
    EXPECT_FALSE(swinging());
    EXPECT_FALSE(scene_->isGrabbing());
    answer(0, 0, 1, 0);
    EXPECT_TRUE(scene_->findNode("Panel_balance")->isVisible());
    EXPECT_EQ(trace_.back(), "miner: balance coins 0 points 0");
}

TEST_F(GoldenMinerRoundTest, CoinsWonKeepTheirThirtyTwoUnsignedBits) {
    struct Row {
        uint32_t reward;
        const char* shown;
    };
    // The rows sit on both sides of the signed limit: read as a signed int, 2147483648 would show
    // as -2147483648 and 4294967295 as -1.
    for (const Row& r : {Row{0, "0"}, Row{2147483647u, "2147483647"}, Row{2147483648u, "2147483648"},
                         Row{3000000000u, "3000000000"}, Row{4294967295u, "4294967295"}}) {
        SCOPED_TRACE(r.shown);
        ASSERT_NE(enter(round({}, 1)), nullptr);
        answer(7, 0, 1, r.reward);
        EXPECT_EQ(dynamic_cast<eng::ui::Text*>(scene_->findNode("Label_rewardcoin"))->getString(), r.shown);
        EXPECT_EQ(trace_.back(), std::string("miner: balance coins ") + r.shown + " points 7");
    }
}

TEST_F(GoldenMinerRoundTest, ACatchAddsItsValueToThePointsWithoutGoingPastTheIntRange) {
    struct Row {
        int points;
        int value;
        int expected;
    };
    // 2147483600 + 100 is 53 past the largest int, so the sum is held at 2147483647, and the
    // negative row at the lowest int. That value is written as -2147483647 - 1 because 2147483648
    // does not fit an int literal.
    for (const Row& r : {Row{40, 50, 90}, Row{2147483600, 100, 2147483647},
                         Row{-2147483600, -100, -2147483647 - 1}, Row{0, -5, -5}}) {
        SCOPED_TRACE(std::to_string(r.points) + " + " + std::to_string(r.value));
        ASSERT_NE(enter(round({{11, 2, 3, 0, r.value}}, 3, r.points)), nullptr);
        ASSERT_TRUE(press("gamestart"));
        holdRopeAt(0);
        placeBelowClip(scene_->getItemField()->getChildren()[0], 300);
        sentPackets();
        const float restY = scene_->findNode("Image_clip")->getPositionY();
        scene_->onTap();
        ASSERT_TRUE(stepUntil([&] { return scene_->isCaught(); }, 200, 1.f / 60));
        runSeconds(upAfterCatch(restY) + 1.0f, 1.f / 60);
        EXPECT_EQ(scene_->getPoints(), r.expected);
        EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{11}));
    }
}

TEST_F(GoldenMinerRoundTest, AnItemJustOutsideTheHitRadiusIsNotCaught) {
    ASSERT_NE(enter(round({{11, 2, 3, 0, 50}}, 3)), nullptr);
    ASSERT_TRUE(press("gamestart"));
    eng::Node* item = scene_->getItemField()->getChildren()[0];
    eng::Node* clip = scene_->findNode("Image_clip");
    const auto& radii = scene_->getRadiusByKind();
    ASSERT_EQ(radii.count(2), 1u);
    // Scale 1: the reach is a whole number, so the distance can equal it exactly.
    item->setScale(1.f);
    // The clip's part of the reach is kept in the tag of Image_clipok; the item's part comes from
    // the table by kind.
    const double reach = scene_->findNode("Image_clipok")->getTag() + radii.at(2);
    scene_->grab();
    // grab() turns the hit test on, and stopping the actions freezes rope and clip, so the
    // distance set below stays as it is.
    scene_->getRope()->stopAllActions();
    clip->stopAllActions();
    auto centreOf = [](eng::Node* node) {
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    };
    const eng::Vec2 centre = centreOf(clip);
    // Moves the item by the gap between its centre and the wanted one and returns the distance
    // measured afterwards, which float rounding may shift. Adding a world offset to a local
    // position needs a field without scale or rotation.
    auto placeAt = [&](double distance) {
        const eng::Vec2 want = centre + eng::Vec2(static_cast<float>(distance), 0);
        item->setPosition(item->getPosition() + (want - centreOf(item)));
        const eng::Vec2 p = centreOf(item);
        return std::hypot(static_cast<double>(centre.x) - p.x, static_cast<double>(centre.y) - p.y);
    };
    ASSERT_EQ(placeAt(reach), reach) << "the layout does not allow an exact distance";
    // A frame of zero length runs the hit test without moving time. A distance equal to the reach
    // is no hit, half a unit less is.
    runFrames(1, 0.f);
    EXPECT_FALSE(scene_->isCaught());
    placeAt(reach - 0.5);
    runFrames(1, 0.f);
    EXPECT_TRUE(scene_->isCaught());
}

TEST_F(GoldenMinerRoundTest, ACatchIsScoredAndReportedWithoutTheGainLabelInTheLayout) {
    // The layout without its gain-label template.
    const std::string file = dir_ + "res/publish/GoldenMinerUi_1.csb";
    std::ifstream in(file, std::ios::binary);
    std::string layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = layout.find("\"Label_gainintegral\"");
    ASSERT_NE(at, std::string::npos);
    // The new name has the same 20 characters, quotes included, so the rest of the binary file
    // keeps its offsets.
    layout.replace(at, 20, "\"Label_gainintegrak\"");
    writeFile("res/publish/GoldenMinerUi_1.csb", layout);
    eng::FileUtils::getInstance().purgeCachedEntries();
    ASSERT_NE(enter(round({{11, 2, 3, 0, 50}}, 3, 40)), nullptr);
    ASSERT_EQ(scene_->findNode("Label_gainintegral"), nullptr);
    ASSERT_TRUE(press("gamestart"));
    holdRopeAt(0);
    placeBelowClip(scene_->getItemField()->getChildren()[0], 300);
    sentPackets();
    const float restY = scene_->findNode("Image_clip")->getPositionY();
    scene_->onTap();
    ASSERT_TRUE(stepUntil([&] { return scene_->isCaught(); }, 200, 1.f / 60));
    // Without the label the points still wait for the report at 0.8 s: 0.75 s is too early, 0.85 s
    // is late enough.
    runSeconds(upAfterCatch(restY) + 0.75f, 1.f / 120);
    EXPECT_TRUE(grabsSent().empty());
    EXPECT_EQ(scene_->getPoints(), 40);
    runSeconds(0.1, 1.f / 120);
    EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{11}));
    EXPECT_EQ(scene_->getPoints(), 90);
    EXPECT_EQ(pointsLabel(), "90");
}

TEST_F(GoldenMinerRoundTest, AClipStillOutFromAnEndedRoundCatchesNothingOfTheNextRound) {
    ASSERT_NE(enter(round({}, 3)), nullptr);
    ASSERT_TRUE(press("gamestart"));
    holdRopeAt(0);
    sentPackets();
    scene_->onTap();
    runSeconds(0.3, 1.f / 60);
    answer(10, 0, 1, 5);
    ASSERT_TRUE(press("Button_agin"));
    CSProto::packs again{};
    again.cmd = 1902;
    again.Body<CSProto::CMD_GOLDMINER_GAME_AGAINSC>().game = round({{31, 2, 3, 0, 70}}, 2);
    inject(again);
    ASSERT_EQ(scene_->getItemField()->getChildrenCount(), 1u);
    // The new round's item right in the old clip's way down (the rope held straight).
    scene_->getRope()->stopActionByTag(GoldenMinerScene::kSwingTag);
    scene_->getRope()->setRotation(0);
    placeBelowClip(scene_->getItemField()->getChildren()[0], 250);
    // The old grab was 0.3 s into its 2.95 s, so it has at most 2.65 s to go and 3.0 s sees it
    // through. It may not hit, report or count a grab in the new round.
    runSeconds(3.0, 1.f / 60);
    EXPECT_FALSE(scene_->isCaught());
    EXPECT_EQ(scene_->getItemField()->getChildrenCount(), 1u);
    EXPECT_EQ(grabsSent(), (std::vector<uint32_t>{}));
    EXPECT_EQ(grabsLabel(), "2");
    EXPECT_FALSE(scene_->isGrabbing());
    // The new round's own grab catches it.
    holdRopeAt(0);
    // The same item is caught now, which shows that it was within reach and that the ended grab
    // leaves no lock behind.
    scene_->onTap();
    ASSERT_TRUE(stepUntil([&] { return scene_->isCaught(); }, 200, 1.f / 60));
}
