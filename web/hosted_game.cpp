#include "web/hosted_game.h"

#include <stdexcept>

#include "manager/board_view.h"
#include "manager/depth_line.h"

namespace vorlane::web {

namespace {

using nlohmann::json;

constexpr size_t MaxDepthLines = 40;

const char* modeName(Mode mode) {
    return mode == Mode::Human ? "human" : mode == Mode::Engines ? "engines" : "free";
}

json cellOf(const std::optional<std::pair<int, int>>& cell) {
    return cell ? json{cell->first, cell->second} : json();
}

json viewOf(const manager::PositionView& view) {
    return {{"score", view.score ? json(*view.score) : json()},
            {"depth", view.depth},
            {"best", cellOf(view.best)}};
}

// "Reviewed 29 moves: black 1 mistake; white 1 blunder." or "... no move marked."
std::string reviewSummary(const manager::Review& review) {
    std::string text = "Reviewed " + std::to_string(review.moves.size()) + " moves";
    std::string marks;
    for (int player = 0; player < 2; ++player) {
        std::string own;
        for (const manager::Mark mark :
             {manager::Mark::Mistake, manager::Mark::Blunder, manager::Mark::MissedWin}) {
            int count = 0;
            for (const auto& move : review.moves)
                count += move.played.player == player && move.mark == mark;
            if (count == 0) continue;
            own +=
                (own.empty() ? "" : ", ") + std::to_string(count) + " " + manager::markName(mark);
            if (count > 1) own += "s";
        }
        if (!own.empty())
            marks +=
                std::string(marks.empty() ? "" : "; ") + manager::ColourName[player] + " " + own;
    }
    return text + ": " + (marks.empty() ? "no move marked." : marks + ".");
}

} // namespace

HostedGame::HostedGame(std::vector<std::string> engineCommand, const GameSetup& setup)
    : command_(std::move(engineCommand)), lastSeen_(std::chrono::steady_clock::now()) {
    Lock lock(mutex_);
    resetGame(setup);
    worker_ = std::thread([this] { work(); });
}

HostedGame::~HostedGame() {
    close();
}

void HostedGame::beginClose() {
    {
        Lock lock(mutex_);
        closed_ = true;
    }
    jobReady_.notify_all();
    changed_.notify_all();
}

void HostedGame::close() {
    beginClose();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

std::chrono::steady_clock::time_point HostedGame::lastSeen() {
    Lock lock(mutex_);
    return lastSeen_;
}

void HostedGame::touch() {
    lastSeen_ = std::chrono::steady_clock::now();
}

void HostedGame::changed() {
    ++version_;
    changed_.notify_all();
}

void HostedGame::finished() {
    if (jobs_.empty()) busy_ = false;
    changed();
}

void HostedGame::queue(Job job) {
    jobs_.push_back([this, job = std::move(job), game = generation_] {
        jobGeneration_ = game;
        job();
    });
    busy_ = true;
    jobReady_.notify_one();
}

bool HostedGame::engineToMove() const {
    return setup_.mode == Mode::Engines ||
           (setup_.mode == Mode::Human && game_.referee.toMove() != setup_.human);
}

void HostedGame::continuePlay() {
    if (closed_ || game_.over || !engineToMove()) return;
    if (setup_.mode == Mode::Engines && paused_) return;
    queue([this] { engineMove(); });
}

std::optional<Refusal> HostedGame::refuseWhileBusy() const {
    if (closed_) return Refusal{404, "this game has ended"};
    if (reviewing_) return Refusal{409, "the game is being reviewed; wait for it or cancel it"};
    if (busy_)
        return Refusal{409, starting_ ? "the engine is starting; wait a moment"
                                      : "the engine is thinking; wait for its move"};
    return std::nullopt;
}

bool HostedGame::stale() const {
    return jobGeneration_ != generation_;
}

void HostedGame::resetGame(const GameSetup& setup) {
    // What the worker does for the game before is dropped or stopped.
    ++generation_;
    jobs_.clear();
    thinking_ = -1;
    starting_ = true;
    setup_    = setup;
    game_.clear();
    game_.rule = setup.rule;
    evaluations_.clear();
    depths_.clear();
    paused_ = false;
    note_.clear();
    reviewing_    = false;
    cancelReview_ = false;
    review_.reset();
    if (setup.mode == Mode::Free) {
        game_.names[0] = "Black";
        game_.names[1] = "White";
    } else {
        game_.names[0] = game_.names[1] = "engine";
        if (setup.mode == Mode::Human) game_.names[setup.human] = "Player";
    }
    changed();
    queue([this] { startEngines(); });
}

nlohmann::json HostedGame::state(long after, std::chrono::milliseconds wait) {
    Lock lock(mutex_);
    touch();
    changed_.wait_for(lock, wait, [&] { return version_ > after || closed_; });
    json moves = json::array(), evaluations = json::array();
    for (const manager::Stone& s : game_.referee.moves()) moves.push_back({s.x, s.y});
    for (const auto& e : evaluations_)
        evaluations.push_back(e ? json{{"depth", e->depth}, {"score", e->score}} : json());
    json win;
    if (game_.win) {
        const manager::Run& r = *game_.win;
        for (int i = 0; i < r.length; ++i) win.push_back({r.x + i * r.dx, r.y + i * r.dy});
    }
    return {
        {"version", version_},
        {"mode", modeName(setup_.mode)},
        {"human", setup_.human},
        {"rule", setup_.rule},
        {"thinkingMs", setup_.thinkingMs},
        {"paused", paused_},
        {"busy", busy_},
        {"thinking", thinking_},
        {"starting", starting_},
        {"names", {game_.names[0], game_.names[1]}},
        {"moves", moves},
        {"evaluations", evaluations},
        {"depths", depths_},
        {"over", game_.over},
        {"result", game_.result},
        {"ending", game_.ending},
        {"win", win},
        {"note", note_},
        {"review", reviewState()},
    };
}

nlohmann::json HostedGame::reviewState() const {
    if (!reviewing_ && !review_) return json();
    json review = {{"running", reviewing_}, {"done", reviewDone_}, {"total", reviewTotal_}};
    if (!review_) return review;
    json moves = json::array();
    for (const manager::ReviewedMove& move : review_->moves) {
        json entry     = viewOf(move.before);
        entry["mark"]  = manager::markName(move.mark);
        entry["swing"] = move.swing ? json(*move.swing) : json();
        moves.push_back(std::move(entry));
    }
    review["moves"]   = std::move(moves);
    review["after"]   = review_->after ? viewOf(*review_->after) : json();
    review["engine"]  = review_->engine;
    review["failure"] = review_->failure;
    return review;
}

std::optional<Refusal> HostedGame::move(int x, int y, std::optional<size_t> at) {
    Lock lock(mutex_);
    touch();
    if (auto refusal = refuseWhileBusy()) return refusal;
    if (setup_.mode == Mode::Engines)
        return Refusal{409, "the engines play this game; start a game against the engine to play"};
    const size_t played = game_.referee.moves().size();
    const size_t from   = at.value_or(played);
    if (from > played)
        return Refusal{400, "there is no position after move " + std::to_string(played)};
    // From any position: the engine that failed cannot answer a move.
    if (game_.forfeited()) return Refusal{409, "the engine failed: start a new game"};
    manager::Game position = game_;
    while (position.referee.moves().size() > from) position.takeBack();
    if (position.over) return Refusal{409, "the game is over"};
    if (x < 0 || x >= manager::Side || y < 0 || y >= manager::Side)
        return Refusal{400, std::to_string(x) + "," + std::to_string(y) + " is off the board"};
    if (!position.referee.isFree(x, y)) return Refusal{409, manager::cellName(x, y) + " is taken"};
    if (setup_.mode == Mode::Human && position.referee.toMove() != setup_.human)
        return Refusal{409, "it is the engine's turn"};
    auto place = [this, x, y] {
        review_.reset();
        game_.play(x, y);
        evaluations_.push_back(std::nullopt);
        note_.clear();
        changed();
        continuePlay();
    };
    if (from == played || setup_.mode == Mode::Free) {
        while (game_.referee.moves().size() > from) {
            game_.takeBack();
            evaluations_.pop_back();
        }
        place();
    } else {
        queue([this, from, place] {
            if (!takeBackTo(from, false)) return;
            Lock worker(mutex_);
            if (!stale()) place();
        });
    }
    return std::nullopt;
}

std::optional<Refusal> HostedGame::undo() {
    Lock lock(mutex_);
    touch();
    if (auto refusal = refuseWhileBusy()) return refusal;
    const size_t played = game_.referee.moves().size();
    if (setup_.mode == Mode::Engines)
        return Refusal{409, "the engines play this game: there is nothing of yours to take back"};
    if (game_.forfeited()) return Refusal{409, "the engine failed: start a new game"};
    if (setup_.mode == Mode::Free) {
        if (played == 0) return Refusal{409, "there is no move to take back"};
        review_.reset();
        game_.takeBack();
        evaluations_.pop_back();
        changed();
        return std::nullopt;
    }
    // Back to the position before the person's own last stone.
    size_t to = played;
    do --to;
    while (to < played && to % 2 != size_t(setup_.human));
    if (to >= played) return Refusal{409, "you have no stone to take back"};
    queue([this, to] { takeBackTo(to, true); });
    return std::nullopt;
}

std::optional<Refusal> HostedGame::newGame(const GameSetup& setup) {
    Lock lock(mutex_);
    touch();
    if (closed_) return Refusal{404, "this game has ended"};
    resetGame(setup);
    return std::nullopt;
}

std::optional<Refusal> HostedGame::load(const manager::GameRecord& record) {
    Lock lock(mutex_);
    touch();
    if (closed_) return Refusal{404, "this game has ended"};
    GameSetup setup = setup_;
    setup.rule      = record.rule;
    resetGame(setup);
    for (const manager::Stone& s : record.moves) {
        game_.play(s.x, s.y);
        evaluations_.push_back(std::nullopt);
    }
    // Watching engines continue a loaded game is a choice: resume does it.
    paused_ = setup.mode == Mode::Engines;
    note_   = "Loaded a game of " + std::to_string(record.moves.size()) + " moves.";
    changed();
    return std::nullopt;
}

std::optional<Refusal> HostedGame::swap() {
    Lock lock(mutex_);
    touch();
    if (auto refusal = refuseWhileBusy()) return refusal;
    if (setup_.mode != Mode::Human) return Refusal{409, "swap is for games against the engine"};
    if (game_.over) return Refusal{409, "the game is over"};
    setup_.human = 1 - setup_.human;
    std::swap(game_.names[0], game_.names[1]);
    note_ = std::string("You play ") + manager::ColourName[setup_.human] + " now.";
    changed();
    continuePlay();
    return std::nullopt;
}

std::optional<Refusal> HostedGame::setThinkingTime(int ms) {
    Lock lock(mutex_);
    touch();
    if (closed_) return Refusal{404, "this game has ended"};
    setup_.thinkingMs = ms;
    changed();
    return std::nullopt;
}

std::optional<Refusal> HostedGame::setPaused(bool paused) {
    Lock lock(mutex_);
    touch();
    if (closed_) return Refusal{404, "this game has ended"};
    if (setup_.mode != Mode::Engines) return Refusal{409, "only engine against engine pauses"};
    if (reviewing_) return Refusal{409, "the game is being reviewed; wait for it or cancel it"};
    paused_ = paused;
    changed();
    if (!paused && !busy_) continuePlay();
    return std::nullopt;
}

std::optional<Refusal> HostedGame::review() {
    Lock lock(mutex_);
    touch();
    if (auto refusal = refuseWhileBusy()) return refusal;
    if (game_.referee.moves().empty()) return Refusal{409, "there is no move to review"};
    if (setup_.mode == Mode::Engines && !paused_ && !game_.over)
        return Refusal{409, "pause the engines first"};
    reviewing_    = true;
    cancelReview_ = false;
    reviewDone_   = 0;
    reviewTotal_  = game_.referee.moves().size() + 1;
    review_.reset();
    note_.clear();
    changed();
    queue([this] { runReview(); });
    return std::nullopt;
}

std::optional<Refusal> HostedGame::cancelReview() {
    Lock lock(mutex_);
    touch();
    if (closed_) return Refusal{404, "this game has ended"};
    if (!reviewing_) return Refusal{409, "no review is running"};
    cancelReview_ = true;
    return std::nullopt;
}

std::string HostedGame::sgf() {
    Lock lock(mutex_);
    touch();
    manager::GameRecord record = game_.record();
    return manager::sgfText(record);
}

void HostedGame::work() {
    for (;;) {
        Job job;
        {
            Lock lock(mutex_);
            jobReady_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
            if (closed_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        // An engine whose wait was cut short is in the middle of something:
        // the next game starts anew.
        std::erase_if(engines_, [](const auto& engine) { return engine->stopped(); });
        Lock lock(mutex_);
        // Most jobs ended busy themselves (finished()); the rest end here.
        if (jobs_.empty() && busy_) {
            busy_ = false;
            changed();
        }
    }
    // END to each engine; one that does not end at once is killed and reaped.
    engines_.clear();
}

bool HostedGame::stopAsked() {
    Lock lock(mutex_);
    return closed_ || stale();
}

manager::EnginePlayer* HostedGame::engineOf(int player) {
    if (engines_.empty()) return nullptr;
    return engines_.size() == 2 ? engines_[size_t(player)].get() : engines_[0].get();
}

void HostedGame::startEngines() {
    Lock lock(mutex_);
    const GameSetup setup = setup_;
    lock.unlock();
    const size_t needed = setup.mode == Mode::Human ? 1 : setup.mode == Mode::Engines ? 2 : 0;
    // The player each engine plays for now.
    auto playerOf = [&](size_t i) { return setup.mode == Mode::Human ? 1 - setup.human : int(i); };
    bool reuse    = engines_.size() == needed;
    for (const auto& engine : engines_) reuse = reuse && !engine->failed();
    if (!reuse) {
        engines_.clear();
        for (size_t i = 0; i < needed; ++i) {
            try {
                engines_.push_back(std::make_unique<manager::EnginePlayer>(
                    command_, [this] { return stopAsked(); }));
            } catch (const std::runtime_error& error) {
                engines_.clear();
                lock.lock();
                if (closed_ || stale()) return;
                starting_ = false;
                game_.forfeit(playerOf(i), error.what());
                note_ = game_.ending;
                changed();
                return;
            }
        }
    }
    for (size_t i = 0; i < engines_.size(); ++i) {
        const manager::Settings settings{setup.rule, setup.thinkingMs, 3000};
        const bool started = engines_[i]->startGame(settings);
        lock.lock();
        if (closed_ || stale()) return;
        game_.names[playerOf(i)] = engines_[i]->name();
        if (!started) {
            starting_ = false;
            game_.forfeit(playerOf(i), engines_[i]->failure());
            note_ = game_.ending;
            changed();
            return;
        }
        lock.unlock();
    }
    lock.lock();
    if (closed_ || stale()) return;
    starting_ = false;
    continuePlay();
    finished();
}

void HostedGame::runReview() {
    Lock lock(mutex_);
    if (stale() || !reviewing_) return;
    const std::vector<manager::Stone> moves = game_.referee.moves();
    const manager::Settings settings{game_.rule, setup_.thinkingMs, 3000};
    lock.unlock();

    auto progress = [&](size_t done, size_t total) {
        Lock l(mutex_);
        reviewDone_  = done;
        reviewTotal_ = total;
        changed();
    };
    std::optional<manager::Review> review;
    std::string note;
    try {
        // Its own engine, ended when the review ends: the game's engines keep their games.
        manager::EnginePlayer engine(command_, [this] {
            Lock l(mutex_);
            return closed_ || stale() || cancelReview_;
        });
        review = manager::reviewGame(engine, settings, moves, {}, progress);
        note   = review->failure.empty() ? reviewSummary(*review)
                                         : "The review stopped: " + review->failure + ".";
    } catch (const std::runtime_error& error) {
        note = std::string("The review could not start its engine: ") + error.what();
    }
    lock.lock();
    if (closed_ || stale()) return;
    if (cancelReview_) {
        review.reset();
        note = "The review was cancelled.";
    }
    reviewing_ = false;
    review_    = std::move(review);
    note_      = note;
    finished();
}

bool HostedGame::takeBackTo(size_t count, bool lastWork) {
    Lock lock(mutex_);
    while (game_.referee.moves().size() > count) {
        const manager::Referee referee = game_.referee;
        lock.unlock();
        for (size_t i = 0; i < engines_.size(); ++i)
            if (!engines_[i]->takeBack(referee)) {
                lock.lock();
                if (closed_ || stale()) return false;
                const int player = setup_.mode == Mode::Human ? 1 - setup_.human : int(i);
                game_.forfeit(player, engines_[i]->failure());
                note_ = game_.ending;
                changed();
                return false;
            }
        lock.lock();
        if (closed_ || stale()) return false;
        review_.reset();
        game_.takeBack();
        evaluations_.pop_back();
        if (lastWork && game_.referee.moves().size() == count)
            finished();
        else
            changed();
    }
    return true;
}

void HostedGame::engineMove() {
    Lock lock(mutex_);
    if (closed_ || stale() || game_.over || !engineToMove()) return;
    const int player               = game_.referee.toMove();
    const manager::Referee referee = game_.referee;
    manager::EnginePlayer* engine  = engineOf(player);
    const int thinkingMs           = setup_.thinkingMs;
    const std::string engineName   = game_.names[player];
    thinking_                      = player;
    depths_.clear();
    changed();
    lock.unlock();

    std::optional<Evaluation> evaluation;
    auto onMessage = [&](std::string_view message) {
        Lock l(mutex_);
        if (closed_ || stale()) return;
        json line        = {{"text", manager::depthText(message, engineName)}};
        const auto depth = manager::parseDepthLine(message);
        if (depth) {
            line["depth"] = depth->depth;
            line["score"] = depth->score;
            line["ms"]    = depth->ms;
            // A search with no move to weigh gives no view of the game.
            if (manager::readScore(depth->score).outcome != manager::Outcome::NoScore)
                evaluation = Evaluation{depth->depth, player == 0 ? depth->score : -depth->score};
        }
        depths_.push_back(std::move(line));
        if (depths_.size() > MaxDepthLines) depths_.erase(depths_.begin());
        changed();
    };
    engine->setThinkingTime(thinkingMs);
    const auto move = engine->move(referee, player, onMessage);

    lock.lock();
    if (closed_ || stale()) return;
    thinking_ = -1;
    if (!move) {
        game_.forfeit(player, engine->failure());
        note_ = game_.ending;
    } else {
        game_.play(move->first, move->second);
        evaluations_.push_back(evaluation);
        note_ =
            game_.names[player] + " played " + manager::cellName(move->first, move->second) + ".";
    }
    continuePlay();
    finished();
}

} // namespace vorlane::web
