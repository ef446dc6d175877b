/*
 * Checks the generated line geometry and pattern codes for both rules. The geometry tests compare
 * hand-worked slots with the tables, then check that the per-cell slots and the per-line records
 * describe the same lines. The pattern tests compare codes with written examples and with a slow
 * recursive reference: exhaustively for short segments, by seeded random samples for long ones,
 * and window by window around each cell. The size 20 tables are built once and shared by the
 * tests, which only read them.
 */
#include "tables/table_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "types.h"

namespace vorlane {
namespace {

// The first call builds the tables of both rules, whichever is asked for; later calls reuse them,
// which matters as the pattern tests call this once for every mask.
const TableGen& tables(int rule) {
    static const auto rule0 = makeTableGen(20, 0);
    static const auto rule1 = makeTableGen(20, 1);
    return rule ? *rule1 : *rule0;
}

// ---- geometry ------------------------------------------------------------

TEST(Geometry, LineCountsForSize20And5) {
    // Diagonals shorter than five cells get no line. A 20x20 board has 39 diagonals each way, and
    // four at each end are too short, which leaves 31; a 5x5 board has 9 and keeps 1.
    const TableGen& t = tables(0);
    EXPECT_EQ(t.lineStart[0].size(), 20u);
    EXPECT_EQ(t.lineStart[1].size(), 20u);
    EXPECT_EQ(t.lineStart[2].size(), 31u);
    EXPECT_EQ(t.lineStart[3].size(), 31u);
    EXPECT_EQ(t.cellLines.size(), 628u);

    const auto small = makeTableGen(5, 0);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(small->lineStart[d].size(), d < 2 ? 5u : 1u);
    EXPECT_EQ(small->lineStart[2][0], makeCell(0, 4));
    EXPECT_EQ(small->lineStart[3][0], makeCell(0, 0));
    EXPECT_EQ(small->lineLength[2][0], 5);
}

// One expected slot: the cell and direction, then the line's number, the cell's index along the
// line and the number of cells behind it. Line numbers run through the directions in turn, so
// direction 0 has 0 to 19, direction 1 has 20 to 39, direction 2 has 40 to 70 and direction 3 has
// 71 to 101. Cell 0,3 has no line in direction 2, as that diagonal holds four cells; 0,4 starts
// the first one that holds five.
struct SlotCase {
    int x, y, d;
    int line, position, after; // line -1: no line
};

TEST(Geometry, CellSlots) {
    const SlotCase cases[] = {
        {0, 0, 0, 0, 0, 19},   {0, 0, 1, 20, 0, 19},   {0, 0, 2, -1, 0, 0},
        {0, 0, 3, 86, 0, 19},  {10, 10, 0, 10, 10, 9}, {10, 10, 1, 30, 10, 9},
        {10, 10, 2, 56, 9, 9}, {10, 10, 3, 86, 10, 9}, {0, 3, 2, -1, 0, 0},
        {0, 4, 2, 40, 0, 4},   {4, 0, 2, 40, 4, 0},    {0, 19, 2, 55, 0, 19},
        {0, 19, 3, -1, 0, 0},  {19, 19, 1, 39, 19, 0},
    };
    const TableGen& t = tables(0);
    for (const auto& c : cases) {
        const LineSlot& s = t.cellLines[size_t(makeCell(c.x, c.y))][size_t(c.d)];
        SCOPED_TRACE("cell " + std::to_string(c.x) + "," + std::to_string(c.y) + " d" +
                     std::to_string(c.d));
        EXPECT_EQ(s.line, c.line);
        EXPECT_EQ(s.position, c.position);
        EXPECT_EQ(s.cellsAfter, c.after);
        EXPECT_EQ(s.step, c.line < 0 ? 0 : DirectionStep[size_t(c.d)]);
    }
}

TEST(Geometry, OffBoardIndicesHaveEmptySlots) {
    const TableGen& t = tables(0);
    for (int y = 20; y < 32; ++y)
        for (const LineSlot& s : t.cellLines[size_t(makeCell(0, y))]) EXPECT_EQ(s.line, -1);
}

// Walks from each cell back to the start of its line, position steps of the slot's step, and
// expects the recorded start there. The length must be the cells before, the cells after and the
// cell itself.
TEST(Geometry, SlotsAgreeWithLineRecords) {
    const TableGen& t = tables(0);
    std::vector<std::pair<int, int>> numbered; // (direction, k) for each line number
    for (int d = 0; d < 4; ++d)
        for (size_t k = 0; k < t.lineStart[d].size(); ++k) numbered.emplace_back(d, int(k));
    // 20 + 20 + 31 + 31 lines. The check is fatal because the slots' line numbers index this list
    // below.
    ASSERT_EQ(numbered.size(), 102u);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            for (int d = 0; d < 4; ++d) {
                const Cell c      = makeCell(x, y);
                const LineSlot& s = t.cellLines[size_t(c)][size_t(d)];
                if (s.line < 0) {
                    ASSERT_GE(d, 2) << "every cell has rows and columns";
                    continue;
                }
                const auto [dir, k] = numbered[size_t(s.line)];
                EXPECT_EQ(dir, d);
                EXPECT_EQ(t.lineStart[dir][size_t(k)], c - s.position * s.step);
                EXPECT_EQ(t.lineLength[dir][size_t(k)], s.position + s.cellsAfter + 1);
            }
}

// A segment of length l has 2^l masks and the lengths from 5 up are stored one after the other, so
// length l starts at 2^l - 32: 0 for 5, 32 for 6. The sum over 5 to 20 is 2^21 - 32 entries.
TEST(Geometry, EntryIndexRanges) {
    const TableGen& t = tables(0);
    for (int l = 0; l < 5; ++l) EXPECT_EQ(t.firstEntry[l], -1);
    EXPECT_EQ(t.firstEntry[5], 0);
    EXPECT_EQ(t.lastEntry[5], 31);
    EXPECT_EQ(t.firstEntry[6], 32);
    EXPECT_EQ(t.firstEntry[20], (1 << 20) - 32);
    EXPECT_EQ(t.lastEntry[20], (1 << 21) - 33);
    EXPECT_EQ(t.patterns.size(), size_t((1 << 21) - 32));
}

// ---- patterns ------------------------------------------------------------

uint32_t maskOf(const std::string& segment) {
    uint32_t m = 0;
    for (size_t t = 0; t < segment.size(); ++t)
        if (segment[t] == 'X') m |= 1u << t;
    return m;
}

struct PatternCase {
    const char* segment;
    std::vector<int> rule0;
    std::vector<int> rule1; // empty: same as rule 0
};

TEST(Patterns, ExampleSegments) {
    const PatternCase cases[] = {
        {".....", {0, 0, 0, 0, 0}, {}},
        {"..X..", {1, 1, 9, 1, 1}, {}},
        {".XXX.", {5, 9, 9, 9, 5}, {}},
        {"XX.XX", {9, 9, 7, 9, 9}, {}},
        {"X.X.X", {9, 5, 9, 5, 9}, {}},
        {"X...X", {9, 3, 3, 3, 9}, {}},
        {".XXX..", {5, 9, 9, 9, 6, 5}, {}},
        {"..XXX..", {5, 6, 9, 9, 9, 6, 5}, {}},
        {".XX.X.", {5, 9, 9, 6, 9, 5}, {}},
        {".XXXX.", {7, 9, 9, 9, 9, 7}, {}},
        {"XXXX.X", {9, 9, 9, 9, 8, 9}, {}},
        {"X.X.X.X", {9, 5, 9, 6, 9, 5, 9}, {}},
        {"XX..XX", {9, 9, 5, 5, 9, 9}, {9, 9, 0, 0, 9, 9}},
        {".X.X.X.", {3, 9, 5, 9, 5, 9, 3}, {0, 9, 5, 9, 5, 9, 0}},
        {"XXXX.......", {9, 9, 9, 9, 7, 5, 3, 1, 0, 0, 0}, {9, 9, 9, 9, 7, 0, 0, 0, 0, 0, 0}},
        {"XXXXX......",
         {10, 10, 10, 10, 10, 8, 5, 3, 1, 0, 0},
         {10, 10, 10, 10, 10, 8, 0, 0, 0, 0, 0}},
        {"XXXXXX.....",
         {11, 11, 11, 11, 11, 11, 8, 5, 3, 1, 0},
         {11, 11, 11, 11, 11, 11, 8, 0, 0, 0, 0}},
        {"XXX.XX.....", {9, 9, 9, 8, 9, 9, 5, 4, 3, 1, 0}, {9, 9, 9, 8, 9, 9, 3, 3, 3, 0, 0}},
        {"....X......", {1, 2, 2, 2, 9, 2, 2, 2, 1, 0, 0}, {}},
    };
    for (const auto& c : cases)
        for (int rule = 0; rule < 2; ++rule) {
            const std::string segment = c.segment;
            const auto& expected      = rule && !c.rule1.empty() ? c.rule1 : c.rule0;
            const auto& codes = tables(rule).entry(int(segment.size()), maskOf(segment)).codes;
            // An entry has 20 codes whatever its segment's length; those past the segment's end
            // must be 0.
            for (size_t t = 0; t < 20; ++t)
                EXPECT_EQ(codes[t], t < expected.size() ? expected[t] : 0)
                    << segment << " rule " << rule << " cell " << t;
        }
}

// The codes straight from their definition, one cell at a time.
class ReferenceCodes {
  public:
    ReferenceCodes(int length, int rule) : length_(length), rule_(rule) {}

    // The memo's key holds only mask and cell, so one object serves one length and one rule. The
    // recursion ends because each step down adds a stone to the mask.
    int code(uint32_t mask, int c) {
        const auto key = std::make_pair(mask, c);
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;
        const int result = compute(mask, c);
        memo_[key]       = result;
        return result;
    }

  private:
    // The code of a stone depends on the length of its run. For an empty cell a stone is put
    // there; unless that makes five or more, the result follows from the codes that the empty
    // cells at both ends of the new run then have.
    int compute(uint32_t mask, int c) {
        // Sets first to the run's first cell and end to one past its last, so the length is end -
        // first. The cell itself is counted without a look at its bit.
        auto runAround = [&](uint32_t m, int cell, int& first, int& end) {
            first = cell;
            while (first > 0 && (m >> (first - 1) & 1)) --first;
            end = cell + 1;
            while (end < length_ && (m >> end & 1)) ++end;
        };
        int first, end;
        if (mask >> c & 1) {
            runAround(mask, c, first, end);
            const int n = end - first;
            return n < 5 ? Stone : n == 5 ? FiveStone : OverlineStone;
        }
        const uint32_t next = mask | 1u << c;
        runAround(next, c, first, end);
        const int n = end - first;
        if (n == 5) return Five;
        if (n > 5) return Overline;
        // Only the cells touching the run can lengthen it. At an edge of the segment there is none
        // on that side, so the list holds two, one or no cells.
        std::vector<int> neighbours;
        if (first > 0) neighbours.push_back(code(next, first - 1));
        if (end < length_) neighbours.push_back(code(next, end));
        int winning = 0, best = None;
        for (int k : neighbours) {
            // In "XX..XX" a stone on cell 2 leaves cell 3, which would make six in a row. Rule 0
            // counts that as a win, so cell 2 is a Four; rule 1 does not, and the cell gets None.
            winning += k == Five || (rule_ == 0 && k == Overline);
            // Each weaker code is one move behind a stronger one. The maximum keeps the better
            // side, which relies on the codes being numbered in order of strength.
            if (k == OpenFour) best = std::max(best, int(OpenThree));
            if (k == Four) best = std::max(best, int(ClosedThree));
            if (k == OpenThree) best = std::max(best, int(OpenTwo));
            if (k == ClosedThree) best = std::max(best, int(ClosedTwo));
        }
        // Two winning cells cannot both be blocked by one stone. In "..XXX.." a stone on cell 1
        // can grow to five at cells 0 and 5, an OpenFour; on cell 0 it can only at cell 1, a Four.
        if (winning == 2) return OpenFour;
        if (winning == 1) return Four;
        return best;
    }

    int length_, rule_;
    std::map<std::pair<uint32_t, int>, int> memo_;
};

TEST(Patterns, EveryShortMaskMatchesTheDefinition) {
    for (int rule = 0; rule < 2; ++rule)
        for (int length = 5; length <= 10; ++length) {
            ReferenceCodes reference(length, rule);
            for (uint32_t m = 0; m < (1u << length); ++m) {
                const auto& codes = tables(rule).entry(length, m).codes;
                for (int t = 0; t < 20; ++t)
                    ASSERT_EQ(codes[size_t(t)], t < length ? reference.code(m, t) : 0)
                        << "rule " << rule << " length " << length << " mask " << m << " cell "
                        << t;
            }
        }
}

TEST(Patterns, SampledLongMasksMatchTheDefinition) {
    // The fixed seed gives the same masks on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int rule = 0; rule < 2; ++rule)
        for (int length = 11; length <= 20; ++length) {
            ReferenceCodes reference(length, rule);
            for (int sample = 0; sample < 300; ++sample) {
                // Sparse and dense boards both.
                uint32_t m = random() & ((1u << length) - 1);
                // The second random mask leaves about a quarter of the cells filled instead of
                // half.
                if (sample % 2) m &= random();
                const auto& codes = tables(rule).entry(length, m).codes;
                for (int t = 0; t < length; ++t)
                    ASSERT_EQ(codes[size_t(t)], reference.code(m, t))
                        << "rule " << rule << " length " << length << " mask " << m << " cell "
                        << t;
            }
        }
}

// Long segments are built from the codes of short windows: every window
// content around every cell, with random stones outside it, must still give
// the code of the definition. Lengths 12 and 13 put the segment's ends inside
// the windows, and an odd and an even count of cells between them.
TEST(Patterns, EveryWindowOfLongMasksMatchesTheDefinition) {
    std::mt19937 random(11);
    for (int rule = 0; rule < 2; ++rule)
        for (int length : {12, 13, 20})
            for (int t = 0; t < length; ++t) {
                // The window is cut at the segment's ends: for length 12, cell 0 has cells 0 to 5
                // and 64 contents, cell 5 has cells 0 to 10 and 2048.
                const int first = std::max(0, t - 5), last = std::min(length - 1, t + 5);
                const uint32_t window = ((1u << (last - first + 1)) - 1) << first;
                for (uint32_t w = 0; w < (1u << (last - first + 1)); ++w) {
                    // The random stones are cleared inside the window before w is put there, so
                    // each content is tested exactly.
                    const uint32_t m = (random() & ((1u << length) - 1) & ~window) | w << first;
                    // A new reference for each mask keeps the memo small; a shared one would give
                    // the same codes.
                    ReferenceCodes reference(length, rule);
                    ASSERT_EQ(tables(rule).entry(length, m).codes[size_t(t)], reference.code(m, t))
                        << "rule " << rule << " length " << length << " mask " << m << " cell "
                        << t;
                }
            }
}

} // namespace
} // namespace vorlane
