// The process table as the tests see it through /proc: which processes a
// test left behind. Zombies count as gone (their parent reaps them).
#pragma once

#include <vector>

namespace vorlane::test {

// The live processes whose parent is this test process.
std::vector<int> childProcesses();
// The live processes of the process group pgid.
std::vector<int> processGroup(int pgid);
// Waits up to 5 s for the group to be empty; true when it is.
bool groupEnds(int pgid);

} // namespace vorlane::test
