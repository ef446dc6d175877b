/*
 * Carries out one engine task at a time and turns what the engines did into a TaskOutcome, with
 * failures returned as data in it. run picks the work by the task's kind, and all but a review
 * share the list engines_, where an engine's index is its slot. A Start sets up that list for the
 * Move and TakeBack tasks that follow. After each task, engines whose wait was cut short leave the
 * list, so a later Start may find the wrong count and launch afresh.
 */
#include "manager/game_engines.h"

#include <algorithm>

namespace vorlane::manager {

GameEngines::GameEngines(std::vector<std::string> command, StopCheck stop)
    : command_(std::move(command)), stop_(std::move(stop)) {}

// A negative slot turns into a huge size_t, so the one comparison rejects it as well as a slot
// past the end.
EnginePlayer* GameEngines::engine(int slot) const {
    return size_t(slot) < engines_.size() ? engines_[size_t(slot)].get() : nullptr;
}

TaskOutcome GameEngines::run(const EngineTask& task, const MessageSink& onMessage,
                             const ReviewProgress& progress, const WaitHook& onWait) {
    TaskOutcome outcome;
    switch (task.kind) {
    case EngineTask::Kind::Start:
        outcome = start(task);
        break;
    case EngineTask::Kind::Move:
        if (EnginePlayer* player = engine(task.slot)) {
            // Set before each move, so a thinking time changed during the game holds from the next
            // move without a restart.
            player->setThinkingTime(task.settings.thinkingMs);
            outcome.move = player->move(task.referee, task.player, onMessage, onWait);
            if (!outcome.move) {
                // Naming the slot is what makes the core forfeit the game for that slot's player.
                outcome.failedSlot = task.slot;
                outcome.failure    = player->failure();
            }
        } else {
            outcome.failedSlot = task.slot;
            outcome.failure    = "has no engine";
        }
        break;
    case EngineTask::Kind::TakeBack:
        outcome = takeBack(task);
        break;
    case EngineTask::Kind::Review:
        outcome = review(task, progress);
        break;
    case EngineTask::Kind::Hint:
        outcome = hint(task, onMessage, onWait);
        break;
    }
    // An engine whose wait was cut short is in the middle of something: the
    // next game starts anew.
    std::erase_if(engines_, [](const auto& engine) { return engine->stopped(); });
    return outcome;
}

bool GameEngines::launch(TaskOutcome& outcome) {
    engines_.push_back(std::make_unique<EnginePlayer>(command_, stop_));
    if (!engines_.back()->failed()) return true;
    outcome.failure = engines_.back()->failure();
    return false;
}

TaskOutcome GameEngines::start(const EngineTask& task) {
    TaskOutcome outcome;
    // The count must match exactly: going from an engine game (2) to a game against a person (1)
    // restarts, while 0 engines wanted and 0 held passes and starts nothing.
    const bool reuse =
        engines_.size() == size_t(task.engines) &&
        std::none_of(engines_.begin(), engines_.end(), [](const auto& e) { return e->failed(); });
    if (!reuse) {
        engines_.clear();
        for (int slot = 0; slot < task.engines; ++slot)
            if (!launch(outcome)) {
                // One failed launch drops the engines already started too, so no partial set stays
                // behind.
                engines_.clear();
                outcome.failedSlot = slot;
                return outcome;
            }
    }
    for (size_t slot = 0; slot < engines_.size(); ++slot) {
        const bool started = engines_[slot]->startGame(task.settings);
        // The name is added before the check, so a failing engine is still named; if slot 0 of two
        // fails, names holds one entry.
        outcome.names.push_back(engines_[slot]->name());
        if (!started) {
            outcome.failedSlot = int(slot);
            outcome.failure    = engines_[slot]->failure();
            break;
        }
    }
    return outcome;
}

TaskOutcome GameEngines::takeBack(const EngineTask& task) {
    TaskOutcome outcome;
    // Stops at the first failure, leaving later slots unasked; with no engines the outcome is
    // empty, which means success.
    for (size_t slot = 0; slot < engines_.size(); ++slot)
        if (!engines_[slot]->takeBack(task.referee)) {
            outcome.failedSlot = int(slot);
            outcome.failure    = engines_[slot]->failure();
            break;
        }
    return outcome;
}

// Failures here set only the text and no failedSlot, so a failed hint forfeits nothing. An engine
// started here stays in slot 0 for later hints.
TaskOutcome GameEngines::hint(const EngineTask& task, const MessageSink& onMessage,
                              const WaitHook& onWait) {
    TaskOutcome outcome;
    // A free board has no engine of its own: one is started for its hints.
    if (engines_.empty()) {
        if (!launch(outcome)) return outcome;
        if (!engines_[0]->startGame(task.settings)) {
            outcome.failure = engines_[0]->failure();
            engines_.clear();
            return outcome;
        }
    }
    EnginePlayer* player = engine(task.slot);
    if (!player) {
        outcome.failure = "has no engine";
        return outcome;
    }
    player->setThinkingTime(task.settings.thinkingMs);
    outcome.move = player->analyse(task.referee, task.player, onMessage, onWait);
    if (!outcome.move) outcome.failure = player->failure();
    return outcome;
}

// A failure sets no failedSlot, since no player's engine is involved.
TaskOutcome GameEngines::review(const EngineTask& task, const ReviewProgress& progress) {
    TaskOutcome outcome;
    // Its own engine, ended when the review ends: the game's engines keep their games.
    EnginePlayer engine(command_, stop_);
    if (engine.failed())
        outcome.failure = engine.failure();
    else
        outcome.review = reviewGame(engine, task.settings, task.referee.moves(), {}, progress);
    return outcome;
}

} // namespace vorlane::manager
