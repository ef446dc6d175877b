// EnginePlayer: the manager's side of the protocol with one engine process,
// spoken as a tournament manager speaks it: START 20 and the INFO settings
// before a game, then BEGIN, TURN, or RESTART and a BOARD list to ask for a
// move, TAKEBACK to undo, END to finish. It tracks how much of the game the
// engine has been told, and checks every reply: a move must be a legal
// "x,y" line within the time per move plus a margin. Anything else
// (garbage, an ERROR line, an occupied or off-board cell, silence, a crashed
// engine) is a failure with a reason for the person, and the engine is not
// asked again. Used from one thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "manager/engine_channel.h"
#include "manager/referee.h"
#include "manager/settings.h"

namespace vorlane::manager {

// How long START and ABOUT may take: a table build, or Wine starting up.
inline constexpr std::chrono::seconds StartTimeout{10};

// Receives the text of each MESSAGE line while the engine thinks, without
// "MESSAGE " and with control bytes replaced by '?'.
using MessageSink = std::function<void(std::string_view)>;
// Called at least every 100 ms while a move is awaited, on the same thread:
// a front end's chance to read its own input.
using WaitHook = std::function<void()>;
// Asked at least every 100 ms while the player waits for its engine, and
// before each request: true cuts every wait short from then on, so that a
// front end can leave, replace or shut down a game whatever the engine does.
using StopCheck = std::function<bool()>;

class EnginePlayer {
  public:
    // Starts the engine; one that cannot start has failed with the reason.
    explicit EnginePlayer(const std::vector<std::string>& command, StopCheck stop = nullptr);
    // Ends the engine (END) unless end() did, and kills what is left of its
    // process group.
    ~EnginePlayer();
    EnginePlayer(const EnginePlayer&)            = delete;
    EnginePlayer& operator=(const EnginePlayer&) = delete;

    // A new game: START 20, the time and rule settings, then ABOUT, whose
    // reply also shows that the tables of the rule are built. An engine that
    // answers neither within StartTimeout has failed.
    bool startGame(const Settings& settings);
    // The thinking time per move from the next move on.
    void setThinkingTime(int ms);

    // Asks for the next move of player (0 black, 1 white) in the referee's
    // game, telling the engine first what it has not seen yet. Returns the
    // move, not yet placed; nothing when the engine failed or the wait was
    // stopped.
    std::optional<std::pair<int, int>> move(const Referee& referee, int player,
                                            const MessageSink& onMessage,
                                            const WaitHook& onWait = nullptr);
    // The engine's move for player in the referee's position, which is sent
    // whole (RESTART unless the engine's board is empty, then BOARD), as a
    // review asks about one position after another. The move is not kept on
    // the engine's side either: a later request sends its whole board again.
    std::optional<std::pair<int, int>> analyse(const Referee& referee, int player,
                                               const MessageSink& onMessage,
                                               const WaitHook& onWait = nullptr);
    // Call before the referee takes back its last stone: the engine takes it
    // back too when it has it.
    bool takeBack(const Referee& referee);
    // RESTART: the engine clears its board, and the next move request sends
    // the whole game, as a manager resumes a game.
    bool restart();
    // A change of rule in the middle of a game; returns once the engine has
    // built the rule's tables (its ABOUT reply comes after them).
    bool setRule(int rule);
    // Sends END and waits briefly for the engine to exit (2 s, or 100 ms
    // once stopped, which a person expects to act at once); the destructor
    // kills it after that. The exit status, as
    // EngineChannel::waitForExit gives it; nothing when the engine had
    // failed or did not exit in time.
    std::optional<int> end();

    bool failed() const { return !failure_.empty(); }
    // A wait was cut short by the stop check: the engine's board is
    // unknown, so the player takes no more requests.
    bool stopped() const { return stopped_; }
    // Why the engine failed ("sent 'xyz' instead of a move").
    const std::string& failure() const { return failure_; }
    // The name and version from the engine's ABOUT reply.
    const std::string& name() const { return name_; }
    // Milliseconds from the last request to its reply.
    double replyMs() const { return process_->replyMs(); }
    int pid() const { return process_->pid(); }

  private:
    bool fail(std::string reason);
    // Asks the stop check; stays true once it was.
    bool stopAsked();
    // What a write returned; a failure unless a stop cut it short.
    bool sent(bool written);
    // Fails with the reason no reply came: silence, or the engine's end.
    bool noReply(const std::string& silence);
    // Sends a command and reads its one reply line, past MESSAGE lines,
    // within timeout.
    std::optional<std::string> ask(std::string_view command, std::chrono::milliseconds timeout);
    bool expectOk(std::string_view command, std::chrono::milliseconds timeout);
    // The next line that is not a message, until the deadline.
    std::optional<std::string> reply(std::chrono::steady_clock::time_point deadline,
                                     const MessageSink& onMessage,
                                     const WaitHook& onWait = nullptr);
    bool sendBoard(const Referee& referee, int player);
    // Sends the request for player's move (the whole board, or only what
    // the engine lacks) and reads the move.
    std::optional<std::pair<int, int>> request(const Referee& referee, int player, bool wholeBoard,
                                               const MessageSink& onMessage,
                                               const WaitHook& onWait);
    // Sets timeout_turn for the next request unless the engine has it.
    void sendTimeoutTurn();
    // Drops what the engine printed since its last reply.
    void dropLateLines();

    std::unique_ptr<EngineChannel> process_;
    Settings settings_;
    std::string failure_, name_ = "engine";
    size_t known_    = 0;     // how many of the game's first moves the engine has
    int player_      = -1;    // whose stones the engine holds as its own
    bool asked_      = false; // a move was requested since START
    int timeoutTurn_ = 0;     // the timeout_turn the engine has
    bool ended_      = false;
    StopCheck stop_;
    bool stopped_ = false;
    // The engine's board holds a position that is no part of the game (after
    // analyse), so it is cleared before the game is sent.
    bool foreignBoard_ = false;
};

} // namespace vorlane::manager
