// A person against the engine at a terminal. The screen (see screen.h)
// shows the board, the game's settings, what happened last, the engine's
// depth lines and a prompt; the person types a move ("x,y" or a column
// letter and row number, "K10") or a command (undo, new, swap, rule 0|1,
// level N, time MS, save FILE, save! FILE, help, quit), in either case. Bad
// input gets a one-line message and the prompt again; the engine only ever
// sees legal moves. While the engine thinks, a typed line is answered and
// dropped, the end of input ends the program after the move, and Ctrl-C
// ends it at once.
#pragma once

#include "terminal/options.h"

namespace vorlane::terminal {

// Runs until quit, the end of input or an interrupt; always ends the
// engine. Exit status 0, 130 after an interrupt, or 1 when the engine
// cannot be started.
int playInteractive(const Options& options);

} // namespace vorlane::terminal
