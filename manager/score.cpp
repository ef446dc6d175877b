#include "manager/score.h"

#include <cmath>

#include "types.h"

namespace vorlane::manager {

// The header writes the numbers out, for scores.js to be made from it; the
// engine's own are what they must be.
static_assert(DecisiveScore == ::vorlane::DecisiveScore && ScoreLimit == ::vorlane::ScoreLimit,
              "the manager reads scores by the engine's constants");

namespace {

// Beyond this many plies a decisive score tells no distance.
constexpr int LongestForcedLine = 1000;

} // namespace

ScoreReading readScore(int score) {
    const int size = score < 0 ? -score : score;
    if (size >= ScoreLimit) return {Outcome::NoScore, std::nullopt};
    if (size < DecisiveScore) return {Outcome::Open, std::nullopt};
    const Outcome outcome = score > 0 ? Outcome::Wins : Outcome::Loses;
    const int plies       = ScoreLimit - size;
    if (size == DecisiveScore || plies > LongestForcedLine) return {outcome, std::nullopt};
    // A score of 1310717 is 3 plies short of the limit, so the winner needs (3 + 1) / 2 = 2 moves.
    return {outcome, (plies + 1) / 2};
}

std::string blackScoreInWords(const std::optional<int>& score) {
    if (!score) return "no score";
    const ScoreReading reading = readScore(*score);
    if (reading.outcome == Outcome::NoScore) return "no score";
    if (reading.outcome == Outcome::Open) {
        std::string number = std::to_string(*score);
        if (*score > 0) number.insert(0, 1, '+');
        return number;
    }
    std::string text = reading.outcome == Outcome::Wins ? "Black" : "White";
    text += " wins by force";
    if (reading.movesToFive) text += " in " + std::to_string(*reading.movesToFive);
    return text;
}

double expectedResult(int score) {
    switch (readScore(score).outcome) {
    case Outcome::NoScore:
        return 0.5;
    case Outcome::Wins:
        return 1;
    case Outcome::Loses:
        return 0;
    case Outcome::Open:
        break;
    }
    // A score of 100 gives about 0.61, and -100 about 0.39.
    return 1 / (1 + std::exp(-score / ExpectedResultScale));
}

} // namespace vorlane::manager
