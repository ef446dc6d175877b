// The take-task / run / report loop against the scripted fake engine: tasks
// run one after the other until none is left, the shell is handed the
// state before and after each, a task the shell keeps unreported ends the
// loop, and a task whose game was replaced meanwhile is cut short and its
// report dropped, with the core's lock released only while engines work.
#include "manager/task_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_engine_log.h"

namespace vorlane::manager {
namespace {

using Kind = EngineTask::Kind;
using test::FakeLog;

// The engine plays black against the person, so that it moves at once.
GameSetup engineFirst() {
    GameSetup setup;
    setup.human    = 1;
    setup.settings = {0, 100, 500};
    return setup;
}

TEST(TaskLoop, RunsTasksOneAfterAnotherUntilNoneIsLeft) {
    FakeLog log;
    GameCore core(engineFirst());
    GameEngines engines(log.command({"MESSAGE hi|10,10"}), nullptr);
    std::vector<Kind> reported;
    TaskShell shell;
    shell.reported = [&](const EngineTask& task, const TaskOutcome&, bool taken) {
        EXPECT_TRUE(taken) << "task " << task.id;
        reported.push_back(task.kind);
    };
    runTasks(core, engines, shell);
    EXPECT_EQ(reported, (std::vector{Kind::Start, Kind::Move}));
    EXPECT_EQ(core.movesPlayed(), 1u) << core.note();
    EXPECT_FALSE(core.busy());
    EXPECT_FALSE(core.takeTask());
}

TEST(TaskLoop, HandsOnTheStateBeforeAndAfterEachTask) {
    FakeLog log;
    GameCore core(engineFirst());
    GameEngines engines(log.command({"MESSAGE hi|10,10"}), nullptr);
    std::vector<std::string> seen;
    TaskShell shell;
    shell.next = [&] {
        auto task = core.takeTask();
        if (task) seen.push_back("before " + std::to_string(int(*core.work())));
        return task;
    };
    shell.said     = [&] { seen.push_back("said " + core.searchLines().back().text); };
    shell.reported = [&](const EngineTask&, const TaskOutcome&, bool) {
        seen.push_back("after " + std::to_string(core.movesPlayed()) +
                       (core.busy() ? " busy" : ""));
    };
    runTasks(core, engines, shell);
    const std::vector<std::string> expected = {
        "before " + std::to_string(int(Kind::Start)),
        "after 0 busy", // the engine's move is next
        "before " + std::to_string(int(Kind::Move)),
        "said " + core.searchLines().front().text,
        "after 1",
    };
    EXPECT_EQ(seen, expected);
}

TEST(TaskLoop, ATaskLeftUnreportedEndsTheLoop) {
    FakeLog log;
    GameCore core(engineFirst());
    GameEngines engines(log.command({"10,10"}), nullptr);
    int ran = 0, reported = 0;
    TaskShell shell;
    shell.ran = [&](const EngineTask& task, const TaskOutcome& outcome) {
        ++ran;
        EXPECT_EQ(outcome.names.size(), 1u);
        return task.kind != Kind::Start;
    };
    shell.reported = [&](const EngineTask&, const TaskOutcome&, bool) { ++reported; };
    runTasks(core, engines, shell);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(core.starting()) << "the start is still the core's running task";
    EXPECT_FALSE(core.takeTask());
}

TEST(TaskLoop, StopsATaskWhoseGameWasReplacedAndDropsItsReport) {
    using Clock = std::chrono::steady_clock;
    FakeLog log;
    std::mutex mutex;
    GameCore core(engineFirst());
    long running = 0; // under the mutex
    std::atomic<bool> thinking{false};
    GameEngines engines(log.command({"MESSAGE thinking|sleep=20000|10,10"}), [&] {
        std::lock_guard held(mutex);
        return core.shouldStop(running);
    });
    // A request of another thread, as the web's are, once the engine thinks.
    std::jthread replacer([&](std::stop_token stop) {
        while (!thinking.load() && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard held(mutex);
        GameSetup free;
        free.mode = Mode::Free;
        core.newGame(free);
    });

    std::unique_lock lock(mutex);
    std::vector<std::pair<Kind, bool>> reported;
    TaskShell shell;
    shell.release = [&] { lock.unlock(); };
    shell.retake  = [&] { lock.lock(); };
    shell.next    = [&]() -> std::optional<EngineTask> {
        EXPECT_TRUE(lock.owns_lock());
        if (core.setup().mode == Mode::Free) return std::nullopt;
        auto task = core.takeTask();
        if (task) running = task->id;
        return task;
    };
    shell.said = [&] {
        EXPECT_TRUE(lock.owns_lock());
        thinking.store(true);
    };
    shell.reported = [&](const EngineTask& task, const TaskOutcome&, bool taken) {
        EXPECT_TRUE(lock.owns_lock());
        reported.emplace_back(task.kind, taken);
    };
    const auto began = Clock::now();
    runTasks(core, engines, shell);
    EXPECT_TRUE(lock.owns_lock());
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(10)) << "the move's wait was cut short";
    EXPECT_EQ(reported,
              (std::vector<std::pair<Kind, bool>>{{Kind::Start, true}, {Kind::Move, false}}));
    EXPECT_EQ(core.movesPlayed(), 0u);
    EXPECT_EQ(core.setup().mode, Mode::Free);
}

} // namespace
} // namespace vorlane::manager
