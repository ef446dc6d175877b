#include "search/worker.h"

#include "clock.h"
#include "protocol/reply.h"

namespace vorlane {

void setEngineToMove(Position& snapshot) {
    // Every setCell recomputes the side to move as (firstPlayer + stoneCount)
    // mod 2; an odd parity would hand the second root move to the opponent.
    snapshot.firstPlayer = int8_t(snapshot.stoneCount % 2);
    snapshot.sideToMove  = 0;
}

int32_t searchIteration(Search& search, int depth) {
    search.shared->iterationBest.store(NoMove, std::memory_order_relaxed);
    PvLine root;
    root.length = 0;
    search.ply  = 0;
    Position position(*search.gamePosition);
    return search.alphaBeta(position, depth, -ScoreLimit, ScoreLimit, root);
}

void searchWorker(std::shared_ptr<Search> search, int64_t allowance) {
    SearchShared& shared      = *search->shared;
    const int64_t start       = clockMs();
    const int64_t ownDeadline = start + allowance;
    shared.deadline.store(ownDeadline, std::memory_order_relaxed);

    for (int depth = 1; depth <= MaxDepth; ++depth) {
        const int32_t score = searchIteration(*search, depth);
        if (shared.abandoned.load(std::memory_order_relaxed)) break;

        replyLine("MESSAGE pv level %d, best %d, time %d", depth, score, int(clockMs() - start));
        if (clockMs() > ownDeadline) break;
        const int16_t best = shared.iterationBest.load(std::memory_order_relaxed);
        if (best != NoMove) shared.finalBest.store(best, std::memory_order_release);
        // Release: the main thread reads finalBest after it sees this flag.
        if (score > DecisiveScore) {
            shared.stopFlag.store(1, std::memory_order_release);
            break;
        }
        if (score < -DecisiveScore) {
            shared.stopFlag.store(2, std::memory_order_release);
            break;
        }
    }
    shared.workerDone.store(true, std::memory_order_release);
    shared.workerDone.notify_all();
}

} // namespace vorlane
