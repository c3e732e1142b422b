// The headless audio engine's state and call log.
#include "engine/Audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Audio;

// Audio is a process-wide singleton, so it is reset on both sides: a test starts with an empty log
// and effect ids counting from 1, and leaves nothing behind for the suites that follow.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { Audio::getInstance().resetForTest(); }
    void TearDown() override { Audio::getInstance().resetForTest(); }
    static Audio& a() { return Audio::getInstance(); }
};

TEST_F(AudioTest, MusicCallsAreLoggedInOrderWithTheirState) {
    a().playBackgroundMusic("music/com_bg1.mp3", true);
    EXPECT_TRUE(a().isBackgroundMusicPlaying());
    EXPECT_TRUE(a().isBackgroundMusicLooping());
    a().pauseBackgroundMusic();
    EXPECT_FALSE(a().isBackgroundMusicPlaying());
    a().resumeBackgroundMusic();
    EXPECT_TRUE(a().isBackgroundMusicPlaying());
    a().setBackgroundMusicVolume(0.5f);
    a().stopBackgroundMusic();
    EXPECT_FALSE(a().isBackgroundMusicPlaying());
    // Stopping forgets the track as well as halting it, so the resume that follows has no path to
    // return to.
    EXPECT_EQ(a().getBackgroundMusic(), "");
    a().resumeBackgroundMusic();  // nothing to resume
    EXPECT_FALSE(a().isBackgroundMusicPlaying());
    // The log records calls, not outcomes: the last ResumeMusic is listed even though it started
    // nothing.
    EXPECT_EQ(a().logLines(),
              (std::vector<std::string>{"PlayMusic music/com_bg1.mp3 loop", "PauseMusic", "ResumeMusic",
                                        "MusicVolume 0.5", "StopMusic", "ResumeMusic"}));
}

TEST_F(AudioTest, EffectsGetIncreasingIdsAndOnlyLoopingOnesKeepPlaying) {
    unsigned once = a().playEffect("music/sgj_start.ogg");
    unsigned loop = a().playEffect("music/sgj_loop.ogg", true);
    EXPECT_EQ(once, 1u);
    EXPECT_EQ(loop, 2u);
    // An empty path is refused with id 0, which no real effect gets, and leaves no line in the log
    // checked below.
    EXPECT_EQ(a().playEffect(""), 0u);
    // The headless engine counts an effect as playing only while it loops, so a one-shot reads as
    // finished straight after the call.
    EXPECT_FALSE(a().isEffectPlaying(once));
    EXPECT_TRUE(a().isEffectPlaying(loop));
    a().pauseAllEffects();
    EXPECT_FALSE(a().isEffectPlaying(loop));
    a().resumeEffect(loop);
    EXPECT_TRUE(a().isEffectPlaying(loop));
    a().stopAllEffects();
    EXPECT_FALSE(a().isEffectPlaying(loop));
    EXPECT_EQ(a().logLines(),
              (std::vector<std::string>{"PlayEffect music/sgj_start.ogg #1",
                                        "PlayEffect music/sgj_loop.ogg #2 loop", "PauseAllEffects",
                                        "ResumeEffect #2", "StopAllEffects"}));
}

TEST_F(AudioTest, VolumesAreClampedToTheUnitRange) {
    const struct {
        float in, out;
    } rows[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.37f, 0.37f}, {1.0f, 1.0f}, {2.5f, 1.0f}};
    for (const auto& r : rows) {
        // Effects volume is set before music volume so that the last log entry of the last row is
        // MusicVolume, as checked after the loop.
        a().setEffectsVolume(r.in);
        a().setBackgroundMusicVolume(r.in);
        // Exact float comparison works because a value inside the range, such as 0.37f, is stored
        // unchanged.
        EXPECT_EQ(a().getEffectsVolume(), r.out) << r.in;
        EXPECT_EQ(a().getBackgroundMusicVolume(), r.out) << r.in;
    }
    ASSERT_FALSE(a().log().empty());
    EXPECT_EQ(a().log().back().op, eng::AudioOp::MusicVolume);
    // The log holds the clamped value: the last row passed 2.5 and 1.0 was logged.
    EXPECT_EQ(a().log().back().value, 1.0f);
}

TEST_F(AudioTest, LogKeepsOnlyTheNewestEntries) {
    for (std::size_t i = 0; i < Audio::kLogLimit + 5; ++i) a().preloadEffect("e" + std::to_string(i));
    auto log = a().log();
    ASSERT_EQ(log.size(), Audio::kLogLimit);
    // With five calls beyond the limit, e0 to e4 have been dropped from the front, and e5 is the
    // oldest entry left.
    EXPECT_EQ(log.front().path, "e5");
    a().clearLog();
    EXPECT_TRUE(a().log().empty());
}

}  // namespace
