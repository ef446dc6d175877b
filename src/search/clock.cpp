#include "search/clock.h"

#include <chrono>

namespace vorlane {

namespace {
// Initialised during static initialisation, before main reads any command.
const auto processStart = std::chrono::steady_clock::now();
} // namespace

int64_t clockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - processStart).count();
}

} // namespace vorlane
