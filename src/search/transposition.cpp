#include "search/transposition.h"

#include <atomic>
#include <cstddef>

#include "types.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vorlane {

namespace {

constexpr size_t BucketCount = size_t(1) << 22;
// The ply of a cleared entry: the last cell index, a ply no search reaches.
constexpr int ClearedPly = BoardCells - 1;

// Word 0 and 1: check, high word first. Word 2: score. Word 3: depth + 1 in
// the low half and ply XOR ClearedPly in the high half. Word 4: move in the low
// half, bound in the next byte.
struct TtEntry {
    std::atomic<uint32_t> words[5];
};

struct Fields {
    uint64_t check;
    int32_t score;
    int16_t depth;
    int16_t ply;
    int16_t move;
    int8_t bound;
};

#ifdef __linux__
// Aligned to huge pages, so that the system can back the table with them.
constexpr size_t TableAlignment = size_t(1) << 21;
#else
constexpr size_t TableAlignment = 64;
#endif
alignas(TableAlignment) TtEntry transpositionTable[BucketCount * 2];

#ifdef __linux__
// Large pages where the system offers them on request: a random probe into
// 160 MiB of small pages misses the TLB nearly every time. The table stays
// untouched (and unbacked) until searches write it.
const bool tableOnHugePages =
    madvise(transpositionTable, sizeof transpositionTable, MADV_HUGEPAGE) == 0;
#endif

// The sum of the fields in wrapping 32-bit arithmetic, sign-extended.
uint64_t checkSum(const Fields& f) {
    const uint32_t sum = uint32_t(f.bound) + uint32_t(f.score) + uint32_t(f.depth) +
                         uint32_t(f.ply) + uint32_t(f.move);
    return uint64_t(int64_t(int32_t(sum)));
}

// Relaxed: entries are validated by their check word, not by ordering.
Fields load(const TtEntry& e) {
    constexpr auto r  = std::memory_order_relaxed;
    const uint32_t w3 = e.words[3].load(r), w4 = e.words[4].load(r);
    return {uint64_t(e.words[0].load(r)) << 32 | e.words[1].load(r),
            int32_t(e.words[2].load(r)),
            int16_t(uint16_t(w3) - 1),
            int16_t(uint16_t(w3 >> 16) ^ ClearedPly),
            int16_t(uint16_t(w4)),
            int8_t(uint8_t(w4 >> 16))};
}

void save(TtEntry& e, const Fields& f) {
    constexpr auto r = std::memory_order_relaxed;
    e.words[0].store(uint32_t(f.check >> 32), r);
    e.words[1].store(uint32_t(f.check), r);
    e.words[2].store(uint32_t(f.score), r);
    e.words[3].store(uint32_t(uint16_t(f.depth + 1)) | uint32_t(uint16_t(f.ply ^ ClearedPly)) << 16,
                     r);
    e.words[4].store(uint32_t(uint16_t(f.move)) | uint32_t(uint8_t(f.bound)) << 16, r);
}

TtEntry* bucket(uint64_t key) {
    return &transpositionTable[(key & (BucketCount - 1)) * 2];
}

} // namespace

void ttPrefetch(uint64_t key) {
    // A bucket may straddle two cache lines.
    const char* first = reinterpret_cast<const char*>(bucket(key));
    __builtin_prefetch(first);
    __builtin_prefetch(first + 2 * sizeof(TtEntry) - 1);
}

void ttStore(int8_t bound, int32_t score, uint64_t key, int16_t depth, int16_t ply, int16_t move) {
    TtEntry* slots     = bucket(key);
    const Fields first = load(slots[0]);
    TtEntry* target    = &slots[1];
    if (depth >= first.depth) {
        save(slots[1], first);
        target = &slots[0];
    }
    Fields f{0, score, depth, ply, move, bound};
    if (score > DecisiveScore)
        f.score = score + ply;
    else if (score < -DecisiveScore)
        f.score = score - ply;
    f.check = key ^ checkSum(f);
    save(*target, f);
}

int32_t ttProbe(int32_t alpha, int32_t beta, uint64_t key, int16_t depth, int16_t& move) {
    const TtEntry* slots = bucket(key);
    Fields f             = load(slots[0]);
    if ((f.check ^ checkSum(f)) != key) {
        f = load(slots[1]);
        if ((f.check ^ checkSum(f)) != key) {
            move = -1;
            return ProbeMiss;
        }
    }
    move          = f.move;
    int32_t s     = f.score;
    bool decisive = true;
    if (s > DecisiveScore)
        s -= f.ply;
    else if (s < -DecisiveScore)
        s += f.ply;
    else
        decisive = false;
    if (f.depth < depth && !decisive) return ProbeMiss;
    switch (f.bound) {
    case LowerBound:
        return s > beta ? s : ProbeNoCutoff;
    case UpperBound:
        return s <= alpha ? s : ProbeNoCutoff;
    default:
        return s;
    }
}

void clearTranspositionTable() {
    for (auto& entry : transpositionTable)
        for (auto& word : entry.words) word.store(0, std::memory_order_relaxed);
}

} // namespace vorlane
