#include "protocol/move_decision.h"

#include <algorithm>
#ifndef VORLANE_SINGLE_THREADED
#include <chrono>
#include <system_error>
#include <thread>
#endif

#include "protocol/reply.h"
#include "search/clock.h"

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
    // The fuzzer runs thousands of inputs a second: the worker runs on this
    // thread with a deadline already past (one depth, no move published),
    // and nothing sleeps.
    budget = std::min(budget, int32_t(0));
#endif
    // The last request's worker ends before this one's starts.
    game.lastRequest.reset();
    const int64_t t0           = clockMs();
    const int64_t reserve      = game.firstTurn ? FirstMoveReserve : MoveReserve;
    game.firstTurn             = false;
    const int64_t mainDeadline = t0 + budget - reserve;
    const int64_t allowance    = mainDeadline - clockMs();

#ifdef VORLANE_SINGLE_THREADED
    // The search runs here, up to its deadline or a decisive depth: nothing
    // is left to wait for once it returns.
    game.lastRequest.emplace(*game.board, game.context, allowance, reportDepth);
#else
    try {
        game.lastRequest.emplace(*game.board, game.context, allowance, reportDepth);
    } catch (const std::system_error&) {
        return fallbackMove(*game.board);
    }
#endif
    const MoveRequest& request = *game.lastRequest;
#if !defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION) && !defined(VORLANE_SINGLE_THREADED)
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PollIntervalMs));
        if (request.stopReason() != NotStopped) break;
        if (clockMs() >= mainDeadline) break;
    }
#endif
    const Cell best = request.bestMove();
    return best != NoMove ? best : fallbackMove(*game.board);
}

} // namespace vorlane
