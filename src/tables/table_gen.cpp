#include "tables/table_gen.h"

#include <bit>

#include "types.h"

namespace vorlane {

TableGen::TableGen(int32_t size_, int32_t rule_) : size(size_), rule(rule_) {
    buildGeometry();
    buildPatterns();
}

std::shared_ptr<const TableGen> makeTableGen(int32_t size, int32_t rule) {
    return std::make_shared<const TableGen>(size, rule);
}

void TableGen::buildGeometry() {
    const int n  = size;
    auto addLine = [&](int d, int start, int length) {
        lineStart[d].push_back(int16_t(start));
        lineLength[d].push_back(int8_t(length));
    };
    for (int i = 0; i < n; ++i) addLine(0, i * 32, n);
    for (int i = 0; i < n; ++i) addLine(1, i, n);
    for (int i = 0; i <= n - 6; ++i) addLine(2, i + 4, i + 5);
    for (int i = n - 5; i <= 2 * n - 10; ++i) addLine(2, (i - (n - 5)) * 32 + n - 1, 2 * n - 5 - i);
    for (int i = 0; i <= n - 6; ++i) addLine(3, n - 5 - i, i + 5);
    for (int i = n - 5; i <= 2 * n - 10; ++i) addLine(3, (i - (n - 5)) * 32, 2 * n - 5 - i);

    cellLines.assign(size_t(33 * n - 32), std::array<LineSlot, 4>{});
    int lineNumber = 0;
    for (int d = 0; d < 4; ++d)
        for (size_t k = 0; k < lineStart[d].size(); ++k, ++lineNumber) {
            int cell         = lineStart[d][k];
            const int length = lineLength[d][k];
            for (int l = 0; l < length; ++l, cell += DirectionStep[d])
                cellLines[size_t(cell)][d] = {int8_t(lineNumber), DirectionStep[d],
                                              int8_t(length - l - 1), int8_t(l)};
        }

    // Index ranges of the pattern table: each length's block doubles.
    firstEntry.assign(size_t(n + 1), -1);
    lastEntry.assign(size_t(n + 1), -1);
    int32_t block = 32;
    for (int length = 5; length <= n; ++length, block *= 2) {
        firstEntry[length] = lastEntry[length - 1] + 1;
        lastEntry[length]  = firstEntry[length] + block - 1;
    }
}

namespace {

// Calls f(first, end) for every maximal run of set bits of a stone mask.
template <typename F> inline void forEachRun(uint32_t mask, F&& f) {
    while (mask) {
        const int first  = std::countr_zero(mask);
        const int length = std::countr_one(mask >> first);
        f(first, first + length);
        mask &= ~(((1u << length) - 1) << first);
    }
}

inline void raise(int8_t& code, int8_t to) {
    if (code < to) code = to;
}

// Gives every stone s of the run [first, end) of mask, in the entry of mask
// without s, at least the code `to`.
inline void raiseRunStones(PatternEntry* block, uint32_t mask, int first, int end, int8_t to) {
    for (int s = first; s < end; ++s) raise(block[mask ^ (1u << s)].codes[s], to);
}

// All passes of one segment length. Every write lands on an empty cell of a
// mask with one stone fewer, and entries of different lengths never meet, so
// a length's block is finished before the next one is touched.
void buildLength(PatternEntry* block, int length, int32_t rule) {
    const uint32_t masks = 1u << length;

    // Stones: part of a run shorter than five, of exactly five, or longer.
    for (uint32_t m = 0; m < masks; ++m)
        forEachRun(m, [&](int first, int end) {
            const int n       = end - first;
            const int8_t code = n < 5 ? Stone : n == 5 ? FiveStone : OverlineStone;
            for (int t = first; t < end; ++t) block[m].codes[t] = code;
        });

    // Five and overline cells: the stones of a five or overline, one at a time removed.
    for (uint32_t m = 0; m < masks; ++m)
        forEachRun(m, [&](int first, int end) {
            if (end - first < 5) return;
            const int8_t code = end - first == 5 ? Five : Overline;
            for (int s = first; s < end; ++s) block[m ^ (1u << s)].codes[s] = code;
        });

    // Fours: a run with one or two winning cells beside it.
    auto winning = [rule](int8_t code) { return code == Five || (rule == 0 && code == Overline); };
    for (uint32_t m = 0; m < masks; ++m) {
        const auto& codes = block[m].codes;
        forEachRun(m, [&](int first, int end) {
            const int w =
                (first > 0 && winning(codes[first - 1])) + (end < length && winning(codes[end]));
            if (w) raiseRunStones(block, m, first, end, w == 2 ? OpenFour : Four);
        });
    }

    auto raiseAlongRuns = [&](int8_t trigger, int8_t result) {
        for (uint32_t m = 0; m < masks; ++m) {
            const auto& codes = block[m].codes;
            forEachRun(m, [&](int first, int end) {
                if ((first > 0 && codes[first - 1] == trigger) ||
                    (end < length && codes[end] == trigger))
                    raiseRunStones(block, m, first, end, result);
            });
        }
    };
    raiseAlongRuns(OpenFour, OpenThree);
    raiseAlongRuns(Four, ClosedThree);
    raiseAlongRuns(OpenThree, OpenTwo);
    raiseAlongRuns(ClosedThree, ClosedTwo);
}

} // namespace

void TableGen::buildPatterns() {
    patterns.assign(size_t(lastEntry[size] + 1), PatternEntry{});
    for (int length = 5; length <= size; ++length)
        buildLength(&patterns[size_t(firstEntry[length])], length, rule);
}

} // namespace vorlane
