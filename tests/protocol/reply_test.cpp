#include "protocol/reply.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// The engine's own output pipe, filled by a worker's lines while the
// manager reads nothing: the worker blocks inside a write, holding the
// output lock. END must still end the process at once.
void exitWhileAWorkerIsStuckWriting() {
    int ends[2];
    if (pipe(ends) != 0) std::_Exit(3);
    setReplyStream(fdopen(ends[1], "w"));
    std::atomic<int> written{0};
    std::thread([&] {
        for (;;) {
            replyLine("MESSAGE pv level 1, best %0100d, time 0", written.load());
            ++written;
        }
    }).detach();
    // Blocked once the count stops moving.
    for (int last = -1; last != written.load(); std::this_thread::sleep_for(200ms))
        last = written.load();
    alarm(10); // a hang ends as a signal, not as status 0
    exitProcess();
}

TEST(ReplyDeathTest, ExitDoesNotWaitForAWorkerStuckOnAFullPipe) {
    EXPECT_EXIT(exitWhileAWorkerIsStuckWriting(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vorlane
