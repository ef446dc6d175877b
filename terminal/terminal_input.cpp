/*
 * Turns standard input, two signal flags and a deadline into one event a call. wait() first serves
 * a line already in pending_, then the end, an interrupt and a resize, and polls only when there
 * is none of these; what it reads goes into pending_ and the loop looks again.
 * takeUnfinishedLine() fills the same buffer, and both can set ended_.
 */
#include "terminal/terminal_input.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/interrupt.h"

namespace vorlane::terminal {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

volatile std::sig_atomic_t resized = 0;

void onResize(int) {
    resized = 1;
}

} // namespace

TerminalInput::TerminalInput() {
    struct sigaction action = {};
    action.sa_handler       = onResize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
}

Typed TerminalInput::wait(milliseconds timeout, std::string& line) {
    const auto until = Clock::now() + timeout;
    for (;;) {
        const size_t end = pending_.find('\n');
        // After the end of input, bytes without a line feed still count as a last line; end is
        // npos then, so all of pending_ is taken.
        if (end != std::string::npos || (ended_ && !pending_.empty())) {
            line = pending_.substr(0, end);
            pending_.erase(0, end == std::string::npos ? end : end + 1);
            return Typed::Line;
        }
        if (ended_) return Typed::End;
        if (interrupted()) return Typed::Interrupt;
        if (resized) {
            // Cleared before returning, so several size changes between two looks give one Resize.
            resized = 0;
            return Typed::Resize;
        }
        // One look at the input even when the wait is already over.
        const long left = std::chrono::ceil<milliseconds>(until - Clock::now()).count();
        pollfd input{0, POLLIN, 0};
        // With 250 ms left the polls last at most 100, 100 and 50 ms, and the flags above are
        // looked at between them.
        const int ready = ::poll(&input, 1, int(std::clamp<long>(left, 0, 100)));
        if (ready <= 0) {
            if (left <= 0) return Typed::Nothing;
            continue; // a slice passed, or a signal came
        }
        char chunk[1024];
        const ssize_t got = ::read(0, chunk, sizeof chunk);
        if (got > 0)
            pending_.append(chunk, size_t(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            ended_ = true;
    }
}

std::string TerminalInput::takeUnfinishedLine() {
    termios lineMode;
    if (::tcgetattr(0, &lineMode) != 0 || !(lineMode.c_lflag & ICANON)) return {};
    termios byteMode = lineMode;
    byteMode.c_lflag &= tcflag_t(~ICANON);
    // With both at 0 a read returns at once, with 0 when nothing is waiting, which ends the loop
    // below.
    byteMode.c_cc[VMIN]  = 0;
    byteMode.c_cc[VTIME] = 0;
    if (::tcsetattr(0, TCSANOW, &byteMode) != 0) return {};
    char chunk[1024];
    for (ssize_t got; (got = ::read(0, chunk, sizeof chunk)) > 0;)
        pending_.append(chunk, size_t(got));
    ::tcsetattr(0, TCSANOW, &lineMode);
    // With "go" and a line feed, then "ab" in pending_, the line "go" stays for wait() and "ab" is
    // returned.
    const size_t lineEnd   = pending_.rfind('\n');
    const size_t from      = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    std::string unfinished = pending_.substr(from);
    pending_.erase(from);
    // Out of line mode the end-of-input key is a byte like any other.
    const size_t endKey = unfinished.find(lineMode.c_cc[VEOF]);
    if (endKey != std::string::npos) {
        unfinished.erase(endKey);
        ended_ = true;
    }
    return unfinished;
}

} // namespace vorlane::terminal
