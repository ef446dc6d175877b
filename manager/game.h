// Game: one game as vorlane-play runs it: the referee's board, the players'
// names, and how the game ended, with the lines shown for it and its SGF
// record.
#pragma once

#include <optional>
#include <string>

#include "manager/referee.h"
#include "manager/sgf.h"

namespace vorlane::manager {

inline constexpr const char* ColourName[2] = {"black", "white"};

struct Game {
    Referee referee;
    int rule             = 0;
    std::string names[2] = {"black", "white"};
    bool over            = false;
    std::optional<Run> win;
    std::string result;    // SGF result once over
    std::string ending;    // how it ended, one line
    bool overline = false; // the last move made six or more, which win nothing under rule 1

    // An empty board, not over.
    void clear();
    // Places a legal move of the player to move and judges it: a winning run
    // or a full board ends the game.
    void play(int x, int y);
    // Takes back the last move, which ends no game any more.
    void takeBack();
    // The player's engine failed: the other player wins by forfeit.
    void forfeit(int player, const std::string& reason);
    bool forfeited() const { return !result.empty() && result.back() == 'F'; }
    // "Result: black wins", "Result: white wins" or "Result: draw".
    std::string resultLine() const;
    GameRecord record() const;

  private:
    // Not over, no result.
    void reopen();
};

} // namespace vorlane::manager
