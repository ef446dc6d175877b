/*
 * Turns what a person typed into a thinking time in milliseconds, either as a plain number or
 * through the level table. Both parsers throw when the text fits nothing they accept, and the
 * level error lists the choices.
 */
#include "manager/thinking_time.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace vorlane::manager {

namespace {

// Only a is lowered, so b must already be in lower case: "Quick" matches "quick", but a capital in
// a level's name would never match.
bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

} // namespace

int parseThinkingMs(std::string_view text) {
    int ms                  = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // Comparing end with the end of the text rejects a tail such as "500ms", and error catches a
    // number too large for int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        ms < MinThinkingMs || ms > MaxThinkingMs)
        throw std::invalid_argument("the thinking time is a number of ms from " +
                                    std::to_string(MinThinkingMs) + " to " +
                                    std::to_string(MaxThinkingMs));
    return ms;
}

int parseLevel(std::string_view text) {
    constexpr int count = int(std::size(Levels));
    // Numbers are compared as text, so "3" gives 1000 while "03" matches no level.
    for (int n = 1; n <= count; ++n)
        if (text == std::to_string(n) || sameWord(text, Levels[n - 1].name))
            return Levels[n - 1].thinkingMs;
    throw std::invalid_argument("the level is 1 to " + std::to_string(count) + " (" + levelList() +
                                ")");
}

std::string levelList() {
    std::string text;
    for (size_t i = 0; i < std::size(Levels); ++i)
        text += (i ? ", " : "") + std::to_string(i + 1) + " " + Levels[i].name + " " +
                std::to_string(Levels[i].thinkingMs) + " ms";
    return text;
}

} // namespace vorlane::manager
