// Where vorlane-play keeps a finished or abandoned game: in the collection
// file the person named, else in a new file of its own.
#pragma once

#include <string>

#include "manager/game.h"

namespace vorlane::terminal {

// Keeps a game that has moves: adds it to the collection file when one was
// named, else writes it to a new vorlane-YYYYMMDD-HHMMSS.sgf (-2, -3, ...
// when that exists) in the current directory. The line to show ("Game saved
// to FILE.", "Cannot write FILE: reason."); empty for a game without moves,
// which is not saved.
std::string keepGame(const manager::Game& game, const std::string& collection);

} // namespace vorlane::terminal
