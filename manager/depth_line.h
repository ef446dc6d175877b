// The engine's depth lines, "MESSAGE pv level D, best S, time T": one per
// finished depth of a search, S being the score from the side to move
// (manager/score.h says what it means). This reads them and words them for
// a person, from black's side as every score is shown; plain functions, no
// state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "manager/score.h"

namespace vorlane::manager {

struct DepthLine {
    int depth, score, ms;
};

// The numbers of a message's text (without "MESSAGE ") in exactly the
// engine's form, or nothing for any other message.
std::optional<DepthLine> parseDepthLine(std::string_view message);

// "depth 7: +35, 412 ms" for a depth line of a search with `sideToMove`
// (0 black) to move, its score from black's side; else the message's text.
std::string depthText(std::string_view message, int sideToMove);

// A sentence or two that explain the scores.
inline constexpr const char* ScoreLegend =
    "Scores are the engine's view from black's side: + black stands better, - white (a "
    "few hundred is a clear edge); \"Black wins by force in 3\" is a win the engine has "
    "found, with the winner's moves to the five when it knows them.";

} // namespace vorlane::manager
