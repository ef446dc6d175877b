// What the front ends' command lines share: the engine they start by
// default, the walk over the options and the reading of a number option.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorlane::manager {

// The pbrain-vorlane built beside the running program.
std::string engineBesideThisProgram();

// The text of an option as a number from low to high; throws
// std::invalid_argument naming the option and the range otherwise.
int numberIn(std::string_view option, const std::string& text, int low, int high);

// Walks the options of argv in order: --help (or -h) and --version set their
// flags, every other option takes the word after it, which is handed to
// take. Throws std::invalid_argument naming an option that take refuses
// (returns false for) or that has no word after it.
void readOptions(
    int argc, char** argv, bool& help, bool& version,
    const std::function<bool(std::string_view option, const std::string& value)>& take);

} // namespace vorlane::manager
