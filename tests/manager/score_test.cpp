// The one reading of the engine's scores, by a table of every kind of
// score and both signs, and the words each front end shows for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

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
        const char* blackWords; // every position on view, the review, from black's side
    };
    const Case cases[] = {
        {0, Outcome::Open, std::nullopt, "0"},
        {35, Outcome::Open, std::nullopt, "+35"},
        {-120, Outcome::Open, std::nullopt, "-120"},
        {DecisiveScore - 1, Outcome::Open, std::nullopt, "+163839"},
        {-DecisiveScore + 1, Outcome::Open, std::nullopt, "-163839"},
        // A decided position: a five on the board or one to make at once.
        {DecisiveScore, Outcome::Wins, std::nullopt, "Black wins by force"},
        {-DecisiveScore, Outcome::Loses, std::nullopt, "White wins by force"},
        // A forced result found by the search, with its distance when near.
        {DecisiveScore + 1, Outcome::Wins, std::nullopt, "Black wins by force"},
        {-DecisiveScore - 1, Outcome::Loses, std::nullopt, "White wins by force"},
        {ScoreLimit - 1, Outcome::Wins, 1, "Black wins by force in 1"},
        {ScoreLimit - 3, Outcome::Wins, 2, "Black wins by force in 2"},
        {ScoreLimit - 5, Outcome::Wins, 3, "Black wins by force in 3"},
        {ScoreLimit - 6, Outcome::Wins, 3, "Black wins by force in 3"},
        {-(ScoreLimit - 1), Outcome::Loses, 1, "White wins by force in 1"},
        {-(ScoreLimit - 2), Outcome::Loses, 1, "White wins by force in 1"},
        {-(ScoreLimit - 6), Outcome::Loses, 3, "White wins by force in 3"},
        {-(ScoreLimit - 1000), Outcome::Loses, 500, "White wins by force in 500"},
        {-(ScoreLimit - 1001), Outcome::Loses, std::nullopt, "White wins by force"},
        // Too long a line to tell its length.
        {-(ScoreLimit - 1720), Outcome::Loses, std::nullopt, "White wins by force"},
        {-(ScoreLimit - 2000), Outcome::Loses, std::nullopt, "White wins by force"},
        // The bound of a search with nothing to weigh (the empty board).
        {ScoreLimit, Outcome::NoScore, std::nullopt, "no score"},
        {-ScoreLimit, Outcome::NoScore, std::nullopt, "no score"},
    };
    for (const Case& c : cases) {
        const ScoreReading reading = readScore(c.score);
        EXPECT_EQ(reading.outcome, c.outcome) << c.score;
        EXPECT_EQ(reading.movesToFive, c.movesToFive) << c.score;
        EXPECT_EQ(isDecided(c.score), c.outcome == Outcome::Wins || c.outcome == Outcome::Loses)
            << c.score;
        EXPECT_EQ(blackScoreInWords(c.score), c.blackWords) << c.score;
    }
}

// The longest run of digits in a text.
size_t longestNumber(const std::string& text) {
    size_t longest = 0, run = 0;
    for (const char c : text)
        longest =
            std::max(longest, run = std::isdigit(static_cast<unsigned char>(c)) ? run + 1 : 0);
    return longest;
}

TEST(Score, NoWordsShowARawDecidedScore) {
    for (int plies = 0; plies <= 1200; plies += 7)
        for (const int score :
             {ScoreLimit - plies - 1, DecisiveScore + plies, -(DecisiveScore + plies)}) {
            const std::string words = blackScoreInWords(score);
            EXPECT_LT(longestNumber(words), 4u) << score << ": " << words;
            for (const int side : {0, 1}) {
                const std::string line =
                    depthText("pv level 9, best " + std::to_string(score) + ", time 5", side);
                EXPECT_LT(longestNumber(line), 4u) << score << ": " << line;
            }
        }
}

// The expected result the bar and the marks read, black's side: the fitted
// curve for an open game, the ends for a decided one.
TEST(Score, TheExpectedResultFollowsTheFittedCurve) {
    const struct {
        int score;
        double expected;
    } cases[] = {
        {0, 0.5},           {216, 0.7309},          {-216, 0.2691},    {600, 0.9413},
        {DecisiveScore, 1}, {-(ScoreLimit - 3), 0}, {ScoreLimit, 0.5},
    };
    for (const auto& c : cases) EXPECT_NEAR(expectedResult(c.score), c.expected, 1e-3) << c.score;
}

} // namespace
} // namespace vorlane::manager
