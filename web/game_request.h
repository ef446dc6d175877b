// GameRequest: what a page asks of its game, read from the request's action
// and JSON body: the web board's routes and the in-browser build's worker
// read the same requests with the same refusals, then each applies them to
// its own game.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "manager/game_core.h"
#include "manager/sgf.h"

namespace vorlane::web {

namespace request {
struct Move {
    int x, y;
    std::optional<size_t> at; // play from the position after `at` moves
};
struct Hint {
    std::optional<size_t> at;
};
struct Undo {};
struct Swap {};
struct NewGame {
    manager::GameSetup setup;
};
struct ThinkingTime {
    int ms;
};
struct Pause {
    bool paused;
};
struct Review {};
struct CancelReview {};
struct LoadSgf {
    manager::GameRecord record;
};
} // namespace request

using GameRequest = std::variant<request::Move, request::Hint, request::Undo, request::Swap,
                                 request::NewGame, request::ThinkingTime, request::Pause,
                                 request::Review, request::CancelReview, request::LoadSgf>;

// A request the game cannot take: the HTTP status and a line for the person.
struct Refusal {
    int status;
    std::string message;
};

// The request of action ("move", "undo", "review/cancel", ..., "sgf" with
// the record as its body) for a game set up as `setup` (a new game keeps
// what its body leaves out), or why it is none: an unknown action is 404,
// a bad body 400.
std::variant<GameRequest, Refusal> readRequest(std::string_view action, std::string_view body,
                                               const manager::GameSetup& setup);

// The setup of a new game from a JSON body, over `setup`, or why not.
std::variant<manager::GameSetup, Refusal> readSetup(std::string_view body,
                                                    manager::GameSetup setup);

// Carries the request out on the core: nothing when taken, else why not.
std::optional<manager::Refusal> applyTo(manager::GameCore& core, const GameRequest& request);

// The core's refusal as the page is told it.
Refusal refusalOf(const manager::Refusal& refusal);

} // namespace vorlane::web
