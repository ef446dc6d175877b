// Settings: what an engine is told before a game, as the manager keeps them.
#pragma once

#include "manager/thinking_time.h"

namespace vorlane::manager {

struct Settings {
    int rule       = 0;                                   // 0: five or more win; 1: exactly five
    int thinkingMs = Levels[DefaultLevel - 1].thinkingMs; // the engine's search per move
    int marginMs   = 3000; // how much later than timeout_turn a move may come

    bool operator==(const Settings&) const = default;
};

} // namespace vorlane::manager
