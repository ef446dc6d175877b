// HostedGame: one game of the web board, the game of one browser tab: its
// game core and the engine processes it needs (one against a person, two
// for engine against engine, none on a free board). Requests come from the
// server's threads and are answered at once under the game's lock by the
// core, which takes or refuses them; the game's own worker thread carries
// out the core's engine tasks and reports them, raising the version, which
// wakes the requests waiting for it (long polls).
//
// A new or loaded game replaces the game at once: the engines' task for
// the old one is cut short within about 100 ms. close() ends the engines,
// one that is thinking within about 100 ms, and reaps them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "manager/game_core.h"
#include "manager/game_engines.h"
#include "web/game_request.h"

namespace vorlane::web {

using manager::GameSetup;
using manager::Mode;

// The game as it stood at a version.
struct GameView {
    long version;
    manager::GameCore core;
};

class HostedGame {
  public:
    HostedGame(std::vector<std::string> engineCommand, const GameSetup& setup);
    ~HostedGame();
    HostedGame(const HostedGame&)            = delete;
    HostedGame& operator=(const HostedGame&) = delete;

    // The game; waits up to `wait` for a version after `after` first (a long poll).
    GameView state(long after = -1, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    GameSetup setup();

    // Carries the request out on the core: nothing when taken, else why
    // not, and nothing else changes then. A review runs on an engine
    // process of its own, and cancelling it ends that engine within about
    // 100 ms; a new or loaded game drops what the engines were doing.
    std::optional<Refusal> apply(const GameRequest& request);

    std::string sgf();

    // Ends the engines and the worker, and waits for them; the game
    // answers nothing new. beginClose only starts that.
    void close();
    void beginClose();
    // When a request last named this game.
    std::chrono::steady_clock::time_point lastSeen();

  private:
    using Lock = std::unique_lock<std::mutex>;

    // Runs a request of the person on the core under the lock.
    std::optional<Refusal> request(const std::function<std::optional<manager::Refusal>()>& change);
    // Under the lock: the state changed, and the worker may have a task.
    void changed();
    // The engines' stop check: the game closed, or its task dropped.
    bool stopAsked();
    void work();

    std::mutex mutex_;
    std::condition_variable changed_, taskReady_;
    manager::GameCore core_;
    long version_ = 0;
    long task_    = 0; // the task the worker carries out
    bool closed_  = false;
    std::chrono::steady_clock::time_point lastSeen_;

    // The worker's alone.
    manager::GameEngines engines_;
    std::thread worker_;
};

} // namespace vorlane::web
