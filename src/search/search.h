// Search: the state of one move request's search.
//
// A move request builds one Search, on the main thread, from a snapshot of
// the game board (the engine put to move at its root), the engine context
// and the request's own SearchShared record, and hands it to the worker
// thread, which alone touches it from then on. Each depth searches a fresh
// copy of the snapshot, so a worker that runs late never reads the board the
// main thread plays on, and writes only into its own request's record.
// Finished depths are reported through the sink the front end hands in: the
// search itself prints nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "position/position.h"
#include "search/clock.h"
#include "search/engine_context.h"
#include "types.h"

namespace vorlane {

// Why a worker stopped early: the value of SearchShared::stopFlag.
enum StopReason : int32_t { NotStopped = 0, EngineWins = 1, EngineLoses = 2 };

// What one move request and its worker share. The worker writes deadline
// once, iterationBest during each depth and finalBest after each depth that
// ended in time, then stopFlag with release ordering; the main thread reads
// finalBest only after it has seen stopFlag (acquire) or its own deadline.
struct SearchShared {
    std::atomic<int64_t> deadline{0};
    std::atomic<int32_t> stopFlag{NotStopped};
    std::atomic<int16_t> iterationBest{NoMove};
    std::atomic<int16_t> finalBest{NoMove};
    // Set by the main thread once the request's results can no longer be
    // used (a new move request or a new game); the search then unwinds.
    std::atomic<bool> abandoned{false};
};

struct PvLine {
    int32_t length = 0;
    std::array<Cell, MaxMoves> moves;
};

// Called by the worker after each finished depth with the depth, its root
// score (the engine's point of view) and the milliseconds since the worker
// started.
using DepthSink = std::function<void(int depth, int32_t score, int64_t timeMs)>;

class Search {
  public:
    // Copies the game board and puts the engine to move on the copy.
    Search(const Position& game, std::shared_ptr<EngineContext> context,
           std::shared_ptr<SearchShared> shared, DepthSink sink = nullptr, Clock clock = clockMs);

    int32_t alphaBeta(Position& position, int32_t depth, int32_t alpha, int32_t beta, PvLine& line);

    // The position every depth starts from.
    const Position& snapshot() const { return root; }

    // The table and killers of every search, and the request's record,
    // shared with the main thread.
    std::shared_ptr<EngineContext> context;
    std::shared_ptr<SearchShared> shared;
    DepthSink sink;
    Clock clock;
    // The distance from the root of the node being searched.
    int32_t ply = 0;
    // Nodes visited by alphaBeta through this object.
    uint64_t nodes = 0;

  private:
#ifndef VORLANE_SINGLE_THREADED
    bool abandoned() const {
        return shared->abandoned.load(std::memory_order_relaxed);
    }
#else
    // No main thread waits on the deadline: the search gives up by itself once
    // it has passed, as the worker publishes nothing of a depth that ends
    // late. The clock is read every ClockReadInterval calls only: a read
    // leaves the module.
    bool abandoned() {
        if (--untilClockRead == 0) {
            untilClockRead = ClockReadInterval;
            if (clock() > shared->deadline.load(std::memory_order_relaxed))
                shared->abandoned.store(true, std::memory_order_relaxed);
        }
        return shared->abandoned.load(std::memory_order_relaxed);
    }
    static constexpr int ClockReadInterval = 1024;
    int untilClockRead                     = ClockReadInterval;
#endif

    // The list moves of the leaves of the node at depth 1, made when it is
    // done; its leaves have no children, so one record serves every such node.
    Position::LeafMoves leafMoves;

    Position root;
};

} // namespace vorlane
