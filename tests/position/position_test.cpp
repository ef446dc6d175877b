/*
 * Checks that Position keeps its hash, line stones, cell codes, threat lists, side to move and
 * score right while stones come and go, tables are exchanged and positions are copied. Boards are
 * built from diagrams or from lists of setCell() steps. Results are compared with a Snapshot taken
 * before, with a position built afresh from the same stones, or with the support code's
 * consistency check. Players are 0 for the engine and 1 for the opponent, while their stones have
 * states 1 and 2. The shared tables carry the rule, so a change of rule means installing other
 * tables.
 */
#include "position/position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

using test::Diagram;
using test::emptyPosition;
using test::positionFrom;

// A middle game with threats of both players, near an edge and a corner.
const Diagram MiddleGame = {2,
                            0,
                            {
                                "..X.O.......",
                                ".XOOX.......",
                                "..XXOX..O...",
                                ".OX.XO.X....",
                                "..O.OX......",
                                "....X.OO....",
                            }};

// Everything setCell must restore when a stone is placed and taken back.
struct Snapshot {
    uint64_t hash;
    int16_t stoneCount;
    std::vector<Position::LineStones> lines;
    std::vector<CellCodes> codes;
    std::vector<std::array<uint8_t, 2>> categories;
    std::array<std::array<int16_t, ListedCategories>, 2> counts;
    int32_t score;

    // Reads lines, cells and players in a fixed order, so that equal positions give equal vectors
    // and the default comparison is enough.
    explicit Snapshot(const Position& p)
        : hash(p.hash()), stoneCount(int16_t(p.stoneCount())), score(p.score()) {
        for (int line = 0; line < p.tables()->lineCount(); ++line)
            lines.push_back(p.lineStones(line));
        for (Cell cell = 0; cell < BoardCells; ++cell) {
            codes.push_back(p.codes(cell));
            categories.push_back({p.listEntry(cell, 0).category, p.listEntry(cell, 1).category});
        }
        for (int player = 0; player < 2; ++player)
            for (int c = 0; c < ListedCategories; ++c)
                counts[size_t(player)][size_t(c)] = int16_t(p.listCount(player, c));
    }
    bool operator==(const Snapshot&) const = default;
};

// The threat lists' heads and links, which a Snapshot leaves aside.
struct ListLinks {
    // A copy must keep the order within each list as well, so the copy test compares these; the
    // tests that place and take back stones do not ask for the same order.
    std::vector<Cell> heads, prev, next;
    explicit ListLinks(const Position& p) {
        for (int player = 0; player < 2; ++player) {
            for (int c = 0; c < ListedCategories; ++c) heads.push_back(p.listHead(player, c));
            for (Cell cell = 0; cell < BoardCells; ++cell) {
                prev.push_back(p.listEntry(cell, player).prev);
                next.push_back(p.listEntry(cell, player).next);
            }
        }
    }
    bool operator==(const ListLinks&) const = default;
};

TEST(Position, NewPositionIsEmpty) {
    for (int rule : {0, 1}) {
        const Position p = emptyPosition(rule);
        EXPECT_EQ(p.hash(), 0u);
        EXPECT_EQ(p.size(), 20);
        EXPECT_EQ(p.rule(), rule);
        EXPECT_EQ(p.stoneCount(), 0);
        EXPECT_EQ(p.firstPlayer(), 0);
        EXPECT_EQ(p.sideToMove(), 0);
        EXPECT_EQ(p.score(), 0);
        // 20 rows, 20 columns and 31 diagonals each way with at least five cells make 102.
        EXPECT_EQ(p.tables()->lineCount(), 102);
        for (int line = 0; line < p.tables()->lineCount(); ++line)
            EXPECT_EQ(p.lineStones(line), Position::LineStones{});
        for (int player = 0; player < 2; ++player)
            for (int c = 0; c < ListedCategories; ++c) {
                EXPECT_EQ(p.listHead(player, c), -1);
                EXPECT_EQ(p.listCount(player, c), 0);
            }
        EXPECT_TRUE(test::bookkeepingIsConsistent(p));
    }
}

TEST(Position, IsEmptyRejectsEveryOffBoardIndex) {
    const Position p = positionFrom({10, 10, {"XO"}});
    struct Case {
        const char* name;
        int index;
        bool empty;
    };
    // One step in x is 32 indices, so x = -1 gives -32, and y from 20 to 31 falls between the
    // columns of the board. Adding 1024 = 32 * 32 catches a check that wraps the index round:
    // (0,0) + 1024 would then pass for the empty cell (0,0).
    const Case cases[] = {
        {"-1", -1, false},
        {"-32 (x -1)", -32, false},
        {"(0,20)", makeCell(0, 20), false},
        {"(5,31)", makeCell(5, 31), false},
        {"(20,0)", makeCell(20, 0), false},
        {"(0,0)+1024", makeCell(0, 0) + 1024, false},
        {"(3,4)+1024", makeCell(3, 4) + 1024, false},
        {"(0,0)", makeCell(0, 0), true},
        {"(0,19)", makeCell(0, 19), true},
        {"(19,0)", makeCell(19, 0), true},
        {"(19,19)", makeCell(19, 19), true},
        {"engine stone (10,10)", makeCell(10, 10), false},
        {"opponent stone (11,10)", makeCell(11, 10), false},
        {"(12,10)", makeCell(12, 10), true},
    };
    for (const Case& c : cases) EXPECT_EQ(p.isEmpty(Cell(c.index)), c.empty) << c.name;
}

// A stone is {cell x, cell y, state}; state 0 removes the stone there.
struct Step {
    int x, y, state;
};

// The side to move is (first player + stone count) mod 2. Two engine stones give (0 + 2) mod 2 =
// 0, the engine again, though it placed both.
TEST(Position, SideToMoveFollowsFirstStoneAndCount) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int stoneCount, firstPlayer, sideToMove;
    };
    // A stone placed on an empty board sets the first player, and removals leave it alone. After
    // the opponent's first stone and both removals it is still 1, so (1 + 0) mod 2 = 1 has the
    // opponent to move; it also stays 1 when just the engine's stone is left.
    const Case cases[] = {
        {"opponent's stone first", {{9, 9, 2}}, 1, 1, 0},
        {"engine's stone first", {{9, 9, 1}}, 1, 0, 1},
        {"two engine stones", {{9, 9, 1}, {9, 10, 1}}, 2, 0, 0},
        {"second stone removed", {{9, 9, 1}, {9, 10, 2}, {9, 10, 0}}, 1, 0, 1},
        {"both removed, opponent first", {{9, 9, 2}, {9, 10, 1}, {9, 10, 0}, {9, 9, 0}}, 0, 1, 1},
        {"first stone removed first", {{9, 9, 1}, {9, 10, 2}, {9, 9, 0}, {9, 10, 0}}, 0, 0, 0},
        {"new first stone after emptying", {{9, 9, 1}, {9, 9, 0}, {3, 3, 2}}, 1, 1, 0},
        {"removal to one stone keeps first player", {{9, 9, 2}, {9, 10, 1}, {9, 9, 0}}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        Position p = emptyPosition();
        for (const Step& s : c.steps) p.setCell(makeCell(s.x, s.y), s.state);
        EXPECT_EQ(p.stoneCount(), c.stoneCount) << c.name;
        EXPECT_EQ(p.firstPlayer(), c.firstPlayer) << c.name;
        EXPECT_EQ(p.sideToMove(), c.sideToMove) << c.name;
        if (c.stoneCount == 0) {
            EXPECT_EQ(p.hash(), 0u) << c.name;
        }
    }
}

TEST(Position, SetCellReturnsTheNewScore) {
    Position p         = emptyPosition();
    const Step steps[] = {{10, 10, 1}, {10, 11, 2}, {11, 11, 1}, {9, 9, 2}, {10, 11, 0}};
    for (const Step& s : steps) {
        const int32_t returned = p.setCell(makeCell(s.x, s.y), s.state);
        EXPECT_EQ(returned, p.score());
    }
    // With a score of 0 throughout, the comparison above would prove little.
    EXPECT_NE(p.score(), 0) << "the sequence should leave an uneven position";
}

TEST(Position, HashIsTheXorOfStoneKeys) {
    Position p       = emptyPosition();
    // keys is indexed by state, then by cell. XOR undoes itself, so removing a cancels its key and
    // leaves b's, whichever stone came first.
    const auto& keys = test::sharedKeys()->keys;
    const Cell a     = makeCell(4, 7);
    const Cell b     = makeCell(15, 2);
    p.setCell(a, 1);
    EXPECT_EQ(p.hash(), keys[1][size_t(a)]);
    p.setCell(b, 2);
    EXPECT_EQ(p.hash(), keys[1][size_t(a)] ^ keys[2][size_t(b)]);
    p.setCell(a, 0);
    EXPECT_EQ(p.hash(), keys[2][size_t(b)]);
}

TEST(Position, PlacingAndRemovingRestoresEverything) {
    for (int rule : {0, 1}) {
        Position p = positionFrom(MiddleGame, rule);
        ASSERT_TRUE(test::bookkeepingIsConsistent(p));
        const Snapshot before(p);
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y) {
                const Cell cell = makeCell(x, y);
                if (!p.isEmpty(cell)) continue;
                for (int state : {1, 2}) {
                    p.setCell(cell, state);
                    p.setCell(cell, 0);
                    // One position serves all the cells, so an incomplete removal would spoil
                    // every later comparison; ASSERT stops at the first.
                    ASSERT_TRUE(Snapshot(p) == before)
                        << "rule " << rule << ", state " << state << " at " << x << "," << y;
                }
            }
        EXPECT_TRUE(test::bookkeepingIsConsistent(p));
    }
}

TEST(Position, RemovingAStoneOfTheDiagramRestoresThePositionWithoutIt) {
    // Taking back a stone that was not the last one placed must give the
    // same bookkeeping as never having placed it.
    const auto stones = test::parseDiagram(MiddleGame);
    for (size_t skip = 0; skip < stones.size(); ++skip) {
        Position all = positionFrom(MiddleGame, 1);
        all.setCell(stones[skip].cell, 0);
        std::vector<test::Stone> rest = stones;
        rest.erase(rest.begin() + long(skip));
        // The same first player, so that the same side is to move.
        const auto first = std::find_if(rest.begin(), rest.end(), [&](const test::Stone& s) {
            return s.state == stones[0].state;
        });
        // Moves the found stone to the front and keeps the order of the rest: A B C with C found
        // becomes C A B. With skip above 0, stones[0] is already in front and nothing moves. With
        // skip 0 the next stone may have the other colour, and placing it first would give the
        // other side the move.
        std::rotate(rest.begin(), first, first + 1);
        Position without = emptyPosition(1);
        test::placeStones(without, rest);
        ASSERT_EQ(all.sideToMove(), without.sideToMove());
        EXPECT_TRUE(test::sameBookkeeping(all, without)) << "without stone " << skip;
        EXPECT_TRUE(test::bookkeepingIsConsistent(all)) << "without stone " << skip;
    }
}

TEST(Position, CopyIsIndependentAndSharesTables) {
    Position source   = positionFrom(MiddleGame);
    // The tables may have further owners, so the test looks at changes of this count, not at its
    // value.
    const long owners = source.tables().use_count();
    const Snapshot before(source);
    const ListLinks links(source);
    {
        // The block ends the copy's life before the owners are counted again below.
        Position copy = source;
        EXPECT_EQ(copy.tables(), source.tables());
        EXPECT_EQ(source.tables().use_count(), owners + 1);
        EXPECT_TRUE(Snapshot(copy) == before);
        EXPECT_TRUE(ListLinks(copy) == links) << "a copy carries the list links along";
        EXPECT_EQ(copy.sideToMove(), source.sideToMove());
        EXPECT_EQ(copy.firstPlayer(), source.firstPlayer());

        copy.setCell(makeCell(12, 12), 1);
        // 4,3 is the X in column 2 of the diagram's row 3, as the diagram starts at 2,0; so the
        // copy both gains and loses stones.
        copy.setCell(makeCell(4, 3), 0);
        copy.setCell(makeCell(13, 12), 2);
        EXPECT_TRUE(test::bookkeepingIsConsistent(copy));
        EXPECT_FALSE(Snapshot(copy) == before);
        EXPECT_TRUE(Snapshot(source) == before);
        EXPECT_TRUE(ListLinks(source) == links);
    }
    EXPECT_EQ(source.tables().use_count(), owners);
    EXPECT_TRUE(test::bookkeepingIsConsistent(source));
}

TEST(Position, SetTablesInstallsTheNewRule) {
    Position p         = positionFrom(MiddleGame, 0);
    const auto rule1   = test::sharedTables(1);
    // Both counts are taken while p holds the rule 0 tables and after rule1 has become an owner
    // itself, so the switch alone accounts for one owner more there and one fewer here.
    const long owners0 = test::sharedTables(0).use_count();
    const long owners1 = rule1.use_count();
    p.setTables(rule1);
    EXPECT_EQ(p.rule(), 1);
    EXPECT_EQ(p.tables(), rule1);
    EXPECT_EQ(rule1.use_count(), owners1 + 1);
    EXPECT_EQ(test::sharedTables(0).use_count(), owners0 - 1) << "the old tables are let go";
    EXPECT_EQ(p.size(), 20);
    EXPECT_TRUE(test::bookkeepingIsConsistent(p));
}

// A rule message in the middle of a game must leave the bookkeeping as if
// the same stones had been placed under the new rule from the start, even
// for stones and cells that no later placement re-scans.
TEST(Position, SetTablesMidGameEqualsPlacingAfresh) {
    struct Case {
        const char* name;
        Diagram diagram;
    };
    // The first three diagrams hold a six or a cell that makes one, which counts as a five under
    // rule 0 only. Run in both directions, the switch must clear such list entries and also create
    // them.
    const Case cases[] = {
        {"engine six in a row", {7, 9, {"XXXXXX"}}},
        {"opponent six and a five", {3, 4, {"OOOOOO.", ".......", ".XXXXX.", "...O..."}}},
        {"a cell that makes six", {5, 10, {"XXX.XX", "O.O.O."}}},
        {"middle game", MiddleGame},
    };
    for (const Case& c : cases)
        for (int from : {0, 1}) {
            const int to     = 1 - from;
            // The stones of changed go down under the old rule, so setTables() has to bring every
            // cell up to date itself; fresh never saw that rule.
            Position changed = positionFrom(c.diagram, from);
            changed.setTables(test::sharedTables(to));
            const Position fresh = positionFrom(c.diagram, to);
            EXPECT_TRUE(test::sameBookkeeping(changed, fresh))
                << c.name << ", rule " << from << " then " << to;
            EXPECT_TRUE(test::bookkeepingIsConsistent(changed))
                << c.name << ", rule " << from << " then " << to;
        }
}

TEST(Position, SixInARowLosesItsFiveUnderExactFive) {
    Position p = positionFrom({7, 9, {"XXXXXX"}}, 0);
    // The fives at x 7 to 11 and x 8 to 12 together cover all six stones, and each stone is listed
    // once.
    ASSERT_EQ(p.listCount(0, FiveOnBoard), 6);
    ASSERT_EQ(p.score(), DecisiveScore);
    p.setTables(test::sharedTables(1));
    EXPECT_EQ(p.listCount(0, FiveOnBoard), 0);
    EXPECT_LT(p.score(), DecisiveScore);
    // The count alone could hide a stale entry, so the category of each stone is read too.
    for (int x = 7; x < 13; ++x)
        EXPECT_EQ(p.listEntry(size_t(makeCell(x, 9)), 0).category, Unlisted) << "x " << x;
}

} // namespace
} // namespace vorlane
