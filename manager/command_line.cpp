/*
 * Locates the default engine, checks number options and walks argv, handing each option's value to
 * the caller's callback; bad input ends in std::invalid_argument.
 */
#include "manager/command_line.h"

#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace vorlane::manager {

std::string engineBesideThisProgram() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "pbrain-vorlane";
    const std::string self(path, size_t(length));
    // Keeps the path up to its last slash: "/opt/v/play" gives "/opt/v/pbrain-vorlane".
    return self.substr(0, self.rfind('/') + 1) + "pbrain-vorlane";
}

int numberIn(std::string_view option, const std::string& text, int low, int high) {
    char* end;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, since strtol then leaves end on the terminator as it does
    // after a clean number.
    if (text.empty() || *end != '\0' || value < low || value > high)
        throw std::invalid_argument(std::string(option) + " takes a number from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    return int(value);
}

void readOptions(int argc, char** argv, bool& help, bool& version,
                 const std::function<bool(std::string_view, const std::string&)>& take) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h")
            help = true;
        else if (option == "--version")
            version = true;
        else if (option.substr(0, 2) != "--" || i + 1 >= argc || !take(option, argv[++i]))
            throw std::invalid_argument("unknown option " + std::string(option));
    }
}

} // namespace vorlane::manager
