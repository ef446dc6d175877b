/*
 * Reads a depth line from front to back: two lambdas each cut what they matched off the front of
 * the message, so their calls must follow the order of the line. depthText builds on this parser
 * and passes other messages through unchanged.
 */
#include "manager/depth_line.h"

#include <string>

namespace vorlane::manager {

std::optional<DepthLine> parseDepthLine(std::string_view message) {
    // Exactly the engine's form: decimal numbers, a sign only on the score,
    // nothing before or after, so that a protocol test can hold the engine to it.
    auto number = [&message](bool signedNumber) -> std::optional<int> {
        size_t i                = signedNumber && !message.empty() && message[0] == '-' ? 1 : 0;
        const size_t digitsFrom = i;
        while (i < message.size() && message[i] >= '0' && message[i] <= '9') ++i;
        // Nine digits at most, 999999999, fit an int; a longer number such as 9999999999 would
        // make stoi throw.
        if (i == digitsFrom || i - digitsFrom > 9) return std::nullopt;
        const int value = std::stoi(std::string(message.substr(0, i)));
        message.remove_prefix(i);
        return value;
    };
    auto literal = [&message](std::string_view text) {
        if (message.substr(0, text.size()) != text) return false;
        message.remove_prefix(text.size());
        return true;
    };
    DepthLine line;
    if (!literal("pv level ")) return std::nullopt;
    const auto depth = number(false);
    if (!depth || !literal(", best ")) return std::nullopt;
    const auto score = number(true);
    if (!score || !literal(", time ")) return std::nullopt;
    const auto ms = number(false);
    // Anything left over, as in "time 412 ms", makes the whole message no depth line.
    if (!ms || !message.empty()) return std::nullopt;
    line.depth = *depth;
    line.score = *score;
    line.ms    = *ms;
    return line;
}

std::string depthText(std::string_view message, int sideToMove) {
    const auto line = parseDepthLine(message);
    if (!line) return std::string(message);
    // The score is the mover's, so with white to move 35 becomes -35 for black.
    const int score = sideToMove == 0 ? line->score : -line->score;
    return "depth " + std::to_string(line->depth) + ": " + blackScoreInWords(score) + ", " +
           std::to_string(line->ms) + " ms";
}

} // namespace vorlane::manager
