// The static evaluation, from the engine's point of view: decided positions
// first, then a weighted sum of the threat-list counts (the tally).
#include "position/position.h"

namespace vorlane {

int32_t Position::evaluate(const Tally& t, int side) {
    const int other = 1 - side;
    if (t.fives[0] > 0) return DecisiveScore;
    if (t.fives[1] > 0) return -DecisiveScore;
    // The side to move makes five; the other side needs two cells, as one can be blocked.
    if (t.wins[size_t(side)] > 0) return side == 0 ? DecisiveScore : -DecisiveScore;
    if (t.wins[size_t(other)] >= 2) return side == 0 ? -DecisiveScore : DecisiveScore;
    return t.sum;
}

} // namespace vorlane
