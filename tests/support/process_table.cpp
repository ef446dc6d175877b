/*
 * Takes a snapshot of /proc on each query and filters it by parent or by process group. The group
 * wait repeats such snapshots until one is empty or the time is up, and the memory figure comes
 * from this process's own status file.
 */
#include "support/process_table.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>

namespace vorlane::test {

namespace {

struct Entry {
    int pid, parent, group;
};

// Every live process with its parent and group, from /proc/PID/stat.
std::vector<Entry> liveProcesses() {
    std::vector<Entry> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The command name may hold blanks and parentheses: read after the last ')'.
        const size_t close = text.rfind(')');
        // A process that ends after the directory was listed leaves nothing to read; the empty
        // text has no ')' and is skipped.
        if (close == std::string::npos) continue;
        char state;
        int parent = 0, group = 0;
        // State, parent and group follow the name: "7 (a) b) S 1 7" gives S, 1 and 7.
        if (std::sscanf(text.c_str() + close + 1, " %c %d %d", &state, &parent, &group) == 3 &&
            state != 'Z')
            found.push_back({std::stoi(name), parent, group});
    }
    return found;
}

std::vector<int> matching(const std::function<bool(const Entry&)>& wanted) {
    std::vector<int> pids;
    for (const Entry& e : liveProcesses())
        if (wanted(e)) pids.push_back(e.pid);
    return pids;
}

} // namespace

std::vector<int> childProcesses() {
    return childrenOf(::getpid());
}

std::vector<int> childrenOf(int pid) {
    return matching([pid](const Entry& e) { return e.parent == pid; });
}

std::vector<int> processGroup(int pgid) {
    return matching([pgid](const Entry& e) { return e.group == pgid; });
}

bool groupEnds(int pgid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The clock is looked at only after a snapshot that still found a member, so an empty group is
    // true at once.
    while (!processGroup(pgid).empty()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    // stol skips the blanks after the label and stops before the unit; without such a line the
    // result is -1.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

} // namespace vorlane::test
