// replyLine: the one writer of output lines, used by the main thread and by
// search workers. Each line is formatted, written with its line end and
// flushed under one lock, so lines of two threads never mix.
#pragma once

#include <cstdio>

namespace vorlane {

void replyLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where replies go (standard output unless a test redirects them).
void setReplyStream(std::FILE* stream);

// Ends the process at once with status 0, without running static
// destructors under a worker that may still run, and without waiting for a
// worker that is stuck writing to a full output pipe.
[[noreturn]] void exitProcess();

} // namespace vorlane
