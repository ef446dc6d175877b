/*
 * Reads the engine's depth messages strictly and words them for a person. parseDepthLine consumes
 * the message from left to right through two lambdas that share its view, and depthText joins the
 * result with scoreInWords, or passes the text through unchanged when it is no depth line.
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
        // Nine digits at most, so the value fits a 32-bit int and stoi cannot throw; a lone "-"
        // has no digits and is refused.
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
    // Each step works on what the last one left: "pv level 7, best -35, time 412" yields 7, -35
    // and 412, while "412 ms" at the end fails the empty test.
    if (!literal("pv level ")) return std::nullopt;
    const auto depth = number(false);
    if (!depth || !literal(", best ")) return std::nullopt;
    const auto score = number(true);
    if (!score || !literal(", time ")) return std::nullopt;
    const auto ms = number(false);
    if (!ms || !message.empty()) return std::nullopt;
    line.depth = *depth;
    line.score = *score;
    line.ms    = *ms;
    return line;
}

std::string scoreInWords(int score, const std::string& engine) {
    const ScoreReading reading = readScore(score);
    if (reading.outcome == Outcome::NoScore) return "no score";
    if (reading.outcome == Outcome::Open) {
        std::string number = std::to_string(score);
        // to_string writes the minus itself, so only a plus is added; zero stays bare.
        if (score > 0) number.insert(0, 1, '+');
        return number;
    }
    const bool wins = reading.outcome == Outcome::Wins;
    // A decided position is no forced line: nothing was searched to find it.
    if (score == DecisiveScore || score == -DecisiveScore)
        return engine + (wins ? " wins" : " sees a loss");
    std::string text = engine + (wins ? " wins by force" : " sees a forced loss");
    // Without a known distance the sentence ends at "by force" or "forced loss".
    if (const auto moves = reading.movesToFive)
        text += " in " + std::to_string(*moves) + (*moves == 1 ? " move" : " moves");
    return text;
}

std::string depthText(std::string_view message, const std::string& engine) {
    const auto line = parseDepthLine(message);
    if (!line) return std::string(message);
    return "depth " + std::to_string(line->depth) + ": " + scoreInWords(line->score, engine) +
           ", " + std::to_string(line->ms) + " ms";
}

} // namespace vorlane::manager
