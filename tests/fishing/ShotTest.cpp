// Fish, bullets, nets and the touch layer over the play space: a bullet's flight and its reflections,
// what a net reports, the fire state machine on the fake clock, and the fish's own life.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "PlayFixture.h"
#include "engine/Touch.h"
#include "fishing/ui/UiPanels.h"

namespace fishing::test {
namespace {

constexpr float kPi = 3.14159265358979f;

TEST(BulletFlight, EdgesReflectTheAngleAndAStepCrossingOneEndsOnIt) {
    const float W = 450, H = 800;
    const struct {
        const char* name;
        eng::Vec2 from;
        float angle;
        double step;
        eng::Vec2 at;
        float angle2;
    } cases[] = {
        {"free flight", {100, 100}, 0.f, 12.5, {112.5f, 100}, 0.f},
        {"right edge", {440, 100}, 0.f, 12.5, {450, 100}, kPi},
        {"left edge", {5, 100}, kPi, 12.5, {0, 100}, 0.f},
        {"top edge", {100, 795}, kPi / 2, 12.5, {100, 800}, -kPi / 2},
        {"bottom edge", {100, 5}, -kPi / 2, 12.5, {100, 0}, kPi / 2},
        {"corner", {445, 795}, kPi / 4, 12.5, {450, 800}, -(kPi - kPi / 4)},
        {"crossing far past the edge", {449, 400}, 0.f, 100.0, {450, 400}, kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bullet::Flight f = Bullet::fly({c.from, c.angle, 90.f}, c.step, W, H);
        EXPECT_NEAR(f.position.x, c.at.x, 1e-3f);
        EXPECT_NEAR(f.position.y, c.at.y, 1e-3f);
        EXPECT_NEAR(std::remainder(f.angle - c.angle2, 2 * kPi), 0.f, 1e-5f);
    }
}

class ShotTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        enterRoom();
        cannon = SystemConst::getInstance()->m_mainUserBox;
        ASSERT_NE(cannon, nullptr);
    }
    // A net of the colour opened at the place, with one frame of the space stepped.
    FishNet* openNet(eng::Vec2 at, bool mine, const std::string& bulletId = "b1") {
        FishNet* net = FishNet::create("red", bulletId, mine);
        net->onGenerate(at);
        touch->addChild(net, 2);
        runFrames(1);
        return net;
    }
    eng::Vec2 muzzle() const {
        return touch->convertToNodeSpace(cannon->convertToWorldSpace(cannon->getFireGunFlamePosition()));
    }
    UserBox* cannon = nullptr;
};

TEST_F(ShotTest, ANetReportsOneTouchedFishOnceAndOnlyTheMainPlayers) {
    // No fish under it: nothing.
    openNet({200, 400}, true);
    runSeconds(0.6);
    EXPECT_TRUE(sent().empty());
    // Three fish under it, one touched twice: one hit for one of them.
    Fish* a = standingFish("r1", "fa", {200, 400});
    standingFish("r1", "fb", {210, 405});
    standingFish("r1", "fc", {190, 395});
    FishNet* net = openNet({200, 400}, true, "b2");
    EXPECT_EQ(net->touchedCount(), 3u);
    net->onHit(a);
    EXPECT_EQ(net->touchedCount(), 3u);
    runSeconds(0.6);
    std::vector<rapidjson::Document> texts;
    ASSERT_EQ(sent(&texts), std::vector<std::string>{"hit"});
    const std::string id = COMMON::getStrValue(texts[0], "fish_id");
    EXPECT_TRUE(id == "fa" || id == "fb" || id == "fc") << id;
    EXPECT_EQ(COMMON::getStrValue(texts[0], "bullet_id"), "b2");
    EXPECT_FALSE(net->isOpen());
    EXPECT_EQ(Pool::getInstance()->count("rednet.png"), 1u);
    // Another player's net over the same fish: shown, never reported.
    openNet({200, 400}, false, "b3");
    runSeconds(0.6);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ShotTest, BulletsTurnIntoNetsOnFishOnlyAndTheMainPlayersCountDrops) {
    standingFish("r2", "flip", {300, 300});  // a flipped route: its shapes come from the "flip" body
    auto* f = static_cast<Fish*>(fish->find("flip"));
    EXPECT_EQ(f->bodyName(), "newfish02-01flip");
    EXPECT_FALSE(f->shapes().empty());
    // Two bullets over each other and a net over a bullet, away from the fish: nothing happens.
    Bullet* b1 = Bullet::create(1, "red", 0.f, "x1", true);
    Bullet* b2 = Bullet::create(1, "red", kPi, "x2", true);
    touch->addChild(b1, 2);
    touch->addChild(b2, 2);
    b1->onGenerate({100, 600});
    b2->onGenerate({100, 600});
    openNet(b1->getPosition(), true, "x3");
    EXPECT_FALSE(b1->isHit());
    EXPECT_FALSE(b2->isHit());
    // A bullet of the main player into the fish: it becomes a net there and leaves the in-flight list.
    auto& inFlight = GameCenter::getInstance()->m_bulletsInFlight[0];
    inFlight.push_back("mine");
    Bullet* shot = Bullet::create(1, cannon->getColour(), kPi / 2, "mine", true);
    touch->addChild(shot, 2);
    shot->onGenerate({300, 300 - shot->getContentSize().height});
    runFrames(1);
    EXPECT_TRUE(shot->isHit());
    EXPECT_TRUE(inFlight.empty());
    runFrames(1);
    EXPECT_FALSE(shot->isFlying());
    const auto nets = childrenOf<FishNet>(touch);
    ASSERT_FALSE(nets.empty());
    EXPECT_EQ(nets.back()->bulletId(), "mine");
    runSeconds(0.6);
    EXPECT_EQ(count(sent(), "hit"), 1u);
}

TEST_F(ShotTest, TapsHoldsSweepsAndAutomaticFire) {
    const eng::Vec2 ahead = screenOf(muzzle() + eng::Vec2{0, 200});
    auto shots = [&] { return count(sent(), "shoot"); };
    auto inFlight = [] { return GameCenter::getInstance()->m_bulletsInFlight[0].size(); };
    // A tap: one shot.
    eng::TouchInjector::tap(ahead);
    EXPECT_EQ(shots(), 1u);
    // A 3 s hold: a shot every 0.2 s, automatic fire after 3 s, still on after the release.
    eng::TouchInjector::began(1, ahead);
    runSeconds(3.05);
    eng::TouchInjector::ended(1, ahead);
    EXPECT_TRUE(touch->autoFire());
    EXPECT_GE(shots(), 15u);
    // A 0.1 s tap while automatic fire is on: one shot and automatic fire off.
    GameCenter::getInstance()->m_bulletsInFlight[0].clear();
    runFrames(1);
    sent();
    eng::TouchInjector::began(2, ahead);
    runSeconds(0.1);
    eng::TouchInjector::ended(2, ahead);
    runFrames(1);
    EXPECT_FALSE(touch->autoFire());
    const size_t during = shots();
    EXPECT_GE(during, 1u);
    runSeconds(1.0);
    EXPECT_EQ(shots(), 0u);
    // A 31-point sweep switches automatic fire on; 30 points do not.
    GameCenter::getInstance()->m_bulletsInFlight[0].clear();
    eng::TouchInjector::drag(ahead, ahead + eng::Vec2{30, 0}, 3, 3);
    runFrames(1);
    EXPECT_FALSE(touch->autoFire());
    eng::TouchInjector::drag(ahead, ahead + eng::Vec2{31, 0}, 3, 4);
    runFrames(1);
    EXPECT_TRUE(touch->autoFire());
    (void)inFlight;
}

TEST_F(ShotTest, TwentyOneOfThePlayersBulletsFlyAtMostAndAShortBalanceShowsTheTip) {
    const eng::Vec2 ahead = screenOf(muzzle() + eng::Vec2{0, 200});
    auto& inFlight = GameCenter::getInstance()->m_bulletsInFlight[0];
    for (int i = 0; i < 20; ++i) inFlight.push_back("f" + std::to_string(i));
    eng::TouchInjector::tap(ahead);
    EXPECT_EQ(count(sent(), "shoot"), 1u);  // the 21st
    EXPECT_EQ(inFlight.size(), 21u);
    eng::TouchInjector::tap(ahead);
    EXPECT_EQ(count(sent(), "shoot"), 0u);
    inFlight.pop_front();
    eng::TouchInjector::tap(ahead);
    EXPECT_EQ(count(sent(), "shoot"), 1u);
    // A balance below the bullet value: the money tip for each refused shot, automatic fire ends.
    inFlight.clear();
    GameCenter::getInstance()->setPlayerBullet(0);
    auto moneyTipShown = [&] {
        const bool shown = ui->tip()->isShown() && ui->tip()->getText() == "子弹不足,是否返回主页充值?";
        ui->tip()->showUi(false, "", 0, nullptr);
        return shown;
    };
    moneyTipShown();
    eng::TouchInjector::drag(ahead, ahead + eng::Vec2{40, 0}, 3, 5);
    runFrames(1);
    EXPECT_TRUE(moneyTipShown());  // the drag's touch
    eng::TouchInjector::tap(ahead);
    EXPECT_TRUE(moneyTipShown());  // and the tap
    EXPECT_EQ(count(sent(), "shoot"), 0u);
    EXPECT_FALSE(touch->autoFire());
    // With the treasure panel open no touch is taken.
    GameCenter::getInstance()->setPlayerBullet(5000);
    SystemConst::getInstance()->m_treasurePanelOpen = true;
    eng::TouchInjector::tap(ahead);
    EXPECT_EQ(count(sent(), "shoot"), 0u);
}

TEST_F(ShotTest, AimDownLeftIsClampedAndThePortraitRequestTurnsAQuarter) {
    // Straight left and a little down: atan2 near -pi.
    const eng::Vec2 left = screenOf(muzzle() + eng::Vec2{-300, -1});
    eng::TouchInjector::tap(left);
    EXPECT_LT(touch->aimAngle(), -3.1f);
    std::vector<rapidjson::Document> texts;
    ASSERT_EQ(sent(&texts), std::vector<std::string>{"shoot"});
    const double direction = std::strtod(COMMON::getStrValue(texts[0], "direction").c_str(), nullptr);
    EXPECT_NEAR(direction, -TouchLayer::kAimLimit + kPi / 2, 1e-4);  // portrait: + pi/2
    const auto bullets = childrenOf<Bullet>(touch);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_NEAR(bullets[0]->angle(), -TouchLayer::kAimLimit, 1e-5f);  // on screen: unturned
    EXPECT_NEAR(TouchLayer::clampAim(3.2f), TouchLayer::kAimLimit, 1e-6f);
}

TEST_F(ShotTest, WithoutBulletValuesATapShowsTipNineAndFiresNothing) {
    SystemConst::getInstance()->m_setting._valueList.clear();
    UserBox* bare = UserBox::create("red");
    user->addChild(bare);
    SystemConst::getInstance()->m_mainUserBox = bare;
    bare->setMainBoatFlag(true);
    eng::TouchInjector::tap(screenOf(muzzle() + eng::Vec2{0, 100}));
    EXPECT_EQ(count(sent(), "shoot"), 0u);
    ASSERT_NE(GameCenter::getInstance()->m_tipsLayer, nullptr);
    EXPECT_EQ(GameCenter::getInstance()->m_tipsLayer->getTip(), 9);
    bare->gunPlus();
    bare->gunMinus();
    EXPECT_EQ(bare->getGunValue(), 0);
}

TEST_F(ShotTest, FishDieOnceLeaveAtTheirRouteEndAndAllGoAtOnce) {
    GameCenter* gc = GameCenter::getInstance();
    EXPECT_TRUE(FishLayer::isUnknown(fish->killFish("never")));
    fish->addFish("r1", "f1");
    auto* f1 = static_cast<Fish*>(fish->find("f1"));
    // A second hit while one is handled changes nothing; with the default settings no flash runs.
    f1->onHit();
    EXPECT_FALSE(f1->isHit());
    SystemConst::getInstance()->m_hitFlash = true;
    f1->onHit();
    EXPECT_TRUE(f1->isHit());
    f1->onHit();
    runSeconds(0.5);
    EXPECT_FALSE(f1->isHit());
    // The route's end: gone without a message, its entry null; a kill then finds no fish.
    runSeconds(f1->route()->time * SystemConst::getInstance()->m_routeTimeFactor + 0.1);
    EXPECT_EQ(fish->find("f1"), nullptr);
    EXPECT_EQ(fish->fish().count("f1"), 1u);
    EXPECT_TRUE(FishLayer::isUnknown(fish->killFish("f1")));
    EXPECT_TRUE(f1->shapes().empty());
    EXPECT_EQ(Pool::getInstance()->count("fish01"), 1u);
    // The pooled fish comes back for the next of its class, with its body kept.
    cpBody* body = f1->body();
    fish->addFish("r1", "f9");
    EXPECT_EQ(fish->find("f9"), f1);
    EXPECT_EQ(f1->body(), body);
    // Every fish at once, no deaths played; the map empties.
    fish->addFish("r2", "f2");
    fish->addFish("r3", "f3");
    fish->killAllFish();
    EXPECT_TRUE(fish->fish().empty());
    EXPECT_TRUE(childrenOf<Fish>(fish).empty());
    (void)gc;
}

TEST_F(ShotTest, LeavingThePlayFreesTheSpaceAfterEveryObjectLeftIt) {
    fish->addFish("r1", "f1");
    Bullet* b = Bullet::create(1, "red", 0.f, "x", true);
    touch->addChild(b, 2);
    b->onGenerate({100, 100});
    std::weak_ptr<cpSpace> space = SystemConst::getInstance()->playSpace();
    b->onRemove();  // pooled: its body stays in the space
    EXPECT_FALSE(space.expired());
    GameCenter::getInstance()->clearPlaySceneRegistry();
    scene->removeAllChildren();
    runFrames(1);
    EXPECT_FALSE(space.expired());  // the pool still holds the bullet
    Pool::getInstance()->drainAllPools();
    Pool::getInstance()->releaseTaken();
    EXPECT_TRUE(space.expired());
}

}  // namespace
}  // namespace fishing::test
