// Board fixtures: positions written as a few rows of a diagram, and an
// independent recomputation of the threat bookkeeping to hold the incremental
// one against.
//
// A diagram row is a string of 'X' (engine stone, state 1), 'O' (opponent
// stone, state 2) and '.' (empty); character c of row r is the cell
// (originX + c, originY + r), so a row runs along x (direction 1) and a
// column along y (direction 0). Everything else on the 20x20 board is empty.
//
// The tables of each rule are built once per test program and shared by all
// positions made here, as they are in the engine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "position/position.h"
#include "support/bookkeeping_check.h"

namespace vorlane::test {

struct Stone {
    Cell cell;
    int state; // 1 engine, 2 opponent
};

struct Diagram {
    int originX = 0;
    int originY = 0;
    std::vector<std::string> rows;
};

// The shared 20x20 tables of one rule (0: five or more wins, 1: exactly five).
std::shared_ptr<const TableGen> sharedTables(int rule);
// One key set shared by every position of the test program.
std::shared_ptr<const ZobristKeys> sharedKeys();

// An empty 20x20 position.
Position emptyPosition(int rule = 0);

// The stones of a diagram in row-major order.
std::vector<Stone> parseDiagram(const Diagram& diagram);

// The stones of a diagram, placed so that `toMove` (0 engine, 1 opponent)
// is to move afterwards, or in diagram order when toMove is -1. Since the
// side to move follows the first stone's player and the stone count, one
// stone of the right player is placed first; the diagram must hold one.
Position positionFrom(const Diagram& diagram, int rule = 0, int toMove = -1);

// Places stones one by one with setCell.
void placeStones(Position& position, const std::vector<Stone>& stones);

// The cells of list (player, category), head first, following `next`;
// stops after 400 cells so that a cycle cannot hang a test.
std::vector<Cell> listCells(const Position& position, int player, int category);

// The cells of a diagram-like set of coordinates, for comparing lists as sets.
std::vector<Cell> sortedCells(std::vector<Cell> cells);

// bookkeepingFault as a test assertion.
::testing::AssertionResult bookkeepingIsConsistent(const Position& position);

// What positions built from the same stones must agree on, list order
// aside: stones, hash, codes, categories, counts and score.
::testing::AssertionResult sameBookkeeping(const Position& a, const Position& b);

} // namespace vorlane::test
