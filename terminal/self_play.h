// Engine against engine: two processes of the engine command play one game,
// the board printed after each move, until a line "Result: black wins",
// "Result: white wins" or "Result: draw".
#pragma once

#include "terminal/options.h"

namespace vorlane::terminal {

// Exit status: 0 when the game was played out, 1 when an engine failed (the
// other one wins by forfeit and the game is saved), 130 when interrupted.
int selfPlay(const Options& options);

} // namespace vorlane::terminal
