#include "play/depth_line.h"

#include <cstdio>

namespace vorlane::play {

namespace {

// Beyond this many plies a decisive score tells no distance.
constexpr int LongestForcedLine = 1000;

} // namespace

std::optional<DepthLine> parseDepthLine(std::string_view message) {
    DepthLine line;
    char rest;
    const std::string text(message);
    if (std::sscanf(text.c_str(), "pv level %d, best %d, time %d%c", &line.depth, &line.score,
                    &line.ms, &rest) != 3)
        return std::nullopt;
    return line;
}

std::string scoreInWords(int score, const std::string& engine) {
    if (score >= -DecisiveScore && score <= DecisiveScore) {
        std::string number = std::to_string(score);
        if (score > 0) number.insert(0, 1, '+');
        return number;
    }
    // The engine's bound, reported when it had no move to weigh (the empty
    // board): no view at all.
    if (score <= -ScoreLimit || score >= ScoreLimit) return "no score";
    const bool wins  = score > 0;
    const int plies  = ScoreLimit - (wins ? score : -score);
    std::string text = engine + (wins ? " wins by force" : " sees a forced loss");
    if (plies >= 1 && plies <= LongestForcedLine) {
        // The winner's moves, counting the engine's next one as the first ply.
        const int moves = (plies + 1) / 2;
        text += " in " + std::to_string(moves) + (moves == 1 ? " move" : " moves");
    }
    return text;
}

std::string depthText(std::string_view message, const std::string& engine) {
    const auto line = parseDepthLine(message);
    if (!line) return std::string(message);
    return "depth " + std::to_string(line->depth) + ": " + scoreInWords(line->score, engine) +
           ", " + std::to_string(line->ms) + " ms";
}

} // namespace vorlane::play
