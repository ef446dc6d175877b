// EngineContext: what every search of one engine process shares, across
// games and move requests: the transposition table, the killer moves and
// the generator of the games' Zobrist keys.
//
// The engine holds exactly one, made in main and handed to its game and to
// each move request by shared pointer, so that a worker keeps alive what it
// writes into. A test or the bench makes a fresh one where a fresh engine
// process would start. Making one takes its 160 MiB table.
#pragma once

#include "position/zobrist.h"
#include "search/killers.h"
#include "search/transposition.h"

namespace vorlane {

struct EngineContext {
    TranspositionTable table;
    Killers killers;
    // Never reseeded, so every new game continues it.
    KeyGenerator keyGenerator;
};

} // namespace vorlane
