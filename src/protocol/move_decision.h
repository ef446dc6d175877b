// The move decision: turns the manager's time limits into a deadline,
// starts a MoveRequest on the game board, sleeps in 80 ms steps until the
// deadline or a decisive result, and plays the published move or the
// fallback move. The request may outlive its move by the rest of a depth;
// the next request or a new game ends it first.
//
// The fuzzing build searches one depth with no budget on the calling
// thread, and plays the same choice without any wait. The build without
// threads searches on the calling thread up to the deadline and plays the
// move as soon as the search ends.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

namespace vorlane {

// The first move of a game keeps back more: a manager that counts the
// engine's start-up (tables, first page faults) in its first move's time
// must still get the move in time.
constexpr int64_t FirstMoveReserve = 4400;
constexpr int64_t MoveReserve      = 500;
constexpr int PollIntervalMs       = 80;

// Chooses the engine's move and plays it.
void takeTurn(GameState& game);

// The cell to play within the time budget (milliseconds).
Cell chooseMove(GameState& game, int32_t budget);

// The centre, else the first empty cell by cell index, else the centre.
Cell fallbackMove(const Position& position);

} // namespace vorlane
