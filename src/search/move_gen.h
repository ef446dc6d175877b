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
// forced.
int generateMoves(const Position& position, MoveList& moves, Cell hashMove, int ply);

} // namespace vorlane
