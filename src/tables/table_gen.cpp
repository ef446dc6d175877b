#include "tables/table_gen.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifndef VORLANE_SINGLE_THREADED
#include <mutex>
#include <system_error>
#include <thread>
#endif

#include "tables/out_of_memory.h"
#include "types.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vorlane {

TableGen::TableGen(int32_t size_, int32_t rule_) : size(size_), rule(rule_) {
    buildGeometry();
    buildPatterns();
}

std::shared_ptr<const TableGen> makeTableGen(int32_t size, int32_t rule) {
    // Tables are immutable and depend only on (size, exact-five or not): while
    // one is still held (the last game's, or the other rule's during a rule
    // change), a new game takes it instead of spending a build.
    static std::weak_ptr<const TableGen> built[2][MaxBoardSide + 1];
#ifndef VORLANE_SINGLE_THREADED
    static std::mutex lock;
    std::lock_guard guard(lock);
#endif
    std::weak_ptr<const TableGen>& slot = built[rule != 0][size];
    if (auto tables = slot.lock(); tables && tables->rule == rule) return tables;
    auto tables = std::make_shared<const TableGen>(size, rule);
    slot        = tables;
    return tables;
}

void TableGen::buildGeometry() {
    const int n  = size;
    auto addLine = [&](int d, int start, int length) {
        lineStart[d].push_back(int16_t(start));
        lineLength[d].push_back(int8_t(length));
    };
    // Rows and columns, then the diagonals of five or more cells: first those
    // that start on the edge x = 0 (growing), then those that start on the
    // edge y = n - 1 (direction 2) or y = 0 (direction 3), shrinking.
    for (int i = 0; i < n; ++i) addLine(0, makeCell(i, 0), n);
    for (int i = 0; i < n; ++i) addLine(1, makeCell(0, i), n);
    for (int i = 0; i <= n - 6; ++i) addLine(2, makeCell(0, i + 4), i + 5);
    for (int i = n - 5; i <= 2 * n - 10; ++i)
        addLine(2, makeCell(i - (n - 5), n - 1), 2 * n - 5 - i);
    for (int i = 0; i <= n - 6; ++i) addLine(3, makeCell(0, n - 5 - i), i + 5);
    for (int i = n - 5; i <= 2 * n - 10; ++i) addLine(3, makeCell(i - (n - 5), 0), 2 * n - 5 - i);

    cellLines.assign(size_t(cellIndexCount(n)), std::array<LineSlot, 4>{});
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

// The code that a stone s of the run [first, end) of mask gets in the entry
// of mask without s. It depends only on the run's length and on the codes of
// the two cells beside it in the entry of mask.
inline int8_t codeForRunStones(const PatternEntry& entry, int length, int first, int end,
                               int32_t rule) {
    const int n = end - first;
    if (n >= 5) return n == 5 ? Five : Overline;
    const int8_t before = first > 0 ? entry.codes[size_t(first - 1)] : int8_t(None);
    const int8_t after  = end < length ? entry.codes[size_t(end)] : int8_t(None);
    auto winning = [rule](int8_t code) { return code == Five || (rule == 0 && code == Overline); };
    const int w  = winning(before) + winning(after);
    if (w) return w == 2 ? OpenFour : Four;
    // An open four beside the run makes an open three, a four a closed three,
    // an open three an open two, a closed three a closed two.
    auto weaker = [](int8_t code) -> int8_t {
        switch (code) {
        case OpenFour:
            return OpenThree;
        case Four:
            return ClosedThree;
        case OpenThree:
            return OpenTwo;
        case ClosedThree:
            return ClosedTwo;
        default:
            return None;
        }
    };
    return std::max(weaker(before), weaker(after));
}

// All codes of one segment length in one sweep. The code of an empty cell c
// of mask m comes from the entry of m with c set alone (a larger mask), so
// visiting masks from the largest down finds every entry final when it is
// visited; it then hands each of its stones' codes down to the entry without
// that stone. Every entry ends with the same codes as when each mask is
// classified on its own, cell by cell.
void buildLength(PatternEntry* block, int length, int32_t rule) {
    for (uint32_t m = 1u << length; m-- > 0;) {
        PatternEntry& entry = block[m];
        forEachRun(m, [&](int first, int end) {
            const int n            = end - first;
            const int8_t stoneCode = n < 5 ? Stone : n == 5 ? FiveStone : OverlineStone;
            const int8_t code      = codeForRunStones(entry, length, first, end, rule);
            for (int s = first; s < end; ++s) {
                entry.codes[size_t(s)] = stoneCode;
                if (code != None) block[m ^ (1u << s)].codes[size_t(s)] = code;
            }
        });
    }
}

// A code depends only on the cells within five of its own (and on where the
// segment ends, if nearer): an empty cell's code comes from the run it would
// join and the codes of the two cells beside that run, which look in turn at
// the longer run they would make, until one of five or more. Each such run
// holds the cell and, while shorter than five, lies within three of it, so
// its neighbours lie within four; telling a five from an overline needs one
// cell more. So in a segment of 12 or more cells every code is the code of
// the same cell in the entry of the window of cells around it, which spans
// at most 11 cells and is an entry of length 6..11. The chunks below hold
// those codes by the windows' stone masks, several cells at a time.
struct WindowChunks {
    std::array<std::array<int8_t, 8>, 1024> first; // cells 0..4 by cells 0..9; zeroes after
    std::array<std::array<int8_t, 8>, 1024> last;  // the last 5 cells by the last 10; zeroes after
    std::array<std::array<int8_t, 2>, 4096> pair;  // cells s, s+1 by cells s-5..s+6
};

WindowChunks windowChunks(const TableGen& t) {
    WindowChunks chunks{};
    for (uint32_t w = 0; w < 1024; ++w)
        for (int j = 0; j < 5; ++j) {
            chunks.first[w][size_t(j)] = t.entry(j + 6, w & ((64u << j) - 1)).codes[size_t(j)];
            // Cell 5+j of the last ten sees the last 10-j cells.
            chunks.last[w][size_t(j)] = t.entry(10 - j, w >> j).codes[5];
        }
    for (uint32_t w = 0; w < 4096; ++w) {
        chunks.pair[w][0] = t.entry(11, w & 2047).codes[5];
        chunks.pair[w][1] = t.entry(11, w >> 1).codes[5];
    }
    return chunks;
}

// The entries [from, to) of one length of 12 or more, each from its windows.
// The chunks are stored left to right into a scratch row: a pair that
// reaches past the middle cells and the zeroes after each chunk are
// overwritten by the chunks after them.
void fillLength(PatternEntry* block, int length, uint32_t from, uint32_t to,
                const WindowChunks& chunks) {
    std::array<int8_t, 24> row{}; // the cells past the length stay 0
    for (uint32_t m = from; m < to; ++m) {
        std::memcpy(&row[0], chunks.first[m & 1023].data(), 8);
        for (int s = 5; s < length - 5; s += 2)
            std::memcpy(&row[size_t(s)], chunks.pair[(m >> (s - 5)) & 4095].data(), 2);
        std::memcpy(&row[size_t(length - 5)], chunks.last[m >> (length - 10)].data(), 8);
        std::memcpy(&block[m], row.data(), sizeof(PatternEntry));
    }
}

} // namespace

template <typename T> T* ZeroedAllocator<T>::allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) outOfMemory();
#ifdef __linux__
    // Large pages where the system offers them: far fewer page faults.
    constexpr uintptr_t Page = 4096;
    const uintptr_t first    = (reinterpret_cast<uintptr_t>(p) + Page - 1) & ~(Page - 1);
    const uintptr_t last     = (reinterpret_cast<uintptr_t>(p) + n * sizeof(T)) & ~(Page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(p);
}

template <typename T> void ZeroedAllocator<T>::deallocate(T* p, size_t) noexcept {
    std::free(p);
}

template struct ZeroedAllocator<PatternEntry>;

void TableGen::buildPatterns() {
    patterns.resize(size_t(lastEntry[size] + 1));
    const int swept = std::min(size, 11);
    for (int length = 5; length <= swept; ++length)
        buildLength(&patterns[size_t(firstEntry[length])], length, rule);
    if (swept == size) return;

    // Every longer entry depends only on the chunks, so any split of them
    // is safe: two threads take half of the entries each, and each faults
    // in the pages it writes.
    const WindowChunks chunks = windowChunks(*this);

    auto fill = [&](int32_t from, int32_t to) {
        for (int length = 12; length <= size; ++length) {
            const int32_t base  = firstEntry[length];
            const int32_t first = std::max(from, base), end = std::min(to, lastEntry[length] + 1);
            if (first < end)
                fillLength(&patterns[size_t(base)], length, uint32_t(first - base),
                           uint32_t(end - base), chunks);
        }
    };
    const int32_t from = firstEntry[12], to = lastEntry[size] + 1;
#ifdef VORLANE_SINGLE_THREADED
    fill(from, to);
#else
    const int32_t middle = from + (to - from) / 2;
    try {
        std::thread upper(fill, middle, to);
        fill(from, middle);
        upper.join();
    } catch (const std::system_error&) {
        fill(from, to);
    }
#endif
}

} // namespace vorlane
