// Fail-soft negamax alpha-beta with null-window searches after the first
// move, the transposition table, internal iterative deepening and two killer
// moves per ply. Nothing is allocated per node: the move picker and the
// child line live in the node's frame.
#include "search/move_gen.h"
#include "search/search.h"

namespace vorlane {

int32_t Search::alphaBeta(Position& position, int32_t depth, int32_t alpha, int32_t beta,
                          PvLine& line) {
    ++nodes;
    PvLine child;
    child.length = 0;
    if (depth <= 0) return position.sideToMove() == 0 ? position.score() : -position.score();
    if (abandoned()) return 0;

    Cell hashMove;
    const int32_t probed =
        context->table.probe(alpha, beta, position.hash(), int16_t(depth), hashMove);
    if (probed > -ScoreLimit) {
        if (ply != 0) return probed;
        if (position.isEmpty(hashMove) &&
            clock() < shared->deadline.load(std::memory_order_relaxed)) {
            shared->iterationBest.store(hashMove, std::memory_order_relaxed);
            return probed;
        }
    }

    int32_t best  = -ScoreLimit;
    Cell bestMove = NoMove;
    int8_t bound  = UpperBound;

    if (depth >= 2 && hashMove == NoMove) {
        const int32_t half = depth / 2;
        if (alphaBeta(position, half, alpha, beta, child) < alpha)
            alphaBeta(position, half, -ScoreLimit, beta, child);
        if (abandoned()) return 0;
        if (child.length > 0) hashMove = child.moves[0];
    }

    // The leaves' list moves wait until their node is done (settleLeaves),
    // so a node at depth 1 reads its lists in place.
    MovePicker picker(position, hashMove, context->killers, ply,
                      depth == 1 ? ListReading::InPlace : ListReading::Copied);
    Cell move = picker.next();
    if (move == NoMove) return ply - ScoreLimit;

    for (int i = 0; move != NoMove; ++i, move = picker.next()) {
        // A hash move from another position with the same key may be occupied.
        if (i == 0 && move == hashMove && !position.isEmpty(move)) continue;
        const int state = position.sideToMove() + 1;
        int32_t v;
        if (depth == 1) {
            // The child is a leaf and reads only its score, which is this
            // side's; each look at it (the re-search too) is a node.
            v = position.placeAndRemove(move, state, leafMoves);
            if (state == 2) v = -v;
            ++nodes;
            if (best != -ScoreLimit && alpha < v && v < beta) ++nodes;
        } else {
            // The child probes the table first thing: its bucket loads while
            // setCell works.
            context->table.prefetch(position.hash() ^
                                    position.keys()->keys[size_t(state)][size_t(move)]);
            Position::Placement placement;
            position.place(move, state, placement);
            ++ply;
            if (best == -ScoreLimit)
                v = -alphaBeta(position, depth - 1, -beta, -alpha, child);
            else {
                v = -alphaBeta(position, depth - 1, -alpha - 1, -alpha, child);
                if (alpha < v && v < beta)
                    v = -alphaBeta(position, depth - 1, -beta, -alpha, child);
            }
            position.takeBack(move, placement);
            --ply;
        }
        if (abandoned()) {
            if (depth == 1) position.settleLeaves(leafMoves);
            return 0;
        }
        if (v > best) {
            best = v;
            if (v >= beta) {
                bound    = LowerBound;
                bestMove = move;
                break;
            }
            if (v > alpha) {
                bestMove             = move;
                alpha                = v;
                bound                = Exact;
                const int32_t copied = std::min(child.length, int32_t(MaxMoves - 1));
                line.moves[0]        = move;
                for (int32_t k = 0; k < copied; ++k)
                    line.moves[size_t(k + 1)] = child.moves[size_t(k)];
                line.length = copied + 1;
            }
        }
    }
    if (depth == 1) position.settleLeaves(leafMoves);
    if (bestMove == NoMove) return best;

    if (ply == 0 && position.isEmpty(bestMove) &&
        clock() < shared->deadline.load(std::memory_order_relaxed))
        shared->iterationBest.store(bestMove, std::memory_order_relaxed);
    context->table.store(bound, best, position.hash(), int16_t(depth), int16_t(ply), bestMove);
    context->killers.remember(ply, bestMove);
    return best;
}

} // namespace vorlane
