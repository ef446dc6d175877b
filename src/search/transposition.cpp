#include "search/transposition.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tables/out_of_memory.h"
#include "types.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vorlane {

// Word 0 and 1: check, high word first. Word 2: score. Word 3: depth + 1 in
// the low half and ply XOR ClearedPly in the high half. Word 4: move in the
// low half, bound in the next byte.
// Plain words, so that zero-filled memory is a table of cleared entries;
// every access goes through the relaxed __atomic builtins (what
// std::atomic_ref does, and libc++ 14 has no std::atomic_ref).
struct TtEntry {
    uint32_t words[5];
};

namespace {

constexpr size_t BucketCount = size_t(1) << 22;
// The ply of a cleared entry: the last cell index, a ply no search reaches.
constexpr int ClearedPly = BoardCells - 1;

struct Fields {
    uint64_t check;
    int32_t score;
    int16_t depth;
    int16_t ply;
    int16_t move;
    int8_t bound;
};

constexpr size_t TableBytes = BucketCount * 2 * sizeof(TtEntry);
#ifdef __linux__
// Aligned to huge pages, so that the system can back the table with them.
constexpr size_t TableAlignment = size_t(1) << 21;
#else
constexpr size_t TableAlignment = 64;
#endif

// The sum of the fields in wrapping 32-bit arithmetic, sign-extended.
uint64_t checkSum(const Fields& f) {
    const uint32_t sum = uint32_t(f.bound) + uint32_t(f.score) + uint32_t(f.depth) +
                         uint32_t(f.ply) + uint32_t(f.move);
    return uint64_t(int64_t(int32_t(sum)));
}

// Relaxed: entries are validated by their check word, not by ordering.
uint32_t loadWord(TtEntry& e, int i) {
    return __atomic_load_n(&e.words[i], __ATOMIC_RELAXED);
}
void storeWord(TtEntry& e, int i, uint32_t value) {
    __atomic_store_n(&e.words[i], value, __ATOMIC_RELAXED);
}

Fields load(TtEntry& e) {
    const uint32_t w3 = loadWord(e, 3), w4 = loadWord(e, 4);
    return {uint64_t(loadWord(e, 0)) << 32 | loadWord(e, 1),
            int32_t(loadWord(e, 2)),
            int16_t(uint16_t(w3) - 1),
            int16_t(uint16_t(w3 >> 16) ^ ClearedPly),
            int16_t(uint16_t(w4)),
            int8_t(uint8_t(w4 >> 16))};
}

void save(TtEntry& e, const Fields& f) {
    storeWord(e, 0, uint32_t(f.check >> 32));
    storeWord(e, 1, uint32_t(f.check));
    storeWord(e, 2, uint32_t(f.score));
    storeWord(e, 3, uint32_t(uint16_t(f.depth + 1)) | uint32_t(uint16_t(f.ply ^ ClearedPly)) << 16);
    storeWord(e, 4, uint32_t(uint16_t(f.move)) | uint32_t(uint8_t(f.bound)) << 16);
}

} // namespace

// Zero-filled memory from calloc is already a table of cleared entries.
TranspositionTable::TranspositionTable()
    : allocation_(std::calloc(TableBytes + TableAlignment, 1)) {
    if (!allocation_) outOfMemory();
    const auto address = (reinterpret_cast<uintptr_t>(allocation_) + TableAlignment - 1) &
                         ~uintptr_t(TableAlignment - 1);
    entries_ = reinterpret_cast<TtEntry*>(address);
#ifdef __linux__
    // Large pages where the system offers them on request: a random probe
    // into 160 MiB of small pages misses the TLB nearly every time.
    madvise(entries_, TableBytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // Backed now, in some 20 ms, rather than page by page inside the first
    // searches, whose time it would take. Older kernels refuse; then the
    // pages come as before.
    madvise(entries_, TableBytes, MADV_POPULATE_WRITE);
#endif
#else
    // Backed now rather than page by page inside the first searches, as
    // above: one write of the zero already there in every page, before any
    // other thread can see the table.
    volatile char* bytes = reinterpret_cast<volatile char*>(entries_);
    for (size_t offset = 0; offset < TableBytes; offset += 4096) bytes[offset] = 0;
#endif
}

TranspositionTable::~TranspositionTable() {
    std::free(allocation_);
}

TtEntry* TranspositionTable::bucket(uint64_t key) const {
    return &entries_[(key & (BucketCount - 1)) * 2];
}

void TranspositionTable::prefetch(uint64_t key) const {
    // A bucket may straddle two cache lines.
    const char* first = reinterpret_cast<const char*>(bucket(key));
    __builtin_prefetch(first);
    __builtin_prefetch(first + 2 * sizeof(TtEntry) - 1);
}

void TranspositionTable::store(int8_t bound, int32_t score, uint64_t key, int16_t depth,
                               int16_t ply, int16_t move) {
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

int32_t TranspositionTable::probe(int32_t alpha, int32_t beta, uint64_t key, int16_t depth,
                                  int16_t& move) const {
    TtEntry* slots = bucket(key);
    Fields f       = load(slots[0]);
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

} // namespace vorlane
