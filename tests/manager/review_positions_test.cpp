// The review with the real engine on small games whose losing move is
// known: each wrong move gets its grade, and the engine's own choice in the
// same place none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/cell_name.h"
#include "manager/review.h"

namespace vorlane::manager {
namespace {

struct Case {
    const char* what;
    // Alternating from black; the move judged is the last but `after` ones.
    std::vector<std::pair<int, int>> moves;
    size_t after;
    Mark mark;
};

std::vector<Stone> gameOf(const std::vector<std::pair<int, int>>& cells) {
    std::vector<Stone> game;
    for (const auto& [x, y] : cells) game.push_back({x, y, int(game.size() % 2)});
    return game;
}

// White builds three on row 5 from F5, black's stones far apart in the
// corners; black then has the move.
const std::vector<std::pair<int, int>> OpenThree = {{16, 16}, {5, 5},  {16, 2},
                                                    {6, 5},   {2, 16}, {7, 5}};
// Black's E5 closes the left end, then white's fourth stone: a four open
// only at J5.
const std::vector<std::pair<int, int>> ClosedFour = {{4, 5},  {5, 5}, {16, 16}, {6, 5},
                                                     {16, 2}, {7, 5}, {2, 16},  {8, 5}};
// Black's four on row 12 from F12, closed by white at E12 and left open at
// J12 by white's last move (which lost the game); black to move can make five.
const std::vector<std::pair<int, int>> FourToFive = {{5, 12}, {4, 12}, {6, 12}, {16, 2},
                                                     {7, 12}, {2, 16}, {8, 12}, {16, 16}};

std::vector<std::pair<int, int>> plus(std::vector<std::pair<int, int>> moves,
                                      const std::vector<std::pair<int, int>>& more) {
    moves.insert(moves.end(), more.begin(), more.end());
    return moves;
}

Review reviewed(const std::vector<Stone>& game, MoveRange range = {}) {
    EnginePlayer engine({VORLANE_ENGINE_PATH});
    Settings settings;
    settings.thinkingMs = 300;
    Review review       = reviewGame(engine, settings, game, range, nullptr);
    engine.end();
    return review;
}

TEST(ReviewPositions, AWrongMoveIsGradedAndTheEnginesChoiceIsNot) {
    const Case cases[] = {
        // Black leaves white's four open at J5: white makes five.
        {"a four left open", plus(ClosedFour, {{12, 14}, {9, 5}}), 1, Mark::LosingMove},
        // Black lets white's open three become an open four.
        {"an open three not blocked", plus(OpenThree, {{12, 14}, {8, 5}}), 1, Mark::LosingMove},
        // Black misses its five; white then blocks it.
        {"a five missed", plus(FourToFive, {{12, 3}, {9, 12}}), 1, Mark::MissedWin},
    };
    for (const Case& c : cases) {
        const auto game     = gameOf(c.moves);
        const Review review = reviewed(game);
        ASSERT_EQ(review.failure, "") << c.what;
        ASSERT_EQ(review.moves.size(), game.size()) << c.what;
        const ReviewedMove& judged = review.moves[game.size() - 1 - c.after];
        EXPECT_EQ(markName(judged.mark), std::string(markName(c.mark)))
            << c.what << ": move " << judged.number;
        ASSERT_TRUE(judged.before.best) << c.what;

        // The engine's own move in that place instead: not marked.
        auto own = c.moves;
        own.resize(size_t(judged.number));
        own.back()             = *judged.before.best;
        const auto ownGame     = gameOf(own);
        const Review ownReview = reviewed(ownGame, {own.size(), own.size()});
        ASSERT_EQ(ownReview.moves.size(), 1u) << c.what;
        EXPECT_EQ(markName(ownReview.moves[0].mark), std::string(""))
            << c.what << ": the engine's " << cellName(own.back().first, own.back().second);
    }
}

} // namespace
} // namespace vorlane::manager
