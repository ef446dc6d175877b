/*
 * Drives engine tasks while handing the shell's lock back and forth: with one line told, a task
 * goes release, retake, release, retake, so the caller holds the lock again when runTask returns.
 */
#include "manager/task_loop.h"

namespace vorlane::manager {

namespace {

// One side of the shell's lock for a scope, the other after it: released
// for the engines' work, retaken inside it for a line the engines told.
class Swapped {
  public:
    Swapped(const std::function<void()>& first, const std::function<void()>& then) : then_(then) {
        if (first) first();
    }
    ~Swapped() {
        if (then_) then_();
    }
    Swapped(const Swapped&)            = delete;
    Swapped& operator=(const Swapped&) = delete;

  private:
    // Refers to the shell's own hook, so the TaskShell must outlive the scope.
    const std::function<void()>& then_;
};

} // namespace

bool runTask(GameCore& core, GameEngines& engines, const EngineTask& task, const TaskShell& shell) {
    const long id   = task.id;
    const auto said = [&](std::string_view message) {
        Swapped held(shell.retake, shell.release);
        core.engineSaid(id, message);
        if (shell.said) shell.said();
    };
    const auto progress = [&](size_t done, size_t total) {
        Swapped held(shell.retake, shell.release);
        core.reviewProgress(id, done, total);
        if (shell.progressed) shell.progressed();
    };
    // The lambda bounds the unlocked stretch: its return, or an exception from run, retakes the
    // lock before the outcome reaches a hook or the core.
    const TaskOutcome outcome = [&] {
        Swapped released(shell.release, shell.retake);
        return engines.run(task, said, progress, shell.waiting);
    }();
    if (shell.ran && !shell.ran(task, outcome)) return false;
    const bool taken = core.report(id, outcome);
    if (shell.reported) shell.reported(task, outcome, taken);
    return true;
}

void runTasks(GameCore& core, GameEngines& engines, const TaskShell& shell) {
    for (;;) {
        const std::optional<EngineTask> task = shell.next ? shell.next() : core.takeTask();
        // An empty task short-circuits the test, so it is not dereferenced.
        if (!task || !runTask(core, engines, *task, shell)) return;
    }
}

} // namespace vorlane::manager
