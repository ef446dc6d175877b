// Move generation: the candidate moves of a node in search order, read from
// the threat lists (forced replies first), plus the killer tables.
//
// The killer tables are process-wide and shared by every worker, so their
// entries are relaxed atomic 16-bit values: a killer is only a hint, and is
// admitted only when it is an empty cell of the position searched.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "position/position.h"
#include "types.h"

namespace vorlane {

constexpr int KillerPlies = 400;
extern std::array<std::atomic<int16_t>, KillerPlies> firstKiller;
extern std::array<std::atomic<int16_t>, KillerPlies> secondKiller;

// Sets every killer to -1; done at every start of a game.
void resetKillers();

using MoveList = std::array<Cell, MaxMoves>;

// Fills moves from the front and returns their number. The hash move (-1 for
// none) is listed first, without an emptiness test, when the position is not
// forced. This is the order stated plainly, all at once; the search draws
// the same moves one at a time through MovePicker, which is held against it.
int generateMoves(const Position& position, MoveList& moves, Cell hashMove, int ply);

// The moves of generateMoves, one at a time, as the search asks for them.
// It copies the position's list links when it is made, so the moves come in
// the order the lists had then, whatever searching the earlier moves does to
// the lists meanwhile; a node that stops after a few moves never walks the
// long lists of weak cells. Copy and walk allocate nothing.
class MovePicker {
  public:
    MovePicker(const Position& position, Cell hashMove, int ply);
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

    Position::ListLinks links;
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
