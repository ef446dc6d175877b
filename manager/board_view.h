// The board as terminal text, and the names of its cells. Columns are x,
// lettered A to T (A is x 0) along the top and bottom edges; rows are y,
// numbered 0 to 19 from the top down both side edges; so "K10" is the
// protocol's 10,10. Black stones are X, white ones O.
//
// With colour (ANSI escapes) the stones are drawn in two colours, the last
// stone in reverse video and a winning run on green. Without colour the
// last stone is put in parentheses, so that piped output still shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "manager/referee.h"

namespace vorlane::manager {

std::string boardText(const Referee& referee, const std::optional<Run>& win, bool colour);
// The board for small terminals, one column a cell: the letters above it,
// the row numbers on its left; without colour the last stone is the lower
// case x or o.
std::string compactBoardText(const Referee& referee, const std::optional<Run>& win, bool colour);

// "K10" for x 10, y 10.
std::string cellName(int x, int y);

// A cell as a person types it: "x,y" (blanks allowed around the numbers)
// or a column letter in either case followed by the row number. Nothing when
// the text is neither; the numbers, which may be negative, are not checked
// against the board.
std::optional<std::pair<int, int>> parseCell(std::string_view text);

} // namespace vorlane::manager
