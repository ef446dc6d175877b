// Move generation: the candidate moves of a node in search order, read from
// the threat lists (forced replies first), plus the hash move and the
// killers of the node's ply.
//
// The order, stated once in MovePicker's constructor:
// - a five on the board: no move;
// - a winning move of the side to move, else one of the opponent's: that
//   move alone;
// - the side's winning threats; else, against the opponent's, those cells
//   and the side's lone fours; else, when the opponent has no four, the
//   side's double open threes;
// - otherwise the hash move (unchecked), the two killers (where empty and
//   not yet listed), then categories FourAndMinor to DoubleMinor, the side's
//   before the opponent's in each; a node with a hash move and more than one
//   move stops there; else LoneMinor and ClosedTwoOnly follow.
// Within a category, cells come in list order, each cell once.
#pragma once

#include <array>
#include <cstdint>

#include "position/position.h"
#include "search/killers.h"
#include "types.h"

namespace vorlane {

using MoveList = std::array<Cell, MaxMoves>;

// Fills moves from the front with all of a picker's moves and returns their
// number.
int generateMoves(const Position& position, MoveList& moves, Cell hashMove, const Killers& killers,
                  int ply);

// How a picker reads the position's lists: from a copy of their links made
// when it is made, so the moves come in the order the lists had then,
// whatever searching the earlier moves does to the lists meanwhile; or in
// place, for a node whose moves' searches leave the lists' order as it is
// until the picker is done.
enum class ListReading { Copied, InPlace };

// A node's moves one at a time, as the search asks for them; a node that
// stops after a few moves never walks the long lists of weak cells. Copy and
// walk allocate nothing.
class MovePicker {
  public:
    MovePicker(const Position& position, Cell hashMove, const Killers& killers, int ply,
               ListReading reading = ListReading::Copied);
    // The next move; NoMove after the last.
    Cell next();

  private:
    struct Stage {
        int8_t player;
        int8_t category;
    };

    bool listed(Cell cell) const { return listedBits[size_t(cell) >> 6] >> (cell & 63) & 1; }
    void markListed(Cell cell) { listedBits[size_t(cell) >> 6] |= uint64_t(1) << (cell & 63); }
    void addFirst(Cell cell);
    void addStage(int player, int category) {
        stages[size_t(stageCount++)] = {int8_t(player), int8_t(category)};
    }

    // The links the picker walks: its own copy or the position's.
    Position::ListLinks copy;
    const Position::ListLinks* links = &copy;
    std::array<uint64_t, (BoardCells + 63) / 64> listedBits{};
    // The hash move and the killers, or the one forced move.
    std::array<Cell, 3> firstMoves{};
    int firstCount = 0, firstIndex = 0;
    std::array<Stage, 16> stages{};
    int stageCount = 0, stageIndex = 0;
    // The stage before which a node with a hash move stops, once it has more
    // than one move; -1: none.
    int weakStage = -1;
    // The node whose link leads to the next cell of the current stage.
    int16_t cursor = 0;
    int emitted    = 0;
};

} // namespace vorlane
