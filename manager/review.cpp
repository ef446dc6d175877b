#include "manager/review.h"

#include <algorithm>

#include "manager/board_view.h"
#include "manager/depth_line.h"
#include "manager/game.h"
#include "manager/sgf.h"

namespace vorlane::manager {

namespace {

bool winsByForce(int score) {
    return readScore(score).outcome == Outcome::Wins;
}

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

// The scores, black's side, before a move at depth d and after it at depth
// d - 1, for the deepest d both searches reached and the one below it (as
// far as both have those depths).
std::vector<std::pair<int, int>> matchedScores(const PositionView& before,
                                               const PositionView& after) {
    std::vector<std::pair<int, int>> pairs;
    if (before.byDepth.empty()) return pairs;
    const size_t deepest = std::min(before.byDepth.size() - 1, after.byDepth.size());
    for (size_t depth = deepest; depth >= 2 && depth + 2 > deepest; --depth) {
        const auto& was = before.byDepth[depth];
        const auto& is  = after.byDepth[depth - 1];
        if (!was || !is) break;
        pairs.emplace_back(*was, *is);
    }
    return pairs;
}

} // namespace

std::optional<int> swingOf(const PositionView& before, const PositionView& after, int player) {
    std::optional<int> swing;
    for (const auto& [was, is] : matchedScores(before, after)) {
        const int cost = (player == 0 ? 1 : -1) * (was - is);
        swing          = swing ? std::min(*swing, cost) : cost;
    }
    return swing;
}

Mark markOf(const PositionView& before, const PositionView& after, const Stone& played) {
    if (!before.score || !after.score) return Mark::None;
    if (before.best == std::pair(played.x, played.y)) return Mark::None;
    // Both from the side of the player who moved.
    const int sign = played.player == 0 ? 1 : -1;
    const int was = sign * *before.score, is = sign * *after.score;
    if (winsByForce(was) && !winsByForce(is)) return Mark::MissedWin;
    if (winsByForce(-is) && !winsByForce(-was)) return Mark::Blunder;
    // Scores of decided positions say who wins, not by how much.
    if (isDecided(was) || isDecided(is)) return Mark::None;
    for (const auto& [matchedWas, matchedIs] : matchedScores(before, after))
        if (isDecided(matchedWas) || isDecided(matchedIs)) return Mark::None;
    const auto swing = swingOf(before, after, played.player);
    return swing && *swing > MistakeSwing ? Mark::Mistake : Mark::None;
}

Review reviewGame(EnginePlayer& engine, const Settings& settings, const std::vector<Stone>& game,
                  MoveRange range, const ReviewProgress& progress) {
    Review review;
    const size_t last  = range.last == 0 ? game.size() : range.last;
    const size_t total = last - range.first + 2; // the positions before each move, and after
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
        }
        if (number > last) review.after = view;
        if (progress) progress(number - range.first + 1, total);
        if (number > last) break;
        const Stone& played = game[number - 1];
        review.moves.push_back({int(number), played, *view, Mark::None, std::nullopt});
        referee.place(played.x, played.y, played.player);
        before = view;
    }
    return review;
}

std::string blackScoreInWords(const std::optional<int>& score) {
    if (!score) return "no score";
    const Outcome outcome = readScore(*score).outcome;
    if (outcome == Outcome::NoScore) return "no score";
    if (outcome != Outcome::Open) return outcome == Outcome::Wins ? "black wins" : "white wins";
    std::string number = std::to_string(*score);
    if (*score > 0) number.insert(0, 1, '+');
    return number;
}

const char* markName(Mark mark) {
    switch (mark) {
    case Mark::Mistake:
        return "mistake";
    case Mark::Blunder:
        return "blunder";
    case Mark::MissedWin:
        return "missed win";
    case Mark::None:
        break;
    }
    return "";
}

std::string moveComment(const ReviewedMove& move, const std::string& engine) {
    std::string text = engine + ": " + blackScoreInWords(move.before.score);
    if (move.before.score && move.before.depth > 0)
        text += " at depth " + std::to_string(move.before.depth);
    text += " (black's side)";
    if (move.before.best)
        text += ", would play " + cellName(move.before.best->first, move.before.best->second);
    text += '.';
    switch (move.mark) {
    case Mark::Mistake:
        text += " Mistake: the move gave away " + std::to_string(*move.swing) + ".";
        break;
    case Mark::Blunder:
        text += " Blunder: after it the other side wins by force.";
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
    std::string marks;
    for (int player = 0; player < 2; ++player) {
        std::string own;
        for (const Mark mark : {Mark::Mistake, Mark::Blunder, Mark::MissedWin}) {
            int count = 0;
            for (const auto& move : review.moves)
                count += move.played.player == player && move.mark == mark;
            if (count == 0) continue;
            own += (own.empty() ? "" : ", ") + std::to_string(count) + " " + markName(mark);
            if (count > 1) own += "s";
        }
        if (!own.empty())
            marks += std::string(marks.empty() ? "" : "; ") + ColourName[player] + " " + own;
    }
    return text + ": " + (marks.empty() ? "no move marked." : marks + ".");
}

GameRecord annotatedRecord(GameRecord game, const Review& review, int thinkingMs) {
    game.notes.resize(game.moves.size());
    for (const ReviewedMove& move : review.moves) {
        MoveNote& note = game.notes[size_t(move.number - 1)];
        note.comment   = moveComment(move, review.engine);
        note.bad       = move.mark == Mark::Mistake ? 1 : move.mark == Mark::None ? 0 : 2;
    }
    game.comment = "Reviewed by " + review.engine + ", " + std::to_string(thinkingMs) +
                   " ms a position: its view of each position is in the comment of the move "
                   "played there.";
    return game;
}

} // namespace vorlane::manager
