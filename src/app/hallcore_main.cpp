// hallcore: the headless runner. Starts the client on the bundled resources and runs its frames
// until it is told to stop (SIGINT, SIGTERM, --frames, --seconds) or the running scene ends the
// main loop. The start-up below runs an empty start scene.
#include <cstdio>
#include <string>

#include "app/Runner.h"
#include "engine/Director.h"
#include "engine/Scene.h"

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
    int code = runner.run([] {
        eng::Scene* start = eng::Scene::create();
        if (!start) return false;
        start->setName("start");
        eng::Director::getInstance()->runWithScene(start);
        return true;
    });
    eng::Director::getInstance()->reset();
    return code;
}
