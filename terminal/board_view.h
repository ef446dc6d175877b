// The board as terminal text, and its cells as a person types them. The
// column letters run along the top and bottom edges, the row numbers down
// both side edges, as the cells are named (manager/cell_name.h). Black
// stones are X, white ones O.
//
// With colour (ANSI escapes) the stones are drawn in two colours, the last
// stone in reverse video and a winning run on green. Without colour the
// last stone is put in parentheses, so that piped output still shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "manager/referee.h"

namespace vorlane::terminal {

std::string boardText(const manager::Referee& referee, const std::optional<manager::Run>& win,
                      bool colour);
// The board for small terminals, one column a cell: the letters above it,
// the row numbers on its left; without colour the last stone is the lower
// case x or o.
std::string compactBoardText(const manager::Referee& referee,
                             const std::optional<manager::Run>& win, bool colour);

// A cell as a person types it: "x,y" (blanks allowed around the numbers)
// or a column letter in either case followed by the row number. Nothing when
// the text is neither; the numbers, which may be negative, are not checked
// against the board.
std::optional<std::pair<int, int>> parseCell(std::string_view text);

} // namespace vorlane::terminal
