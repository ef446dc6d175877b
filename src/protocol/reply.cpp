#include "protocol/reply.h"

#include <cstdarg>
#include <cstdlib>
#ifndef VORLANE_SINGLE_THREADED
#include <mutex>
#endif

namespace vorlane {

namespace {
#ifdef VORLANE_SINGLE_THREADED
// One thread writes every line: there is nothing to keep apart.
struct OutputLock {
    bool try_lock() { return true; }
};
struct HeldLock {
    explicit HeldLock(OutputLock&) {}
};
#else
using OutputLock = std::mutex;
using HeldLock   = std::lock_guard<std::mutex>;
#endif

OutputLock outputLock;
std::FILE* replyStream = nullptr; // null: standard output
} // namespace

void setReplyStream(std::FILE* stream) {
    HeldLock lock(outputLock);
    replyStream = stream;
}

void replyLine(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    if (length < 0) return;
    if (length > int(sizeof text) - 2) length = int(sizeof text) - 2;
    text[length++] = '\n';

    HeldLock lock(outputLock);
    std::FILE* out = replyStream ? replyStream : stdout;
    std::fwrite(text, 1, size_t(length), out);
    std::fflush(out);
}

void exitProcess() {
    // Every reply was flushed as it was written. A worker may hold the lock
    // while it waits on a full output pipe; then the process ends without
    // it, rather than wait for a manager that no longer reads.
    if (outputLock.try_lock()) std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace vorlane
