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
    EXPECT_EQ(generator.state, 1u);
    const uint32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (uint32_t value : expected) EXPECT_EQ(generator.next(), value);
}

TEST(KeyGenerator, DrawsAreFifteenBits) {
    KeyGenerator generator;
    generator.state = 0xFFFFFFFFu;
    for (int i = 0; i < 1000; ++i) EXPECT_LE(generator.next(), 0x7FFFu);
}

// The first key set of a run: the first 4000 draws of a generator in state 1.
TEST(ZobristKeys, FirstKeySetOfARun) {
    keyGenerator     = KeyGenerator{};
    const auto table = initZobristKeys();
    const auto& keys = table->keys;

    const uint32_t first[5]  = {41, 18467, 6334, 26500, 19169};
    const uint32_t second[5] = {15724, 11478, 29358, 26962, 24464};
    EXPECT_EQ(keys[1][0], keyFromDraws(first));
    EXPECT_EQ(keys[1][size_t(makeCell(0, 1))], keyFromDraws(second)); // y varies fastest

    // Every key, state 1 then 2, x then y, five draws each.
    KeyGenerator replay;
    for (int state = 1; state <= 2; ++state)
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y) {
                uint32_t draws[5];
                for (uint32_t& d : draws) d = replay.next();
                ASSERT_EQ(keys[size_t(state)][size_t(makeCell(x, y))], keyFromDraws(draws))
                    << "state " << state << " cell " << x << "," << y;
            }
    EXPECT_EQ(keyGenerator.state, replay.state) << "one set draws exactly 4000 values";
}

TEST(ZobristKeys, EmptyRowAndOffBoardColumnsStayZero) {
    const auto table = initZobristKeys();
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
    const auto first   = initZobristKeys();
    KeyGenerator after = keyGenerator;
    const auto second  = initZobristKeys();

    uint32_t draws[5];
    for (uint32_t& d : draws) d = after.next();
    EXPECT_EQ(second->keys[1][0], keyFromDraws(draws));
    EXPECT_NE(first->keys[1][0], second->keys[1][0]);
    EXPECT_NE(first->keys[2][size_t(makeCell(19, 19))], second->keys[2][size_t(makeCell(19, 19))]);
}

} // namespace
} // namespace vorlane
