/*
 * Plays one game between two engines by giving runTasks three callbacks: one picks the next task,
 * one judges its outcome, one prints it. They share the core's game and the cannotStart flag,
 * which is read again after the loop to choose the exit status.
 */
#include "terminal/self_play.h"

#include <cstdio>

#include "manager/cell_name.h"
#include "manager/depth_line.h"
#include "manager/game.h"
#include "manager/game_core.h"
#include "manager/game_engines.h"
#include "manager/task_loop.h"
#include "terminal/board_view.h"
#include "terminal/interrupt.h"
#include "terminal/keep_game.h"

namespace vorlane::terminal {

namespace {

// Every rule but 0 is worded as rule 1.
std::string ruleText(int rule) {
    return rule == 0 ? "rule 0 (five or more win)" : "rule 1 (exactly five win)";
}

} // namespace

int selfPlay(const Options& options) {
    GameSetup setup;
    setup.mode     = Mode::Engines;
    setup.settings = options.settings;
    GameCore core(setup);
    GameEngines engines(options.engine, interrupted);
    // A reference, not a copy: the callbacks and the code after the loop see the game as it stands
    // by then.
    const Game& game = core.game();
    bool cannotStart = false;
    TaskShell shell;
    // The start runs whatever happens; the moves until the game ends or Ctrl-C.
    shell.next = [&]() -> std::optional<EngineTask> {
        if (!core.starting() && (game.over || interrupted())) return std::nullopt;
        return core.takeTask();
    };
    // A Ctrl-C during the start is not counted as a failure to start, so it ends in 130, not 1. A
    // failed move does not return false here; only an interrupt does.
    shell.ran = [&](const EngineTask& task, const TaskOutcome& outcome) {
        if (task.kind != EngineTask::Kind::Start) return !interrupted();
        // Named by their ABOUT replies, before a failure to start is told.
        cannotStart = !engines.engine(0) && !interrupted();
        if (cannotStart) std::fprintf(stderr, "vorlane-play: %s\n", outcome.failure.c_str());
        return !cannotStart;
    };
    shell.reported = [&](const EngineTask& task, const TaskOutcome& outcome, bool) {
        if (task.kind == EngineTask::Kind::Start) {
            std::printf("%s (black, X) against %s (white, O), %s, %d ms thinking a move\n",
                        game.names[0].c_str(), game.names[1].c_str(), ruleText(game.rule).c_str(),
                        options.settings.thinkingMs);
            return;
        }
        // Without a move there is nothing to print, and the next line dereferences it.
        if (!outcome.move) return;
        const auto [x, y]       = *outcome.move;
        const auto& lines       = core.searchLines();
        const std::string depth = lines.empty() ? "" : lines.back().text;
        std::printf("\nMove %zu: %s %s (%d,%d) after %.0f ms%s%s\n", core.movesPlayed(),
                    ColourName[task.player], cellName(x, y).c_str(), x, y,
                    engines.engine(task.slot)->replyMs(), depth.empty() ? "" : "; ", depth.c_str());
        std::fputs(boardText(game.referee, game.win, options.colour).c_str(), stdout);
        // Shows each board at once even when standard output is a pipe, which is buffered in
        // blocks.
        std::fflush(stdout);
    };
    runTasks(core, engines, shell);
    // Comes before the interrupt test, so a Ctrl-C after a failed start still returns 1 and keeps
    // no game.
    if (cannotStart) return 1;
    if (interrupted()) {
        std::puts("Interrupted.");
        const std::string saved = keepGame(game, options.save);
        if (!saved.empty()) std::printf("Left unfinished. %s\n", saved.c_str());
        std::fflush(stdout);
        return 130;
    }
    std::puts(game.ending.c_str());
    const bool failed = game.forfeited();
    // A forfeited game goes to keepGame even with no save path; one played out does only when a
    // path was given.
    if (failed || !options.save.empty()) {
        const std::string saved = keepGame(game, options.save);
        if (!saved.empty()) std::puts(saved.c_str());
    }
    std::puts(game.resultLine().c_str());
    std::fflush(stdout);
    return failed ? 1 : 0;
}

} // namespace vorlane::terminal
