/*
 * Applies moves to the referee's board and keeps the outcome in step with it: a move may end the
 * game, a forfeit ends it without a move, and clearing or taking back opens it again. The outcome
 * is held as an SGF result code, from which the result line is worded and which the record carries
 * unchanged.
 */
#include "play/game.h"

#include <cstdio>
#include <ctime>

#include "play/board_view.h"

namespace vorlane::play {

void Game::clear() {
    referee.clear();
    reopen();
}

void Game::reopen() {
    over = false;
    win.reset();
    result.clear();
    ending.clear();
}

void Game::play(int x, int y) {
    const int player = referee.toMove();
    referee.place(x, y, player);
    // The run is looked for before the full board, so a winning stone on the last free cell counts
    // as a win and not as a draw.
    win = referee.winningRun(rule);
    if (win) {
        over          = true;
        result        = player == 0 ? "B+" : "W+";
        // The last stone is length - 1 steps from the first: five from x 3 with dx 1 end at 3 + 4
        // * 1 = 7.
        const int end = win->length - 1;
        ending        = player == 0 ? "Black" : "White";
        ending += " has " + std::to_string(win->length) + " in a row, ";
        ending += cellName(win->x, win->y) + " to ";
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
    // The letter names the winner, so it is the opposite of the player who failed; forfeited()
    // recognises the closing F.
    result = player == 0 ? "W+F" : "B+F";
    ending = std::string(player == 0 ? "Black" : "White") + " (" + names[player] +
             ") failed: " + reason + ".";
}

std::string Game::resultLine() const {
    if (result.empty()) return "Result: none";
    if (result == "Draw") return "Result: draw";
    // Empty and drawn results have returned above, so the first letter decides: "W+F" reads as
    // white wins.
    return std::string("Result: ") + (result[0] == 'B' ? "black" : "white") + " wins";
}

GameRecord Game::record() const {
    return {names[0], names[1], rule, result, ending, referee.moves()};
}

std::string depthText(std::string_view message) {
    int depth, score, ms;
    const std::string text(message);
    if (std::sscanf(text.c_str(), "pv level %d, best %d, time %d", &depth, &score, &ms) == 3)
        return "depth " + std::to_string(depth) + ", score " + std::to_string(score) + ", " +
               std::to_string(ms) + " ms";
    return text;
}

std::string failureFileName() {
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "vorlane-%Y%m%d-%H%M%S.sgf", std::localtime(&now));
    return name;
}

} // namespace vorlane::play
