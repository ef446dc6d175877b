// GameEngines: the engine processes of one game, which carry out the game
// core's tasks: start them (reusing engines that are still sound), ask the
// slot's engine for a move or a hint, have each take back a stone, or
// review the game with an engine of its own. Each call waits for its engines until they
// answer or the stop check cuts the wait short; the caller reports the
// outcome to its core. Used from one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "manager/engine_player.h"
#include "manager/game_core.h"
#include "manager/review.h"

namespace vorlane::manager {

class GameEngines {
  public:
    GameEngines(std::vector<std::string> command, StopCheck stop);

    // Carries the task out. onMessage receives the thinking engine's
    // messages, progress the review's, onWait runs while a move is awaited.
    TaskOutcome run(const EngineTask& task, const MessageSink& onMessage,
                    const ReviewProgress& progress, const WaitHook& onWait = nullptr);

    // The engine of a slot, or nothing when it has none.
    EnginePlayer* engine(int slot) const;
    // Ends every engine (END, then its process group is killed).
    void clear() { engines_.clear(); }

  private:
    // Starts one more engine process; false, with the reason in the
    // outcome, when it cannot be run.
    bool launch(TaskOutcome& outcome);
    TaskOutcome start(const EngineTask& task);
    TaskOutcome takeBack(const EngineTask& task);
    TaskOutcome review(const EngineTask& task, const ReviewProgress& progress);
    TaskOutcome hint(const EngineTask& task, const MessageSink& onMessage, const WaitHook& onWait);

    std::vector<std::string> command_;
    StopCheck stop_;
    std::vector<std::unique_ptr<EnginePlayer>> engines_;
};

} // namespace vorlane::manager
