// EngineProcess: the built engine binary run as a child process, driven the
// way a manager drives it, through a pipe on its standard input and one on
// its standard output (vorlane-play's child process, manager/engine_process.h),
// with the protocol tests' defaults and helpers. Used on one thread only.
//
// Reads never block past their timeout, so a silent or hung engine makes a
// test fail instead of stalling it. The destructor kills the child if it is
// still running. Writing to an engine that has exited fails softly (SIGPIPE
// is ignored in the test process).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "manager/engine_process.h"

namespace vorlane::test {

// Long enough for a table build under the sanitizers; only a failing test
// ever waits this long.
inline constexpr std::chrono::milliseconds ReplyTimeout{20000};

class EngineProcess {
  public:
    // Starts the engine at path (the built pbrain-vorlane by default).
    explicit EngineProcess(const char* path = VORLANE_ENGINE_PATH);

    // Writes text and a line feed. False when the engine no longer reads.
    bool send(std::string_view line) { return process_.send(line); }
    // Writes the bytes as given: no line end added, NUL bytes kept.
    bool sendRaw(std::string_view bytes) { return process_.sendRaw(bytes); }
    // Closes the engine's standard input (the end of its input).
    void closeInput() { process_.closeInput(); }

    // The next output line without its line feed; nothing on timeout or when
    // the engine closed its output.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = ReplyTimeout) {
        return process_.readLine(timeout);
    }
    // The next line that does not start with "MESSAGE".
    std::optional<std::string> readReply(std::chrono::milliseconds timeout = ReplyTimeout);
    // Every line up to and including the next move line ("x,y"); the move
    // line is the last element unless the timeout passed or the output ended.
    std::vector<std::string> readUntilMove(std::chrono::milliseconds timeout = ReplyTimeout);
    // Sends "START 20" and reads its two replies; true when they were the
    // build-time MESSAGE line and "OK".
    bool startGame();

    // The engine's process id.
    pid_t pid() const { return process_.pid(); }

    // True once the engine has closed its standard output.
    bool outputClosed() const { return process_.outputClosed(); }

    // Milliseconds from the last send to the arrival of the last line read.
    double replyMs() const { return process_.replyMs(); }

    // The exit status, or 128 + signal number when a signal ended the
    // engine; nothing when it is still running after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = ReplyTimeout) {
        return process_.waitForExit(timeout);
    }

  private:
    manager::EngineProcess process_;
};

// True for a move line: two decimal numbers and one comma, nothing else.
using manager::isMoveLine;

// The level and score of a search line "MESSAGE pv level L, best S, time T"
// (exactly that form, decimal numbers), or nothing.
std::optional<std::pair<int, int>> depthLineOf(std::string_view line);

// True for the build-time line of a new game: "MESSAGE" and a number.
bool isBuildTimeLine(std::string_view line);

// A BOARD command with its stone list: "x,y,who" entries separated by blanks
// in stones, then the closing line (usually "DONE"); every line ends in LF.
std::string boardCommand(std::string_view stones, std::string_view closing = "DONE");

} // namespace vorlane::test
