// The referee: which last stones win under each rule, on every line
// direction and at the edges, and when the board is full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/referee.h"

namespace vorlane::manager {
namespace {

// A diagram's rows are y = atY, atY + 1, ...; its columns x = atX, ...
// 'X' is a black stone, 'O' a white one, '*' the black stone played last.
struct Case {
    const char* name;
    int rule, atX, atY;
    std::vector<const char*> rows;
    int runLength; // 0: the last stone wins nothing
};

Referee refereeOf(const Case& c) {
    Referee referee;
    int lastX = -1, lastY = -1;
    for (size_t r = 0; r < c.rows.size(); ++r)
        for (size_t i = 0; c.rows[r][i]; ++i) {
            const int x = c.atX + int(i), y = c.atY + int(r);
            if (c.rows[r][i] == 'X') referee.place(x, y, 0);
            if (c.rows[r][i] == 'O') referee.place(x, y, 1);
            if (c.rows[r][i] == '*') lastX = x, lastY = y;
        }
    referee.place(lastX, lastY, 0);
    return referee;
}

TEST(Referee, JudgesTheLastStone) {
    const Case cases[] = {
        {"row", 0, 3, 4, {"XXXX*"}, 5},
        {"row, last stone inside", 0, 3, 4, {"XX*XX"}, 5},
        {"column", 0, 7, 2, {"X", "X", "*", "X", "X"}, 5},
        {"diagonal", 0, 5, 5, {"X....", ".X...", "..*..", "...X.", "....X"}, 5},
        {"anti-diagonal", 0, 5, 5, {"....X", "...X.", "..*..", ".X...", "X...."}, 5},
        {"top-left corner, row", 0, 0, 0, {"*XXXX"}, 5},
        {"bottom edge to the corner", 0, 15, 19, {"XXXX*"}, 5},
        {"right edge to the corner", 0, 19, 15, {"X", "X", "X", "X", "*"}, 5},
        {"corner to corner diagonal end",
         0,
         15,
         15,
         {"X....", ".X...", "..X..", "...X.", "....*"},
         5},
        {"four", 0, 3, 4, {"XXX*"}, 0},
        {"gap", 0, 3, 4, {"XX*.XX"}, 0},
        {"blocked by white", 0, 3, 4, {"XX*OXX"}, 0},
        {"white's five is not black's", 0, 3, 4, {"OOOO*"}, 0},
        {"four across two lines", 0, 3, 4, {"XX*", "..X", "..X"}, 0},
        {"overline, rule 0", 0, 3, 4, {"XXX*XX"}, 6},
        {"overline, rule 1", 1, 3, 4, {"XXX*XX"}, 0},
        {"seven, rule 1", 1, 3, 4, {"XXX*XXX"}, 0},
        {"five, rule 1", 1, 3, 4, {"XXX*X"}, 5},
        {"five beside an overline, rule 1",
         1,
         3,
         4,
         {"XXX*XX", "...X..", "...X..", "...X..", "...X.."},
         5},
        // The overline in the line looked at first, the five in each other one.
        {"five in the row beside a column overline, rule 1",
         1,
         3,
         4,
         {"..X..", "..X..", "XX*XX", "..X..", "..X..", "..X.."},
         5},
        {"five on the diagonal beside a column overline, rule 1",
         1,
         3,
         4,
         {"X.X...", ".XX...", "..*...", "..XX..", "..X.X.", "..X..."},
         5},
        {"five on the anti-diagonal beside a column overline, rule 1",
         1,
         3,
         4,
         {"..X.X.", "..XX..", "..*...", ".XX...", "X.X...", "..X..."},
         5},
    };
    for (const Case& c : cases) {
        const Referee referee = refereeOf(c);
        const auto run        = referee.winningRun(c.rule);
        EXPECT_EQ(run ? run->length : 0, c.runLength) << c.name;
        EXPECT_EQ(referee.lastMoveWins(c.rule), c.runLength > 0) << c.name;
        if (!run) continue;
        // The run lies on black stones and the last stone is one of them.
        bool throughLast = false;
        for (int i = 0; i < run->length; ++i) {
            const int x = run->x + i * run->dx, y = run->y + i * run->dy;
            EXPECT_EQ(referee.at(x, y), 0) << c.name;
            throughLast |= x == referee.moves().back().x && y == referee.moves().back().y;
        }
        EXPECT_TRUE(throughLast) << c.name;
    }
}

TEST(Referee, FullBoardWithoutFiveIsFull) {
    // Runs of at most two stones in every direction.
    Referee referee;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y) {
            EXPECT_FALSE(referee.full());
            referee.place(x, y, (x / 2 + y) % 2);
            EXPECT_FALSE(referee.lastMoveWins(0)) << x << "," << y;
        }
    EXPECT_TRUE(referee.full());
}

TEST(Referee, FreeCellsAndTakeBack) {
    Referee referee;
    EXPECT_TRUE(referee.isFree(0, 0));
    EXPECT_TRUE(referee.isFree(19, 19));
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {20, 0}, {0, 20}})
        EXPECT_FALSE(referee.isFree(x, y)) << x << "," << y;
    referee.place(4, 5, 0);
    referee.place(6, 7, 1);
    EXPECT_FALSE(referee.isFree(6, 7));
    EXPECT_EQ(referee.toMove(), 0);
    referee.takeBack();
    EXPECT_TRUE(referee.isFree(6, 7));
    EXPECT_EQ(referee.at(4, 5), 0);
    EXPECT_EQ(referee.toMove(), 1);
    ASSERT_EQ(referee.moves().size(), 1u);
}

} // namespace
} // namespace vorlane::manager
