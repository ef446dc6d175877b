/*
 * Drives a GameCore by hand, with no engine process behind it: a test takes the next task, makes
 * up a TaskOutcome as if an engine had worked on it, and reports it under the task's id. Requests
 * by the person (move, undo, swap, pause, review, hint) give back an optional refusal, so
 * EXPECT_FALSE on one of them means that it was accepted. The helpers at the top bring a game to a
 * given point, and they must run in the order the core hands out its tasks: Start first, then a
 * Move or a TakeBack as each falls due. A core can be copied, which lets the table tests try many
 * requests from one prepared position.
 */
#include "manager/game_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorlane::manager {
namespace {

using Kind = EngineTask::Kind;

// `human` is the person's colour as an index, 0 for black and 1 for white, the same numbering as a
// task's `player`. The settings keep their defaults.
GameSetup against(int human, Mode mode = Mode::Human) {
    GameSetup setup;
    setup.mode  = mode;
    setup.human = human;
    return setup;
}

// The shell's side in a few lines: take the next task, which must be of
// `kind`, and report what the engines did.
long expectTask(GameCore& core, Kind kind) {
    // Taking a task hands it out, so a second call before the report finds nothing. The id has to
    // be kept, because the report is accepted under that id alone.
    const auto task = core.takeTask();
    EXPECT_TRUE(task.has_value());
    // EXPECT_TRUE does not end the function, so the empty case has to leave before the task is
    // read; -1 stands for no task.
    if (!task) return -1;
    // Compared as ints so that a failure prints two plain numbers.
    EXPECT_EQ(int(task->kind), int(kind));
    return task->id;
}

// Answers the Start task that a new game begins with. Two engines report two names, both "Fake 1";
// the other modes get one. The ASSERT leaves this helper only, so a failure here is recorded while
// the calling test runs on.
void startEngines(GameCore& core) {
    const long id = expectTask(core, Kind::Start);
    TaskOutcome started;
    started.names.assign(size_t(core.setup().mode == Mode::Engines ? 2 : 1), "Fake 1");
    ASSERT_TRUE(core.report(id, started));
}

// Plays the engine's move for whichever engine is due. It needs a Move task to be waiting, so it
// fails when it is the person's turn, when the game is over or before startEngines.
void engineMoves(GameCore& core, int x, int y) {
    const long id = expectTask(core, Kind::Move);
    TaskOutcome moved;
    moved.move = {x, y};
    ASSERT_TRUE(core.report(id, moved));
}

// Reports one TakeBack as done; an outcome with nothing filled in counts as success. Each such
// task covers one move, so going back from move 4 to move 2 needs two calls.
void tookBack(GameCore& core) {
    ASSERT_TRUE(core.report(expectTask(core, Kind::TakeBack), TaskOutcome{}));
}

// A game against the engine, the person black, after the given pairs of
// moves (the person's, the engine's reply).
GameCore humanGame(const std::vector<std::pair<int, int>>& moves) {
    // Person 0 is black, so the even entries of `moves` are the person's and the odd ones the
    // engine's. An odd number of entries ends on the person's stone and leaves a Move task
    // waiting: {{10, 10}} gives a busy core, {{10, 10}, {11, 11}} an idle one with the person to
    // move.
    GameCore core(against(0));
    startEngines(core);
    for (size_t i = 0; i < moves.size(); ++i) {
        // The person's stone goes in by a request and the engine's by a task's report, so each
        // entry has to follow its own path.
        if (i % 2 == 0)
            EXPECT_FALSE(core.move(moves[i].first, moves[i].second));
        else
            engineMoves(core, moves[i].first, moves[i].second);
    }
    return core;
}

// Follows one exchange from the Start task to the engine's reply and back to the person, checking
// at each stage who may act and that one task at most is out.
TEST(GameCore, AGameAgainstTheEngineAsksForItsMovesInTurn) {
    GameCore core(against(1));
    // Busy from the start: the Start task is waiting although nobody has taken it yet, and a stone
    // placed now is refused.
    EXPECT_TRUE(core.busy());
    EXPECT_EQ(core.move(10, 10)->reason, Refused::Busy);
    startEngines(core);
    // The names follow the colours: the person is white here, so the engine's reported name stands
    // at index 0.
    EXPECT_EQ(core.game().names[0], "Fake 1");
    EXPECT_EQ(core.game().names[1], "Player");
    // The engine is black: its move comes first, and nothing else meanwhile.
    const auto task = core.takeTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(int(task->kind), int(Kind::Move));
    // `player` is the colour to move and `slot` the engine that moves. Against a person there is
    // one engine, in slot 0 whatever its colour.
    EXPECT_EQ(task->player, 0);
    EXPECT_EQ(task->slot, 0);
    EXPECT_EQ(core.thinking(), 0);
    // The Move task is out and not yet reported, so there is no second one to hand out.
    EXPECT_FALSE(core.takeTask());
    EXPECT_EQ(core.move(9, 9)->message, "the engine is thinking; wait for its move");
    TaskOutcome moved;
    moved.move = {10, 10};
    EXPECT_TRUE(core.report(task->id, moved));
    EXPECT_EQ(core.note(), "Fake 1 played K10.");
    EXPECT_FALSE(core.busy());
    EXPECT_EQ(core.thinking(), -1);
    EXPECT_FALSE(core.move(9, 9));
    EXPECT_EQ(core.movesPlayed(), 2u);
    // The person's stone makes the engine's reply due at once, before the task for it is taken.
    EXPECT_TRUE(core.busy());
}

// Each refusal has its reason and its exact message, and leaves the game as it was. The base game
// has eight moves, so the person is to move and one more stone at 9,10 makes five.
TEST(GameCore, RefusesWhatTheGameCannotTake) {
    // Black (the person) has four in row 10 after seven moves; white to move.
    const GameCore base =
        humanGame({{5, 10}, {5, 11}, {6, 10}, {6, 11}, {7, 10}, {7, 11}, {8, 10}, {8, 12}});
    struct Case {
        const char* name;
        int x, y;
        // The position the stone is placed on, counted in moves played: 2 is the board after two
        // moves, none the current one. F10 is move 1, so it is already taken at position 2; at
        // position 1 white, the engine, is to move.
        std::optional<size_t> at;
        Refused reason;
        const char* message;
    };
    const Case cases[] = {
        {"off the board", 20, 3, {}, Refused::OffBoard, "20,3 is off the board"},
        {"negative", -1, 3, {}, Refused::OffBoard, "-1,3 is off the board"},
        {"taken", 5, 10, {}, Refused::Taken, "F10 is taken"},
        {"taken at an earlier position", 5, 10, 2, Refused::Taken, "F10 is taken"},
        {"the engine's turn then", 0, 0, 1, Refused::NotYourTurn, "it is the engine's turn"},
        {"after the last move", 0, 0, 9, Refused::NoSuchPosition,
         "there is no position after move 8"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a request wrongly accepted in one case cannot
        // disturb the next.
        GameCore core      = base;
        const auto refusal = core.move(c.x, c.y, c.at);
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->reason, c.reason) << c.name;
        EXPECT_EQ(refusal->message, c.message) << c.name;
        EXPECT_EQ(core.movesPlayed(), 8u) << c.name;
        // A refused move must not leave work behind, such as a take-back for the earlier position.
        EXPECT_FALSE(core.busy()) << c.name;
    }
    GameCore won = base;
    // The ninth move completes 5,10 to 9,10. The result is set by the person's own move, with no
    // engine's report needed.
    EXPECT_FALSE(won.move(9, 10));
    EXPECT_TRUE(won.game().over);
    EXPECT_EQ(won.game().result, "B+");
    // The end position refuses the stone because the game is over, although 0,0 is free. Position
    // 8, before the winning stone, is black's turn in a game still open.
    EXPECT_EQ(won.move(0, 0)->reason, Refused::GameOver);
    // From before the winning move the game goes on.
    EXPECT_FALSE(won.move(0, 0, 8));
}

// Playing on from position 2 of a game with four moves needs two take-backs by the engine. The
// requested stone is held until both are reported and is then placed without a further request.
TEST(GameCore, AMoveFromAnEarlierPositionTakesTheEnginesBackFirst) {
    GameCore core = humanGame({{10, 10}, {11, 11}, {10, 11}, {12, 12}});
    EXPECT_FALSE(core.move(3, 3, 2));
    // Nothing is placed until the engines hold the earlier position.
    EXPECT_EQ(core.movesPlayed(), 4u);
    // work() tells the kind of the task due without handing it out. It is no search, so thinking()
    // names no colour while it runs.
    EXPECT_EQ(core.work(), Kind::TakeBack);
    EXPECT_EQ(core.thinking(), -1);
    EXPECT_EQ(core.move(4, 4)->reason, Refused::Busy);
    tookBack(core);
    // After the first report the count is 3 because one of four moves is gone. After the second it
    // is 3 again: two moves are left and the held stone at 3,3 is the third. The count alone
    // cannot tell the two apart, hence the look at the last move.
    EXPECT_EQ(core.movesPlayed(), 3u);
    tookBack(core);
    ASSERT_EQ(core.movesPlayed(), 3u);
    EXPECT_EQ(core.game().referee.moves().back().x, 3);
    // The evaluations keep one entry for each move on the record, so they shrink with the moves
    // taken back and grow with the new one.
    EXPECT_EQ(core.evaluations().size(), 3u);
    // The stone placed from the earlier position asks for the engine's reply as any other move
    // does.
    engineMoves(core, 4, 4);
    EXPECT_EQ(core.movesPlayed(), 4u);
}

// Undo goes back to where the person can move again: the engine's reply goes first, then the
// person's own stone. With four moves and the person black, moves 3 and 2 (D0 and C5) go and two
// are left.
TEST(GameCore, UndoTakesBackToBeforeThePersonsLastStone) {
    struct Case {
        const char* name;
        int human;
        size_t engineReplies; // moves after the person's last one
        size_t played, after;
        const char* note; // the moves taken back, the last first
    };
    // Person black: moves 0, 2, 4 are theirs. Move n is on column n, the
    // person's on row 5 and the engine's on row 0.
    const Case cases[] = {
        {"after the engine's reply", 0, 1, 4, 2, "Took back D0 and C5."},
        {"the engine has not replied", 0, 0, 3, 2, ""},
        {"white, after the reply", 1, 1, 5, 3, "Took back E0 and D5."},
    };
    for (const Case& c : cases) {
        GameCore core(against(c.human));
        startEngines(core);
        int step = 0;
        // Builds the game by turns until it has `played` moves. The column grows with every move,
        // so no cell is used twice, and neither side's stones stand next to each other, so nobody
        // wins on the way.
        while (core.movesPlayed() < c.played) {
            if (core.engineToMove())
                engineMoves(core, step, 0);
            else
                EXPECT_FALSE(core.move(step, 5)) << c.name;
            ++step;
        }
        ASSERT_EQ(core.movesPlayed(), c.played) << c.name;
        // The engine's next move is not wanted when undo comes first.
        if (core.busy()) {
            // Three moves with the person black: the engine's reply is due, so undo is refused and
            // the rest of the case, `after` and `note`, is not looked at.
            EXPECT_EQ(core.undo()->reason, Refused::Busy) << c.name;
            continue;
        }
        EXPECT_FALSE(core.undo()) << c.name;
        while (core.movesPlayed() > c.after) tookBack(core);
        // The loop answers TakeBack tasks down to the expected count; the check that the core is
        // idle then shows that undo asked for no more than those.
        EXPECT_EQ(core.movesPlayed(), c.after) << c.name;
        EXPECT_FALSE(core.busy()) << c.name;
        EXPECT_EQ(core.note(), c.note) << c.name;
    }
    // The person is white and has no stone yet, so the one move on the board, the engine's, is not
    // taken back.
    GameCore fresh(against(1));
    startEngines(fresh);
    engineMoves(fresh, 10, 10);
    EXPECT_EQ(fresh.undo()->reason, Refused::NothingToTakeBack);
}

// A new game drops the task that is out. Whoever holds the old id learns from shouldStop that its
// work is no longer wanted, and whatever it still sends must not reach the new game.
TEST(GameCore, AReportForADroppedTaskChangesNothing) {
    GameCore core   = humanGame({{10, 10}});
    const auto task = core.takeTask();
    ASSERT_TRUE(task);
    EXPECT_FALSE(core.shouldStop(task->id));
    core.newGame(against(0));
    EXPECT_TRUE(core.shouldStop(task->id));
    // This line comes late, from a search for the old game. Taken in, it would show up among the
    // new game's search lines.
    core.engineSaid(task->id, "pv level 3, best 100, time 5");
    TaskOutcome moved;
    moved.move = {11, 11};
    // False says that the report was not used: 11,11 is not played, and the new game still waits
    // for its own Start task.
    EXPECT_FALSE(core.report(task->id, moved));
    EXPECT_EQ(core.movesPlayed(), 0u);
    EXPECT_TRUE(core.searchLines().empty());
    EXPECT_EQ(int(core.takeTask()->kind), int(Kind::Start));
}

// A failure while the engine is to move ends the game for its colour. Requests that would need the
// engine again are refused, even from earlier positions, while swap still works because it starts
// afresh.
TEST(GameCore, AFailedEngineForfeitsAndOnlyANewGameGoesOn) {
    GameCore core = humanGame({{10, 10}, {11, 11}, {10, 11}});
    const long id = expectTask(core, Kind::Move);
    TaskOutcome failed;
    // The slot, not the colour: the failed engine plays white here and still sits in slot 0. The
    // core finds the colour for the note.
    failed.failedSlot = 0;
    failed.failure    = "crashed (signal 9)";
    EXPECT_TRUE(core.report(id, failed));
    EXPECT_TRUE(core.game().forfeited());
    EXPECT_EQ(core.note(), "White (Fake 1) failed: crashed (signal 9).");
    EXPECT_FALSE(core.busy());
    // From any position: taking back would ask the failed engine.
    for (const std::optional<size_t> at : {std::optional<size_t>(), std::optional<size_t>(0)})
        EXPECT_EQ(core.move(0, 0, at)->reason, Refused::EngineFailed);
    EXPECT_EQ(core.undo()->reason, Refused::EngineFailed);
    // Swap starts over with the colours changed.
    EXPECT_FALSE(core.swap());
    // With the game over, swap does not go on from the board as it does mid game: it empties the
    // board and asks for a new Start.
    EXPECT_EQ(core.setup().human, 1);
    EXPECT_EQ(core.movesPlayed(), 0u);
    EXPECT_EQ(core.note(), "New game: you play white.");
    EXPECT_EQ(int(core.takeTask()->kind), int(Kind::Start));
}

// The engine fails before it has told its name, so the note calls it "engine". The person is
// black, and the result B+F is a win for black by forfeit.
TEST(GameCore, AnEngineThatCannotStartForfeitsItsColour) {
    GameCore core(against(0));
    const long id = expectTask(core, Kind::Start);
    TaskOutcome failed;
    failed.failedSlot = 0;
    failed.failure    = "cannot start /nonexistent/engine: No such file or directory";
    EXPECT_TRUE(core.report(id, failed));
    EXPECT_EQ(core.game().result, "B+F");
    EXPECT_EQ(core.note(), "White (engine) failed: cannot start /nonexistent/engine: No such file "
                           "or directory.");
    EXPECT_FALSE(core.busy());
}

// The core checks an engine's move against the board itself. The report is accepted, since its
// task was the one due, but the move is not played and counts as the engine's failure.
TEST(GameCore, AnEngineMoveOnATakenCellIsItsFailure) {
    GameCore core = humanGame({{10, 10}});
    const long id = expectTask(core, Kind::Move);
    TaskOutcome moved;
    moved.move = {10, 10};
    EXPECT_TRUE(core.report(id, moved));
    EXPECT_EQ(core.movesPlayed(), 1u);
    EXPECT_EQ(core.game().result, "B+F");
    EXPECT_EQ(core.note(), "White (Fake 1) failed: played 10,10, a cell already taken.");
}

// After two moves black is to move. The person gives up black, so the engine now owns the turn and
// a Move task for player 0 follows at once, on the same board.
TEST(GameCore, SwapMidGameHandsTheEngineTheTurn) {
    GameCore core    = humanGame({{10, 10}});
    const long reply = expectTask(core, Kind::Move);
    // One line from white's search, so that there is something for swap to clear.
    core.engineSaid(reply, "pv level 3, best 70, time 5");
    TaskOutcome replied;
    replied.move = {11, 11};
    ASSERT_TRUE(core.report(reply, replied));
    ASSERT_EQ(core.searchLines().size(), 1u);
    EXPECT_FALSE(core.swap());
    EXPECT_TRUE(core.searchLines().empty()) << "white's search is no view of black's";
    EXPECT_EQ(core.setup().human, 1);
    EXPECT_EQ(core.game().names[0], "Fake 1");
    EXPECT_EQ(core.game().names[1], "Player");
    EXPECT_EQ(core.note(), "You play white now.");
    const auto task = core.takeTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(int(task->kind), int(Kind::Move));
    EXPECT_EQ(task->player, 0);
    EXPECT_EQ(core.movesPlayed(), 2u);
}

// Pausing does not stop a move already handed out: the core stays busy until it is reported and
// only then hands out nothing more. Resuming brings the Move task for the other engine.
TEST(GameCore, EnginesPauseAfterTheMoveInHandAndReviewOnlyThen) {
    GameCore core(against(0, Mode::Engines));
    startEngines(core);
    const auto first = core.takeTask();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->slot, 0);
    EXPECT_EQ(core.review()->reason, Refused::PauseFirst);
    EXPECT_EQ(core.move(0, 0)->reason, Refused::EnginesPlay);
    EXPECT_FALSE(core.setPaused(true));
    EXPECT_TRUE(core.busy()); // the move in hand comes
    TaskOutcome moved;
    moved.move = {10, 10};
    EXPECT_TRUE(core.report(first->id, moved));
    EXPECT_FALSE(core.busy());
    EXPECT_FALSE(core.takeTask());
    EXPECT_FALSE(core.setPaused(false));
    const auto second = core.takeTask();
    ASSERT_TRUE(second);
    // With two engines the slot goes with the colour: slot 0 plays black and slot 1 white.
    EXPECT_EQ(second->slot, 1);
    EXPECT_EQ(second->player, 1);
}

TEST(GameCore, AFinishedEngineGameNeitherPausesNorResumes) {
    GameCore core(against(0, Mode::Engines));
    startEngines(core);
    const long id = expectTask(core, Kind::Move);
    TaskOutcome failed;
    failed.failedSlot = 0;
    failed.failure    = "crashed";
    ASSERT_TRUE(core.report(id, failed));
    ASSERT_TRUE(core.game().over);
    // Both directions are tried, since resuming a finished game has to be refused just as pausing
    // it is.
    for (const bool paused : {true, false}) {
        const auto refusal = core.setPaused(paused);
        ASSERT_TRUE(refusal) << paused;
        EXPECT_EQ(refusal->reason, Refused::GameOver) << paused;
    }
    EXPECT_FALSE(core.paused());
}

// The ninth entry is the person's, so the game ends before the engine is asked for a reply and the
// core is left idle.
GameCore blackWon() {
    // Black (the person) makes five in row 10 with the ninth move.
    return humanGame(
        {{5, 10}, {5, 11}, {6, 10}, {6, 11}, {7, 10}, {7, 11}, {8, 10}, {8, 12}, {9, 10}});
}

// Takes the core by value, so the caller's game stays as it was. It needs a Move task waiting: an
// odd number of moves in a human game, or engines that are running.
GameCore engineFailed(GameCore core) {
    const long id = expectTask(core, Kind::Move);
    TaskOutcome failed;
    failed.failedSlot = 0;
    failed.failure    = "crashed";
    EXPECT_TRUE(core.report(id, failed));
    return core;
}

// What the page offers, the page no longer deciding it: a stone on the
// position on view, and each button.
TEST(GameCore, WhatThePersonMayDoInEachSituation) {
    // Two engines after black's first move, with white's Move task waiting but not taken.
    GameCore engines(against(0, Mode::Engines));
    startEngines(engines);
    engineMoves(engines, 10, 10);
    GameCore paused = engines;
    // No move is out at this point, so the pause takes hold at once and the paused game is idle:
    // review and hint are open to it below.
    EXPECT_FALSE(paused.setPaused(true));
    GameCore free(against(0, Mode::Free));
    startEngines(free);
    EXPECT_FALSE(free.move(10, 10));
    EXPECT_FALSE(free.move(11, 11));
    GameCore white(against(1));
    startEngines(white);
    engineMoves(white, 10, 10);
    EXPECT_FALSE(white.move(11, 11));
    engineMoves(white, 12, 12);
    GameCore reviewing = humanGame({{10, 10}, {11, 11}});
    EXPECT_FALSE(reviewing.review());

    using Answer      = std::optional<Refused>;
    // Cuts a refusal down to its reason, so that the tables can hold a reason or {} for allowed.
    const auto answer = [](const std::optional<Refusal>& refusal) {
        return refusal ? Answer(refusal->reason) : std::nullopt;
    };
    const struct {
        const char* name;
        GameCore core;
        // The number of moves on the board the person is looking at, which may be an earlier
        // position than the game's last.
        size_t at;
        Answer move;
    } stones[] = {
        {"mid game, the person to move", humanGame({{10, 10}, {11, 11}}), 2, {}},
        {"mid game, the engine's move", humanGame({{10, 10}, {11, 11}}), 1, Refused::NotYourTurn},
        {"mid game, the empty board", humanGame({{10, 10}, {11, 11}}), 0, {}},
        {"white, white's move", white, 1, {}},
        {"the engine thinks", humanGame({{10, 10}}), 1, Refused::Busy},
        {"reviewing", reviewing, 2, Refused::Reviewing},
        {"engines", engines, 0, Refused::EnginesPlay},
        {"black won, the end", blackWon(), 9, Refused::GameOver},
        {"black won, the empty board", blackWon(), 0, {}},
        {"a free board, white's move", free, 1, {}},
        {"the engine failed, an earlier position",
         engineFailed(humanGame({{10, 10}, {11, 11}, {10, 11}})), 0, Refused::EngineFailed},
    };
    for (const auto& c : stones) EXPECT_EQ(answer(c.core.mayMove(c.at)), c.move) << c.name;

    const struct {
        const char* name;
        GameCore core;
        // The expected answer for each button, {} where it may be pressed. Where several reasons
        // would fit, the table fixes which one is given: swap between two engines is Busy while
        // they run and NotAgainstEngine once they are paused.
        Answer undo, swap, pause, review, hint;
    } buttons[] = {
        {"mid game", humanGame({{10, 10}, {11, 11}}), {}, {}, Refused::NotEngineGame, {}, {}},
        {"a new game",
         humanGame({}),
         Refused::NothingToTakeBack,
         {},
         Refused::NotEngineGame,
         Refused::NoMoves,
         {}},
        {"the engine thinks", humanGame({{10, 10}}), Refused::Busy, Refused::Busy,
         Refused::NotEngineGame, Refused::Busy, Refused::Busy},
        {"reviewing", reviewing, Refused::Reviewing, Refused::Reviewing, Refused::NotEngineGame,
         Refused::Reviewing, Refused::Reviewing},
        // Swap at the end starts a new game, the colours changed.
        {"black won", blackWon(), {}, {}, Refused::NotEngineGame, {}, Refused::GameOver},
        {"engines running",
         engines,
         Refused::EnginesPlay,
         Refused::Busy,
         {},
         Refused::PauseFirst,
         Refused::PauseFirst},
        {"engines paused", paused, Refused::EnginesPlay, Refused::NotAgainstEngine, {}, {}, {}},
        {"a free board", free, {}, Refused::NotAgainstEngine, Refused::NotEngineGame, {}, {}},
        // The failed engine takes nothing back.
        {"the engine failed",
         engineFailed(humanGame({{10, 10}, {11, 11}, {10, 11}})),
         Refused::EngineFailed,
         {},
         Refused::NotEngineGame,
         {},
         Refused::EngineFailed},
    };
    for (const auto& c : buttons) {
        const GameCore& core = c.core;
        EXPECT_EQ(answer(core.mayUndo()), c.undo) << c.name;
        EXPECT_EQ(answer(core.maySwap()), c.swap) << c.name;
        // The pause button is a toggle, so it asks about the state it would change to: resuming
        // when paused, pausing otherwise.
        EXPECT_EQ(answer(core.mayPause(!core.paused())), c.pause) << c.name;
        EXPECT_EQ(answer(core.mayReview()), c.review) << c.name;
        EXPECT_EQ(answer(core.mayHint()), c.hint) << c.name;
    }
    // A finished game still takes a hint about an earlier position.
    EXPECT_FALSE(blackWon().mayHint(1));
}

// What the front ends ask before offering a request is what the request
// then answers, in every kind of situation.
TEST(GameCore, EachRequestIsAllowedExactlyWhenItIsTaken) {
    // Left with its Start task waiting, to cover requests made before any engine has answered.
    GameCore starting(against(0));
    GameCore engines(against(0, Mode::Engines));
    startEngines(engines);
    GameCore paused = engines;
    EXPECT_FALSE(paused.setPaused(true));
    GameCore reviewing = humanGame({{10, 10}, {11, 11}});
    EXPECT_FALSE(reviewing.review());
    GameCore free(against(0, Mode::Free));
    startEngines(free);
    GameCore white(against(1));
    startEngines(white);
    engineMoves(white, 10, 10);
    const struct {
        const char* name;
        // Held by value, as the situations share their sources: `engines` appears as it is and
        // also as the base of the failed game.
        GameCore core;
    } situations[] = {
        {"starting", starting},
        {"a new game", humanGame({})},
        {"mid game", humanGame({{10, 10}, {11, 11}})},
        {"the engine thinks", humanGame({{10, 10}})},
        {"white, before any own stone", white},
        {"the engine failed", engineFailed(humanGame({{10, 10}, {11, 11}, {10, 11}}))},
        {"black won", blackWon()},
        {"engines running", engines},
        {"engines paused", paused},
        {"engines, one failed", engineFailed(engines)},
        {"reviewing", reviewing},
        {"a free board", free},
    };
    using Ask  = std::function<std::optional<Refusal>(const GameCore&)>;
    using Take = std::function<std::optional<Refusal>(GameCore&)>;
    const struct {
        const char* name;
        // Asking gets a const core and so works on what it cannot modify; taking gets a mutable
        // one, since an accepted request changes the game. The requests place their stone on 0,0,
        // which is free in every situation, because mayMove is not told the cell and could not
        // foresee that it is taken.
        Ask ask;
        Take take;
    } requests[] = {
        {"move", [](const GameCore& c) { return c.mayMove(); },
         [](GameCore& c) { return c.move(0, 0); }},
        {"move at 0", [](const GameCore& c) { return c.mayMove(0); },
         [](GameCore& c) { return c.move(0, 0, 0); }},
        {"move at 1", [](const GameCore& c) { return c.mayMove(1); },
         [](GameCore& c) { return c.move(0, 0, 1); }},
        {"undo", [](const GameCore& c) { return c.mayUndo(); },
         [](GameCore& c) { return c.undo(); }},
        {"swap", [](const GameCore& c) { return c.maySwap(); },
         [](GameCore& c) { return c.swap(); }},
        {"pause", [](const GameCore& c) { return c.mayPause(true); },
         [](GameCore& c) { return c.setPaused(true); }},
        {"resume", [](const GameCore& c) { return c.mayPause(false); },
         [](GameCore& c) { return c.setPaused(false); }},
        {"review", [](const GameCore& c) { return c.mayReview(); },
         [](GameCore& c) { return c.review(); }},
        {"cancel review", [](const GameCore& c) { return c.mayCancelReview(); },
         [](GameCore& c) { return c.cancelReview(); }},
        {"hint", [](const GameCore& c) { return c.mayHint(); },
         [](GameCore& c) { return c.hint(); }},
        {"hint at 0", [](const GameCore& c) { return c.mayHint(0); },
         [](GameCore& c) { return c.hint(0); }},
    };
    for (const auto& situation : situations)
        for (const auto& request : requests) {
            // Each of the twelve situations meets each of the eleven requests on its own copy,
            // because a request that is taken would change what the following ones are told.
            GameCore core          = situation.core;
            // The question has to come first: after the request the core may be busy with it and
            // would answer about another situation.
            const auto asked       = request.ask(core);
            const auto refusal     = request.take(core);
            const std::string what = std::string(situation.name) + ", " + request.name;
            // Both must agree on whether there is a refusal before either is read. When both are
            // empty the request was allowed and taken, and there is nothing more to compare.
            ASSERT_EQ(asked.has_value(), refusal.has_value()) << what;
            if (!asked) continue;
            EXPECT_EQ(asked->reason, refusal->reason) << what;
            EXPECT_EQ(asked->message, refusal->message) << what;
        }
}

// First a review that runs to its end and is dropped by the next move, then one cancelled while
// its task is out.
TEST(GameCore, AReviewRunsAloneAndIsDroppedByAChange) {
    GameCore core = humanGame({{10, 10}, {11, 11}});
    EXPECT_FALSE(core.review());
    EXPECT_EQ(core.move(0, 0)->reason, Refused::Reviewing);
    const long id = expectTask(core, Kind::Review);
    core.reviewProgress(id, 1, 3);
    EXPECT_EQ(core.reviewDone(), 1u);
    Review review;
    review.engine = "Fake 1";
    // Two reviewed moves with their marks left at the default, hence "no move marked" in the note.
    review.moves.resize(2);
    TaskOutcome done;
    done.review = review;
    EXPECT_TRUE(core.report(id, done));
    EXPECT_FALSE(core.reviewing());
    ASSERT_TRUE(core.reviewResult());
    EXPECT_EQ(core.note(), "Reviewed 2 moves: no move marked.");
    EXPECT_FALSE(core.move(12, 12));
    EXPECT_FALSE(core.reviewResult());

    GameCore cancelled = humanGame({{10, 10}, {11, 11}});
    EXPECT_EQ(cancelled.cancelReview()->reason, Refused::NoReview);
    EXPECT_FALSE(cancelled.review());
    // The task is handed out before the cancel, so the core has to wait for its report. shouldStop
    // turns true to tell the holder to give up.
    const long second = expectTask(cancelled, Kind::Review);
    EXPECT_FALSE(cancelled.shouldStop(second));
    EXPECT_FALSE(cancelled.cancelReview());
    EXPECT_TRUE(cancelled.shouldStop(second));
    // The task is still the one due, so its report is accepted, unlike one for a dropped task. The
    // outcome holds a complete review, yet it is thrown away because of the cancel.
    EXPECT_TRUE(cancelled.report(second, done));
    EXPECT_FALSE(cancelled.reviewResult());
    EXPECT_EQ(cancelled.note(), "The review was cancelled.");
}

// The other order: nobody has taken the Review task yet, so there is no report to wait for. The
// cancel withdraws the task and the core is idle straight away.
TEST(GameCore, AReviewCancelledBeforeItsTaskIsHandedOutEndsAtOnce) {
    GameCore core = humanGame({{10, 10}, {11, 11}});
    EXPECT_FALSE(core.review());
    EXPECT_FALSE(core.cancelReview());
    // No engine is started for a review whose outcome would be thrown away.
    EXPECT_FALSE(core.takeTask());
    EXPECT_FALSE(core.reviewing());
    EXPECT_FALSE(core.busy());
    EXPECT_FALSE(core.reviewResult());
    EXPECT_EQ(core.note(), "The review was cancelled.");
    // The first cancel already ended the review, so a second one finds none.
    const auto again = core.cancelReview();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->reason, Refused::NoReview);
    EXPECT_FALSE(core.move(12, 12));
}

// The outcome reviews three moves of a game that has two. The surplus has to be cut off before the
// review is kept, since the record writes one note for each move.
TEST(GameCore, AReviewKeepsOnlyTheMovesTheGameHas) {
    GameCore core = humanGame({{10, 10}, {11, 11}});
    EXPECT_FALSE(core.review());
    const long id = expectTask(core, Kind::Review);
    Review review;
    review.engine = "Fake 1";
    review.moves.resize(3);
    for (size_t i = 0; i < review.moves.size(); ++i) review.moves[i].number = int(i) + 1;
    review.moves[2].played = {5, 5, 0};
    // The position after the last reviewed move. That move is the third, which is cut off, so this
    // must go with it.
    review.after           = PositionView{};
    TaskOutcome done;
    done.review = review;
    ASSERT_TRUE(core.report(id, done));
    ASSERT_TRUE(core.reviewResult());
    // A third reviewed move would be a comment on a move the record lacks.
    ASSERT_EQ(core.reviewResult()->moves.size(), 2u);
    EXPECT_FALSE(core.reviewResult()->after) << "the position after the third move";
    EXPECT_EQ(core.note(), "Reviewed 2 moves: no move marked.");
    EXPECT_EQ(core.record().notes.size(), 2u);
}

// With every number left at 0 the moves cannot be placed by number, so their order decides: the
// first reviewed move belongs to move 1 and the second to move 2.
TEST(GameCore, TheRecordCommentsOnEachReviewedMoveInItsPlace) {
    GameCore core = humanGame({{10, 10}, {11, 11}});
    EXPECT_FALSE(core.review());
    const long id = expectTask(core, Kind::Review);
    // Moves reviewed in order, numbered 0 as a shell that leaves them be.
    Review review;
    review.engine = "Fake 1";
    review.moves.resize(2);
    // The mark on the second move comes back as bad = 2 in the second note, which shows that the
    // comment landed on the right move.
    review.moves[1].mark = Mark::Blunder;
    TaskOutcome done;
    done.review = review;
    ASSERT_TRUE(core.report(id, done));
    const GameRecord record = core.record();
    ASSERT_EQ(record.notes.size(), 2u);
    EXPECT_NE(record.notes[0].comment, "") << "the first move's comment";
    EXPECT_EQ(record.notes[1].bad, 2);
}

// An engine reports a score from its own side, while the game keeps scores from black's, so
// white's are negated. Depth and score are read from the "pv" lines; other text is kept as a line
// without a depth.
TEST(GameCore, SearchLinesGiveTheMoveItsScoreFromBlacksSide) {
    GameCore core(against(0));
    startEngines(core);
    EXPECT_FALSE(core.move(10, 10));
    const long id = expectTask(core, Kind::Move);
    core.engineSaid(id, "pv level 5, best 120, time 30");
    core.engineSaid(id, "thinking");
    // A search with no move to weigh says nothing of the game.
    core.engineSaid(id, "pv level 6, best -1310720, time 40");
    // All three lines are kept for showing, though the last one does not count as a score: the
    // move below is still rated by depth 5.
    ASSERT_EQ(core.searchLines().size(), 3u);
    EXPECT_EQ(core.searchLines()[1].text, "thinking");
    EXPECT_FALSE(core.searchLines()[1].depth);
    TaskOutcome moved;
    moved.move = {11, 11};
    EXPECT_TRUE(core.report(id, moved));
    // One entry for each move. The person's move at index 0 has none, because no engine searched
    // for it.
    ASSERT_EQ(core.evaluations().size(), 2u);
    EXPECT_FALSE(core.evaluations()[0]);
    ASSERT_TRUE(core.evaluations()[1]);
    // White's +120 is black's -120.
    EXPECT_EQ(core.evaluations()[1]->score, -120);
    EXPECT_EQ(core.evaluations()[1]->depth, 5);
    EXPECT_FALSE(core.evaluations()[1]->before) << "depth 5 was the first";

    // The depth before the last is kept for the mean of the two.
    EXPECT_FALSE(core.move(12, 12));
    const long next = expectTask(core, Kind::Move);
    for (const char* line : {"pv level 7, best 300, time 30", "pv level 8, best -100, time 60"})
        core.engineSaid(next, line);
    moved.move = {13, 13};
    EXPECT_TRUE(core.report(next, moved));
    // Index 3 is the fourth move, the engine's second. White's 300 and then -100 become -300 for
    // the depth before and 100 for the last.
    ASSERT_TRUE(core.evaluations()[3]);
    EXPECT_EQ(core.evaluations()[3]->score, 100);
    EXPECT_EQ(core.evaluations()[3]->before, -300);
}

// "white at 3", "hint black at 2", "none": the search the lines are of.
std::string searchedName(const GameCore& core) {
    // The last phrase marks lines that are shown with no position to read them by. No step expects
    // it, so a core in that state fails the test.
    const auto& searched = core.searchedPosition();
    if (!searched) return core.searchLines().empty() ? "none" : "lines of no search";
    return std::string(searched->hint ? "hint " : "") + ColourName[searched->player] + " at " +
           std::to_string(searched->at);
}

// The page reads the depth lines from the side and position named here: a
// hint's are the person's side at the hinted position, and lines whose
// position or move is taken back are gone with it.
// A move's score, and a search's while it runs, as every reader shows it:
// the mean of its last two finished depths, which lean opposite ways.
TEST(GameCore, ASearchScoresTheMeanOfItsLastTwoDepths) {
    // One reported line of a search, repeated or out of the ordinary as the case needs.
    struct Depth {
        int depth, score; // black's side: black's engine searches
    };
    const struct {
        const char* what;
        std::vector<Depth> depths;
        // What is read from the lines: the last depth and the mean of the last two scores. For 80,
        // -20 and 100 the 80 is dropped, and (-20 + 100) / 2 = 40 at depth 5.
        std::optional<std::pair<int, int>> read; // depth, score
    } cases[] = {
        {"no depth yet", {}, std::nullopt},
        {"one depth", {{3, 80}}, std::pair(3, 80)},
        {"the last two", {{3, 80}, {4, -20}, {5, 100}}, std::pair(5, 40)},
        // A depth reported twice counts once, with its last score.
        {"a depth twice", {{4, 10}, {5, 0}, {5, 60}}, std::pair(5, 35)},
        // A decided last depth stands alone: a forced result found is no swing of parity.
        {"decided last", {{4, 300}, {5, DecisiveScore}}, std::pair(5, DecisiveScore)},
        {"decided before", {{4, -DecisiveScore}, {5, 50}}, std::pair(5, 50)},
    };
    for (const auto& c : cases) {
        // Engines mode lets an engine play black and search first, so the reported scores are from
        // black's side already and no sign changes.
        GameCore core(against(0, Mode::Engines));
        startEngines(core);
        const long id = expectTask(core, Kind::Move);
        for (const Depth& d : c.depths)
            core.engineSaid(id, "pv level " + std::to_string(d.depth) + ", best " +
                                    std::to_string(d.score) + ", time 5");
        // Read while the task is still out, as the score of a running search.
        const auto read = core.searchScore();
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.what;
        // Without a finished depth there is no score, so nothing is left to compare after the move
        // either.
        if (!read) continue;
        EXPECT_EQ(std::pair(read->depths.second, *read->score), *c.read) << c.what;
        // The move it chooses keeps that score, for a page that did not watch.
        TaskOutcome moved;
        moved.move = {10, 10};
        ASSERT_TRUE(core.report(id, moved));
        // The position after move 1, the move just reported. It must read exactly as the running
        // search did, so the last two depths have to outlive the search.
        const auto kept = core.scoreAfter(1);
        ASSERT_TRUE(kept) << c.what;
        EXPECT_EQ(std::pair(kept->depths.second, *kept->score), *c.read) << c.what;
    }
}

// The server keeps a move's last depth and the one before it: they read as
// the search did.
TEST(GameCore, AMovesKeptDepthsReadAsItsSearch) {
    const struct {
        // Depth, last score and the score of the depth before, if there was one. {8, 20, 100}
        // reads as (20 + 100) / 2 = 60, while a missing earlier score or a decisive last one
        // leaves the last score alone.
        Evaluation evaluation;
        int score;
    } cases[] = {
        {{8, 20, 100}, 60},
        {{9, -10, 50}, 20},
        {{9, -10, std::nullopt}, -10},
        {{9, -DecisiveScore, 50}, -DecisiveScore},
    };
    for (const auto& c : cases) {
        const ReadScore read = readEvaluation(c.evaluation);
        EXPECT_EQ(read.score, c.score) << c.evaluation.depth << " " << c.evaluation.score;
        EXPECT_EQ(read.depths.second, c.evaluation.depth);
    }
}

// One game runs through all the steps, each starting where the one before ended, so their order
// matters. The lines stay with the last search until a new one begins or its position or move goes
// away.
TEST(GameCore, TheSearchLinesNameThePositionTheyWeigh) {
    GameCore core         = humanGame({});
    // The id of the task taken last, shared by takeSearch, which sets it, and answer, which
    // reports under it.
    long running          = -1;
    const auto takeSearch = [&](Kind kind) {
        running = expectTask(core, kind);
        core.engineSaid(running, "pv level 4, best 212, time 10");
    };
    const auto answer = [&](int x, int y) {
        TaskOutcome outcome;
        outcome.move = {x, y};
        ASSERT_TRUE(core.report(running, outcome));
    };
    // Each undo here follows an engine's reply, so it removes two moves and needs two take-back
    // reports.
    const auto undone = [&](int takeBacks) {
        ASSERT_FALSE(core.undo());
        for (int i = 0; i < takeBacks; ++i) tookBack(core);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* searched;
    };
    const Step steps[] = {
        {"the person's first move", [&] { ASSERT_FALSE(core.move(10, 10)); }, "none"},
        {"the engine thinks", [&] { takeSearch(Kind::Move); }, "white at 1"},
        {"the engine has answered", [&] { answer(11, 11); }, "white at 1"},
        {"the person has moved, the engine not begun", [&] { ASSERT_FALSE(core.move(10, 11)); },
         "white at 1"},
        {"the engine thinks again", [&] { takeSearch(Kind::Move); }, "white at 3"},
        {"and answers", [&] { answer(12, 12); }, "white at 3"},
        {"a hint for black at move 3",
         [&] {
             // Position 2 has black to move, hence "hint black at 2", though the game itself
             // stands at four moves.
             ASSERT_FALSE(core.hint(2));
             takeSearch(Kind::Hint);
         },
         "hint black at 2"},
        {"the hint found", [&] { answer(9, 9); }, "hint black at 2"},
        {"a move drops the hint and its lines", [&] { ASSERT_FALSE(core.move(0, 0)); }, "none"},
        {"the engine answers it",
         [&] {
             takeSearch(Kind::Move);
             answer(1, 1);
         },
         "white at 5"},
        {"undone: its move is gone", [&] { undone(2); }, "none"},
        {"undone to move 2", [&] { undone(2); }, "none"},
        {"undone to the empty board", [&] { undone(2); }, "none"},
        {"a hint on the empty board",
         [&] {
             ASSERT_FALSE(core.hint());
             takeSearch(Kind::Hint);
             answer(9, 9);
         },
         "hint black at 0"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(searchedName(core), step.searched) << step.what;
    }
    // Three exchanges make six moves and three undos of two take them all back. The hints in
    // between added none.
    EXPECT_EQ(core.movesPlayed(), 0u);
}

// Free mode has no engine to wait for: one undo removes one stone of either colour, and playing on
// from an earlier position happens within the request, with no TakeBack task.
TEST(GameCore, AFreeBoardTakesMovesAndUndoWithoutEngines) {
    GameSetup setup;
    setup.mode = Mode::Free;
    GameCore core(setup);
    // Even here the game begins with a Start task, which can be reported without any names; the
    // players are then called by their colours.
    const long id = expectTask(core, Kind::Start);
    EXPECT_TRUE(core.report(id, TaskOutcome{}));
    EXPECT_EQ(core.game().names[0], "Black");
    EXPECT_FALSE(core.move(10, 10));
    EXPECT_FALSE(core.move(11, 11));
    // Played on the board after move 1, so it replaces 11,11 and the count stays at 2.
    EXPECT_FALSE(core.move(12, 12, 1));
    EXPECT_EQ(core.movesPlayed(), 2u);
    EXPECT_FALSE(core.undo());
    EXPECT_EQ(core.note(), "Took back M12."); // played on from move 1
    EXPECT_FALSE(core.undo());
    EXPECT_EQ(core.note(), "Took back K10.");
    EXPECT_EQ(core.undo()->reason, Refused::NothingToTakeBack);
    EXPECT_FALSE(core.busy());
    EXPECT_EQ(core.swap()->reason, Refused::NotAgainstEngine);
}

// A hint is a search beside the game: it runs on an earlier position, leaves the moves alone and
// is dropped with the next move. A game with four moves has positions 0 to 4, so 5 is refused.
TEST(GameCore, AHintWeighsThePositionAskedAboutUntilTheGameChanges) {
    GameCore core = humanGame({{10, 10}, {11, 11}, {10, 11}, {12, 12}});
    EXPECT_EQ(core.hint(5)->reason, Refused::NoSuchPosition);
    EXPECT_FALSE(core.hint(2));
    EXPECT_EQ(core.move(0, 0)->reason, Refused::Busy);
    const auto task = core.takeTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(int(task->kind), int(Kind::Hint));
    // The task brings the position to be searched, cut to the two moves asked about and not the
    // game's four.
    EXPECT_EQ(task->referee.moves().size(), 2u);
    EXPECT_EQ(task->player, 0);
    EXPECT_EQ(task->slot, 0);
    core.engineSaid(task->id, "pv level 4, best 50, time 10");
    TaskOutcome found;
    found.move = {9, 9};
    EXPECT_TRUE(core.report(task->id, found));
    ASSERT_TRUE(core.hintResult());
    EXPECT_FALSE(core.hintResult()->running);
    EXPECT_EQ(core.hintResult()->at, 2u);
    EXPECT_EQ(core.hintResult()->best, std::make_pair(9, 9));
    ASSERT_TRUE(core.hintResult()->evaluation);
    // The engine plays white in this game, but the hint is searched for black, so its score of 50
    // is kept without a change of sign.
    EXPECT_EQ(core.hintResult()->evaluation->score, 50); // black to move there
    EXPECT_EQ(core.note(), "");
    EXPECT_EQ(core.movesPlayed(), 4u);
    EXPECT_FALSE(core.busy());
    EXPECT_FALSE(core.move(0, 0));
    EXPECT_FALSE(core.hintResult());

    GameSetup free;
    free.mode = Mode::Free;
    GameCore board(free);
    ASSERT_TRUE(board.report(expectTask(board, Kind::Start), TaskOutcome{}));
    EXPECT_FALSE(board.move(10, 10));
    EXPECT_FALSE(board.hint());
    const auto freeTask = board.takeTask();
    ASSERT_TRUE(freeTask);
    EXPECT_EQ(int(freeTask->kind), int(Kind::Hint));
    EXPECT_EQ(freeTask->player, 1);
    TaskOutcome failed;
    // No slot is named as failed. A failed hint ends up in the note and leaves the game open and
    // idle, where a failed move would forfeit it.
    failed.failure = "crashed (signal 9)";
    EXPECT_TRUE(board.report(freeTask->id, failed));
    EXPECT_EQ(board.note(), "No hint: the engine crashed (signal 9).");
    EXPECT_FALSE(board.busy());

    GameCore engines(against(0, Mode::Engines));
    startEngines(engines);
    EXPECT_EQ(engines.hint()->reason, Refused::PauseFirst);
}

// Every kind of task carries the game's settings whole, the margin with
// the rule and the thinking time, as the person last changed them; a new
// game keeps them and a loaded one takes its record's rule.
TEST(GameCore, EveryTaskCarriesTheGamesSettings) {
    GameSetup setup = against(0);
    // In the order of rule, thinking time and margin, the times in milliseconds. All three differ
    // from each other, so a mixed-up field shows.
    setup.settings  = {1, 700, 250};
    GameCore core(setup);
    // Takes the next task, compares its settings and reports it so that the next step can begin. A
    // Move needs a cell that is free and a Review needs a review; the other kinds pass with the
    // plain outcome.
    const auto carries = [&](Kind kind, const Settings& settings, const char* when) {
        const auto task = core.takeTask();
        ASSERT_TRUE(task) << when;
        EXPECT_EQ(int(task->kind), int(kind)) << when;
        EXPECT_TRUE(task->settings == settings)
            << when << ": rule " << task->settings.rule << ", " << task->settings.thinkingMs
            << " ms, margin " << task->settings.marginMs << " ms";
        TaskOutcome outcome;
        if (kind == Kind::Move) outcome.move = {11, 11};
        if (kind == Kind::Review) outcome.review = Review{};
        ASSERT_TRUE(core.report(task->id, outcome)) << when;
    };
    carries(Kind::Start, {1, 700, 250}, "start");
    // Changed after the Start task was reported, so the later tasks must read the settings anew:
    // 300 in place of 700, with rule and margin kept.
    core.setThinkingTime(300);
    const Settings changed{1, 300, 250};
    ASSERT_FALSE(core.move(10, 10));
    carries(Kind::Move, changed, "move");
    ASSERT_FALSE(core.hint());
    carries(Kind::Hint, changed, "hint");
    ASSERT_FALSE(core.review());
    carries(Kind::Review, changed, "review");
    ASSERT_FALSE(core.undo());
    // Two tasks for one undo, the engine's reply and then the person's stone; both are checked.
    carries(Kind::TakeBack, changed, "take-back");
    carries(Kind::TakeBack, changed, "take-back");
    ASSERT_FALSE(core.swap());
    carries(Kind::Start, changed, "new game");
    GameRecord record;
    record.moves = {{10, 10, 0}};
    // The record leaves its rule at the default, 0, which replaces the setup's 1. The thinking
    // time and margin still come from the setup.
    core.load(core.setup(), record);
    carries(Kind::Start, {0, 300, 250}, "loaded game");
}

// An unusable cell from a hint search is explained in the note, but unlike a bad move in the game
// it is no forfeit. The hint's result stays, with no best cell in it.
TEST(GameCore, AHintOnACellThatIsNotFreeIsNoHint) {
    struct Case {
        const char* name;
        std::pair<int, int> best;
        const char* note;
    };
    const Case cases[] = {
        {"taken", {10, 10}, "No hint: Fake 1 played 10,10, a cell already taken."},
        {"off the board", {20, 3}, "No hint: Fake 1 played 20,3, off the board."},
    };
    for (const Case& c : cases) {
        GameCore core = humanGame({{10, 10}, {11, 11}});
        EXPECT_FALSE(core.hint()) << c.name;
        const long id = expectTask(core, Kind::Hint);
        TaskOutcome found;
        found.move = c.best;
        EXPECT_TRUE(core.report(id, found)) << c.name;
        ASSERT_TRUE(core.hintResult()) << c.name;
        EXPECT_FALSE(core.hintResult()->best) << c.name;
        EXPECT_EQ(core.note(), c.note) << c.name;
        EXPECT_FALSE(core.busy()) << c.name;
    }
}

// Comments that came with a loaded record stay with their moves through undo and new moves, and a
// review made later writes its own.
TEST(GameCore, TheRecordKeepsTheReviewOrTheLoadedComments) {
    GameRecord loaded;
    loaded.black = "Ann";
    loaded.white = "Bo";
    loaded.moves = {{10, 10, 0}, {11, 11, 1}, {10, 11, 0}};
    loaded.notes = {{"opening", 0}, {"too slow", 1}, {"", 0}};
    GameSetup free;
    free.mode = Mode::Free;
    GameCore core(free);
    core.load(free, loaded);
    // Read before the Start task is reported: the names and notes of the loaded game are there at
    // once.
    GameRecord record = core.record();
    EXPECT_EQ(record.black, "Ann");
    EXPECT_EQ(record.white, "Bo");
    ASSERT_EQ(record.notes.size(), 3u);
    EXPECT_EQ(record.notes[1].comment, "too slow");
    EXPECT_EQ(record.notes[1].bad, 1);
    ASSERT_TRUE(core.report(expectTask(core, Kind::Start), TaskOutcome{}));
    EXPECT_FALSE(core.undo());
    EXPECT_FALSE(core.undo());
    // Two undos leave move 1, and this stone becomes the new move 2. "opening" stays with move 1,
    // while "too slow" belonged to the old move 2 and must not pass to the new one.
    EXPECT_FALSE(core.move(5, 5));
    record = core.record();
    ASSERT_EQ(record.notes.size(), 2u);
    EXPECT_EQ(record.notes[0].comment, "opening");
    EXPECT_EQ(record.notes[1].comment, "");

    EXPECT_FALSE(core.review());
    const long id = expectTask(core, Kind::Review);
    Review review;
    review.engine = "Fake 1";
    review.moves.resize(2);
    // Here the reviewed moves carry their numbers, 1 and 2, in contrast to the test that leaves
    // them at 0.
    review.moves[1].number = 2;
    review.moves[1].mark   = Mark::Blunder;
    review.moves[0].number = 1;
    TaskOutcome done;
    done.review = review;
    ASSERT_TRUE(core.report(id, done));
    record = core.record();
    ASSERT_EQ(record.notes.size(), 2u);
    EXPECT_EQ(record.notes[1].bad, 2);
    EXPECT_NE(record.notes[1].comment.find("Blunder"), std::string::npos)
        << record.notes[1].comment;
    // The comment on the whole record names the engine that reviewed, apart from the notes on
    // single moves.
    EXPECT_NE(record.comment.find("Reviewed by Fake 1"), std::string::npos) << record.comment;
}

} // namespace
} // namespace vorlane::manager
