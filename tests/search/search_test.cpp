/*
 * Builds a Search from small games and compares its snapshot with the board it came from. The
 * first test covers what construction changes, the side to move, and the second what later moves
 * in the game must leave alone.
 */
#include "search/search.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

using test::Stone;

// Stones in the order a manager may send them, of both parities and with
// either player first.
const std::vector<std::vector<Stone>> StoneOrders = {
    {{makeCell(9, 9), 2}},
    {{makeCell(9, 9), 1}},
    {{makeCell(9, 9), 2}, {makeCell(9, 10), 1}},
    {{makeCell(9, 9), 1}, {makeCell(9, 10), 1}, {makeCell(10, 10), 2}},
    {{makeCell(9, 9), 2}, {makeCell(9, 10), 2}, {makeCell(10, 10), 1}, {makeCell(3, 3), 2}},
};

TEST(SearchObject, SnapshotHasTheEngineToMoveAndTheGameKeepsItsSide) {
    for (size_t i = 0; i < StoneOrders.size(); ++i) {
        SCOPED_TRACE(i);
        Position game = test::emptyPosition();
        test::placeStones(game, StoneOrders[i]);
        // Read before the Search exists, so the last check on the game can tell whether
        // construction changed it. A lone engine stone gives 1 here, while the snapshot must still
        // give 0.
        const int gameSide = game.sideToMove();

        const Search search(game, std::make_shared<EngineContext>(),
                            std::make_shared<SearchShared>());
        const Position& root = search.snapshot();
        EXPECT_EQ(root.sideToMove(), 0);
        // The hash stays equal even where the sides differ, so a root stored by the search can be
        // probed with the game's own hash.
        EXPECT_EQ(root.hash(), game.hash());
        EXPECT_EQ(root.stoneCount(), game.stoneCount());
        EXPECT_TRUE(test::sameBookkeeping(root, game));
        EXPECT_EQ(game.sideToMove(), gameSide) << "only the snapshot changes hands";

        // Colours alternate from there: the engine, then the opponent.
        Position after = root;
        after.setCell(makeCell(15, 15), 1);
        EXPECT_EQ(after.sideToMove(), 1);
        after.setCell(makeCell(15, 16), 2);
        EXPECT_EQ(after.sideToMove(), 0);
    }
}

TEST(SearchObject, SnapshotIsIndependentOfTheGameBoard) {
    Position game = test::emptyPosition();
    game.setCell(makeCell(10, 10), 2);
    auto shared = std::make_shared<SearchShared>();
    Search search(game, std::make_shared<EngineContext>(), shared);

    EXPECT_EQ(search.shared, shared);
    EXPECT_EQ(search.snapshot().tables(), game.tables()) << "tables are shared, not copied";
    EXPECT_EQ(search.snapshot().keys(), game.keys());

    // One write fills an empty cell and the other clears an occupied one, so a shared board would
    // show in either direction.
    game.setCell(makeCell(3, 4), 1);
    game.setCell(makeCell(10, 10), 0);
    EXPECT_TRUE(search.snapshot().isEmpty(makeCell(3, 4)));
    EXPECT_FALSE(search.snapshot().isEmpty(makeCell(10, 10)));
    EXPECT_TRUE(test::bookkeepingIsConsistent(search.snapshot()));
}

} // namespace
} // namespace vorlane
