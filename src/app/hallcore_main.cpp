// hallcore: the headless runner. Loads the client as the Java side would (the application object),
// runs the whole start-up on the bundled resources and the writable folder, shows the start screen
// and runs its frames until it is told to stop (SIGINT, SIGTERM, --frames, --seconds) or the running
// scene ends the main loop.
#include <cstdio>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/FishingVisit.h"
#include "app/Runner.h"
#include "engine/Director.h"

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
    Runner runner(options);
    Runner::installSignalHandlers();
    std::unique_ptr<FishingVisit> visit;
    if (options.openGame == FishingVisit::kFishingSceneId) {
        visit = std::make_unique<FishingVisit>(options.buyuAddr, [](const std::string& line) {
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
        runner.setFrameHook([&visit] {
            return visit && visit->step(eng::Director::getInstance()->getAnimationInterval());
        });
    } else if (options.openGame != 0) {
        std::fprintf(stderr, "hallcore: no visit for scene id %d\n", options.openGame);
        return 2;
    }
    int code = runner.run([] {
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        return app->applicationDidFinishLaunching();
    });
    eng::Director::getInstance()->reset();
    return code;
}
