// The game as the page reads it: the JSON of a game's state at a version,
// built from its core; the web board's and the in-browser build's alike.
#pragma once

#include <nlohmann/json.hpp>

#include "manager/game_core.h"

namespace vorlane::web {

nlohmann::json gameJson(const manager::GameCore& core, long version);

} // namespace vorlane::web
