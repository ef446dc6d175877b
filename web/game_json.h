// The game as the page reads it: the JSON of a game's state at a version,
// built from its core; the web board's and the in-browser build's alike.
// It carries what the page shows and allows as the core says it: whether
// each request would be taken (`actions`, and for each position on view
// `positions[k].move` and `.hint`) and every score's reading, so that the
// page holds no rule or reading of its own.
#pragma once

#include <nlohmann/json.hpp>

#include "manager/game_core.h"

namespace vorlane::web {

nlohmann::json gameJson(const manager::GameCore& core, long version);

} // namespace vorlane::web
