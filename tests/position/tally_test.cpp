#include <gtest/gtest.h>

#include <random>

#include "position/tally.h"
#include "types.h"

namespace vorlane {
namespace {

// The tally of counts, straight from its definition.
Tally tallyOf(const std::array<std::array<int, ListedCategories + 1>, 2>& count) {
    Tally t;
    for (int player = 0; player < 2; ++player) {
        t.fives[size_t(player)] = count[size_t(player)][FiveOnBoard];
        t.wins[size_t(player)]  = count[size_t(player)][WinningMove];
    }
    for (int c = 0; c <= ListedCategories; ++c)
        t.sum += CategoryWeight[size_t(c)] * (count[0][size_t(c)] - count[1][size_t(c)]);
    return t;
}

bool operator==(const Tally& a, const Tally& b) {
    return a.sum == b.sum && a.fives == b.fives && a.wins == b.wins;
}

TEST(Tally, WeightsAreTheEvaluationsOnly) {
    EXPECT_EQ(CategoryWeight[FiveOnBoard], 0);
    EXPECT_EQ(CategoryWeight[WinningMove], 0);
    EXPECT_EQ(CategoryWeight[WinningThreat], 384);
    EXPECT_EQ(CategoryWeight[DoubleOpenThree], 256);
    EXPECT_EQ(CategoryWeight[LoneMinor], 1);
    EXPECT_EQ(CategoryWeight[ClosedTwoOnly], 0);
    EXPECT_EQ(CategoryWeight[Unlisted], 0);
}

// Cells leaving and entering categories, as a leaf's stone moves them: the
// packed words summed and added to a base tally give the tally of the
// changed counts, whichever signs the fields take.
TEST(Tally, PackedChangesAddUpToTheChangedCounts) {
    std::mt19937 random(1234u);
    for (int round = 0; round < 2000; ++round) {
        std::array<std::array<int, ListedCategories + 1>, 2> count{};
        for (auto& row : count)
            for (int& n : row) n = int(random() % 40);
        const Tally base = tallyOf(count);
        int64_t packed   = 0;
        const int moves  = int(random() % 161);
        for (int i = 0; i < moves; ++i) {
            const int player = int(random() % 2);
            // Fives and winning moves come and go often enough to matter.
            const int from = int(random() % 3 == 0 ? random() % 2 : random() % 12);
            const int to   = int(random() % 3 == 0 ? random() % 2 : random() % 12);
            if (count[size_t(player)][size_t(from)] == 0) continue;
            --count[size_t(player)][size_t(from)];
            ++count[size_t(player)][size_t(to)];
            packed +=
                PackedCell[size_t(player)][size_t(to)] - PackedCell[size_t(player)][size_t(from)];
        }
        EXPECT_TRUE(base + packed == tallyOf(count)) << "round " << round;
    }
}

TEST(Tally, ExtremeChangesStayInTheirFields) {
    // 160 cells of one player all leaving, or all entering, one category.
    for (int player = 0; player < 2; ++player)
        for (int c : {FiveOnBoard, WinningMove, WinningThreat})
            for (int sign : {-1, 1}) {
                const int64_t packed = 160 * sign * PackedCell[size_t(player)][size_t(c)];
                Tally expected;
                expected.sum = 160 * sign * (player == 0 ? 1 : -1) * CategoryWeight[size_t(c)];
                if (c == FiveOnBoard) expected.fives[size_t(player)] = 160 * sign;
                if (c == WinningMove) expected.wins[size_t(player)] = 160 * sign;
                EXPECT_TRUE(Tally{} + packed == expected)
                    << "player " << player << ", category " << c << ", sign " << sign;
            }
}

} // namespace
} // namespace vorlane
