/*
 * Checks that a script file named on the command line supplies the Java side's answers for a run,
 * and that a bad or unreadable script ends the run with code 1. The helper builds a new Runner for
 * one fast frame, gathers its log in lines and returns its exit code. The answers live in the
 * JavaHost singleton, which outlasts the Runner, so they can be read after the run and must be
 * reset around each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "platform/JavaHost.h"
#include "support/EngineFixture.h"

namespace {

using platform::JavaHost;

class RunnerJavaScriptTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        eng::Clock::useFake(false);
        JavaHost::getInstance().reset();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/hc_runner_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        JavaHost::getInstance().reset();
        std::filesystem::remove_all(dir_);
        EngineFixture::TearDown();
    }
    int runWith(const std::string& script) {
        RunnerOptions options;
        options.fast = true;
        options.maxFrames = 1;
        options.resDir = HC_RES_DIR;
        options.javaScript = script;
        Runner runner(options, [this](const std::string& line) { lines.push_back(line); });
        return runner.run([] {
            eng::Director::getInstance()->runWithScene(eng::Scene::create());
            return true;
        });
    }
    std::string dir_;
    std::vector<std::string> lines;
};

TEST_F(RunnerJavaScriptTest, TheJavaOptionNamesAScriptFile) {
    char* argv[] = {const_cast<char*>("hallcore"), const_cast<char*>("--java"), const_cast<char*>("dev.txt")};
    RunnerOptions options;
    std::string error;
    bool help = false;
    EXPECT_TRUE(Runner::parseArgs(3, argv, options, error, help));
    EXPECT_EQ(options.javaScript, "dev.txt");
    // A count of 2 ends the list right after --java, which leaves the option without its value.
    EXPECT_FALSE(Runner::parseArgs(2, argv, options, error, help));
}

TEST_F(RunnerJavaScriptTest, ScriptedAnswersHoldForTheRunAndABadScriptStopsIt) {
    std::string good = dir_ + "/good.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // runner reads it.
    std::ofstream(good) << "com/Brenlow/lib/DeviceManager getPayType ()I = 3\n";
    EXPECT_EQ(runWith(good), 0);
    platform::JavaValue v;
    JavaHost::getInstance().callStatic(JavaHost::kDeviceManagerClass, "getPayType", "()I", {}, &v);
    EXPECT_EQ(platform::javaInt(v), 3);

    std::string bad = dir_ + "/bad.txt";
    std::ofstream(bad) << "not a line\n";
    // Lines pile up across runs, and without this lines[0] would still be the good run's first
    // line.
    lines.clear();
    EXPECT_EQ(runWith(bad), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "java script: 1 bad line(s) in " + bad);
    lines.clear();
    EXPECT_EQ(runWith(dir_ + "/missing.txt"), 1);
    EXPECT_EQ(lines[0], "java script: cannot read " + dir_ + "/missing.txt");
}

}  // namespace
