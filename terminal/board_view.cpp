/*
 * Renders a referee's board as text in a wide and a compact layout, and turns a typed cell back
 * into coordinates. Both renderers walk the rows from y = 0 downwards, ask the referee who holds
 * each cell and mark the last move, with escape codes if colour is on and with plain characters if
 * not. The column letters and row numbers they print are the ones parseCell reads, so "C4" is x =
 * 2, y = 4. Nothing is kept between calls.
 */
#include "terminal/board_view.h"

#include <cctype>
#include <cstdio>

namespace vorlane::terminal {

using manager::Referee;
using manager::Run;
using manager::Side;

namespace {

constexpr const char* Reset = "\x1b[0m";

// Walks the run from its starting cell in steps of (dx, dy); without a run no cell matches.
bool inRun(const std::optional<Run>& run, int x, int y) {
    if (!run) return false;
    for (int i = 0; i < run->length; ++i)
        if (run->x + i * run->dx == x && run->y + i * run->dy == y) return true;
    return false;
}

std::string columnLetters() {
    std::string line = "   ";
    for (int x = 0; x < Side; ++x) {
        line += ' ';
        line += char('A' + x);
    }
    return line + "\n";
}

// A decimal number of at most four digits, perhaps negative, at the front
// of text, which it consumes; blanks before it are skipped.
std::optional<int> number(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int value = 0, digits = 0;
    // Reading stops after a fifth digit, which is enough to reject the number below and keeps
    // value at 99999 or less, so it can't overflow.
    while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) && digits < 5) {
        value = value * 10 + (text.front() - '0');
        ++digits;
        text.remove_prefix(1);
    }
    if (digits == 0 || digits > 4) return std::nullopt;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return negative ? -value : value;
}

} // namespace

std::string boardText(const Referee& referee, const std::optional<Run>& win, bool colour) {
    const auto& moves = referee.moves();
    // With no moves both stay -1; x - 1 == lastX then holds at x = 0, but no row equals lastY, so
    // no bracket appears.
    const int lastX   = moves.empty() ? -1 : moves.back().x;
    const int lastY   = moves.empty() ? -1 : moves.back().y;
    std::string text  = columnLetters();
    for (int y = 0; y < Side; ++y) {
        char label[8];
        std::snprintf(label, sizeof label, "%2d ", y);
        text += label;
        for (int x = 0; x < Side; ++x) {
            const bool last  = x == lastX && y == lastY;
            const int player = referee.at(x, y);
            // The blank before each stone doubles as bracket space: a last move at x = 7 gets '('
            // here and its ')' in the blank before x = 8.
            text += !colour && last ? '(' : !colour && x - 1 == lastX && y == lastY ? ')' : ' ';
            const char stone = player < 0 ? '.' : player == 0 ? 'X' : 'O';
            if (!colour || player < 0) {
                text += stone;
                continue;
            }
            // The winning colour replaces the player's; inverse video is added on top, so a
            // winning last move shows both.
            if (inRun(win, x, y))
                text += "\x1b[1;30;42m";
            else
                text += player == 0 ? "\x1b[1;33m" : "\x1b[1;36m";
            if (last) text += "\x1b[7m";
            text += stone;
            text += Reset;
        }
        // A last move in the final column has no next cell to hold its ')'.
        text += !colour && lastX == Side - 1 && y == lastY ? ')' : ' ';
        std::snprintf(label, sizeof label, " %d\n", y);
        text += label;
    }
    return text + columnLetters();
}

std::string compactBoardText(const Referee& referee, const std::optional<Run>& win, bool colour) {
    const auto& moves = referee.moves();
    std::string text  = "   ";
    for (int x = 0; x < Side; ++x) text += char('A' + x);
    text += '\n';
    for (int y = 0; y < Side; ++y) {
        char label[8];
        std::snprintf(label, sizeof label, "%2d ", y);
        text += label;
        for (int x = 0; x < Side; ++x) {
            const int player = referee.at(x, y);
            const bool last  = !moves.empty() && moves.back().x == x && moves.back().y == y;
            char stone       = player < 0 ? '.' : player == 0 ? 'X' : 'O';
            if (!colour || player < 0) {
                // One character per cell leaves no room for brackets, so the last move is shown as
                // 'x' or 'o'.
                text += last ? char(std::tolower(stone)) : stone;
                continue;
            }
            text += inRun(win, x, y) ? "\x1b[1;30;42m" : player == 0 ? "\x1b[1;33m" : "\x1b[1;36m";
            if (last) text += "\x1b[7m";
            text += stone;
            text += Reset;
        }
        text += '\n';
    }
    return text;
}

// Accepts a letter and a row ("h7" gives 7, 7) or two numbers ("7,7"). Leftover text gives
// nullopt, but the range isn't checked: "Z99" gives (25, 99).
std::optional<std::pair<int, int>> parseCell(std::string_view text) {
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.front()))) {
        const int x = std::toupper(static_cast<unsigned char>(text.front())) - 'A';
        text.remove_prefix(1);
        const auto y = number(text);
        if (!y || !text.empty()) return std::nullopt;
        return std::pair{x, *y};
    }
    const auto x = number(text);
    if (!x || text.empty() || text.front() != ',') return std::nullopt;
    text.remove_prefix(1);
    const auto y = number(text);
    if (!y || !text.empty()) return std::nullopt;
    return std::pair{*x, *y};
}

} // namespace vorlane::terminal
