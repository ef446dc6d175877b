#include "terminal/self_play.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "manager/board_view.h"
#include "manager/depth_line.h"
#include "manager/game.h"
#include "terminal/interrupt.h"

namespace vorlane::terminal {

namespace {

std::string ruleText(int rule) {
    return rule == 0 ? "rule 0 (five or more win)" : "rule 1 (exactly five win)";
}

} // namespace

int selfPlay(const Options& options) {
    std::unique_ptr<EnginePlayer> engines[2];
    try {
        for (auto& engine : engines)
            engine = std::make_unique<EnginePlayer>(options.engine, interrupted);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "vorlane-play: %s\n", error.what());
        return 1;
    }
    Game game;
    game.rule = options.settings.rule;
    // Named by their ABOUT replies, before a failure to start is told.
    for (int p = 0; p < 2 && !game.over; ++p) {
        const bool started = engines[p]->startGame(options.settings);
        for (int q = 0; q < 2; ++q) game.names[q] = engines[q]->name();
        if (!started) game.forfeit(p, engines[p]->failure());
    }
    std::printf("%s (black, X) against %s (white, O), %s, %d ms thinking a move\n",
                game.names[0].c_str(), game.names[1].c_str(), ruleText(game.rule).c_str(),
                options.settings.thinkingMs);
    while (!game.over && !interrupted()) {
        const int player = game.referee.toMove();
        std::string depth;
        const auto move = engines[player]->move(game.referee, player, [&](std::string_view m) {
            depth = depthText(m, game.names[player]);
        });
        if (interrupted()) break;
        if (!move) {
            game.forfeit(player, engines[player]->failure());
            break;
        }
        game.play(move->first, move->second);
        std::printf("\nMove %zu: %s %s (%d,%d) after %.0f ms%s%s\n", game.referee.moves().size(),
                    ColourName[player], cellName(move->first, move->second).c_str(), move->first,
                    move->second, engines[player]->replyMs(), depth.empty() ? "" : "; ",
                    depth.c_str());
        std::fputs(boardText(game.referee, game.win, options.colour).c_str(), stdout);
        std::fflush(stdout);
    }
    if (interrupted()) {
        std::puts("Interrupted.");
        const std::string saved = keepGame(game, options.save);
        if (!saved.empty()) std::printf("Left unfinished. %s\n", saved.c_str());
        std::fflush(stdout);
        return 130;
    }
    std::puts(game.ending.c_str());
    const bool failed = game.forfeited();
    if (failed || !options.save.empty()) {
        const std::string saved = keepGame(game, options.save);
        if (!saved.empty()) std::puts(saved.c_str());
    }
    std::puts(game.resultLine().c_str());
    std::fflush(stdout);
    return failed ? 1 : 0;
}

} // namespace vorlane::terminal
