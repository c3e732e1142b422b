// The parts of the fishing game that the shipped settings seldom or never reach, each against its
// widgets: the shot batcher's flush, fish shadows, fish without physics, the seat turtle on its route
// and the landscape turtle's legs, the hall-style info plate, clearing the touch layer's bullets, the
// sending and settings panels, and the prize panel's buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayFixture.h"
#include "core/ProcessSettings.h"
#include "engine/Label.h"
#include "engine/ui/Widget.h"
#include "fishing/play/UserChatBox.h"
#include "fishing/play/UserInfoBox.h"
#include "fishing/play/UserTradeBox.h"
#include "fishing/state/JsonMember.h"
#include "fishing/ui/UiPanels.h"
#include "fishing/ui/UiTorpedo.h"
#include "net/MsgHelper.h"

namespace fishing::test {
namespace {

class SparePartsTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        enterRoom();
    }
    void TearDown() override {
        BulletCatch::uninitCatch();
        SystemConst* sc = SystemConst::getInstance();
        sc->m_fishShadows = false;
        sc->m_physicsFish = true;
        MsgHelper::setSendTrace(nullptr);
        ServiceRegistry::get().fishing.openHallScene = nullptr;
        PlayFixture::TearDown();
    }
    // The "Send" jobs queued since the last call, each as its data's JSON text.
    static std::vector<std::string> sentTexts() {
        std::vector<std::string> out;
        while (auto job = GameCenter::getInstance()->takeJob())
            if (COMMON::getStrValue(*job, "jobType") == "Send") out.push_back(jsonText((*job)["jobData"]));
        return out;
    }
    static void near(eng::Vec2 a, eng::Vec2 b, const char* what, float within = 0.5f) {
        EXPECT_NEAR(a.x, b.x, within) << what;
        EXPECT_NEAR(a.y, b.y, within) << what;
    }
};

TEST_F(SparePartsTest, TheShotBatcherSendsThePendingShotsThenTheHitsAsOneArrayEachEveryHalfSecond) {
    sent();
    BulletCatch::pushShootMsg(R"({"type":"shoot","bullet_id":"a"})");
    EXPECT_TRUE(BulletCatch::isInitialised());
    BulletCatch::pushHitMsg(R"({"type":"hit","fish_id":"f1"})");
    BulletCatch::pushShootMsg(R"({"type":"shoot","bullet_id":"b"})");
    EXPECT_TRUE(sentTexts().empty());
    runSeconds(0.5);
    EXPECT_EQ(sentTexts(), (std::vector<std::string>{
                               R"([{"type":"shoot","bullet_id":"a"},{"type":"shoot","bullet_id":"b"}])",
                               R"([{"type":"hit","fish_id":"f1"}])"}));
    EXPECT_EQ(BulletCatch::pendingShoots() + BulletCatch::pendingHits(), 0u);
    // Nothing pending: nothing sent.
    runSeconds(1.0);
    EXPECT_TRUE(sentTexts().empty());
    // Only hits pending: only the hit array.
    BulletCatch::pushHitMsg(R"({"type":"hit","fish_id":"f2"})");
    runSeconds(0.5);
    EXPECT_EQ(sentTexts(), std::vector<std::string>{R"([{"type":"hit","fish_id":"f2"}])"});
    // Stopped, it flushes no more until a push starts it again.
    BulletCatch::uninitCatch();
    EXPECT_FALSE(BulletCatch::isInitialised());
    BulletCatch::flush();
    runSeconds(1.0);
    EXPECT_TRUE(sentTexts().empty());
}

TEST_F(SparePartsTest, AFishShadowSwimsItsShiftedRouteDiesWithItsFishAndIsPooled) {
    SystemConst* sc = SystemConst::getInstance();
    sc->m_fishShadows = true;
    fish->addFish("r1", "f1");
    auto* f = static_cast<Fish*>(fish->find("f1"));
    const std::vector<FishShadow*> shadows = childrenOf<FishShadow>(fish);
    ASSERT_EQ(shadows.size(), 1u);
    FishShadow* shadow = shadows[0];
    EXPECT_EQ(shadow->getLocalZOrder(), 1);
    EXPECT_EQ(f->getLocalZOrder(), 2);
    EXPECT_EQ(shadow->getName(), f->className() + "Shadow");
    EXPECT_EQ(shadow->getColor(), eng::Color3B(0, 0, 0));
    EXPECT_EQ(shadow->getOpacity(), 60);
    // At the start of the fish's route shifted by the shadow offset, and moving along it.
    ASSERT_FALSE(f->route()->shadowPoints.empty());
    near(shadow->getPosition(), f->route()->shadowPoints.front(), "start");
    EXPECT_EQ(shadow->isFlippedX(), f->isFlippedX());
    runSeconds(2.0);
    EXPECT_NE(shadow->getPosition(), f->route()->shadowPoints.front());
    // The fish caught: the shadow plays its death with it and leaves when the fish does.
    ASSERT_FALSE(FishLayer::isUnknown(fish->killFish("f1")));
    EXPECT_EQ(shadow->getParent(), fish);
    EXPECT_GT(shadow->getNumberOfRunningActions(), 0u);
    runSeconds(2.5);
    EXPECT_EQ(shadow->getParent(), nullptr);
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(Pool::getInstance()->count(f->className() + "Shadow"), 1u);
    // The next fish of the class takes the pooled shadow.
    fish->addFish("r1", "f2");
    EXPECT_EQ(childrenOf<FishShadow>(fish), std::vector<FishShadow*>{shadow});
    EXPECT_TRUE(shadow->isVisible());
}

TEST_F(SparePartsTest, FishWithoutPhysicsSwimDieOnceAndArePooledUnderTheirOwnKey) {
    SystemConst::getInstance()->m_physicsFish = false;
    fish->addFish("r1", "f1");
    auto* f = dynamic_cast<FishSimple*>(fish->find("f1"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getKind(), FishBase::kSimple);
    EXPECT_TRUE(f->shapes().empty());
    EXPECT_EQ(f->poolKey(), "fish01Simple");
    EXPECT_TRUE(f->isCatchable());
    const eng::Vec2 start = f->getPosition();
    runSeconds(1.0);
    EXPECT_NE(f->getPosition(), start);
    // Caught once: a second catch is nothing, the death plays, then it leaves for its pool.
    deal(R"({"type":"fish_dead","user_id":"u1","fish_id":"f1","coin":"100","real_coin":"10"})");
    deal(R"({"type":"fish_dead","user_id":"u1","fish_id":"f1","coin":"100","real_coin":"10"})");
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), 5100);
    EXPECT_FALSE(f->isCatchable());
    EXPECT_EQ(f->getParent(), fish);
    runSeconds(2.5);
    EXPECT_EQ(f->getParent(), nullptr);
    EXPECT_EQ(fish->find("f1"), nullptr);
    EXPECT_EQ(Pool::getInstance()->count("fish01Simple"), 1u);
    // Reused for the next of its class; a layer-wide clear removes it at once.
    fish->addFish("r1", "f2");
    EXPECT_EQ(fish->find("f2"), f);
    EXPECT_TRUE(f->isCatchable());
    fish->killAllFish();
    EXPECT_EQ(f->getParent(), nullptr);
    EXPECT_TRUE(childrenOf<FishSimple>(fish).empty());
}

TEST_F(SparePartsTest, TheSeatTurtleSwimsTheSeatsRouteRunsItsActionAndIsPooled) {
    // The portrait screen: the turtle of the user layer along the seat layout's route in 8.5 s.
    const std::vector<eng::Vec2>& route = SystemConst::getInstance()->m_seatLayout[0].turtleRoute;
    ASSERT_EQ(route.size(), 6u);
    bool after = false;
    user->generateTurtle(0, eng::CallFunc::create([&] { after = true; }));
    TURTLE* turtle = user->turtle();
    ASSERT_NE(turtle, nullptr);
    EXPECT_EQ(turtle->getParent(), user);
    EXPECT_EQ(turtle->getLocalZOrder(), 1);
    EXPECT_TRUE(turtle->isSwimming());
    near(turtle->getPosition(), route.front(), "start");
    runSeconds(8.4);
    EXPECT_FALSE(after);
    runSeconds(0.2);
    EXPECT_TRUE(after);
    EXPECT_EQ(user->turtle(), nullptr);
    EXPECT_EQ(turtle->getParent(), nullptr);
    EXPECT_FALSE(turtle->isSwimming());
    EXPECT_EQ(Pool::getInstance()->count(TURTLE::kPoolKey), 1u);
    // The next turtle is the pooled one, shown again.
    user->generateTurtle(2, nullptr);
    EXPECT_EQ(user->turtle(), turtle);
    EXPECT_TRUE(turtle->isVisible());
    near(turtle->getPosition(),
         SystemConst::getInstance()
             ->m_seatLayout[GameCenter::getInstance()->getUserPosition(2)]
             .turtleRoute.front(),
         "second start");
}

TEST_F(SparePartsTest, TheLandscapeTurtleRunsItsThreeLegsToTheMiddleThenGoes) {
    // A landscape window: the effect layer's own turtle from the dragon owner's side, its three
    // Bezier legs, then the DD scene's wheel.
    director()->setDesignResolutionSize(800, 450, eng::ResolutionPolicy::EXACT_FIT);
    EffectLayer* wide = EffectLayer::create();
    scene->addChild(wide, 10);
    GameCenter* gc = GameCenter::getInstance();
    gc->m_dragonUser = "u1";
    gc->m_ddPrize.Parse(R"({"user_id":"u1","seq":"0,1,0,1,1,0","result":"3"})");
    const eng::Size win = director()->getWinSize();
    ASSERT_GT(win.width, win.height);
    wide->turtleAction();
    eng::Sprite* turtle = nullptr;
    for (eng::Node* child : wide->getChildren())
        if (child->getLocalZOrder() == 20) turtle = dynamic_cast<eng::Sprite*>(child);
    ASSERT_NE(turtle, nullptr);
    eng::RefPtr<eng::Sprite> keep(turtle);  // to look at it after it went
    EXPECT_EQ(user->turtle(), nullptr);     // not the seat turtle
    near(turtle->getPosition(), {0.3f * win.width, 0.f}, "start");
    EXPECT_FLOAT_EQ(turtle->getRotation(), 0.f);
    // Steps of 0.1 s end each move on its last frame.
    runSeconds(1.0, 0.1f);
    near(turtle->getPosition(), {0.3f * win.width, 100.f}, "first stop", 2.f);
    const BezierConfigPoint3 legs = COMMON::getTurtleBezierPoint()[0];
    runSeconds(2.4, 0.1f);
    near(turtle->getPosition(), legs.legs[0].endPosition, "first leg", 2.f);
    runSeconds(2.5, 0.1f);
    near(turtle->getPosition(), legs.legs[1].endPosition, "second leg", 2.f);
    runSeconds(1.6, 0.1f);
    near(turtle->getPosition(), legs.legs[2].endPosition, "third leg", 2.f);
    EXPECT_EQ(turtle->getParent(), wide);
    runSeconds(3.2, 0.1f);
    EXPECT_EQ(turtle->getParent(), nullptr);
}

TEST_F(SparePartsTest, TheHallStylePlateShowsItsNameAndCoins) {
    UserInfoHall* plate = UserInfoHall::create();
    scene->addChild(plate);
    std::vector<eng::Label*> labels;
    for (eng::Node* child : plate->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child)) labels.push_back(l);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getString(), "0");
    EXPECT_EQ(labels[1]->getString(), "用户昵称长度测试199是");
    plate->setName("渔夫");
    plate->setCoin("12345");
    EXPECT_EQ(labels[1]->getString(), "渔夫");
    EXPECT_EQ(plate->getName(), "渔夫");
    EXPECT_EQ(labels[0]->getString(), "12345");
}

TEST_F(SparePartsTest, ClearingTheTouchLayersBulletsPoolsEachAndLeavesItsNets) {
    std::vector<Bullet*> bullets;
    for (int i = 0; i < 3; ++i) {
        Bullet* b = Bullet::create(1, "red", 0.5f * static_cast<float>(i), "c" + std::to_string(i), true);
        touch->addChild(b, 2);
        b->onGenerate({100.f + 50.f * static_cast<float>(i), 100});
        bullets.push_back(b);
    }
    FishNet* net = FishNet::create("red", "n1", true);
    net->onGenerate({300, 300});
    touch->addChild(net, 2);
    touch->removeAllBullet();
    EXPECT_TRUE(childrenOf<Bullet>(touch).empty());
    EXPECT_EQ(childrenOf<FishNet>(touch), std::vector<FishNet*>{net});
    for (Bullet* b : bullets) {
        EXPECT_FALSE(b->isFlying());
        EXPECT_TRUE(b->shapes().empty());
    }
    touch->removeAllBullet();  // none left: nothing
    EXPECT_EQ(childrenOf<FishNet>(touch).size(), 1u);
}

TEST_F(SparePartsTest, TheSendingPanelShowsNothingAndTheSettingsPanelShowsItsRoot) {
    eng::Node* root = eng::Node::create();
    root->setVisible(false);
    scene->addChild(root);
    UiSend sending(root);
    EXPECT_EQ(sending.getRoot(), root);
    sending.showUi(true);
    EXPECT_FALSE(root->isVisible());
    root->setVisible(true);
    sending.showUi(false);
    EXPECT_TRUE(root->isVisible());
    root->setVisible(false);
    UiSetup settings(root);
    settings.showSetup();
    EXPECT_TRUE(root->isVisible());
    UiSetup none(nullptr);
    none.showSetup();  // no root: nothing
}

TEST_F(SparePartsTest, ThePrizePanelsCloseHidesItAndItsOkLeavesForTheHallsSceneOne) {
    UiPrizePanel* panel = ui->prizePanel();
    ASSERT_NE(panel, nullptr);
    auto* ok = fishing_ui::findWidget(panel->node(), "Button_Ok");
    auto* close = fishing_ui::findWidget(panel->node(), "Button_Close");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(close, nullptr);
    std::vector<unsigned> commands;
    MsgHelper::setSendTrace([&](unsigned cmd) { commands.push_back(cmd); });
    std::vector<int> hallScenes;
    ServiceRegistry::get().fishing.openHallScene = [&](int s) { hallScenes.push_back(s); };
    // Only the end of a touch acts.
    panel->showUi(true);
    for (auto phase : {eng::ui::Widget::TouchEventType::BEGAN, eng::ui::Widget::TouchEventType::MOVED,
                       eng::ui::Widget::TouchEventType::CANCELED}) {
        close->runTouchPhase(phase);
        ok->runTouchPhase(phase);
    }
    EXPECT_TRUE(panel->node()->isVisible());
    EXPECT_TRUE(commands.empty());
    close->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    EXPECT_FALSE(panel->node()->isVisible());
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(hallScenes.empty());
    // OK: the more-games click, the game left (its visit ended), the hall's plain UI type and its scene 1.
    panel->showUi(true);
    CurrentGameUiType = 5;
    SystemConst::getInstance()->m_roomType = 3;
    GameCenter::getInstance()->showGTLayer(1);
    ASSERT_TRUE(SystemConst::getInstance()->m_treasurePanelOpen);
    ok->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(commands, std::vector<unsigned>{2301});
    EXPECT_EQ(hallScenes, std::vector<int>{1});
    EXPECT_EQ(CurrentGameUiType, 0);
    EXPECT_EQ(SystemConst::getInstance()->m_roomType, 1);
    EXPECT_FALSE(SystemConst::getInstance()->m_treasurePanelOpen);
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 0u);
    EXPECT_EQ(GameCenter::getInstance()->m_sceneNumber, -1);
}

}  // namespace
}  // namespace fishing::test
