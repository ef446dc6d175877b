// The threat bookkeeping recomputed from the stones alone, and the check of
// a position's incremental bookkeeping against it: plain functions without a
// test framework, so that the position tests and the fuzz targets share them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "position/position.h"

namespace vorlane::test {

// Bookkeeping recomputed from the stones alone: each line is cut into
// segments with board coordinates (not the tables' geometry), each segment
// read from the pattern table, and the codes classified.
struct Bookkeeping {
    std::vector<CellCodes> codes;                   // by cell index, 628 entries
    std::vector<std::array<uint8_t, 2>> categories; // by cell index
    std::array<std::array<int16_t, ListedCategories>, 2> counts{};
};
Bookkeeping recomputeBookkeeping(const Position& position);

// Every invariant of the incremental bookkeeping: line records agree with
// each other, the hash and stone count match the stones, codes and
// categories equal the recomputation, each list is a well linked chain of
// exactly the cells of its category and its count is its length, no cell is
// in two lists of one player, and no dirty mark is left.
// Returns the first fault found, or an empty string.
std::string bookkeepingFault(const Position& position);

// The whole 20x20 board as diagram rows (row y, column x), for messages.
std::string boardText(const Position& position);

// A cell as "(x,y)", for messages.
std::string cellName(Cell cell);

} // namespace vorlane::test
