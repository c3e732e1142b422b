// Light sweeps: one sweep however often it is started, a new type replacing it, a restart from
// the start position, and the travel and return timing of a gliding sweep after its pause.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/BlendAnim.h"

namespace {

class LightSweepTest : public UiFixture {
protected:
    BlendAnim2* sweep(int type) {
        BlendAnim2* anim = BlendAnim2::create();
        anim->setContentSize(eng::Size(100, 50));
        anim->setBrendNode(eng::Sprite::create(), false);
        anim->setType(type);
        scene_->addChild(anim);
        return anim;
    }
    void SetUp() override {
        UiFixture::SetUp();
        scene_ = runScene();
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(LightSweepTest, StartingTwiceBuildsOneSweepAndAnotherTypeReplacesIt) {
    BlendAnim2* anim = sweep(BlendAnim2::kRightJump);
    anim->runBrendAction(0);
    eng::Node* first = anim->getChildByTag(BlendAnim2::kContainerTag);
    anim->runBrendAction(0);
    EXPECT_EQ(anim->getChildByTag(BlendAnim2::kContainerTag), first);
    anim->setType(BlendAnim2::kRightJump);
    anim->runBrendAction(0);
    EXPECT_EQ(anim->getChildByTag(BlendAnim2::kContainerTag), first);
    anim->setType(BlendAnim2::kTwoInward);
    anim->runBrendAction(0);
    EXPECT_NE(anim->getChildByTag(BlendAnim2::kContainerTag), first);
    EXPECT_EQ(anim->getChildrenCount(), 1u);
    ASSERT_EQ(anim->getStrips().size(), 2u);
    EXPECT_EQ(anim->getStrips()[0]->getContentSize(), eng::Size(150, 50));  // three cells of half the width
}

TEST_F(LightSweepTest, AGlidingSweepTravelsAfterItsPauseAndGlidesBack) {
    BlendAnim2* anim = sweep(BlendAnim2::kRightGlide);
    anim->runBrendAction(0.5f);
    eng::Node* strip = anim->getStrips().at(0);
    EXPECT_EQ(strip->getPosition(), eng::Vec2(-200, 0));
    runSeconds(0.5, 0.125f);
    EXPECT_EQ(strip->getPosition(), eng::Vec2(-200, 0));  // still pausing
    runSeconds(1, 0.125f);
    EXPECT_FLOAT_EQ(strip->getPositionX(), 0);  // 2 x 100 points at 0.005 s a point
    runSeconds(1, 0.125f);
    EXPECT_FLOAT_EQ(strip->getPositionX(), -200);
    runSeconds(1, 0.125f);  // the next pause and half the travel
    EXPECT_FLOAT_EQ(strip->getPositionX(), -100);
}

TEST_F(LightSweepTest, StoppingAndStartingAgainRestartsFromTheStart) {
    BlendAnim2* anim = sweep(BlendAnim2::kUpJump);
    anim->runBrendAction(0);
    runSeconds(0.25, 0.125f);
    EXPECT_GT(anim->getStrips().at(0)->getPositionY(), -100);
    anim->stopBrendAction();
    EXPECT_FALSE(anim->isRunning());
    EXPECT_TRUE(anim->getStrips().empty());
    anim->runBrendAction(0);
    EXPECT_EQ(anim->getStrips().at(0)->getPosition(), eng::Vec2(0, -100));
}

TEST_F(LightSweepTest, TheOlderSweepMovesItsLightUpAndDownAtItsSpeed) {
    eng::Node* content = eng::Node::create();
    content->setContentSize(eng::Size(80, 40));
    BlendAnim* anim = BlendAnim::create(1, content, eng::Node::create(), eng::Sprite::create());
    ASSERT_NE(anim, nullptr);
    scene_->addChild(anim);
    anim->startAction(40);  // 40 points a second: 1 s up, 1 s down
    eng::Node* light = NodeHelper::GetChildByNameRecursion(anim, "light");
    ASSERT_NE(light, nullptr);
    runSeconds(1, 0.125f);
    EXPECT_FLOAT_EQ(light->getPositionY(), 40);
    anim->startAction(40);  // already running: nothing changes
    runSeconds(1, 0.125f);
    EXPECT_FLOAT_EQ(light->getPositionY(), 0);
}

}  // namespace
