/*
 * Plays out one game on the referee's board and keeps its verdict beside it. Each stone is judged
 * as it is placed, and the result text written then is what the queries and the record read later.
 * Clearing and taking back both end in reopen, so no verdict outlives the position it was given
 * for.
 */
#include "manager/game.h"

#include "manager/cell_name.h"

namespace vorlane::manager {

void Game::clear() {
    referee.clear();
    reopen();
}

void Game::reopen() {
    over     = false;
    overline = false;
    win.reset();
    result.clear();
    ending.clear();
}

void Game::play(int x, int y) {
    const int player = referee.toMove();
    referee.place(x, y, player);
    win                = referee.winningRun(rule);
    const auto longRun = referee.winningRun(0);
    // Rule 0 is asked as well, to find a run the game's rule rejects: six in a row with no win
    // sets this.
    overline           = !win && longRun && longRun->length > 5;
    if (win) {
        over          = true;
        result        = player == 0 ? "B+" : "W+";
        const int end = win->length - 1;
        ending        = player == 0 ? "Black" : "White";
        ending += " has " + std::to_string(win->length) + " in a row, ";
        ending += cellName(win->x, win->y) + " to ";
        // The last cell lies length - 1 steps on: five from x = 3 with dx = 1 end at 7.
        ending += cellName(win->x + end * win->dx, win->y + end * win->dy) + ".";
    } else if (referee.full()) {
        over   = true;
        result = "Draw";
        ending = "The board is full.";
    }
}

void Game::takeBack() {
    referee.takeBack();
    reopen();
}

void Game::forfeit(int player, const std::string& reason) {
    over   = true;
    result = player == 0 ? "W+F" : "B+F";
    ending = std::string(player == 0 ? "Black" : "White") + " (" + names[player] +
             ") failed: " + reason + ".";
}

std::string Game::resultLine() const {
    if (result.empty()) return "Result: none";
    if (result == "Draw") return "Result: draw";
    return std::string("Result: ") + (result[0] == 'B' ? "black" : "white") + " wins";
}

GameRecord Game::record() const {
    return {names[0], names[1], rule, result, ending, referee.moves(), {}};
}

} // namespace vorlane::manager
