#include "manager/engine_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorlane::manager {

namespace {

// So many bytes without a line end are more than any line may hold.
constexpr size_t OverlongPart = MaxLineBytes + 2;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

EngineProcess::EngineProcess(const std::vector<std::string>& command, bool stripCarriageReturns,
                             std::function<bool()> stop)
    : stripCarriageReturns_(stripCarriageReturns), stop_(std::move(stop)) {
    // Until it runs, the engine has no output to read.
    outputClosed_ = true;
    if (command.empty()) {
        startFailure_ = "no engine command";
        return;
    }
    // A write to an engine that has already exited must fail, not kill us.
    std::signal(SIGPIPE, SIG_IGN);

    // Close-on-exec everywhere: the child keeps only the two ends moved onto
    // its descriptors 0 and 1, so closing ours really ends its input, and
    // engines started side by side do not hold each other's pipes open.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        startFailure_ = std::string("cannot make a pipe: ") + std::strerror(errno);
        return;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        startFailure_ = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The engine starts with no signal blocked, whatever the calling thread
    // blocks (vorlane-web leaves its stop signals to one thread).
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int error = ::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toEngine_   = in[1];
    fromEngine_ = out[0];
    // An engine that stops reading must not block a write for good.
    ::fcntl(toEngine_, F_SETFL, ::fcntl(toEngine_, F_GETFL) | O_NONBLOCK);
    if (error != 0) {
        pid_ = -1;
        closeFd(toEngine_);
        closeFd(fromEngine_);
        startFailure_ = "cannot start " + command[0] + ": " + std::strerror(error);
        return;
    }
    outputClosed_ = false;
    sentAt_ = lastLineAt_ = Clock::now();
}

EngineProcess::~EngineProcess() {
    closeFd(toEngine_);
    if (pid_ > 0) {
        // The child is not reaped yet, so its id still names its group.
        ::kill(-pid_, SIGKILL);
        int status;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closeFd(fromEngine_);
}

bool EngineProcess::send(std::string_view line) {
    std::string text(line);
    text += '\n';
    return sendRaw(text);
}

bool EngineProcess::sendRaw(std::string_view bytes) {
    if (toEngine_ < 0) return false;
    sentAt_ = Clock::now();
    while (!bytes.empty()) {
        const ssize_t written = ::write(toEngine_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return false;
            // The pipe is full: wait for the engine to read, or for a stop.
            if (stop_ && stop_()) return false;
            pollfd p{toEngine_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

void EngineProcess::closeInput() {
    closeFd(toEngine_);
}

std::optional<std::string> EngineProcess::readLine(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    // One look at the pipe even when the time is already up, so that a zero
    // timeout still takes what has arrived; after that the deadline holds
    // however fast the engine writes.
    bool looked = false;
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            if (stripCarriageReturns_ && !line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, end + 1);
            if (line.size() > MaxLineBytes) break;
            lastLineAt_ = Clock::now();
            return line;
        }
        if (outputClosed_ || overlongLine_) return std::nullopt;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (looked && left <= 0) return std::nullopt;
        looked = true;
        pollfd p{fromEngine_, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<long>(left, 0)));
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        // pending_ holds part of one line here: read no further than the
        // bound, a CR and one byte more, so that an endless line is never
        // held whole.
        char chunk[4096];
        const size_t room = std::min(sizeof chunk, OverlongPart - pending_.size());
        const ssize_t got = ::read(fromEngine_, chunk, room);
        if (got > 0)
            pending_.append(chunk, size_t(got));
        else if (got == 0 || errno != EINTR)
            outputClosed_ = true; // a last line without a line feed is dropped
        if (pending_.size() >= OverlongPart && pending_.find('\n') == std::string::npos) break;
    }
    overlongLine_ = true;
    pending_.clear();
    return std::nullopt;
}

double EngineProcess::replyMs() const {
    return std::chrono::duration<double, std::milli>(lastLineAt_ - sentAt_).count();
}

std::optional<int> EngineProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (exitStatus_) return exitStatus_;
    const auto until = Clock::now() + timeout;
    for (;;) {
        siginfo_t info{};
        const int done = ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (done == 0 && info.si_pid == pid_) {
            exitStatus_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
            return exitStatus_;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::unique_ptr<EngineChannel> startEngine(const std::vector<std::string>& command,
                                           bool stripCarriageReturns, std::function<bool()> stop) {
    return std::make_unique<EngineProcess>(command, stripCarriageReturns, std::move(stop));
}

} // namespace vorlane::manager
