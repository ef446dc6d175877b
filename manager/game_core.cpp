/*
 * Runs a game as a state machine that never calls an engine itself. A person's requests are
 * checked by the may functions and then change the board or set flags; nextKind turns the flags
 * into the one task due, takeTask hands it out with a copy of the board and a new id, and report
 * applies the outcome. One task is out at a time, and words or reports under another id are
 * ignored, which is how a new game can drop work in progress. Evaluations and notes are kept in
 * step with the moves, one entry per stone.
 */
#include "manager/game_core.h"

#include <algorithm>

#include "manager/cell_name.h"

namespace vorlane::manager {

namespace {

constexpr size_t MaxSearchLines = 40;

// The count may be 0: a free board still gets a Start task, because enginesReady_ begins false in
// every mode.
int enginesFor(Mode mode) {
    return mode == Mode::Human ? 1 : mode == Mode::Engines ? 2 : 0;
}

// Why an engine's move cannot be played on the board; empty when it can.
std::string unplayable(const Referee& board, std::pair<int, int> move) {
    // The range is tested before the cell, so isFree is asked only about cells on the board.
    const auto [x, y]        = move;
    const std::string played = "played " + std::to_string(x) + "," + std::to_string(y);
    if (x < 0 || x >= Side || y < 0 || y >= Side) return played + ", off the board";
    if (!board.isFree(x, y)) return played + ", a cell already taken";
    return "";
}

} // namespace

// Shapes a search's last score like a reviewed position, so that readView judges both alike.
// byDepth is indexed by depth: depth 9 with score 40 and an earlier -10 gives ten entries, [9] =
// 40 and [8] = -10. The max keeps one entry even for a negative depth, so back() is valid.
ReadScore readEvaluation(const Evaluation& evaluation) {
    PositionView view;
    view.score = evaluation.score;
    view.depth = evaluation.depth;
    view.byDepth.resize(size_t(std::max(evaluation.depth, 0)) + 1);
    view.byDepth.back() = evaluation.score;
    // The depth before it, whichever it was, leans the other way.
    if (evaluation.before && evaluation.depth > 0)
        view.byDepth[size_t(evaluation.depth) - 1] = *evaluation.before;
    return readView(view);
}

GameCore::GameCore(const GameSetup& setup) {
    newGame(setup);
}

// Resets all that belongs to the old game except nextId_: ids go on counting, so a late report
// from the old game cannot match a task of the new one. With enginesReady_ false, the first task
// due is a Start.
void GameCore::newGame(const GameSetup& setup) {
    setup_ = setup;
    game_.clear();
    game_.rule = setup.settings.rule;
    if (setup.mode == Mode::Free) {
        game_.names[0] = "Black";
        game_.names[1] = "White";
    } else {
        // A placeholder until reportStart puts in the names the engines gave.
        game_.names[0] = game_.names[1] = "engine";
        if (setup.mode == Mode::Human) game_.names[setup.human] = setup.person;
    }
    evaluations_.clear();
    forgetSearchLines();
    note_.clear();
    enginesReady_ = false;
    paused_       = false;
    takeBackTo_.reset();
    moveAfterTakeBack_.reset();
    // Whatever the engines were doing is dropped; its report will be ignored.
    running_.reset();
    reviewing_    = false;
    cancelReview_ = false;
    forgetViews();
    notes_.clear();
}

void GameCore::load(const GameSetup& setup, const GameRecord& record) {
    GameSetup loaded     = setup;
    loaded.settings.rule = record.rule;
    // The record's rule must be in force before the stones go down, since play judges each one by
    // it.
    newGame(loaded);
    // No search stands behind a loaded move, so its evaluation stays empty. Colours follow from
    // the order of the moves.
    for (const Stone& s : record.moves) place(s.x, s.y, std::nullopt);
    // place has just made an empty note for each move, and these overwrite them. Notes past the
    // last move are dropped; moves without one keep the empty note.
    for (size_t i = 0; i < record.notes.size() && i < notes_.size(); ++i)
        notes_[i] = record.notes[i];
    // On a free board the record's players are the players.
    if (setup.mode == Mode::Free) {
        if (!record.black.empty()) game_.names[0] = record.black;
        if (!record.white.empty()) game_.names[1] = record.white;
    }
    // Watching engines continue a loaded game is a choice: resume does it.
    paused_ = setup.mode == Mode::Engines;
    note_   = "Loaded a game of " + std::to_string(record.moves.size()) + " moves.";
}

// Takes effect with the next task: one already handed out carries its own copy of the settings.
void GameCore::setThinkingTime(int ms) {
    setup_.settings.thinkingMs = ms;
}

bool GameCore::engineToMove() const {
    return setup_.mode == Mode::Engines ||
           (setup_.mode == Mode::Human && game_.referee.toMove() != setup_.human);
}

// Between two engines the slot is the colour. Against a person there is one engine, slot 0, with
// the other colour: if the person is black (0), slot 0 plays 1, white.
int GameCore::playerOf(int slot) const {
    return setup_.mode == Mode::Engines ? slot : 1 - setup_.human;
}

// The order is the priority. Nothing is due while a task is out, and nothing comes before the
// start. Take-backs go before any search, so that an engine is not asked for a move while stones
// are still to come off. A pause holds back only moves: an engine game that is paused can still be
// reviewed or give a hint.
std::optional<EngineTask::Kind> GameCore::nextKind() const {
    using Kind = EngineTask::Kind;
    if (running_) return std::nullopt;
    if (!enginesReady_) return Kind::Start;
    if (takeBackTo_) return Kind::TakeBack;
    if (reviewing_) return Kind::Review;
    if (hint_ && hint_->running) return Kind::Hint;
    if (!game_.over && engineToMove() && !(setup_.mode == Mode::Engines && paused_))
        return Kind::Move;
    return std::nullopt;
}

bool GameCore::busy() const {
    return running_ || nextKind();
}

// Unlike nextKind, this also names a task already handed out, so a front end sees the same kind
// before and after it is taken.
std::optional<EngineTask::Kind> GameCore::work() const {
    if (running_) return runningKind_;
    return nextKind();
}

int GameCore::thinking() const {
    return running_ && runningKind_ == EngineTask::Kind::Move ? runningPlayer_ : -1;
}

// The task gets a copy of the board, so whoever carries it out never reads the live game. Setting
// running_ makes nextKind return nothing until the report comes or a new game drops the task.
std::optional<EngineTask> GameCore::takeTask() {
    const auto kind = nextKind();
    if (!kind) return std::nullopt;
    EngineTask task;
    task.kind     = *kind;
    task.id       = nextId_++;
    task.engines  = enginesFor(setup_.mode);
    task.player   = game_.referee.toMove();
    task.slot     = setup_.mode == Mode::Engines ? task.player : 0;
    task.settings = setup_.settings;
    task.referee  = game_.referee;
    if (task.kind == EngineTask::Kind::Hint) {
        while (task.referee.moves().size() > hint_->at) task.referee.takeBack();
        // Going back may change the side to move, so player and slot are worked out again: with 7
        // moves played and a hint asked after 4, the player goes from white to black.
        task.player = task.referee.toMove();
        task.slot   = setup_.mode == Mode::Engines ? task.player : 0;
    }
    running_     = task.id;
    runningKind_ = task.kind;
    runningSlot_ = task.slot;
    // Only a search for a move replaces the lines shown; a start, a take-back or a review leaves
    // the last search's in place.
    if (task.kind == EngineTask::Kind::Move || task.kind == EngineTask::Kind::Hint) {
        runningPlayer_ = task.player;
        searchLines_.clear();
        searched_ = SearchedPosition{task.player, task.referee.moves().size(),
                                     task.kind == EngineTask::Kind::Hint};
        searchEvaluation_.reset();
    }
    return task;
}

// True also for a task that a new game has dropped, since its id is no longer the running one. The
// cancel flag counts for a review only.
bool GameCore::shouldStop(long id) const {
    return !isRunning(id) || (runningKind_ == EngineTask::Kind::Review && cancelReview_);
}

// Keeps what the engine prints while it searches for a move or a hint. Messages from other tasks,
// or from a dropped one, are ignored.
void GameCore::engineSaid(long id, std::string_view message) {
    if (!isRunning(id) ||
        (runningKind_ != EngineTask::Kind::Move && runningKind_ != EngineTask::Kind::Hint))
        return;
    const int player = runningPlayer_;
    SearchLine line{depthText(message, player), parseDepthLine(message)};
    // A search with no move to weigh gives no view of the game.
    if (line.depth && readScore(line.depth->score).outcome != Outcome::NoScore) {
        // Stored from black's side whoever searches: 30 reported by white becomes -30.
        const int score = player == 0 ? line.depth->score : -line.depth->score;
        // The score to compare with is that of the previous depth, not of the previous line. After
        // depth 5 at 10 and depth 6 at 20, before is 10; a second depth 6 line at 25 keeps that
        // 10.
        std::optional<int> before;
        if (searchEvaluation_)
            before = searchEvaluation_->depth < line.depth->depth ? searchEvaluation_->score
                                                                  : searchEvaluation_->before;
        searchEvaluation_ = Evaluation{line.depth->depth, score, before};
    }
    // Lines without a usable score are kept too; they are shown but leave the evaluation alone.
    searchLines_.push_back(std::move(line));
    if (searchLines_.size() > MaxSearchLines) searchLines_.erase(searchLines_.begin());
}

void GameCore::reviewProgress(long id, size_t done, size_t total) {
    if (!isRunning(id) || runningKind_ != EngineTask::Kind::Review) return;
    reviewDone_  = done;
    reviewTotal_ = total;
}

// running_ is cleared before the outcome is applied, so what a handler leaves behind can make the
// next task due at once. runningKind_, runningSlot_ and runningPlayer_ keep their values and the
// handlers still read them.
bool GameCore::report(long id, const TaskOutcome& outcome) {
    if (!isRunning(id)) return false;
    running_.reset();
    switch (runningKind_) {
    case EngineTask::Kind::Start:
        reportStart(outcome);
        break;
    case EngineTask::Kind::Move:
        reportMove(outcome);
        break;
    case EngineTask::Kind::TakeBack:
        reportTakeBack(outcome);
        break;
    case EngineTask::Kind::Review:
        reportReview(outcome);
        break;
    case EngineTask::Kind::Hint:
        reportHint(outcome);
        break;
    }
    return true;
}

void GameCore::reportStart(const TaskOutcome& outcome) {
    // Set even when an engine failed: the start is not tried again, and the forfeit below ends the
    // game instead.
    enginesReady_ = true;
    // Bounded by 2 because the game has two names, however many the outcome brings.
    for (size_t slot = 0; slot < outcome.names.size() && slot < 2; ++slot)
        game_.names[playerOf(int(slot))] = outcome.names[slot];
    if (outcome.failedSlot) forfeit(playerOf(*outcome.failedSlot), outcome.failure);
}

// A missing move and an unplayable one both lose the game for the engine. The check must come
// before place, as Game::play expects a legal move.
void GameCore::reportMove(const TaskOutcome& outcome) {
    const int player = runningPlayer_;
    if (!outcome.move) return forfeit(player, outcome.failure);
    const std::string fault = unplayable(game_.referee, *outcome.move);
    if (!fault.empty()) return forfeit(player, fault);
    const auto [x, y] = *outcome.move;
    // The search's own score is stored with the move it chose. Its lines survive this: it searched
    // after n moves and n + 1 are now played, which forgetViews lets stand.
    place(x, y, searchEvaluation_);
    note_ = game_.names[player] + " played " + cellName(x, y) + ".";
}

// Each task takes back one stone. takeBackTo_ stays set until the target is reached, so nextKind
// asks again: from 10 moves to 8 takes two tasks. On a failure the target and the waiting move are
// both dropped, and the game is forfeited where it stands.
void GameCore::reportTakeBack(const TaskOutcome& outcome) {
    if (outcome.failedSlot) {
        takeBackTo_.reset();
        moveAfterTakeBack_.reset();
        return forfeit(playerOf(*outcome.failedSlot), outcome.failure);
    }
    takeBackOne();
    if (movesPlayed() > *takeBackTo_) return;
    takeBackTo_.reset();
    if (moveAfterTakeBack_) {
        // The move that move() put off, now that the board is back at the position it was meant
        // for.
        place(moveAfterTakeBack_->first, moveAfterTakeBack_->second, std::nullopt);
        note_.clear();
        moveAfterTakeBack_.reset();
    }
}

void GameCore::reportReview(const TaskOutcome& outcome) {
    reviewing_                   = false;
    std::optional<Review> review = outcome.review;
    // The review is of the game's moves from the first, and the record
    // comments on each by its number: one past the game's last, or a number
    // out of its place, would be a comment on a move the record lacks.
    if (review) {
        // With 12 moves reviewed and 10 played, the first 10 stay. The after view belonged to the
        // end of the longer list, so it goes.
        if (review->moves.size() > movesPlayed()) {
            review->moves.resize(movesPlayed());
            review->after.reset();
        }
        for (size_t i = 0; i < review->moves.size(); ++i) review->moves[i].number = int(i) + 1;
    }
    if (cancelReview_)
        note_ = "The review was cancelled.";
    else if (!review)
        note_ = "The review could not start its engine: " + outcome.failure;
    else if (!review->failure.empty())
        note_ = "The review stopped: " + review->failure + ".";
    else
        note_ = reviewSummary(*review);
    // A review that stopped on the way is kept with the moves it has; a cancelled one leaves
    // review_ empty, as review() made it.
    if (!cancelReview_) review_ = std::move(review);
}

void GameCore::reportHint(const TaskOutcome& outcome) {
    // hint_ is still set here: requests that change the board are refused while a hint runs, and a
    // new game drops the task, so its report never gets this far.
    hint_->running    = false;
    hint_->best       = outcome.move;
    hint_->evaluation = searchEvaluation_;
    hint_->failure    = outcome.failure;
    // A move that cannot be played there would be drawn on a stone or off the board.
    if (outcome.move) {
        // Tested on the hint's own position, not the current board: a cell filled by a later move
        // is free there.
        hint_->failure = unplayable(positionAfter(hint_->at).referee, *outcome.move);
        if (!hint_->failure.empty()) hint_->best.reset();
    }
    // The hint itself is shown with its position; only a failure is news.
    const std::string engine =
        setup_.mode == Mode::Free ? "the engine" : game_.names[playerOf(runningSlot_)];
    note_ = hint_->best ? "" : "No hint: " + engine + " " + hint_->failure + ".";
}

// A review, once there, replaces the scores of the game's own searches. The position after n moves
// is the one before move n + 1, so it is moves[n].before; the final position has only after.
// Without a review, evaluations_[n - 1] is the search that chose move n, so the empty board has no
// score.
std::optional<ReadScore> GameCore::scoreAfter(size_t moves) const {
    std::optional<ReadScore> read;
    if (review_) {
        if (moves < review_->moves.size())
            read = readView(review_->moves[moves].before);
        else if (moves == movesPlayed() && review_->after)
            read = readView(*review_->after);
    } else if (moves > 0 && moves <= evaluations_.size() && evaluations_[moves - 1]) {
        read = readEvaluation(*evaluations_[moves - 1]);
    }
    // A view that yields no score counts as none at all.
    if (read && !read->score) read.reset();
    return read;
}

std::optional<ReadScore> GameCore::searchScore() const {
    if (!searched_ || !searchEvaluation_) return std::nullopt;
    return readEvaluation(*searchEvaluation_);
}

// Works on a copy. Each take-back also clears the result, so an earlier position is not over,
// while the last one keeps its ending.
Game GameCore::positionAfter(size_t moves) const {
    Game position = game_;
    while (position.referee.moves().size() > moves) position.takeBack();
    return position;
}

// Call it after the board has changed, as it compares the new number of moves. A search made after
// 10 moves keeps its lines at 11 and loses them when the game is back at 10.
void GameCore::forgetViews() {
    review_.reset();
    hint_.reset();
    // A hint's lines go with the hint; a move search's with its move.
    if (searched_ && (searched_->hint || movesPlayed() <= searched_->at)) forgetSearchLines();
}

void GameCore::forgetSearchLines() {
    searchLines_.clear();
    searched_.reset();
}

// Every stone goes through here or takeBackOne, so that evaluations_ and notes_ stay as long as
// the move list; entry i belongs to move i + 1.
void GameCore::place(int x, int y, std::optional<Evaluation> evaluation) {
    game_.play(x, y);
    forgetViews();
    evaluations_.push_back(evaluation);
    notes_.emplace_back();
}

// Needs at least one move: pop_back on an empty vector is undefined.
void GameCore::takeBackOne() {
    game_.takeBack();
    forgetViews();
    evaluations_.pop_back();
    notes_.pop_back();
}

GameRecord GameCore::record() const {
    GameRecord record = game_.record();
    // The review's comments take the place of the loaded notes. reviewMs_ is the time set when the
    // review began, since the setting may have changed since.
    if (review_) return annotatedRecord(record, *review_, reviewMs_);
    record.notes = notes_;
    return record;
}

void GameCore::forfeit(int player, const std::string& reason) {
    game_.forfeit(player, reason);
    note_ = game_.ending;
}

namespace {

// Each refusal that several requests give, in one place.
Refusal reviewingRefusal() {
    return {Refused::Reviewing, "the game is being reviewed; wait for it or cancel it"};
}
Refusal engineFailedRefusal() {
    return {Refused::EngineFailed, "the engine failed: start a new game"};
}
Refusal gameOverRefusal() {
    return {Refused::GameOver, "the game is over"};
}
Refusal pauseFirstRefusal() {
    return {Refused::PauseFirst, "pause the engines first"};
}
Refusal noSuchPositionRefusal(size_t played) {
    return {Refused::NoSuchPosition, "there is no position after move " + std::to_string(played)};
}

} // namespace

// Busy includes a task that is due but not yet taken, so a request cannot slip in between two
// tasks. The review is named first because it alone can be cancelled.
std::optional<Refusal> GameCore::refuseWhileBusy() const {
    if (reviewing_) return reviewingRefusal();
    if (!busy()) return std::nullopt;
    if (!enginesReady_) return Refusal{Refused::Busy, "the engine is starting; wait a moment"};
    if (takeBackTo_)
        return Refusal{Refused::Busy, "the engine is taking moves back; wait a moment"};
    return Refusal{Refused::Busy, "the engine is thinking; wait for its move"};
}

bool GameCore::overAfter(size_t moves) const {
    // Only the last position can be over: no move follows a five or a forfeit.
    return moves == movesPlayed() && game_.over;
}

std::optional<Refusal> GameCore::mayMove(std::optional<size_t> at) const {
    if (setup_.mode == Mode::Engines)
        return Refusal{Refused::EnginesPlay,
                       "the engines play this game; start a game against the engine to play"};
    if (auto refusal = refuseWhileBusy()) return refusal;
    const size_t played = movesPlayed();
    const size_t from   = at.value_or(played);
    if (from > played) return noSuchPositionRefusal(played);
    // From any position: the engine that failed cannot answer a move.
    if (game_.forfeited()) return engineFailedRefusal();
    if (overAfter(from)) return gameOverRefusal();
    // The number of stones gives the side to move: after 6 it is 0, black. A person playing white
    // is refused there.
    if (setup_.mode == Mode::Human && int(from % 2) != setup_.human)
        return Refusal{Refused::NotYourTurn, "it is the engine's turn"};
    return std::nullopt;
}

std::optional<Refusal> GameCore::move(int x, int y, std::optional<size_t> at) {
    if (auto refusal = mayMove(at)) return refusal;
    if (x < 0 || x >= Side || y < 0 || y >= Side)
        return Refusal{Refused::OffBoard,
                       std::to_string(x) + "," + std::to_string(y) + " is off the board"};
    const size_t played = movesPlayed();
    const size_t from   = at.value_or(played);
    // Only stones up to that position count, so a cell taken by a later move may be chosen.
    if (!positionAfter(from).referee.isFree(x, y))
        return Refusal{Refused::Taken, cellName(x, y) + " is taken"};
    note_.clear();
    // The engines must take back what they hold; a free board has none.
    if (from < played && setup_.mode == Mode::Human) {
        // Nothing is placed yet. TakeBack tasks bring the engine back one stone at a time, and
        // reportTakeBack then places this move.
        takeBackTo_        = from;
        moveAfterTakeBack_ = {x, y};
        return std::nullopt;
    }
    while (movesPlayed() > from) takeBackOne();
    place(x, y, std::nullopt);
    return std::nullopt;
}

// A game that was won or drawn may be taken back; only a forfeit refuses, as its engine can no
// longer follow.
std::optional<Refusal> GameCore::mayUndo() const {
    if (setup_.mode == Mode::Engines)
        return Refusal{Refused::EnginesPlay,
                       "the engines play this game: there is nothing of yours to take back"};
    if (auto refusal = refuseWhileBusy()) return refusal;
    if (game_.forfeited()) return engineFailedRefusal();
    if (!undoTarget())
        return Refusal{Refused::NothingToTakeBack, setup_.mode == Mode::Free
                                                       ? "there is no move to take back"
                                                       : "you have no stone to take back"};
    return std::nullopt;
}

// The result is the number of moves to keep. For a person playing black, 8 stones give 6, the
// engine's answer going too, and 7 also give 6. For white with a single stone down there is no
// target.
std::optional<size_t> GameCore::undoTarget() const {
    const size_t played = movesPlayed();
    if (setup_.mode == Mode::Free)
        return played == 0 ? std::nullopt : std::optional<size_t>(played - 1);
    // Back to the position before the person's own last stone.
    for (size_t to = played; to-- > 0;)
        if (to % 2 == size_t(setup_.human)) return to;
    return std::nullopt;
}

std::optional<Refusal> GameCore::undo() {
    if (auto refusal = mayUndo()) return refusal;
    const size_t to = setup_.mode == Mode::Free ? movesPlayed() - 1 : *undoTarget();
    // What happened last is the take-back, not the move it takes back.
    const auto& moves = game_.referee.moves();
    std::string undone;
    for (size_t i = moves.size(); i-- > to;)
        undone += (undone.empty() ? "" : " and ") + cellName(moves[i].x, moves[i].y);
    // Written before the stones go, because the text is read from the move list, last move first.
    note_ = "Took back " + undone + ".";
    if (setup_.mode == Mode::Free)
        takeBackOne();
    else
        takeBackTo_ = to;
    return std::nullopt;
}

std::optional<Refusal> GameCore::maySwap() const {
    if (auto refusal = refuseWhileBusy()) return refusal;
    if (setup_.mode != Mode::Human)
        return Refusal{Refused::NotAgainstEngine, "swap is for games against the engine"};
    return std::nullopt;
}

bool GameCore::swapStartsOver() const {
    // Nothing to continue: the person plays the other colour in a new game.
    return game_.over || movesPlayed() == 0;
}

// In a game under way only the roles change, not the stones. The side to move now belongs to the
// other party, so if it was the person's turn, an engine move falls due.
std::optional<Refusal> GameCore::swap() {
    if (auto refusal = maySwap()) return refusal;
    const int human = 1 - setup_.human;
    if (swapStartsOver()) {
        GameSetup setup = setup_;
        setup.human     = human;
        // newGame clears the note, so the new one is set after it.
        newGame(setup);
        note_ = std::string("New game: you play ") + ColourName[human] + ".";
        return std::nullopt;
    }
    setup_.human = human;
    // Names are indexed by colour, so they change places along with the players.
    std::swap(game_.names[0], game_.names[1]);
    // The last search's lines are of the engine's old colour: read with its
    // new one they would say the opposite.
    forgetSearchLines();
    note_ = std::string("You play ") + ColourName[human] + " now.";
    return std::nullopt;
}

// The answer is the same for pausing and for going on. A busy engine is no reason to refuse,
// unlike with most requests.
std::optional<Refusal> GameCore::mayPause(bool) const {
    if (setup_.mode != Mode::Engines)
        return Refusal{Refused::NotEngineGame, "only engine against engine pauses"};
    if (reviewing_) return reviewingRefusal();
    // A finished game has no move to hold back or to go on with.
    if (game_.over) return gameOverRefusal();
    return std::nullopt;
}

std::optional<Refusal> GameCore::setPaused(bool paused) {
    if (auto refusal = mayPause(paused)) return refusal;
    // A move already being searched is not stopped: it is still played when it comes, and only the
    // one after it is held back.
    paused_ = paused;
    return std::nullopt;
}

std::optional<Refusal> GameCore::mayReview() const {
    // Asked before the busy check, so that running engines give the advice to pause rather than to
    // wait. Once paused, a move still being searched refuses as busy.
    if (setup_.mode == Mode::Engines && !paused_ && !game_.over) return pauseFirstRefusal();
    if (auto refusal = refuseWhileBusy()) return refusal;
    if (movesPlayed() == 0) return Refusal{Refused::NoMoves, "there is no move to review"};
    return std::nullopt;
}

std::optional<Refusal> GameCore::review() {
    if (auto refusal = mayReview()) return refusal;
    reviewing_    = true;
    cancelReview_ = false;
    reviewDone_   = 0;
    // Ten moves make eleven positions, counting the empty board.
    reviewTotal_  = movesPlayed() + 1;
    reviewMs_     = setup_.settings.thinkingMs;
    review_.reset();
    note_.clear();
    return std::nullopt;
}

std::optional<Refusal> GameCore::mayHint(std::optional<size_t> at) const {
    if (setup_.mode == Mode::Engines && !paused_ && !game_.over) return pauseFirstRefusal();
    if (auto refusal = refuseWhileBusy()) return refusal;
    const size_t from = at.value_or(movesPlayed());
    if (from > movesPlayed()) return noSuchPositionRefusal(movesPlayed());
    if (game_.forfeited() && setup_.mode != Mode::Free) return engineFailedRefusal();
    if (overAfter(from)) return gameOverRefusal();
    return std::nullopt;
}

std::optional<Refusal> GameCore::hint(std::optional<size_t> at) {
    if (auto refusal = mayHint(at)) return refusal;
    hint_     = Hint();
    // The position is fixed by its number now; takeTask rolls its copy of the board back to it.
    hint_->at = at.value_or(movesPlayed());
    note_.clear();
    return std::nullopt;
}

std::optional<Refusal> GameCore::mayCancelReview() const {
    if (!reviewing_) return Refusal{Refused::NoReview, "no review is running"};
    return std::nullopt;
}

std::optional<Refusal> GameCore::cancelReview() {
    if (auto refusal = mayCancelReview()) return refusal;
    // Not handed out yet: no engine need start for an outcome thrown away.
    if (!running_) {
        reviewing_ = false;
        note_      = "The review was cancelled.";
        return std::nullopt;
    }
    // The review is already out, so it is only asked to stop through shouldStop. reviewing_ stays
    // true, and other requests stay refused, until its report arrives.
    cancelReview_ = true;
    return std::nullopt;
}

} // namespace vorlane::manager
