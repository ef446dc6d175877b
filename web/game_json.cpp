/*
 * Turns the state of a GameCore into one JSON object for the web page. The only function visible
 * outside is gameJson, which reads the core through const access and puts the answers of the small
 * helpers above it under fixed keys. A default-built json value is null, and the helpers use it
 * for "nothing here", so the top-level keys are there on every call and a reader tests for null
 * rather than for a missing key. Nothing is kept between calls. The parts agree with each other
 * only if the core does not change while the object is being built.
 */
#include "web/game_json.h"

namespace vorlane::web {

namespace {

using manager::GameSetup;
using manager::Mode;
using nlohmann::json;

// Any mode other than Human and Engines comes out as "free", a newly added one too.
const char* modeName(Mode mode) {
    return mode == Mode::Human ? "human" : mode == Mode::Engines ? "engines" : "free";
}

// What the engines are doing, for the status line.
json workName(const std::optional<manager::EngineTask::Kind>& work) {
    using Kind = manager::EngineTask::Kind;
    // No work gives null, not an empty string.
    if (!work) return json();
    switch (*work) {
    case Kind::Start:
        return "starting";
    case Kind::Move:
        return "thinking";
    case Kind::TakeBack:
        return "takingBack";
    case Kind::Review:
        return "reviewing";
    case Kind::Hint:
        return "hinting";
    }
    // Reached only by a Kind that has no case above. The switch has no default, so a new Kind
    // needs its own case or the page is told null, as if the engines were idle.
    return json();
}

// A cell becomes a two-number array, so the pair 7 and 8 gives [7,8].
json cellOf(const std::optional<std::pair<int, int>>& cell) {
    return cell ? json{cell->first, cell->second} : json();
}

// A position's score as every reader shows it (black's side, smoothed),
// with its words and black's expected result; null for none.
json readingJson(const std::optional<manager::ReadScore>& read) {
    // Two kinds of nothing end as null: no reading at all, and a reading that holds no score. Past
    // this line the score can be dereferenced.
    if (!read || !read->score) return json();
    const int score = *read->score;
    return {{"score", score},
            {"depth", read->depths.second},
            {"from", read->depths.first}, // the depth smoothed with, or the same
            {"words", manager::blackScoreInWords(score)},
            {"expected", manager::expectedResult(score)},
            {"decided", manager::isDecided(score)}};
}

// The score here is what readView makes of the view, the same number that reading repeats with its
// words, so the two are null together. The depth is the view's own.
json viewOf(const manager::PositionView& view) {
    const manager::ReadScore read = manager::readView(view);
    return {{"score", read.score ? json(*read.score) : json()},
            {"depth", view.depth},
            {"best", cellOf(view.best)},
            {"reading", readingJson(read)}};
}

// Whether the person may do something now, and the core's reason if not;
// `wait` when the refusal passes once the engines are done.
json actionJson(const std::optional<manager::Refusal>& refusal) {
    using manager::Refused;
    // An allowed action carries neither reason nor wait, so allowed has to be looked at first.
    if (!refusal) return {{"allowed", true}};
    return {{"allowed", false},
            {"reason", refusal->message},
            {"wait", refusal->reason == Refused::Busy || refusal->reason == Refused::Reviewing}};
}

// A new game is never refused, hence the empty refusal. Pause and resume ask the same question of
// the core with opposite arguments.
json actionsJson(const manager::GameCore& core) {
    return {
        {"new", actionJson(std::nullopt)},
        {"undo", actionJson(core.mayUndo())},
        {"swap", actionJson(core.maySwap())},
        {"pause", actionJson(core.mayPause(true))},
        {"resume", actionJson(core.mayPause(false))},
        {"review", actionJson(core.mayReview())},
        {"cancelReview", actionJson(core.mayCancelReview())},
    };
}

// What each position on view allows: a stone, a hint.
json positionsJson(const manager::GameCore& core) {
    json positions = json::array();
    // The bound is inclusive because there is one more position than moves: after 3 moves the
    // entries 0 to 3 are written, entry 0 being the board before the first move.
    for (size_t at = 0; at <= core.movesPlayed(); ++at)
        positions.push_back({{"move", actionJson(core.mayMove(at))},
                             {"hint", actionJson(core.mayHint(at))},
                             {"reading", readingJson(core.scoreAfter(at))}});
    return positions;
}

json reviewJson(const manager::GameCore& core) {
    const auto& result = core.reviewResult();
    // Null only when no review is running and none has left a result. A running review without a
    // result yet returns just its progress fields below.
    if (!core.reviewing() && !result) return json();
    json review = {
        {"running", core.reviewing()}, {"done", core.reviewDone()}, {"total", core.reviewTotal()}};
    if (!result) return review;
    json moves = json::array();
    for (const manager::ReviewedMove& move : result->moves) {
        // Starts from the object for the position before the move, then adds what the review says
        // of the move itself to the same object.
        json entry     = viewOf(move.before);
        entry["mark"]  = manager::markName(move.mark);
        entry["swing"] = move.swing ? json(*move.swing) : json();
        entry["cost"]  = move.cost ? json(*move.cost) : json();
        moves.push_back(std::move(entry));
    }
    json players = json::array();
    // The order matters: the place in the array is the player's number.
    for (int player = 0; player < 2; ++player) {
        const manager::PlayerSummary summary = manager::summaryOf(*result, player);
        players.push_back({{"accuracy", summary.accuracy ? json(*summary.accuracy) : json()},
                           {"inaccuracies", summary.inaccuracies},
                           {"mistakes", summary.mistakes},
                           {"blunders", summary.blunders},
                           {"missedWins", summary.missedWins},
                           {"losingMoves", summary.losingMoves}});
    }
    review["players"] = std::move(players);
    if (const auto& trace = result->traceBack)
        review["traceBack"] = {{"winner", trace->winner},     {"firstSeen", trace->firstSeen},
                               {"earliest", trace->earliest}, {"losingMove", trace->losingMove},
                               {"searched", trace->searched}, {"thinkingMs", trace->thinkingMs}};
    // Unlike after, which is null when absent, traceBack is left out altogether when the result
    // has none.
    review["moves"]   = std::move(moves);
    review["after"]   = result->after ? viewOf(*result->after) : json();
    review["engine"]  = result->engine;
    review["failure"] = result->failure;
    return review;
}

// The position the depth lines are of: who was to move there, after how
// many moves, and whether it was a hint.
json searchJson(const manager::GameCore& core) {
    const auto& searched = core.searchedPosition();
    if (!searched) return json();
    return {{"side", searched->player},
            {"at", searched->at},
            {"hint", searched->hint},
            {"reading", readingJson(core.searchScore())}};
}

// A hint can be present without an evaluation, and then score, before, depth and reading are all
// null while at, running and failure still tell its state. The score and before are the
// evaluation's own numbers; reading holds what readEvaluation makes of them.
json hintJson(const manager::GameCore& core) {
    const auto& hint = core.hintResult();
    if (!hint) return json();
    return {{"at", hint->at},
            {"running", hint->running},
            {"best", cellOf(hint->best)},
            {"score", hint->evaluation ? json(hint->evaluation->score) : json()},
            {"before", hint->evaluation && hint->evaluation->before
                           ? json(*hint->evaluation->before)
                           : json()},
            {"depth", hint->evaluation ? json(hint->evaluation->depth) : json()},
            {"failure", hint->failure},
            {"reading",
             hint->evaluation ? readingJson(manager::readEvaluation(*hint->evaluation)) : json()}};
}

} // namespace

json gameJson(const manager::GameCore& core, long version) {
    const manager::Game& game = core.game();
    // Made as arrays from the start, so that a game without moves gives [] and not null.
    json moves = json::array(), evaluations = json::array(), depths = json::array();
    for (const manager::Stone& s : game.referee.moves()) moves.push_back({s.x, s.y});
    // A missing evaluation is pushed as null instead of being skipped, which keeps every later
    // entry at its index.
    for (const auto& e : core.evaluations())
        evaluations.push_back(e ? json{{"depth", e->depth},
                                       {"score", e->score},
                                       {"before", e->before ? json(*e->before) : json()}}
                                : json());
    for (const manager::SearchLine& line : core.searchLines()) {
        // Every line keeps its text; the three numbers are added only when the line was read as a
        // depth.
        json entry = {{"text", line.text}};
        if (line.depth) {
            entry["depth"] = line.depth->depth;
            entry["score"] = line.depth->score;
            entry["ms"]    = line.depth->ms;
        }
        depths.push_back(std::move(entry));
    }
    // The comment of each move: the review's, or a loaded record's.
    json notes = json::array();
    for (const manager::MoveNote& note : core.record().notes) notes.push_back(note.comment);
    json win;
    // Without a win the value stays null; the first push_back turns it into an array. The cells
    // are stepped from the run's start: x 3, y 7, dx 1, dy 0 and length 5 give [3,7] to [7,7].
    if (game.win) {
        const manager::Run& r = *game.win;
        for (int i = 0; i < r.length; ++i) win.push_back({r.x + i * r.dx, r.y + i * r.dy});
    }
    const GameSetup& setup = core.setup();
    return {
        {"version", version},
        {"mode", modeName(setup.mode)},
        {"human", setup.human},
        {"rule", setup.settings.rule},
        {"thinkingMs", setup.settings.thinkingMs},
        {"paused", core.paused()},
        {"busy", core.busy()},
        {"thinking", core.thinking()},
        {"starting", core.starting()},
        {"work", workName(core.work())},
        {"names", {game.names[0], game.names[1]}},
        {"moves", moves},
        {"evaluations", evaluations},
        {"depths", depths},
        {"search", searchJson(core)},
        {"over", game.over},
        {"result", game.result},
        {"ending", game.ending},
        {"win", win},
        {"note", core.note()},
        {"review", reviewJson(core)},
        {"hint", hintJson(core)},
        {"notes", notes},
        {"actions", actionsJson(core)},
        {"positions", positionsJson(core)},
    };
}

} // namespace vorlane::web
