// The static evaluation, from the engine's point of view: decided positions
// first, then a weighted sum of the threat-list counts.
#include "position/position.h"

namespace vorlane {

namespace {
constexpr int32_t CategoryWeight[ListedCategories] = {0, 0, 384, 48, 24, 256, 32, 12, 4, 1, 0};
}

int32_t Position::evaluate(const ListCounts& count, int side) {
    const int other = 1 - side;
    if (count[0][FiveOnBoard] > 0) return DecisiveScore;
    if (count[1][FiveOnBoard] > 0) return -DecisiveScore;
    // The side to move makes five; the other side needs two cells, as one can be blocked.
    if (count[size_t(side)][WinningMove] > 0) return side == 0 ? DecisiveScore : -DecisiveScore;
    if (count[size_t(other)][WinningMove] >= 2) return side == 0 ? -DecisiveScore : DecisiveScore;
    int32_t sum = 0;
    for (int c = WinningMove; c <= ClosedTwoOnly; ++c)
        sum += CategoryWeight[c] * (count[0][size_t(c)] - count[1][size_t(c)]);
    return sum;
}

} // namespace vorlane
