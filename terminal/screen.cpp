#include "terminal/screen.h"

#include <algorithm>

#include <sys/ioctl.h>

#include "terminal/board_view.h"

namespace vorlane::terminal {

namespace {

constexpr const char* ClearScreen = "\x1b[H\x1b[2J";
constexpr int FullColumns = 80, FullRows = 24;
// The compact board's rows and columns; a panel narrower than this is none.
constexpr int CompactRows = 23, CompactColumns = 24, NarrowestPanel = 16;
// The panel keeps this many lines for depth lines when there are some.
constexpr size_t DepthRoom = 4;
constexpr size_t Gap       = 2; // blanks between the board and the panel

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// Columns the text takes on the screen: colour escapes take none.
size_t visibleWidth(const std::string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            i = std::min(text.find('m', i), text.size());
            continue;
        }
        ++width;
    }
    return width;
}

std::string cut(const std::string& text, size_t width) {
    return text.size() > width ? text.substr(0, width) : text;
}

// The panel's lines: the heading, the note, then the latest depth lines
// that fit in height.
std::vector<std::string> panelLines(const ScreenContent& content, size_t width, size_t height) {
    std::vector<std::string> lines;
    for (const auto& line : content.heading) lines.push_back(cut(line, width));
    lines.push_back("");
    std::vector<std::string> depths;
    for (const auto& depth : content.depths)
        for (auto& line : wrapped(depth, width)) depths.push_back(std::move(line));
    const size_t depthRoom = depths.empty() ? 0 : DepthRoom;
    const size_t noteRoom =
        height > lines.size() + depthRoom ? height - lines.size() - depthRoom : 0;
    auto note = wrapped(content.note, width);
    if (note.size() > noteRoom) note.resize(noteRoom);
    lines.insert(lines.end(), note.begin(), note.end());
    if (!depths.empty() && lines.size() + 3 <= height) {
        if (!note.empty()) lines.push_back("");
        lines.push_back(cut(content.depthTitle, width));
        const size_t shown = std::min(depths.size(), height - lines.size());
        lines.insert(lines.end(), depths.end() - long(shown), depths.end());
    }
    if (lines.size() > height) lines.resize(height);
    return lines;
}

// The note under the other lines, as far as rows allow beside the status
// and prompt lines; with no room at all, its first line is the status.
void noteUnder(const std::string& note, size_t width, size_t rows, std::vector<std::string>& lines,
               std::string& status) {
    if (note.empty()) return;
    auto noteLines = wrapped(note, width);
    if (noteLines.empty()) return;
    const size_t room = rows > lines.size() + 2 ? rows - lines.size() - 2 : 0;
    if (room == 0) {
        status = noteLines.front();
        return;
    }
    if (noteLines.size() > room) noteLines.resize(room);
    lines.insert(lines.end(), noteLines.begin(), noteLines.end());
}

} // namespace

TerminalSize terminalSize() {
    winsize size{};
    if (::ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
    return {size.ws_col, size.ws_row};
}

std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    if (width == 0) return lines;
    for (const auto& paragraph : linesOf(text)) {
        // A line that fits keeps its blanks, so tables stay aligned.
        if (paragraph.size() <= width) {
            lines.push_back(paragraph);
            continue;
        }
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            const size_t start = paragraph.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
            std::string word = paragraph.substr(start, end - start);
            at               = end;
            if (!line.empty() && line.size() + 1 + word.size() <= width) {
                line += ' ' + word;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            while (word.size() > width) {
                lines.push_back(word.substr(0, width));
                word.erase(0, width);
            }
            line = word;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string screenText(const ScreenContent& content, TerminalSize size) {
    const bool full    = size.columns >= FullColumns && size.rows >= FullRows;
    const bool compact = !full && size.columns >= CompactColumns && size.rows >= CompactRows;
    // Never the last column: a line that fills it wraps on some terminals.
    const size_t width = size_t(std::clamp(size.columns, 1, FullColumns) - 1);
    // Too few lines for anything but the prompt.
    if (size.rows < 3) return ClearScreen + cut(content.prompt, width);
    std::vector<std::string> lines;
    std::string status = content.status;

    if (!content.page.empty()) {
        lines = wrapped(content.page, width);
        lines.resize(std::min(lines.size(), size_t(size.rows - 2)));
    } else if ((full || compact) && content.referee) {
        lines = linesOf(compact ? compactBoardText(*content.referee, content.win, content.colour)
                                : boardText(*content.referee, content.win, content.colour));
        size_t boardWidth = 0;
        for (const auto& line : lines) boardWidth = std::max(boardWidth, visibleWidth(line));
        const size_t panelWidth = width > boardWidth + Gap ? width - boardWidth - Gap : 0;
        if (panelWidth >= NarrowestPanel) {
            const auto panel = panelLines(content, panelWidth, lines.size());
            for (size_t i = 0; i < panel.size(); ++i)
                if (!panel[i].empty())
                    lines[i] +=
                        std::string(boardWidth + Gap - visibleWidth(lines[i]), ' ') + panel[i];
        } else {
            noteUnder(content.note, width, size_t(size.rows), lines, status);
        }
    } else {
        lines.push_back("The board needs a terminal of at least 24x23 (80x24 shows it whole).");
        noteUnder(content.note, width, size_t(size.rows), lines, status);
    }
    std::string text = ClearScreen;
    for (const auto& line : lines)
        text += (visibleWidth(line) > width ? cut(line, width) : line) + "\n";
    text += cut(status, width) + "\n";
    return text + cut(content.prompt, width);
}

std::string hanging(const std::string& text, size_t indent, size_t width) {
    std::vector<std::string> lines;
    // A list breaks between its items, after a comma, where it can: "500 ms"
    // cut in two reads badly.
    for (size_t from = 0; from < text.size();) {
        const size_t comma     = text.find(", ", from);
        const size_t end       = comma == std::string::npos ? text.size() : comma + 1;
        const std::string item = text.substr(from, end - from);
        from                   = end + 1;
        if (!lines.empty() && lines.back().size() + 1 + item.size() <= width - indent)
            lines.back().append(1, ' ').append(item);
        else
            for (std::string& line : wrapped(item, width - indent))
                lines.push_back(std::move(line));
    }
    std::string entry;
    for (const std::string& line : lines) {
        if (!entry.empty()) entry.append(1, '\n').append(indent, ' ');
        entry += line;
    }
    return entry;
}

} // namespace vorlane::terminal
