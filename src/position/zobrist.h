// Zobrist keys: one 64-bit key per (cell state, cell index).
//
// Each game draws its own immutable key set from the engine's one generator,
// so a worker of an earlier game keeps reading the keys it started with
// while a new game draws the next set. Only the main thread draws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "types.h"

namespace vorlane {

// Row 0 (empty) stays zero, so XOR-ing the key of an empty cell changes nothing.
struct ZobristKeys {
    std::array<std::array<uint64_t, BoardCells>, 3> keys{};
};

// A 32-bit linear congruential generator, 15 bits per draw.
struct KeyGenerator {
    uint32_t state = 1;
    uint32_t next() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
};

// Fills rows 1 and 2 for the 20x20 cells with the generator's next 4000 draws.
std::shared_ptr<const ZobristKeys> initZobristKeys(KeyGenerator& generator);

} // namespace vorlane
