// vorlane-web: gomoku against the engine in a web browser. A small HTTP
// server on this machine serves one page and runs an engine process for
// each open game, spoken to over pipes as a tournament manager speaks.
// Ctrl-C or SIGTERM ends every engine before the program ends.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "version.h"
#include "web/options.h"
#include "web/server.h"

int main(int argc, char** argv) {
    using namespace vorlane::web;
    WebOptions options;
    try {
        options = parseWebOptions(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "vorlane-web: %s (--help lists the options)\n", error.what());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vorlane-web %s\n", vorlane::Version);
        return 0;
    }
    // The signals go to one thread, which stops the server; every other
    // thread, started after this, keeps them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    WebServer server(options.server);
    int port;
    try {
        port = server.bind();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "vorlane-web: %s\n", error.what());
        return 1;
    }
    const std::string& host = options.server.host;
    if (!isLoopback(host))
        std::fprintf(stderr,
                     "vorlane-web: warning: listening on %s, so other machines can reach it\n",
                     host.c_str());
    const std::string shown = host == "localhost" || host == "0.0.0.0" ? "127.0.0.1"
                              : host.find(':') != std::string::npos    ? "[" + host + "]"
                                                                       : host;
    std::printf("Open http://%s:%d/ in a browser (Ctrl-C ends it)\n", shown.c_str(), port);
    std::fflush(stdout);

    std::atomic<bool> signalled{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled.store(true, std::memory_order_relaxed);
        std::fprintf(stderr, "vorlane-web: stopping the engines...\n");
        server.stop();
    });
    server.run();
    server.stop();
    // A stop without a signal (the listening failed) still ends the waiting thread.
    if (!signalled.load(std::memory_order_relaxed)) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
