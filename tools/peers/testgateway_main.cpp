// The test gateway as a program: listens on 127.0.0.1 (port 0 by default), prints its port, then
// prints what it receives in readable form until its standard input closes.
//   testgateway [--port N] [--session ID] [--auth-result R] [--auth-message TEXT] [--script FILE]
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"

// Sets up a TestGateway from the options, starts it, and then follows its log on standard output.
// Options come in name and value pairs, after a first pass that looks for --help. One loop both
// watches standard input and prints new log lines; end of input, not a signal, leads to the
// orderly stop.
int main(int argc, char** argv) {
    uint16_t port = 0;
    int result = 0;
    std::string session = "gw-session-0001", message = "ok", script;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "usage: testgateway [--port N] [--session ID] [--auth-result R] [--auth-message TEXT]\n"
                "                   [--script FILE]\n"
                "  listens on 127.0.0.1 (port 0 picks a free one), prints its port, then what it\n"
                "  receives, until its standard input closes; a script file (tools/peers/scripts/)\n"
                "  gives its authentication answer and its answers to the client's requests\n");
            return 0;
        }
    }
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "option %s needs a value\n", argv[i]);
            return 2;
        }
        if (std::strcmp(argv[i], "--port") == 0)
            port = static_cast<uint16_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--session") == 0)
            session = argv[i + 1];
        else if (std::strcmp(argv[i], "--auth-result") == 0)
            result = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--auth-message") == 0)
            message = argv[i + 1];
        else if (std::strcmp(argv[i], "--script") == 0)
            script = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    peers::TestGateway gateway;
    gateway.setAuthAnswer(result, message, session);
    if (!script.empty()) {
        peers::GatewayScript play;
        std::string error;
        if (!play.loadFile(script, error)) {
            std::fprintf(stderr, "%s: %s\n", script.c_str(), error.c_str());
            return 2;
        }
        // The answers are in place before start, so even the first client meets them.
        play.install(gateway);
    }
    if (!gateway.start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Asks the gateway rather than printing the option, which may be 0 for a free port.
    std::printf("port %u\n", gateway.port());
    std::fflush(stdout);
    // Index of the first log line not yet printed: with 3 shown and 5 in the log, the next pass
    // prints entries 3 and 4.
    size_t shown = 0;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // The 50 ms timeout also paces the log printing. Typed input is read and thrown away; a
        // read of 0 bytes means the input closed.
        if (::poll(&in, 1, 50) > 0) {
            char buf[256];
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
        }
        auto lines = gateway.log();
        for (; shown < lines.size(); ++shown) std::printf("%s\n", lines[shown].c_str());
        std::fflush(stdout);
    }
    gateway.stop();
    return 0;
}
