// The one reading of the engine's scores, by a table of every kind of
// score and both signs, and the words each front end shows for it.
#include <gtest/gtest.h>

#include "manager/depth_line.h"
#include "manager/review.h"
#include "manager/score.h"

namespace vorlane::manager {
namespace {

TEST(Score, EveryKindOfScoreReadsOneWayEverywhere) {
    struct Case {
        int score;
        Outcome outcome;
        std::optional<int> movesToFive;
        const char* engineWords; // the depth lines, from the engine's side
        const char* blackWords;  // the review and the graph, from black's side
    };
    const Case cases[] = {
        {0, Outcome::Open, std::nullopt, "0", "0"},
        {35, Outcome::Open, std::nullopt, "+35", "+35"},
        {-120, Outcome::Open, std::nullopt, "-120", "-120"},
        {DecisiveScore - 1, Outcome::Open, std::nullopt, "+163839", "+163839"},
        {-DecisiveScore + 1, Outcome::Open, std::nullopt, "-163839", "-163839"},
        // A decided position: a five on the board or one to make at once.
        {DecisiveScore, Outcome::Wins, std::nullopt, "Vorlane wins", "black wins"},
        {-DecisiveScore, Outcome::Loses, std::nullopt, "Vorlane sees a loss", "white wins"},
        // A forced result found by the search, with its distance when near.
        {DecisiveScore + 1, Outcome::Wins, std::nullopt, "Vorlane wins by force", "black wins"},
        {-DecisiveScore - 1, Outcome::Loses, std::nullopt, "Vorlane sees a forced loss",
         "white wins"},
        {ScoreLimit - 1, Outcome::Wins, 1, "Vorlane wins by force in 1 move", "black wins"},
        {ScoreLimit - 3, Outcome::Wins, 2, "Vorlane wins by force in 2 moves", "black wins"},
        {-(ScoreLimit - 2), Outcome::Loses, 1, "Vorlane sees a forced loss in 1 move",
         "white wins"},
        {-(ScoreLimit - 6), Outcome::Loses, 3, "Vorlane sees a forced loss in 3 moves",
         "white wins"},
        {-(ScoreLimit - 1000), Outcome::Loses, 500, "Vorlane sees a forced loss in 500 moves",
         "white wins"},
        {-(ScoreLimit - 1001), Outcome::Loses, std::nullopt, "Vorlane sees a forced loss",
         "white wins"},
        // The bound of a search with nothing to weigh (the empty board).
        {ScoreLimit, Outcome::NoScore, std::nullopt, "no score", "no score"},
        {-ScoreLimit, Outcome::NoScore, std::nullopt, "no score", "no score"},
    };
    for (const Case& c : cases) {
        const ScoreReading reading = readScore(c.score);
        EXPECT_EQ(reading.outcome, c.outcome) << c.score;
        EXPECT_EQ(reading.movesToFive, c.movesToFive) << c.score;
        EXPECT_EQ(isDecided(c.score), c.outcome == Outcome::Wins || c.outcome == Outcome::Loses)
            << c.score;
        EXPECT_EQ(scoreInWords(c.score, "Vorlane"), c.engineWords) << c.score;
        EXPECT_EQ(blackScoreInWords(c.score), c.blackWords) << c.score;
    }
}

} // namespace
} // namespace vorlane::manager
