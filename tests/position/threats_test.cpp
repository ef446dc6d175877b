/*
 * Checks how stones on the board become a line code per player and direction, how the codes give
 * each cell a category, and how categories feed ordered lists of cells. Small fixed boards pin
 * down single shapes; seeded random games then check the bookkeeping and list order after every
 * change. The later tests copy a position, drive one copy with plain setCell and the other with
 * placeAndRemove or with place and takeBack, and demand equal results down to list order.
 * Throughout, rule 0 accepts five or more in a row and rule 1 exactly five, and board state 1 or 2
 * belongs to player 0 or 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "position/position.h"
#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

using test::Diagram;
using test::listCells;
using test::positionFrom;
using test::sortedCells;

// Each cell holds eight codes, four directions for player 0 and then four for player 1, so player
// 1 in direction 2 reads index 1 * 4 + 2 = 6. Direction 0 runs along y, 1 along x, 2 with x rising
// and y falling, 3 with both rising.
int code(const Position& p, int x, int y, int player, int direction) {
    return p.codes(size_t(makeCell(x, y)))[size_t(player * 4 + direction)];
}

// Reads the category from the cell's own list entry, without walking a list; a cell that is in no
// list of the player answers Unlisted.
int category(const Position& p, int x, int y, int player) {
    return p.listEntry(size_t(makeCell(x, y)), size_t(player)).category;
}

// Lists that must be empty: every list except the ones named.
void expectOtherListsEmpty(const Position& p, std::vector<std::pair<int, int>> allowed,
                           const std::string& name) {
    for (int player = 0; player < 2; ++player)
        for (int c = 0; c < ListedCategories; ++c)
            if (std::find(allowed.begin(), allowed.end(), std::pair{player, c}) == allowed.end()) {
                // EXPECT lets the loop run on, so one failure reports each list that is wrongly
                // filled.
                EXPECT_EQ(p.listCount(player, c), 0)
                    << name << ": list of player " << player << ", category " << c;
            }
}

// ---- classification ---------------------------------------------------------

TEST(Classify, FirstMatchingRowWins) {
    struct Case {
        const char* name;
        CellCodes codes; // player 0's four directions, rest unused
        int rule0, rule1;
    };
    // The order of the rows decides when several match. {OpenFour, Five} is a WinningMove because
    // the five is tested before the open four. {Overline, Four} wins under rule 0, but under rule
    // 1 the overline counts for nothing and the remaining four makes it LoneFour.
    const Case cases[] = {
        {"nothing", {None, None, None, None}, Unlisted, Unlisted},
        {"own stone", {Stone, Stone, Stone, Stone}, Unlisted, Unlisted},
        {"five stone", {Stone, FiveStone, Stone, Stone}, FiveOnBoard, FiveOnBoard},
        {"overline stone", {Stone, Stone, OverlineStone, Stone}, FiveOnBoard, Unlisted},
        {"five beats open four", {OpenFour, Five, None, None}, WinningMove, WinningMove},
        {"overline cell", {Overline, None, None, None}, WinningMove, Unlisted},
        {"overline cell with a four", {Overline, Four, None, None}, WinningMove, LoneFour},
        {"open four", {OpenFour, None, None, None}, WinningThreat, WinningThreat},
        {"double four", {Four, None, Four, None}, WinningThreat, WinningThreat},
        {"four and open three", {OpenThree, Four, None, None}, WinningThreat, WinningThreat},
        {"four and closed three", {ClosedThree, None, Four, None}, FourAndMinor, FourAndMinor},
        {"four and open two", {Four, OpenTwo, None, None}, FourAndMinor, FourAndMinor},
        {"four and closed two", {Four, ClosedTwo, None, None}, LoneFour, LoneFour},
        {"double open three", {OpenThree, None, None, OpenThree}, DoubleOpenThree, DoubleOpenThree},
        {"open three and open two",
         {OpenThree, OpenTwo, None, None},
         OpenThreeAndMinor,
         OpenThreeAndMinor},
        {"open three", {ClosedTwo, OpenThree, ClosedTwo, None}, LoneOpenThree, LoneOpenThree},
        {"two minors", {ClosedThree, OpenTwo, None, None}, DoubleMinor, DoubleMinor},
        {"one minor", {None, None, None, OpenTwo}, LoneMinor, LoneMinor},
        {"closed twos", {ClosedTwo, None, ClosedTwo, None}, ClosedTwoOnly, ClosedTwoOnly},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify(c.codes.data(), 0), c.rule0) << c.name << ", rule 0";
        EXPECT_EQ(classify(c.codes.data(), 1), c.rule1) << c.name << ", rule 1";
    }
}

// ---- examples on the board --------------------------------------------------

TEST(Threats, EmptyBoardHasNoCodesAndNoLists) {
    for (int rule : {0, 1}) {
        const Position p = test::emptyPosition(rule);
        // ASSERT stops at the first wrong code; otherwise one broken table could report up to 400
        // * 8 = 3200 failures per rule.
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                for (int i = 0; i < 8; ++i)
                    ASSERT_EQ(p.codes(size_t(makeCell(x, y)))[size_t(i)], 0);
        expectOtherListsEmpty(p, {}, "empty board");
    }
}

// A cell at distance d from the stone shares 5 - d windows of five with it. At distance 3 two
// windows remain and the code is OpenTwo; at distance 4 just one remains and it is ClosedTwo. Four
// directions with two sides each give 8 * 3 = 24 minors and 8 * 1 closed twos.
TEST(Threats, OneStoneMakesTwentyFourMinorsAndEightClosedTwos) {
    for (int rule : {0, 1})
        for (int player : {0, 1}) {
            const std::string name =
                "rule " + std::to_string(rule) + ", player " + std::to_string(player);
            // A diagram starts with the x and y of its first character; each further character
            // adds one to x and each further string adds one to y.
            const Position p = positionFrom({10, 10, {player ? "O" : "X"}}, rule);
            std::vector<Cell> minors, closedTwos;
            // These steps must stay in the direction order that the codes use, because d indexes
            // both the step and the code.
            const int dx[4] = {0, 1, 1, 1}, dy[4] = {1, 0, -1, 1};
            for (int d = 0; d < 4; ++d)
                for (int sign : {-1, 1})
                    for (int distance = 1; distance <= 4; ++distance) {
                        // Coordinates run from 6 to 14, so no edge shortens a line and all four
                        // directions behave alike.
                        const int x = 10 + sign * distance * dx[d];
                        const int y = 10 + sign * distance * dy[d];
                        (distance < 4 ? minors : closedTwos).push_back(makeCell(x, y));
                        EXPECT_EQ(code(p, x, y, player, d), distance < 4 ? OpenTwo : ClosedTwo)
                            << name << " at " << x << "," << y;
                    }
            EXPECT_EQ(sortedCells(listCells(p, player, LoneMinor)), sortedCells(minors)) << name;
            EXPECT_EQ(sortedCells(listCells(p, player, ClosedTwoOnly)), sortedCells(closedTwos))
                << name;
            // The other player's lists are not among the exceptions, so a lone stone must give its
            // opponent nothing in any category.
            expectOtherListsEmpty(p, {{player, LoneMinor}, {player, ClosedTwoOnly}}, name);
            EXPECT_EQ(code(p, 10, 10, player, 2), Stone) << name;
            EXPECT_EQ(category(p, 10, 10, player), Unlisted) << name;
        }
}

// The stones are at y 9, 10 and 11. Filling 8 or 12 gives four adjoining stones open at both ends.
// Filling 7 or 13 leaves a hole, as in 9, 10, 11, 13, where only 12 completes five, so those cells
// are plain fours.
TEST(Threats, OpenThreeMakesOpenFoursAndFours) {
    for (int rule : {0, 1}) {
        const Position p = positionFrom({10, 9, {"X", "X", "X"}}, rule);
        EXPECT_EQ(sortedCells(listCells(p, 0, WinningThreat)),
                  sortedCells({makeCell(10, 8), makeCell(10, 12)}))
            << "rule " << rule;
        EXPECT_EQ(sortedCells(listCells(p, 0, LoneFour)),
                  sortedCells({makeCell(10, 7), makeCell(10, 13)}))
            << "rule " << rule;
        EXPECT_EQ(code(p, 10, 8, 0, 0), OpenFour);
        EXPECT_EQ(code(p, 10, 13, 0, 0), Four);
        // Three stones cannot become five with one more, so neither player may have a winning move
        // yet.
        EXPECT_EQ(p.listCount(0, WinningMove), 0);
        EXPECT_EQ(p.listCount(1, WinningMove), 0);
    }
}

TEST(Threats, FiveStonesAreOnlyInTheOwnersFiveList) {
    struct Case {
        const char* name;
        Diagram diagram;
        std::vector<std::pair<int, int>> five;
    };
    // The anti-diagonal x + y = 4 has exactly five cells and is the shortest that can hold a five.
    // The last case has an opposing stone at (9, 8), right after the end of the line, which must
    // not stop a completed five from counting.
    const Case cases[] = {
        {"column", {4, 2, {"X", "X", "X", "X", "X"}}, {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}}},
        {"row at the edge",
         {15, 19, {"XXXXX"}},
         {{15, 19}, {16, 19}, {17, 19}, {18, 19}, {19, 19}}},
        {"short anti-diagonal",
         {0, 0, {"....X", "...X.", "..X..", ".X...", "X...."}},
         {{4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}}},
        {"blocked diagonal",
         {3, 3, {"OX.....", "..X....", "...X...", "....X..", ".....X.", "......O"}},
         {{4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}}},
    };
    for (int rule : {0, 1})
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + ", rule " + std::to_string(rule);
            const Position p       = positionFrom(c.diagram, rule);
            std::vector<Cell> five;
            for (auto [x, y] : c.five) {
                five.push_back(makeCell(x, y));
                EXPECT_EQ(category(p, x, y, 1), Unlisted) << name << " at " << x << "," << y;
            }
            EXPECT_EQ(sortedCells(listCells(p, 0, FiveOnBoard)), sortedCells(five)) << name;
            EXPECT_EQ(p.listCount(1, FiveOnBoard), 0) << name;
        }
}

TEST(Threats, SixInARowIsAFiveOnlyUnderFiveOrMore) {
    const Diagram six    = {3, 8, {"XXXXXX"}};
    const Position rule0 = positionFrom(six, 0);
    const Position rule1 = positionFrom(six, 1);
    EXPECT_EQ(rule0.listCount(0, FiveOnBoard), 6);
    EXPECT_EQ(rule1.listCount(0, FiveOnBoard), 0);
    for (int x = 3; x < 9; ++x) {
        // The codes describe the shape and are the same under both rules. The rule comes in only
        // when codes are turned into a category, which is why the two categories below differ
        // while the codes do not.
        EXPECT_EQ(code(rule0, x, 8, 0, 1), OverlineStone);
        EXPECT_EQ(code(rule1, x, 8, 0, 1), OverlineStone);
        EXPECT_EQ(category(rule0, x, 8, 0), FiveOnBoard);
        EXPECT_EQ(category(rule1, x, 8, 0), Unlisted);
        for (const Position* p : {&rule0, &rule1}) EXPECT_EQ(category(*p, x, 8, 1), Unlisted);
    }
    // The cells beside the six would make seven: winning only under rule 0.
    EXPECT_EQ(category(rule0, 2, 8, 0), WinningMove);
    EXPECT_EQ(category(rule1, 2, 8, 0), Unlisted);
}

TEST(Threats, CellMakingSixWinsOnlyUnderFiveOrMore) {
    // The gap joins two runs into six; nothing else lies near it.
    const Diagram gap    = {5, 10, {"XXX.XX"}};
    // The stones are at x 5 to 7 and 9 to 10, so filling 8 makes a run from 5 to 10, six long and
    // never exactly five.
    const Position rule0 = positionFrom(gap, 0);
    const Position rule1 = positionFrom(gap, 1);
    EXPECT_EQ(code(rule0, 8, 10, 0, 1), Overline);
    EXPECT_EQ(code(rule1, 8, 10, 0, 1), Overline);
    EXPECT_EQ(category(rule0, 8, 10, 0), WinningMove);
    EXPECT_EQ(category(rule1, 8, 10, 0), Unlisted);
    // Any run of five here has to go through the gap, and filling the gap always makes six, so
    // under rule 1 no cell on the whole board wins.
    EXPECT_EQ(rule1.listCount(0, WinningMove), 0);
}

TEST(Threats, ShortSegmentsGiveZeros) {
    // Along y at x = 10, four cells between the opponent's stones: the
    // engine's stones and the empty cells there get nothing.
    const Position p = positionFrom({10, 5, {"O", "X", ".", "X", ".", "O"}});
    // A segment is a stretch of a line free of the other player's stones. The one from y 6 to 9
    // has four cells and can never hold a five, so even the stones in it read None instead of
    // Stone. The range includes the opponent's stones at 5 and 10, which carry no code for player
    // 0 either.
    for (int y = 5; y <= 10; ++y) EXPECT_EQ(code(p, 10, y, 0, 0), None) << "y " << y;
    EXPECT_EQ(category(p, 10, 7, 0), Unlisted) << "its only stones lie in the short segment";

    // At the edge: four cells before the opponent's stone.
    const Position edge = positionFrom({0, 1, {".XX.O"}});
    for (int x = 0; x < 5; ++x) EXPECT_EQ(code(edge, x, 1, 0, 1), None) << "x " << x;

    // Five cells are enough.
    const Position five = positionFrom({10, 5, {"O", "X", ".", "X", ".", ".", "O"}});
    EXPECT_EQ(code(five, 10, 6, 0, 0), Stone);
    // The segment now runs from y 6 to 10. Filling 7 gives three stones with a single possible
    // five, the whole segment, so the three is closed.
    EXPECT_EQ(code(five, 10, 7, 0, 0), ClosedThree);
    EXPECT_EQ(category(five, 10, 7, 0), LoneMinor);
}

TEST(Threats, CornerDiagonalsKeepCodeZero) {
    // Stones crowd both corners; their short diagonals are no lines at all.
    const Position p = positionFrom({0, 0, {"XXXX", "XXX.", "XX..", "X..."}});
    // Direction 2 keeps x + y constant, and a line with x + y below 4 has at most four cells. The
    // diagram fills all of them, so even a full line of four stones must read None. The second
    // position mirrors this for direction 3, where x - y above 15 leaves at most four cells.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; x + y < 4; ++y)
            for (int player : {0, 1}) EXPECT_EQ(code(p, x, y, player, 2), None) << x << "," << y;
    const Position q = positionFrom({16, 0, {"OOOO", ".OOO", "..OO", "...O"}});
    for (int x = 16; x < 20; ++x)
        for (int y = 0; x - y > 15; ++y)
            for (int player : {0, 1}) EXPECT_EQ(code(q, x, y, player, 3), None) << x << "," << y;
    EXPECT_TRUE(test::bookkeepingIsConsistent(p));
    EXPECT_TRUE(test::bookkeepingIsConsistent(q));
}

TEST(Threats, PlacedStoneLeavesEveryListOfTheOtherPlayer) {
    Position p = positionFrom({8, 8, {"XX.", "O.O"}});
    // Both players must have the cell in a list beforehand, or the checks after the move would
    // pass without anything having left a list.
    ASSERT_NE(category(p, 10, 8, 0), Unlisted);
    ASSERT_NE(category(p, 10, 8, 1), Unlisted);
    p.setCell(makeCell(10, 8), 2);
    EXPECT_EQ(category(p, 10, 8, 0), Unlisted);
    EXPECT_EQ(category(p, 10, 8, 1), Unlisted);

    // Completing a five moves the cell into its owner's five list instead.
    Position q = positionFrom({8, 8, {"XX.XX"}});
    ASSERT_EQ(category(q, 10, 8, 0), WinningMove);
    q.setCell(makeCell(10, 8), 1);
    EXPECT_EQ(category(q, 10, 8, 0), FiveOnBoard);
    EXPECT_EQ(category(q, 10, 8, 1), Unlisted);
}

// ---- list order -------------------------------------------------------------

TEST(ThreatLists, OneUpdateEntersCellsInAscendingIndex) {
    const Position p = positionFrom({10, 10, {"X"}});
    for (int c : {LoneMinor, ClosedTwoOnly}) {
        const std::vector<Cell> cells = listCells(p, 0, c);
        // An empty list would count as sorted and make the next check meaningless.
        ASSERT_FALSE(cells.empty());
        // Each cell is put in at the head, so entering them in ascending index leaves the list
        // descending when read from the head. Reading it backwards must therefore be ascending.
        EXPECT_TRUE(std::is_sorted(cells.rbegin(), cells.rend())) << "highest index at the head";
    }
}

TEST(ThreatLists, NewestEntriesComeFirst) {
    Position p                      = positionFrom({10, 10, {"X"}});
    const std::vector<Cell> earlier = listCells(p, 0, LoneMinor);
    // A stone whose lines come nowhere near the first stone's minors, and
    // far enough from the edges to make 24 minors of its own.
    p.setCell(makeCell(4, 15), 1);
    const std::vector<Cell> now = listCells(p, 0, LoneMinor);
    // 48 is 24 from each stone, which holds only if no cell is a minor of both, since such a cell
    // would be a DoubleMinor. The assertion also guards the iterator arithmetic below, which needs
    // at least 24 entries.
    ASSERT_EQ(now.size(), 48u);
    const std::vector<Cell> newer(now.begin(), now.begin() + 24);
    // The farthest minor of the new stone lies three steps along a diagonal, at 3 + 3 = 6, so all
    // of them have a sum below 7.
    for (Cell c : newer) EXPECT_LT(std::abs(cellX(c) - 4) + std::abs(cellY(c) - 15), 7);
    EXPECT_TRUE(std::is_sorted(newer.rbegin(), newer.rend()));
    // The older entries must follow as one block in their former order: an update may not disturb
    // cells whose category it leaves alone.
    EXPECT_EQ(std::vector<Cell>(now.begin() + 24, now.end()), earlier);
}

// Membership follows from the stones alone, but order depends on history. A cell that changes
// category on placing leaves its list and comes back at the head on removal, so a pair of setCell
// calls restores the members and not the order.
TEST(ThreatLists, PlaceAndRemoveMovesChangedCellsToTheHeads) {
    Position p                     = positionFrom({10, 10, {"X"}});
    const std::vector<Cell> before = listCells(p, 0, LoneMinor);
    p.setCell(makeCell(10, 11), 1);
    p.setCell(makeCell(10, 11), 0);
    const std::vector<Cell> after = listCells(p, 0, LoneMinor);
    EXPECT_EQ(sortedCells(after), sortedCells(before)) << "the same members";
    EXPECT_NE(after, before) << "cells that left and came back are at the head now";
    EXPECT_NE(std::find(after.begin(), after.end(), makeCell(10, 11)), after.end());
    EXPECT_TRUE(test::bookkeepingIsConsistent(p));
}

// ---- invariants over random games ---------------------------------------------

// The order each list must have after an update: the cells that entered it
// in this update, highest index first, then the earlier members that stayed,
// in their earlier order.
std::vector<Cell> expectedOrder(const std::vector<Cell>& earlier, const Position& before,
                                const Position& after, int player, int c) {
    // Valid for a single setCell between the two positions. A cell that left and returned in
    // between would look as if it had stayed, although it belongs at the head.
    std::vector<Cell> entered, stayed;
    // makeCell grows fastest with y and then with x, so counting both down visits the cells from
    // the highest index to the lowest.
    for (int x = 19; x >= 0; --x)
        for (int y = 19; y >= 0; --y) {
            const Cell cell = makeCell(x, y);
            // A cell arriving from another category counts as entered just like one that was
            // Unlisted before.
            if (after.listEntry(cell, player).category == c &&
                before.listEntry(cell, player).category != c)
                entered.push_back(cell);
        }
    for (Cell cell : earlier)
        if (after.listEntry(cell, player).category == c) stayed.push_back(cell);
    entered.insert(entered.end(), stayed.begin(), stayed.end());
    return entered;
}

// Stones land in one small region so that fours, fives and sixes form;
// the regions include corners and edges.
struct Region {
    // A region covers x0 to x0 + width - 1 and likewise for y, and must fit on the 20 by 20 board:
    // {16, 3, 4, 12} spans x 16 to 19 and y 3 to 14.
    int x0, y0, width, height;
};

// Plays games of random placements and removals, one setCell per step, and checks the whole state
// after each. The fixed seed makes a failure repeatable. A failed ASSERT returns from this
// function, which ends the test, as its callers do nothing afterwards.
void playRandomGames(int rule, unsigned seed, int games) {
    const Region regions[] = {
        {7, 7, 7, 7}, {0, 0, 6, 6}, {14, 14, 6, 6}, {0, 13, 7, 7}, {8, 0, 9, 4}, {16, 3, 4, 12},
    };
    std::mt19937 random(seed);
    for (int game = 0; game < games; ++game) {
        const Region& r = regions[size_t(game) % std::size(regions)];
        Position p      = test::emptyPosition(rule);
        std::vector<Cell> placed;
        const int steps = 30 + int(random() % 30);
        for (int step = 0; step < steps; ++step) {
            // The copy and the lists must be taken before the move, because expectedOrder works
            // from the state just before this one update.
            const Position before = p;
            std::array<std::array<std::vector<Cell>, ListedCategories>, 2> lists;
            for (int player = 0; player < 2; ++player)
                for (int c = 0; c < ListedCategories; ++c)
                    lists[size_t(player)][size_t(c)] = listCells(p, player, c);

            std::string move;
            // Keeps free cells in the region so that the search for an empty one below ends. With
            // 36 cells, removal is forced from 32 stones on, so a stone is only placed while at
            // least five cells are free.
            const bool crowded = int(placed.size()) >= r.width * r.height - 4;
            // The test for an empty list comes first because a removal draws an index modulo the
            // number of stones, which must not be zero.
            if (!placed.empty() && (crowded || random() % 4 == 0)) {
                const size_t i  = random() % placed.size();
                const Cell cell = placed[i];
                // The list of placed stones has to match the board exactly, as the clean-up after
                // the game clears just the cells it names.
                placed.erase(placed.begin() + long(i));
                p.setCell(cell, 0);
                move = "remove " + std::to_string(cellX(cell)) + "," + std::to_string(cellY(cell));
            } else {
                Cell cell;
                do
                    cell = makeCell(r.x0 + int(random() % unsigned(r.width)),
                                    r.y0 + int(random() % unsigned(r.height)));
                while (!p.isEmpty(cell));
                // Colours are drawn at random instead of alternating, so one side can gain many
                // stones and long lines become more likely.
                const int state = 1 + int(random() % 2);
                placed.push_back(cell);
                p.setCell(cell, state);
                move = "place " + std::to_string(state) + " at " + std::to_string(cellX(cell)) +
                       "," + std::to_string(cellY(cell));
            }
            const std::string where = "rule " + std::to_string(rule) + ", game " +
                                      std::to_string(game) + ", step " + std::to_string(step) +
                                      ": " + move;
            ASSERT_TRUE(test::bookkeepingIsConsistent(p)) << where;
            for (int player = 0; player < 2; ++player)
                for (int c = 0; c < ListedCategories; ++c)
                    ASSERT_EQ(listCells(p, player, c),
                              expectedOrder(lists[size_t(player)][size_t(c)], before, p, player, c))
                        << where << ", list " << player << "/" << c;
        }
        // Stones go in the order they were placed, not last in first out, so removal may not
        // depend on undoing moves in reverse. An empty board must then show no remainder in hash,
        // lists or score.
        for (Cell cell : placed) p.setCell(cell, 0);
        ASSERT_TRUE(test::bookkeepingIsConsistent(p));
        ASSERT_EQ(p.hash(), 0u);
        for (int player = 0; player < 2; ++player)
            for (int c = 0; c < ListedCategories; ++c) ASSERT_EQ(p.listCount(player, c), 0);
        ASSERT_EQ(p.score(), 0);
    }
}

TEST(ThreatLists, InvariantsHoldThroughRandomGamesUnderFiveOrMore) {
    playRandomGames(0, 20240501u, 100);
}

TEST(ThreatLists, InvariantsHoldThroughRandomGamesUnderExactFive) {
    playRandomGames(1, 77031u, 100);
}

// ---- placing and removing in one step ---------------------------------------

// Two positions alike in everything the search reads, list order included.
::testing::AssertionResult samePositions(const Position& a, const Position& b) {
    if (a.score() != b.score() || a.sideToMove() != b.sideToMove() ||
        a.firstPlayer() != b.firstPlayer())
        return ::testing::AssertionFailure() << "score, side to move or first player differ";
    // The failed result is handed on as it is, so its own message about what differs reaches the
    // test output.
    if (auto same = test::sameBookkeeping(a, b); !same) return same;
    for (int player = 0; player < 2; ++player)
        for (int c = 0; c < ListedCategories; ++c)
            if (listCells(a, player, c) != listCells(b, player, c))
                return ::testing::AssertionFailure() << "order of list " << player << "/" << c;
    // Two positions can agree and both be wrong, so one of them is also checked for consistency.
    // As they are equal by now, checking one is enough.
    return test::bookkeepingIsConsistent(a);
}

// placeAndRemove must leave exactly what a setCell pair leaves, list order
// included, and return the score the pair passes through.
::testing::AssertionResult sameAsSetCellPair(const Position& p, Cell cell, int state) {
    // Expects an empty cell. Working on two copies leaves the caller's position alone, so it can
    // be probed again with another state or cell.
    Position once = p, pair = p;
    const int32_t score    = once.placeAndRemove(cell, state);
    // This score belongs to the board with the stone on it, so it must be kept before the second
    // setCell takes the stone away.
    const int32_t expected = pair.setCell(cell, state);
    pair.setCell(cell, 0);
    if (score != expected)
        return ::testing::AssertionFailure() << "score " << score << ", pair passes " << expected;
    return samePositions(once, pair);
}

// The first stone on an empty board also bears on who counts as first player. samePositions
// compares that too, so placeAndRemove must leave the same first player as the pair does, for
// either colour.
TEST(PlaceAndRemove, OnAnEmptyBoardTheStoneNamesTheFirstPlayer) {
    for (int rule : {0, 1})
        for (int state : {1, 2}) {
            const Position p = test::emptyPosition(rule);
            EXPECT_TRUE(sameAsSetCellPair(p, makeCell(10, 10), state)) << rule << "/" << state;
            EXPECT_TRUE(sameAsSetCellPair(p, makeCell(0, 19), state)) << rule << "/" << state;
        }
}

// A stone keeps its own colour's segment around it and splits the other
// colour's there. Each shape of the two, on row y = 10, must leave what the
// recomputation from the stones has, and a leaf must agree with a setCell
// pair.
TEST(PlaceAndRemove, EverySegmentShapeAroundTheStone) {
    struct Case {
        const char* row;
        int x;
        int state;
        const char* shape;
    };
    // A stone of state 2 cuts player 0's segment. With O at 3 on an otherwise open line, cells 0
    // to 2 are too few for a five and lose their codes, while 4 to 19 keep sixteen cells. With O
    // at 0, 6 and 12, cells 1 to 5 and 7 to 11 are exactly five each and must still be evaluated.
    const Case cases[] = {
        {"....O...O...........", 6, 1, "own segment of three between the other's stones"},
        {"O.....O.............", 3, 1, "own segment of exactly five"},
        {"....................", 9, 2, "an empty line split into two long halves"},
        {"X...........X.......", 3, 2, "the other's segment split into a short and a long half"},
        {"O.X.X...X.X.O.......", 6, 2, "the other's segment split into two halves of five"},
        {"X.......X...........", 4, 2, "the other's segment split into two short halves"},
        {"X...X...............", 2, 2, "the other's segment short before the stone"},
        {"....................", 0, 1, "the line's first cell"},
        {"....................", 19, 2, "the line's last cell"},
        {"..XX.XX.............", 4, 1, "own five"},
        {"..XXXX.X............", 6, 1, "own overline"},
        {"...OOOO.............", 7, 1, "closing the other's four"},
        {"..O.O.O.O.O.........", 5, 1, "among the other's spread stones"},
        {"XXXX.OOOO...........", 4, 2, "between two fours"},
        {"OXXXX.XXXXO.........", 5, 1, "own nine between the other's stones"},
    };
    for (int rule : {0, 1})
        for (const Case& c : cases) {
            const Position p = positionFrom({0, 10, {c.row}}, rule);
            const Cell cell  = makeCell(c.x, 10);
            EXPECT_TRUE(sameAsSetCellPair(p, cell, c.state)) << c.shape << ", rule " << rule;
            // The pair comparison looks at the lists only after the stone is gone again, so the
            // board with the stone still on it is checked separately here.
            Position placed = p;
            placed.setCell(cell, c.state);
            EXPECT_TRUE(test::bookkeepingIsConsistent(placed)) << c.shape << ", rule " << rule;
        }
}

TEST(PlaceAndRemove, EqualsASetCellPairThroughRandomGames) {
    std::mt19937 random(4711u);
    for (int game = 0; game < 24; ++game) {
        const int rule = game % 2;
        Position p     = test::emptyPosition(rule);
        // A crowded corner or the middle, so that fours, fives and sixes form.
        const int x0 = game % 3 == 0 ? 0 : 6, y0 = game % 3 == 1 ? 13 : 6, side = 7;
        // Forty stones go into 49 cells and none is removed, so at least nine stay empty and the
        // draws below always find one.
        for (int step = 0; step < 40; ++step) {
            Cell cell;
            do cell = makeCell(x0 + int(random() % side), y0 + int(random() % side));
            while (!p.isEmpty(cell));
            p.setCell(cell, 1 + int(random() % 2));
            // Has the comparisons also run on positions where this call, and not the last setCell,
            // decided the side to move.
            if (step % 3 == 2) p.setEngineToMove();
            for (int probe = 0; probe < 4; ++probe) {
                Cell target;
                do
                    target = probe == 0
                                 ? makeCell(int(random() % 20), int(random() % 20))
                                 : makeCell(x0 + int(random() % side), y0 + int(random() % side));
                while (!p.isEmpty(target));
                // Both colours are tried on each target, because the stone joins one player's
                // segments and cuts the other's, and the roles swap with the colour.
                for (int state : {1, 2})
                    ASSERT_TRUE(sameAsSetCellPair(p, target, state))
                        << "rule " << rule << ", game " << game << ", step " << step << ", "
                        << cellX(target) << "," << cellY(target) << " as " << state << "\n"
                        << test::boardText(p);
            }
        }
    }
}

// The leaves of one node, their list moves made together when the node is
// done, must leave what the same leaves leave one by one: the lists end in
// the order of each cell's last move. Cells near every edge and corner take
// the first and last words of the board's cell bits.
TEST(PlaceAndRemove, LeavesSettledTogetherEqualLeavesOneByOne) {
    std::mt19937 random(1234u);
    // One object serves every node in turn and is not cleared here, so settleLeaves must leave it
    // ready for the next position.
    auto leaves = std::make_unique<Position::LeafMoves>();
    for (int game = 0; game < 12; ++game) {
        const int rule = game % 2;
        Position p     = test::emptyPosition(rule);
        // A crowded corner or the middle, so that the leaves share cells.
        const int x0 = game % 3 == 0 ? 0 : game % 3 == 1 ? 13 : 6, y0 = game % 3 == 2 ? 6 : 13;
        const int side = 7;
        for (int step = 0; step < 30; ++step) {
            Cell cell;
            do cell = makeCell(x0 + int(random() % side), y0 + int(random() % side));
            while (!p.isEmpty(cell));
            p.setCell(cell, 1 + int(random() % 2));
            // Both copies start from the same lists. The leaves touch only the copies, so the game
            // itself goes on from p with nothing but its setCell history.
            Position together = p, oneByOne = p;
            // Players count from 0 and states from 1. All leaves of a node belong to the side to
            // move, so the state is fixed before the loop.
            const int state = p.sideToMove() + 1;
            // Targets may repeat, since no leaf's stone stays on the board, and neighbouring
            // leaves share cells. A cell can thus be moved several times within one node, and only
            // its last move decides its place in the list.
            for (int leaf = 0; leaf < 12; ++leaf) {
                Cell target;
                do
                    target = leaf % 4 == 0
                                 ? makeCell(int(random() % 20), int(random() % 20))
                                 : makeCell(x0 + int(random() % side), y0 + int(random() % side));
                while (!p.isEmpty(target));
                // The score must already be right for each leaf, although the list moves of this
                // and earlier leaves are still pending.
                ASSERT_EQ(together.placeAndRemove(target, state, *leaves),
                          oneByOne.placeAndRemove(target, state))
                    << "game " << game << ", step " << step << ", leaf " << leaf;
            }
            // Must come before the comparison: until the pending moves are made, the lists of this
            // copy are not in their final order.
            together.settleLeaves(*leaves);
            ASSERT_TRUE(samePositions(together, oneByOne))
                << "game " << game << ", step " << step << "\n"
                << test::boardText(p);
        }
    }
}

// ---- taking back a stone from the codes saved when it was placed ------------

// place and takeBack around a nested pair of the same kind must leave, at
// every step, what setCell leaves.
::testing::AssertionResult sameAsSetCells(const Position& p, Cell cell, int state, Cell inner,
                                          int innerState) {
    Position saved = p, plain = p;
    // Each stone needs its own record. The saved codes describe the board as it was when that
    // stone went down, so the inner stone has to be taken back first; the other way round, the
    // outer record would bring back codes that ignore a stone still present.
    Position::Placement before, innerBefore;
    saved.place(cell, state, before);
    plain.setCell(cell, state);
    if (auto same = samePositions(saved, plain); !same) return same << " after placing";
    saved.place(inner, innerState, innerBefore);
    plain.setCell(inner, innerState);
    if (auto same = samePositions(saved, plain); !same) return same << " after the inner stone";
    // Each side acts on its own position, so it does not matter which of the two calls runs first.
    if (saved.takeBack(inner, innerBefore) != plain.setCell(inner, 0))
        return ::testing::AssertionFailure() << "score after taking back the inner stone";
    if (auto same = samePositions(saved, plain); !same) return same << " after the inner take-back";
    if (saved.takeBack(cell, before) != plain.setCell(cell, 0))
        return ::testing::AssertionFailure() << "score after taking back";
    // The target is what setCell leaves, not the original p: the categories return to those of p,
    // but the list order shows the cells that left and came back.
    if (auto same = samePositions(saved, plain); !same) return same << " after taking back";
    return ::testing::AssertionSuccess();
}

TEST(TakeBack, OnAnEmptyBoardEqualsSetCell) {
    for (int rule : {0, 1})
        for (int state : {1, 2}) {
            const Position p = test::emptyPosition(rule);
            // 3 - state is the other colour, so this pair blocks itself along a column. The second
            // pair is of one colour, on the long anti-diagonal x + y = 19 that starts in the
            // corner.
            EXPECT_TRUE(sameAsSetCells(p, makeCell(10, 10), state, makeCell(10, 11), 3 - state))
                << rule << "/" << state;
            EXPECT_TRUE(sameAsSetCells(p, makeCell(0, 19), state, makeCell(1, 18), state))
                << rule << "/" << state;
        }
}

TEST(TakeBack, EqualsSetCellThroughRandomGames) {
    std::mt19937 random(90210u);
    for (int game = 0; game < 24; ++game) {
        const int rule = game % 2;
        Position p     = test::emptyPosition(rule);
        // A crowded corner or the middle, so that fours, fives and sixes form.
        const int x0 = game % 3 == 0 ? 0 : 6, y0 = game % 3 == 1 ? 13 : 6, side = 7;
        // Captures p by reference, so each call sees the stones placed so far. It ends because 40
        // stones at most go into 49 cells.
        auto emptyNear = [&] {
            Cell cell;
            do cell = makeCell(x0 + int(random() % side), y0 + int(random() % side));
            while (!p.isEmpty(cell));
            return cell;
        };
        for (int step = 0; step < 40; ++step) {
            p.setCell(emptyNear(), 1 + int(random() % 2));
            if (step % 3 == 2) p.setEngineToMove();
            for (int probe = 0; probe < 3; ++probe) {
                const Cell cell = emptyNear();
                Cell inner;
                // Both cells are empty on p, but the inner stone is placed while the first is on
                // the board, so the two must differ.
                do inner = emptyNear();
                while (inner == cell);
                // The colours are drawn independently, so the nested stone sometimes extends the
                // first one's lines and sometimes cuts them.
                const int state = 1 + int(random() % 2), innerState = 1 + int(random() % 2);
                ASSERT_TRUE(sameAsSetCells(p, cell, state, inner, innerState))
                    << "rule " << rule << ", game " << game << ", step " << step << ", "
                    << cellX(cell) << "," << cellY(cell) << " as " << state << ", then "
                    << cellX(inner) << "," << cellY(inner) << " as " << innerState << "\n"
                    << test::boardText(p);
            }
        }
    }
}

} // namespace
} // namespace vorlane
