// HostedGame: one game of the web board, the game of one browser tab, with the
// engine processes it needs (one against a person, two for engine against
// engine, none on a free board). Requests come from the server's threads;
// every engine exchange runs on the game.s own worker thread, so a
// request never waits for an engine: it is checked and answered at once
// under the game.s lock, and the worker reports what the engine does by
// raising the state's version, which wakes the requests waiting for it.
//
// A request that would change the game while the engine is busy is refused
// rather than queued, except a new or loaded game, which replaces the game
// at once: an engine thinking for the old one stops within about 100 ms and
// a new one starts. close() ends the engines, one that is thinking within
// about 100 ms, and reaps them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "manager/engine_player.h"
#include "manager/game.h"
#include "manager/review.h"

namespace vorlane::web {

enum class Mode { Human, Engines, Free };

struct GameSetup {
    Mode mode      = Mode::Human;
    int human      = 0; // the person's colour against the engine: 0 black, 1 white
    int rule       = 0;
    int thinkingMs = manager::Levels[manager::DefaultLevel - 1].thinkingMs;
};

// A request the game cannot take: the HTTP status and a line for the person.
struct Refusal {
    int status;
    std::string message;
};

// The score of an engine's move: its last finished depth, from black's side.
struct Evaluation {
    int depth, score;
};

class HostedGame {
  public:
    HostedGame(std::vector<std::string> engineCommand, const GameSetup& setup);
    ~HostedGame();
    HostedGame(const HostedGame&)            = delete;
    HostedGame& operator=(const HostedGame&) = delete;

    // The game as the page shows it; waits up to wait for a version after
    // `after` first (a long poll).
    nlohmann::json state(long after                     = -1,
                         std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    // Each returns nothing when taken, else why not; nothing else changes then.
    // A move of the person; at, when below the moves played, takes back to
    // that many moves first (playing on from an earlier position).
    std::optional<Refusal> move(int x, int y, std::optional<size_t> at);
    std::optional<Refusal> undo();
    std::optional<Refusal> newGame(const GameSetup& setup);
    std::optional<Refusal> load(const manager::GameRecord& record);
    std::optional<Refusal> swap();
    std::optional<Refusal> setThinkingTime(int ms);
    std::optional<Refusal> setPaused(bool paused);
    // Reviews the game's moves with an engine process of its own, at the
    // game's time per move; the game takes no move meanwhile. A change of
    // the game drops the review.
    std::optional<Refusal> review();
    // Stops the review within about 100 ms and ends its engine.
    std::optional<Refusal> cancelReview();

    std::string sgf();

    // Ends the engines and the worker, and waits for them; the game
    // answers nothing new. beginClose only starts that.
    void close();
    void beginClose();
    // When a request last named this game.
    std::chrono::steady_clock::time_point lastSeen();

  private:
    using Job  = std::function<void()>;
    using Lock = std::unique_lock<std::mutex>;

    // Under the lock.
    std::optional<Refusal> refuseWhileBusy() const;
    nlohmann::json reviewState() const;
    bool engineToMove() const;
    void changed();
    // changed() for a job's last change: when no job waits, busy ends in
    // the same version, so that no page sees the outcome still marked busy.
    void finished();
    void queue(Job job);
    void touch();
    // Queues the engine's move when it is an engine's turn and nothing stops it.
    void continuePlay();
    void resetGame(const GameSetup& setup);
    // True while the worker runs a job queued for a game since replaced.
    bool stale() const;
    // The engines' stop check: the game closed or replaced. Takes the lock.
    bool stopAsked();

    // On the worker.
    void work();
    void startEngines();
    void engineMove();
    void runReview();
    // Takes back to `count` moves, engines first; false when an engine failed.
    // `lastWork`: nothing of the job follows, so the last step is its end.
    bool takeBackTo(size_t count, bool lastWork);
    manager::EnginePlayer* engineOf(int player);

    const std::vector<std::string> command_;
    std::mutex mutex_;
    std::condition_variable changed_, jobReady_;
    GameSetup setup_;
    manager::Game game_;
    std::vector<std::optional<Evaluation>> evaluations_; // one per move
    std::vector<nlohmann::json> depths_;                 // the current or last search's lines
    std::string note_;                                   // what happened last, one line
    long version_  = 0;
    bool busy_     = false; // a job is queued or running
    bool paused_   = false;
    bool closed_   = false;
    int thinking_  = -1;   // the player whose engine is searching
    bool starting_ = true; // the game's engines are not ready yet
    std::deque<Job> jobs_;
    long generation_    = 0; // raised by each new game
    long jobGeneration_ = 0; // the game the worker's job was queued for (set on the worker)
    std::chrono::steady_clock::time_point lastSeen_;
    // The review of the game as it stands: running (with its progress) or done.
    bool reviewing_    = false;
    bool cancelReview_ = false;
    size_t reviewDone_ = 0, reviewTotal_ = 0;
    std::optional<manager::Review> review_;

    // The worker's alone.
    std::vector<std::unique_ptr<manager::EnginePlayer>> engines_;
    std::thread worker_;
};

} // namespace vorlane::web
