// The names of the board's cells, as every front end shows them. Columns
// are x, lettered A to T (A is x 0); rows are y, numbered 0 to 19 from the
// top down; so "K10" is the protocol's 10,10.
#pragma once

#include <string>

namespace vorlane::manager {

// "K10" for x 10, y 10.
std::string cellName(int x, int y);

} // namespace vorlane::manager
