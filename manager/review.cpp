#include "manager/review.h"

#include "manager/depth_line.h"
#include "manager/score.h"

namespace vorlane::manager {

namespace {

// The view of a position the game has already decided: no engine is asked.
PositionView finishedView(const Referee& referee, int rule) {
    PositionView view;
    if (referee.lastMoveWins(rule))
        view.score = referee.moves().back().player == 0 ? DecisiveScore : -DecisiveScore;
    else
        view.score = 0; // a full board without a five: a draw
    return view;
}

// Asks the engine about the position of the referee; nothing when it failed.
std::optional<PositionView> askEngine(EnginePlayer& engine, const Referee& referee) {
    const int player = referee.toMove();
    PositionView view;
    const auto onMessage = [&](std::string_view message) {
        const auto line = parseDepthLine(message);
        // A search with no move to weigh (the empty board) tells nothing.
        if (!line || readScore(line->score).outcome == Outcome::NoScore) return;
        view.score = player == 0 ? line->score : -line->score;
        view.depth = line->depth;
        if (view.byDepth.size() <= size_t(line->depth))
            view.byDepth.resize(size_t(line->depth) + 1);
        view.byDepth[size_t(line->depth)] = view.score;
    };
    view.best = engine.analyse(referee, player, onMessage);
    if (!view.best) return std::nullopt;
    return view;
}

// The side a view sees winning by force, or nothing.
std::optional<int> winnerOf(const PositionView& view) {
    if (!view.score) return std::nullopt;
    const Outcome outcome = readScore(*view.score).outcome;
    if (outcome == Outcome::Wins) return 0;
    if (outcome == Outcome::Loses) return 1;
    return std::nullopt;
}

// From the first position of the review seen won by force, searches the
// positions before it again, longer, while the win is still found there;
// the loser's move into the earliest one lost the game, and the loser's
// later moves, played in a lost position, lose nothing more.
void traceBack(EnginePlayer& engine, const Settings& settings, const std::vector<Stone>& game,
               Review& review) {
    if (!review.failure.empty() || review.moves.empty()) return;
    const int first = review.moves.front().number; // the moves before its first position, plus 1
    std::optional<int> winner;
    int firstSeen = 0;
    for (const ReviewedMove& move : review.moves)
        if ((winner = winnerOf(move.before))) {
            firstSeen = move.number - 1;
            break;
        }
    if (!winner && review.after && (winner = winnerOf(*review.after)))
        firstSeen = review.moves.back().number;
    // A game won from its first position reviewed has nothing before it to look at.
    if (!winner || firstSeen < first) return;
    TraceBack trace{*winner, firstSeen, firstSeen, 0, 0, settings.thinkingMs * TraceBackTimeFactor};
    engine.setThinkingTime(trace.thinkingMs);
    Referee referee;
    for (int i = 0; i < firstSeen; ++i)
        referee.place(game[size_t(i)].x, game[size_t(i)].y, game[size_t(i)].player);
    while (trace.earliest > first - 1 && trace.searched < int(TraceBackPositions)) {
        referee.takeBack();
        const auto view = askEngine(engine, referee);
        ++trace.searched;
        if (!view || winnerOf(*view) != winner) break;
        trace.earliest = int(referee.moves().size());
    }
    engine.setThinkingTime(settings.thinkingMs);
    const int loser = 1 - *winner;
    for (int number = trace.earliest; number >= 1 && number >= trace.earliest - 1; --number)
        if (game[size_t(number - 1)].player == loser) {
            trace.losingMove = number;
            break;
        }
    for (ReviewedMove& move : review.moves) {
        if (move.played.player != loser || move.number < trace.losingMove ||
            move.number > firstSeen)
            continue;
        // The engine's own choice is never marked, even where it lost.
        if (move.number == trace.losingMove)
            move.mark = move.before.best == std::pair(move.played.x, move.played.y)
                            ? move.mark
                            : Mark::LosingMove;
        else if (move.mark == Mark::LosingMove)
            move.mark = Mark::None;
    }
    review.traceBack = trace;
}

} // namespace

Review reviewGame(EnginePlayer& engine, const Settings& settings, const std::vector<Stone>& game,
                  MoveRange range, const ReviewProgress& progress) {
    Review review;
    const size_t last = range.last == 0 ? game.size() : range.last;
    // The positions before each move and after the last, and the look back at its longest.
    const size_t total = last - range.first + 2 + TraceBackPositions;
    Referee referee;
    for (size_t i = 0; i + 1 < range.first; ++i)
        referee.place(game[i].x, game[i].y, game[i].player);

    if (!engine.startGame(settings)) {
        review.failure = "the engine " + engine.failure();
        return review;
    }
    review.engine = engine.name();
    if (progress) progress(0, total);
    std::optional<PositionView> before;
    for (size_t number = range.first; number <= last + 1; ++number) {
        const bool over =
            referee.full() || (!referee.moves().empty() && referee.lastMoveWins(settings.rule));
        const auto view = over ? finishedView(referee, settings.rule) : askEngine(engine, referee);
        if (!view) {
            review.failure = engine.failed() ? engine.name() + " " + engine.failure()
                                             : "the review was interrupted";
            return review;
        }
        if (before) {
            ReviewedMove& move = review.moves.back();
            move.mark          = markOf(*before, *view, move.played);
            move.swing         = swingOf(*before, *view, move.played.player);
            move.cost          = costOf(*before, *view, move.played.player);
        }
        if (number > last) review.after = view;
        if (progress) progress(number - range.first + 1, total);
        if (number > last) break;
        const Stone& played = game[number - 1];
        review.moves.push_back(
            {int(number), played, *view, Mark::None, std::nullopt, std::nullopt});
        referee.place(played.x, played.y, played.player);
        before = view;
    }
    traceBack(engine, settings, game, review);
    if (progress) progress(total, total);
    return review;
}

} // namespace vorlane::manager
