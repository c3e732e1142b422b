// fishingserver: the loopback fishing server as a program, for the runner and manual runs. It prints
// the address it listens on (and, with --tls, writes the certificate a client must trust) and serves
// until a signal arrives or its time limit passes.
//
//   fishingserver [--port N] [--tls] [--cert-out FILE] [--script FILE] [--seconds N]
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "peers/FishingServer.h"

namespace {

// Turns the command line into server options, starts one FishingServer and then only waits. The
// options are all parsed before the server is built, and a bad one ends the run with status 2 and
// the usage text. This flag is the only link between the signal handler and the wait loop in main,
// which also ends at the deadline; both ways out lead to the same stop call and status 0.
std::atomic<bool> g_stop{false};

// Only stores the flag, since little else may be done inside a signal handler; main does the
// stopping.
void onSignal(int) {
    g_stop = true;
}

const char* kUsage =
    "usage: fishingserver [--port N] [--tls] [--cert-out FILE] [--script FILE] [--seconds N]\n"
    "  --port N         port on 127.0.0.1 (0, the default, picks a free one)\n"
    "  --tls            serve wss (a certificate made for the run)\n"
    "  --cert-out FILE  with --tls: write the certificate a client must trust\n"
    "  --script FILE    play this script instead of the built-in one (printed below)\n"
    "  --seconds N      stop after N seconds (default 600)\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A whole decimal number in [low, high], nothing else.
bool parseNumber(const char* text, long low, long high, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // With "80x" end stops at the x, so the text is refused. On failure out keeps its old value.
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    peers::FishingServer::Options options;
    std::string certOut;
    long seconds = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches no branch that needs one and falls
        // through to usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            long port = 0;
            if (!parseNumber(argv[++i], 0, 65535, port)) {
                std::fprintf(stderr, "fishingserver: --port needs a number from 0 to 65535\n");
                return usage();
            }
            options.port = static_cast<uint16_t>(port);
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--cert-out" && hasValue) {
            certOut = argv[++i];
        } else if (arg == "--script" && hasValue) {
            std::ifstream in(argv[++i]);
            if (!in) {
                std::fprintf(stderr, "fishingserver: cannot read %s\n", argv[i]);
                return 1;
            }
            std::ostringstream text;
            text << in.rdbuf();
            options.scriptText = text.str();
        } else if (arg == "--seconds" && hasValue) {
            if (!parseNumber(argv[++i], 1, 86400, seconds)) {
                std::fprintf(stderr, "fishingserver: --seconds needs a number from 1 to 86400\n");
                return usage();
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::printf("\nThe built-in script:\n%s", peers::FishingServer::builtInScript());
            return 0;
        } else {
            return usage();
        }
    }
    peers::FishingServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "fishingserver: %s\n",
                     server.scriptError().empty() ? "cannot listen" : server.scriptError().c_str());
        return 1;
    }
    // Written and closed before the address is printed, so whoever waits for that line can already
    // read the certificate.
    if (options.tls && !certOut.empty()) {
        std::ofstream out(certOut);
        out << server.certificatePem();
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("listening %s\n", server.url().c_str());
    // Piped output is buffered in full, and without the flush the address would stay unseen while
    // the loop runs.
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // A signal or the deadline is noticed within about 50 ms.
    while (!g_stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.stop();
    return 0;
}
