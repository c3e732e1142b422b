// fishingserver: the loopback fishing server as a program, for the runner and manual runs. It prints
// the address it listens on (and, with --tls, writes the certificate a client must trust) and serves
// until a signal arrives or its time limit passes.
//
//   fishingserver [--port N] [--tls] [--cert-out FILE] [--script FILE] [--seconds N]
#include <unistd.h>

#include <atomic>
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

std::atomic<bool> g_stop{false};

void onSignal(int) {
    g_stop = true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: fishingserver [--port N] [--tls] [--cert-out FILE] [--script FILE] [--seconds N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    peers::FishingServer::Options options;
    std::string certOut;
    long seconds = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 0 || port > 65535) return usage();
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
            seconds = std::strtol(argv[++i], nullptr, 10);
            if (seconds <= 0) return usage();
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s", peers::FishingServer::builtInScript());
            return usage();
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
    if (options.tls && !certOut.empty()) {
        std::ofstream out(certOut);
        out << server.certificatePem();
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("listening %s\n", server.url().c_str());
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!g_stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.stop();
    return 0;
}
