// Killer moves: per ply, the two latest moves that were best at a node of
// that ply. A hint for the move order only: a killer is tried only where it
// is an empty cell of the position searched.
//
// Owned by the engine context and written by one worker at a time (the next
// request's worker starts after the last one has ended); the entries are
// relaxed atomics all the same, as a value that passes between threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "types.h"

namespace vorlane {

constexpr int KillerPlies = 400;

struct Killers {
    std::array<std::atomic<int16_t>, KillerPlies> first;
    std::array<std::atomic<int16_t>, KillerPlies> second;

    Killers() { reset(); }
    // Every killer -1; done at every start of a game.
    void reset() {
        for (auto& k : first) k.store(NoMove, std::memory_order_relaxed);
        for (auto& k : second) k.store(NoMove, std::memory_order_relaxed);
    }
    // bestMove becomes the first killer of its ply, the old first the second.
    void remember(int ply, Cell bestMove) {
        const int16_t killer = first[size_t(ply)].load(std::memory_order_relaxed);
        if (killer != NoMove) second[size_t(ply)].store(killer, std::memory_order_relaxed);
        first[size_t(ply)].store(bestMove, std::memory_order_relaxed);
    }
};

} // namespace vorlane
