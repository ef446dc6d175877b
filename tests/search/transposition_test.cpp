#include "search/transposition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "types.h"

namespace vorlane {
namespace {

// A key in the given bucket (low 22 bits) with distinct upper bits.
constexpr uint64_t keyIn(uint64_t bucket, uint64_t upper) {
    return upper << 22 | bucket;
}

struct Probe {
    int32_t result;
    int16_t move;
};

// A new table per test, as a new engine process has.
class Transposition : public ::testing::Test {
  protected:
    Probe probe(uint64_t key, int16_t depth = 0, int32_t alpha = -ScoreLimit,
                int32_t beta = ScoreLimit) {
        int16_t move      = 12345;
        const int32_t res = table.probe(alpha, beta, key, depth, move);
        return {res, move};
    }

    TranspositionTable table;
};

TEST_F(Transposition, ClearedTableBelongsOnlyToKey626) {
    struct Case {
        uint64_t key;
        int16_t depth;
        int32_t result;
        int16_t move;
    };
    // A cleared entry (depth -1, ply 627, all else 0) has check sum 626.
    const Case cases[] = {
        {0, 0, ProbeMiss, -1},
        {0, 5, ProbeMiss, -1},
        {626, 0, ProbeMiss, 0},
        {626, 9, ProbeMiss, 0},
        {626, -1, 0, 0}, // depth -1 is deep enough: an Exact score of 0
        {keyIn(626, 1), 0, ProbeMiss, -1},
        {keyIn(0, 5), 0, ProbeMiss, -1},
        {627, 0, ProbeMiss, -1},
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Case& c : cases) {
            SCOPED_TRACE("key " + std::to_string(c.key) + " depth " + std::to_string(c.depth));
            const Probe p = probe(c.key, c.depth);
            EXPECT_EQ(p.result, c.result);
            EXPECT_EQ(p.move, c.move);
        }
    };
    // The zero-filled memory of a new table already reads as cleared.
    check("new table");
}

// ---- slot replacement -----------------------------------------------------

struct Store {
    int upper; // key = keyIn(bucket, upper)
    int16_t depth;
    int32_t score;
    int16_t move;
};
struct Expect {
    int upper;
    int32_t result; // ProbeMiss or the stored score
    int16_t move;
};
struct ReplacementCase {
    const char* name;
    std::vector<Store> stores;
    std::vector<Expect> probes;
};

TEST_F(Transposition, SlotReplacement) {
    const ReplacementCase cases[] = {
        // B takes slot 0 and pushes A to slot 1; C, shallower than B,
        // overwrites slot 1, so A is lost and B stays.
        {"equal depth takes slot 0",
         {{1, 4, 11, 101}, {2, 4, 22, 102}, {3, 3, 33, 103}},
         {{1, ProbeMiss, -1}, {2, 22, 102}, {3, 33, 103}}},
        {"smaller depth replaces slot 1 only",
         {{1, 6, 11, 101}, {2, 2, 22, 102}, {3, 1, 33, 103}},
         {{1, 11, 101}, {2, ProbeMiss, -1}, {3, 33, 103}}},
        {"deeper store pushes slot 0 down",
         {{1, 2, 11, 101}, {2, 6, 22, 102}},
         {{1, 11, 101}, {2, 22, 102}}},
        {"deeper store evicts slot 1",
         {{1, 2, 11, 101}, {2, 6, 22, 102}, {3, 7, 33, 103}},
         {{1, ProbeMiss, -1}, {2, 22, 102}, {3, 33, 103}}},
        // Slot 0 is probed first, so the deeper entry of the key wins.
        {"one key depth 5 then 3", {{1, 5, 50, 105}, {1, 3, 30, 103}}, {{1, 50, 105}}},
        {"one key depth 3 then 5", {{1, 3, 30, 103}, {1, 5, 50, 105}}, {{1, 50, 105}}},
        {"one key equal depth: newest wins", {{1, 4, 40, 104}, {1, 4, 41, 114}}, {{1, 41, 114}}},
        {"unwritten key of a full bucket",
         {{1, 4, 11, 101}, {2, 4, 22, 102}},
         {{3, ProbeMiss, -1}}},
    };
    uint64_t bucket = 1000;
    for (const ReplacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++bucket;
        for (const Store& s : c.stores)
            table.store(Exact, s.score, keyIn(bucket, uint64_t(s.upper)), s.depth, 0, s.move);
        for (const Expect& e : c.probes) {
            SCOPED_TRACE("key upper " + std::to_string(e.upper));
            const Probe p = probe(keyIn(bucket, uint64_t(e.upper)));
            EXPECT_EQ(p.result, e.result);
            EXPECT_EQ(p.move, e.move);
        }
    }
}

TEST_F(Transposition, KeysDifferingAboveBit21ShareABucket) {
    const uint64_t bucket = 2000;
    const uint64_t a = keyIn(bucket, 1), b = uint64_t(1) << 40 | bucket,
                   c = uint64_t(1) << 63 | bucket;
    table.store(Exact, 7, a, 3, 0, 70);
    table.store(Exact, 8, b, 3, 0, 80);
    EXPECT_EQ(probe(a).result, 7);
    EXPECT_EQ(probe(a).move, 70);
    EXPECT_EQ(probe(b).result, 8);
    EXPECT_EQ(probe(b).move, 80);
    EXPECT_EQ(probe(c).result, ProbeMiss);
    EXPECT_EQ(probe(c).move, -1);
    // A third store in the bucket evicts a; b is now in slot 1.
    table.store(Exact, 9, c, 3, 0, 90);
    EXPECT_EQ(probe(a).result, ProbeMiss);
    EXPECT_EQ(probe(b).result, 8);
    EXPECT_EQ(probe(c).result, 9);
}

TEST_F(Transposition, Bit21IsPartOfTheBucket) {
    const uint64_t bucket = 3000, neighbour = bucket | uint64_t(1) << 21;
    table.store(Exact, 5, neighbour, 1, 0, 50);
    // Filling both slots of the lower bucket must not touch the neighbour.
    table.store(Exact, 6, keyIn(bucket, 1), 9, 0, 60);
    table.store(Exact, 7, keyIn(bucket, 2), 9, 0, 70);
    EXPECT_EQ(probe(neighbour).result, 5);
    EXPECT_EQ(probe(neighbour).move, 50);
}

// ---- decisive scores --------------------------------------------------------

TEST_F(Transposition, DecisiveScoresAreShiftedByTheirPly) {
    struct Case {
        int32_t score;
        int16_t ply;
        int16_t probeDepth; // stored at depth 2
        int32_t result;
    };
    const Case cases[] = {
        {DecisiveScore, 3, 2, DecisiveScore},
        {DecisiveScore, 3, 3, ProbeMiss}, // not decisive: too shallow
        {DecisiveScore + 1, 3, 2, DecisiveScore + 1},
        {DecisiveScore + 1, 3, 9, DecisiveScore + 1}, // decisive: any depth
        {-DecisiveScore, 3, 2, -DecisiveScore},
        {-DecisiveScore, 3, 3, ProbeMiss},
        {-DecisiveScore - 1, 3, 2, -DecisiveScore - 1},
        {-DecisiveScore - 1, 3, 9, -DecisiveScore - 1},
        {ScoreLimit - 1, 0, 9, ScoreLimit - 1},
        {ScoreLimit - 7, 7, 9, ScoreLimit - 7},
        {7 - ScoreLimit, 7, 9, 7 - ScoreLimit},
        {100, 3, 3, ProbeMiss},
        {-100, 3, 2, -100},
    };
    uint64_t bucket = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + " ply " + std::to_string(c.ply) +
                     " probe depth " + std::to_string(c.probeDepth));
        const uint64_t key = keyIn(++bucket, 5);
        table.store(Exact, c.score, key, 2, c.ply, 77);
        const Probe p = probe(key, c.probeDepth);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.move, 77); // the move comes back even when too shallow
    }
}

// ---- bounds -----------------------------------------------------------------

TEST_F(Transposition, BoundDecidesTheCutoff) {
    struct Case {
        int8_t bound;
        int32_t score;
        int16_t ply;
        int32_t alpha, beta;
        int32_t result;
    };
    const Case cases[] = {
        {LowerBound, 100, 0, -50, 100, ProbeNoCutoff},
        {LowerBound, 101, 0, -50, 100, 101},
        {LowerBound, 99, 0, -50, 100, ProbeNoCutoff},
        {LowerBound, -5, 0, -50, -6, -5},
        {UpperBound, 100, 0, 100, 200, 100},
        {UpperBound, 101, 0, 100, 200, ProbeNoCutoff},
        {UpperBound, 99, 0, 100, 200, 99},
        {Exact, 100, 0, 200, 300, 100}, // outside the window: still the score
        {Exact, 100, 0, -300, -200, 100},
        {7, 100, 0, 200, 300, 100}, // an unknown bound reads as Exact
        // The window is compared with the score as it was given, not as stored.
        {LowerBound, DecisiveScore + 1, 3, 0, DecisiveScore + 2, ProbeNoCutoff},
        {LowerBound, DecisiveScore + 1, 3, 0, DecisiveScore, DecisiveScore + 1},
        {UpperBound, -DecisiveScore - 1, 3, -DecisiveScore - 2, 0, ProbeNoCutoff},
        {UpperBound, -DecisiveScore - 1, 3, -DecisiveScore - 1, 0, -DecisiveScore - 1},
    };
    uint64_t bucket = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE("bound " + std::to_string(c.bound) + " score " + std::to_string(c.score) +
                     " window " + std::to_string(c.alpha) + "," + std::to_string(c.beta));
        const uint64_t key = keyIn(++bucket, 9);
        table.store(c.bound, c.score, key, 4, c.ply, 88);
        const Probe p = probe(key, 4, c.alpha, c.beta);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.move, 88);
    }
}

TEST_F(Transposition, NegativeFieldsRoundTrip) {
    // A negative check sum is sign-extended; the entry must still be found.
    const uint64_t key = keyIn(6000, 0xABCDEF);
    table.store(LowerBound, -1000, key, 1, 0, -1);
    EXPECT_EQ(probe(key, 1, -2000, -1001).result, -1000);
    EXPECT_EQ(probe(key, 1).move, -1);
    const uint64_t high = ~uint64_t(0) << 22 | 6001;
    table.store(Exact, -DecisiveScore - 10, high, 0, 9, 627);
    EXPECT_EQ(probe(high, 20).result, -DecisiveScore - 10);
    EXPECT_EQ(probe(high).move, 627);
}

// ---- concurrency ------------------------------------------------------------

// Two threads store and probe the keys of the same two buckets. The keys also
// differ in bits 22..31 and the fields of key i are (score 1000 i, move i),
// so no mix of two entries' words can pass the check for another key: every
// hit must return exactly what was stored for the probed key.
TEST_F(Transposition, ConcurrentStoresAndProbesNeverReturnAnotherKeysEntry) {
    constexpr int KeysPerThread = 8;
    constexpr int Iterations    = 4000;
    auto keyOf                  = [](int i) {
        const uint64_t bucket = 7000 + uint64_t(i % 2);
        return uint64_t(i + 1) << 40 | uint64_t(i + 1) << 24 | bucket;
    };
    std::atomic<int> wrong{0}, hits{0};
    auto worker = [&](int thread) {
        uint32_t state = uint32_t(thread) * 7919u + 1u;
        for (int n = 0; n < Iterations; ++n) {
            state           = state * 1664525u + 1013904223u;
            const int own   = thread * KeysPerThread + int(state >> 8) % KeysPerThread;
            const int other = int(state >> 20) % (2 * KeysPerThread);
            table.store(Exact, 1000 * own, keyOf(own), 4, 0, int16_t(own));
            for (int i : {own, other}) {
                int16_t move      = 0;
                const int32_t res = table.probe(-ScoreLimit, ScoreLimit, keyOf(i), 4, move);
                if (res == ProbeMiss) continue;
                hits.fetch_add(1, std::memory_order_relaxed);
                if (res != 1000 * i || move != i) wrong.fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(hits.load(), 0);
}

} // namespace
} // namespace vorlane
