/*
 * Checks the order in which candidate moves come out, both from generateMoves, which fills an
 * array in one call, and from MovePicker, which hands out one move per call. Hand-drawn diagrams
 * pin the forced rules: a five on the board, a winning move, a winning threat, a double open
 * three. orderedList and plainOrder spell the same order out over copies of the position's lists
 * and give the expected result for the diagrams and for random positions from fixed seeds. Killers
 * live in the fixture and last for a whole test, so tables that need a clean start reset them for
 * each case.
 */
#include "search/move_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

using test::Diagram;
using test::listCells;
using test::positionFrom;

// Diagrams sit at (5,5) so that shapes have room on every side.
constexpr int Origin = 5;

// Turns diagram coordinates into a board cell: x counts characters within a row, y counts rows.
// With the origin at 5, at(4, 1) is the cell (9, 6).
constexpr Cell at(int x, int y) {
    return makeCell(Origin + x, Origin + y);
}

// The check on the side to move guards the tests below, since "own" and "opponent" in their
// expectations depend on it.
Position board(std::vector<std::string> rows, int toMove) {
    Position p = positionFrom(Diagram{Origin, Origin, std::move(rows)}, 0, toMove);
    EXPECT_EQ(p.sideToMove(), toMove);
    return p;
}

bool contains(const std::vector<Cell>& cells, Cell cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

// prefix, then each listed cell once: categories FourAndMinor .. DoubleMinor
// with the side to move before its opponent, then (unless a hash move was
// given and something besides it is listed) LoneMinor and ClosedTwoOnly.
std::vector<Cell> orderedList(const Position& p, std::vector<Cell> prefix, bool hashGiven) {
    const int s = p.sideToMove(), o = 1 - s;
    std::vector<Cell> list = std::move(prefix);
    // A cell listed for both players keeps the place where it is met first. In Mixed below, (5,7)
    // is FourAndMinor for O and LoneOpenThree for X, so it enters in the FourAndMinor turn and is
    // passed over later.
    auto append            = [&](int player, int category) {
        for (Cell cell : listCells(p, player, category))
            if (!contains(list, cell)) list.push_back(cell);
    };
    for (int c = FourAndMinor; c <= DoubleMinor; ++c) {
        append(s, c);
        append(o, c);
    }
    // The size counts the prefix as well. A hash move and one killer make 2 and end the list even
    // when no stronger category has a cell, while a hash move alone makes 1 and the weak
    // categories still follow.
    if (hashGiven && list.size() > 1) return list;
    for (int c : {LoneMinor, ClosedTwoOnly}) {
        append(s, c);
        append(o, c);
    }
    return list;
}

// The whole order written plainly, over copies of the lists: what the move
// picker must give for any position.
std::vector<Cell> plainOrder(const Position& p, Cell hash, Cell firstKiller, Cell secondKiller) {
    // The rules below are tried from strongest to weakest and the first that holds returns, so
    // their order is part of the expected result. Hash move and killers come in after the last
    // forced rule and cannot change a forced reply.
    const int s = p.sideToMove(), o = 1 - s;
    if (p.listCount(0, FiveOnBoard) > 0 || p.listCount(1, FiveOnBoard) > 0) return {};
    // A win of the side to move goes before blocking the opponent's. One cell is enough in both
    // cases, because the game ends with it or no other reply matters.
    if (p.listCount(s, WinningMove) > 0) return {listCells(p, s, WinningMove).front()};
    if (p.listCount(o, WinningMove) > 0) return {listCells(p, o, WinningMove).front()};
    std::vector<Cell> list;
    auto append = [&](int player, int category) {
        for (Cell cell : listCells(p, player, category))
            if (!contains(list, cell)) list.push_back(cell);
    };
    if (p.listCount(s, WinningThreat) > 0) {
        append(s, WinningThreat);
        return list;
    }
    // Reached when the side to move has no winning threat itself. Its lone fours are added because
    // a four forces an answer and so gains time against the open three.
    if (p.listCount(o, WinningThreat) > 0) {
        append(o, WinningThreat);
        append(s, LoneFour);
        return list;
    }
    // The opponent's winning threats are already excluded by the return above. What remains to
    // rule out is an opponent four, which would have to be answered before the double three could
    // be carried on.
    if (p.listCount(o, FourAndMinor) == 0 && p.listCount(o, LoneFour) == 0 &&
        p.listCount(s, DoubleOpenThree) > 0) {
        append(s, DoubleOpenThree);
        return list;
    }
    std::vector<Cell> prefix;
    // The hash move goes in without a test for an empty cell, unlike the killers. One that points
    // at an occupied cell is therefore expected first in the list, and leaving it unplayed is up
    // to the search.
    if (hash != NoMove) prefix.push_back(hash);
    // A killer equal to the hash move or to the other killer is dropped here, so the prefix holds
    // one to three different cells, or none.
    for (Cell killer : {firstKiller, secondKiller})
        if (killer != NoMove && p.isEmpty(killer) && !contains(prefix, killer))
            prefix.push_back(killer);
    return orderedList(p, prefix, hash != NoMove);
}

class MoveGeneration : public ::testing::Test {
  protected:
    std::vector<Cell> generate(const Position& position, Cell hashMove = NoMove,
                               int ply = 0) const {
        MoveList moves;
        // -2 is neither a cell nor NoMove, so a slot that is counted but not written shows up as a
        // mismatch in the comparison.
        moves.fill(-2);
        const int count = generateMoves(position, moves, hashMove, killers, ply);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, MaxMoves);
        // The expectations above do not stop the test, so a negative count is raised to 0 to keep
        // the range valid.
        return std::vector<Cell>(moves.begin(), moves.begin() + std::max(count, 0));
    }

    // Killers that must be ignored by every forced rule.
    void setKillers(int ply, Cell first, Cell second) {
        killers.first[size_t(ply)].store(first);
        killers.second[size_t(ply)].store(second);
    }

    Killers killers;
};

TEST_F(MoveGeneration, FiveOnTheBoardLeavesNoMoves) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int toMove;
    };
    const Case cases[] = {
        {"engine five, engine to move", {"XXXXX.", "......", "OOOO.."}, 0},
        {"engine five, opponent to move", {"XXXXX.", "......", "OOOO.."}, 1},
        {"opponent five beside engine fours",
         {"OOOOO.", "......", ".XXXX.", "......", "XXX.X."},
         0},
        {"five closed at both ends", {"OXXXXXO", ".......", "OOO...."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = board(c.rows, c.toMove);
        // Confirms that the diagram really produces the five; without it an empty result could
        // have another cause.
        ASSERT_GT(p.listCount(0, FiveOnBoard) + p.listCount(1, FiveOnBoard), 0);
        // Row 1 is blank in all four diagrams, so these killers and the hash move (1,1) are
        // playable cells. They would be listed if the prefix were built before the test for a
        // five.
        setKillers(0, at(2, 1), at(3, 1));
        EXPECT_TRUE(generate(p).empty());
        EXPECT_TRUE(generate(p, at(1, 1)).empty());
    }
}

TEST_F(MoveGeneration, WinningMoveGivesOnlyTheListHead) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int toMove;
        int player; // whose WinningMove list gives the one move
        int ownWins, otherWins;
    };
    const Case cases[] = {
        {"own two before opponent's one", {".XXXX.", "......", "XOOOO."}, 0, 0, 2, 1},
        {"own two before opponent's one, opponent to move",
         {".OOOO.", "......", "OXXXX."},
         1,
         1,
         2,
         1},
        // Blocking one of three is all that is left; the side's own open
        // three (a winning threat) is not offered.
        {"only the opponent's three",
         {".OOOO.", "......", ".OO.OO", "......", ".XXX.."},
         0,
         1,
         0,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = board(c.rows, c.toMove);
        // The counts prove that there was a choice to make. In the first case .XXXX. wins at (0,0)
        // and (5,0) and XOOOO. at (5,2), giving 2 and 1; in the third .OOOO. gives 2 and the gap
        // in .OO.OO one more, giving 3.
        ASSERT_EQ(p.listCount(c.toMove, WinningMove), c.ownWins);
        ASSERT_EQ(p.listCount(1 - c.toMove, WinningMove), c.otherWins);
        setKillers(0, at(0, 1), at(1, 1));
        const std::vector<Cell> expected{p.listHead(c.player, WinningMove)};
        EXPECT_EQ(generate(p), expected);
        EXPECT_EQ(generate(p, at(3, 1)), expected) << "the hash move is ignored";
    }
}

TEST_F(MoveGeneration, OwnWinningThreatsComeAlone) {
    const Position p = board({".XXX.", ".....", ".OOO."}, 0);
    // The opponent has an open three too, so the test shows that the side to move puts its own
    // threats first and does not mix in the blocking cells.
    ASSERT_GT(p.listCount(1, WinningThreat), 0);
    setKillers(0, at(0, 1), NoMove);
    EXPECT_EQ(generate(p), listCells(p, 0, WinningThreat));
    EXPECT_EQ(generate(p, at(2, 1)), listCells(p, 0, WinningThreat));
}

// The opponent's open three is met by a stone on its winning-threat cells or
// by a lone four; (4,1) is both and is listed once, in the first place met.
TEST_F(MoveGeneration, OpponentWinningThreatThenOwnLoneFours) {
    const Position p = board({".....", ".OOO.", "....X", "....X", "....X", "....O", ".......",
                              "OXXX...", ".......", ".....X."},
                             0);
    const std::vector<Cell> threats = listCells(p, 1, WinningThreat);
    const std::vector<Cell> fours   = listCells(p, 0, LoneFour);
    ASSERT_TRUE(contains(threats, at(4, 1)));
    ASSERT_TRUE(contains(fours, at(4, 1)));
    // One four with a minor has to exist for the last check of this test, which expects that cell
    // to be left out: this rule adds cells from the LoneFour list alone.
    ASSERT_EQ(p.listCount(0, FourAndMinor), 1);
    ASSERT_EQ(p.listCount(0, WinningThreat), 0);

    std::vector<Cell> expected = threats;
    for (Cell c : fours)
        if (!contains(expected, c)) expected.push_back(c);
    // O's three gives the threats (0,1) and (4,1); X's lone fours are (4,0), (4,1) and (4,7). That
    // is 2 + 3 with the shared cell counted once, so 4.
    ASSERT_EQ(expected.size(), 4u);

    setKillers(0, at(0, 0), at(9, 9));
    EXPECT_EQ(generate(p), expected);
    EXPECT_EQ(generate(p, at(8, 8)), expected) << "the hash move is ignored";
    EXPECT_FALSE(contains(generate(p), p.listHead(0, FourAndMinor)));
}

// X's cell (1,1) makes two open threes.
const std::vector<std::string> DoubleThree = {"......", "..XX..", ".X....", ".X....",
                                              "......", "......", "......"};

TEST_F(MoveGeneration, DoubleOpenThreeRule) {
    struct Case {
        const char* name;
        std::vector<std::string> extra; // rows appended below DoubleThree
        bool applies;
    };
    const Case cases[] = {
        {"opponent without fours", {"....O."}, true},
        {"opponent with lone fours", {"XOOO.."}, false},
        {"opponent with fours and minors", {"XOOO..", "......", "....OO"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case stores a killer, while the later ones expect a list with an empty prefix.
        killers.reset();
        std::vector<std::string> rows = DoubleThree;
        rows.insert(rows.end(), c.extra.begin(), c.extra.end());
        const Position p = board(rows, 0);
        ASSERT_EQ(listCells(p, 0, DoubleOpenThree), std::vector<Cell>{at(1, 1)});
        // With a winning threat on either side an earlier rule would decide, and the double three
        // would not be tested at all.
        ASSERT_EQ(p.listCount(1, WinningThreat) + p.listCount(0, WinningThreat), 0);
        if (c.applies) {
            setKillers(0, at(4, 0), NoMove);
            EXPECT_EQ(generate(p), std::vector<Cell>{at(1, 1)});
            EXPECT_EQ(generate(p, at(2, 2)), std::vector<Cell>{at(1, 1)});
        } else {
            ASSERT_GT(p.listCount(1, FourAndMinor) + p.listCount(1, LoneFour), 0);
            const std::vector<Cell> moves = generate(p);
            EXPECT_EQ(moves, orderedList(p, {}, false));
            // The forced rule would give one move here; a long list shows that generation went on
            // to the full order.
            EXPECT_GT(moves.size(), 20u);
        }
    }
}

// (5,7) is a lone open three for X and a four with a minor for O.
const std::vector<std::string> Mixed = {"......", "..XX..", ".X....", ".X....", ".....X",
                                        ".....X", "......", "XOOO..", "......", "....OO"};

TEST_F(MoveGeneration, FullListInterleavesTheSides) {
    for (int toMove : {0, 1}) {
        SCOPED_TRACE("to move " + std::to_string(toMove));
        const Position p = board(Mixed, toMove);
        ASSERT_EQ(p.listEntry(size_t(at(5, 7)), 0).category, LoneOpenThree);
        ASSERT_EQ(p.listEntry(size_t(at(5, 7)), 1).category, FourAndMinor);

        const std::vector<Cell> moves = generate(p);
        EXPECT_EQ(moves, orderedList(p, {}, false));

        // Exactly the empty cells of categories 3..10 of either player, once each.
        std::vector<Cell> listed;
        for (int player = 0; player < 2; ++player)
            for (int c = FourAndMinor; c <= ClosedTwoOnly; ++c)
                for (Cell cell : listCells(p, player, c))
                    if (!contains(listed, cell)) listed.push_back(cell);
        // This comparison does not rely on orderedList. A cell listed twice would also fail it, as
        // the two sorted vectors would differ in length.
        EXPECT_EQ(test::sortedCells(moves), test::sortedCells(listed));

        // The shared cell comes in O's FourAndMinor turn, the first turn
        // with cells in it whichever side is to move.
        const size_t strongest =
            size_t(p.listCount(0, FourAndMinor) + p.listCount(1, FourAndMinor));
        const auto where = std::find(moves.begin(), moves.end(), at(5, 7));
        ASSERT_NE(where, moves.end());
        // The sum is an upper limit for the length of this turn: a cell in both FourAndMinor lists
        // counts twice in it but is listed once.
        EXPECT_LT(size_t(where - moves.begin()), strongest);
    }
}

TEST_F(MoveGeneration, HashMoveLeavesOutTheWeakestCategories) {
    const Position p              = board(Mixed, 0);
    const Cell hash               = listCells(p, 0, LoneMinor).front();
    const std::vector<Cell> moves = generate(p, hash);
    EXPECT_EQ(moves, orderedList(p, {hash}, true));
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), hash);
    // Starts at 1 because the hash move was taken from LoneMinor and need not be strong for either
    // player.
    for (size_t i = 1; i < moves.size(); ++i) {
        auto strongFor = [&](int player) {
            const int category = p.listEntry(moves[i], player).category;
            return category >= FourAndMinor && category <= DoubleMinor;
        };
        const bool strong = strongFor(0) || strongFor(1);
        EXPECT_TRUE(strong) << "cell " << moves[i] << " is only a minor or closed two";
    }
    EXPECT_LT(moves.size(), generate(p).size());
}

// One X stone at (10,10): 24 LoneMinor and 8 ClosedTwoOnly cells, nothing
// stronger, so only killers decide whether the weakest categories follow a
// hash move.
TEST_F(MoveGeneration, HashMoveKillersAndLoneStone) {
    Position p       = test::emptyPosition();
    const Cell stone = makeCell(10, 10);
    p.setCell(stone, 1);
    // A lone stone reaches four cells in each of eight directions, 32 in all, which the two lists
    // share as 24 and 8.
    ASSERT_EQ(p.listCount(0, LoneMinor), 24);
    ASSERT_EQ(p.listCount(0, ClosedTwoOnly), 8);
    const Cell a = makeCell(10, 11), b = makeCell(11, 11), far = makeCell(0, 0);
    // Not equal to NoMove, yet outside the 20 by 20 board, so it has to be turned down by the test
    // for an empty cell.
    const Cell offBoard = makeCell(3, 25);
    ASSERT_EQ(p.listEntry(size_t(a), 0).category, LoneMinor);
    ASSERT_EQ(p.listEntry(size_t(b), 0).category, LoneMinor);
    ASSERT_EQ(p.listEntry(size_t(far), 0).category, Unlisted);

    struct Case {
        const char* name;
        Cell hash, first, second;
        std::vector<Cell> prefix;
        size_t size;
    };
    // Sizes follow from the 32 listed cells. A prefix cell that is also in a list changes its
    // place but not the total; far and stone are in no list and make it 33. A second killer equal
    // to the hash adds nothing, so the prefix stays at one cell and the weak categories follow.
    const Case cases[] = {
        {"hash alone is followed by everything", a, NoMove, NoMove, {a}, 32},
        {"hash and a killer: nothing else", a, b, NoMove, {a, b}, 2},
        {"first killer equal to the hash", a, a, b, {a, b}, 2},
        {"second killer equal to the hash", a, NoMove, a, {a}, 32},
        {"killers without a hash", NoMove, b, a, {b, a}, 32},
        {"equal killers listed once", NoMove, b, b, {b}, 32},
        {"occupied killer skipped", NoMove, stone, b, {b}, 32},
        {"-1 first killer skipped", NoMove, NoMove, b, {b}, 32},
        {"empty killer outside every list", NoMove, far, NoMove, {far}, 33},
        {"off-board killer skipped", NoMove, offBoard, NoMove, {}, 32},
        {"occupied hash move listed first", stone, NoMove, NoMove, {stone}, 33},
    };
    constexpr int Ply = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        killers.reset();
        setKillers(Ply, c.first, c.second);
        // Killers of other plies are never read.
        setKillers(Ply - 1, far, far);
        // far is in no list, so a read from a neighbouring ply would show as an extra cell, or as
        // a killer after the hash move that cuts off the weak categories.
        setKillers(Ply + 1, far, far);
        const std::vector<Cell> moves = generate(p, c.hash, Ply);
        EXPECT_EQ(moves.size(), c.size);
        // Has to stop the test on failure, because std::equal below reads as many moves as the
        // prefix has.
        ASSERT_GE(moves.size(), c.prefix.size());
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), moves.begin()));
        EXPECT_EQ(moves, orderedList(p, c.prefix, c.hash != NoMove));
        const std::vector<Cell> sorted = test::sortedCells(moves);
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
}

// ---- the move picker --------------------------------------------------------

std::vector<Cell> drain(MovePicker& picker) {
    std::vector<Cell> moves;
    // The bound ends the loop for a picker that keeps giving moves: it stops after MaxMoves + 1 of
    // them, and the expectation below then reports the failure.
    for (Cell move = picker.next(); move != NoMove && moves.size() <= MaxMoves;
         move      = picker.next())
        moves.push_back(move);
    EXPECT_EQ(picker.next(), NoMove) << "a drained picker stays drained";
    return moves;
}

// Positions of every rule of generation: random middle games, with fours,
// fives and forced replies where stones crowd, and each side to move.
std::vector<Position> pickerPositions() {
    std::vector<Position> positions;
    std::mt19937 random(2718u);
    for (int game = 0; game < 30; ++game) {
        Position p      = test::emptyPosition(game % 2);
        // Every third game is squeezed into 6 by 6 cells, where fours and fives come up far more
        // often than in 10 by 10.
        const int side  = game % 3 == 0 ? 6 : 10;
        const int steps = 4 + int(random() % 30);
        for (int step = 0; step < steps; ++step) {
            Cell cell;
            // Ends because a free cell is left: a game has at most 33 stones and the smaller area
            // has 36 cells.
            do
                cell = makeCell(5 + int(random() % unsigned(side)),
                                5 + int(random() % unsigned(side)));
            while (!p.isEmpty(cell));
            p.setCell(cell, 1 + int(random() % 2));
            // Stored after each stone, so a game adds 4 to 33 positions, from a single stone up to
            // the crowded end.
            positions.push_back(p);
        }
    }
    return positions;
}

TEST_F(MoveGeneration, EveryPositionFollowsThePlainOrder) {
    std::mt19937 random(99u);
    const std::vector<Position> positions = pickerPositions();
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p             = positions[i];
        const std::vector<Cell> plain = plainOrder(p, NoMove, NoMove, NoMove);
        // No hash move, a listed one, an occupied one, and killers of every kind.
        const Cell listedCell = plain.empty() ? NoMove : plain[random() % plain.size()];
        // Stays empty in every position, since stones are placed from (5,5) onwards.
        const Cell emptyCell  = makeCell(0, 0);
        // Finds the first stone in board order. Each stored position has at least one, so the
        // NoMove at the end is not reached.
        const Cell occupied   = [&] {
            for (int x = 0; x < 20; ++x)
                for (int y = 0; y < 20; ++y)
                    if (!p.isEmpty(makeCell(x, y))) return makeCell(x, y);
            return NoMove;
        }();
        // Alternates between a killer that must be listed and one that must be skipped as
        // occupied.
        const Cell secondKiller = i % 2 ? emptyCell : occupied;
        setKillers(3, listedCell, secondKiller);
        // The second value repeats the first killer, and in odd positions the last repeats the
        // second killer, so duplicates between hash move and killers are covered too.
        for (Cell hash : {NoMove, listedCell, occupied, emptyCell}) {
            ASSERT_EQ(generate(p, hash, 3), plainOrder(p, hash, listedCell, secondKiller))
                << "position " << i << ", hash " << hash;
            MovePicker picker(p, hash, killers, 3);
            drain(picker);
            // This reading is tried on a position that does not change while the picker is
            // drained; the next test, which alters the lists between picks, uses the default one.
            MovePicker inPlace(p, hash, killers, 3, ListReading::InPlace);
            ASSERT_EQ(drain(inPlace), plainOrder(p, hash, listedCell, secondKiller))
                << "in place, position " << i << ", hash " << hash;
        }
    }
}

TEST_F(MoveGeneration, PickerKeepsTheOrderOfItsCreation) {
    std::mt19937 random(4u);
    std::vector<Position> positions = pickerPositions();
    for (size_t i = 0; i < positions.size(); ++i) {
        Position& p                    = positions[i];
        // Taken before the picker exists and before the position is touched, so it holds the order
        // the picker has to keep.
        const std::vector<Cell> before = generate(p);
        MovePicker picker(p, NoMove, killers, 0);
        std::vector<Cell> picked;
        // Searching the first moves reorders the lists; the picker must not see it.
        for (Cell move = picker.next(); move != NoMove; move = picker.next()) {
            picked.push_back(move);
            if (picked.size() <= 3) {
                // Playing a move and taking it back, as a search does, restores the stones but may
                // leave the lists in another order. The stone value is the player's number plus
                // one, and 0 clears the cell.
                p.setCell(move, p.sideToMove() + 1);
                p.setCell(move, 0);
                p.placeAndRemove(before[random() % before.size()], 1 + int(random() % 2));
            }
        }
        ASSERT_EQ(picked, before) << "position " << i;
    }
}

} // namespace
} // namespace vorlane
