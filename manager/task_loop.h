// The take-task / run / report loop of every shell around a game core: the
// core's next task runs on the game's engines, the lines and review steps
// the engines tell on the way go to the core under the task's id, and the
// outcome is reported. The shell hands in only its way of waiting and
// carrying: its lock, how it waits for a task and what it shows of it, what
// it does with a state on the way and after a report, and whether a task
// that ran is still reported.
//
// A task's waits are cut short by the engines' own stop check, which the
// shell gives its GameEngines: the core's shouldStop for the task `next`
// handed out, and the shell's own stop (a closed game, Ctrl-C).
//
// Runs on the thread that runs the engines. Every hook runs with the lock
// held, the engines' work without it.
#pragma once

#include <functional>
#include <optional>

#include "manager/game_core.h"
#include "manager/game_engines.h"

namespace vorlane::manager {

struct TaskShell {
    // The core's lock when other threads touch the core too, held by the
    // caller: released while the engines work, retaken to touch the core.
    // Left empty where one thread does everything.
    std::function<void()> release, retake;
    // The next task, waited for as the shell waits, and shown; nothing ends
    // the loop. Left empty: the core's next task, none ending the loop.
    std::function<std::optional<EngineTask>()> next;
    // After the core heard a line of the thinking engine, or a review step.
    std::function<void()> said, progressed;
    // While a move is awaited.
    WaitHook waiting;
    // Once the task ran: false leaves it unreported and ends the loop.
    std::function<bool(const EngineTask&, const TaskOutcome&)> ran;
    // After the report; `taken` false when the core had dropped the task.
    std::function<void(const EngineTask&, const TaskOutcome&, bool taken)> reported;
};

// Runs one task taken from the core and reports it; false when `ran` kept
// it from the core.
bool runTask(GameCore& core, GameEngines& engines, const EngineTask& task, const TaskShell& shell);

// Runs the core's tasks one after the other until `next` gives none or a
// task goes unreported.
void runTasks(GameCore& core, GameEngines& engines, const TaskShell& shell);

} // namespace vorlane::manager
