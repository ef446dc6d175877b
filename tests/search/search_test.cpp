#include "search/search.h"

#include <gtest/gtest.h>

#include "search/move_gen.h"
#include "types.h"

namespace vorlane {
namespace {

TEST(SearchObject, NewGameHasAnEmptyBoardAndNoKillers) {
    for (size_t ply = 0; ply < KillerPlies; ++ply) {
        firstKiller[ply].store(int16_t(ply));
        secondKiller[ply].store(7);
    }
    const Search search(20, 0);

    ASSERT_NE(search.gamePosition, nullptr);
    const Position& p = *search.gamePosition;
    EXPECT_EQ(p.size, 20);
    EXPECT_EQ(p.rule, 0);
    EXPECT_EQ(p.tables->size, 20);
    EXPECT_EQ(p.tables->rule, 0);
    EXPECT_EQ(p.hash, 0u);
    EXPECT_EQ(p.stoneCount, 0);
    EXPECT_EQ(p.sideToMove, 0);
    EXPECT_EQ(p.score, 0);
    for (int player = 0; player < 2; ++player)
        for (int c = 0; c < ListedCategories; ++c) {
            EXPECT_EQ(p.listCount[player][c], 0);
            EXPECT_EQ(p.listHead[player][c], NoMove);
        }
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) EXPECT_TRUE(p.isEmpty(makeCell(x, y)));

    for (size_t ply = 0; ply < KillerPlies; ++ply) {
        EXPECT_EQ(firstKiller[ply].load(), NoMove) << ply;
        EXPECT_EQ(secondKiller[ply].load(), NoMove) << ply;
    }
    // The position is the tables' only owner, and the game's the position's.
    EXPECT_EQ(p.tables.use_count(), 1);
    EXPECT_EQ(search.gamePosition.use_count(), 1);
}

TEST(SearchObject, RuleReachesTheTables) {
    const Search search(20, 1);
    EXPECT_EQ(search.gamePosition->rule, 1);
    EXPECT_EQ(search.gamePosition->tables->rule, 1);
}

TEST(SearchObject, EachGameDrawsNewKeys) {
    Search first(20, 0);
    first.gamePosition->setCell(makeCell(10, 10), 2);
    const auto firstKeys  = first.gamePosition->keys;
    const uint64_t before = firstKeys->keys[1][0];

    const Search second(20, 0);
    const auto& a = firstKeys->keys;
    const auto& b = second.gamePosition->keys->keys;
    EXPECT_NE(a[1][0], b[1][0]);
    EXPECT_NE(a[2][size_t(makeCell(10, 10))], b[2][size_t(makeCell(10, 10))]);
    EXPECT_EQ(firstKeys->keys[1][0], before) << "the first game keeps its keys";
    EXPECT_EQ(second.gamePosition->stoneCount, 0);
    EXPECT_EQ(second.gamePosition->hash, 0u);
    EXPECT_EQ(first.gamePosition->hash, a[2][size_t(makeCell(10, 10))]);
}

TEST(SearchObject, CopySharesThePositionNotThePly) {
    Search original(20, 0);
    original.ply = 2;
    Search copy  = original;

    EXPECT_EQ(copy.gamePosition.get(), original.gamePosition.get());
    EXPECT_EQ(original.gamePosition.use_count(), 2);
    copy.ply = 7;
    EXPECT_EQ(original.ply, 2);

    original.gamePosition->setCell(makeCell(3, 4), 1);
    EXPECT_FALSE(copy.gamePosition->isEmpty(makeCell(3, 4)));
}

} // namespace
} // namespace vorlane
