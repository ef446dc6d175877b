/*
 * Grades the moves of a review from the engine's views before and after each, then turns the
 * grades into words, per-player totals and SGF notes. The two views are compared at matched
 * depths, and a move's swing and cost are the smallest loss among those pairs. Forced wins are
 * judged first, by the last scores, and only open positions are graded by cost. The summaries,
 * comments and annotated record use the marks and costs stored in the Review, so these must be
 * filled in, and any look back finished, beforehand.
 */
#include "manager/review_marks.h"

#include <algorithm>
#include <cmath>

#include "manager/cell_name.h"
#include "manager/game.h"
#include "manager/score.h"

namespace vorlane::manager {

namespace {

// True for a score of exactly DecisiveScore too. Callers negate the score to ask the same about
// the other side.
bool winsByForce(int score) {
    return readScore(score).outcome == Outcome::Wins;
}

// The scores, black's side, before a move at depth d and after it at depth
// d - 1, for the deepest d both searches reached and the one below it (as
// far as both have those depths).
std::vector<std::pair<int, int>> matchedScores(const PositionView& before,
                                               const PositionView& after) {
    std::vector<std::pair<int, int>> pairs;
    if (before.byDepth.empty()) return pairs;
    // The vectors are indexed by depth, so size minus one is the deepest; the check above keeps
    // that from wrapping on an empty one. The later search is read one depth lower, hence its
    // plain size. With depths up to 9 before and 7 after, deepest is min(9, 8) = 8, which gives
    // the pairs (8, 7) and (7, 6).
    const size_t deepest = std::min(before.byDepth.size() - 1, after.byDepth.size());
    for (size_t depth = deepest; depth >= 2 && depth + 2 > deepest; --depth) {
        const auto& was = before.byDepth[depth];
        const auto& is  = after.byDepth[depth - 1];
        // A gap ends the pairing, so one at the deepest pair leaves no pairs at all, and the move
        // gets neither swing nor cost.
        if (!was || !is) break;
        pairs.emplace_back(*was, *is);
    }
    return pairs;
}

} // namespace

std::optional<int> swingOf(const PositionView& before, const PositionView& after, int player) {
    std::optional<int> swing;
    for (const auto& [was, is] : matchedScores(before, after)) {
        // Positive is a loss for the mover. For white, black's score going from -50 to 30 gives -1
        // * (-50 - 30) = 80.
        const int cost = (player == 0 ? 1 : -1) * (was - is);
        swing          = swing ? std::min(*swing, cost) : cost;
    }
    return swing;
}

std::optional<double> costOf(const PositionView& before, const PositionView& after, int player) {
    std::optional<double> cost;
    const int sign = player == 0 ? 1 : -1;
    for (const auto& [was, is] : matchedScores(before, after)) {
        const double drop = expectedResult(sign * was) - expectedResult(sign * is);
        // The smaller drop is picked on its own, so it can come from a different pair than the
        // swing: the curve flattens far from zero, where equal score losses cost less.
        cost              = cost ? std::min(*cost, drop) : drop;
    }
    return cost;
}

Mark markOf(const PositionView& before, const PositionView& after, const Stone& played) {
    if (!before.score || !after.score) return Mark::None;
    if (before.best == std::pair(played.x, played.y)) return Mark::None;
    // Both from the side of the player who moved.
    const int sign = played.player == 0 ? 1 : -1;
    const int was = sign * *before.score, is = sign * *after.score;
    // This test comes first, so a move that turns a forced win into a forced loss is a missed win,
    // not a losing move.
    if (winsByForce(was) && !winsByForce(is)) return Mark::MissedWin;
    // A player who was already losing by force gets no losing mark here.
    if (winsByForce(-is) && !winsByForce(-was)) return Mark::LosingMove;
    // Scores of decided positions say who wins, not by how much.
    if (isDecided(was) || isDecided(is)) return Mark::None;
    // The matched depths can be shallower than the last ones, so a decided score may sit there
    // even when both last scores are open. Its expected result of 0 or 1 would inflate the cost.
    for (const auto& [matchedWas, matchedIs] : matchedScores(before, after))
        if (isDecided(matchedWas) || isDecided(matchedIs)) return Mark::None;
    const auto cost = costOf(before, after, played.player);
    if (!cost || *cost < InaccuracyCost) return Mark::None;
    // Highest threshold first: a cost of 0.22 falls short of 0.35 but reaches 0.20, a mistake.
    return *cost >= BlunderCost   ? Mark::Blunder
           : *cost >= MistakeCost ? Mark::Mistake
                                  : Mark::Inaccuracy;
}

ReadScore readView(const PositionView& view) {
    ReadScore read{view.score, {view.depth, view.depth}};
    if (!view.score || view.byDepth.size() < 2 || isDecided(*view.score)) return read;
    // The decrement in the condition makes the first depth tried the one below the deepest; empty
    // depths are skipped.
    for (size_t depth = view.byDepth.size() - 1; depth-- > 0;) {
        const auto& earlier = view.byDepth[depth];
        if (!earlier) continue;
        if (isDecided(*earlier)) return read;
        // Halves rounded up, as the page's Math.round does.
        read.score  = int(std::floor((*earlier + *view.score) / 2.0 + 0.5));
        // With 35 at depth 8 and 40 at depth 9 the score is 38 from depths 8 and 9; -35 and -40
        // give -37.
        read.depths = {int(depth), view.depth};
        return read;
    }
    return read;
}

const char* markName(Mark mark) {
    switch (mark) {
    case Mark::Inaccuracy:
        return "inaccuracy";
    case Mark::Mistake:
        return "mistake";
    case Mark::Blunder:
        return "blunder";
    case Mark::MissedWin:
        return "missed win";
    case Mark::LosingMove:
        return "losing move";
    case Mark::None:
        break;
    }
    return "";
}

std::string moveComment(const ReviewedMove& move, const std::string& engine) {
    const ReadScore read = readView(move.before);
    std::string text     = engine + ": " + blackScoreInWords(read.score);
    if (read.score && move.before.depth > 0)
        text += " at depth " + std::to_string(move.before.depth);
    text += " (black's side)";
    if (move.before.best)
        text += ", would play " + cellName(move.before.best->first, move.before.best->second);
    text += '.';
    const std::string cost =
        move.cost ? std::to_string(int(std::lround(*move.cost * 100))) + " %" : std::string("?");
    switch (move.mark) {
    case Mark::Inaccuracy:
    case Mark::Mistake:
    case Mark::Blunder:
        text += std::string(" ") +
                (move.mark == Mark::Inaccuracy ? "Inaccuracy"
                 : move.mark == Mark::Mistake  ? "Mistake"
                                               : "Blunder") +
                ": the move cost its player " + cost + " of its expected result.";
        break;
    case Mark::LosingMove:
        text += " Losing move: after it the other side wins by force.";
        break;
    case Mark::MissedWin:
        text += " Missed win: a forced win was there before this move.";
        break;
    case Mark::None:
        break;
    }
    return text;
}

std::string reviewSummary(const Review& review) {
    std::string text = "Reviewed " + std::to_string(review.moves.size()) + " moves";
    std::string parts;
    for (int player = 0; player < 2; ++player) {
        const PlayerSummary summary = summaryOf(review, player);
        std::string own;
        const std::pair<int, const char*> counts[] = {
            {summary.inaccuracies, "inaccuracy"}, {summary.mistakes, "mistake"},
            {summary.blunders, "blunder"},        {summary.missedWins, "missed win"},
            {summary.losingMoves, "losing move"},
        };
        for (const auto& [count, name] : counts) {
            if (count == 0) continue;
            // The name is compared as a std::string because comparing two char pointers would
            // compare addresses.
            own += (own.empty() ? "" : ", ") + std::to_string(count) + " " +
                   (count > 1 && name == std::string("inaccuracy")
                        ? "inaccuracies"
                        : name + std::string(count > 1 ? "s" : ""));
        }
        if (summary.accuracy)
            own = "accuracy " + std::to_string(int(std::lround(*summary.accuracy))) +
                  (own.empty() ? "" : ", " + own);
        if (!own.empty())
            parts += std::string(parts.empty() ? "" : "; ") + ColourName[player] + " " + own;
    }
    // An accuracy alone fills parts, so "no move marked." appears only when neither player has an
    // accuracy or a mark.
    return text + ": " + (parts.empty() ? "no move marked." : parts + ".");
}

double moveAccuracy(double cost) {
    if (cost <= 0) return 100;
    // The chess sites' curve over the drop in winning chances, in percent.
    const double accuracy = 103.1668 * std::exp(-0.04354 * cost * 100) - 3.1669;
    // The curve dips below zero for the largest costs: a cost of 1 gives about -1.8, raised here
    // to 0.
    return std::clamp(accuracy, 0.0, 100.0);
}

PlayerSummary summaryOf(const Review& review, int player) {
    PlayerSummary summary;
    double total = 0;
    int costed   = 0;
    for (const ReviewedMove& move : review.moves) {
        if (move.played.player != player) continue;
        summary.inaccuracies += move.mark == Mark::Inaccuracy;
        summary.mistakes += move.mark == Mark::Mistake;
        summary.blunders += move.mark == Mark::Blunder;
        summary.missedWins += move.mark == Mark::MissedWin;
        summary.losingMoves += move.mark == Mark::LosingMove;
        // A move without a cost still counts in the marks above but stays out of the average.
        if (!move.cost) continue;
        // The engine's own choice costs nothing by its own measure.
        const bool enginesChoice = move.before.best == std::pair(move.played.x, move.played.y);
        total += moveAccuracy(enginesChoice ? 0 : *move.cost);
        ++costed;
    }
    if (costed > 0) summary.accuracy = total / costed;
    return summary;
}

GameRecord annotatedRecord(GameRecord game, const Review& review, int thinkingMs) {
    // Moves outside the reviewed range keep the notes they had, or get empty ones; reviewed moves
    // have theirs replaced below.
    game.notes.resize(game.moves.size());
    for (const ReviewedMove& move : review.moves) {
        // Move numbers start at 1, and the game must be the one reviewed, or the index could miss
        // its notes.
        MoveNote& note = game.notes[size_t(move.number - 1)];
        note.comment   = moveComment(move, review.engine);
        note.bad       = move.mark == Mark::Mistake                                 ? 1
                         : move.mark == Mark::None || move.mark == Mark::Inaccuracy ? 0
                                                                                    : 2;
    }
    game.comment = "Reviewed by " + review.engine + ", " + std::to_string(thinkingMs) +
                   " ms a position: its view of each position is in the comment of the move "
                   "played there. " +
                   reviewSummary(review);
    return game;
}

} // namespace vorlane::manager
