// A game as an SGF record (FF[4], GM[4] for gomoku, SZ[20]) that SGF viewers
// can replay: the players, the result, the rule and why the game ended as a
// comment, and the moves, x as the first letter and y as the second (aa is
// the top-left cell, 0,0). Records are also read back, from this program's
// files and others' of the same game and board.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "manager/referee.h"

namespace vorlane::manager {

// A comment on one move, as a review writes it; bad marks the move as SGF
// does (BM: 1 bad, 2 very bad; 0 none).
struct MoveNote {
    std::string comment;
    int bad = 0;
};

struct GameRecord {
    std::string black, white; // the players' names
    int rule = 0;
    std::string result;  // SGF RE: "B+", "W+", "B+F" / "W+F" (forfeit), "Draw", "" (not over)
    std::string comment; // how the game ended
    std::vector<Stone> moves;
    std::vector<MoveNote> notes; // one a move, or fewer: the later moves have none
};

std::string sgfText(const GameRecord& game);

// A record read from a text, or why the text holds none.
struct SgfReading {
    GameRecord game;
    std::string error; // empty when read: else one line that names the fault
};

// The first game of an SGF text, its main line where it branches: the
// players, the result, the rule (1 when its GC says "rule 1", else 0) and
// moves that alternate from black, each on a free cell, none after a
// five. The error names what is wrong: not SGF, another game or board
// size, a move off the board or on a taken cell, a pass, setup stones.
SgfReading readSgf(std::string_view text);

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

} // namespace vorlane::manager
