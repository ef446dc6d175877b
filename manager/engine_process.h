// EngineProcess: an engine run as a child process and driven the way a
// manager drives it, through a pipe on its standard input and one on its
// standard output. Used from one thread at a time.
//
// Reads never block past their timeout, so a silent or hung engine is
// noticed instead of stalling the caller; a write to an engine that does not
// read gives up when the stop check says so. The child runs in a process
// group of its own, so a Ctrl-C typed at the terminal reaches only the
// manager, which can then still end the engine with END. The destructor
// kills the whole group, so that nothing started through a wrapper (a
// script, wine64) outlives the engine, and reaps the child. Writing to an
// engine that has exited fails softly (SIGPIPE is ignored in the process).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::manager {

// The longest line an engine may write, line end not counted. The
// protocol's lines are short; this is generous.
inline constexpr size_t MaxLineBytes = 64 * 1024;

class EngineProcess {
  public:
    // Starts command[0] (looked up in PATH when it has no slash) with the
    // other words as its arguments; startFailure() says when it could not.
    // stripCarriageReturns: read a CR LF line end as LF, as managers do for
    // Windows builds. stop: asked every 100 ms while a write waits for the
    // engine to read; true makes the write fail.
    EngineProcess(const std::vector<std::string>& command, bool stripCarriageReturns,
                  std::function<bool()> stop = nullptr);
    ~EngineProcess();
    EngineProcess(const EngineProcess&)            = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes text and a line feed. False when the engine no longer reads.
    bool send(std::string_view line);
    // Writes the bytes as given: no line end added, NUL bytes kept.
    bool sendRaw(std::string_view bytes);
    // Closes the engine's standard input (the end of its input).
    void closeInput();

    // The next output line without its line end; nothing on timeout, when
    // the engine closed its output, or once it wrote a line over
    // MaxLineBytes. The timeout holds however fast bytes arrive.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // True once the engine wrote a line longer than MaxLineBytes: its output
    // is no longer read.
    bool overlongLine() const { return overlongLine_; }

    // Why the engine could not be started ("cannot start x: No such file or
    // directory"); empty once it runs. Such an engine reads and writes nothing.
    const std::string& startFailure() const { return startFailure_; }
    pid_t pid() const { return pid_; }
    // True once the engine has closed its standard output.
    bool outputClosed() const { return outputClosed_; }
    // Milliseconds from the last send to the arrival of the last line read.
    double replyMs() const;

    // The exit status, or 128 + signal number when a signal ended the
    // engine; nothing when it is still running after the timeout. The child
    // is reaped only by the destructor, after its group is killed, so that
    // its process id cannot meanwhile name another process.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

  private:
    using Clock = std::chrono::steady_clock;

    pid_t pid_                 = -1;
    int toEngine_              = -1;
    int fromEngine_            = -1;
    bool outputClosed_         = false;
    bool overlongLine_         = false;
    bool stripCarriageReturns_ = false;
    std::function<bool()> stop_;
    std::optional<int> exitStatus_;
    std::string startFailure_;
    std::string pending_; // bytes read but not yet returned as a line
    Clock::time_point sentAt_{};
    Clock::time_point lastLineAt_{};
};

// The words of a command line, split at white space ("wine64 engine.exe").
std::vector<std::string> commandWords(std::string_view command);

// True for a move line: two decimal numbers and one comma, nothing else.
bool isMoveLine(std::string_view line);

} // namespace vorlane::manager
