#include "protocol/move_decision.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "protocol/reply.h"
#include "search/clock.h"
#include "search/worker.h"

namespace vorlane {

void takeTurn(GameState& game) {
    if (!game.board) {
        // Only a refused board size leaves the engine without a board.
        replyLine("ERROR Sorry, only board 20x20 is supported.");
        return;
    }
    const Cell move = chooseMove(game, std::min(game.timeout_turn, game.time_left));
    game.playOwnMove(cellX(move), cellY(move));
}

Cell fallbackMove(const Position& position) {
    const int side    = position.size();
    const Cell centre = makeCell(side / 2, side / 2);
    if (position.isEmpty(centre)) return centre;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            if (position.isEmpty(makeCell(x, y))) return makeCell(x, y);
    return centre;
}

namespace {

// Each finished depth goes to the manager as one line.
void reportDepth(int depth, int32_t score, int64_t timeMs) {
    replyLine("MESSAGE pv level %d, best %d, time %d", depth, score, int(timeMs));
}

} // namespace

Cell chooseMove(GameState& game, int32_t budget) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    budget = std::min(budget, int32_t(0));
#endif
    game.abandonLastRequest();
    const int64_t t0           = clockMs();
    const int64_t reserve      = game.firstTurn ? FirstMoveReserve : MoveReserve;
    game.firstTurn             = false;
    const int64_t mainDeadline = t0 + budget - reserve;

    auto shared       = std::make_shared<SearchShared>();
    auto workerSearch = std::make_shared<Search>(*game.board, shared, reportDepth);

    const int64_t allowance = mainDeadline - clockMs();
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer runs thousands of inputs a second: the same worker, run on
    // this thread with a deadline already past (one depth, no move
    // published), so that nothing starts a thread or sleeps.
    searchWorker(std::move(workerSearch), allowance);
#else
    try {
        game.lastWorker = std::thread(searchWorker, std::move(workerSearch), allowance);
    } catch (const std::system_error&) {
        return fallbackMove(*game.board);
    }
    game.lastRequest = shared;

    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PollIntervalMs));
        if (shared->stopFlag.load(std::memory_order_acquire) != NotStopped) break;
        if (clockMs() >= mainDeadline) break;
    }
#endif
    const Cell best = shared->finalBest.load(std::memory_order_acquire);
    return best != NoMove ? best : fallbackMove(*game.board);
}

} // namespace vorlane
