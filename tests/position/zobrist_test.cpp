#include "position/zobrist.h"

#include <gtest/gtest.h>

#include <string>

#include "types.h"

namespace vorlane {
namespace {

uint64_t keyFromDraws(const uint32_t (&draws)[5]) {
    uint64_t key = 0;
    for (uint32_t r : draws) key = key * 32768 + r;
    return key;
}

TEST(KeyGenerator, FirstDrawsFromStateOne) {
    KeyGenerator generator;
    const uint32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (uint32_t value : expected) EXPECT_EQ(generator.next(), value);
}

// The first key set of an engine: the first 4000 draws of a generator in
// state 1, five a key, state 1 then 2, x then y. The keys of the last cells
// and the state after the set are those every engine process uses, so that
// the bench's searches (whose nodes follow the keys) stay comparable.
TEST(ZobristKeys, FirstKeySetOfAnEngine) {
    KeyGenerator generator;
    const auto table = initZobristKeys(generator);
    const auto& keys = table->keys;

    const uint32_t first[5]  = {41, 18467, 6334, 26500, 19169};
    const uint32_t second[5] = {15724, 11478, 29358, 26962, 24464};
    EXPECT_EQ(keys[1][0], keyFromDraws(first));
    EXPECT_EQ(keys[1][size_t(makeCell(0, 1))], keyFromDraws(second)) << "y varies fastest";
    EXPECT_EQ(keys[1][size_t(makeCell(19, 19))], 8189840489602076074u);
    EXPECT_EQ(keys[2][0], 9668599186179874485u) << "state 2 follows all of state 1";
    EXPECT_EQ(keys[2][size_t(makeCell(19, 19))], 900168561903333886u);
    EXPECT_EQ(generator.state, 4059998497u) << "one set draws exactly 4000 values";
}

TEST(ZobristKeys, EmptyRowAndOffBoardColumnsStayZero) {
    KeyGenerator generator;
    const auto table = initZobristKeys(generator);
    const auto& keys = table->keys;
    for (int cell = 0; cell < BoardCells; ++cell) EXPECT_EQ(keys[0][size_t(cell)], 0u) << cell;
    for (int state = 1; state <= 2; ++state)
        for (int cell = 0; cell < BoardCells; ++cell) {
            const bool onBoard = cellY(Cell(cell)) < 20;
            EXPECT_EQ(keys[size_t(state)][size_t(cell)] != 0, onBoard)
                << "state " << state << " cell " << cell;
        }
}

TEST(ZobristKeys, ConsecutiveSetsContinueTheGenerator) {
    KeyGenerator generator;
    const auto first   = initZobristKeys(generator);
    KeyGenerator after = generator;
    const auto second  = initZobristKeys(generator);

    uint32_t draws[5];
    for (uint32_t& d : draws) d = after.next();
    EXPECT_EQ(second->keys[1][0], keyFromDraws(draws));
    EXPECT_NE(first->keys[1][0], second->keys[1][0]);
    EXPECT_NE(first->keys[2][size_t(makeCell(19, 19))], second->keys[2][size_t(makeCell(19, 19))]);
}

} // namespace
} // namespace vorlane
