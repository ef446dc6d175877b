// How long the engine thinks per move, as a person sets it: a number of
// milliseconds or one of five named levels. This is the search time the
// person sees; EnginePlayer adds the engine's own reserve to each request's
// timeout_turn so that the engine searches for about this long on every
// move, its first one included. Plain functions, no state.
#pragma once

#include <string>
#include <string_view>

namespace vorlane::manager {

inline constexpr int MinThinkingMs = 100;
inline constexpr int MaxThinkingMs = 3600000;

struct Level {
    const char* name;
    int thinkingMs;
};

// Level N is Levels[N - 1].
inline constexpr Level Levels[] = {
    {"blitz", 200}, {"quick", 500}, {"steady", 1000}, {"strong", 3000}, {"deep", 10000},
};
inline constexpr int DefaultLevel = 3;

// A thinking time in ms, MinThinkingMs to MaxThinkingMs; throws
// std::invalid_argument with a one-line message otherwise.
int parseThinkingMs(std::string_view text);
// The thinking time of a level given by its number (1-5) or its name, in
// either case; throws std::invalid_argument with a one-line message.
int parseLevel(std::string_view text);
// "1 blitz 200 ms, 2 quick 500 ms, ..." for help texts.
std::string levelList();

} // namespace vorlane::manager
