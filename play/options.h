// The command line of vorlane-play.
#pragma once

#include <string>
#include <vector>

#include "play/engine_player.h"

namespace vorlane::play {

struct Options {
    std::vector<std::string> engine; // the engine's command: program and arguments
    Settings settings;
    std::string save; // the SGF collection every game is added to; empty: none
    int human   = 0;  // the person's colour: 0 black, 1 white, -1 nobody
    bool colour = false;
    bool help   = false;
    // Print the program's version and stop.
    bool version = false;
};

extern const char* const Usage;

// Reads the arguments; standard input being a terminal makes the person
// play black unless --human says otherwise. Throws std::invalid_argument with
// a one-line message for a bad argument.
Options parseOptions(int argc, char** argv, bool inputIsTerminal, bool outputIsTerminal);

} // namespace vorlane::play
