// What a review says of a game: the engine's view of each position, the
// marks of the moves by what they cost their players (through the expected
// result of manager/score.h), the look back to the losing move, each
// player's accuracy, and the words and SGF comments for them. Plain data
// and functions with no engine or process, so that every front end, the
// in-browser one included, reads a review alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "manager/referee.h"
#include "manager/score.h"
#include "manager/sgf.h"

namespace vorlane::manager {

// What a move may cost its player, as a drop of its expected result
// (manager/score.h, from 0 to 1), before it is marked: above what this
// reading gives strong moves. In 20 engine games from random openings
// reviewed at 300 ms a position (426 moves), the moves the reviewer would
// have played itself, whose cost is the reading's noise alone, cost over
// 0.21 in 1 % and over 0.35 in 0.5 % of cases; the engine's moves that the
// reviewer would not have chosen cost under 0.09 in 95 %.
inline constexpr double InaccuracyCost = 0.10;
inline constexpr double MistakeCost    = 0.20;
inline constexpr double BlunderCost    = 0.35;

// How far back a review looks, and how much longer it searches each
// position there, once it finds the first position of the game that one
// side wins by force: the losing move can lie beyond what a search of the
// later positions saw.
inline constexpr size_t TraceBackPositions = 8;
inline constexpr int TraceBackTimeFactor   = 4;

// The engine's view of one position.
struct PositionView {
    // Black's side of the score of the last finished depth, read as
    // manager/score.h says (±DecisiveScore for a five already on the board).
    // Nothing when the engine gave no score. (The distance to the five such a
    // score carries may come from an engine's table of an earlier position.)
    std::optional<int> score;
    int depth = 0;                           // of that score; 0 for a finished game
    std::optional<std::pair<int, int>> best; // the engine's move; nothing when the game is over
    // Black's side of the score of each finished depth, by depth.
    std::vector<std::optional<int>> byDepth;
};

enum class Mark {
    None,
    Inaccuracy, // cost InaccuracyCost or more
    Mistake,    // cost MistakeCost or more
    Blunder,    // cost BlunderCost or more
    MissedWin,  // before it the engine saw a forced win for its player, after it none
    LosingMove, // it let the other side win by force: the engine sees that win after
                // it, or in an earlier position when it looks back with more time
};

struct ReviewedMove {
    int number; // 1 for the first move of the game
    Stone played;
    PositionView before; // the position the move was played in
    Mark mark = Mark::None;
    // What the move cost its player (swingOf).
    std::optional<int> swing;
    // The same as a drop of its player's expected result (costOf).
    std::optional<double> cost;
};

// What a move by player (0 black) cost that player, from its side. The
// score before it at depth d is set against the score after it at depth
// d - 1, so that both searches look equally far into the game (their last
// finished depths differ in parity half the time, and the side that moves
// last in a search looks better by up to ~900); d is the deepest both
// reached, and the loss must show at d - 1 as well (the smaller of the
// two), so that one search's accident of move order or table does not
// count. Nothing when the searches lack those depths.
std::optional<int> swingOf(const PositionView& before, const PositionView& after, int player);

// What a move by player cost that player as a drop of its expected result,
// read from the same pairs of depths as swingOf; nothing as it.
std::optional<double> costOf(const PositionView& before, const PositionView& after, int player);

// The mark of a move between the views of the positions before and after
// it: the forced wins by their last finished depths, the grades by its
// cost. A move the engine would have played itself is never marked: it
// cannot be a mistake by the engine's own measure.
Mark markOf(const PositionView& before, const PositionView& after, const Stone& played);

// The look back from the first position the engine saw won by force.
struct TraceBack {
    int winner;     // 0 black, 1 white
    int firstSeen;  // the moves before that position
    int earliest;   // the moves before the earliest position found won by force
    int losingMove; // the number of the loser's move into it, 0 when none was found
    int searched;   // positions searched again
    int thinkingMs; // a position
};

// A player's moves in the review: how many of each grade, and an accuracy
// from 0 to 100 (100: no move cost anything), as the chess sites give it.
struct PlayerSummary {
    int inaccuracies = 0, mistakes = 0, blunders = 0, missedWins = 0, losingMoves = 0;
    std::optional<double> accuracy; // nothing when no move of theirs had a cost
};

struct Review {
    std::vector<ReviewedMove> moves;   // as far as it got, in order
    std::optional<PositionView> after; // the position after the last move, once reviewed
    std::string engine;                // the engine's ABOUT name
    std::string failure;               // why it stopped early; empty when it ran to the end
    std::optional<TraceBack> traceBack;
};

// The accuracy of one move from its cost: 100 for none, falling as the
// chess sites' curve does (about 48 for a cost of 0.16).
double moveAccuracy(double cost);
PlayerSummary summaryOf(const Review& review, int player);

// A position's score as every reader shows it (the page, the terminal's
// table): the mean of the last two finished depths, which lean opposite
// ways, or the last alone when either is decided; with the depths it comes
// from (equal when one).
struct ReadScore {
    std::optional<int> score;
    std::pair<int, int> depths{0, 0};
};
ReadScore readView(const PositionView& view);

// "inaccuracy", "mistake", "blunder", "missed win", "losing move", or "" for none.
const char* markName(Mark mark);
// One line on a reviewed move for an SGF comment: the engine's view of the
// position it was played in and its mark, e.g. "Vorlane 1.0: +35 at depth 9
// (black's side), would play K10. Mistake: the move gave away 1240."
std::string moveComment(const ReviewedMove& move, const std::string& engine);

// "Reviewed 29 moves: black 1 mistake; white 1 blunder." or "... no move marked."
std::string reviewSummary(const Review& review);

// The game with the review's view of each position in the comment of the
// move played there, its marks as SGF bad-move marks, and a root comment
// that says so.
GameRecord annotatedRecord(GameRecord game, const Review& review, int thinkingMs);

} // namespace vorlane::manager
