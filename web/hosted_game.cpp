/*
 * Shares one game core between calling threads and a single worker that runs the core's engine
 * tasks. One mutex guards the core, the version, the closed flag and the current task's id. Each
 * change raises the version and signals both conditions, so waiting readers return and the worker
 * looks for a task.
 */
#include "web/hosted_game.h"

#include "manager/task_loop.h"

namespace vorlane::web {

HostedGame::HostedGame(std::vector<std::string> engineCommand, const GameSetup& setup)
    : core_(setup), lastSeen_(std::chrono::steady_clock::now()),
      engines_(std::move(engineCommand), [this] { return stopAsked(); }) {
    // Started last, when all that work() uses is built.
    worker_ = std::thread([this] { work(); });
}

HostedGame::~HostedGame() {
    close();
}

void HostedGame::beginClose() {
    {
        Lock lock(mutex_);
        // Set under the lock, so a waiter cannot miss it between its test and its sleep.
        closed_ = true;
    }
    taskReady_.notify_all();
    changed_.notify_all();
}

void HostedGame::close() {
    beginClose();
    // A second close() finds nothing to join, and a thread joining itself would deadlock.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

std::chrono::steady_clock::time_point HostedGame::lastSeen() {
    Lock lock(mutex_);
    return lastSeen_;
}

void HostedGame::changed() {
    ++version_;
    changed_.notify_all();
    taskReady_.notify_one();
}

GameView HostedGame::state(long after, std::chrono::milliseconds wait) {
    Lock lock(mutex_);
    lastSeen_ = std::chrono::steady_clock::now();
    // With after = 3 this waits for version 4, the close or the timeout; the default -1 passes at
    // once.
    changed_.wait_for(lock, wait, [&] { return version_ > after || closed_; });
    return {version_, core_};
}

GameSetup HostedGame::setup() {
    Lock lock(mutex_);
    return core_.setup();
}

std::optional<Refusal>
HostedGame::request(const std::function<std::optional<manager::Refusal>()>& change) {
    Lock lock(mutex_);
    lastSeen_ = std::chrono::steady_clock::now();
    if (closed_) return Refusal{404, "this game has ended"};
    if (auto refusal = change()) return refusalOf(*refusal);
    changed();
    return std::nullopt;
}

std::optional<Refusal> HostedGame::apply(const GameRequest& request) {
    return this->request([&] { return applyTo(core_, request); });
}

std::string HostedGame::sgf() {
    Lock lock(mutex_);
    lastSeen_ = std::chrono::steady_clock::now();
    return manager::sgfText(core_.record());
}

bool HostedGame::stopAsked() {
    // Must be called without the mutex held, which is not recursive.
    Lock lock(mutex_);
    return closed_ || core_.shouldStop(task_);
}

void HostedGame::work() {
    Lock lock(mutex_);
    manager::TaskShell shell;
    shell.release = [&] { lock.unlock(); };
    shell.retake  = [&] { lock.lock(); };
    shell.next    = [&]() -> std::optional<manager::EngineTask> {
        std::optional<manager::EngineTask> task;
        // closed_ is tested first, so no task is taken once the game is closing.
        taskReady_.wait(lock, [&] { return closed_ || (task = core_.takeTask()); });
        if (closed_) return std::nullopt;
        // Set before the lock is released, so stopAsked() asks about this task.
        task_ = task->id;
        changed();
        return task;
    };
    shell.said       = [&] { changed(); };
    shell.progressed = [&] { changed(); };
    shell.reported   = [&](const manager::EngineTask&, const manager::TaskOutcome&, bool taken) {
        if (taken) changed();
    };
    manager::runTasks(core_, engines_, shell);
    lock.unlock();
    // END to each engine; one that does not end at once is killed and reaped.
    engines_.clear();
}

} // namespace vorlane::web
