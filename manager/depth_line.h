// The engine's depth lines, "MESSAGE pv level D, best S, time T": one per
// finished depth of a search, S being the score from the engine's own side
// (manager/score.h says what it means). This reads them and words them for
// a person; plain functions, no state.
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

// The score as a person reads it, from the named engine's side: "+35",
// "-120", "Vorlane wins" (a decided position), "Vorlane wins by force in 3
// moves", "Vorlane sees a forced loss", "no score".
std::string scoreInWords(int score, const std::string& engine);

// "depth 7: +35, 412 ms" for a depth line, else the message's text.
std::string depthText(std::string_view message, const std::string& engine);

// A sentence or two that explain the scores.
inline constexpr const char* ScoreLegend =
    "Scores are the engine's view from its own side: + it stands better, - worse (a few "
    "hundred is a clear edge); \"wins by force\" and \"sees a forced loss\" are wins and "
    "losses it has found, with the moves to the five when it knows them.";

} // namespace vorlane::manager
