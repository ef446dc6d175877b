#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "search/clock.h"
#include "search/move_gen.h"
#include "search/search.h"
#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

using test::Diagram;

constexpr int Origin = 5;

// shift moves a diagram along x, so that the cases of one table search
// positions of different keys and need no cleared table between them.
constexpr Cell at(int x, int y, int shift = 0) {
    return makeCell(Origin + shift + x, Origin + y);
}

Position board(std::vector<std::string> rows, int toMove = -1, int shift = 0) {
    return test::positionFrom(Diagram{Origin + shift, Origin, std::move(rows)}, 0, toMove);
}

// X to move with one cell, (5,0), that makes five.
const std::vector<std::string> EngineFour = {"OXXXX.", "......", "OO...."};
// An open middle game position with nothing forced.
const std::vector<std::string> Middle = {".......", "..XO...", "...XO..", "..OX...", "......."};

int32_t leafValue(const Position& p) {
    return p.sideToMove() == 0 ? p.score() : -p.score();
}

class AlphaBeta : public ::testing::Test {
  protected:
    void SetUp() override { search.shared->deadline = clockMs() + 600000; }

    int32_t run(Position& p, int depth, int32_t alpha = -ScoreLimit, int32_t beta = ScoreLimit) {
        return search.alphaBeta(p, depth, alpha, beta, line);
    }
    Cell iterationBest() const { return search.shared->iterationBest.load(); }
    TranspositionTable& table() { return search.context->table; }
    Killers& killers() { return search.context->killers; }

    // A probe that any stored entry of the key answers (every depth is deep
    // enough, the window is the whole scale).
    bool anythingStored(uint64_t key) {
        int16_t move = 0;
        return table().probe(-ScoreLimit, ScoreLimit, key, INT16_MIN, move) != ProbeMiss ||
               move != -1;
    }

    // alphaBeta reads ply, nodes, its context and shared record, never its
    // snapshot: the positions it searches come from the shared fixtures. A
    // new context per test, as a new engine process has.
    Search search{test::emptyPosition(), std::make_shared<EngineContext>(),
                  std::make_shared<SearchShared>()};
    PvLine line;
};

TEST_F(AlphaBeta, LeafIsTheScoreOfTheSideToMove) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int toMove;
        int depth;
    };
    const Case cases[] = {
        {"engine stone, opponent to move", {"X"}, 1, 0},
        {"opponent stone, engine to move", {"O"}, 0, 0},
        {"middle game, engine to move", Middle, 0, 0},
        {"middle game, opponent to move", Middle, 1, 0},
        {"negative depth", Middle, 1, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position p = board(c.rows, c.toMove);
        ASSERT_EQ(p.sideToMove(), c.toMove);
        ASSERT_NE(p.score(), 0);
        const int32_t expected = c.toMove == 0 ? p.score() : -p.score();
        EXPECT_EQ(run(p, c.depth), expected);
        EXPECT_FALSE(anythingStored(p.hash()));
        EXPECT_EQ(killers().first[0].load(), NoMove);
        EXPECT_EQ(iterationBest(), NoMove);
    }
}

TEST_F(AlphaBeta, FiveOnTheBoardIsALossAtItsPly) {
    struct Case {
        int toMove;
        int depth;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 1, 3 - ScoreLimit},
        {0, 1, 3 - ScoreLimit},
        {1, 4, 3 - ScoreLimit},
        // At depth 0 the evaluation speaks: the engine's five, whoever moves.
        {1, 0, -DecisiveScore},
        {0, 0, DecisiveScore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("to move " + std::to_string(c.toMove) + " depth " + std::to_string(c.depth));
        Position p = board({"XXXXX.", "......", "OOOO.."}, c.toMove);
        search.ply = 3;
        EXPECT_EQ(run(p, c.depth), c.expected);
        EXPECT_EQ(search.ply, 3);
        EXPECT_FALSE(anythingStored(p.hash()));
        EXPECT_EQ(killers().first[3].load(), NoMove);
    }
}

TEST_F(AlphaBeta, WinningMoveAtDepthTwo) {
    Position p      = board(EngineFour, 0);
    const Cell five = at(5, 0);
    ASSERT_EQ(p.listHead(0, WinningMove), five);

    EXPECT_EQ(run(p, 2), ScoreLimit - 1);
    EXPECT_EQ(iterationBest(), five);
    ASSERT_GE(line.length, 1);
    EXPECT_EQ(line.moves[0], five);
    EXPECT_EQ(search.ply, 0);

    // Exact: the score comes back for a window that excludes it from both sides.
    int16_t move = 0;
    EXPECT_EQ(table().probe(ScoreLimit - 2, ScoreLimit - 1, p.hash(), 2, move), ScoreLimit - 1);
    EXPECT_EQ(move, five);
    // Depth 2: a depth-1 store goes to slot 1, a depth-2 store takes slot 0.
    table().store(Exact, 5, p.hash(), 1, 0, 0);
    EXPECT_EQ(table().probe(-ScoreLimit, ScoreLimit, p.hash(), 0, move), ScoreLimit - 1);
    table().store(Exact, 7, p.hash(), 2, 0, 0);
    EXPECT_EQ(table().probe(-ScoreLimit, ScoreLimit, p.hash(), 0, move), 7);
}

TEST_F(AlphaBeta, PastTheDeadlineTheRootRecordsNothing) {
    Position p              = board(EngineFour, 0);
    search.shared->deadline = clockMs() - 1;
    search.shared->iterationBest.store(123);
    EXPECT_EQ(run(p, 2), ScoreLimit - 1);
    EXPECT_EQ(iterationBest(), 123);
    int16_t move = 0;
    EXPECT_EQ(table().probe(-ScoreLimit, ScoreLimit, p.hash(), 2, move), ScoreLimit - 1);
    EXPECT_EQ(move, at(5, 0));
}

TEST_F(AlphaBeta, SearchLeavesThePositionAsItFoundIt) {
    for (int depth : {1, 2, 3}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        Position p          = board(Middle, 0);
        const Position copy = p;
        run(p, depth);
        EXPECT_TRUE(test::sameBookkeeping(p, copy));
        EXPECT_TRUE(test::bookkeepingIsConsistent(p));
        EXPECT_EQ(p.sideToMove(), copy.sideToMove());
        EXPECT_EQ(p.firstPlayer(), copy.firstPlayer());
        EXPECT_EQ(search.ply, 0);
        EXPECT_NE(iterationBest(), NoMove);
        EXPECT_TRUE(p.isEmpty(iterationBest()));
    }
}

TEST_F(AlphaBeta, CutoffStoresALowerBoundAndMakesAKiller) {
    struct Case {
        Cell oldFirst, oldSecond;
        Cell newSecond;
    };
    const Case cases[] = {{300, 301, 300}, {NoMove, 301, 301}, {NoMove, NoMove, NoMove}};
    constexpr int Ply  = 5;
    for (int shift = 0; shift < int(std::size(cases)); ++shift) {
        const Case& c = cases[shift];
        SCOPED_TRACE("old killers " + std::to_string(c.oldFirst) + "," +
                     std::to_string(c.oldSecond));
        Position p      = board(EngineFour, 0, shift);
        const Cell five = at(5, 0, shift);
        killers().first[Ply].store(c.oldFirst);
        killers().second[Ply].store(c.oldSecond);
        search.ply  = Ply;
        line.length = 3;
        EXPECT_EQ(run(p, 1, -10, 10), DecisiveScore);
        EXPECT_EQ(search.ply, Ply);
        EXPECT_EQ(line.length, 3) << "a cut-off leaves the caller's line";
        EXPECT_EQ(killers().first[Ply].load(), five);
        EXPECT_EQ(killers().second[Ply].load(), c.newSecond);
        EXPECT_EQ(iterationBest(), NoMove) << "only the root records";

        int16_t move = 0;
        EXPECT_EQ(table().probe(0, 10, p.hash(), 1, move), DecisiveScore);
        EXPECT_EQ(move, five);
        EXPECT_EQ(table().probe(0, DecisiveScore, p.hash(), 1, move), ProbeNoCutoff)
            << "a lower bound";
    }
}

TEST_F(AlphaBeta, FailLowStoresNothing) {
    Position p = board(EngineFour, 0);
    killers().first[5].store(300);
    killers().second[5].store(301);
    search.ply  = 5;
    line.length = 3;
    EXPECT_EQ(run(p, 1, 200000, 300000), DecisiveScore);
    EXPECT_FALSE(anythingStored(p.hash()));
    EXPECT_EQ(killers().first[5].load(), 300);
    EXPECT_EQ(killers().second[5].load(), 301);
    EXPECT_EQ(line.length, 3) << "the caller's line is left alone";
}

// A usable entry is taken as it is, except at the root, which needs its move
// to be an empty cell and the deadline ahead to publish it.
TEST_F(AlphaBeta, UsableEntryIsReturned) {
    struct Case {
        const char* name;
        int ply;
        bool inTime;
        bool returned;
    };
    const Case cases[] = {
        {"first ply", 1, true, true},
        {"inner node", 2, false, true},
        {"root in time", 0, true, true},
        {"root past the deadline", 0, false, false},
    };
    for (int shift = 0; shift < int(std::size(cases)); ++shift) {
        const Case& c = cases[shift];
        SCOPED_TRACE(c.name);
        killers().reset();
        Position p            = board(Middle, 0, shift);
        const Cell remembered = at(1, 0, shift);
        ASSERT_TRUE(p.isEmpty(remembered));
        table().store(Exact, 777, p.hash(), 3, int16_t(c.ply), remembered);
        search.ply              = c.ply;
        search.nodes            = 0;
        search.shared->deadline = c.inTime ? clockMs() + 600000 : 0;
        search.shared->iterationBest.store(NoMove);
        const int32_t score = run(p, 3);
        EXPECT_EQ(score == 777, c.returned) << score;
        EXPECT_EQ(search.nodes == 1, c.returned);
        EXPECT_EQ(iterationBest(), c.ply == 0 && c.inTime ? remembered : NoMove);
    }
}

// A remembered move on an occupied cell (another position with the same key)
// is listed first by move generation and must be skipped, never played.
TEST_F(AlphaBeta, OccupiedHashMoveIsSkipped) {
    struct Case {
        const char* name;
        int16_t storedDepth; // 5: a usable score; 0: too shallow, only the move
    };
    const Case cases[] = {{"usable entry", 5}, {"shallow entry", 0}};
    for (int shift = 0; shift < int(std::size(cases)); ++shift) {
        const Case& c = cases[shift];
        SCOPED_TRACE(c.name);
        killers().reset();
        Position p          = board(Middle, 0, shift);
        const Position copy = p;
        const Cell occupied = at(3, 1, shift);
        ASSERT_FALSE(p.isEmpty(occupied));
        table().store(Exact, 4242, p.hash(), c.storedDepth, 0, occupied);

        // Depth 1 at the root: the best leaf over the listed moves after the
        // occupied one, the first of equals winning.
        MoveList moves;
        const int count = generateMoves(p, moves, occupied, killers(), 0);
        ASSERT_GT(count, 1);
        ASSERT_EQ(moves[0], occupied);
        int32_t best  = -ScoreLimit;
        Cell bestMove = NoMove;
        for (int i = 1; i < count; ++i) {
            Position child = p;
            child.setCell(moves[size_t(i)], child.sideToMove() + 1);
            const int32_t v = -leafValue(child);
            if (v > best) {
                best     = v;
                bestMove = moves[size_t(i)];
            }
        }

        EXPECT_EQ(run(p, 1), best);
        EXPECT_EQ(iterationBest(), bestMove);
        EXPECT_TRUE(test::sameBookkeeping(p, copy));
        EXPECT_TRUE(test::bookkeepingIsConsistent(p));
    }
}

TEST_F(AlphaBeta, SearchIsDeterministic) {
    struct Result {
        int32_t score;
        uint64_t nodes;
        Cell best;
    };
    auto once = [&] {
        search.context = std::make_shared<EngineContext>();
        Position p     = board(Middle, 0);
        search.nodes   = 0;
        search.shared->iterationBest.store(NoMove);
        const int32_t score = run(p, 3);
        return Result{score, search.nodes, iterationBest()};
    };
    const Result first = once(), second = once();
    EXPECT_EQ(first.score, second.score);
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(first.best, second.best);
    EXPECT_GT(first.nodes, 1u);
}

} // namespace
} // namespace vorlane
