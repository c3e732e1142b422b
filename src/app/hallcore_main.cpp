// hallcore: the headless runner. Starts the client on the bundled resources and runs its frames
// until it is told to stop or the running scene ends the main loop.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: hallcore [--res DIR] [--fast] [--frames N]\n");
            return 0;
        }
    }
    std::printf("hallcore: no scene yet\n");
    return 0;
}
