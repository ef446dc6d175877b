#include "search/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

constexpr int Origin = 5;

constexpr Cell at(int x, int y) {
    return makeCell(Origin + x, Origin + y);
}

// X four with one open end at (5,0); O placed first, seven stones.
const std::vector<std::string> EngineFour = {"OXXXX.", "......", "OO...."};

// An open middle game with nothing forced, where depth 2 refutes the move
// depth 1 likes best.
const std::vector<std::string> Middle = {".......", "..XO...", "...XO..", "..OX...", "......."};

struct Message {
    int level, best, time;
    Cell iterationBest; // the depth's own best root move
};

// The worker's time in the tests that choose when its deadline passes: 0,
// in time, for the next readsInTime reads, then past any deadline. A test
// sets it from the sink, which runs after the read that times the depth and
// before the one that checks the deadline.
std::atomic<int> readsInTime{std::numeric_limits<int>::max()};
constexpr int64_t PastEveryDeadline = std::numeric_limits<int32_t>::max();
int64_t scriptedClock() {
    return readsInTime.fetch_sub(1) > 0 ? 0 : PastEveryDeadline;
}

class Worker : public ::testing::Test {
  protected:
    void SetUp() override { readsInTime = std::numeric_limits<int>::max(); }

    // A move request's search of a game: its own snapshot of the board and
    // its own shared record, reporting into this test's list of depths. At
    // the end of each depth, atDepth (if given) runs on the worker's thread.
    std::shared_ptr<Search> workerFor(const std::vector<std::string>& rows, Clock clock = clockMs,
                                      std::function<void(int depth)> atDepth = nullptr) {
        Position game = test::emptyPosition();
        test::placeStones(game, test::parseDiagram(test::Diagram{Origin, Origin, rows}));
        auto shared = std::make_shared<SearchShared>();
        return std::make_shared<Search>(
            game, context, shared,
            [this, shared, atDepth](int depth, int32_t score, int64_t timeMs) {
                reports.push_back({depth, score, int(timeMs), shared->iterationBest.load()});
                if (atDepth) atDepth(depth);
            },
            clock);
    }

    // The depths reported so far.
    std::vector<Message> messages() const { return reports; }

    // A new one per test, as a new engine process has.
    std::shared_ptr<EngineContext> context = std::make_shared<EngineContext>();
    std::vector<Message> reports;
};

TEST_F(Worker, FiveInOneStopsAtDepthTwo) {
    auto search          = workerFor(EngineFour);
    SearchShared& shared = *search->shared;
    searchWorker(search, 60000);

    EXPECT_EQ(shared.stopFlag.load(), 1);
    EXPECT_EQ(shared.finalBest.load(), at(5, 0));
    const std::vector<Message> lines = messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].best, DecisiveScore) << "a leaf evaluation, not yet decisive";
    EXPECT_EQ(lines[1].level, 2);
    EXPECT_EQ(lines[1].best, ScoreLimit - 1);
    EXPECT_GE(lines[0].time, 0);
    EXPECT_LE(lines[0].time, lines[1].time);
    EXPECT_LT(lines[1].time, 60000);
    EXPECT_EQ(search->snapshot().stoneCount(), 7) << "the snapshot is searched in copies";
}

TEST_F(Worker, EmptyBoardIsALossAtDepthOne) {
    auto search          = workerFor({});
    SearchShared& shared = *search->shared;
    searchWorker(search, 60000);

    EXPECT_EQ(shared.stopFlag.load(), 2);
    EXPECT_EQ(shared.finalBest.load(), NoMove);
    const std::vector<Message> lines = messages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].best, -ScoreLimit);
}

TEST_F(Worker, NoAllowanceReportsOneDepthAndPublishesNothing) {
    auto search          = workerFor(EngineFour);
    SearchShared& shared = *search->shared;
    searchWorker(search, -1000);

    EXPECT_EQ(shared.stopFlag.load(), 0);
    EXPECT_EQ(shared.finalBest.load(), NoMove);
    EXPECT_EQ(shared.iterationBest.load(), NoMove);
    const std::vector<Message> lines = messages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].best, DecisiveScore);
}

// Depth 1 ends in time and is published, then the deadline passes: depth 2
// records no root move, is reported but not published, and is the last.
TEST_F(Worker, DeadlinePassingBetweenDepthsKeepsTheEarlierMove) {
    auto search = workerFor(Middle, scriptedClock, [](int depth) {
        if (depth == 1) readsInTime = 1; // the deadline check of depth 1
    });
    searchWorker(search, 1000);

    const std::vector<Message> lines = messages();
    ASSERT_EQ(lines.size(), 2u) << "the worker stops after the late depth";
    EXPECT_NE(lines[0].iterationBest, NoMove);
    EXPECT_EQ(lines[1].iterationBest, NoMove) << "a late root records nothing";
    EXPECT_EQ(search->shared->finalBest.load(), lines[0].iterationBest);
    EXPECT_EQ(search->shared->stopFlag.load(), NotStopped);
}

// Depth 2 records its own root move while in time, but ends after the
// deadline: the move of depth 1 stays, whatever depth 2 found.
TEST_F(Worker, DepthEndingAfterTheDeadlineIsNotPublished) {
    auto search = workerFor(Middle, scriptedClock, [](int depth) {
        if (depth == 2) readsInTime = 0;
    });
    searchWorker(search, 1000);

    const std::vector<Message> lines = messages();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_NE(lines[1].iterationBest, NoMove);
    ASSERT_NE(lines[1].iterationBest, lines[0].iterationBest) << "the case needs two moves";
    EXPECT_EQ(search->shared->finalBest.load(), lines[0].iterationBest);
    EXPECT_EQ(search->shared->stopFlag.load(), NotStopped);
}

// A decisive depth that ends late is no decision: nothing is published and
// the stop flag stays down, so the main thread waits for its deadline.
TEST_F(Worker, DecisiveDepthEndingAfterTheDeadlineDecidesNothing) {
    auto search = workerFor(EngineFour, scriptedClock, [](int depth) {
        if (depth == 2) readsInTime = 0;
    });
    searchWorker(search, 1000);

    const std::vector<Message> lines = messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].best, ScoreLimit - 1);
    EXPECT_EQ(search->shared->finalBest.load(), at(5, 0)) << "depth 1's move, in time";
    EXPECT_EQ(search->shared->stopFlag.load(), NotStopped);
}

// The way the move decision uses a worker: a thread of its own, and a
// main thread that reads finalBest once it has seen the stop flag.
TEST_F(Worker, StopFlagPublishesFinalBestToAnotherThread) {
    auto search                         = workerFor(EngineFour);
    std::shared_ptr<SearchShared> share = search->shared;
    std::thread thread(searchWorker, std::move(search), 60000, MaxDepth);
    while (share->stopFlag.load(std::memory_order_acquire) == NotStopped) std::this_thread::yield();
    EXPECT_EQ(share->finalBest.load(std::memory_order_relaxed), at(5, 0));
    thread.join();
    EXPECT_EQ(share->stopFlag.load(), 1);
}

// Colours alternate through the tree by (firstPlayer + stoneCount) mod 2, so
// the snapshot's parity must put the opponent to move after the engine's
// root move, whoever placed the first stone and however many there are.
TEST_F(Worker, SetEngineToMoveFixesTheParity) {
    struct Case {
        const char* name;
        std::vector<test::Stone> stones;
    };
    const std::vector<test::Stone> four = {
        {at(1, 0), 1}, {at(2, 0), 1}, {at(3, 0), 1}, {at(4, 0), 1}};
    auto withFour = [&](std::vector<test::Stone> before, std::vector<test::Stone> after) {
        std::vector<test::Stone> all = std::move(before);
        all.insert(all.end(), four.begin(), four.end());
        all.insert(all.end(), after.begin(), after.end());
        return all;
    };
    const Case cases[] = {
        {"opponent first, even count",
         withFour({{at(0, 0), 2}}, {{at(0, 2), 2}, {at(1, 2), 2}, {at(2, 2), 2}})},
        {"opponent first, odd count", withFour({{at(0, 0), 2}}, {{at(0, 2), 2}, {at(1, 2), 2}})},
        {"engine first, odd count", withFour({}, {{at(0, 0), 2}, {at(0, 2), 2}, {at(1, 2), 2}})},
        {"engine first, even count",
         withFour({}, {{at(0, 0), 2}, {at(0, 2), 2}, {at(1, 2), 2}, {at(2, 2), 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position p = test::emptyPosition();
        test::placeStones(p, c.stones);
        p.setEngineToMove();
        EXPECT_EQ(p.sideToMove(), 0);

        Position after = p;
        after.setCell(at(9, 9), 1);
        EXPECT_EQ(after.sideToMove(), 1) << "the opponent answers the engine";
        after.setCell(at(9, 10), 2);
        EXPECT_EQ(after.sideToMove(), 0);

        Search search(p, context, std::make_shared<SearchShared>());
        search.shared->deadline = 0;
        PvLine line;
        EXPECT_EQ(search.alphaBeta(p, 1, -ScoreLimit, ScoreLimit, line), DecisiveScore);
    }
}

} // namespace
} // namespace vorlane
