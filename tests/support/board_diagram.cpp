/*
 * Turns small text diagrams into positions for tests, and lists or compares what those positions
 * hold. A diagram is parsed into stones, one stone may be moved to the front so that the wanted
 * side is to move, and the stones are then placed one by one on an empty position. Tables and keys
 * are function-local statics built on first use, so positions made here hash alike and can be
 * compared. The two assertion helpers stop at the first difference.
 */
#include "support/board_diagram.h"

#include <algorithm>

namespace vorlane::test {

namespace {

constexpr int N = MaxBoardSide;

bool onBoard(int x, int y) {
    return x >= 0 && y >= 0 && x < N && y < N;
}

} // namespace

// The first call builds the tables of both rules, whichever one it asks for. Any nonzero rule
// selects the rule 1 tables.
std::shared_ptr<const TableGen> sharedTables(int rule) {
    static const auto rule0 = makeTableGen(N, 0);
    static const auto rule1 = makeTableGen(N, 1);
    return rule ? rule1 : rule0;
}

std::shared_ptr<const ZobristKeys> sharedKeys() {
    // The first key set of a generator, as a fresh engine draws.
    static KeyGenerator generator;
    // The generator is static and declared first because this initialiser draws from it; later
    // calls return the same set and draw nothing.
    static const auto keys = initZobristKeys(generator);
    return keys;
}

Position emptyPosition(int rule) {
    return Position(sharedTables(rule), sharedKeys());
}

std::vector<Stone> parseDiagram(const Diagram& diagram) {
    std::vector<Stone> stones;
    for (size_t r = 0; r < diagram.rows.size(); ++r)
        for (size_t c = 0; c < diagram.rows[r].size(); ++c) {
            const char ch = diagram.rows[r][c];
            const int x = diagram.originX + int(c), y = diagram.originY + int(r);
            if (ch == '.') continue;
            // EXPECT_TRUE records a failure and carries on, so the condition below repeats both
            // tests to keep a bad character or an off-board cell out of the list.
            EXPECT_TRUE(ch == 'X' || ch == 'O') << "bad diagram character '" << ch << "'";
            EXPECT_TRUE(onBoard(x, y)) << "diagram leaves the board at " << x << "," << y;
            if ((ch == 'X' || ch == 'O') && onBoard(x, y))
                stones.push_back({makeCell(x, y), ch == 'X' ? 1 : 2});
        }
    return stones;
}

void placeStones(Position& position, const std::vector<Stone>& stones) {
    for (const Stone& s : stones) position.setCell(s.cell, s.state);
}

Position positionFrom(const Diagram& diagram, int rule, int toMove) {
    std::vector<Stone> stones = parseDiagram(diagram);
    // With toMove 0 and three stones, firstState is (0 + 3) % 2 + 1 = 2, so an O must go first:
    // player 1 plus 3 stones is even, which leaves player 0 to move.
    if (toMove >= 0) {
        // sideToMove = (firstPlayer + stoneCount) mod 2.
        const int firstState = (toMove + int(stones.size())) % 2 + 1;
        const auto first     = std::find_if(stones.begin(), stones.end(),
                                            [&](const Stone& s) { return s.state == firstState; });
        EXPECT_NE(first, stones.end()) << "no stone of state " << firstState << " to place first";
        // Only the found stone moves to the front and the others keep their order: X X O becomes O
        // X X.
        if (first != stones.end()) std::rotate(stones.begin(), first, first + 1);
    }
    Position position = emptyPosition(rule);
    placeStones(position, stones);
    return position;
}

std::vector<Cell> listCells(const Position& position, int player, int category) {
    std::vector<Cell> cells;
    for (Cell c = position.listHead(player, category); c != -1 && cells.size() < 400;
         c      = position.listEntry(c, player).next)
        cells.push_back(c);
    return cells;
}

std::vector<Cell> sortedCells(std::vector<Cell> cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

::testing::AssertionResult bookkeepingIsConsistent(const Position& position) {
    const std::string fault = bookkeepingFault(position);
    if (fault.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault;
}

::testing::AssertionResult sameBookkeeping(const Position& a, const Position& b) {
    if (a.hash() != b.hash() || a.stoneCount() != b.stoneCount())
        return ::testing::AssertionFailure() << "hash or stone count differ";
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            const Cell cell = makeCell(x, y);
            if (a.cellState(cell) != b.cellState(cell))
                return ::testing::AssertionFailure() << "stones differ at " << cellName(cell);
            if (a.codes(cell) != b.codes(cell))
                return ::testing::AssertionFailure() << "codes differ at " << cellName(cell);
            for (int p = 0; p < 2; ++p)
                if (a.listEntry(cell, p).category != b.listEntry(cell, p).category)
                    return ::testing::AssertionFailure()
                           << "category of player " << p << " differs at " << cellName(cell);
        }
    // Counts are kept apart from the categories, so they can differ even when every cell agrees.
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < ListedCategories; ++c)
            if (a.listCount(p, c) != b.listCount(p, c))
                return ::testing::AssertionFailure() << "list counts differ";
    if (a.score() != b.score())
        return ::testing::AssertionFailure() << "score " << a.score() << " vs " << b.score();
    return ::testing::AssertionSuccess();
}

} // namespace vorlane::test
