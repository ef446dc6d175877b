// A person against the engine at a terminal. The screen shows the board,
// what happened last and a prompt; the person types a move ("x,y" or a
// column letter and row number, "K10") or a command (undo, new, swap,
// rule 0|1, time MS, save FILE, help, quit). While the engine thinks, its
// depth lines appear under the board. Bad input gets a one-line message and
// the prompt again; the engine only ever sees legal moves.
#pragma once

#include "play/options.h"

namespace vorlane::play {

// Runs until quit, the end of input or an interrupt; always ends the
// engine. Exit status 0, or 1 when the engine cannot be started.
int playInteractive(const Options& options);

} // namespace vorlane::play
