/*
 * Finds the default engine next to the running executable and reads bounded number options.
 */
#include "play/command_line.h"

#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace vorlane::play {

std::string engineBesideThisProgram() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "pbrain-vorlane";
    const std::string self(path, size_t(length));
    // With no slash in the path, rfind gives npos, and adding 1 wraps to 0, which leaves the bare
    // engine name.
    return self.substr(0, self.rfind('/') + 1) + "pbrain-vorlane";
}

int numberIn(std::string_view option, const std::string& text, int low, int high) {
    char* end;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Requiring the end of the text turns away "12x", and the range is checked before the value is
    // narrowed to int.
    if (text.empty() || *end != '\0' || value < low || value > high)
        throw std::invalid_argument(std::string(option) + " takes a number from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    return int(value);
}

} // namespace vorlane::play
