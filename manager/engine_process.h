// EngineProcess: an engine run as a child process and driven the way a
// manager drives it, through a pipe on its standard input and one on its
// standard output: the engine channel of the native builds.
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

#include "manager/engine_channel.h"

namespace vorlane::manager {

class EngineProcess final : public EngineChannel {
  public:
    // Starts command[0] (looked up in PATH when it has no slash) with the
    // other words as its arguments; startFailure() says when it could not.
    // The other arguments as startEngine takes them.
    EngineProcess(const std::vector<std::string>& command, bool stripCarriageReturns,
                  std::function<bool()> stop = nullptr);
    ~EngineProcess() override;
    EngineProcess(const EngineProcess&)            = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool send(std::string_view line) override;
    bool sendRaw(std::string_view bytes) override;
    void closeInput() override;
    std::optional<std::string> readLine(std::chrono::milliseconds timeout) override;
    bool outputClosed() const override { return outputClosed_; }
    bool overlongLine() const override { return overlongLine_; }
    double replyMs() const override;
    // The child is reaped only by the destructor, after its group is
    // killed, so that its process id cannot meanwhile name another process.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout) override;
    const std::string& startFailure() const override { return startFailure_; }
    int pid() const override { return pid_; }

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

} // namespace vorlane::manager
