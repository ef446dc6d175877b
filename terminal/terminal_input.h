// What a person types at the terminal, read from standard input in slices
// of at most 100 ms, so that the caller also sees, as they happen, an
// interrupt (Ctrl-C), a change of the terminal's size, and lines typed
// while the engine thinks. Front-end code, one per program, one thread.
#pragma once

#include <chrono>
#include <string>

namespace vorlane::terminal {

enum class Typed {
    Nothing,   // the wait passed
    Line,      // a whole line (without its line end)
    End,       // the end of input (Ctrl-D); stays so
    Interrupt, // Ctrl-C, a hang-up or a termination request
    Resize,    // the terminal changed size: draw the screen again
};

class TerminalInput {
  public:
    // Catches SIGWINCH, without SA_RESTART so that a wait sees it at once.
    TerminalInput();

    // Waits up to timeout for one of the events; a Line is put in line.
    Typed wait(std::chrono::milliseconds timeout, std::string& line);
    // Takes what was typed without Enter out of the terminal's line buffer
    // (leaving line mode for a moment, which makes it readable) and returns
    // it; whole lines typed meanwhile stay for wait(). Empty when nothing
    // was, or when the input is no terminal.
    std::string takeUnfinishedLine();

  private:
    std::string pending_; // bytes read but not yet a whole line
    bool ended_ = false;
};

} // namespace vorlane::terminal
