/*
 * Rebuilds codes, categories and list counts from a position's stones and compares them with what
 * the position has kept up to date. The recomputation cuts its own coordinate lines into segments
 * but still reads the position's pattern table, so it tests the updating and not the table's
 * contents. The check runs in a fixed order: stones, hash and count first, then codes and
 * categories, then the linked lists, since each stage relies on the one before. It returns at the
 * first fault, and an empty string means none was found.
 */
#include "support/bookkeeping_check.h"

#include <sstream>

namespace vorlane::test {

namespace {

constexpr int N = MaxBoardSide;

// Coordinate steps of directions 0..3, matching the index steps 1, 32, 31, 33.
constexpr int StepX[4] = {0, 1, 1, 1};
// Direction 2 raises x and lowers y, which is 32 - 1 = 31 in the cell index; direction 3 raises
// both, 32 + 1 = 33.
constexpr int StepY[4] = {1, 0, -1, 1};

bool onBoard(int x, int y) {
    return x >= 0 && y >= 0 && x < N && y < N;
}

// A fault message, streamed together as a test assertion's would be.
class Fault {
  public:
    template <typename T> Fault& operator<<(const T& value) {
        text << value;
        return *this;
    }
    // The implicit conversion lets a function returning std::string end with a streamed Fault; the
    // text is copied out before the temporary dies.
    operator std::string() const { return text.str(); }

  private:
    std::ostringstream text;
};

} // namespace

std::string cellName(Cell cell) {
    std::ostringstream out;
    out << '(' << cellX(cell) << ',' << cellY(cell) << ')';
    return out.str();
}

namespace {

// The lines of the board by coordinates: for each direction, the runs of
// five or more cells, first cell first.
const std::vector<std::pair<int, std::vector<Cell>>>& boardLines() {
    // Built on the first call and reused, since the lines depend only on the board size.
    static const auto lines = [] {
        std::vector<std::pair<int, std::vector<Cell>>> all;
        for (int d = 0; d < 4; ++d)
            for (int x0 = 0; x0 < N; ++x0)
                for (int y0 = 0; y0 < N; ++y0) {
                    // A cell starts a line exactly when one step back leaves the board, so each
                    // line is collected once.
                    if (onBoard(x0 - StepX[d], y0 - StepY[d])) continue; // not a first cell
                    std::vector<Cell> line;
                    for (int x = x0, y = y0; onBoard(x, y); x += StepX[d], y += StepY[d])
                        line.push_back(makeCell(x, y));
                    // On a side of 20 each diagonal direction has 39 runs; the 8 with one to four
                    // cells are dropped, leaving 31.
                    if (line.size() >= 5) all.emplace_back(d, std::move(line)); // corners hold none
                }
        return all;
    }();
    return lines;
}

} // namespace

Bookkeeping recomputeBookkeeping(const Position& position) {
    Bookkeeping b;
    // Both vectors are indexed by cell index, which also has values that are no board cell. Those
    // entries keep these defaults, as do the codes of cells in no segment of five.
    b.codes.assign(BoardCells, CellCodes{});
    b.categories.assign(BoardCells, {Unlisted, Unlisted});
    const TableGen& t = *position.tables();
    std::array<int, BoardCells> state{};
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y)
            state[size_t(makeCell(x, y))] = position.cellState(makeCell(x, y));

    for (const auto& [d, line] : boardLines())
        for (int player = 0; player < 2; ++player) {
            // Player 0 owns state 1 and is blocked by 2; player 1 owns 2 and is blocked by 1.
            const int own = player + 1, other = 2 - player;
            size_t begin = 0;
            while (begin < line.size()) {
                if (state[size_t(line[begin])] == other) {
                    ++begin;
                    continue;
                }
                // A segment runs up to the next opposing stone or the end of the line, and bit i
                // of the mask is its i-th cell. For player 0 the line O.XX..O gives begin 1, end
                // 6, length 5 and mask 6 (bits 1 and 2).
                size_t end    = begin;
                uint32_t mask = 0;
                for (; end < line.size() && state[size_t(line[end])] != other; ++end)
                    if (state[size_t(line[end])] == own) mask |= 1u << (end - begin);
                const size_t length = end - begin;
                // A shorter segment has no room for five, so its cells keep code zero. In longer
                // ones each cell's code goes to index player * 4 + d, so player 1 in direction 2
                // writes index 6.
                if (length >= 5)
                    for (size_t i = 0; i < length; ++i)
                        b.codes[size_t(line[begin + i])][size_t(player * 4 + d)] =
                            t.entry(int(length), mask).codes[i];
                begin = end;
            }
        }

    // Classifying needs a second pass, because a cell's codes are complete only once the lines of
    // all directions have been read.
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            const Cell cell = makeCell(x, y);
            for (int player = 0; player < 2; ++player) {
                const ThreatCategory c =
                    classify(&b.codes[size_t(cell)][size_t(player * 4)], position.rule());
                b.categories[size_t(cell)][size_t(player)] = c;
                if (c != Unlisted) ++b.counts[size_t(player)][c];
            }
        }
    return b;
}

std::string bookkeepingFault(const Position& position) {
    const TableGen& t = *position.tables();
    uint64_t hash     = 0;
    int stones        = 0;
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            const Cell cell = makeCell(x, y);
            const int state = position.cellState(cell);
            for (int d = 0; d < 4; ++d) {
                const LineSlot& slot = t.cellLines[size_t(cell)][size_t(d)];
                // A negative line means the cell has no line record in this direction, so there is
                // no copy to compare.
                if (slot.line < 0) continue;
                const auto& stones = position.lineStones(slot.line);
                // The first record gives bit 0 and the second bit 1, so a stone only in the second
                // reads 0 | 1 << 1 = 2, the opponent's state.
                const int copy =
                    int(stones[0] >> slot.position & 1) | int(stones[1] >> slot.position & 1) << 1;
                if (copy != state)
                    return Fault() << "cell " << cellName(cell) << " is " << state
                                   << " in direction 0 but " << copy << " in direction " << d;
            }
            // State 3 would mean both players hold the cell; it is rejected before the state is
            // used to pick a key.
            if (state == 3) return Fault() << "state 3 at " << cellName(cell);
            if (state) {
                hash ^= position.keys()->keys[size_t(state)][size_t(cell)];
                ++stones;
            }
        }
    // The hash must be the XOR of the stones' keys and nothing else, so placing order has no
    // effect and an empty board gives 0.
    if (hash != position.hash()) return Fault() << "hash differs from stones";
    if (stones != position.stoneCount())
        return Fault() << "stoneCount " << position.stoneCount() << ", board holds " << stones;

    // Recomputing reads stones through cellState alone, which is enough now that every direction
    // is known to agree with it.
    const Bookkeeping expected = recomputeBookkeeping(position);
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            const Cell cell      = makeCell(x, y);
            const CellCodes have = position.codes(cell);
            for (int i = 0; i < 8; ++i)
                if (have[size_t(i)] != expected.codes[size_t(cell)][size_t(i)])
                    return Fault()
                           << "code of " << cellName(cell) << " player " << i / 4 << " direction "
                           << i % 4 << " is " << int(have[size_t(i)]) << ", expected "
                           << int(expected.codes[size_t(cell)][size_t(i)]) << "\n"
                           << boardText(position);
            for (int d = 0; d < 4; ++d) {
                // The line records hold a second copy of each code, which must match the
                // recomputation as well.
                const LineSlot& slot = t.cellLines[size_t(cell)][size_t(d)];
                for (int p = 0; slot.line >= 0 && p < 2; ++p)
                    if (position.lineCodes(slot.line, p)[size_t(slot.position)] !=
                        expected.codes[size_t(cell)][size_t(p * 4 + d)])
                        return Fault() << "line code of " << cellName(cell) << " player " << p
                                       << " direction " << d << " differs from the cell's code";
            }
            for (int p = 0; p < 2; ++p) {
                const int have = position.listEntry(cell, p).category;
                const int want = expected.categories[size_t(cell)][size_t(p)];
                if (have != want)
                    return Fault() << "category of " << cellName(cell) << " player " << p << " is "
                                   << have << ", expected " << want << "\n"
                                   << boardText(position);
            }
        }

    for (int p = 0; p < 2; ++p) {
        // Marks are kept per player across all categories: a cell may be listed once for each
        // player, but not twice for one.
        std::vector<bool> seen(BoardCells, false);
        for (int c = 0; c < ListedCategories; ++c) {
            // Starting at -1 requires the head of the list to have prev -1.
            Cell previous = -1;
            int length    = 0;
            for (Cell cell = position.listHead(p, c); cell != -1;
                 cell      = position.listEntry(cell, p).next) {
                // The range is tested before the index is used below, so a broken link is reported
                // and not followed.
                if (cell < 0 || !onBoard(cellX(cell), cellY(cell)))
                    return Fault() << "list " << p << "/" << c << " links to index " << cell;
                // This also ends a walk round a cycle, since the first cell met again returns a
                // fault.
                if (seen[size_t(cell)])
                    return Fault() << cellName(cell) << " is listed twice for " << p << " (list "
                                   << c << ")";
                seen[size_t(cell)]        = true;
                const CellListEntry entry = position.listEntry(cell, p);
                if (entry.category != c)
                    return Fault() << cellName(cell) << " in list " << p << "/" << c
                                   << " has category " << int(entry.category);
                if (entry.prev != previous)
                    return Fault() << cellName(cell) << " in list " << p << "/" << c << " has prev "
                                   << entry.prev << ", expected " << previous;
                // Cells in the FiveOnBoard list must hold a stone, and cells in every other list
                // must be empty.
                if ((c == FiveOnBoard) != (position.cellState(cell) != 0))
                    return Fault() << cellName(cell) << " in list " << p << "/" << c
                                   << " has state " << position.cellState(cell);
                previous = cell;
                ++length;
            }
            if (length != position.listCount(p, c))
                return Fault() << "list " << p << "/" << c << " has " << length << " cells, count "
                               << position.listCount(p, c);
        }
        // The walks above show that listed cells have the right category; this is the converse,
        // finding cells that have a category but were reached by no list.
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y) {
                const Cell cell = makeCell(x, y);
                if (position.listEntry(cell, p).category != Unlisted && !seen[size_t(cell)])
                    return Fault()
                           << cellName(cell) << " has a category for " << p << " but no list";
            }
    }

    if (position.hasDirtyCells()) return Fault() << "dirty marks left";
    return {};
}

std::string boardText(const Position& position) {
    std::ostringstream out;
    for (int y = 0; y < N; ++y) {
        // The state indexes the string directly, so 0 to 3 print as dot, X, O and question mark.
        for (int x = 0; x < N; ++x) out << ".XO?"[position.cellState(makeCell(x, y))];
        out << '\n';
    }
    return out.str();
}

} // namespace vorlane::test
