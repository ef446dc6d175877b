/*
 * Draws a fresh key set by advancing the caller's generator, so the order of the loops decides
 * which draws each cell gets.
 */
#include "position/zobrist.h"

namespace vorlane {

std::shared_ptr<const ZobristKeys> initZobristKeys(KeyGenerator& generator) {
    auto table = std::make_shared<ZobristKeys>();
    for (int state = 1; state <= 2; ++state)
        for (int x = 0; x < MaxBoardSide; ++x)
            for (int y = 0; y < MaxBoardSide; ++y) {
                uint64_t key = 0;
                // Five 15-bit draws give 75 bits, so only the low 4 bits of the first one stay in
                // the key.
                for (int draw = 0; draw < 5; ++draw) key = (key << 15) + generator.next();
                table->keys[size_t(state)][size_t(makeCell(x, y))] = key;
            }
    return table;
}

} // namespace vorlane
