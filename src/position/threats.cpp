// Threat bookkeeping: pattern codes per cell, player and direction, read
// from the pattern table segment by segment; categories derived from them;
// and intrusive doubly linked threat lists, newest entry first.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "position/position.h"

namespace vorlane {

ThreatCategory classify(const int8_t* codes, int32_t rule) {
    bool fiveStone = false, winning = false;
    int openFours = 0, fours = 0, openThrees = 0, minors = 0, closedTwos = 0;
    for (int d = 0; d < 4; ++d) switch (codes[d]) {
        case FiveStone:
            fiveStone = true;
            break;
        case OverlineStone:
            fiveStone |= rule == 0;
            break;
        case Five:
            winning = true;
            break;
        case Overline:
            winning |= rule == 0;
            break;
        case OpenFour:
            ++openFours;
            break;
        case Four:
            ++fours;
            break;
        case OpenThree:
            ++openThrees;
            break;
        case ClosedThree:
        case OpenTwo:
            ++minors;
            break;
        case ClosedTwo:
            ++closedTwos;
            break;
        default:
            break;
        }
    if (fiveStone) return FiveOnBoard;
    if (winning) return WinningMove;
    if (openFours >= 1 || fours >= 2 || (fours >= 1 && openThrees >= 1)) return WinningThreat;
    if (fours == 1) return minors ? FourAndMinor : LoneFour;
    if (openThrees >= 2) return DoubleOpenThree;
    if (openThrees == 1) return minors ? OpenThreeAndMinor : LoneOpenThree;
    if (minors >= 2) return DoubleMinor;
    if (minors == 1) return LoneMinor;
    if (closedTwos >= 1) return ClosedTwoOnly;
    return Unlisted;
}

namespace {

// The weight of each direction's code in a category index, direction 0 most
// significant.
constexpr int Codes                     = PatternCodeCount;
constexpr std::array<int, 4> CodeWeight = {Codes * Codes * Codes, (Codes * Codes), Codes, 1};

// Calls f(first, run) for each segment of a player's line within [from, to):
// the stretches between the blocking stones.
template <typename F> inline void forEachSegment(uint32_t blocking, int from, int to, F&& f) {
    int m = from;
    while (m < to) {
        if (blocking >> m & 1) {
            ++m;
            continue;
        }
        const uint32_t ahead = blocking >> m;
        const int run        = ahead ? std::min(std::countr_zero(ahead), to - m) : to - m;
        f(m, run);
        m += run;
    }
}

// The positions [from, to) whose codes a change at position `around` can
// touch: from the nearest blocking stone before it to the nearest after it,
// not counting a blocking stone at `around` itself (a stone placed there
// splits that stretch; one removed joins it). Other segments keep their
// stones and length, and so their codes. around < 0: the whole line.
inline void affectedRange(uint32_t blocking, int around, int length, int& from, int& to) {
    from = 0;
    to   = length;
    if (around < 0) return;
    const uint32_t below = blocking & ((1u << around) - 1);
    const uint32_t above = blocking >> (around + 1);
    if (below) from = 32 - std::countl_zero(below);
    if (above) to = around + 1 + std::countr_zero(above);
}

// One bit per position t < 20 where a[t] and b[t] differ; reads 20 bytes of
// each, in two loads that overlap.
inline uint32_t changedCodes(const int8_t* a, const int8_t* b) {
#ifdef __SSE2__
    const __m128i a0     = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i b0     = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i a1     = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4));
    const __m128i b1     = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4));
    const uint32_t equal = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0))) |
                           uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1))) << 4;
    return ~equal & 0xFFFFF;
#elif defined(__wasm_simd128__)
    const v128_t a0 = wasm_v128_load(a);
    const v128_t b0 = wasm_v128_load(b);
    const v128_t a1 = wasm_v128_load(a + 4);
    const v128_t b1 = wasm_v128_load(b + 4);
    const uint32_t equal =
        wasm_i8x16_bitmask(wasm_i8x16_eq(a0, b0)) | wasm_i8x16_bitmask(wasm_i8x16_eq(a1, b1)) << 4;
    return ~equal & 0xFFFFF;
#else
    uint32_t changed = 0;
    for (size_t i = 0; i < 20; ++i) changed |= uint32_t(a[i] != b[i]) << i;
    return changed;
#endif
}

constexpr std::array<int8_t, 20> NoCodes{};

} // namespace

template <typename F>
void Position::forEachCodeChange(const LineStones& stones, int start, LineSlot slot, int around,
                                 F&& f) const {
    const int length  = slot.position + slot.cellsAfter + 1;
    const TableGen& t = *tables_;
    for (int player = 0; player < 2; ++player) {
        const uint32_t own = stones[size_t(player)], blocking = stones[size_t(1 - player)];
        int from, to;
        affectedRange(blocking, around, length, from, to);
        // The new codes of the affected stretch: the entries of its segments
        // of five or more, zero elsewhere. Each entry is compared with the
        // stored codes where it lies, and copied whole into a row for the
        // codes handed to f, in ascending order: an entry's zero tail lands
        // on blocking stones, short segments or the next segment (which
        // overwrites it), or outside the stretch, which is not taken. Room
        // for an entry copied at the last possible segment start (15).
        const LineCodes& stored      = codesByLine[size_t(slot.line)][size_t(player)];
        alignas(16) int8_t fresh[40] = {};
        uint32_t covered = 0, changed = 0;
        forEachSegment(blocking, from, to, [&](int first, int run) {
            if (run < 5) return;
            const int8_t* entry = t.entry(run, (own >> first) & ((1u << run) - 1)).codes.data();
            std::memcpy(&fresh[first], entry, sizeof(PatternEntry));
            const uint32_t segment = ((1u << run) - 1) << first;
            covered |= segment;
            changed |= changedCodes(&stored[size_t(first)], entry) << first & segment;
        });
        changed |= changedCodes(stored.data(), NoCodes.data()) & ~covered;
        changed &= ((1u << to) - 1) & ~((1u << from) - 1);
        while (changed) {
            const int m = std::countr_zero(changed);
            changed &= changed - 1;
            f(player, m, start + m * slot.step, fresh[m], stored[size_t(m)]);
        }
    }
}

template <typename F>
int8_t Position::forEachPlacingChange(const LineStones& stones, int start, LineSlot slot, int mover,
                                      F&& f) const {
    const int p = slot.position, length = p + slot.cellsAfter + 1;
    const TableGen& t = *tables_;
    const auto& rows  = codesByLine[size_t(slot.line)];
    // The positions first + i, for the bits i of `within`, whose stored codes
    // differ from codes[i]; `codes` holds 20 readable codes.
    auto report = [&](int player, int first, uint32_t within, const int8_t* codes) {
        const int8_t* stored = &rows[size_t(player)][size_t(first)];
        for (uint32_t changed = changedCodes(stored, codes) & within; changed;
             changed &= changed - 1) {
            const int i = std::countr_zero(changed);
            f(player, first + i, start + (first + i) * slot.step, codes[i], stored[i]);
        }
    };
    auto entryCodes = [&](uint32_t own, int first, int run) {
        return t.entry(run, own >> first & ((1u << run) - 1)).codes.data();
    };
    // Segments shorter than five, and segments without stones of their
    // player, have zero codes before and after.
    const int them     = 1 - mover;
    const uint32_t own = stones[size_t(mover)], other = stones[size_t(them)];
    int from, to;
    int8_t code = None;
    affectedRange(other, p, length, from, to);
    if (to - from >= 5) {
        const int8_t* codes = entryCodes(own, from, to - from);
        report(mover, from, ((1u << (to - from)) - 1) & ~(1u << (p - from)), codes);
        code = codes[p - from];
    }
    affectedRange(own, p, length, from, to);
    if (to - from < 5 || (other & ((1u << to) - (1u << from))) == 0) return code;
    const int left = p - from, right = to - p - 1;
    report(them, from, (1u << left) - 1,
           left >= 5 ? entryCodes(other, from, left) : NoCodes.data());
    report(them, p + 1, (1u << right) - 1,
           right >= 5 ? entryCodes(other, p + 1, right) : NoCodes.data());
    return code;
}

void Position::scanLine(int start, LineSlot slot, int direction, int around) {
    const int weight = CodeWeight[direction];
    auto& rows       = codesByLine[size_t(slot.line)];
    forEachCodeChange(lines[size_t(slot.line)], start, slot, around,
                      [&](int player, int position, int at, int8_t code, int8_t old) {
                          storeCode(rows, weight, player, position, at, code, old);
                      });
}

void Position::storeCode(std::array<LineCodes, 2>& rows, int weight, int player, int position,
                         int at, int8_t code, int8_t old) {
    categoryIndex[size_t(player)][size_t(at)] += uint16_t((code - old) * weight);
    rows[size_t(player)][size_t(position)] = code;
    // Only cells whose code changed are marked: a cell with unchanged codes
    // keeps its category, so re-classifying it could change nothing.
    markDirty(player, at);
}

void Position::restoreLine(Cell cell, LineSlot slot, int direction,
                           const std::array<LineCodes, 2>& rows) {
    const int weight = CodeWeight[direction];
    const int start  = cell - slot.position * slot.step;
    auto& current    = codesByLine[size_t(slot.line)];
    for (int player = 0; player < 2; ++player) {
        const LineCodes& now = current[size_t(player)];
        const LineCodes& was = rows[size_t(player)];
        for (uint32_t changed = changedCodes(now.data(), was.data()); changed;
             changed &= changed - 1) {
            const int m  = std::countr_zero(changed);
            const int at = start + m * slot.step;
            categoryIndex[size_t(player)][size_t(at)] +=
                uint16_t((was[size_t(m)] - now[size_t(m)]) * weight);
        }
        current[size_t(player)] = was;
    }
}

namespace {

// classify for every combination of four codes, per rule kind: one load in
// the hot path instead of a walk over the codes.
struct CategoryTable {
    static constexpr int IndexCount = CodeWeight[0] * PatternCodeCount;
    std::array<std::array<uint8_t, IndexCount>, 2> category;
    CategoryTable() {
        for (int rule = 0; rule < 2; ++rule)
            for (int i = 0; i < IndexCount; ++i) {
                int8_t codes[4];
                for (int d = 0; d < 4; ++d) codes[d] = int8_t(i / CodeWeight[d] % PatternCodeCount);
                category[size_t(rule)][size_t(i)] = classify(codes, rule);
            }
    }
};

const CategoryTable categoryTable;

// What a leaf's cell going from category `old` to `c` leaves behind, by old *
// (ListedCategories + 1) + c, per player: the change of the packed tally,
// and 1 where the lists keep a trace (the cell goes back to the head of its
// list), 0 where c is old or old is Unlisted, whose order nothing reads.
struct Refiling {
    int64_t packed;
    uint64_t moved;
};
constexpr int Categories     = ListedCategories + 1;
constexpr auto RefilingTable = [] {
    std::array<std::array<Refiling, Categories * Categories>, 2> table{};
    for (int player = 0; player < 2; ++player)
        for (int old = 0; old < Categories; ++old)
            for (int c = 0; c < Categories; ++c)
                table[size_t(player)][size_t(old * Categories + c)] = {
                    PackedCell[size_t(player)][size_t(c)] - PackedCell[size_t(player)][size_t(old)],
                    uint64_t(c != old && old != Unlisted)};
    return table;
}();

} // namespace

template <typename F> void Position::forEachDirtyCell(F&& f) {
    for (int player = 0; player < 2; ++player)
        for (size_t word = 0; word < dirty[player].size(); ++word) {
            uint64_t bits       = dirty[player][word];
            dirty[player][word] = 0;
            while (bits) {
                const Cell cell = Cell(word * 64 + size_t(std::countr_zero(bits)));
                bits &= bits - 1;
                f(player, cell);
            }
        }
}

void Position::reclassify() {
    const auto& category = categoryTable.category[rule_ != 0];
    forEachDirtyCell([&](int player, Cell cell) {
        const auto c = ThreatCategory(category[categoryIndex[size_t(player)][size_t(cell)]]);
        if (c != categories[size_t(player)][size_t(cell)]) moveToList(cell, player, c);
    });
}

void Position::placeStone(Cell cell, int mover, Placement* placement) {
    // A cell other than the stone's own lies on one of its four lines only,
    // so its codes change on that line alone: it is classified as soon as
    // they have, with its count and tally, and moved to its new list
    // afterwards, with the others, player by player in ascending cell index.
    const auto& category = categoryTable.category[rule_ != 0];
    std::array<std::array<uint64_t, CellWords>, 2> moved{};
    // Read only where `moved` has the cell.
    std::array<std::array<uint8_t, BoardCells>, 2> before;
    auto classify = [&](int player, int at) {
        const auto c   = ThreatCategory(category[categoryIndex[size_t(player)][size_t(at)]]);
        const auto was = setCategory(Cell(at), player, c);
        moved[size_t(player)][size_t(at) >> 6] |= uint64_t(c != was) << (at & 63);
        before[size_t(player)][size_t(at)] = was;
    };
    const int them    = 1 - mover;
    const auto& slots = tables_->cellLines[size_t(cell)];
    for (int d = 0; d < 4; ++d) {
        const LineSlot& slot = slots[d];
        if (slot.line < 0) continue;
        const int weight  = CodeWeight[d];
        auto& rows        = codesByLine[size_t(slot.line)];
        const int8_t code = forEachPlacingChange(
            lines[size_t(slot.line)], cell - slot.position * slot.step, slot, mover,
            [&](int player, int position, int at, int8_t now, int8_t old) {
                rows[size_t(player)][size_t(position)] = now;
                categoryIndex[size_t(player)][size_t(at)] += uint16_t((now - old) * weight);
                classify(player, at);
            });
        // The stone's own cell: the mover's code there becomes `code`, the
        // other player's None.
        int8_t& own   = rows[size_t(mover)][size_t(slot.position)];
        int8_t& other = rows[size_t(them)][size_t(slot.position)];
        categoryIndex[size_t(mover)][size_t(cell)] += uint16_t((code - own) * weight);
        categoryIndex[size_t(them)][size_t(cell)] += uint16_t((None - other) * weight);
        own   = code;
        other = None;
    }
    classify(mover, cell);
    classify(them, cell);
    int refiled = 0;
    for (int player = 0; player < 2; ++player)
        for (size_t word = 0; word < size_t(CellWords); ++word)
            for (uint64_t bits = moved[size_t(player)][word]; bits; bits &= bits - 1) {
                const Cell at = Cell(word * 64 + size_t(std::countr_zero(bits)));
                if (placement)
                    placement->refiled[size_t(refiled++)] = {at, int8_t(player),
                                                             before[size_t(player)][size_t(at)]};
                moveToFront(at, player);
            }
    if (placement) placement->refiledCount = refiled;
}

int32_t Position::placeAndRemove(Cell cell, int state) {
    LeafMoves::Leaf moved;
    const int32_t score = scoreLeaf(cell, state, moved);
    moveLeafCells(moved);
    return score;
}

int32_t Position::placeAndRemove(Cell cell, int state, LeafMoves& pending) {
    assert(pending.count < MaxMoves);
    return scoreLeaf(cell, state, pending.leaves[size_t(pending.count++)]);
}

void Position::settleLeaves(LeafMoves& pending) {
    // Latest leaf first: a leaf keeps only the moves no later leaf makes
    // again.
    std::array<std::array<uint64_t, CellWords>, 2> later{};
    for (int i = pending.count - 1; i >= 0; --i) {
        LeafMoves::Leaf& leaf = pending.leaves[size_t(i)];
        for (int player = 0; player < 2; ++player)
            for (size_t w = 0; w < LeafMoves::Words; ++w) {
                uint64_t& bits      = leaf.cells[size_t(player)][w];
                uint64_t& seen      = later[size_t(player)][size_t(leaf.firstWord) + w];
                const uint64_t kept = bits & ~seen;
                seen |= bits;
                bits = kept;
            }
    }
    for (int i = 0; i < pending.count; ++i) moveLeafCells(pending.leaves[size_t(i)]);
    pending.count = 0;
}

void Position::moveLeafCells(const LeafMoves::Leaf& moved) {
    for (int player = 0; player < 2; ++player)
        for (size_t w = 0; w < LeafMoves::Words; ++w)
            for (uint64_t bits = moved.cells[size_t(player)][w]; bits; bits &= bits - 1)
                moveToFront(
                    Cell((size_t(moved.firstWord) + w) * 64 + size_t(std::countr_zero(bits))),
                    player);
}

int32_t Position::scoreLeaf(Cell cell, int state, LeafMoves::Leaf& moved) {
    assert(isEmpty(cell) && (state == 1 || state == 2));
    // Each line is read as it would be with the stone; the position's own
    // lines, codes and indices stay as they are.
    const auto& slots = tables_->cellLines[size_t(cell)];
    // Placing moves each cell whose category the stone changes to another
    // list and removing moves it back, to the head of its own list, in
    // ascending cell index. Only the counts the stone makes and those moves
    // remain; moves within the Unlisted list, which nothing reads, are left
    // out. A code depends only on the cells within five of its own (and on
    // where its segment ends, if nearer), so the stone changes cells within
    // five rows of its own: only the words that hold those rows are kept.
    const auto& category = categoryTable.category[rule_ != 0];
    int64_t change       = 0;
    // Near the board's end the words start earlier, to stay within the
    // board's words.
    moved.firstWord = int16_t(
        std::min(std::max(cell - 5 * CellStride - 5, 0) >> 6, CellWords - LeafMoves::Words));
    moved.cells = {};
    auto refile = [&](int player, int at, int index) {
        const Refiling& r = RefilingTable[size_t(player)][size_t(
            categories[size_t(player)][size_t(at)] * Categories + category[size_t(index)])];
        change += r.packed;
        assert((at >> 6) - moved.firstWord < LeafMoves::Words);
        moved.cells[size_t(player)][size_t((at >> 6) - moved.firstWord)] |= r.moved << (at & 63);
    };
    // Every cell but the stone's own lies on one of the four lines only, so
    // it changes at most one code. The stone's cell takes the mover's codes
    // of the four lines and none of the other player's.
    const int mover = state - 1;
    int atStone     = 0;
    for (int d = 0; d < 4; ++d) {
        const LineSlot& slot = slots[d];
        if (slot.line < 0) continue;
        const int weight  = CodeWeight[d];
        LineStones placed = lines[size_t(slot.line)];
        placed[size_t(mover)] |= 1u << slot.position;
        atStone +=
            weight * forEachPlacingChange(placed, cell - slot.position * slot.step, slot, mover,
                                          [&](int player, int, int at, int8_t code, int8_t old) {
                                              refile(player, at,
                                                     categoryIndex[size_t(player)][size_t(at)] +
                                                         (code - old) * weight);
                                          });
    }
    refile(mover, cell, atStone);
    refile(1 - mover, cell, 0);
    // The first stone on an empty board names the first player for good.
    const int first    = stoneCount_ == 0 ? state - 1 : firstPlayer_;
    const int32_t with = evaluate(tally() + change, (first + stoneCount_ + 1) % 2);
    if (stoneCount_ == 0) {
        firstPlayer_ = int8_t(first);
        sideToMove_  = int8_t(first);
        score_       = evaluate(tally(), sideToMove_);
    }
    return with;
}

void Position::moveToFront(Cell cell, int player) {
    auto& next                       = listNext[size_t(player)];
    auto& prev                       = listPrev[size_t(player)];
    next[size_t(prev[size_t(cell)])] = next[size_t(cell)];
    prev[size_t(next[size_t(cell)])] = prev[size_t(cell)];
    // Newest first: the cell goes right after its list's end node.
    const int16_t end               = listEnd(categories[size_t(player)][size_t(cell)]);
    prev[size_t(cell)]              = end;
    next[size_t(cell)]              = next[size_t(end)];
    prev[size_t(next[size_t(end)])] = cell;
    next[size_t(end)]               = cell;
}

uint8_t Position::setCategory(Cell cell, int player, ThreatCategory category) {
    uint8_t& now      = categories[size_t(player)][size_t(cell)];
    const uint8_t was = now;
    --listCount_[size_t(player)][was];
    ++listCount_[size_t(player)][category];
    packedTally_ += PackedCell[size_t(player)][category] - PackedCell[size_t(player)][was];
    now = category;
    return was;
}

void Position::moveToList(Cell cell, int player, ThreatCategory category) {
    setCategory(cell, player, category);
    moveToFront(cell, player);
}

} // namespace vorlane
