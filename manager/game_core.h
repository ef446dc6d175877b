// GameCore: the rules of a game as every front end plays it (the terminal,
// the web board, self-play, the in-browser build): whose turn it is, a move
// from an earlier position, undo, swap, forfeits and results, a new or
// loaded game, rule and thinking-time changes, pausing engine games and the
// review's state. It never waits: it is told what the person did and what
// the engines said, and it says what the engines must do next as a task.
// The front end carries a task out (on a thread, inline, or in a browser
// worker) and reports its outcome with the task's id; a report for a task
// the game has since dropped (a new or loaded game) is ignored, and
// shouldStop() tells the shell to cut that task's waits short. What a
// front end offers comes from here too: each request's checks are one
// may...() function that the request itself calls, and every position's
// score is read here, as every reader shows it.
//
// Plain single-thread data with no I/O: a shell that reports from another
// thread guards it with its own lock. Copying it is a snapshot.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "manager/depth_line.h"
#include "manager/game.h"
#include "manager/review_marks.h"
#include "manager/settings.h"

namespace vorlane::manager {

enum class Mode { Human, Engines, Free };

struct GameSetup {
    Mode mode = Mode::Human;
    int human = 0;                 // the person's colour against the engine: 0 black, 1 white
    Settings settings;             // what every engine task carries
    std::string person = "Player"; // the person's name in the record
};

// Why a request was not taken; the message says it to the person.
enum class Refused {
    Busy,           // an engine is starting, thinking or taking back
    Reviewing,      // the game is being reviewed
    EnginesPlay,    // an engine game takes no person's move
    NoSuchPosition, // a move from a position after the last
    EngineFailed,   // the engine forfeited: only a new game goes on
    GameOver,       // a move or hint in the finished position, pausing a finished game
    OffBoard,
    Taken,
    NotYourTurn,
    NothingToTakeBack,
    NotAgainstEngine, // swap outside a game against the engine
    NotEngineGame,    // pause outside an engine game
    NoMoves,          // nothing to review
    PauseFirst,       // a running engine game cannot be reviewed
    NoReview,         // nothing to cancel
};

struct Refusal {
    Refused reason;
    std::string message; // one line, lower case, no full stop: "K10 is taken"
};

// What the engines must do next. Engines sit in slots: one (slot 0) against
// a person, whatever colour it plays; two for an engine game, slot i playing
// player i; none on a free board.
struct EngineTask {
    enum class Kind {
        Start,    // have `engines` engines ready for a new game of `settings`
        Move,     // the engine of `slot` moves for `player` in `referee`
        TakeBack, // every engine takes back the last stone of `referee`
        Review,   // an engine of its own reviews the moves of `referee`
        Hint,     // the engine of `slot` (one started for it on a free board)
                  // weighs `referee` for `player`
    };
    Kind kind   = Kind::Start;
    long id     = 0;
    int engines = 0;
    int slot    = 0;
    int player  = 0;
    Settings settings;
    Referee referee;
};

// What the shell saw of a task: the fields of its kind, and a failure of
// any kind (the failed slot's player forfeits).
struct TaskOutcome {
    std::vector<std::string> names;          // Start: the engines' names by slot
    std::optional<std::pair<int, int>> move; // Move
    std::optional<Review> review;            // Review
    std::optional<int> failedSlot;           // Start, Move, TakeBack
    std::string failure;                     // why the engine failed, or the review could not start
};

// A finished depth of an engine's search, as the page and the terminal show it.
struct SearchLine {
    std::string text;               // depthText's line
    std::optional<DepthLine> depth; // when the message was a depth line
};

// The position the search lines are of: the player to move there, and the
// moves before it; a move search chooses move `at` (0 the first).
struct SearchedPosition {
    int player;
    size_t at;
    bool hint; // the person's hint, which chooses no move of the game
};

// The score of an engine's move: its last finished depth, from black's
// side, and the depth's before it, which leans the other way (odd and even
// depths), so that a reader can take the mean of the two.
struct Evaluation {
    int depth, score;
    std::optional<int> before;
};

// A search's score as every reader shows it: its last depth smoothed with
// the one before, as readView reads a reviewed position.
ReadScore readEvaluation(const Evaluation& evaluation);

// The engine's view of a position the person asked about.
struct Hint {
    size_t at    = 0; // the moves before the position
    bool running = true;
    std::optional<std::pair<int, int>> best; // its move there, once found
    std::optional<Evaluation> evaluation;    // its last finished depth, black's side
    std::string failure;                     // why it gave no move
};

class GameCore {
  public:
    explicit GameCore(const GameSetup& setup = {});

    // Requests of the person. Each returns nothing when taken, else why not,
    // and then nothing has changed.
    // A move; `at`, when below the moves played, first takes back to that
    // many moves (playing on from an earlier position).
    std::optional<Refusal> move(int x, int y, std::optional<size_t> at = std::nullopt);
    // Back to before the person's last stone; one move on a free board.
    std::optional<Refusal> undo();
    // The person takes the other colour; when swapStartsOver(), in a new game.
    std::optional<Refusal> swap();
    std::optional<Refusal> setPaused(bool paused);
    std::optional<Refusal> review();
    std::optional<Refusal> cancelReview();
    // Asks the engine for its move in the position after `at` moves (the
    // last position when nothing), at the game's thinking time.
    std::optional<Refusal> hint(std::optional<size_t> at = std::nullopt);
    // Whether each request would be taken now, and if not why: the very
    // checks the request makes, asked without acting. A move's are those of
    // its position (after `at` moves), the cell aside.
    std::optional<Refusal> mayMove(std::optional<size_t> at = std::nullopt) const;
    std::optional<Refusal> mayUndo() const;
    std::optional<Refusal> maySwap() const;
    std::optional<Refusal> mayPause(bool paused) const;
    std::optional<Refusal> mayReview() const;
    std::optional<Refusal> mayCancelReview() const;
    std::optional<Refusal> mayHint(std::optional<size_t> at = std::nullopt) const;
    // Whether a swap now starts a new game (the game is over or has no
    // move yet) rather than handing the engine the person's side.
    bool swapStartsOver() const;
    // Always taken: a new game drops whatever the engines were doing.
    void newGame(const GameSetup& setup);
    // A new game of the setup's mode at the record's rule, its moves played;
    // an engine game loaded waits for resume.
    void load(const GameSetup& setup, const GameRecord& record);
    // From the next engine move on.
    void setThinkingTime(int ms);

    // The engines' work. takeTask hands out the next task and marks it
    // running; nothing while one runs or nothing is to do.
    std::optional<EngineTask> takeTask();
    // True when the task's outcome no longer matters (the game was replaced,
    // or its review cancelled): its waits may stop.
    bool shouldStop(long id) const;
    // A MESSAGE line of the engine thinking for task `id`.
    void engineSaid(long id, std::string_view message);
    void reviewProgress(long id, size_t done, size_t total);
    // The outcome of task `id`; false when the task was dropped, and then
    // nothing changes. An engine move on a cell that is not free is the
    // engine's failure.
    bool report(long id, const TaskOutcome& outcome);

    // The state, for the front ends to show.
    const GameSetup& setup() const { return setup_; }
    const Game& game() const { return game_; }
    size_t movesPlayed() const { return game_.referee.moves().size(); }
    bool paused() const { return paused_; }
    // A task runs or waits to be handed out.
    bool busy() const;
    bool starting() const { return !enginesReady_; }
    // What the engines are doing, or have next to do; nothing when idle.
    std::optional<EngineTask::Kind> work() const;
    // The player whose engine is searching, or -1.
    int thinking() const;
    bool engineToMove() const;
    const std::vector<std::optional<Evaluation>>& evaluations() const { return evaluations_; }
    // The score of the position after `moves` moves as every reader shows
    // it: the review's view of it once reviewed, else that of the search
    // that chose its last move; nothing when neither has one.
    std::optional<ReadScore> scoreAfter(size_t moves) const;
    // The score of the current or last search, of searchedPosition(), so far.
    std::optional<ReadScore> searchScore() const;
    // The lines of the current or last search, the last 40, and the
    // position it weighs; none once that position or its move is gone.
    const std::vector<SearchLine>& searchLines() const { return searchLines_; }
    const std::optional<SearchedPosition>& searchedPosition() const { return searched_; }
    // What happened last, one line for the person.
    const std::string& note() const { return note_; }
    // The review: running with its progress, or its outcome until the game changes.
    bool reviewing() const { return reviewing_; }
    size_t reviewDone() const { return reviewDone_; }
    size_t reviewTotal() const { return reviewTotal_; }
    const std::optional<Review>& reviewResult() const { return review_; }
    // The last hint, until the game changes.
    const std::optional<Hint>& hintResult() const { return hint_; }
    // The game as an SGF record: the review's comments and marks when it
    // has one, else the comments of a loaded record that still apply.
    GameRecord record() const;

  private:
    // The kind of the task that is next to do.
    std::optional<EngineTask::Kind> nextKind() const;
    std::optional<Refusal> refuseWhileBusy() const;
    bool overAfter(size_t moves) const;
    // The moves an undo goes back to; nothing when there is nothing to take back.
    std::optional<size_t> undoTarget() const;
    bool isRunning(long id) const { return running_ && *running_ == id; }
    // The player an engine slot plays for now.
    int playerOf(int slot) const;
    void place(int x, int y, std::optional<Evaluation> evaluation);
    void takeBackOne();
    void forfeit(int player, const std::string& reason);
    void reportStart(const TaskOutcome& outcome);
    void reportMove(const TaskOutcome& outcome);
    void reportTakeBack(const TaskOutcome& outcome);
    void reportReview(const TaskOutcome& outcome);
    void reportHint(const TaskOutcome& outcome);
    // The game as it stood after that many moves.
    Game positionAfter(size_t moves) const;
    // The game changed: what was said about it no longer holds.
    void forgetViews();
    void forgetSearchLines();

    GameSetup setup_;
    Game game_;
    std::vector<std::optional<Evaluation>> evaluations_; // one per move
    std::vector<SearchLine> searchLines_;
    std::optional<SearchedPosition> searched_;
    std::string note_;
    bool enginesReady_ = false;
    bool paused_       = false;
    // A take-back the engines are carrying out, and the person's move that follows it.
    std::optional<size_t> takeBackTo_;
    std::optional<std::pair<int, int>> moveAfterTakeBack_;
    // The task handed out and not yet reported, its kind and player.
    std::optional<long> running_;
    EngineTask::Kind runningKind_ = EngineTask::Kind::Start;
    int runningPlayer_            = -1;
    int runningSlot_              = 0;
    std::optional<Evaluation> searchEvaluation_; // of the running search's last depth
    long nextId_    = 1;
    bool reviewing_ = false, cancelReview_ = false;
    size_t reviewDone_ = 0, reviewTotal_ = 0;
    std::optional<Review> review_;
    int reviewMs_ = 0; // the review's time a position
    std::optional<Hint> hint_;
    std::vector<MoveNote> notes_; // a loaded record's, one per move
};

} // namespace vorlane::manager
