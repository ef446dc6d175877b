// The game as the page reads it: the JSON of a game's state, built from a
// view of its core. Plain functions.
#pragma once

#include <nlohmann/json.hpp>

#include "web/hosted_game.h"

namespace vorlane::web {

nlohmann::json gameJson(const GameView& view);

} // namespace vorlane::web
