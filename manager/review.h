// A game review: the engine's view of every position of a recorded game,
// and the moves that threw the game away. Each position is asked about on
// its own, the whole board sent (EnginePlayer::analyse), so any engine of
// the protocol can review; the view of a position is the score of the last
// finished depth the engine reported for it and the move it chose. Shared by
// the terminal and the web board; used from one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "manager/engine_player.h"
#include "manager/referee.h"
#include "manager/sgf.h"

namespace vorlane::manager {

// How much of its player's score (from that player's side, in the engine's
// units) a move may give away before it is marked a mistake: about one
// winning-threat cell (384), the worth of a tempo in a fight. What a move
// gives away is read from equally deep searches (swingOf), which is what
// lets the mark be this fine: the engine's own moves in five games, 101 of
// them at 1000 ms a position, gave away at most 71 by that reading, where
// the last finished depths alone differed by up to 978.
inline constexpr int MistakeSwing = 400;

// The engine's view of one position.
struct PositionView {
    // Black's side of the score of the last finished depth, read as
    // manager/score.h says (±DecisiveScore for a five already on the board).
    // Nothing when the engine gave no score. (The distance to the five that such scores carry is
    // not told: an engine's table may hold it from an earlier position.)
    std::optional<int> score;
    int depth = 0;                           // of that score; 0 for a finished game
    std::optional<std::pair<int, int>> best; // the engine's move; nothing when the game is over
    // Black's side of the score of each finished depth, by depth.
    std::vector<std::optional<int>> byDepth;
};

enum class Mark {
    None,
    Mistake,   // gave away more than MistakeSwing
    Blunder,   // after it the engine sees a forced win for the other side
    MissedWin, // before it the engine saw a forced win, after it none
};

struct ReviewedMove {
    int number; // 1 for the first move of the game
    Stone played;
    PositionView before; // the position the move was played in
    Mark mark = Mark::None;
    // What the move cost its player (swingOf).
    std::optional<int> swing;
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

// The mark of a move between the views of the positions before and after
// it: the forced wins by their last finished depths, a mistake by its
// swing. A move the engine would have played itself is never marked: it
// cannot be a mistake by the engine's own measure.
Mark markOf(const PositionView& before, const PositionView& after, const Stone& played);

struct Review {
    std::vector<ReviewedMove> moves;   // as far as it got, in order
    std::optional<PositionView> after; // the position after the last move, once reviewed
    std::string engine;                // the engine's ABOUT name
    std::string failure;               // why it stopped early; empty when it ran to the end
};

// Moves first to last (1-based, inclusive) of a game.
struct MoveRange {
    size_t first = 1, last = 0; // last 0: the game's last move
};

// Called when the engine has started and after each position, with how
// many positions are done of how many.
using ReviewProgress = std::function<void(size_t done, size_t total)>;

// Reviews the range of the game's moves with a fresh game on the engine
// (START, settings.rule, settings.thinkingMs a position): the positions
// before each move of the range and the one after its last move. The
// range must lie within the game (checked by the caller). A failing engine,
// or one stopped by its stop check (a cancelled review), ends the review
// with what was done.
Review reviewGame(EnginePlayer& engine, const Settings& settings, const std::vector<Stone>& game,
                  MoveRange range, const ReviewProgress& progress);

// "+35", "-120", "black wins", "white wins", "no score".
std::string blackScoreInWords(const std::optional<int>& score);
// "mistake", "blunder", "missed win", or "" for none.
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
