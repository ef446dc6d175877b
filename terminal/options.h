// The command line of vorlane-play.
#pragma once

#include <string>
#include <vector>

#include "manager/engine_player.h"

namespace vorlane::terminal {

// The terminal front end speaks the manager's vocabulary throughout.
using namespace manager;

struct Options {
    std::vector<std::string> engine; // the engine's command: program and arguments
    Settings settings;
    std::string save; // the SGF collection every game is added to; empty: none
    int human   = 0;  // the person's colour: 0 black, 1 white, -1 nobody
    bool colour = false;
    bool help   = false;
    // Print the program's version and stop.
    bool version = false;
    // --review: the SGF file whose game the engine reviews, moves
    // reviewFirst to reviewLast (0: the game's last); save is then where
    // the annotated game goes.
    std::string review;
    int reviewFirst = 1, reviewLast = 0;
    bool ruleGiven = false; // a review takes the rule of its file otherwise
};

// The text of --help.
std::string usage();

// Reads the arguments; standard input being a terminal makes the person
// play black unless --human says otherwise. Throws std::invalid_argument with
// a one-line message for a bad argument.
Options parseOptions(int argc, char** argv, bool inputIsTerminal, bool outputIsTerminal);

} // namespace vorlane::terminal
