// What the front ends' command lines share: the engine they start by
// default, and the reading of a number option.
#pragma once

#include <string>
#include <string_view>

namespace vorlane::play {

// The pbrain-vorlane built beside the running program.
std::string engineBesideThisProgram();

// The text of an option as a number from low to high; throws
// std::invalid_argument naming the option and the range otherwise.
int numberIn(std::string_view option, const std::string& text, int low, int high);

} // namespace vorlane::play
