// The terminal's screen for a game against the engine, laid out to fit the
// terminal whole: at 80x24 or more the board (22 rows, 47 columns) with a
// side panel of at most 30 columns on its right (the players and settings,
// what happened last, the engine's latest depth lines), then a status line
// and the prompt line, 24 lines in all, none longer than 79 columns. Smaller
// terminals get a compact board (one column a cell, 21 rows) with the panel
// beside it where there is room; when even that does not fit, a one-line
// hint. A page of text (help) takes the place of the board and panel.
// Front-end code; screenText and wrapped depend on their arguments alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "manager/referee.h"

namespace vorlane::terminal {

// The terminal front end speaks the manager's vocabulary throughout.
using namespace manager;

struct TerminalSize {
    int columns = 80, rows = 24;
};

// The size of the terminal on standard output; 80x24 when it is none.
TerminalSize terminalSize();

struct ScreenContent {
    const Referee* referee = nullptr;
    std::optional<Run> win;
    bool colour = false;
    std::vector<std::string> heading; // the panel's first lines
    std::string note;                 // what happened last, wrapped in the panel
    std::string depthTitle;           // above the depth lines
    std::vector<std::string> depths;  // oldest first; the latest that fit are shown
    std::string page;                 // when not empty, shown instead of board and panel
    std::string status;               // one line under the board
    std::string prompt;               // the last line, where the cursor stays
};

// The whole screen: clear, then the lines; the last line has no line end.
std::string screenText(const ScreenContent& content, TerminalSize size);

// text broken at blanks into lines of at most width columns (longer words
// are cut); line feeds in text start new lines.
std::vector<std::string> wrapped(const std::string& text, size_t width);

// An entry of a table of options or commands: text wrapped so that, after
// a first line that the caller begins with indent columns of its own, its
// lines are indented that much and none is longer than width.
std::string hanging(const std::string& text, size_t indent, size_t width);

} // namespace vorlane::terminal
