// outOfMemory: what the engine's own large allocations do when they fail.
// std::bad_alloc, as any allocation; a build without C++ exceptions (WASI)
// aborts instead, as its library does on any other failed allocation.
#pragma once

#include <cstdlib>
#include <new>

namespace vorlane {

[[noreturn]] inline void outOfMemory() {
#if __cpp_exceptions
    throw std::bad_alloc();
#else
    std::abort();
#endif
}

} // namespace vorlane
