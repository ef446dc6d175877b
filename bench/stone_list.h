// A position from a list of stones, "x,y,state ..." (state 1 or 2), on the
// 20x20 board under rule 0: how the benchmarks write their positions.
#pragma once

#include <sstream>

#include "position/position.h"
#include "position/zobrist.h"
#include "tables/table_gen.h"

namespace vorlane {

inline Position positionOf(const char* stones) {
    KeyGenerator generator;
    Position position(makeTableGen(20, 0), initZobristKeys(generator));
    std::istringstream in(stones);
    int x, y, who;
    char comma;
    while (in >> x >> comma >> y >> comma >> who) position.setCell(makeCell(x, y), who);
    return position;
}

} // namespace vorlane
