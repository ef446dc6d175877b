// The process clock: milliseconds of wall time since the program started.
// Read by the move decision and by the search, from any thread.
#pragma once

#include <cstdint>

namespace vorlane {

int64_t clockMs();

} // namespace vorlane
