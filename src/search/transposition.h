// The transposition table: 2^22 buckets of two entries (160 MiB), owned by
// the engine context and shared by every search of the process without a
// lock.
//
// Entries are read and written as relaxed atomic 32-bit words, so a torn
// read is well defined; each entry carries a check word (the key XOR a sum
// of its own fields), so an entry of another key or a torn one is a miss.
// The words are encoded so that all-zero bits mean the cleared entry
// (depth -1, ply 627), and a new table is zero-filled memory.
#pragma once

#include <cstdint>

#include "types.h"

namespace vorlane {

enum Bound : int8_t { Exact = 0, UpperBound = 1, LowerBound = 2 };

// What a probe returns besides scores: no usable entry, or an entry deep
// enough whose bound allows no cut-off. The search reads every result at or
// below -ScoreLimit as "no cut-off".
constexpr int32_t ProbeNoCutoff = -ScoreLimit;
constexpr int32_t ProbeMiss     = -16 * ScoreLimit;

struct TtEntry;

class TranspositionTable {
  public:
    TranspositionTable();
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&)            = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    void store(int8_t bound, int32_t score, uint64_t key, int16_t depth, int16_t ply, int16_t move);
    // Starts loading the bucket of a key that is about to be probed.
    void prefetch(uint64_t key) const;
    // A score, ProbeNoCutoff or ProbeMiss; move gets the entry's move or -1.
    int32_t probe(int32_t alpha, int32_t beta, uint64_t key, int16_t depth, int16_t& move) const;

  private:
    TtEntry* bucket(uint64_t key) const;

    void* allocation_;
    TtEntry* entries_;
};

} // namespace vorlane
