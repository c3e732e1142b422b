// The tutorial overlay over a scene of real buttons, with the shipped layout: the allowed button
// pressed once through the overlay, the pass-through buttons reached by hit test (the later of two
// overlapping ones), the hall's finish on any panel release, the hint and highlight, and the
// stored step bits per account.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GameText.h"
#include "engine/FileUtils.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"
#include "ui/NewGuide.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

using Phase = eng::ui::Widget::TouchEventType;

// A real button of the scene that records what reached it.
struct Recorded {
    // A child of the scene, which keeps it alive; the record does not. The pointer is stale once
    // the scene is gone, until roomScene() fills the records again.
    eng::ui::Button* button = nullptr;
    // In order of arrival, so a test can tell a release from a cancel and spot a phase delivered
    // twice.
    std::vector<Phase> phases;
    int clicks = 0;
};

// A test builds a scene with roomScene(), lays the overlay on it with open(), injects touches at
// world positions and then reads the records to see which real buttons they reached. Progress is
// read back from the user defaults through stored().
class NewGuideTest : public eng::test::EngineFixture {
protected:
    // The roots are opened before the texts are loaded, since those are read from them. The
    // account key is set here because the step bits are stored under it. If the roots fail to
    // open, the fatal assertion also keeps the test body from running.
    void SetUp() override {
        EngineFixture::SetUp();
        director()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXACT_FIT);
        ASSERT_TRUE(roots_.openOver("hc_newguide_", std::string(HC_RES_DIR) + "/"));
        eng::UserDefault::getInstance().reset();
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        DataManager::getInstance()->setAccUniqKey("acct5");
        eng::TouchInjector::reset();
    }
    // The account key, the user defaults and the touch state are shared by the process, so they
    // are put back for the next test. The records go first, as they point at buttons of the scene
    // being torn down.
    void TearDown() override {
        records_.clear();
        eng::TouchInjector::reset();
        DataManager::getInstance()->setAccUniqKey("");
        eng::UserDefault::getInstance().reset();
        roots_.close();
        EngineFixture::TearDown();
    }

    // A running scene of the tag with `count` real bet buttons (tags 1..count) and a back button.
    eng::Scene* roomScene(int tag, int count) {
        eng::Scene* scene = runScene();
        scene->setTag(tag);
        // Sized once before the loop, because the listeners below keep pointers to the elements
        // and a growing vector would move them. A second call within a test needs
        // director()->reset() first, or the old scene's listeners would write into the new
        // records.
        records_.assign(static_cast<size_t>(count) + 2, Recorded{});
        // Two more buttons follow the bet buttons. With count 8 they are indexes 8 and 9, tagged
        // 108 and 109, so they match no bet tag.
        for (int i = 0; i < count + 2; ++i) {
            auto* button = eng::ui::Button::create();
            // Without this a button takes the size of its picture, and with no picture the 80 by
            // 80 set next would not hold.
            button->ignoreContentAdaptWithSize(false);
            button->setContentSize(eng::Size(80, 80));
            button->setAnchorPoint(eng::Vec2(0, 0));
            button->setTouchEnabled(true);
            button->setTag(i < count ? i + 1 : 100 + i);
            // Six to a row, 90 apart, which leaves gaps of 10 between buttons. Index 7 is column 1
            // of row 1 and lands at (110, 190).
            button->setPosition(eng::Vec2(20.f + 90.f * static_cast<float>(i % 6), 100.f + 90.f * (i / 6)));
            Recorded* record = &records_[static_cast<size_t>(i)];
            record->button = button;
            button->addTouchEventListener(
                [record](eng::Ref*, Phase phase) { record->phases.push_back(phase); });
            button->addClickEventListener([record](eng::Ref*) { ++record->clicks; });
            scene->addChild(button);
        }
        return scene;
    }
    // The range is half open: after roomScene(tag, 8), buttons(0, 8) are the bets and buttons(8,
    // 10) the two extra ones.
    std::vector<eng::ui::Button*> buttons(int from, int to) {
        std::vector<eng::ui::Button*> out;
        for (int i = from; i < to; ++i) out.push_back(records_[static_cast<size_t>(i)].button);
        return out;
    }
    // The lists and the hint height are set before createMode(), which puts the overlay on the
    // running scene. The frame after it lets the overlay settle before touches arrive.
    NewGuide* open(const std::vector<eng::ui::Button*>& allowed, const std::vector<eng::ui::Button*>& through,
                   float hintY = 0) {
        NewGuide* guide = NewGuide::create();
        EXPECT_NE(guide, nullptr);
        guide->setCanClickBtn(allowed);
        guide->setCanClickBtnOt(through);
        guide->setHintPositionY(hintY);
        guide->createMode();
        runFrames(1);
        return guide;
    }
    // Injected touches use world coordinates, so the middle of the content is converted. This
    // works for any anchor or parent.
    static eng::Vec2 centreOf(eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
    static eng::Node* onScene(eng::Scene* scene) { return scene->getChildByTag(NewGuide::kTag); }
    // One bit per step, step s being 1 << (s - 1): step 1 stores 1, step 2 stores 2 and step 3
    // stores 4. Nothing stored reads as 0.
    static int stored() {
        return eng::UserDefault::getInstance().getIntegerForKey("acct5_iNewGuideSteps", 0);
    }

    eng::test::TempRoots roots_;
    // Indexed by order of creation, one less than the bet's tag: the button tagged 3 is
    // records_[2].
    std::vector<Recorded> records_;
};

TEST_F(NewGuideTest, EachSceneTagOpensItsStepsPanelWithItsHintAndAPulsingBetPanel) {
    struct Case {
        int sceneTag;
        int step;
        const char* panel;
        const char* newName;
        const char* hintKey;
    };
    // The scene tags do not run in step order: 1111114 is step 2, while 1111112 and 1111113 are
    // steps 3 and 4.
    for (const Case& c : {Case{1111111, 1, "Panel_hall_guide", "hall", "newguide_hall_hint"},
                          Case{1111114, 2, "Panel_big_wheel_guide", "bigWheel", "newguide_hint"},
                          Case{1111112, 3, "Panel_slotmachine_guide", "solt", "newguide_hint"},
                          Case{1111113, 4, "Panel_shark_guide", "shark", "newguide_hint"},
                          Case{1111115, 5, "Panel_car_guide", "car", "newguide_hint"}}) {
        // Every pass needs a director without the last scene, and the design resolution has to be
        // set again after the reset.
        director()->reset();
        director()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXACT_FIT);
        eng::Scene* scene = roomScene(c.sceneTag, 8);
        NewGuide* guide = open(buttons(0, 8), buttons(8, 10), 321);
        ASSERT_EQ(onScene(scene), guide) << c.step;
        EXPECT_EQ(guide->getLocalZOrder(), NewGuide::kZOrder);
        EXPECT_TRUE(guide->isVisible());
        EXPECT_EQ(guide->getStep(), c.step);
        // Only step 1, the hall's, ends when the panel itself is released.
        EXPECT_EQ(guide->getFinishOnPanelRelease(), c.step == 1);
        eng::Node* root = guide->getRootWidget();
        // Only the hint and the step's panel (renamed) are shown.
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(root, c.panel), nullptr) << c.step;
        eng::Node* panel = NodeHelper::GetChildByNameRecursion(root, c.newName);
        ASSERT_NE(panel, nullptr) << c.step;
        EXPECT_EQ(guide->getGuidePanel(), panel);
        for (eng::Node* child : root->getChildren())
            EXPECT_EQ(child->isVisible(), child == panel || child->getName() == "Panel_default_guide")
                << c.step << " " << child->getName();
        eng::Node* image = NodeHelper::GetChildByNameRecursion(root, "Image_hint");
        ASSERT_NE(image, nullptr);
        EXPECT_FLOAT_EQ(image->getPositionY(), 321);
        eng::Node* hint = NodeHelper::GetChildByNameRecursion(root, "Panel_hint");
        ASSERT_NE(hint, nullptr);
        ASSERT_EQ(hint->getChildrenCount(), 1u);
        // The hint is built at run time as a single rich text child; a second child would mean it
        // was added twice.
        EXPECT_NE(dynamic_cast<RichTextUI*>(hint->getChildren()[0]), nullptr);
        EXPECT_EQ(guide->getHintKey(), c.hintKey);
        // The pulse is an action under a fixed tag, so finding the action shows that it is
        // running.
        EXPECT_NE(NodeHelper::GetChildByNameRecursion(panel, "Panel_bet")
                      ->getActionByTag(NewGuide::kHighlightActionTag),
                  nullptr);
    }
}

TEST_F(NewGuideTest, ASceneOfNoStepGetsNoOverlayAndStoresNothing) {
    eng::Scene* scene = roomScene(1111116, 3);
    // Held by a RefPtr because no scene takes this overlay, yet it is still used after the frame.
    eng::RefPtr<NewGuide> guide(NewGuide::create());
    guide->setCanClickBtn(buttons(0, 3));
    guide->createMode();
    runFrames(1);
    EXPECT_EQ(onScene(scene), nullptr);
    EXPECT_EQ(guide->getStep(), 0);
    // With step 0 there is no bit to set, so finishing must leave the stored value at 0.
    guide->finished();
    EXPECT_EQ(stored(), 0);
}

TEST_F(NewGuideTest, TheAllowedButtonOfTheSameTagIsPressedOnceThenTheStepIsStoredAndTheOverlayGoes) {
    struct Case {
        const char* name;
        bool cancel;
    };
    // A cancelled touch on an allowed button counts as a release: both cases must deliver BEGAN
    // and ENDED and one click.
    for (const Case& c : {Case{"released", false}, Case{"cancelled", true}}) {
        director()->reset();
        director()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXACT_FIT);
        // Clears the bit stored by the previous pass, which would otherwise satisfy the check for
        // 4.
        eng::UserDefault::getInstance().reset();
        eng::Scene* scene = roomScene(1111112, 8);
        NewGuide* guide = open(buttons(0, 8), buttons(8, 10));
        eng::Node* bet = NodeHelper::GetChildByNameRecursion(guide->getGuidePanel(), "Panel_bet");
        // The overlay has bet buttons of its own, paired with the real ones by tag, so pressing
        // its tag 3 must reach records_[2].
        auto* own = dynamic_cast<eng::ui::Button*>(bet->getChildByTag(3));
        ASSERT_NE(own, nullptr) << c.name;
        // Worked out now because the last tap uses the point after the overlay and this button are
        // gone.
        const eng::Vec2 at = centreOf(own);
        eng::TouchInjector::began(1, at);
        EXPECT_TRUE(records_[2].button->isHighlighted()) << c.name;
        if (c.cancel)
            eng::TouchInjector::cancelled(1, at);
        else
            eng::TouchInjector::ended(1, at);
        EXPECT_EQ(records_[2].phases, (std::vector<Phase>{Phase::BEGAN, Phase::ENDED})) << c.name;
        EXPECT_EQ(records_[2].clicks, 1) << c.name;
        EXPECT_FALSE(records_[2].button->isHighlighted());
        for (size_t i = 0; i < records_.size(); ++i) {
            if (i != 2) {
                EXPECT_TRUE(records_[i].phases.empty()) << c.name << " " << i;
            }
        }
        // Step 3 is the third bit, 1 << 2 = 4.
        EXPECT_EQ(stored(), 4) << c.name;
        // Read before the next frame, while the overlay still exists: it is hidden and its button
        // disabled at once, and only the removal waits for the frames.
        EXPECT_FALSE(own->isTouchEnabled());
        EXPECT_FALSE(guide->isVisible());
        runFrames(2);
        EXPECT_EQ(onScene(scene), nullptr) << c.name;
        // Tapping there again reaches nothing through the overlay.
        eng::TouchInjector::tap(at);
        EXPECT_EQ(records_[2].clicks, 1);
    }
}

TEST_F(NewGuideTest, ADisabledAllowedButtonIsSkippedForTheNextOneOfThatTag) {
    roomScene(1111114, 7);
    // A second button carrying tag 2, after the first, which is disabled.
    records_[1].button->setEnabled(false);
    // Index 7 is the first extra button and had tag 107; with tag 2 it becomes the second
    // candidate for the same press.
    records_[7].button->setTag(2);
    std::vector<eng::ui::Button*> allowed = buttons(0, 7);
    // Put at the end, so a search of the list meets the disabled button first and has to go on
    // past it.
    allowed.push_back(records_[7].button);
    NewGuide* guide = open(allowed, {});
    eng::Node* bet = NodeHelper::GetChildByNameRecursion(guide->getGuidePanel(), "Panel_bet");
    eng::TouchInjector::tap(centreOf(bet->getChildByTag(2)));
    EXPECT_TRUE(records_[1].phases.empty());
    EXPECT_EQ(records_[7].clicks, 1);
    EXPECT_EQ(stored(), 2);
}

TEST_F(NewGuideTest, APanelReleaseOverAPassThroughButtonPressesItButFinishesOnlyTheHallsStep) {
    // The first tag is a room, step 4, whose panel release finishes nothing; the second is the
    // hall.
    for (int sceneTag : {1111113, 1111111}) {
        director()->reset();
        director()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXACT_FIT);
        eng::UserDefault::getInstance().reset();
        eng::Scene* scene = roomScene(sceneTag, 2);
        // The pass-through "back" button far from the overlay's bet buttons.
        Recorded& back = records_[2];
        back.button->setPosition(eng::Vec2(500, 1000));
        NewGuide* guide = open(buttons(0, 2), {back.button});
        // The tap falls on the overlay's panel, which finds the real button under the point and
        // passes both phases on.
        eng::TouchInjector::tap(centreOf(back.button));
        EXPECT_EQ(back.phases, (std::vector<Phase>{Phase::BEGAN, Phase::ENDED})) << sceneTag;
        EXPECT_EQ(back.clicks, 1) << sceneTag;
        const bool hall = sceneTag == 1111111;
        EXPECT_EQ(stored(), hall ? 1 : 0) << sceneTag;
        runFrames(2);
        // One comparison serves both cases: the room keeps its overlay, the hall's has gone.
        EXPECT_EQ(onScene(scene) == guide, !hall) << sceneTag;
        // In a room, a release elsewhere on the panel changes nothing.
        if (!hall) {
            // This point is over no button, real or passed through.
            eng::TouchInjector::tap(eng::Vec2(600, 600));
            EXPECT_EQ(back.clicks, 1);
            EXPECT_EQ(onScene(scene), guide);
        }
    }
}

TEST_F(NewGuideTest, OfTwoOverlappingPassThroughButtonsTheLaterInTheListIsPressed) {
    roomScene(1111115, 2);
    // The first button covers x 400 to 480 and y 900 to 980, the second x 440 to 520 and y 940 to
    // 1020. The point (460, 960) lies in both, (410, 910) only in the first.
    records_[2].button->setPosition(eng::Vec2(400, 900));
    records_[3].button->setPosition(eng::Vec2(440, 940));
    open(buttons(0, 2), {records_[2].button, records_[3].button});
    eng::TouchInjector::tap(eng::Vec2(460, 960));
    EXPECT_TRUE(records_[2].phases.empty());
    EXPECT_EQ(records_[3].clicks, 1);
    // A cancelled touch reaches the button's cancel handling.
    eng::TouchInjector::began(2, eng::Vec2(410, 910));
    eng::TouchInjector::cancelled(2, eng::Vec2(410, 910));
    // Unlike an allowed button, a pass-through button is told of the cancel as a cancel, and must
    // also lose its highlight.
    EXPECT_EQ(records_[2].phases, (std::vector<Phase>{Phase::BEGAN, Phase::CANCELED}));
    EXPECT_FALSE(records_[2].button->isHighlighted());
}

TEST_F(NewGuideTest, WithoutAllowedButtonsTheHighlightedButtonsLetTheHallsPanelFinish) {
    eng::Scene* scene = roomScene(1111111, 1);
    // With no allowed buttons the overlay's own are not touchable, so a tap on one falls to the
    // panel, whose release finishes the hall's step.
    NewGuide* guide = open({}, {});
    eng::Node* bet = NodeHelper::GetChildByNameRecursion(guide->getGuidePanel(), "Panel_bet");
    auto* own = dynamic_cast<eng::ui::Button*>(bet->getChildByTag(1));
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isTouchEnabled());
    eng::TouchInjector::tap(centreOf(own));
    EXPECT_EQ(stored(), 1);
    runFrames(2);
    EXPECT_EQ(onScene(scene), nullptr);
}

TEST_F(NewGuideTest, OpeningReplacesAnotherChildWithTheOverlaysTag) {
    eng::Scene* scene = roomScene(1111112, 1);
    eng::Node* old = eng::Node::create();
    // Left in place, this child could be returned for the overlay's tag, and the lookup would no
    // longer find the guide.
    scene->addChild(old, 0, NewGuide::kTag);
    NewGuide* guide = open(buttons(0, 1), {});
    EXPECT_EQ(scene->getChildByTag(NewGuide::kTag), guide);
    int tagged = 0;
    for (eng::Node* child : scene->getChildren()) tagged += child->getTag() == NewGuide::kTag;
    EXPECT_EQ(tagged, 1);
}

TEST_F(NewGuideTest, StepBitsAreKeptPerAccountAndStepsOutsideTheTableAreNeverDone) {
    // All 31 value bits are set, including the one step 6 would use, so the false results for 6
    // and 0 come from the range check and not from a missing bit.
    eng::UserDefault::getInstance().setIntegerForKey("acct5_iNewGuideSteps", 0x7fffffff);
    for (int step = 1; step <= 5; ++step) EXPECT_TRUE(NewGuide::isStepDone(step));
    EXPECT_FALSE(NewGuide::isStepDone(6));
    EXPECT_FALSE(NewGuide::isStepDone(0));
    // The bits belong to the account's key; another account has none stored and starts with no
    // step done.
    DataManager::getInstance()->setAccUniqKey("other");
    EXPECT_FALSE(NewGuide::isStepDone(3));
}

}  // namespace
