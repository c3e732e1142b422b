// testhttp: the scripted loopback HTTP server as a program, for the runner and manual checks.
// Serves the files of a folder (--root), answers form posts to a path with an enciphered JSON text
// read from a file (--form PATH=FILE, repeatable), prints "testhttp listening on 127.0.0.1:PORT" and
// runs until SIGINT/SIGTERM, stdin closing (--stdin) or --seconds pass (600 at most). A form script
// (--script FILE) plays form services such as the address directory and the account system, with
// "{name}" in its answers filled from --var name=VALUE and "{http_port}" from the server's port.
#include <poll.h>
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

#include "peers/TestHttpServer.h"

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) {
    g_stop = true;
}

const char* kUsage =
    "usage: testhttp [--port N] [--root DIR] [--form PATH=FILE]... [--script FILE] [--var NAME=VALUE]...\n"
    "                [--seconds S] [--stdin]\n"
    "  --port N         port on 127.0.0.1 (0, the default, picks a free one)\n"
    "  --root DIR       serve the files under DIR for GET requests\n"
    "  --form PATH=FILE answer posts to PATH with the JSON text in FILE, enciphered\n"
    "  --script FILE    answer form posts by the rules in FILE (see TestHttpServer.h)\n"
    "  --var NAME=VALUE the value of {NAME} in the script's answers\n"
    "  --seconds S      stop after S seconds (default and maximum 600)\n"
    "  --stdin          stop when standard input closes\n";

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    double seconds = 600;
    bool watchStdin = false;
    peers::TestHttpServer server;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--port" && value(v)) {
            port = std::atoi(v.c_str());
        } else if (arg == "--root" && value(v)) {
            server.setRootFolder(v);
        } else if (arg == "--form" && value(v) && v.find('=') != std::string::npos) {
            std::string text;
            std::string file = v.substr(v.find('=') + 1);
            if (!readFile(file, text)) {
                std::fprintf(stderr, "testhttp: cannot read %s\n", file.c_str());
                return 2;
            }
            server.setFormAnswers(v.substr(0, v.find('=')), {peers::FormAnswer::json(text)});
        } else if (arg == "--script" && value(v)) {
            std::string text, error;
            if (!readFile(v, text)) {
                std::fprintf(stderr, "testhttp: cannot read %s\n", v.c_str());
                return 2;
            }
            if (!server.loadFormScript(text, error)) {
                std::fprintf(stderr, "testhttp: %s: %s\n", v.c_str(), error.c_str());
                return 2;
            }
        } else if (arg == "--var" && value(v) && v.find('=') != std::string::npos) {
            server.setVariable(v.substr(0, v.find('=')), v.substr(v.find('=') + 1));
        } else if (arg == "--seconds" && value(v)) {
            seconds = std::atof(v.c_str());
        } else if (arg == "--stdin") {
            watchStdin = true;
        } else {
            std::fprintf(stderr, "testhttp: bad argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (!(seconds > 0) || seconds > 600) seconds = 600;
    if (server.start(port) < 0) {
        std::fprintf(stderr, "testhttp: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("testhttp listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!g_stop && std::chrono::steady_clock::now() < end) {
        if (watchStdin) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[256];
                if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    server.stop();
    return 0;
}
