// wspeer: the loopback WebSocket peer as a program, for the runner and manual runs. It prints the
// address it listens on and answers until a signal arrives, its time limit passes or, when stdin is a
// pipe or a terminal, stdin closes.
//
//   wspeer [--port N] [--no-echo] [--greet TEXT]... [--reply WHEN=ANSWER]... [--close-on TEXT]
//          [--drop-on TEXT] [--seconds N]
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "peers/WebSocketPeer.h"

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) {
    g_stop = true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: wspeer [--port N] [--no-echo] [--greet TEXT]... [--reply WHEN=ANSWER]...\n"
                 "              [--close-on TEXT] [--drop-on TEXT] [--seconds N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using peers::WebSocketPeer;
    WebSocketPeer::Options options;
    std::vector<std::pair<std::string, std::vector<WebSocketPeer::Reply>>> replies;
    long seconds = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 0 || port > 65535) return usage();
            options.port = static_cast<uint16_t>(port);
        } else if (arg == "--no-echo") {
            options.echo = false;
        } else if (arg == "--greet" && hasValue) {
            options.greeting.push_back(WebSocketPeer::Reply::text(argv[++i]));
        } else if (arg == "--reply" && hasValue) {
            const std::string rule = argv[++i];
            const auto eq = rule.find('=');
            if (eq == std::string::npos) return usage();
            replies.push_back({rule.substr(0, eq), {WebSocketPeer::Reply::text(rule.substr(eq + 1))}});
        } else if (arg == "--close-on" && hasValue) {
            replies.push_back({argv[++i], {WebSocketPeer::Reply::close()}});
        } else if (arg == "--drop-on" && hasValue) {
            replies.push_back({argv[++i], {WebSocketPeer::Reply::drop()}});
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::strtol(argv[++i], nullptr, 10);
            if (seconds <= 0) return usage();
        } else {
            return usage();
        }
    }

    WebSocketPeer peer(options);
    for (auto& [when, answer] : replies) peer.addReply(when, answer);
    if (!peer.start()) {
        std::fprintf(stderr, "wspeer: cannot listen on %s:%u\n", options.host.c_str(), options.port);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("listening %s\n", peer.url().c_str());
    std::fflush(stdout);

    struct stat st {};
    const bool watchStdin =
        ::isatty(STDIN_FILENO) || (::fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode));
    // Waits in 100 ms steps: the end of a watched stdin (or an error) stops the peer, as do the signals.
    for (long waited = 0; !g_stop && waited < seconds * 1000; waited += 100) {
        pollfd in{watchStdin ? STDIN_FILENO : -1, POLLIN, 0};
        const int ready = ::poll(&in, 1, 100);
        if (ready > 0) {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
        } else if (ready < 0 && !g_stop) {
            break;
        }
    }
    peer.stop();
    std::printf("received %zu messages over %zu connections\n", peer.received().size(),
                peer.connectionCount());
    return 0;
}
