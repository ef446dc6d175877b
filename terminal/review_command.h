// vorlane-play --review FILE.sgf: the engine reviews a recorded game. The
// file is checked before any engine starts; progress goes to standard error
// (a bar on a terminal, a line a position otherwise), then the table of
// moves goes to standard output, and --save writes the annotated game.
#pragma once

#include <string>

#include "manager/review.h"
#include "terminal/options.h"

namespace vorlane::terminal {

// The terminal front end speaks the manager's vocabulary throughout.
using namespace manager;

// Exit status: 0 when the review ran to the end, 1 when the engine failed
// (what was done is printed), 2 for a bad file or range, 130 when interrupted.
int reviewFile(const Options& options);

// The review as a table, one row a move, with a legend of its marks.
std::string reviewTable(const Review& review);

} // namespace vorlane::terminal
