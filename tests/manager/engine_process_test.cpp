// The engine process as the manager drives it: a write to an engine that
// has stopped reading gives up when its stop check says so, instead of
// blocking once the pipe is full.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "manager/engine_process.h"

namespace vorlane::manager {
namespace {

using Clock = std::chrono::steady_clock;

TEST(EngineProcess, AWriteToAnEngineThatDoesNotReadEndsWhenStopped) {
    std::atomic<bool> stop{false};
    EngineProcess engine({"sleep", "600"}, false,
                         [&] { return stop.load(std::memory_order_relaxed); });
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.store(true, std::memory_order_relaxed);
    });
    // Far more than a pipe holds.
    const std::string lines(4 << 20, '\n');
    const auto from = Clock::now();
    EXPECT_FALSE(engine.sendRaw(lines));
    EXPECT_LT(Clock::now() - from, std::chrono::seconds(3));
    stopper.join();
}

} // namespace
} // namespace vorlane::manager
