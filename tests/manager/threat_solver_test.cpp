// The threat solver on positions whose answers are known, and against a
// plain exhaustive search on small boards: what it proves must hold against
// every defence.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "manager/threat_solver.h"
#include "support/board_diagram.h"

namespace vorlane::manager {
namespace {

using test::Diagram;
using test::positionFrom;

// Zero can stand for "not checked" because no line that passes has length 0: lineEndsInFive
// rejects every line of even length, the empty one included.
constexpr int AnyLength = 0;

// One row of the table that KnownPositions runs. The rows are filled by position, so the order of
// the fields matters; a new field belongs at the end with a default value, or every row has to
// change.
struct Case {
    // Printed with each failed check, as the only mark of the row it came from.
    const char* what;
    Diagram diagram;
    // 0 takes five or more in a row as a win, 1 takes exactly five.
    int rule;
    int attacker; // 0: X, 1: O
    bool openThrees;
    ThreatVerdict verdict;
    // Counts all the attacker's stones in the line, the last one and forced blocks included. Where
    // lineLength is given too, the two fit together: 3 attacker moves with 2 replies between them
    // make a line of 5.
    int attackerMoves;               // of a ProvenWin
    // Empty accepts whatever move the solver picks, which suits rows where several moves win
    // equally fast.
    std::vector<Cell> firstMoves;    // the line's first move is one of them, if any
    std::vector<Cell> defenderFirst; // the defender's first reply is one of them, if any
    // In plies, both sides counted, so it is odd for a win.
    size_t lineLength;               // AnyLength: not checked
    // Most rows leave this out. A row sets it to cut the search short: with 3, a win that needs a
    // fourth move has to come back as Undecided, not as NoWin.
    int maxAttackerMoves = 12;
};

// Turns verdicts into words so that a failed comparison prints "NoWin" and not a bare number.
const char* verdictName(ThreatVerdict verdict) {
    switch (verdict) {
    case ThreatVerdict::ProvenWin:
        return "ProvenWin";
    case ThreatVerdict::NoWin:
        return "NoWin";
    case ThreatVerdict::Undecided:
        return "Undecided";
    }
    // Reached only by a value outside the three enumerators; the switch has no default, so a
    // compiler can warn when an enumerator is added without a name here.
    return "?";
}

// Plays the line on the position: every move on an empty cell, no five
// until the attacker's last move makes one.
::testing::AssertionResult lineEndsInFive(Position position, int attacker,
                                          const std::vector<Cell>& line) {
    // The position came in by value, so the stones set here leave the caller's copy as it was and
    // the same position can be solved or played on again.
    for (size_t i = 0; i < line.size(); ++i) {
        // The attacker has the even moves, the other player the odd ones: in a line of 5 the
        // attacker plays 0, 2 and 4.
        const int player = i % 2 == 0 ? attacker : 1 - attacker;
        if (!position.isEmpty(line[i]))
            return ::testing::AssertionFailure() << "move " << i << " on a taken cell";
        // Cells hold a state, 0 for empty and player + 1 for a stone, while players are numbered 0
        // and 1.
        position.setCell(line[i], player + 1);
        // Only the player who has just moved is asked, since a new stone can't complete the other
        // side's five.
        const bool five = position.listCount(player, FiveOnBoard) > 0;
        // Both directions are errors: a five before the last move means the line runs on after the
        // game is over, and no five at the last move means the line proves nothing. In a line of
        // 5, moves 0 to 3 must give false and move 4 true.
        if (five != (i + 1 == line.size()))
            return ::testing::AssertionFailure() << "five at move " << i << " of " << line.size();
    }
    // The loop alone would pass a line in which the defender makes the five, and also an empty
    // line; both have even length and stop here.
    if (line.size() % 2 == 0) return ::testing::AssertionFailure() << "the defender moves last";
    return ::testing::AssertionSuccess();
}

// Origin (5,5): diagram character c of row r is the cell (5 + c, 5 + r).
constexpr Cell at(int c, int r) {
    // For instance at(4, 2) is the cell (9, 7). The offset matches the 5, 5 that opens each
    // diagram in the table, so a diagram with another origin would need its own conversion.
    return makeCell(5 + c, 5 + r);
}

// The four-three shows how the expected numbers come about. X at (4,2) makes a four in the row,
// closed by O at (0,2), so O must answer at (5,2). X then extends the column from three to an open
// four at (4,1) or (4,5), O can block one end, and X makes five at the other: 3 moves of X, 5
// plies.
const std::vector<Case>& cases() {
    // The four-three of X: the row's four at (4,2), the column's three
    // through it.
    const std::vector<std::string> fourThree = {
        "..........", //
        "..........", //
        "OXXX......", //
        "....X.....", //
        "....X.....", //
        "..........", //
        "..........", //
    };
    // X's double open three at (4,2).
    const std::vector<std::string> doubleThree = {
        "..........", //
        "..........", //
        "..XX......", //
        "....X.....", //
        "....X.....", //
        "..........", //
        "..........", //
    };
    // As the four-three, but the row's five cell would make six.
    const std::vector<std::string> overlineFour = {
        "..........", //
        "..........", //
        "OXXX..X...", //
        "....X.....", //
        "....X.....", //
        "..........", //
        "..........", //
    };
    // Rows often come in pairs that differ in one thing, such as the rule, openThrees or a few
    // stones, so that the change of verdict can be put down to it. In the harmless counter-four, O
    // answers the double three by making a four at (13,10) or (14,10) and X has to block at the
    // other cell. That adds one move for each side, turning 3 moves and 5 plies into 4 and 7.
    static const std::vector<Case> table = {
        {"an open four is a win in one",
         {5, 5, {"........", "..XXXX..", "........", "..OOO..."}},
         0,
         0,
         false,
         ThreatVerdict::ProvenWin,
         1,
         {at(1, 1), at(6, 1)},
         {},
         1},
        {"a lone closed three's fours are all blocked",
         {5, 5, {"........", ".OXXX...", "........", "....O..."}},
         0,
         0,
         false,
         ThreatVerdict::NoWin,
         0,
         {},
         {},
         AnyLength},
        {"a four-three wins in three, the four blocked first",
         {5, 5, fourThree},
         0,
         0,
         false,
         ThreatVerdict::ProvenWin,
         3,
         {at(4, 2)},
         {at(5, 2)},
         5},
        {"the same under exact five",
         {5, 5, fourThree},
         1,
         0,
         false,
         ThreatVerdict::ProvenWin,
         3,
         {at(4, 2)},
         {at(5, 2)},
         5},
        {"a double open three needs threes",
         {5, 5, doubleThree},
         0,
         0,
         false,
         ThreatVerdict::NoWin,
         0,
         {},
         {},
         AnyLength},
        {"a double open three wins with threes",
         {5, 5, doubleThree},
         0,
         0,
         true,
         ThreatVerdict::ProvenWin,
         3,
         {at(4, 2)},
         {},
         5},
        {"a harmless counter-four is the longest defence",
         {5,
          5,
          {
              "..........",      //
              "..........",      //
              "..XX......",      //
              "....X.....",      //
              "....X.....",      //
              "..........",      //
              "..........",      //
              "..........",      //
              "..........",      //
              "..........",      //
              ".........XOOO..", //
          }},
         0,
         0,
         true,
         ThreatVerdict::ProvenWin,
         4,
         {at(4, 2)},
         {at(13, 10), at(14, 10)},
         7},
        // O's double three at (10,0); X's four at (4,7) also makes a three.
        {"a counter-four with a three refutes the double three",
         {5,
          5,
          {
              "........OO.....", //
              "..........O....", //
              "..........O....", //
              "...............", //
              "...............", //
              "...............", //
              "...............", //
              "OXXX...........", //
              "....X..........", //
              "....X..........", //
          }},
         0,
         1,
         true,
         ThreatVerdict::NoWin,
         0,
         {},
         {},
         AnyLength},
        {"the double three wins without the counter-four",
         {5,
          5,
          {
              "........OO.....", //
              "..........O....", //
              "..........O....", //
              "...............", //
              "...............", //
              "...............", //
              "...............", //
              "OXX............", //
              "...............", //
              "....X..........", //
          }},
         0,
         1,
         true,
         ThreatVerdict::ProvenWin,
         3,
         {at(10, 0)},
         {},
         AnyLength},
        {"after the double three, the defender's four-three wins",
         {5,
          5,
          {
              "........OOO....", //
              "..........O....", //
              "..........O....", //
              "...............", //
              "...............", //
              "...............", //
              "...............", //
              "OXXX...........", //
              "....X..........", //
              "....X..........", //
          }},
         0,
         0,
         false,
         ThreatVerdict::ProvenWin,
         3,
         {at(4, 7)},
         {at(5, 7)},
         5},
        // X's double three at (5,5); O's four at (8,5) closes its row. X
        // still wins, later, with the stones it has to play.
        {"a counter-four on the three's far side refutes it within three moves",
         {5,
          5,
          {
              "...............", //
              "........X......", //
              "........O......", //
              "........O......", //
              "........O......", //
              "......XX.......", //
              ".....X.........", //
              ".....X.........", //
          }},
         0,
         0,
         true,
         ThreatVerdict::Undecided,
         0,
         {},
         {},
         AnyLength,
         3},
        {"the double three wins without the defender's three",
         {5,
          5,
          {
              "...............", //
              "........X......", //
              "...............", //
              "...............", //
              "...............", //
              "......XX.......", //
              ".....X.........", //
              ".....X.........", //
          }},
         0,
         0,
         true,
         ThreatVerdict::ProvenWin,
         3,
         {at(5, 5)},
         {},
         AnyLength,
         3},
        {"an overline wins with five or more",
         {5, 5, {"OXXXX.X.", "........"}},
         0,
         0,
         false,
         ThreatVerdict::ProvenWin,
         1,
         {at(5, 0)},
         {},
         1},
        {"an overline is no five under exact five",
         {5, 5, {"OXXXX.X.", "........"}},
         1,
         0,
         false,
         ThreatVerdict::NoWin,
         0,
         {},
         {},
         AnyLength},
        {"the defender's overline must be blocked first with five or more",
         {5,
          5,
          {
              "..........", //
              "..........", //
              "OXXX......", //
              "....X.....", //
              "....X.....", //
              "..........", //
              "..........", //
              "..........", //
              "..........", //
              "XOOOO.O...", //
          }},
         0,
         0,
         false,
         ThreatVerdict::NoWin,
         0,
         {},
         {},
         AnyLength},
        {"the defender's overline is no threat under exact five",
         {5,
          5,
          {
              "..........", //
              "..........", //
              "OXXX......", //
              "....X.....", //
              "....X.....", //
              "..........", //
              "..........", //
              "..........", //
              "..........", //
              "XOOOO.O...", //
          }},
         1,
         0,
         false,
         ThreatVerdict::ProvenWin,
         3,
         {at(4, 2)},
         {at(5, 2)},
         5},
        {"a four into an overline wins with five or more",
         {5, 5, overlineFour},
         0,
         0,
         false,
         ThreatVerdict::ProvenWin,
         3,
         {at(4, 2)},
         {at(5, 2)},
         5},
        {"a four into an overline is no four under exact five",
         {5, 5, overlineFour},
         1,
         0,
         false,
         ThreatVerdict::NoWin,
         0,
         {},
         {},
         AnyLength},
    };
    return table;
}

// The verdict is compared for every row; the moves and the line are looked at only when a win is
// both expected and found.
TEST(ThreatSolver, KnownPositions) {
    // One solver serves all rows, though they differ in position, rule and attacker, so the
    // answers must not depend on what was solved before.
    ThreatSolver solver;
    for (const Case& c : cases()) {
        const Position position = positionFrom(c.diagram, c.rule);
        ThreatQuery query;
        query.attacker            = c.attacker;
        query.openThrees          = c.openThrees;
        query.maxAttackerMoves    = c.maxAttackerMoves;
        const ThreatResult result = solver.solve(position, query);
        // One side is made a std::string so that the characters are compared; two const char
        // pointers would be compared as addresses.
        EXPECT_EQ(verdictName(result.verdict), std::string(verdictName(c.verdict))) << c.what;
        // A wrong verdict has been reported by now. Going on would index a line that only a proven
        // win is expected to have.
        if (result.verdict != ThreatVerdict::ProvenWin || c.verdict != ThreatVerdict::ProvenWin)
            continue;
        EXPECT_EQ(result.attackerMoves, c.attackerMoves) << c.what;
        EXPECT_TRUE(lineEndsInFive(position, c.attacker, result.line)) << c.what;
        // The length is checked apart from attackerMoves, so that a line which stops short of, or
        // runs past, the claimed number of moves shows up.
        if (c.lineLength != AnyLength) {
            EXPECT_EQ(result.line.size(), c.lineLength) << c.what;
        }
        // An empty list means the row makes no demand, so it must count as a match and not as
        // "none of these".
        const auto oneOf = [](const std::vector<Cell>& cells, Cell cell) {
            return cells.empty() || std::find(cells.begin(), cells.end(), cell) != cells.end();
        };
        EXPECT_TRUE(oneOf(c.firstMoves, result.line[0]))
            << c.what << ": first move " << cellX(result.line[0]) << "," << cellY(result.line[0]);
        // A win in one is a line of a single move, with no reply to look at.
        if (result.line.size() > 1) {
            EXPECT_TRUE(oneOf(c.defenderFirst, result.line[1]))
                << c.what << ": reply " << cellX(result.line[1]) << "," << cellY(result.line[1]);
        }
    }
}

// The shape is the table's four-three with the colours swapped: white's three at (6,7) to (8,7)
// closed by black at (5,7), and white's column stones at (9,8) and (9,9). The solver is asked
// about the attacker named in the query, not about the side whose turn it is.
TEST(ThreatSolver, SolvesAGameForEitherPlayer) {
    // White's four-three at (9,7), black's stones in the corners but one;
    // black to move, so white's win is what white threatens.
    const std::vector<Stone> game = {{5, 7, 0}, {6, 7, 1},  {0, 0, 0}, {7, 7, 1},   {19, 0, 0},
                                     {8, 7, 1}, {0, 19, 0}, {9, 8, 1}, {19, 19, 0}, {9, 9, 1}};
    for (const int rule : {0, 1}) {
        const Position position = threatPosition(game, rule);
        ThreatSolver solver;
        ThreatQuery query;
        query.attacker            = 1;
        const ThreatResult threat = solver.solve(position, query);
        // An assertion that ends the test, because the next check reads the first move of a line
        // that exists only for a proven win.
        ASSERT_EQ(threat.verdict, ThreatVerdict::ProvenWin) << "rule " << rule;
        EXPECT_EQ(threat.line[0], makeCell(9, 7)) << "rule " << rule;
        // Black's five stones are too far apart for any two to share a five, so black has no fours
        // to play.
        query.attacker = 0;
        EXPECT_EQ(solver.solve(position, query).verdict, ThreatVerdict::NoWin) << "rule " << rule;
    }
}

// From the engine's own game at depth 8, which scored this position lost
// for the side to move (X): X wins by five fours, the first of which, at
// (8,10), also makes a three, a four the engine does not offer a side
// facing a threat.
TEST(ThreatSolver, WinsWhereTheEngineSawALoss) {
    const char* const stones =
        "10,11,2 9,11,1 8,9,2 9,10,1 7,9,2 9,9,1 9,12,2 11,10,1 10,10,2 9,8,1 9,7,2 10,9,1 "
        "8,7,2 11,8,1 8,11,2 8,8,1 10,8,2 11,9,1 11,7,2 11,12,1 11,11,2 10,7,1 12,9,2 12,11,1 "
        "13,12,2 10,13,1 13,10,2 13,13,1 12,13,2 11,14,1 8,15,2 12,14,1 8,12,2 8,13,1 7,12,2 "
        "6,12,1 6,9,2 7,10,1 5,9,2 4,9,1 6,10,2 7,11,1 5,7,2 6,7,1 5,10,2";
    // Each entry is x, y and a state of 1 or 2, and the state less one is the player. The last
    // stone has state 2, which leaves player 0 to move, the attacker asked about below.
    std::vector<Stone> game;
    std::istringstream in(stones);
    int x, y, state;
    // Takes up the separators. Reading with >> skips the blanks between entries, and the loop ends
    // when no further x can be read.
    char comma;
    while (in >> x >> comma >> y >> comma >> state) game.push_back({x, y, state - 1});
    const Position position = threatPosition(game, 0);
    ThreatSolver solver;
    ThreatQuery query;
    query.attacker            = 0;
    const ThreatResult result = solver.solve(position, query);
    ASSERT_EQ(result.verdict, ThreatVerdict::ProvenWin);
    EXPECT_EQ(result.attackerMoves, 5);
    EXPECT_EQ(result.line[0], makeCell(8, 10));
    // The move count and the first move could be right in a broken line, so the line is also
    // played out to its five.
    EXPECT_TRUE(lineEndsInFive(position, 0, result.line));
}

// An unfinished search must not be passed off as a proof that there is no win. X has a double open
// three at (4,1), the shape the table proves as a win in three, so NoWin would be plainly false
// here.
TEST(ThreatSolver, SaysUndecidedWhenTheBudgetRunsOut) {
    const Position position = positionFrom({5,
                                            5,
                                            {
                                                "..........", //
                                                "..XX......", //
                                                "....X.....", //
                                                "....X.....", //
                                            }},
                                           0);
    ThreatSolver solver;
    ThreatQuery query;
    query.openThrees = true;
    query.maxNodes   = 3;
    EXPECT_EQ(solver.solve(position, query).verdict, ThreatVerdict::Undecided);
    // Zero lifts the node limit, so that this time the move bound is what stops the search: 2
    // moves, one fewer than the win needs.
    query.maxNodes             = 0;
    query.maxAttackerMoves     = 2;
    const ThreatResult bounded = solver.solve(position, query);
    EXPECT_EQ(bounded.verdict, ThreatVerdict::Undecided);
    // Tells a search cut off by its move bound, where a larger bound may help, from one that ran
    // out of nodes or time.
    EXPECT_TRUE(bounded.boundReached);
}

TEST(ThreatSolver, SaysUndecidedWhenTheTimeRunsOut) {
    // A middle game in which the solver spends some 200,000 nodes on what
    // the side not to move threatens before its move bound stops it: far
    // more than it places before it first reads the clock.
    const std::vector<Stone> game = {{10, 7, 1}, {7, 12, 0}, {10, 9, 1}, {10, 10, 0}, {12, 7, 1},
                                     {13, 6, 0}, {13, 7, 1}, {11, 7, 0}, {12, 6, 1},  {12, 5, 0},
                                     {11, 4, 1}, {11, 5, 0}, {13, 5, 1}, {10, 6, 0},  {13, 9, 1},
                                     {12, 9, 0}, {9, 5, 1},  {13, 3, 0}, {12, 4, 1},  {14, 6, 0},
                                     {9, 4, 1},  {10, 4, 0}, {10, 5, 1}, {11, 6, 0}};
    ThreatSolver solver;
    ThreatQuery query;
    query.attacker            = 0;
    query.openThrees          = true;
    // With no node limit, the time limit of one microsecond is left to end the search before the
    // move bound does.
    query.maxNodes            = 0;
    query.maxMicros           = 1;
    const ThreatResult result = solver.solve(threatPosition(game, 0), query);
    EXPECT_EQ(result.verdict, ThreatVerdict::Undecided);
    // The verdict alone would not show that the clock was obeyed, since running into the move
    // bound gives Undecided as well. The flag staying false does.
    EXPECT_FALSE(result.boundReached);
}

// A small board of plain cells and an exhaustive search on it, sharing
// nothing with the engine but the rule.
struct SmallBoard {
    int side, rule;
    // One entry per cell at index x * side + y. The states are the same as in Position, so a
    // player's stones are player + 1.
    std::vector<int> cells; // 0 empty, 1, 2

    // Does no range check: with side 9, (0, 9) would quietly read the cell (1, 0). Callers with
    // computed coordinates ask inside() first.
    int& at(int x, int y) { return cells[size_t(x * side + y)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < side && y < side; }

    // Whether a stone of `state` on the empty cell (x, y) makes a five.
    bool makesFive(int x, int y, int state) {
        // Four directions are enough because each is followed both ways from the cell.
        static constexpr int dx[4] = {0, 1, 1, 1}, dy[4] = {1, 0, -1, 1};
        for (int d = 0; d < 4; ++d) {
            // Starts at 1 for the stone about to be placed. The cell itself is never read, so it
            // needn't hold the stone yet.
            int run = 1;
            for (int s = -1; s <= 1; s += 2)
                for (int k = 1; inside(x + s * k * dx[d], y + s * k * dy[d]) &&
                                at(x + s * k * dx[d], y + s * k * dy[d]) == state;
                     ++k)
                    ++run;
            // With stones at 1 to 4 and 6 in a row, a stone at 5 gives a run of 6: a five under
            // rule 0, not under rule 1. A run that is too long in one direction doesn't spoil an
            // exact five in another.
            if (rule == 0 ? run >= 5 : run == 5) return true;
        }
        return false;
    }
    // Looks for an empty cell where `state` could complete a five with its next stone, not for a
    // five already standing on the board.
    bool hasFive(int state) {
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                if (at(x, y) == 0 && makesFive(x, y, state)) return true;
        return false;
    }
    // Whether `state`, to move, makes a five within `plies` plies whatever
    // the other side plays; `first` is tried first.
    bool wins(int state, int plies, int first = -1) {
        if (plies < 1) return false;
        if (hasFive(state)) return true;
        // A win that isn't immediate takes at least a move, a reply and the five, so with 1 or 2
        // plies left there is nothing more to try.
        if (plies < 3) return false;
        const int other = 3 - state;
        std::vector<int> order;
        // Only saves time: the search stops at the first winning move, so starting with the
        // solver's own move confirms a true proof early. The other cells still follow, so the
        // result is the same without it.
        if (first >= 0) order.push_back(first);
        for (int i = 0; i < side * side; ++i)
            if (i != first) order.push_back(i);
        for (const int i : order) {
            if (cells[size_t(i)] != 0) continue;
            cells[size_t(i)] = state;
            // If the other side can complete a five now, it does so before `state` moves again.
            // The move has failed and no reply needs trying.
            bool all         = !hasFive(other);
            for (int j = 0; all && j < side * side; ++j) {
                if (cells[size_t(j)] != 0) continue;
                cells[size_t(j)] = other;
                all              = wins(state, plies - 2);
                cells[size_t(j)] = 0;
            }
            // Taken back before the return below, so that a successful search leaves no stone
            // behind either.
            cells[size_t(i)] = 0;
            if (all) return true;
        }
        return false;
    }
};

// What a run of random positions found.
struct ExhaustiveCounts {
    // `proofs` counts queries and not positions, so one position can add two, one with fours alone
    // and one with threes. In a passing run `agreed` equals `proofs` and `shortFound` equals
    // `shortWins`.
    int checked = 0, proofs = 0, agreed = 0, shortWins = 0, shortFound = 0;
    // Indexed directly by the number of attacker moves, so the search depth may not exceed 4.
    // Entry 0 stays unused, as a win takes at least one move.
    std::array<int, 5> threeProofs{}; // with threes, by attacker moves
};

// Random positions on a small board, stones kept off its edge so that they
// meet: every proof of the solver, with fours alone and with threes, is a
// win of the exhaustive search to the same depth; and every win in three
// plies of the exhaustive search (a double four) the solver finds.
ExhaustiveCounts checkAgainstExhaustive(int side, int positions, int depth, int fewestStones,
                                        int moreStones, uint32_t seed) {
    // The generator's output is fixed by the C++ standard, while that of the library's
    // distributions is not. Taking remainders of raw draws therefore gives the same positions on
    // every platform, which the counts demanded by the tests rely on.
    std::mt19937 random(seed);
    ThreatSolver solver;
    ExhaustiveCounts counts;
    for (int n = 0; n < positions; ++n) {
        // Even positions are played under five or more, odd ones under exact five.
        const int rule = n % 2;
        Position position(makeTableGen(side, rule), test::sharedKeys());
        SmallBoard board{side, rule, std::vector<int>(size_t(side * side), 0)};
        // From fewestStones to fewestStones + moreStones - 1; 8 and 20 give 8 to 27. The upper end
        // must stay below the number of inner cells, (side - 2) squared, or the search for a free
        // cell below would never end.
        const int stones = fewestStones + int(random() % uint32_t(moreStones));
        bool finished    = false;
        for (int s = 0; s < stones && !finished; ++s) {
            const int state = s % 2 + 1;
            int x, y;
            do {
                // From 1 to side - 2, which leaves out the edge. The two draws stand in separate
                // statements, so their order is fixed.
                x = 1 + int(random() % uint32_t(side - 2));
                y = 1 + int(random() % uint32_t(side - 2));
            } while (board.at(x, y) != 0);
            // Under the position's own rule. The stone is still placed on both boards, but the
            // loop ends and the position is dropped.
            finished       = board.makesFive(x, y, state);
            board.at(x, y) = state;
            position.setCell(makeCell(x, y), state);
        }
        if (finished) continue;
        // State 1 starts and the states alternate, so after an even number of stones player 0 is
        // to move, after an odd number player 1.
        const int attacker = stones % 2;
        ++counts.checked;
        for (const bool threes : {false, true}) {
            ThreatQuery query;
            query.attacker            = attacker;
            query.openThrees          = threes;
            query.maxAttackerMoves    = depth;
            const ThreatResult result = solver.solve(position, query);
            if (result.verdict != ThreatVerdict::ProvenWin) continue;
            ++counts.proofs;
            if (threes) ++counts.threeProofs[size_t(result.attackerMoves)];
            const Cell first = result.line[0];
            // A win in n attacker moves has n - 1 replies between them, hence 2n - 1 plies: 3
            // moves are 5 plies. The first move is turned into the small board's own index, which
            // differs from the solver's cell number.
            const bool holds = board.wins(attacker + 1, 2 * result.attackerMoves - 1,
                                          cellX(first) * side + cellY(first));
            counts.agreed += holds;
            EXPECT_TRUE(holds) << "position " << n << " rule " << rule << " threes " << threes
                               << ": proof in " << result.attackerMoves << " moves, first "
                               << cellX(first) << "," << cellY(first);
        }
        // The opposite direction: here the exhaustive search leads and the solver has to follow.
        // Three plies are two attacker moves, hence the bound of 2 in the query, and an immediate
        // five counts as well.
        if (board.wins(attacker + 1, 3)) {
            ++counts.shortWins;
            ThreatQuery query;
            query.attacker         = attacker;
            query.maxAttackerMoves = 2;
            const bool found = solver.solve(position, query).verdict == ThreatVerdict::ProvenWin;
            counts.shortFound += found;
            EXPECT_TRUE(found) << "position " << n << " rule " << rule << ": a win in three plies";
        }
    }
    std::printf("%dx%d to %d plies: positions %d, proofs %d, agreed %d, wins in three plies %d, "
                "found %d; with threes, proofs in 1..4 moves: %d %d %d %d\n",
                side, side, 2 * depth - 1, counts.checked, counts.proofs, counts.agreed,
                counts.shortWins, counts.shortFound, counts.threeProofs[1], counts.threeProofs[2],
                counts.threeProofs[3], counts.threeProofs[4]);
    return counts;
}

// Depth 3 in attacker moves is the five plies of the name.
TEST(ThreatSolver, AgreesWithExhaustiveSearchOn9x9ToFivePlies) {
    const ExhaustiveCounts counts = checkAgainstExhaustive(9, 2000, 3, 8, 20, 20270102);
    // Agreement is tested only where the solver proves something, so a solver that proved nothing
    // longer would pass. This makes sure that enough three-move wins were really compared.
    EXPECT_GT(counts.threeProofs[3], 50);
}

// Deeper, where a line of fours found with the defender passing has blocks
// that the defender may take first.
TEST(ThreatSolver, AgreesWithExhaustiveSearchOn7x7ToSevenPlies) {
    // Four attacker moves are seven plies; the smaller board keeps the exhaustive search
    // affordable. It holds 6 to 19 stones on 25 inner cells.
    const ExhaustiveCounts counts = checkAgainstExhaustive(7, 3000, 4, 6, 14, 20270101);
    // Four-move proofs are the ones this run adds, so their number is what shows that the extra
    // depth was used.
    EXPECT_GT(counts.threeProofs[4], 30);
}

} // namespace
} // namespace vorlane::manager
