// Particle stand-ins on the fake clock: the plist's duration and life, stop and reset, endless
// systems and removal when finished.
#include "engine/ParticleSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/FileUtils.h"
#include "engine/ServicesTestSupport.h"
#include "support/EngineFixture.h"

namespace {

using eng::ParticleSystem;
using eng::ParticleSystemQuad;

// Numbers are passed as text and pasted between the raw string pieces, so the caller decides
// exactly how each one is written in the file. The particle count is fixed at 40, which the first
// test checks.
std::string particlePlist(const std::string& duration, const std::string& life, const std::string& variance) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>duration</key><real>)" +
           duration + R"(</real>
  <key>maxParticles</key><integer>40</integer>
  <key>particleLifespan</key><real>)" +
           life + R"(</real>
  <key>particleLifespanVariance</key><real>)" +
           variance + R"(</real>
  <key>textureFileName</key><string>spark.png</string>
</dict></plist>)";
}

class ParticleSystemTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // File lookup is shared state, so it is reset before the root is pointed at this test's
        // own directory. The files must be written before a test creates a system from them.
        eng::FileUtils::getInstance().resetForTest();
        eng::FileUtils::getInstance().setResourceRoot(dir.path());
        // Emits for 0.5 s, and a particle lives at most 0.2 + 0.05 = 0.25 s, so the whole system
        // is finished after 0.75 s.
        svc_test::writeFile(dir / "publish/particle/burst.plist", particlePlist("0.5", "0.2", "0.05"));
        svc_test::writeFile(dir / "publish/particle/endless.plist", particlePlist("-1", "1", "0"));
        // Well-formed XML whose root is an array rather than a dictionary, to tell a wrong
        // structure from a missing file.
        svc_test::writeFile(dir / "publish/particle/notdict.plist",
                            R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)");
        scene = runScene();
    }
    void TearDown() override {
        // The temporary directory is a member and goes only after TearDown, so the lookup stops
        // pointing at it while it still exists.
        eng::FileUtils::getInstance().resetForTest();
        EngineFixture::TearDown();
    }
    svc_test::TempDir dir;
    eng::Scene* scene = nullptr;
};

TEST_F(ParticleSystemTest, EmitsForTheDurationOfItsFileThenLivesOutItsParticles) {
    ParticleSystemQuad* p = ParticleSystemQuad::create("publish/particle/burst.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPlistFile(), "publish/particle/burst.plist");
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    // The life is the longest a particle can have: lifespan plus variance, 0.2 + 0.05.
    EXPECT_FLOAT_EQ(p->getLife(), 0.25f);
    EXPECT_EQ(p->getTotalParticles(), 40);
    scene->addChild(p);

    // At 1/60 s a frame, 29 frames make about 0.483 s, still short of 0.5; the 30th reaches the
    // duration and ends the emission, but the particles already out live on.
    runFrames(29);
    EXPECT_TRUE(p->isActive());
    runFrames(1);
    EXPECT_FALSE(p->isActive());
    EXPECT_FALSE(p->isFinished());
    // Frame 44 is at about 0.733 s and frame 45 at 0.75 s, the duration plus the longest life. The
    // system must not count as finished one frame earlier.
    runFrames(14);
    EXPECT_FALSE(p->isFinished());
    runFrames(1);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(p->getParent(), scene);  // no auto-remove asked

    // The system is still a child of the running scene, so a reset is enough to start it over,
    // with the full 0.5 s of emission ahead of it.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    EXPECT_FLOAT_EQ(p->getElapsed(), 0.f);
    runFrames(30);
    EXPECT_FALSE(p->isActive());
}

TEST_F(ParticleSystemTest, EndlessSystemEmitsUntilStopped) {
    ParticleSystem* p = ParticleSystem::create("publish/particle/endless.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getDuration(), ParticleSystem::DURATION_INFINITY);
    scene->addChild(p);
    runSeconds(10);
    EXPECT_TRUE(p->isActive());
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    // The life of 1 s is counted from the stop and not from the start: after half of it particles
    // remain, after the other half the system is finished.
    runSeconds(0.5);
    EXPECT_FALSE(p->isFinished());
    runSeconds(0.5);
    EXPECT_TRUE(p->isFinished());
}

TEST_F(ParticleSystemTest, AutoRemoveTakesAFinishedSystemOffItsParent) {
    ParticleSystemQuad* p = ParticleSystemQuad::create("publish/particle/burst.plist");
    ASSERT_NE(p, nullptr);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    const size_t before = scene->getChildrenCount();
    // Duration plus life, with two frames to spare so that the removal does not hang on rounding
    // or on the frame in which it is carried out.
    runSeconds(0.5 + 0.25 + 2 * kFrameDt);
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
}

TEST_F(ParticleSystemTest, SystemOutsideTheRunningSceneStandsStill) {
    // No parent holds this system, so the RefPtr keeps it alive over the frames. Two seconds would
    // be well past its 0.75 s if time reached it.
    eng::RefPtr<ParticleSystem> p = ParticleSystem::create("publish/particle/burst.plist");
    ASSERT_TRUE(p);
    runSeconds(2);
    EXPECT_TRUE(p->isActive());
    EXPECT_FLOAT_EQ(p->getElapsed(), 0.f);
}

TEST_F(ParticleSystemTest, MissingOrMalformedFilesGiveNoSystem) {
    EXPECT_EQ(ParticleSystemQuad::create("publish/particle/missing.plist"), nullptr);
    EXPECT_EQ(ParticleSystemQuad::create("publish/particle/notdict.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create(""), nullptr);
    // Creating without a file is no failure: it gives a system that is active from the start.
    ParticleSystemQuad* empty = ParticleSystemQuad::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isActive());
}

}  // namespace
