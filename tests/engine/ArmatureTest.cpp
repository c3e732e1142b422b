// Armature stand-ins on the fake clock: files registered through the store, movements by name and index
// with their events, loops by the file or the caller, chained movements, bones and their displays.
#include "engine/Armature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/ServicesTestSupport.h"
#include "support/EngineFixture.h"

namespace {

using eng::Armature;
using eng::ArmatureDataManager;
using eng::MovementEventType;

// The clock runs at 60 frames per second like this data, so a movement at speed 1 takes as many
// ticks as it has frames, and "fast" takes 12 / 2 = 6. The gaps are deliberate test data too:
// without "loop" a movement plays once, and without "displayIndex" a bone shows display 0.
const char* const kTorpedo = R"({
  "name": "torpedo_fire",
  "frameRate": 60,
  "movements": [
    {"name": "explode", "frames": 12},
    {"name": "idle", "frames": 6, "loop": true},
    {"name": "fast", "frames": 12, "speed": 2.0}
  ],
  "bones": [
    {"name": "order_1", "displays": ["blank.png", "lei1.png", "lei2.png"], "displayIndex": 1},
    {"name": "order_1_tip", "displays": ["tip.png"]}
  ]
})";

// Tests create an armature from the registered data, call markPlay() right before starting a
// movement, and then run frames. The movement callback turns what happens into text in `events`,
// with frame numbers counted from that mark, so one comparison checks the kind, the order and the
// timing of all events. The data store and FileUtils are shared by the whole process, which is why
// they are reset both before and after each test.
class ArmatureTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The reset has to precede setting the root, or it would undo it. The root is a temporary
        // directory, so files written by a test are found by relative path.
        eng::FileUtils::getInstance().resetForTest();
        eng::FileUtils::getInstance().setResourceRoot(dir.path());
        ArmatureDataManager::getInstance()->clear();
        // Registered after the clear, which would otherwise remove it. The data is found under the
        // name inside the JSON, which is what the tests pass to create().
        ASSERT_TRUE(
            ArmatureDataManager::getInstance()->addArmatureFromJson("armatures/torpedo_fire.csb", kTorpedo));
        scene = runScene();
    }
    void TearDown() override {
        ArmatureDataManager::getInstance()->clear();
        eng::FileUtils::getInstance().resetForTest();
        EngineFixture::TearDown();
    }

    // An armature in the running scene whose events are written to `events` as "type:movement@frame".
    Armature* makeArmature(const std::string& name) {
        Armature* a = Armature::create(name);
        scene->addChild(a);
        // The callback captures the fixture, and all armatures made here share one event list.
        // Clear it between phases of a test.
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& id) {
                const char* kind = type == MovementEventType::START      ? "start"
                                   : type == MovementEventType::COMPLETE ? "complete"
                                                                         : "loop";
                // The frame number is taken when the event fires and reads 1 for the first frame
                // after markPlay(). Without a new mark before the next play, the numbers would go
                // on counting from the old one.
                events.push_back(std::string(kind) + ":" + id + "@" +
                                 std::to_string(director()->getTotalFrames() - playFrame));
            });
        return a;
    }
    void markPlay() { playFrame = director()->getTotalFrames(); }

    svc_test::TempDir dir;
    eng::Scene* scene = nullptr;
    std::vector<std::string> events;
    uint64_t playFrame = 0;
};

// Twelve frames at 60 per second give 0.2 s. The start event comes with the first frame and not
// from within play(), and completion is reported once, on the twelfth frame.
TEST_F(ArmatureTest, MovementCompleteArrivesAfterItsFrames) {
    Armature* a = makeArmature("torpedo_fire");
    markPlay();
    a->getAnimation()->play("explode");
    EXPECT_FLOAT_EQ(a->getAnimation()->getDuration(), 0.2f);
    runFrames(11);
    EXPECT_EQ(events, (std::vector<std::string>{"start:explode@1"}));
    EXPECT_TRUE(a->getAnimation()->isPlaying());
    runFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start:explode@1", "complete:explode@12"}));
    EXPECT_TRUE(a->getAnimation()->isComplete());
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    runFrames(30);
    EXPECT_EQ(events.size(), 2u);
}

// Indices follow the order in the file. The movement's own speed shortens 12 frames to 6, and the
// animation's scale of 0.5 stretches "explode" to 12 / 0.5 = 24.
TEST_F(ArmatureTest, PlayByIndexAndSpeedChangeTheTiming) {
    Armature* a = makeArmature("torpedo_fire");
    EXPECT_EQ(a->getAnimation()->getMovementCount(), 3);
    markPlay();
    a->getAnimation()->playWithIndex(2);  // "fast": 12 frames at speed 2
    runFrames(10);
    EXPECT_EQ(events, (std::vector<std::string>{"start:fast@1", "complete:fast@6"}));

    events.clear();
    markPlay();
    a->getAnimation()->setSpeedScale(0.5f);
    a->getAnimation()->playWithIndex(0);
    runFrames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:explode@1", "complete:explode@24"}));
}

// The third argument of play() decides about looping: 0 plays once, 1 loops, and leaving it out
// follows the file. A loop reports every pass but never completes, so code that waits for COMPLETE
// would wait forever on a looping movement.
TEST_F(ArmatureTest, LoopFollowsTheFileUnlessTheCallerSaysOtherwise) {
    Armature* a = makeArmature("torpedo_fire");
    markPlay();
    a->getAnimation()->play("idle");  // the file loops it
    runFrames(18);
    EXPECT_EQ(events,
              (std::vector<std::string>{"start:idle@1", "loop:idle@6", "loop:idle@12", "loop:idle@18"}));
    EXPECT_TRUE(a->getAnimation()->isPlaying());

    events.clear();
    markPlay();
    // The movement is still looping here, so this also shows that playing it again starts it over,
    // with its own start event.
    a->getAnimation()->play("idle", -1, 0);  // once
    runFrames(18);
    EXPECT_EQ(events, (std::vector<std::string>{"start:idle@1", "complete:idle@6"}));

    events.clear();
    markPlay();
    a->getAnimation()->play("explode", -1, 1);  // looping
    runFrames(24);
    EXPECT_EQ(events, (std::vector<std::string>{"start:explode@1", "loop:explode@12", "loop:explode@24"}));
}

// Starting another armature from inside a callback must not upset the update in progress. "fast"
// completes at frame 6, and that same frame counts as the first of the blast's twelve, so the
// blast completes at 6 + 11 = 17.
TEST_F(ArmatureTest, CompleteCallbackMayStartTheNextMovement) {
    Armature* flight = Armature::create("torpedo_fire");
    Armature* blast = makeArmature("torpedo_fire");
    scene->addChild(flight);
    bool flightHidden = false;
    flight->getAnimation()->setMovementEventCallFunc(
        [&](Armature* self, MovementEventType type, const std::string&) {
            // The callback also receives START, which would hide the flight in its first frame if
            // it were not filtered out.
            if (type != MovementEventType::COMPLETE) return;
            self->setVisible(false);
            flightHidden = true;
            blast->getAnimation()->stop();
            blast->getAnimation()->playWithIndex(0, -1, 0);
        });
    markPlay();
    flight->getAnimation()->play("fast");
    runFrames(30);
    EXPECT_TRUE(flightHidden);
    EXPECT_FALSE(flight->isVisible());
    // The blast is updated after the flight, so it starts in the frame the flight completed.
    EXPECT_EQ(events, (std::vector<std::string>{"start:explode@6", "complete:explode@17"}));
}

// Index 3 is one past the last movement. Bad names and indices leave the current movement empty
// and raise no events, so a caller waiting for completion gets nothing. An unknown armature is
// still a usable object with no data, no movements and no bones.
TEST_F(ArmatureTest, UnknownNamesPlayNothing) {
    Armature* a = makeArmature("torpedo_fire");
    a->getAnimation()->play("missing");
    a->getAnimation()->playWithIndex(3);
    a->getAnimation()->playWithIndex(-1);
    runFrames(30);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "");

    Armature* unknown = makeArmature("no_such_armature");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getArmatureData(), nullptr);
    EXPECT_EQ(unknown->getAnimation()->getMovementCount(), 0);
    EXPECT_EQ(unknown->getBone("order_1"), nullptr);
    unknown->getAnimation()->playWithIndex(0);
    runFrames(10);
    EXPECT_TRUE(events.empty());
}

TEST_F(ArmatureTest, ArmatureOutsideTheRunningSceneStandsStill) {
    Armature* a = Armature::create("torpedo_fire");
    // Without a parent nothing else keeps the armature alive while the frames run.
    eng::RefPtr<Armature> keep(a);
    std::vector<MovementEventType> seen;
    a->getAnimation()->setMovementEventCallFunc(
        [&](Armature*, MovementEventType type, const std::string&) { seen.push_back(type); });
    a->getAnimation()->play("explode");
    runFrames(30);
    EXPECT_TRUE(seen.empty());
    // None of the 30 frames before counted, so the movement needs its full 12 from here, and its
    // start event comes now too.
    scene->addChild(a);
    runFrames(12);
    EXPECT_EQ(seen, (std::vector<MovementEventType>{MovementEventType::START, MovementEventType::COMPLETE}));
}

TEST_F(ArmatureTest, GotoAndPauseHoldsTheFrameWithoutEvents) {
    Armature* a = makeArmature("torpedo_fire");
    a->getAnimation()->playWithIndex(0);
    // Called before the first frame, so even the start event is held back. After resume() the
    // movement plays in full and reports both its start and its completion.
    a->getAnimation()->gotoAndPause(0);
    runFrames(60);
    EXPECT_TRUE(a->getAnimation()->isPaused());
    EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 0);
    EXPECT_TRUE(events.empty());
    a->getAnimation()->resume();
    runFrames(12);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ArmatureTest, BonesCarryTheirDisplays) {
    Armature* a = makeArmature("torpedo_fire");
    eng::Bone* bone = a->getBone("order_1");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->getName(), "order_1");
    EXPECT_EQ(bone->getDisplayCount(), 3);
    EXPECT_EQ(bone->getDisplayIndex(), 1);
    EXPECT_EQ(bone->getDisplayName(2), "lei2.png");
    bone->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getDisplayIndex(), 0);
    bone->changeDisplayWithIndex(3, false);  // no such display: ignored
    EXPECT_EQ(bone->getDisplayIndex(), 0);
    // Unlike an index past the end, -1 is accepted and means that no display is shown.
    bone->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(bone->getDisplayIndex(), -1);

    eng::Node* picture = eng::Node::create();
    // An index of -1 appends here. The bone had three displays, so the new one gets index 3, which
    // was refused a moment ago.
    bone->addDisplay(picture, -1);
    bone->changeDisplayWithIndex(3, true);
    EXPECT_EQ(bone->getDisplayRenderNode(), picture);
    EXPECT_EQ(a->getBone("order_1_tip")->getDisplayIndex(), 0);
    EXPECT_EQ(a->getBoneDic().size(), 2u);
    EXPECT_EQ(a->getBone("nope"), nullptr);
}

// Covers the ways a file can end up in the store or fail to: a good file, a missing one and one
// that exists but doesn't parse. Both failures are reported by the return value.
TEST_F(ArmatureTest, StoreReadsArmatureFilesThroughTheSearchPaths) {
    auto* store = ArmatureDataManager::getInstance();
    svc_test::writeFile(dir / "res/new2016/YuLeiAnimationLeft/YuLeiAnimationLeft.csb",
                        R"({"movements": [{"name": "turn", "frames": 3}],
                            "bones": [{"name": "order_1", "displays": ["a.png", "b.png"]}]})");
    svc_test::writeFile(dir / "res/new2016/torpedo_fire/broken.ExportJson", "{oops");
    EXPECT_TRUE(store->addArmatureFileInfo("res/new2016/YuLeiAnimationLeft/YuLeiAnimationLeft.csb"));
    EXPECT_TRUE(store->isFileRegistered("res/new2016/YuLeiAnimationLeft/YuLeiAnimationLeft.csb"));
    EXPECT_FALSE(store->addArmatureFileInfo("res/new2016/missing/missing.csb"));
    EXPECT_FALSE(store->addArmatureFileInfo("res/new2016/torpedo_fire/broken.ExportJson"));

    // Named after the file when the file does not name itself.
    const eng::ArmatureData* data = store->getArmatureData("YuLeiAnimationLeft");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->movements.size(), 1u);
    EXPECT_EQ(data->movements[0].frames, 3);

    Armature* a = makeArmature("YuLeiAnimationLeft");
    EXPECT_NE(a->getBone("order_1"), nullptr);
    // The armature was created before this call on purpose. Its data has to stay valid after the
    // store forgets it, or the movement played below would read freed memory.
    store->removeArmatureFileInfo("res/new2016/YuLeiAnimationLeft/YuLeiAnimationLeft.csb");
    EXPECT_EQ(store->getArmatureData("YuLeiAnimationLeft"), nullptr);
    // The armature made before keeps its data.
    markPlay();
    a->getAnimation()->playWithIndex(0);
    runFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"start:turn@1", "complete:turn@3"}));
}

}  // namespace
