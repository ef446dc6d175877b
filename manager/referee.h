// Referee: a game's board as the manager keeps it, apart from any engine:
// the stones in the order they were played, and whether the last one won.
// Five or more in a row win under rule 0, exactly five under rule 1 (an
// overline wins nothing there). Shared by vorlane-play and the soak; plain
// single-thread data.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace vorlane::manager {

constexpr int Side = 20;

struct Stone {
    int x, y, player; // player 0 moves first (black), 1 second (white)
};

// A straight run of one player's stones: its first stone, the step to the
// next one and how many there are.
struct Run {
    int x, y, dx, dy, length;
};

class Referee {
  public:
    Referee() { clear(); }

    void clear();
    // True when (x, y) is on the board and empty.
    bool isFree(int x, int y) const;
    // The player whose stone is on (x, y), or -1; (x, y) must be on the board.
    int at(int x, int y) const { return board_[size_t(x)][size_t(y)]; }
    // Places a stone on a free cell.
    void place(int x, int y, int player);
    // Removes the last stone; there must be one.
    void takeBack();

    // The run through the last stone that wins under rule 0 (five or more)
    // or rule 1 (exactly five); nothing when it wins nothing.
    std::optional<Run> winningRun(int rule) const;
    bool lastMoveWins(int rule) const { return winningRun(rule).has_value(); }
    bool full() const { return moves_.size() == size_t(Side * Side); }

    const std::vector<Stone>& moves() const { return moves_; }
    // The player to move next when the players alternate.
    int toMove() const { return int(moves_.size() % 2); }

  private:
    std::array<std::array<int, Side>, Side> board_;
    std::vector<Stone> moves_;
};

} // namespace vorlane::manager
