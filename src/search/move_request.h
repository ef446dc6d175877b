// MoveRequest: the life of one move request's search, from the start of its
// worker thread to the end of that thread.
//
// Made on the main thread, it snapshots the game board into a Search with a
// SearchShared record of its own and starts the worker. The main thread then
// reads the worker's stop reason and best move; when the request's result
// is no longer wanted (the next request, a new game, the end of the engine)
// abandon() or the destructor tells the worker to unwind and joins its
// thread, so no two searches overlap and no worker outlives what the next
// request changes. The worker polls the abandoned flag at every node, so
// that wait is short.
//
// The fuzzing build runs the worker on the calling thread instead: thousands
// of inputs a second must not start a thread each. So does the build without
// threads (WASI), whose search watches its own deadline.
#pragma once

#include <cstdint>
#include <memory>
#ifndef VORLANE_SINGLE_THREADED
#include <thread>
#endif

#include "search/clock.h"
#include "search/search.h"

namespace vorlane {

class MoveRequest {
  public:
    // Starts a worker on a snapshot of game whose deadline is allowance ms
    // from its start on clock. Throws std::system_error when no thread can
    // be started.
    MoveRequest(const Position& game, std::shared_ptr<EngineContext> context, int64_t allowance,
                DepthSink sink, Clock clock = clockMs);
    ~MoveRequest() { abandon(); }
    MoveRequest(const MoveRequest&)            = delete;
    MoveRequest& operator=(const MoveRequest&) = delete;

    // NotStopped until the worker ends on a decisive depth. Acquire: the
    // best move of that depth is then visible.
    StopReason stopReason() const {
        return StopReason(shared_->stopFlag.load(std::memory_order_acquire));
    }
    // The best move of the last depth that ended in time, or NoMove.
    Cell bestMove() const { return shared_->finalBest.load(std::memory_order_acquire); }

    // Tells the worker to stop and waits until its thread has ended; what it
    // wrote is visible afterwards. Joining, not an atomic wait: MinGW-w64's
    // GCC 12 library loses the wake-ups of std::atomic::wait.
    void abandon();

  private:
    std::shared_ptr<SearchShared> shared_;
#ifndef VORLANE_SINGLE_THREADED
    std::thread worker_;
#endif
};

} // namespace vorlane
