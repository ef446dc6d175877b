// Tally: what the static evaluation reads of the threat-list counts, and the
// same packed into one signed 64-bit word.
//
// The position keeps its lists' tally packed, and a leaf's stone, which
// changes the categories of some thirty cells, adds the packed difference
// of two table entries per change to one word: plain adds with no chain
// through memory, and the word is unpacked once. Fields, lowest first: the
// weighted sum (24 bits), then player 0's and player 1's FiveOnBoard counts
// and player 0's and player 1's WinningMove counts (10 bits each). Words add
// field by field as long as each field's total fits its width, which a
// whole board's always does: at most 400 cells count in a field, weighing
// at most 384 each.
#pragma once

#include <array>
#include <cstdint>

#include "types.h"

namespace vorlane {

// Evaluation weight of a cell per category; FiveOnBoard and WinningMove
// count only in the decisive tests.
constexpr std::array<int32_t, ListedCategories + 1> CategoryWeight = {0,  0,  384, 48, 24, 256,
                                                                      32, 12, 4,   1,  0,  0};

struct Tally {
    // The weighted sum of the counts, player 0's minus player 1's.
    int32_t sum = 0;
    std::array<int32_t, 2> fives{};
    std::array<int32_t, 2> wins{};
};

constexpr int TallySumBits   = 24;
constexpr int TallyCountBits = 10;

// One cell of a player in a category, as a packed tally.
constexpr std::array<std::array<int64_t, ListedCategories + 1>, 2> PackedCell = [] {
    std::array<std::array<int64_t, ListedCategories + 1>, 2> table{};
    for (int player = 0; player < 2; ++player)
        for (int c = 0; c <= ListedCategories; ++c) {
            const int64_t unit = int64_t(1) << TallySumBits;
            int64_t word = player == 0 ? CategoryWeight[size_t(c)] : -CategoryWeight[size_t(c)];
            if (c == FiveOnBoard) word += unit << (player * TallyCountBits);
            if (c == WinningMove) word += unit << ((2 + player) * TallyCountBits);
            table[size_t(player)][size_t(c)] = word;
        }
    return table;
}();

// Adds a packed word to a tally.
constexpr Tally operator+(Tally tally, int64_t packed) {
    // Each field in turn, from the lowest: sign-extend it, then drop it.
    auto take = [&packed](int bits) {
        const int64_t field = int64_t(uint64_t(packed) << (64 - bits)) >> (64 - bits);
        packed              = (packed - field) >> bits;
        return int32_t(field);
    };
    tally.sum += take(TallySumBits);
    tally.fives[0] += take(TallyCountBits);
    tally.fives[1] += take(TallyCountBits);
    tally.wins[0] += take(TallyCountBits);
    tally.wins[1] += take(TallyCountBits);
    return tally;
}

} // namespace vorlane
