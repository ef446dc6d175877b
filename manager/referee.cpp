/*
 * Keeps the board and the move list in step, so that a stone can be taken back and a win found
 * from the last move alone.
 */
#include "manager/referee.h"

namespace vorlane::manager {

void Referee::clear() {
    for (auto& column : board_) column.fill(-1);
    moves_.clear();
}

bool Referee::isFree(int x, int y) const {
    // The bounds come first because at() does not check them.
    return x >= 0 && y >= 0 && x < Side && y < Side && at(x, y) < 0;
}

void Referee::place(int x, int y, int player) {
    board_[size_t(x)][size_t(y)] = player;
    moves_.push_back({x, y, player});
}

void Referee::takeBack() {
    board_[size_t(moves_.back().x)][size_t(moves_.back().y)] = -1;
    moves_.pop_back();
}

std::optional<Run> Referee::winningRun(int rule) const {
    if (moves_.empty()) return std::nullopt;
    const Stone& s        = moves_.back();
    const int steps[4][2] = {{0, 1}, {1, 0}, {1, -1}, {1, 1}};
    auto mine             = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < Side && y < Side && at(x, y) == s.player;
    };
    for (const auto& d : steps) {
        int back = 0, ahead = 0;
        while (mine(s.x - (back + 1) * d[0], s.y - (back + 1) * d[1])) ++back;
        while (mine(s.x + (ahead + 1) * d[0], s.y + (ahead + 1) * d[1])) ++ahead;
        const int length = back + 1 + ahead;
        // With stones at y 2 to 6 and the last at 4, back and ahead are 2, so length is 5. A sixth
        // makes 6, which wins only under rule 0; otherwise the remaining directions are still
        // tried.
        if (length == 5 || (length > 5 && rule == 0))
            return Run{s.x - back * d[0], s.y - back * d[1], d[0], d[1], length};
    }
    return std::nullopt;
}

} // namespace vorlane::manager
