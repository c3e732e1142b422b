/*
 * Turns a command line into options, checks the resource folder, and drives the engine's director
 * through a frame loop. Parsing and the folder check are static and come first; a constructed
 * Runner then keeps its own copy of the options. A run sets the file roots, applies the scripted
 * answers, switches the clocks if asked, calls the start-up and only then begins stepping frames.
 * Each pass checks the stop conditions, waits if running in real time, steps the director, reports
 * a scene change and hands control to the caller's frame hook. The stop flag is shared by the
 * whole process, while counters and stop reason belong to the instance.
 */
#include "app/Runner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "lobby/HallSubUI.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"

namespace {

// Written from a signal handler, so it has to stay a volatile sig_atomic_t; the loop polls it at
// the top of each pass.
volatile std::sig_atomic_t g_stopRequested = 0;

// Only sets the flag: printing, allocating or touching the director is not allowed inside a signal
// handler. The loop does the actual stopping.
void onStopSignal(int) {
    g_stopRequested = 1;
}

// Accepts a whole decimal number of 0 or more and leaves out untouched on failure. Null is
// expected here, since an option at the end of the command line has no value. errno is cleared
// first because strtoll sets it only on overflow and never resets it. The end check refuses
// trailing text: "12x" stops at the x and fails.
bool parseInt64(const char* text, int64_t& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0) return false;
    out = v;
    return true;
}

bool parseSeconds(const char* text, double& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(v >= 0.0) || v > 1e9) return false;
    out = v;
    return true;
}

}  // namespace

// The text is a string literal, so the caller must not free it. It is kept by hand beside
// parseArgs: a new switch needs a branch there and a line here.
const char* Runner::usage() {
    return "usage: hallcore [--res DIR] [--fast] [--frames N] [--seconds S] [--java FILE]\n"
           "                [--plugins FILE] [--writable DIR] [--directory URL] [--login guest]\n"
           "                [--open-game ID] [--buy ID] [--hall-dialog PANEL] [--step-seconds S]\n"
           "  --res DIR     bundled resources (default \"res\")\n"
           "  --fast        run frames as fast as possible instead of in real time\n"
           "  --frames N    stop after N frames\n"
           "  --seconds S   stop after S seconds of game time\n"
           "  --java FILE   answers of the Java side, lines \"<class> <method> <signature> = <value>\"\n"
           "  --plugins FILE  pay and login plug-ins, lines \"<class> <sides> [pay=<answer>] "
           "[login=<answer>]\"\n"
           "  --writable DIR  the writable folder (settings, downloads, unpacked resources)\n"
           "  --directory URL the address directory to query, in place of config/ServerAddress.csv\n"
           "                (an http:// or https:// address, e.g. http://127.0.0.1:PORT/svraddr?ver=2)\n"
           "  --login guest   tap the guest login once the start screen offers it; --directory,\n"
           "                --open-game and --buy need it, --hall-dialog too\n"
           "  --open-game ID  once in the hall, tap the card of that scene id, then come back; given\n"
           "                again, the next game follows from the hall (700, the three-card table, goes\n"
           "                through its room list and plays one hand; 1200, the reel slot, takes room\n"
           "                1201 of its room chooser and spins once; 900, the golden miner, takes room\n"
           "                901 of its room list and grabs until the round ends; 101, 801, 601, 201 and\n"
           "                1701, the fruit, shark, car, big-wheel and bull-fight rooms, play one round;\n"
           "                1101, the fishing game, shoots until a catch, opens its side menu, fires a\n"
           "                torpedo and waits for the pearl roller: give it --step-seconds 90)\n"
           "  --buy ID        once in the hall, open the shop and buy that goods item through the\n"
           "                scripted plug-in that pays; the payment-success dialog's rows are traced\n"
           "  --hall-dialog PANEL  once in the hall (and after the purchase), tap the bar button of that\n"
           "                dialog (e.g. Panel_lottery, Panel_mail), press its claim control, wait out the\n"
           "                coin effect and close it; repeatable, played in turn. A login-streak gift that\n"
           "                pops up is claimed\n"
           "  --step-seconds S  time limit of each step of the road (default 20)\n"
           "  With --login the runner plays the road, prints one line per event (scenes, requests\n"
           "  sent, packets received, form answers, loading locks, message boxes) and exits 0 when\n"
           "  the road was played, 3 with the step that failed; 2 for a bad command line or a\n"
           "  resource folder without the start layout.\n";
}

// Walks argv once, peeking one argument ahead; value is null for the last argument, so each branch
// that needs one tests it before use and then skips it with the extra ++i. On failure options may
// already hold the switches read before the bad one, so the caller should not go on with them.
bool Runner::parseArgs(int argc, char** argv, RunnerOptions& options, std::string& error, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Help does not end the parsing: a later unknown switch still makes the call fail, but the
        // check for --login at the end is skipped.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            help = true;
        } else if (std::strcmp(arg, "--fast") == 0) {
            options.fast = true;
        } else if (std::strcmp(arg, "--res") == 0) {
            if (!value || !*value) {
                error = "--res needs a folder";
                return false;
            }
            options.resDir = value;
            ++i;
        } else if (std::strcmp(arg, "--java") == 0) {
            if (!value || !*value) {
                error = "--java needs a file";
                return false;
            }
            options.javaScript = value;
            ++i;
        } else if (std::strcmp(arg, "--plugins") == 0) {
            if (!value || !*value) {
                error = "--plugins needs a file";
                return false;
            }
            options.pluginScript = value;
            ++i;
        } else if (std::strcmp(arg, "--writable") == 0) {
            if (!value || !*value) {
                error = "--writable needs a folder";
                return false;
            }
            options.writableDir = value;
            ++i;
        } else if (std::strcmp(arg, "--directory") == 0) {
            if (!value ||
                (std::strncmp(value, "http://", 7) != 0 && std::strncmp(value, "https://", 8) != 0)) {
                error = "--directory needs an http or https URL";
                return false;
            }
            options.directory = value;
            ++i;
        } else if (std::strcmp(arg, "--login") == 0) {
            if (!value || std::strcmp(value, "guest") != 0) {
                error = "--login takes guest";
                return false;
            }
            options.login = value;
            ++i;
        } else if (std::strcmp(arg, "--open-game") == 0) {
            int64_t id = 0;
            // The upper bound keeps the later cast to int lossless.
            if (!parseInt64(value, id) || id > 999999) {
                error = "--open-game needs a scene id";
                return false;
            }
            // A negative openGame means not set yet, which works because parseInt64 refuses
            // negative ids. With "--open-game 700 --open-game 1200", openGame becomes 700 and
            // moreGames holds 1200.
            if (options.openGame < 0)
                options.openGame = static_cast<int>(id);
            else
                options.moreGames.push_back(static_cast<int>(id));
            ++i;
        } else if (std::strcmp(arg, "--buy") == 0) {
            int64_t id = 0;
            // 2147483647 is the largest 32-bit int, so the cast below cannot change the id. A
            // repeated --buy replaces the earlier one.
            if (!parseInt64(value, id) || id < 0 || id > 2147483647) {
                error = "--buy needs a goods id";
                return false;
            }
            options.buyGoods = static_cast<int>(id);
            ++i;
        } else if (std::strcmp(arg, "--hall-dialog") == 0) {
            bool known = false;
            // The name must match an entry of the hall bar exactly, and only entries whose dialog
            // starts with "Panel_" qualify. A missing value leaves known false and ends in the
            // same error.
            for (const HallSubUI::Entry& entry : HallSubUI::entries())
                if (value && std::strncmp(entry.dialog, "Panel_", 6) == 0 &&
                    std::strcmp(entry.dialog, value) == 0)
                    known = true;
            if (!known) {
                error = "--hall-dialog needs a dialog of the hall bar (e.g. Panel_lottery)";
                return false;
            }
            options.hallDialogs.emplace_back(value);
            ++i;
        } else if (std::strcmp(arg, "--step-seconds") == 0) {
            // parseSeconds lets 0 through, which suits --seconds but not a step limit, hence the
            // extra test.
            if (!parseSeconds(value, options.stepSeconds) || options.stepSeconds <= 0) {
                error = "--step-seconds needs a number above 0";
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!parseInt64(value, options.maxFrames)) {
                error = "--frames needs a whole number of 0 or more";
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--seconds") == 0) {
            if (!parseSeconds(value, options.maxSeconds)) {
                error = "--seconds needs a number of 0 or more";
                return false;
            }
            ++i;
        } else {
            error = std::string("unknown option ") + arg;
            return false;
        }
    }
    // moreGames needs no test of its own: it is filled only after openGame has been set.
    // --step-seconds alone is let through, as it does not start the road.
    if (!help && options.login.empty() &&
        (!options.directory.empty() || options.openGame >= 0 || options.buyGoods >= 0 ||
         !options.hallDialogs.empty())) {
        error = "--directory, --open-game, --buy and --hall-dialog play the road: they need --login guest";
        return false;
    }
    return true;
}

// One layout found is enough, and the search stops there. The error_code overloads keep the file
// system calls from throwing, so a path that cannot be examined counts as absent. With an empty
// startLayouts list the answer is false even for an existing folder, and the message then names no
// layout.
bool Runner::checkResFolder(const std::string& dir, const std::vector<std::string>& startLayouts,
                            std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "the resource folder " + dir + " does not exist";
        return false;
    }
    for (const std::string& layout : startLayouts)
        if (std::filesystem::is_regular_file(std::filesystem::path(dir) / layout, ec)) return true;
    error = "the resource folder " + dir + " holds no start layout" +
            (startLayouts.empty() ? std::string() : " (" + startLayouts.front() + ")");
    return false;
}

// An empty sink is replaced by one that flushes after each line, so a reader on a pipe sees events
// as they happen. Clearing the stop flag here means a stop requested before construction is lost;
// install the handlers and call requestStop afterwards.
Runner::Runner(RunnerOptions options, LineSink sink) : _options(std::move(options)), _sink(std::move(sink)) {
    if (!_sink) {
        _sink = [](const std::string& line) {
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    }
    g_stopRequested = 0;
}

void Runner::installSignalHandlers() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

void Runner::requestStop() {
    g_stopRequested = 1;
}

// Compares the director's change counter instead of the scene pointer, so a new scene at a reused
// address is still noticed. Several changes within one frame give a single line, for the scene
// running at the end of it.
void Runner::reportSceneChange() {
    eng::Director* director = eng::Director::getInstance();
    if (director->getSceneChangeCount() == _sceneChangesSeen) return;
    _sceneChangesSeen = director->getSceneChangeCount();
    eng::Scene* scene = director->getRunningScene();
    if (!scene) {
        _sink("scene: none");
        return;
    }
    // A plain scene is named by the first layer of its own that it holds (the fishing game's connect
    // screen is a plain scene holding its HelloWorld layer).
    std::string description = scene->getDescription();
    // Children with a generic description are passed over and the first specific one gives the
    // name; if there is none, the line stays "scene: Scene".
    if (description == "Scene") {
        for (const eng::Node* child : scene->getChildren()) {
            const std::string held = child->getDescription();
            if (held != "Node" && held != "Layer" && held != "LayerColor" && held != "Scene") {
                description = held;
                break;
            }
        }
    }
    std::string line = "scene: " + description;
    if (!scene->getName().empty() && scene->getName() != description) line += " \"" + scene->getName() + "\"";
    _sink(line);
}

// The roots and scripts are set before startUp so that the first scene already sees them. A script
// that cannot be applied returns 1 before the clocks are touched, so that exit has nothing to
// restore.
int Runner::run(const std::function<bool()>& startUp, const std::function<bool()>& afterFrame) {
    eng::Director* director = eng::Director::getInstance();
    // An absolute root: a relative one would be taken relative to the search paths again by the
    // readers that check a resolved name.
    std::error_code absError;
    const std::filesystem::path absRes = std::filesystem::absolute(_options.resDir, absError);
    eng::FileUtils::getInstance().setResourceRoot(absError ? _options.resDir : absRes.string());
    if (!_options.javaScript.empty()) {
        int bad = platform::JavaHost::getInstance().applyScriptFile(_options.javaScript);
        if (bad != 0) {
            _sink(bad < 0 ? "java script: cannot read " + _options.javaScript
                          : "java script: " + std::to_string(bad) + " bad line(s) in " + _options.javaScript);
            return 1;
        }
    }
    // The file is read here and passed on as text. An unreadable file is mapped to -1 to share the
    // convention used for the Java script: below 0 is unreadable, above 0 is the number of bad
    // lines.
    if (!_options.pluginScript.empty()) {
        std::ifstream in(_options.pluginScript, std::ios::binary);
        int bad = in ? platform::PluginHost::getInstance().applyScript(
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
                     : -1;
        if (bad != 0) {
            _sink(bad < 0
                      ? "plugin script: cannot read " + _options.pluginScript
                      : "plugin script: " + std::to_string(bad) + " bad line(s) in " + _options.pluginScript);
            return 1;
        }
    }
    if (!_options.writableDir.empty()) {
        // Absolute, as the Java side gives it: a relative search path would be taken below the
        // resource root, and the writable folder would not be found among the search paths.
        std::error_code writableError;
        const std::filesystem::path absWritable =
            std::filesystem::absolute(_options.writableDir, writableError);
        eng::FileUtils::getInstance().setWritableRoot(writableError ? _options.writableDir
                                                                    : absWritable.string());
    }
    // Remembers whether the caller had already switched to the fake clock; in that case the run
    // neither resets its time nor turns it off at the end. The real time is read before the
    // switch, because afterwards the wall clock would answer with the fake value.
    const bool wasFake = eng::Clock::isFake();
    if (_options.fast && !wasFake) {
        int64_t now = eng::Clock::wallMillis();
        eng::Clock::useFake(true);
        eng::Clock::setWallMillis(now);
    }
    _frames = 0;
    _seconds = 0.0;
    // Taken before startUp, so a scene change made during start-up is still reported after the
    // first frame.
    _sceneChangesSeen = director->getSceneChangeCount();
    _stopReason.clear();

    if (startUp && !startUp()) {
        _sink("hallcore: start-up failed");
        if (_options.fast && !wasFake) eng::Clock::useFake(false);
        return 1;
    }

    using SteadyClock = std::chrono::steady_clock;
    SteadyClock::time_point nextFrame = SteadyClock::now();
    while (true) {
        if (g_stopRequested) {
            _stopReason = "signal";
            break;
        }
        if (director->isEnded()) {
            _stopReason = "ended";
            break;
        }
        // Tested before the step, so a limit of 0 stops without running a frame.
        if (_options.maxFrames >= 0 && _frames >= _options.maxFrames) {
            _stopReason = "frames";
            break;
        }
        // The small tolerance absorbs rounding in the running sum: ten additions of 0.1 give
        // slightly less than 1.0, and without it a limit of 1 second would run an eleventh frame.
        if (_options.maxSeconds >= 0.0 && _seconds + 1e-9 >= _options.maxSeconds) {
            _stopReason = "seconds";
            break;
        }
        double interval = director->getAnimationInterval();
        if (!_options.fast) {
            // The runner's own pacing against the real clock; game code sees only the frames.
            nextFrame +=
                std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(interval));
            SteadyClock::time_point now = SteadyClock::now();
            // The deadline advances by whole intervals rather than from the current time, so late
            // wake-ups do not add up. After a delay of up to one second the following frames run
            // without sleeping until they are back on schedule.
            if (nextFrame > now) {
                std::this_thread::sleep_until(nextFrame);
            } else if (now - nextFrame > std::chrono::seconds(1)) {
                nextFrame = now;  // far behind (a stall): do not race to catch up
            }
        }
        director->step(static_cast<float>(interval));
        ++_frames;
        // Game time grows by the nominal interval, not by measured time, so --seconds stops after
        // the same number of frames with or without --fast.
        _seconds += interval;
        reportSceneChange();
        // Runs after the scene report, so a new scene's line comes before whatever the hook prints
        // about that frame.
        if (afterFrame && !afterFrame()) {
            _stopReason = "road";
            break;
        }
    }
    // Each stop reason leads to 0 here, a signal included; whether the road was played has to be
    // asked of the road itself, as main does to choose exit code 3.
    _sink("hallcore: stopped (" + _stopReason + ") after " + std::to_string(_frames) + " frames");
    if (_options.fast && !wasFake) eng::Clock::useFake(false);
    return 0;
}
