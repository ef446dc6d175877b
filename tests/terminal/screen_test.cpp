// The screen's layout for terminals of every size: never more lines than
// the terminal has, never a line as wide as it, the board whole at 80x24.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/screen.h"

namespace vorlane::terminal {
namespace {

// The screen's lines after the clearing, colour escapes taken out.
std::vector<std::string> visibleLines(const std::string& screen) {
    std::string plain;
    // The clearing sequence is four characters long, so the copy starts right after it; the text
    // must contain it.
    for (size_t i = screen.find("\x1b[2J") + 4; i < screen.size(); ++i) {
        if (screen[i] == '\x1b') {
            // Colour escapes end in 'm'; the loop's own increment then steps past that letter.
            i = screen.find('m', i);
            continue;
        }
        plain += screen[i];
    }
    std::vector<std::string> lines;
    size_t from = 0;
    // With <=, text ending in a newline still yields its last, empty line: "a\n" gives "a" and "",
    // as a terminal would count them.
    while (from <= plain.size()) {
        const size_t end = std::min(plain.find('\n', from), plain.size());
        lines.push_back(plain.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

TEST(Screen, EverySizeFitsItsTerminal) {
    Referee referee;
    // Fills two full lines of twenty cells, at second coordinate 0 and 7, with the third argument
    // alternating between 0 and 1.
    for (int i = 0; i < 40; ++i) referee.place(i % 20, i / 20 * 7, i % 2);
    ScreenContent content;
    content.referee    = &referee;
    content.colour     = true;
    content.heading    = {"You: black X", "A very long engine name indeed, longer than the panel",
                          "Rule 0", "Thinking: 1000 ms a move"};
    // A 300-character word has no blank to break at, so it must be cut mid-word.
    content.note       = std::string(300, 'n') + "\nand a second paragraph of several words";
    content.depthTitle = "Vorlane's view, black's side:";
    for (int d = 1; d <= 30; ++d)
        content.depths.push_back("depth " + std::to_string(d) +
                                 ": White wins by force in 3, 1234 ms");
    content.status = std::string(100, 's');
    content.prompt = "black X to move > " + std::string(100, 'p');

    const TerminalSize sizes[] = {{80, 24}, {200, 60}, {79, 24}, {80, 23}, {40, 23},
                                  {24, 23}, {23, 30},  {80, 10}, {20, 5},  {1, 1}};
    for (const TerminalSize size : sizes) {
        for (const bool page : {false, true}) {
            // The same content serves both passes, so the page has to be emptied again for each
            // new size.
            content.page    = page ? std::string(3000, 'h') : "";
            const auto text = screenText(content, size);
            EXPECT_EQ(text.rfind("\x1b[H\x1b[2J", 0), 0u);
            const auto lines = visibleLines(text);
            const std::string where =
                std::to_string(size.columns) + "x" + std::to_string(size.rows);
            EXPECT_LE(lines.size(), size_t(size.rows)) << where;
            // A line stays at least one character short of the width; at one column the bound
            // becomes 2, which still allows a single character.
            for (const auto& line : lines)
                EXPECT_LT(line.size(), size_t(std::max(size.columns, 2))) << where << ": " << line;
        }
    }
}

TEST(Screen, At80x24TheBoardIsWholeWithTheLatestDepthsBesideIt) {
    Referee referee;
    ScreenContent content;
    content.referee    = &referee;
    content.heading    = {"You: black X"};
    content.note       = "You played K10.";
    content.depthTitle = "Its view:";
    for (int d = 1; d <= 30; ++d) content.depths.push_back("depth " + std::to_string(d));
    content.status   = "thinking";
    content.prompt   = "> ";
    const auto lines = visibleLines(screenText(content, {80, 24}));
    ASSERT_EQ(lines.size(), 24u);
    // Four characters of margin, twenty letters and nineteen blanks between them make 43.
    EXPECT_EQ(lines[0].substr(0, 43), "    A B C D E F G H I J K L M N O P Q R S T");
    EXPECT_EQ(lines[21].substr(0, 43), lines[0].substr(0, 43));
    EXPECT_EQ(lines[0].substr(49), "You: black X");
    // Thirty depths cannot all fit beside 22 board lines, so the newest must be the one at the
    // bottom.
    EXPECT_EQ(lines[21].substr(49), "depth 30");
    EXPECT_EQ(lines[22], "thinking");
    EXPECT_EQ(lines[23], "> ");
}

TEST(Screen, WrappingBreaksAtBlanksAndKeepsLinesThatFit) {
    // "three four" is ten characters, one too many for a width of 9.
    EXPECT_EQ(wrapped("one two three four", 9),
              (std::vector<std::string>{"one two", "three", "four"}));
    // Seven characters fit in 9, so leading and repeated blanks survive untouched.
    EXPECT_EQ(wrapped("  a   b", 9), (std::vector<std::string>{"  a   b"}));
    EXPECT_EQ(wrapped("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(wrapped("x\ny", 4), (std::vector<std::string>{"x", "y"}));
}

// Its lines break between the items of a list where they can.
TEST(Screen, AHangingEntryLinesUpUnderItsFirstLine) {
    // The indent of 6 matches the prefix already written, leaving 7 of 13 columns: "one two" fits
    // exactly.
    EXPECT_EQ("  -x  " + hanging("one two three four", 6, 13),
              "  -x  one two\n      three\n      four");
    // Six columns remain, enough for "a b, c", yet the break comes after the comma to keep "c d"
    // together.
    EXPECT_EQ(hanging("a b, c d, e f", 2, 8), "a b,\n  c d,\n  e f");
    EXPECT_EQ(hanging("a, b, c", 2, 9), "a, b, c");
}

} // namespace
} // namespace vorlane::terminal
