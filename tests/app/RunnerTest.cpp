/*
 * Drives Runner through its argument parser and its main loop, and checks exit codes, frame
 * counts, stop reasons and the exact log. A test fills in options, makes a runner whose log goes
 * to lines, and passes run a start-up function that puts a scene on the Director and returns
 * whether start-up worked. Fast mode uses fake clocks, so frames and game time can be predicted
 * exactly. The loop ends by a frame or time limit, by the Director ending, or by a stop request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "support/EngineFixture.h"

namespace {

class RunnerTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        eng::Clock::useFake(false);  // the runner switches to the fakes itself in fast mode
    }

    // No limit is set here. A test must add maxFrames or maxSeconds, or have its scene end the
    // loop, or the run would go on.
    RunnerOptions fastOptions() {
        RunnerOptions options;
        options.fast = true;
        options.resDir = HC_RES_DIR;
        return options;
    }

    // The log callback holds this fixture's pointer, so the runner must not outlive the test.
    Runner makeRunner(const RunnerOptions& options) {
        return Runner(options, [this](const std::string& line) { lines.push_back(line); });
    }

    // It can be passed straight to run: true reports that start-up worked, and the scene's name is
    // what the log shows as Scene "start".
    static bool runStartScene() {
        eng::Scene* start = eng::Scene::create();
        start->setName("start");
        eng::Director::getInstance()->runWithScene(start);
        return true;
    }

    std::vector<std::string> lines;
};

// One command line and the options expected from it. When ok is false the other fields are fillers
// and are not compared.
struct ArgsCase {
    std::vector<const char*> args;
    bool ok;
    std::string resDir;
    bool fast;
    int64_t frames;
    double seconds;
};

TEST(RunnerArgsTest, ParsesTheRunnersSwitchesAndRejectsBadValues) {
    const ArgsCase cases[] = {
        {{}, true, "res", false, -1, -1.0},
        {{"--res", "/tmp/r", "--fast"}, true, "/tmp/r", true, -1, -1.0},
        {{"--frames", "120", "--seconds", "2.5"}, true, "res", false, 120, 2.5},
        {{"--frames", "0"}, true, "res", false, 0, -1.0},
        {{"--frames"}, false, "", false, 0, 0},
        {{"--frames", "-3"}, false, "", false, 0, 0},
        {{"--frames", "12x"}, false, "", false, 0, 0},
        {{"--seconds", "nan"}, false, "", false, 0, 0},
        {{"--res"}, false, "", false, 0, 0},
        {{"--bogus"}, false, "", false, 0, 0},
        // The road's options play the road only with its login.
        {{"--open-game", "101"}, false, "", false, 0, 0},
        {{"--buy", "101"}, false, "", false, 0, 0},
        {{"--directory", "http://127.0.0.1:1/svraddr"}, false, "", false, 0, 0},
        {{"--login", "guest", "--directory", "https://127.0.0.1:1/svraddr"}, true, "res", false, -1, -1.0},
        {{"--login", "guest", "--directory", "httpfoo"}, false, "", false, 0, 0},
        {{"--login", "guest", "--directory", "http:/x"}, false, "", false, 0, 0},
    };
    for (const ArgsCase& c : cases) {
        // The first entry stands for the program name, as in a real argv, so the options begin at
        // index 1.
        std::vector<char*> argv{const_cast<char*>("hallcore")};
        std::string trace;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            trace += std::string(a) + " ";
        }
        SCOPED_TRACE(trace);
        RunnerOptions options;
        std::string error;
        // It starts true so that the check below proves the parser clears it, on refused lines
        // too. The --help case further down starts from false for the same reason.
        bool help = true;
        bool ok = Runner::parseArgs(static_cast<int>(argv.size()), argv.data(), options, error, help);
        EXPECT_EQ(ok, c.ok);
        EXPECT_FALSE(help);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            // After a refusal just the error text matters, and the options may be partly filled.
            continue;
        }
        EXPECT_EQ(options.resDir, c.resDir);
        EXPECT_EQ(options.fast, c.fast);
        EXPECT_EQ(options.maxFrames, c.frames);
        EXPECT_DOUBLE_EQ(options.maxSeconds, c.seconds);
    }
    char* helpArgs[] = {const_cast<char*>("hallcore"), const_cast<char*>("--help")};
    RunnerOptions options;
    std::string error;
    bool help = false;
    EXPECT_TRUE(Runner::parseArgs(2, helpArgs, options, error, help));
    EXPECT_TRUE(help);
}

// A screen of its own, as a layer that names itself.
class NamedLayer : public eng::Layer {
public:
    static NamedLayer* create() { return eng::createRef<NamedLayer>(); }
    // This text is what the runner logs for a scene that has no name of its own.
    std::string getDescription() const override { return "ConnectScreen"; }
};

// The plain layer is added first and must be passed over, and the colour layer comes after the
// named one, so neither the first nor the last child would give the expected line.
TEST_F(RunnerTest, APlainSceneIsNamedByTheFirstLayerOfItsOwnThatItHolds) {
    RunnerOptions options = fastOptions();
    options.maxFrames = 2;
    Runner runner = makeRunner(options);
    EXPECT_EQ(runner.run([] {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::Layer::create());  // the engine's own layers name nothing
        scene->addChild(NamedLayer::create());
        scene->addChild(eng::LayerColor::create());
        eng::Director::getInstance()->runWithScene(scene);
        return true;
    }),
              0);
    EXPECT_EQ(lines, (std::vector<std::string>{"scene: ConnectScreen",
                                               "hallcore: stopped (frames) after 2 frames"}));
}

TEST_F(RunnerTest, FastRunStopsAfterTheFrameCountAndReportsTheStartScene) {
    RunnerOptions options = fastOptions();
    options.maxFrames = 5;
    Runner runner = makeRunner(options);
    EXPECT_EQ(runner.run(runStartScene), 0);
    EXPECT_EQ(runner.framesRun(), 5);
    EXPECT_EQ(runner.stopReason(), "frames");
    EXPECT_EQ(lines, (std::vector<std::string>{"scene: Scene \"start\"",
                                               "hallcore: stopped (frames) after 5 frames"}));
    EXPECT_FALSE(eng::Clock::isFake());  // given back after the run
}

TEST_F(RunnerTest, ARelativeWritableFolderIsMadeAbsoluteSoTheSearchPathsFindIt) {
    RunnerOptions options = fastOptions();
    options.maxFrames = 1;
    options.writableDir = "hc_runner_writable";
    Runner runner = makeRunner(options);
    std::string root;
    // The path is read inside start-up, when the runner has already applied its options. It must
    // be the current directory plus the folder name, with a closing slash.
    EXPECT_EQ(runner.run([&root] {
        root = eng::FileUtils::getInstance().getWritablePath(false);
        return runStartScene();
    }),
              0);
    EXPECT_EQ(root, (std::filesystem::current_path() / "hc_runner_writable").string() + "/");
    // The writable folder is kept in a singleton, so it is put back for the tests that follow.
    eng::FileUtils::getInstance().resetForTest();
}

// The interval is changed during start-up and must still count: 0.5 s at 0.1 s a frame gives 5
// frames.
TEST_F(RunnerTest, SecondsCountGameTimeAtTheAnimationInterval) {
    RunnerOptions options = fastOptions();
    options.maxSeconds = 0.5;
    Runner runner = makeRunner(options);
    ASSERT_EQ(runner.run([] {
        eng::Director::getInstance()->setAnimationInterval(0.1);
        return runStartScene();
    }),
              0);
    EXPECT_EQ(runner.framesRun(), 5);
    EXPECT_EQ(runner.stopReason(), "seconds");
}

TEST_F(RunnerTest, EachSceneChangeIsReportedAndEndingTheLoopStopsTheRunner) {
    RunnerOptions options = fastOptions();
    // This is a backstop. If the scene failed to end the loop, the run would stop with the reason
    // "frames" and the test would fail without hanging.
    options.maxFrames = 1000;
    Runner runner = makeRunner(options);
    int64_t wallAtStart = 0;
    ASSERT_EQ(runner.run([&] {
        // Read during start-up because the fake clock is in force only while run is working.
        wallAtStart = eng::Clock::wallMillis();
        eng::Scene* first = eng::Scene::create();
        first->setName("start");
        // At 1/60 s a frame: frame 3 replaces the scene, frame 5 (in the second scene) ends the loop.
        first->scheduleOnce(
            [](float) {
                eng::Scene* second = eng::Scene::create();
                second->setName("second");
                second->scheduleOnce([](float) { eng::Director::getInstance()->end(); }, 0.02f, "end");
                eng::Director::getInstance()->replaceScene(second);
            },
            0.04f, "replace");
        eng::Director::getInstance()->runWithScene(first);
        return true;
    }),
              0);
    EXPECT_EQ(runner.stopReason(), "ended");
    EXPECT_EQ(lines, (std::vector<std::string>{"scene: Scene \"start\"", "scene: Scene \"second\"",
                                               "hallcore: stopped (ended) after 5 frames"}));
    EXPECT_GT(wallAtStart, eng::Clock::kDefaultFakeWallMillis);  // the fake wall clock starts at real time
}

// With a failed start-up the loop is not entered, so no limit is needed and no frame is counted.
TEST_F(RunnerTest, FailedStartUpExitsWithOne) {
    Runner runner = makeRunner(fastOptions());
    EXPECT_EQ(runner.run([] { return false; }), 1);
    EXPECT_EQ(runner.framesRun(), 0);
}

// No limit is set, so the request is what ends the run. The frame that makes the request is
// finished and counted, and the flag is seen before a second one starts.
TEST_F(RunnerTest, StopRequestEndsTheLoopBeforeTheNextFrame) {
    RunnerOptions options = fastOptions();
    Runner runner = makeRunner(options);
    ASSERT_EQ(runner.run([] {
        eng::Scene* start = eng::Scene::create();
        // Fires in frame 1, the scene's first frame.
        start->scheduleOnce([](float) { Runner::requestStop(); }, 0.f, "stop");
        eng::Director::getInstance()->runWithScene(start);
        return true;
    }),
              0);
    EXPECT_EQ(runner.stopReason(), "signal");
    EXPECT_EQ(runner.framesRun(), 1);
}

}  // namespace
