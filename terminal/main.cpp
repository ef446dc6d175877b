// vorlane-play: gomoku against the engine in a terminal, or engine against
// engine. The engines run as child processes over pipes and are spoken to
// exactly as a tournament manager speaks to them, so this is also the
// smallest manager of this protocol.
#include <cstdio>
#include <stdexcept>

#include <unistd.h>

#include "terminal/interactive.h"
#include "terminal/interrupt.h"
#include "terminal/options.h"
#include "terminal/review_command.h"
#include "terminal/self_play.h"
#include "version.h"

int main(int argc, char** argv) {
    using namespace vorlane::terminal;
    Options options;
    try {
        options = parseOptions(argc, argv, ::isatty(0) != 0, ::isatty(1) != 0);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "vorlane-play: %s (--help lists the options)\n", error.what());
        return 2;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vorlane-play %s\n", vorlane::Version);
        return 0;
    }
    catchInterrupts();
    if (!options.review.empty()) return reviewFile(options);
    return options.human < 0 ? selfPlay(options) : playInteractive(options);
}
