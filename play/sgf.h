// A game as an SGF record (FF[4], GM[4] for gomoku, SZ[20]) that SGF viewers
// can replay: the players, the result, the rule and why the game ended as a
// comment, and the moves, x as the first letter and y as the second (aa is
// the top-left cell, 0,0).
#pragma once

#include <string>
#include <vector>

#include "play/referee.h"

namespace vorlane::play {

struct GameRecord {
    std::string black, white; // the players' names
    int rule = 0;
    std::string result;  // SGF RE: "B+", "W+", "B+F" / "W+F" (forfeit), "Draw", "" (not over)
    std::string comment; // how the game ended
    std::vector<Stone> moves;
};

std::string sgfText(const GameRecord& game);

enum class SgfWrite {
    Create,    // a new file only: an existing one is left alone (EEXIST)
    Overwrite, // replaces what is there
    Append,    // adds the game to the file: several games make an SGF collection
};
// Writes the record to path; 0, or the errno of the failure.
int writeSgf(const std::string& path, const GameRecord& game, SgfWrite how);
// Writes the record to stem.sgf, or stem-2.sgf, stem-3.sgf, ... whichever
// does not exist yet, so no file is ever overwritten; the name written,
// empty when none could be.
std::string writeSgfToNewFile(const std::string& stem, const GameRecord& game);

} // namespace vorlane::play
