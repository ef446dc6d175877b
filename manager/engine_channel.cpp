/*
 * Splits command lines into words and recognises move lines, without touching an engine.
 */
#include "manager/engine_channel.h"

#include <sstream>

namespace vorlane::manager {

std::vector<std::string> commandWords(std::string_view command) {
    std::vector<std::string> words;
    std::istringstream in{std::string(command)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool isMoveLine(std::string_view line) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == line.size()) return false;
    // Only the first comma is exempt, so "1,2,3" fails on its second one, and signs, blanks or a
    // carriage return fail too.
    for (size_t i = 0; i < line.size(); ++i)
        if (i != comma && (line[i] < '0' || line[i] > '9')) return false;
    return true;
}

} // namespace vorlane::manager
