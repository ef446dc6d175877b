// The process table as the tests see it through /proc: which processes a
// test left behind. Zombies count as gone (their parent reaps them).
#pragma once

#include <vector>

namespace vorlane::test {

// The live processes whose parent is this test process.
std::vector<int> childProcesses();
// The live processes whose parent is pid.
std::vector<int> childrenOf(int pid);
// The live processes of the process group pgid.
std::vector<int> processGroup(int pgid);
// Waits up to 5 s for the group to be empty; true when it is.
bool groupEnds(int pgid);

// The most this test process has held resident so far, in KiB.
long peakResidentKiB();
// A sanitizer's runtime holds memory of its own, which no bound allows for.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif

} // namespace vorlane::test
