// What the engine's scores mean, in one place for every reading of them:
// the depth lines, the review, the terminal, and the web page (whose
// scores.js is written from this header at build time). A score is from
// one side's point of view:
//   - strictly between -DecisiveScore and +DecisiveScore: the game is open,
//     + that side stands better (a few hundred is a clear edge);
//   - exactly ±DecisiveScore: a decided position, a five on the board or
//     one to be made at once, seen without a search; no distance is known;
//   - beyond it, short of ±ScoreLimit: a forced win or loss the search
//     found, ScoreLimit - |score| plies to the five when that is 1000 or
//     fewer;
//   - ±ScoreLimit itself: the bound of a search with no move to weigh (the
//     empty board): no score at all.
// Plain functions, no state.
#pragma once

#include <optional>
#include <string>

namespace vorlane::manager {

inline constexpr int DecisiveScore = 163840;
inline constexpr int ScoreLimit    = 1310720;

enum class Outcome {
    NoScore,
    Open,  // neither side has won yet
    Wins,  // the side the score is for
    Loses, // the side the score is for
};

struct ScoreReading {
    Outcome outcome;
    // Of a forced win or loss: the winner's moves to the five, the next
    // move of the side the score is for counted as the first ply; nothing
    // when the score does not tell.
    std::optional<int> movesToFive;
};

ScoreReading readScore(int score);

// How a score turns into the expected result of the side it is for: a
// logistic curve 1 / (1 + exp(-score / ExpectedResultScale)), fitted on the
// engine's own games from varied openings (tools/fit_expected_result.py
// makes the data and the fit and draws docs/expected-result.png): 404
// games at 300 ms a move, 5280 open positions, log loss 0.368 against
// 0.693 for a coin.
inline constexpr double ExpectedResultScale = 216.2;

// From 0 (a loss) to 1 (a win) for the side the score is for; 1 or 0 for a
// decided position, 0.5 for no score.
double expectedResult(int score);

// A score from black's side in the words every reader shows: "+35", "-120",
// "Black wins by force in 3" (a forced win found, its moves to the five),
// "White wins by force" (decided, or too far to tell), "no score".
std::string blackScoreInWords(const std::optional<int>& score);

// A decided position or a forced result: Wins or Loses.
inline bool isDecided(int score) {
    const Outcome outcome = readScore(score).outcome;
    return outcome == Outcome::Wins || outcome == Outcome::Loses;
}

} // namespace vorlane::manager
