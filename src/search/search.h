// Search: the game's board plus the state of one recursive search.
//
// The game state owns one Search per game. Every move request hands its
// worker thread a copy whose gamePosition is a private snapshot of the game
// board and whose shared record belongs to that request alone, so a worker
// that outlives its request can touch neither the board the main thread
// plays on nor the next request's results.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "position/position.h"
#include "types.h"

namespace vorlane {

// What one move request and its worker share. The worker writes deadline
// once, iterationBest during each depth and finalBest after each depth that
// ended in time, then stopFlag with release ordering; the main thread reads
// finalBest only after it has seen stopFlag (acquire) or its own deadline.
struct SearchShared {
    std::atomic<int64_t> deadline{0};
    std::atomic<int32_t> stopFlag{0};
    std::atomic<int16_t> iterationBest{NoMove};
    std::atomic<int16_t> finalBest{NoMove};
    // Set by the main thread once the request's results can no longer be
    // used (a new move request or a new game); the search then unwinds.
    std::atomic<bool> abandoned{false};
    // Set by the worker as its last act.
    std::atomic<bool> workerDone{false};
};

struct PvLine {
    int32_t length = 0;
    std::array<Cell, MaxMoves> moves;
};

class Search {
  public:
    // Tables for the side and rule, an empty position on them, a new key set.
    Search(int32_t size, int32_t rule);

    std::shared_ptr<Position> gamePosition;
    int32_t ply = 0;
    // The record of the move request this copy searches for (worker copies only).
    std::shared_ptr<SearchShared> shared;
    // Nodes visited by alphaBeta through this object.
    uint64_t nodes = 0;

    int32_t alphaBeta(Position& position, int32_t depth, int32_t alpha, int32_t beta, PvLine& line);

  private:
    bool abandoned() const { return shared->abandoned.load(std::memory_order_relaxed); }
};

} // namespace vorlane
