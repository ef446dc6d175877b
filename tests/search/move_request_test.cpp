#include "search/move_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/board_diagram.h"
#include "types.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// A middle game whose depths grow long: depth 8 takes some 0.6 s of a
// release build, far longer than a thread takes to wake.
constexpr const char* MiddleGame =
    "10,7,2 7,12,1 10,9,2 10,10,1 12,7,2 13,6,1 13,7,2 11,7,1 12,6,2 12,5,1 11,4,2 11,5,1 "
    "13,5,2 10,6,1 13,9,2 12,9,1 9,5,2 13,3,1 12,4,2 14,6,1 9,4,2 10,4,1 10,5,2 11,6,1";

Position gameOf(const std::string& stones) {
    Position game = test::emptyPosition();
    std::istringstream in(stones);
    int x, y, who;
    char comma;
    while (in >> x >> comma >> y >> comma >> who) game.setCell(makeCell(x, y), who);
    return game;
}

// What a request's worker reported, as its depths end, to the test thread.
class Reports {
  public:
    DepthSink sink(std::function<void(int depth)> atDepth = nullptr) {
        return [this, atDepth](int depth, int32_t, int64_t) {
            {
                std::lock_guard lock(mutex_);
                depths_.push_back(depth);
            }
            changed_.notify_all();
            if (atDepth) atDepth(depth);
        };
    }
    void waitForDepth(int depth) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !depths_.empty() && depths_.back() >= depth; });
    }
    std::vector<int> depths() {
        std::lock_guard lock(mutex_);
        return depths_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> depths_;
};

// abandon() returns only once the worker's thread has ended, so nothing the
// worker does can meet what the main thread does next.
TEST(MoveRequest, AbandonWaitsUntilTheWorkerHasEnded) {
    auto context = std::make_shared<EngineContext>();
    Reports reports;
    std::atomic<bool> inSink{false}, sinkReturned{false};
    MoveRequest request(gameOf(MiddleGame), context, 60000, reports.sink([&](int depth) {
        if (depth != 1) return;
        inSink = true;
        std::this_thread::sleep_for(200ms);
        sinkReturned = true;
    }));
    while (!inSink) std::this_thread::yield();
    request.abandon();
    EXPECT_TRUE(sinkReturned);
    EXPECT_EQ(reports.depths(), std::vector<int>{1}) << "no depth after the abandonment";
}

// The next request abandons a worker inside a long depth: the depth stops
// unfinished (its root never reaches the table), nothing of it is reported
// or published, and the next request searches as usual on the same context.
TEST(MoveRequest, NextRequestStopsAWorkerInsideADepth) {
    auto context    = std::make_shared<EngineContext>();
    const auto game = gameOf(MiddleGame);
    Reports first;
    std::optional<MoveRequest> request;
    request.emplace(game, context, 60000, first.sink());
    first.waitForDepth(7);
    request->abandon(); // what the next request does first

    EXPECT_EQ(first.depths(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_NE(request->bestMove(), NoMove);
    int16_t move;
    ASSERT_NE(context->table.probe(-ScoreLimit, ScoreLimit, game.hash(), 7, move), ProbeMiss)
        << "the root of depth 7 is in the table";
    EXPECT_EQ(context->table.probe(-ScoreLimit, ScoreLimit, game.hash(), 8, move), ProbeMiss)
        << "depth 8 ran to its end";

    Reports second;
    request.emplace(gameOf("9,9,2 10,10,1 9,11,2"), context, 60000, second.sink());
    second.waitForDepth(3);
    request->abandon();
    const std::vector<int> depths = second.depths();
    ASSERT_GE(depths.size(), 3u);
    EXPECT_EQ(depths[2], 3) << "one report a depth, from depth 1";
    EXPECT_NE(request->bestMove(), NoMove);
}

} // namespace
} // namespace vorlane
