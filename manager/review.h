// A game review: the engine's view of every position of a recorded game,
// and the moves that threw the game away (manager/review_marks.h says how
// they are read). Each position is asked about on its own, the whole board
// sent (EnginePlayer::analyse), so any engine of the protocol can review;
// the view of a position is the score of each depth the engine reported for
// it and the move it chose. Shared by the terminal and the web board; used
// from one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "manager/engine_player.h"
#include "manager/referee.h"
#include "manager/review_marks.h"

namespace vorlane::manager {

// Moves first to last (1-based, inclusive) of a game.
struct MoveRange {
    size_t first = 1, last = 0; // last 0: the game's last move
};

// Called when the engine has started and after each position, with how
// many positions are done of how many (the total counts the look back at
// its longest).
using ReviewProgress = std::function<void(size_t done, size_t total)>;

// Reviews the range of the game's moves with a fresh game on the engine
// (START, settings.rule, settings.thinkingMs a position): the positions
// before each move of the range and the one after its last move; then,
// when a position is won by force, up to TraceBackPositions before the
// first such one again, TraceBackTimeFactor times as long, to find the
// move that lost the game. The
// range must lie within the game (checked by the caller). A failing engine,
// or one stopped by its stop check (a cancelled review), ends the review
// with what was done.
Review reviewGame(EnginePlayer& engine, const Settings& settings, const std::vector<Stone>& game,
                  MoveRange range, const ReviewProgress& progress);

} // namespace vorlane::manager
