// EngineChannel: the lines between the manager and one engine. Natively the
// engine is a child process over pipes (EngineProcess); the WASI build,
// which has no processes, runs the engine it is built with in the same
// module, one command at a time. Used from one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::manager {

// The longest line an engine may write, line end not counted. The
// protocol's lines are short; this is generous.
inline constexpr size_t MaxLineBytes = 64 * 1024;

class EngineChannel {
  public:
    virtual ~EngineChannel() = default;

    // Writes text and a line feed. False when the engine no longer reads.
    virtual bool send(std::string_view line) = 0;
    // Writes the bytes as given: no line end added, NUL bytes kept.
    virtual bool sendRaw(std::string_view bytes) = 0;
    // Closes the engine's standard input (the end of its input).
    virtual void closeInput() = 0;

    // The next output line without its line end; nothing on timeout, when
    // the engine closed its output, or once it wrote a line over
    // MaxLineBytes. The timeout holds however fast bytes arrive.
    virtual std::optional<std::string> readLine(std::chrono::milliseconds timeout) = 0;
    // True once the engine has closed its standard output.
    virtual bool outputClosed() const = 0;
    // True once the engine wrote a line longer than MaxLineBytes: its
    // output is no longer read.
    virtual bool overlongLine() const = 0;
    // Milliseconds from the last send to the arrival of the last line read.
    virtual double replyMs() const = 0;

    // The exit status, or 128 + signal number when a signal ended the
    // engine; nothing when it is still running after the timeout.
    virtual std::optional<int> waitForExit(std::chrono::milliseconds timeout) = 0;
    // Why the engine could not be started ("cannot start x: No such file or
    // directory"); empty once it runs. Such an engine reads and writes nothing.
    virtual const std::string& startFailure() const = 0;
    // The engine's process (and process group) id; -1 without a process.
    virtual int pid() const = 0;
};

// Starts the engine of command (its words; the WASI build has one engine of
// its own and no command). stripCarriageReturns: read a CR LF line end as
// LF, as managers do for Windows builds. stop: asked every 100 ms while a
// write waits for the engine to read; true makes the write fail.
std::unique_ptr<EngineChannel> startEngine(const std::vector<std::string>& command,
                                           bool stripCarriageReturns,
                                           std::function<bool()> stop = nullptr);

// The words of a command line, split at white space ("wine64 engine.exe").
std::vector<std::string> commandWords(std::string_view command);

// True for a move line: two decimal numbers and one comma, nothing else.
bool isMoveLine(std::string_view line);

} // namespace vorlane::manager
