/*
 * Decides which finished searches may count as the answer. The best root move of an iteration
 * waits in iterationBest and moves to finalBest only if the search was not abandoned and ended by
 * the deadline, so a late depth cannot replace an earlier answer.
 */
#include "search/worker.h"

namespace vorlane {

int32_t searchIteration(Search& search, int depth) {
    // Cleared first, so an iteration that sets no root move leaves finalBest as it was.
    search.shared->iterationBest.store(NoMove, std::memory_order_relaxed);
    PvLine root;
    root.length = 0;
    search.ply  = 0;
    Position position(search.snapshot());
    return search.alphaBeta(position, depth, -ScoreLimit, ScoreLimit, root);
}

void searchWorker(std::shared_ptr<Search> search, int64_t allowance, int maxDepth) {
    SearchShared& shared      = *search->shared;
    const Clock clock         = search->clock;
    const int64_t start       = clock();
    const int64_t ownDeadline = start + allowance;
    shared.deadline.store(ownDeadline, std::memory_order_relaxed);

    for (int depth = 1; depth <= maxDepth; ++depth) {
        const int32_t score = searchIteration(*search, depth);
        if (shared.abandoned.load(std::memory_order_relaxed)) break;

        // The sink comes before the deadline check: a depth that ends late is reported, but its
        // move is not published.
        if (search->sink) search->sink(depth, score, clock() - start);
        if (clock() > ownDeadline) break;
        const int16_t best = shared.iterationBest.load(std::memory_order_relaxed);
        if (best != NoMove) shared.finalBest.store(best, std::memory_order_release);
        // Release: the main thread reads finalBest after it sees this flag.
        if (score > DecisiveScore) {
            shared.stopFlag.store(EngineWins, std::memory_order_release);
            break;
        }
        if (score < -DecisiveScore) {
            shared.stopFlag.store(EngineLoses, std::memory_order_release);
            break;
        }
    }
}

} // namespace vorlane
