// Plays sequences of a person's requests and of a shell's reports through
// the game core, decoded from the fuzzer's bytes: moves from any position,
// undo, swap, pause, review and its cancel, hints, new and loaded games of
// every mode, colour and rule, thinking times; tasks taken, depth lines and
// junk said, review progress, and outcomes of every kind (names, moves on
// free, taken and off-board cells, failed slots, reviews of the right and
// wrong length) reported for the running task, for tasks long dropped and
// for ids never handed out. Beside it runs a plain model of the shell's
// engines. After every step the core's invariants must hold, or the run
// aborts with a short message:
// - the referee's stones are the record's moves replayed on an empty board,
//   and the game is over exactly when its last move won, the board is full
//   or an engine forfeited;
// - a refused request, an empty takeTask and an event for a task that is
//   not running change nothing that the core shows;
// - tasks come one at a time, each for engines the shell holds for the
//   current game, and a replaced game's tasks are told to stop.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "input_bytes.h"
#include "manager/game_core.h"
#include "manager/sgf.h"

namespace {

using namespace vorlane::manager;
using Kind = EngineTask::Kind;

// A global, so fail() can name the step from inside whichever check breaks. It outlives one input,
// which is why the entry point sets it again before its first check.
std::string step; // the step being checked, for messages

// Aborting makes the fuzzer record the input as a crash. Since this never returns, callers go on
// without an else: checkOutcome, for one, dereferences shell.backTo right after failing on an
// empty one.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "core_fuzz: %s\n  after %s\n", what.c_str(), step.c_str());
    std::abort();
}

// The names are indexed by the enum's value, so their order has to follow the declaration of
// EngineTask::Kind. A kind added there needs a name here, or the index runs past the array.
const char* kindName(Kind kind) {
    static const char* const names[] = {"Start", "Move", "TakeBack", "Review", "Hint"};
    return names[int(kind)];
}

// An absent move prints as "-", which no coordinate pair can equal, so a snapshot tells "no move"
// from every cell.
std::string cell(const std::optional<std::pair<int, int>>& move) {
    return move ? std::to_string(move->first) + "," + std::to_string(move->second) : "-";
}

std::string number(const std::optional<int>& n) {
    return n ? std::to_string(*n) : "-";
}

// Written as depth:score/before. Depth 8, score 120 and an earlier score of 35 give "8:120/35",
// and without the earlier score "8:120/-".
std::string evaluation(const std::optional<Evaluation>& e) {
    return e ? std::to_string(e->depth) + ":" + std::to_string(e->score) + "/" + number(e->before)
             : "-";
}

std::string positionView(const PositionView& view) {
    std::string text =
        number(view.score) + " d" + std::to_string(view.depth) + " " + cell(view.best) + " [";
    for (const auto& s : view.byDepth) text += number(s) + " ";
    return text + "]";
}

// Flattens the whole review into one string for the snapshot. Marks go in as their enum values and
// costs with the six decimals of std::to_string, so a change in cost smaller than that does not
// show.
std::string reviewText(const Review& review) {
    std::string text = review.engine + "|" + review.failure + "|";
    for (const ReviewedMove& m : review.moves)
        text += std::to_string(m.number) + "@" + std::to_string(m.played.x) + "," +
                std::to_string(m.played.y) + "," + std::to_string(m.played.player) + " " +
                positionView(m.before) + " m" + std::to_string(int(m.mark)) + " " +
                number(m.swing) + " " + (m.cost ? std::to_string(*m.cost) : "-") + ";";
    if (review.after) text += "after " + positionView(*review.after);
    if (const auto& t = review.traceBack)
        text += "trace " + std::to_string(t->winner) + " " + std::to_string(t->firstSeen) + " " +
                std::to_string(t->earliest) + " " + std::to_string(t->losingMove) + " " +
                std::to_string(t->searched) + " " + std::to_string(t->thinkingMs);
    return text;
}

// Everything the core shows a front end, one line an accessor, so that two
// snapshots can be told apart by the first line that differs.
std::vector<std::string> shown(const GameCore& core) {
    // Every accessor adds exactly one line whatever the state, with "-" or an empty list where
    // there is nothing. expectUnchanged compares line by index, so a line added only under some
    // condition would shift the later ones and could run past the shorter snapshot.
    std::vector<std::string> lines;
    const GameSetup& s = core.setup();
    lines.push_back("setup " + std::to_string(int(s.mode)) + " " + std::to_string(s.human) + " " +
                    std::to_string(s.settings.rule) + " " + std::to_string(s.settings.thinkingMs) +
                    " " + s.person);
    const Game& g = core.game();
    std::string stones;
    for (const Stone& st : g.referee.moves())
        stones += std::to_string(st.x) + "," + std::to_string(st.y) + "," +
                  std::to_string(st.player) + " ";
    lines.push_back("stones " + stones);
    lines.push_back("game " + std::to_string(g.rule) + " " + g.names[0] + "|" + g.names[1] + " " +
                    std::to_string(g.over) + " " + g.result + "|" + g.ending + "|" +
                    std::to_string(g.overline) + " " +
                    (g.win ? std::to_string(g.win->x) + "," + std::to_string(g.win->y) + "," +
                                 std::to_string(g.win->dx) + "," + std::to_string(g.win->dy) + "," +
                                 std::to_string(g.win->length)
                           : "-"));
    lines.push_back("movesPlayed " + std::to_string(core.movesPlayed()));
    lines.push_back("paused " + std::to_string(core.paused()));
    lines.push_back("busy " + std::to_string(core.busy()));
    lines.push_back("starting " + std::to_string(core.starting()));
    lines.push_back("work " + std::string(core.work() ? kindName(*core.work()) : "-"));
    lines.push_back("thinking " + std::to_string(core.thinking()));
    lines.push_back("engineToMove " + std::to_string(core.engineToMove()));
    std::string evaluations;
    for (const auto& e : core.evaluations()) evaluations += evaluation(e) + " ";
    lines.push_back("evaluations " + evaluations);
    // The depth read from a line is added after "#", so a line that keeps its text but is parsed
    // differently still counts as a change.
    std::string search;
    for (const SearchLine& l : core.searchLines())
        search += l.text + (l.depth ? "#" + std::to_string(l.depth->depth) : "") + "|";
    lines.push_back("searchLines " + search);
    lines.push_back("note " + core.note());
    lines.push_back("review " + std::to_string(core.reviewing()) + " " +
                    std::to_string(core.reviewDone()) + "/" + std::to_string(core.reviewTotal()) +
                    " " + (core.reviewResult() ? reviewText(*core.reviewResult()) : "-"));
    const auto& h = core.hintResult();
    lines.push_back("hint " +
                    (h ? std::to_string(h->at) + " " + std::to_string(h->running) + " " +
                             cell(h->best) + " " + evaluation(h->evaluation) + " " + h->failure
                       : "-"));
    // The record is what gets saved and loaded again, so it is compared too: a stray event must
    // not alter the notes, the result or the comment either.
    const GameRecord r = core.record();
    std::string notes;
    for (const MoveNote& n : r.notes) notes += std::to_string(n.bad) + ":" + n.comment + "|";
    lines.push_back("record " + r.black + "|" + r.white + " " + std::to_string(r.rule) + " " +
                    r.result + "|" + r.comment + "|" + std::to_string(r.moves.size()) + " " +
                    notes);
    return lines;
}

// The caller has to copy the core before acting on it. Only what shown() lists is compared, so a
// new accessor of the core is not covered until it has a line there.
void expectUnchanged(const GameCore& before, const GameCore& after, const std::string& why) {
    const auto a = shown(before), b = shown(after);
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) fail(why + " changed the core:\n  was " + a[i] + "\n  now " + b[i]);
}

// The one place where the model says how many engines a mode needs: one against a person, two
// against each other, none on a free board. checkTask holds the tasks to it.
int enginesFor(Mode mode) {
    return mode == Mode::Human ? 1 : mode == Mode::Engines ? 2 : 0;
}

// Compares the moves in order, not the filled cells, so two boards with the same stones placed in
// another order count as different.
bool sameStones(const Referee& a, const Referee& b) {
    const auto &x = a.moves(), &y = b.moves();
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].x != y[i].x || x[i].y != y[i].y || x[i].player != y[i].player) return false;
    return true;
}

// The board is the record's moves, each legal in turn, and the game's end
// is what they say.
void checkGame(const GameCore& core) {
    const Game& game        = core.game();
    const GameRecord record = core.record();
    const Referee& board    = game.referee;
    // Three views of the game have to agree in length: the record, the board and the evaluations.
    // An evaluation slot exists for each move even when it is empty, while the notes may be fewer
    // than the moves but not more.
    if (record.moves.size() != core.movesPlayed()) fail("the record's moves are not the board's");
    if (core.evaluations().size() != core.movesPlayed()) fail("an evaluation is not one a move");
    if (record.notes.size() > record.moves.size()) fail("more notes than moves in the record");
    if (game.rule != core.setup().settings.rule || record.rule != game.rule)
        fail("the rule differs");
    // A fresh referee plays the record again, so legality, turn order and wins are judged without
    // trusting the state that the core built up step by step.
    Referee replay;
    for (size_t i = 0; i < record.moves.size(); ++i) {
        const Stone& s = record.moves[i];
        // Player 0 has the even indexes and so moves first: move 1 is index 0 and player 0, move 2
        // is index 1 and player 1. The same parity rule is used wherever a player is derived from
        // a count of moves.
        if (s.player != int(i % 2)) fail("move " + std::to_string(i + 1) + " is out of turn");
        if (!replay.isFree(s.x, s.y))
            fail("move " + std::to_string(i + 1) + " is on a taken or off-board cell");
        // Asked before the stone is placed, so it judges the position the move was played from. A
        // win by the final move is therefore allowed here and is left to the check of the game's
        // end below.
        if (replay.lastMoveWins(game.rule))
            fail("move " + std::to_string(i + 1) + " follows a win");
        replay.place(s.x, s.y, s.player);
    }
    // The loop above only covered the record. Comparing cell by cell shows whether the core's own
    // board also agrees, for example after take-backs or a load.
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (replay.at(x, y) != board.at(x, y))
                fail("cell " + std::to_string(x) + "," + std::to_string(y) +
                     " differs from the record");
    if (replay.toMove() != board.toMove()) fail("the side to move differs from the record");
    // These are the only three ways a game may end. The comparison below works in both directions,
    // so a finished game that stays open fails just as one closed without cause does.
    const bool ended = replay.lastMoveWins(game.rule) || replay.full() || game.forfeited();
    if (game.over != ended)
        fail(game.over ? "the game is over for no reason" : "a won game goes on");
    if (core.busy() != core.work().has_value()) fail("busy and work disagree");
    // Taking moves back can shorten the game below the position a hint belongs to, and then the
    // core must have dropped the hint.
    if (const auto& h = core.hintResult(); h && h->at > core.movesPlayed())
        fail("a hint of a position after the last");
    if (const auto& h = core.hintResult(); h && h->best) {
        // The hint may belong to an earlier position, so a copy of the board is wound back to it
        // first. With 9 moves played and a hint at 6, three stones come off before the cell is
        // tested, as one of them may now occupy it.
        Referee position = board;
        while (position.moves().size() > h->at) position.takeBack();
        if (!position.isFree(h->best->first, h->best->second))
            fail("a hint on a cell that is not free: " + cell(h->best));
    }
    if (const auto& r = core.reviewResult()) {
        // A review may cover fewer moves than the game, but one reported with too many must not be
        // kept at that length. someReview makes such reports on purpose.
        if (r->moves.size() > core.movesPlayed()) fail("a review of more moves than the game has");
        for (size_t i = 0; i < r->moves.size(); ++i)
            if (r->moves[i].number != int(i) + 1) fail("a reviewed move out of its place");
    }
}

// The shell as the model knows it: the engines it holds for the current
// game, the task it runs, and the ids it saw end.
struct Shell {
    // Zero after a failure as well as before Start. checkTask uses it to catch work meant for an
    // engine that does not exist.
    int engines    = 0;
    bool started   = false; // the current game's Start was handed out
    // Belongs to the running task only and is cleared when the next one is taken, since a
    // cancelled review stays the running task until its outcome is reported.
    bool cancelled = false; // the running review was cancelled
    std::optional<EngineTask> running;
    std::vector<long> dropped; // ids of replaced games' tasks, or reported ones
    // Ids must grow strictly across all games of one input, so replaced() leaves this alone.
    // Starting at 0, it also requires the first id to be at least 1.
    long highest = 0;
    // The person's request that waits for the engines' take-back: the moves
    // to go back to and the move to play then, if any.
    std::optional<size_t> backTo;
    std::optional<std::pair<int, int>> thenPlay;

    // A new or loaded game: whatever ran is dropped, and so are the engines.
    void replaced() {
        // The id is kept so that later steps can send events for it and check that the core
        // ignores them and tells the task to stop.
        if (running) dropped.push_back(running->id);
        running.reset();
        engines   = 0;
        started   = false;
        cancelled = false;
        backTo.reset();
        thenPlay.reset();
    }
};

// Checks a task just handed out against the core before and after takeTask and against the model,
// then makes it the model's running task.
void checkTask(const GameCore& before, const GameCore& core, const EngineTask& task, Shell& shell) {
    if (task.id <= shell.highest) fail("task id " + std::to_string(task.id) + " handed out twice");
    shell.highest = task.id;
    // work() has to announce the task before it is taken, so this looks at the earlier snapshot.
    // The next check requires that the same kind is still shown while the task runs.
    if (!before.work() || *before.work() != task.kind)
        fail(std::string("a ") + kindName(task.kind) + " task where work() said otherwise");
    if (core.work() != task.kind || !core.busy()) fail("the running task is not the core's work");
    if (core.shouldStop(task.id)) fail("a fresh task is told to stop");
    const GameSetup& setup = core.setup();
    const Game& game       = core.game();
    if (task.engines != enginesFor(setup.mode)) fail("the task's engines are not the mode's");
    if (task.settings.rule != game.rule || task.settings.thinkingMs != setup.settings.thinkingMs ||
        task.settings.marginMs != setup.settings.marginMs)
        fail("the task's settings are not the game's");
    const bool search = task.kind == Kind::Move || task.kind == Kind::Hint;
    // Only a Move counts as a player thinking. A Hint searches too, but thinking() must stay at -1
    // during it.
    if (core.thinking() != (task.kind == Kind::Move ? task.player : -1))
        fail("thinking() is not the moving player");
    if (search && !core.searchLines().empty()) fail("a new search keeps the last one's lines");
    // A Hint is left out because it may be asked of an earlier position. Its own case below
    // compares it with the game cut back to that position.
    if (task.kind != Kind::Hint && !sameStones(task.referee, game.referee))
        fail(std::string("a ") + kindName(task.kind) + " task of another board");
    // With two engines each plays its own colour, so the slot equals the player. Otherwise there
    // is at most one engine and it sits in slot 0, whichever colour it has.
    const auto slotOk = [&] {
        return setup.mode == Mode::Engines ? task.slot == task.player : task.slot == 0;
    };
    switch (task.kind) {
    case Kind::Start:
        // The flag is cleared only when the game is replaced, so every game gets at most one
        // Start, even if its engines fail later.
        if (shell.started) fail("a second Start in one game");
        shell.started = true;
        break;
    case Kind::Move:
        if (game.over) fail("a Move task in a game that is over");
        // Slots count from 0, so with one engine held only slot 0 passes, and after a failure,
        // with none held, no slot does.
        if (task.slot >= shell.engines) fail("a Move task for an engine the shell does not hold");
        if (task.player != game.referee.toMove()) fail("a Move task for the wrong player");
        if (!slotOk() || (setup.mode == Mode::Human && task.player == setup.human))
            fail("a Move task of the wrong slot");
        break;
    case Kind::TakeBack:
        if (setup.mode != Mode::Human) fail("a TakeBack task without a person's engine");
        if (shell.engines == 0) fail("a TakeBack task for engines the shell does not hold");
        if (game.referee.moves().empty()) fail("a TakeBack task with no stone");
        break;
    case Kind::Review:
        if (game.referee.moves().empty()) fail("a Review task with no move");
        break;
    case Kind::Hint: {
        const auto& hint = core.hintResult();
        if (!hint || !hint->running) fail("a Hint task with no hint asked for");
        // The position is checked twice: first the number of stones against the hint, then the
        // stones themselves against the game's own opening moves.
        if (task.referee.moves().size() != hint->at) fail("a Hint task of another position");
        Referee prefix = game.referee;
        while (prefix.moves().size() > hint->at) prefix.takeBack();
        if (!sameStones(prefix, task.referee)) fail("a Hint task of another board");
        if (task.player != task.referee.toMove()) fail("a Hint task for the wrong player");
        if (!slotOk()) fail("a Hint task of the wrong slot");
        // A free board starts no engines, so a hint there may come while the shell holds none.
        // playStep notes one engine as held once such a hint has been reported.
        if (setup.mode != Mode::Free && task.slot >= shell.engines)
            fail("a Hint task for an engine the shell does not hold");
        break;
    }
    }
    shell.running   = task;
    shell.cancelled = false;
}

// Besides plain names there is an empty one, and one with a closing bracket and a backslash, the
// two characters that have to be escaped inside an SGF property value.
const char* const Names[] = {"Player", "", "Ann", "engine", "Vorlane 1.0", "x]y\\z", "Bo"};

GameSetup someSetup(Bytes& in) {
    // Zero, a negative time and the largest int stand beside ordinary values, so the core has to
    // pass extremes through to its tasks unchanged.
    static const int times[] = {0, 1, 100, 1000, 5000, -5, INT_MAX};
    GameSetup setup;
    // Each draw is a statement of its own, which fixes the order in which the bytes are used.
    // Reordering them would give existing inputs another meaning.
    setup.mode                = Mode(in.below(3));
    setup.human               = in.below(2);
    setup.settings.rule       = in.below(2);
    setup.settings.thinkingMs = times[in.below(int(std::size(times)))];
    setup.person              = Names[in.below(int(std::size(Names)))];
    return setup;
}

// The k-th free cell of the board, counting on past the end.
std::pair<int, int> freeCell(const Referee& board, int k) {
    // The scan goes up each column of x in turn and counts only free cells. On an empty board of
    // side 20, k = 170 gives 8,10, since 170 is 8 times 20 plus 10. The board needs at least one
    // free cell, as k is reduced modulo their number.
    const int free = Side * Side - int(board.moves().size());
    k %= free;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (board.isFree(x, y) && k-- == 0) return {x, y};
    return {0, 0};
}

// Mostly near the middle, where the stones meet; sometimes just off the board.
int coordinate(Bytes& in) {
    // Bytes below 160 give 6 to 13, the rest -1 to 20. So 159 gives 13, 160 gives 5, 175 gives 20
    // and 176 gives -1; on a board of side 20 the values -1 and 20 lie just outside.
    const int b = in.next();
    return b < 160 ? 6 + b % 8 : b % 22 - 1;
}

// A free cell near the middle, where fives come of random play.
std::pair<int, int> nearCell(Bytes& in, const Referee& board) {
    // On an empty board of side 20 the indexes 170 to 229 run from 8,10 to 11,9. Stones played
    // earlier in the scan push the range further along, and once fewer cells are free than the
    // index it wraps round to the start.
    return freeCell(board, 170 + in.below(60));
}

std::pair<int, int> someCell(Bytes& in, const Referee& board) {
    switch (in.below(6)) {
    case 0:
        return freeCell(board, in.next() * 7 + in.next());
    case 1:
    case 2:
        return nearCell(in, board);
    case 3:
        // A cell that already has a stone, to provoke a refusal or an engine's illegal move. With
        // no stone yet there is none to pick, and the case falls through to plain coordinates.
        if (!board.moves().empty()) {
            const Stone& s = board.moves()[size_t(in.next()) % board.moves().size()];
            return {s.x, s.y};
        }
        [[fallthrough]];
    default:
        // The braces fix the order: x is drawn before y.
        return {coordinate(in), coordinate(in)};
    }
}

// A legal game: stones on free cells, none after a win.
GameRecord someGame(Bytes& in) {
    GameRecord record;
    record.rule  = in.below(2);
    record.black = Names[in.below(int(std::size(Names)))];
    record.white = Names[in.below(int(std::size(Names)))];
    Referee board;
    // One game in four may be long, up to 510 moves asked for, and the others stop at 23. The loop
    // ends sooner on a full board or a win, which keeps the record legal and leaves freeCell a
    // cell to find.
    const int length = in.below(4) == 0 ? in.next() * 2 : in.below(24);
    for (int i = 0; i < length && !board.full() && !board.lastMoveWins(record.rule); ++i) {
        const auto [x, y] =
            in.below(3) == 0 ? freeCell(board, in.next() * 7 + in.next()) : nearCell(in, board);
        board.place(x, y, board.toMove());
    }
    record.moves    = board.moves();
    // Up to two notes more than there are moves: 10 moves get 0 to 12 notes. Loading has to cope
    // with the surplus, as checkGame allows no more notes than moves.
    const int notes = in.below(int(record.moves.size()) + 3);
    for (int i = 0; i < notes; ++i)
        record.notes.push_back({in.below(2) ? "a comment" : "", in.below(3)});
    return record;
}

// Says one line as an engine might print it: well-formed depth lines, some with very large scores,
// and lines that only resemble them, run long or are empty.
std::string engineLine(Bytes& in) {
    static const int scores[] = {0,       35,       -120,    163840,   -163840,
                                 1310000, -1310000, 1310720, -1310720, 99999999};
    switch (in.below(5)) {
    case 0:
    case 1:
        return "pv level " + std::to_string(in.below(30)) + ", best " +
               std::to_string(in.below(2) ? scores[in.below(int(std::size(scores)))]
                                          : in.next() * 16 - 2048) +
               ", time " + std::to_string(in.next() * 3);
    case 2:
        return "pv level -3, best x, time 5";
    case 3:
        return std::string(size_t(in.next()) * 4, char('a' + in.below(26)));
    default: {
        // The last entry has a level of 2147483648, one more than a 32-bit int can hold, so the
        // parser must survive a number that is well-formed but too large.
        static const char* const junk[] = {"", "thinking", "pv level 5, best 1", "ERROR no",
                                           "pv level 2147483648, best 0, time 0"};
        return junk[in.below(int(std::size(junk)))];
    }
    }
}

Review someReview(Bytes& in, const Referee& game) {
    Review review;
    review.engine = Names[in.below(int(std::size(Names)))];
    if (in.below(4) == 0) review.failure = "the engine crashed";
    // Mostly the game's length, or shorter as a review that stopped early;
    // sometimes longer than the game.
    const size_t moves = game.moves().size();
    // Half the draws keep the game's full length. For a game of 10 moves, case 0 gives 0 to 9 and
    // case 1 gives 11 to 13; for an empty game case 0 gives 0 without taking a remainder by zero.
    size_t length      = moves;
    switch (in.below(4)) {
    case 0:
        length = moves ? size_t(in.next()) % moves : 0;
        break;
    case 1:
        length = moves + 1 + size_t(in.below(3));
        break;
    default:
        break;
    }
    for (size_t i = 0; i < length; ++i) {
        ReviewedMove m;
        m.number = int(i) + 1;
        // Past the end of the game there is no stone to copy, so one is made up with the player
        // that parity gives. This happens only for reviews longer than the game.
        m.played = i < moves ? game.moves()[i] : Stone{in.below(Side), in.below(Side), int(i % 2)};
        m.mark   = Mark(in.below(6));
        // About half the moves keep no score, cost or swing, as when a position was not searched.
        // The best cell is drawn separately, so one can be present without the other.
        if (in.below(2)) {
            m.before.score = in.next() * 40 - 5000;
            m.before.depth = in.below(12);
            m.cost         = in.next() / 255.0;
            m.swing        = in.next() * 10;
        }
        if (in.below(2)) m.before.best = std::pair(in.below(Side), in.below(Side));
        review.moves.push_back(m);
    }
    if (in.below(2)) review.after = PositionView{in.next() * 10, in.below(12), {}, {}};
    return review;
}

TaskOutcome someOutcome(Bytes& in, const GameCore& core, const std::optional<EngineTask>& task) {
    TaskOutcome outcome;
    // With no task, as for events about idle ids, the kind is free and two engines are assumed, so
    // the outcome can carry any sort of content and the core has to reject it by its id alone.
    const Kind kind    = task ? task->kind : Kind(in.below(5));
    const int engines  = task ? task->engines : 2;
    const int slot     = task ? task->slot : 0;
    const auto failure = [&] {
        // The reason may be empty, so the core cannot tell a failure from its text alone: the
        // failed slot or the missing move has to count.
        static const char* const why[] = {"crashed (signal 9)", "timed out", ""};
        outcome.failure                = why[in.below(3)];
    };
    switch (kind) {
    case Kind::Start: {
        // From none to three names, whatever the number of engines, so too few and too many are
        // both reported.
        const int names = in.below(4);
        for (int i = 0; i < names; ++i) outcome.names.push_back(Names[in.below(7)]);
        if (engines > 0 && in.below(4) == 0) {
            outcome.failedSlot = in.below(engines);
            failure();
        }
        break;
    }
    case Kind::Move:
    case Kind::Hint:
        if (in.below(5) == 0) {
            // Only a failed Move names its slot. A failed Hint leaves it unset and just has no
            // move, so it does not claim that an engine of the game was lost.
            if (kind == Kind::Move) outcome.failedSlot = slot;
            failure();
        } else {
            outcome.move = someCell(in, task ? task->referee : core.game().referee);
        }
        break;
    case Kind::TakeBack:
        if (in.below(6) == 0) {
            // The bound is kept at 1 or more, so that a slot can be drawn even for a task without
            // engines.
            outcome.failedSlot = in.below(std::max(engines, 1));
            failure();
        }
        break;
    case Kind::Review:
        if (in.below(6) == 0)
            failure();
        else
            outcome.review = someReview(in, task ? task->referee : core.game().referee);
        break;
    }
    return outcome;
}

// What sound engines answer: their names, a move on a free cell near the
// middle, a take-back done, a review of every move.
TaskOutcome plainOutcome(Bytes& in, const GameCore& core, const EngineTask& task) {
    TaskOutcome outcome;
    switch (task.kind) {
    case Kind::Start:
        // One name for each engine the task asked for, which on a free board means none.
        outcome.names.assign(size_t(task.engines), "Fake 1");
        break;
    case Kind::Move:
    case Kind::Hint:
        outcome.move = nearCell(in, task.referee);
        break;
    case Kind::TakeBack:
        break;
    case Kind::Review:
        outcome.review = someReview(in, core.game().referee);
        // someReview may give another length, so it is forced to the game's: of 10 moves, a review
        // of 13 is cut and one of 4 is padded with default entries.
        outcome.review->moves.resize(core.movesPlayed());
        break;
    }
    return outcome;
}

// The person's move was played: the game's last stone, of the side to move
// in the position it was played from.
void expectPlayed(const GameCore& core, size_t from, std::pair<int, int> move) {
    // Exactly from + 1 stones must remain, so a move played from an earlier position must also
    // have dropped all that came after it. From position 4 of a 9-move game, 5 stones are left.
    const auto& moves = core.game().referee.moves();
    if (moves.size() != from + 1 || moves.back().x != move.first || moves.back().y != move.second ||
        moves.back().player != int(from % 2))
        fail("the move " + cell(move) + " from the position after " + std::to_string(from) +
             " moves was not played there");
}

// What the running task's outcome did to the game.
void checkOutcome(const GameCore& before, const GameCore& core, const EngineTask& task,
                  const TaskOutcome& outcome, Shell& shell) {
    const size_t played = before.movesPlayed();
    switch (task.kind) {
    case Kind::Start:
        if (core.starting()) fail("engines reported started are still starting");
        break;
    case Kind::Move: {
        // Judged on the board before the report, because in the core after it the engine's own
        // stone already fills the cell. No move, a taken cell and one off the board all count as
        // failed and must end in a forfeit without a stone.
        const bool free =
            outcome.move && before.game().referee.isFree(outcome.move->first, outcome.move->second);
        if (free) {
            expectPlayed(core, played, *outcome.move);
        } else if (!core.game().forfeited() || core.movesPlayed() != played) {
            fail("an engine's failed move is no forfeit");
        }
        break;
    }
    case Kind::TakeBack:
        if (outcome.failedSlot) {
            if (!core.game().forfeited() || core.movesPlayed() != played)
                fail("a failed take-back is no forfeit");
            shell.backTo.reset();
            shell.thenPlay.reset();
            break;
        }
        // Take-backs come only from an undo or a move at an earlier position, both of which set
        // backTo. It is cleared when they are done, so one take-back too many is caught here.
        if (!shell.backTo) fail("a take-back nobody asked for");
        // Each task takes back one stone. Going from 8 moves to 6, the first report must leave 7
        // and ask for another take-back; the second finds 7 - 1 equal to the target and must
        // finish, playing the waiting move if there is one.
        if (played - 1 > *shell.backTo) {
            if (core.movesPlayed() != played - 1 || core.work() != Kind::TakeBack)
                fail("a take-back on the way did not take one stone back");
        } else if (shell.thenPlay) {
            expectPlayed(core, *shell.backTo, *shell.thenPlay);
        } else if (core.movesPlayed() != *shell.backTo) {
            fail("undo did not end before the person's last stone");
        }
        // The request is forgotten only once its target is reached; until then the next take-back
        // is checked against the same target.
        if (played - 1 <= *shell.backTo) {
            shell.backTo.reset();
            shell.thenPlay.reset();
        }
        break;
    case Kind::Review:
        if (core.reviewing()) fail("a reported review goes on");
        if (shell.cancelled && core.reviewResult()) fail("a cancelled review kept its result");
        break;
    case Kind::Hint:
        if (!core.hintResult() || core.hintResult()->running) fail("a reported hint still runs");
        if (!sameStones(core.game().referee, before.game().referee)) fail("a hint moved");
        break;
    }
}

// Events for a task that is not running must change nothing.
void eventsForIdle(Bytes& in, GameCore& core, long id, const char* whose) {
    // shouldStop must be true for every id that is not the running task's, so that a shell still
    // busy with old work learns to give it up.
    if (!core.shouldStop(id)) fail(std::string("a task ") + whose + " is not told to stop");
    const GameCore before = core;
    switch (in.below(3)) {
    case 0:
        core.engineSaid(id, engineLine(in));
        break;
    case 1:
        core.reviewProgress(id, size_t(in.next()), size_t(in.next()));
        break;
    default:
        // report() has to return false here, which tells the caller that its outcome was ignored.
        // The snapshot comparison below then shows that it really was.
        if (core.report(id, someOutcome(in, core, std::nullopt)))
            fail(std::string("the report of a task ") + whose + " was taken");
        break;
    }
    expectUnchanged(before, core, std::string("an event for a task ") + whose);
}

void checkRefusal(const std::optional<Refusal>& refusal, const GameCore& before,
                  const GameCore& after) {
    if (!refusal) return;
    const std::string& m = refusal->message;
    // The emptiness test comes first because back() may not be called on an empty string.
    if (m.empty() || m.find('\n') != std::string::npos || m.back() == '.')
        fail("a refusal's message is not one line without a full stop: \"" + m + "\"");
    expectUnchanged(before, after, "a refused request (\"" + m + "\")");
}

std::optional<size_t> somePosition(Bytes& in, const GameCore& core) {
    // Below 32 no position is given, meaning the present one. From 240 up it is the end of the
    // game or one or two past it; otherwise it is a real position. With 10 moves, 100 gives 1 and
    // 241 gives 11, which does not exist.
    const int b = in.next();
    if (b < 32) return std::nullopt;
    if (b >= 240) return core.movesPlayed() + size_t(b % 3);
    return core.movesPlayed() ? size_t(b) % (core.movesPlayed() + 1) : 0;
}

// One step: draw an action, do it to the core, compare the result with the snapshot and the model,
// then check the invariants. An action that has nothing to work on returns early, before it has
// touched the core.
void playStep(Bytes& in, GameCore& core, Shell& shell) {
    // Taken before anything is done, since every later comparison needs the untouched state.
    const GameCore before = core;
    std::optional<Refusal> refusal;
    int action = in.below(40);
    // The shell going on as a sound one does: the next task, or the running
    // one's plain outcome; so games get long enough to end.
    const bool plain = action >= 32;
    // 24 reports the running task and 15 takes the next one. Eight of the 40 draws come here, so
    // Start, Move and report follow one another often enough for fives to appear.
    if (plain) action = shell.running ? 24 : 15;
    switch (action) {
    case 0:
    case 1:
    case 2:
    case 3: {
        const auto [x, y] = someCell(in, core.game().referee);
        step              = "move " + std::to_string(x) + "," + std::to_string(y);
        refusal           = core.move(x, y);
        if (!refusal) expectPlayed(core, before.movesPlayed(), {x, y});
        break;
    }
    case 4: {
        const auto [x, y] = someCell(in, core.game().referee);
        const auto at     = somePosition(in, core);
        step              = "move " + std::to_string(x) + "," + std::to_string(y) + " at " +
               (at ? std::to_string(*at) : "-");
        refusal = core.move(x, y, at);
        if (refusal) break;
        // Without a position the move is from the present one. That move, and any move on a free
        // board, is played at once; with an engine at the board, its stones have to be taken back
        // first, so the core may only queue the work.
        const size_t from = at.value_or(before.movesPlayed());
        if (from == before.movesPlayed() || core.setup().mode == Mode::Free) {
            expectPlayed(core, from, {x, y});
        } else {
            if (core.movesPlayed() != before.movesPlayed() || core.work() != Kind::TakeBack)
                fail("a move from an earlier position did not wait for the take-back");
            // Remembered for checkOutcome, which follows the take-backs one report at a time and
            // expects the move right after the last of them.
            shell.backTo   = from;
            shell.thenPlay = {x, y};
        }
        break;
    }
    case 5:
        step    = "undo";
        refusal = core.undo();
        if (refusal) break;
        if (core.setup().mode == Mode::Free) {
            if (core.movesPlayed() + 1 != before.movesPlayed())
                fail("undo on a free board did not take back one move");
        } else {
            // Finds the position before the person's last stone, where it is the person's turn. As
            // player 0 after 8 moves, 7 is odd and so it goes to 6; after 7 moves 6 fits at once.
            // It relies on an accepted undo meaning that the person has a stone on the board.
            size_t to = before.movesPlayed() - 1;
            while (to % 2 != size_t(core.setup().human)) --to;
            if (core.movesPlayed() != before.movesPlayed() || core.work() != Kind::TakeBack)
                fail("undo did not wait for the take-back");
            shell.backTo = to;
        }
        break;
    case 6:
        step    = "swap";
        refusal = core.swap();
        if (refusal) break;
        if (core.setup().human != 1 - before.setup().human) fail("swap kept the colours");
        // Uses the snapshot, as a swap that starts a new game has already emptied the core's
        // board. In a game under way the stones and the engines stay and the two names trade
        // places.
        if (before.game().over || before.movesPlayed() == 0) {
            shell.replaced();
            if (core.movesPlayed() != 0 || core.work() != Kind::Start)
                fail("swap of a finished or empty game is no new game");
        } else if (!sameStones(core.game().referee, before.game().referee) ||
                   core.game().names[0] != before.game().names[1] ||
                   core.game().names[1] != before.game().names[0]) {
            fail("swap mid-game changed the moves or kept the names");
        }
        break;
    case 7: {
        const bool paused = in.below(2);
        step              = std::string("setPaused ") + (paused ? "true" : "false");
        refusal           = core.setPaused(paused);
        if (!refusal && core.paused() != paused) fail("setPaused did not pause or resume");
        break;
    }
    case 8:
        step    = "review";
        refusal = core.review();
        // There is one position more than there are moves: 7 moves make 8 positions, one before
        // each move and the final one. The result of an earlier review must be gone by now.
        if (!refusal && (!core.reviewing() || core.reviewDone() != 0 ||
                         core.reviewTotal() != core.movesPlayed() + 1 || core.reviewResult() ||
                         core.work() != Kind::Review))
            fail("a review taken is not under way");
        break;
    case 9:
        step    = "cancelReview";
        refusal = core.cancelReview();
        if (refusal) break;
        // A review already handed out can only be told to stop, and it remains the core's work
        // until the shell reports. One not yet taken has to vanish at once.
        if (shell.running && shell.running->kind == Kind::Review) {
            shell.cancelled = true;
            if (!core.shouldStop(shell.running->id)) fail("a cancelled review is not told to stop");
        } else if (core.reviewing() || core.work() == Kind::Review) {
            fail("a review cancelled before its task goes on");
        }
        break;
    case 10: {
        const auto at = somePosition(in, core);
        step          = "hint at " + (at ? std::to_string(*at) : "-");
        refusal       = core.hint(at);
        if (refusal) break;
        if (const auto& h = core.hintResult(); !h || !h->running ||
                                               h->at != at.value_or(core.movesPlayed()) ||
                                               core.work() != Kind::Hint)
            fail("a hint taken is not asked for");
        break;
    }
    case 11: {
        const GameSetup setup = someSetup(in);
        step                  = "newGame mode " + std::to_string(int(setup.mode));
        core.newGame(setup);
        shell.replaced();
        // Start is due in every mode, even on a free board where it asks for no engines.
        if (core.movesPlayed() != 0 || core.work() != Kind::Start) fail("a new game not new");
        break;
    }
    case 12:
    case 13: {
        const GameSetup setup = someSetup(in);
        GameRecord record     = action == 12 ? core.record() : someGame(in);
        // Sometimes as a front end loads it: written to SGF and read back.
        if (in.below(2)) {
            // The text must keep the moves, the rule and both names. What was read back is then
            // loaded in place of the original, so the checks below also cover what a file
            // delivers.
            const std::string text  = sgfText(record);
            const SgfReading read   = readSgf(text);
            const GameRecord& again = read.game;
            if (!read.error.empty()) fail("a record's SGF does not read back: " + read.error);
            bool same = again.moves.size() == record.moves.size() && again.rule == record.rule &&
                        again.black == record.black && again.white == record.white;
            for (size_t i = 0; same && i < record.moves.size(); ++i)
                same =
                    again.moves[i].x == record.moves[i].x && again.moves[i].y == record.moves[i].y;
            if (!same) fail("a record read back from its SGF differs:\n" + text);
            record = again;
        }
        step = "load of " + std::to_string(record.moves.size()) + " moves, mode " +
               std::to_string(int(setup.mode));
        core.load(setup, record);
        shell.replaced();
        Referee loaded;
        for (const Stone& st : record.moves) loaded.place(st.x, st.y, st.player);
        // The record's rule wins over the one in the setup, which was drawn on its own: setup 0
        // with record 1 has to give 1. checkGame then requires the setup to show the same rule.
        if (!sameStones(core.game().referee, loaded) || core.game().rule != record.rule)
            fail("the loaded game is not the record's");
        if (core.paused() != (setup.mode == Mode::Engines))
            fail("a loaded engine game does not wait, or another one does");
        if (core.work() != Kind::Start) fail("a loaded game starts no engines");
        break;
    }
    case 14: {
        static const int times[] = {0, 50, 1000, 30000, -1};
        const int ms             = times[in.below(int(std::size(times)))];
        step                     = "setThinkingTime " + std::to_string(ms);
        core.setThinkingTime(ms);
        // The value must be kept as given, even 0 or -1, because checkTask compares each later
        // task's settings with it.
        if (core.setup().settings.thinkingMs != ms) fail("the thinking time was not set");
        break;
    }
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: {
        step            = "takeTask";
        const auto task = core.takeTask();
        if (!task) {
            // An empty answer is right while a task runs or when nothing is due. If work() names
            // something and the shell is idle, the core would leave the game stuck.
            if (!shell.running && before.work())
                fail(std::string("no task though work() says ") + kindName(*before.work()));
            expectUnchanged(before, core, "an empty takeTask");
        } else {
            step = std::string("takeTask ") + kindName(task->kind);
            if (shell.running) fail("a task handed out while another runs");
            checkTask(before, core, *task, shell);
        }
        break;
    }
    case 21:
    case 22:
        if (!shell.running) return;
        step = "engineSaid";
        core.engineSaid(shell.running->id, engineLine(in));
        // Lines count only during a search. During a Start, TakeBack or Review they must leave no
        // trace, although the task id is the running one.
        if (shell.running->kind != Kind::Move && shell.running->kind != Kind::Hint)
            expectUnchanged(before, core, "a line said during a task that does not search");
        break;
    case 23:
        if (!shell.running) return;
        step = "reviewProgress";
        core.reviewProgress(shell.running->id, size_t(in.next()), size_t(in.next()));
        if (shell.running->kind != Kind::Review)
            expectUnchanged(before, core, "progress of a task that is no review");
        break;
    case 24:
    case 25:
    case 26:
    case 27:
    case 28: {
        if (!shell.running) return;
        // A copy, since shell.running is reset below while the task is still needed.
        const EngineTask task = *shell.running;
        step                  = std::string("report of ") + kindName(task.kind);
        // Must hold in both directions: a cancelled review is told to stop, and every other
        // running task is left to go on.
        if (core.shouldStop(task.id) != (task.kind == Kind::Review && shell.cancelled))
            fail("the running task is told to stop, or a cancelled review is not");
        const TaskOutcome outcome =
            plain ? plainOutcome(in, core, task) : someOutcome(in, core, task);
        if (!core.report(task.id, outcome)) fail("the report of the running task was refused");
        // Needs the model as it was while the task ran, including the cancelled flag and the
        // pending take-back, so it comes before the model moves on.
        checkOutcome(before, core, task, outcome, shell);
        shell.running.reset();
        shell.dropped.push_back(task.id);
        if (!core.shouldStop(task.id)) fail("a reported task is not told to stop");
        // What the shell's engines are after it.
        if (task.kind == Kind::Start) shell.engines = outcome.failedSlot ? 0 : task.engines;
        // A Move without a cell counts as a failure even if no slot was named. One failure clears
        // the whole count, as the game is then forfeited.
        if (outcome.failedSlot || (task.kind == Kind::Move && !outcome.move)) shell.engines = 0;
        // The engine that gave a hint on a free board is counted as held from then on.
        if (task.kind == Kind::Hint && core.setup().mode == Mode::Free) shell.engines = 1;
        if (shell.engines == 0 && core.work() &&
            (*core.work() == Kind::Move || *core.work() == Kind::TakeBack))
            fail("engines that failed are asked for more work");
        break;
    }
    case 29:
    case 30:
        if (shell.dropped.empty()) return;
        step = "an event for a task dropped or done";
        eventsForIdle(in, core, shell.dropped[size_t(in.next()) % shell.dropped.size()],
                      "dropped or done");
        break;
    default: {
        // Zero, a negative id, the next id to be handed out, one further on and both ends of the
        // range. None belongs to a task yet, so each has to be treated like a finished one.
        const long ids[] = {0,        -1,      shell.highest + 1, shell.highest + 1 + in.next(),
                            LONG_MAX, LONG_MIN};
        step             = "an event for a task never handed out";
        eventsForIdle(in, core, ids[in.below(int(std::size(ids)))], "never handed out");
        break;
    }
    }
    // CORE_FUZZ_TRACE=1 lists the steps of an input being reproduced.
    static const bool trace = std::getenv("CORE_FUZZ_TRACE") != nullptr;
    if (trace)
        std::fprintf(stderr, "%s%s%s\n", step.c_str(), refusal ? ": refused, " : "",
                     refusal ? refusal->message.c_str() : "");
    // Done after the switch for all requests alike. For steps that are no request, refusal is
    // still empty and this does nothing.
    checkRefusal(refusal, before, core);
    if (shell.running && !core.busy()) fail("a task runs but the core is not busy");
    checkGame(core);
}

} // namespace

// Each input gets a core and a model of its own, so its result does not depend on the inputs
// before it and a crash can be reproduced from its bytes alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    step          = "the first setup";
    GameCore core = GameCore(someSetup(in));
    Shell shell;
    // The invariants must hold for the fresh core too, before any step has run.
    checkGame(core);
    while (!in.empty()) playStep(in, core, shell);
    return 0;
}
