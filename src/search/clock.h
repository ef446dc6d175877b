// The process clock: milliseconds of wall time since the program started.
// Read by the move decision and by the search, from any thread.
#pragma once

#include <cstdint>

namespace vorlane {

int64_t clockMs();

// Where a search reads the time: clockMs, or a test's clock that it sets by
// hand to make a deadline pass at a chosen moment.
using Clock = int64_t (*)();

} // namespace vorlane
