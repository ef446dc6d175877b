/*
 * Gives each log a temporary path of its own, builds the fake engine's command lines around that
 * path, and reads back what was written there.
 */
#include "support/fake_engine_log.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace vorlane::test {

namespace {

// Tests may hold more than one log at a time.
std::atomic<int> logsMade{0};

} // namespace

FakeLog::FakeLog()
    : path_(testing::TempDir() + "fake_engine_" + std::to_string(::getpid()) + "_" +
            std::to_string(logsMade.fetch_add(1, std::memory_order_relaxed)) + ".log") {
    // A process id can come round again, so an old file of the same name is removed first.
    std::remove(path_.c_str());
}

FakeLog::~FakeLog() {
    std::remove(path_.c_str());
}

std::vector<std::string> FakeLog::command(std::vector<std::string> replies) const {
    replies.insert(replies.begin(), {VORLANE_FAKE_ENGINE_PATH, path_});
    return replies;
}

std::string FakeLog::engine(const std::string& replies) const {
    return std::string(VORLANE_FAKE_ENGINE_PATH) + " " + path_ + " " + replies;
}

// Reads the file afresh on each call; a file that does not exist yet gives an empty list.
std::vector<std::string> FakeLog::lines() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace vorlane::test
