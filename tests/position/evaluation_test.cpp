/*
 * Checks Position::score() on small boards drawn as text, where X is the engine, player 0, and O
 * the opponent, player 1; a positive score favours the engine. positionFrom() turns a diagram, a
 * rule and the side to move into a Position, and the tests read its score and, where winning cells
 * matter, its threat list counts. Decided boards must give plus or minus DecisiveScore, undecided
 * ones an exact smaller score. Where there is neither a five nor a winning cell, the score must
 * not depend on whose turn it is.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "position/position.h"
#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

using test::Diagram;
using test::positionFrom;

// The diagram with the colours of the stones swapped.
Diagram swapped(Diagram d) {
    // Each character is changed once. Replacing X by O and then O by X over a whole row would
    // leave only X.
    for (std::string& row : d.rows)
        for (char& c : row) c = c == 'X' ? 'O' : c == 'O' ? 'X' : c;
    return d;
}

TEST(Evaluation, EmptyBoardScoresZero) {
    Position p = test::emptyPosition();
    EXPECT_EQ(p.score(), 0);
    p.setCell(makeCell(3, 3), 1);
    EXPECT_EQ(p.setCell(makeCell(3, 3), 0), 0);
}

TEST(Evaluation, OneStoneScoresItsTwentyFourMinors) {
    for (int rule : {0, 1}) {
        EXPECT_EQ(positionFrom({10, 10, {"X"}}, rule).score(), 24) << "rule " << rule;
        EXPECT_EQ(positionFrom({10, 10, {"O"}}, rule).score(), -24) << "rule " << rule;
    }
}

// Decided positions, in the order the tests apply: a five on the board
// (the engine's first), then the side to move's winning cell, then two
// winning cells of the other side.
TEST(Evaluation, DecidedPositions) {
    struct Case {
        const char* name;
        Diagram diagram;
        int rule, toMove;
        int32_t score;
    };
    constexpr int32_t D = DecisiveScore;
    // The order of the tests shows where both sides have something. With OXXXX. against .OOOO. and
    // the engine to move, its one winning cell ends the game first, so the score is D. Without
    // that cell the engine can fill just one of the two ends of .OOOO., so the score is -D. In
    // OO.OO.OO either gap completes a five, so it counts like an open four.
    const Case cases[]  = {
         {"both fives, opponent to move", {5, 5, {"XXXXX", ".....", "OOOOO"}}, 0, 1, D},
         {"both fives, engine to move", {5, 5, {"XXXXX", ".....", "OOOOO"}}, 0, 0, D},
         {"engine five, opponent to move with an open four",
          {5, 5, {"XXXXX", "......", ".OOOO."}},
          0,
          1,
          D},
         {"opponent five, engine to move", {5, 5, {"OOOOO", "..XX."}}, 0, 0, -D},
         {"opponent five, opponent to move", {5, 5, {"OOOOO", "..XX."}}, 0, 1, -D},
         {"opponent five, engine to move with a four",
          {5, 5, {"OOOOO", "......", "OXXXX."}},
          0,
          0,
          -D},
         {"exact five under rule 1", {5, 5, {"OXXXXXO", ".O.O.O."}}, 1, 1, D},
         {"six under rule 0", {5, 5, {"XXXXXX", ".O.O.O"}}, 0, 1, D},
         {"engine to move, one winning cell", {5, 5, {"OXXXX.", "O.O..."}}, 0, 0, D},
         {"opponent to move, one winning cell", {5, 5, {"XOOOO.", "X.X..."}}, 0, 1, -D},
         {"engine to move, its one winning cell against two",
          {5, 5, {"OXXXX.", "......", ".OOOO."}},
          0,
          0,
          D},
         {"opponent to move, its one winning cell against two",
          {5, 5, {"XOOOO.", "......", ".XXXX."}},
          0,
          1,
          -D},
         {"engine to move, opponent's open four", {5, 5, {".OOOO.", "X.X.X."}}, 0, 0, -D},
         {"opponent to move, engine's open four", {5, 5, {".XXXX.", "O.O.O."}}, 0, 1, D},
         {"engine to move, opponent's split fours", {5, 5, {"OO.OO.OO", "X.X.X..."}}, 0, 0, -D},
         {"engine to move, cell making six under rule 0", {5, 5, {"OXXX.XX", "O.O.O.."}}, 0, 0, D},
    };
    for (const Case& c : cases) {
        const Position p = positionFrom(c.diagram, c.rule, c.toMove);
        // The side to move follows from the first stone and the stone count, and it decides which
        // test applies; a board with the wrong side must not be scored.
        ASSERT_EQ(p.sideToMove(), c.toMove) << c.name;
        EXPECT_EQ(p.score(), c.score) << c.name << "\n" << test::boardText(p);
    }
}

// Positions that no test decides score by their threat counts alone, below
// the decisive scores; a lone winning cell of the side not to move is no
// decision. The scores are the engine's as it plays, so that a change of
// the weights shows here; a colour swap negates them.
TEST(Evaluation, UndecidedPositions) {
    struct Case {
        const char* name;
        Diagram diagram;
        int rule, toMove;
        int winningCells0, winningCells1; // preconditions
        int32_t score;
    };
    // The first two cases are each other's colour swap, hence 55 and -55: the side to move can
    // still block the one winning cell. Under rule 1 a six is no five and a cell that completes a
    // six is no winning cell, so both counts are 0.
    const Case cases[] = {
        {"engine to move, opponent's one winning cell",
         {5, 5, {"XOOOO.", "X.X..."}},
         0,
         0,
         0,
         1,
         55},
        {"opponent to move, engine's one winning cell",
         {5, 5, {"OXXXX.", "O.O..."}},
         0,
         1,
         1,
         0,
         -55},
        {"six under rule 1", {5, 5, {"XXXXXX", ".O.O.O"}}, 1, 1, 0, 0, 28},
        {"cell making six under rule 1", {5, 5, {"OXXX.XX", "O.O.O.."}}, 1, 0, 0, 0, -66},
        {"open three each", {5, 5, {".XXX..", "......", "..OOO."}}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Position p = positionFrom(c.diagram, c.rule, c.toMove);
        ASSERT_EQ(p.sideToMove(), c.toMove) << c.name;
        ASSERT_EQ(p.listCount(0, WinningMove), c.winningCells0) << c.name;
        ASSERT_EQ(p.listCount(1, WinningMove), c.winningCells1) << c.name;
        EXPECT_EQ(p.score(), c.score) << c.name;
        EXPECT_LT(std::abs(p.score()), DecisiveScore) << c.name;
        EXPECT_EQ(positionFrom(swapped(c.diagram), c.rule, 1 - c.toMove).score(), -c.score)
            << c.name << ", colours swapped";
    }
}

// Without a winning cell anywhere, whose turn it is does not matter.
TEST(Evaluation, SideToMoveChangesNothingElse) {
    std::mt19937 random(4242u);
    int compared = 0;
    for (int round = 0; round < 300 && compared < 60; ++round) {
        Diagram d{6, 6, std::vector<std::string>(8, std::string(8, '.'))};
        // Draws 4 to 17 stones; two may fall on one cell, so the board can hold fewer. The fixed
        // seed repeats the same boards in each run.
        const int stones = 4 + int(random() % 14);
        for (int i = 0; i < stones; ++i) d.rows[random() % 8][random() % 8] = "XO"[random() % 2];
        const std::vector<test::Stone> parsed = test::parseDiagram(d);
        bool both                             = false;
        // With stones of one colour the first player is fixed, and with it the side to move for
        // that count; having either side to move needs both colours.
        for (const auto& s : parsed) both |= s.state != parsed[0].state;
        if (!both) continue;
        for (int rule : {0, 1}) {
            const Position engine   = positionFrom(d, rule, 0);
            const Position opponent = positionFrom(d, rule, 1);
            ASSERT_EQ(engine.sideToMove(), 0);
            ASSERT_EQ(opponent.sideToMove(), 1);
            const bool winning =
                engine.listCount(0, FiveOnBoard) + engine.listCount(1, FiveOnBoard) +
                    engine.listCount(0, WinningMove) + engine.listCount(1, WinningMove) >
                0;
            if (winning) continue;
            ++compared;
            EXPECT_EQ(engine.score(), opponent.score()) << test::boardText(engine);
        }
    }
    // Boards with a five or a winning cell are skipped, so this guards against a test that passes
    // by comparing next to nothing.
    EXPECT_GE(compared, 30) << "too few positions without a winning cell";
}

} // namespace
} // namespace vorlane
