// The headless main loop: parses the runner's command line, points the file lookup at the bundled
// resources, lets the start-up run the first scene, then steps the director frame after frame (at
// the animation interval, or as fast as possible) until told to stop, reporting each scene change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RunnerOptions {
    std::string resDir = "res";  // --res DIR
    bool fast = false;           // --fast: no waiting between frames; the clocks follow the frames
    int64_t maxFrames = -1;      // --frames N; below 0: no limit
    double maxSeconds = -1.0;    // --seconds S of game time; below 0: no limit
    std::string javaScript;      // --java FILE: scripted answers of the Java side (see JavaHost)
    std::string pluginScript;    // --plugins FILE: scripted pay and login plug-ins (see PluginHost)
    std::string writableDir;     // --writable DIR: the writable root ("" keeps the engine's default)
    std::string directory;       // --directory URL: the address directory to query instead of the table
    std::string login;           // --login guest: tap the guest login once the start screen offers it
    int openGame = -1;           // --open-game ID: in the hall, tap the card of that scene id
    int buyGoods = -1;           // --buy ID: in the hall, buy that goods item in the shop
    std::vector<int> moreGames;  // further --open-game IDs, played in turn after the first
    double stepSeconds = 20;     // --step-seconds S: the road's time limit per step
    std::vector<std::string> hallDialogs;  // --hall-dialog PANEL (repeatable): bar dialogs played in turn

    bool playsRoad() const {
        return !directory.empty() || !login.empty() || openGame >= 0 || buyGoods >= 0 || !hallDialogs.empty();
    }
};

class Runner {
public:
    using LineSink = std::function<void(const std::string& line)>;

    static const char* usage();
    // Fills options from argv. False with a message for an unknown switch or a bad value; `help` is
    // set for --help / -h. The road's options (--directory, --open-game, --buy) without --login are
    // refused.
    static bool parseArgs(int argc, char** argv, RunnerOptions& options, std::string& error, bool& help);
    // Whether dir is a folder holding one of the start layouts (paths below it), and every start
    // layout it holds reads as a layout; false with one line naming the folder in error.
    static bool checkResFolder(const std::string& dir, const std::vector<std::string>& startLayouts,
                               std::string& error);
    // Script files (--java, --plugins) are regular files below this size.
    static constexpr uintmax_t kMaxScriptBytes = 1u << 20;
    // Whether the options' files and folders can serve: a script that exists is a regular file below
    // kMaxScriptBytes (a missing one is left to the run, which reports that it cannot be read), and
    // the writable folder is a folder or can be made in an existing one. False with one line naming
    // the option in error.
    static bool checkPaths(const RunnerOptions& options, std::string& error);

    // Lines ("scene: ...", the closing line) go to the sink, stdout by default.
    explicit Runner(RunnerOptions options, LineSink sink = nullptr);

    // SIGINT and SIGTERM ask the loop to stop after the current frame.
    static void installSignalHandlers();
    // Async-signal-safe.
    static void requestStop();

    // Sets the resource root, runs startUp (which runs the first scene; false aborts with exit
    // code 1), then the frames. Returns 0 when the loop ended normally. In fast mode the engine's
    // clocks are switched to the fakes (wall clock starting at the real time) for the run.
    // afterFrame (optional) runs after each frame; false ends the loop ("road").
    int run(const std::function<bool()>& startUp, const std::function<bool()>& afterFrame = nullptr);

    int64_t framesRun() const { return _frames; }
    double secondsRun() const { return _seconds; }
    // Why the loop stopped: "frames", "seconds", "ended", "signal", "road" (empty before a run).
    const std::string& stopReason() const { return _stopReason; }

private:
    void reportSceneChange();

    RunnerOptions _options;
    LineSink _sink;
    int64_t _frames = 0;
    double _seconds = 0.0;
    uint64_t _sceneChangesSeen = 0;
    std::string _stopReason;
};
