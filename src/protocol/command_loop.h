// The command loop: reads the manager's lines, recognises each command by
// its leading keyword and carries it out completely (any move included)
// before the next line is read.
#pragma once

#include <cstdio>

#include "protocol/game_state.h"

namespace vorlane {

// One command line: at most 255 characters, NUL-terminated.
struct CommandLine {
    char text[256] = {};
};

// Reads the next line: the line feed removed, a line longer than 255
// characters cut, a final carriage return removed. False at the end of
// input, where a last line without a line feed is dropped.
bool readCommandLine(std::FILE* in, CommandLine& line);

// Carries out the command in line; false when the process must end (END,
// or the end of input inside a BOARD list).
bool dispatchCommand(std::FILE* in, CommandLine& line, GameState& game);

// Reads and carries out commands until END or the end of input.
void runCommandLoop(std::FILE* in, GameState& game);

} // namespace vorlane
