// The game core and its engines in the WASI build, where the engine runs in
// the module: a person's move and the engine's reply, a hint, undo, a
// review, and an engine game, each carried out as the browser's worker
// carries them out. Prints one line per step and "in-module game: ok" at
// the end; exits with status 1 at the first step that goes wrong.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "manager/game_core.h"
#include "manager/game_engines.h"
#include "manager/sgf.h"
#include "manager/task_loop.h"

namespace {

using namespace vorlane::manager;

void check(bool holds, const std::string& what) {
    if (holds) return;
    std::printf("FAILED: %s\n", what.c_str());
    std::exit(1);
}

// Carries out every task the game has, one after the other.
void runAllTasks(GameCore& core, GameEngines& engines) {
    TaskShell shell;
    shell.reported = [](const EngineTask&, const TaskOutcome&, bool taken) {
        check(taken, "a task's report was taken");
    };
    runTasks(core, engines, shell);
}

} // namespace

int main() {
    GameCore core({Mode::Human, 0, {0, 100}});
    GameEngines engines({}, nullptr);
    runAllTasks(core, engines);
    check(!core.game().over, "the engine started: " + core.game().ending);

    check(!core.move(9, 9), "the person's move is taken");
    runAllTasks(core, engines);
    check(core.movesPlayed() == 2, "the engine replied");
    const Stone reply = core.game().referee.moves().back();
    check(core.evaluations().back().has_value(), "the reply has a score");
    std::printf("engine replied %d,%d (%s)\n", reply.x, reply.y, core.game().names[1].c_str());

    check(!core.hint(), "a hint is taken");
    runAllTasks(core, engines);
    check(core.hintResult() && core.hintResult()->best.has_value(), "the hint has a move");
    std::printf("hint %d,%d\n", core.hintResult()->best->first, core.hintResult()->best->second);

    check(!core.undo(), "undo is taken");
    runAllTasks(core, engines);
    check(core.movesPlayed() == 0, "undo took both stones back");

    const SgfReading read = readSgf("(;GM[4]SZ[20];B[jj];W[kk];B[ji];W[ll];B[jh])");
    check(read.error.empty(), "the record is read: " + read.error);
    core.load(core.setup(), read.game);
    runAllTasks(core, engines);
    check(!core.review(), "a review is taken");
    runAllTasks(core, engines);
    check(core.reviewResult().has_value(), "the review has a result");
    std::printf("review: %zu positions\n", core.reviewResult()->moves.size());

    core.newGame({Mode::Engines, 0, {0, 100}});
    runAllTasks(core, engines);
    check(core.movesPlayed() >= 9, "the engines played a game out");
    std::printf("engine game: %zu moves, %s\n", core.movesPlayed(),
                core.game().over ? core.game().resultLine().c_str() : "not over");
    std::printf("in-module game: ok\n");
}
