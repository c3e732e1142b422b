// hallcore: the headless runner. Loads the client as the Java side would (the application object),
// runs the whole start-up on the bundled resources and the writable folder, shows the start screen
// and runs its frames until it is told to stop (SIGINT, SIGTERM, --frames, --seconds) or the running
// scene ends the main loop. With --login guest (and --directory, --open-game) it plays the lobby's
// road and exits 0 when the road was played, 3 with the step that failed.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/RoadPlayer.h"
#include "app/Runner.h"
#include "engine/Director.h"
#include "lobby/MainMenuScene.h"

int main(int argc, char** argv) {
    RunnerOptions options;
    std::string error;
    bool help = false;
    if (!Runner::parseArgs(argc, argv, options, error, help)) {
        std::fprintf(stderr, "hallcore: %s\n%s", error.c_str(), Runner::usage());
        return 2;
    }
    if (help) {
        std::fputs(Runner::usage(), stdout);
        return 0;
    }
    if (!Runner::checkResFolder(options.resDir, MainMenuScene::startLayouts(), error) ||
        !Runner::checkPaths(options, error)) {
        std::fprintf(stderr, "hallcore: %s\n", error.c_str());
        return 2;
    }
    Runner runner(options);
    Runner::installSignalHandlers();
    std::unique_ptr<RoadPlayer> road;
    if (options.playsRoad()) {
        RoadOptions roadOptions;
        roadOptions.directory = options.directory;
        roadOptions.loginGuest = options.login == "guest";
        roadOptions.openGame = options.openGame;
        roadOptions.buyGoods = options.buyGoods;
        roadOptions.moreGames = options.moreGames;
        roadOptions.stepSeconds = options.stepSeconds;
        roadOptions.hallDialogs = options.hallDialogs;
        road = std::make_unique<RoadPlayer>(roadOptions, [](const std::string& line) {
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
    }
    int code = runner.run(
        [&road] {
            AppDelegate* app = AppDelegate::onLibraryLoaded();
            AppDelegate::registerServices();
            if (road) road->install();
            return app->applicationDidFinishLaunching();
        },
        road ? std::function<bool()>([&road] { return road->frame(); }) : std::function<bool()>());
    if (code == 0 && road && !road->passed()) code = 3;
    road.reset();
    eng::Director::getInstance()->reset();
    return code;
}
