// Types and constants shared by every part of the engine.
//
// A cell is named by one signed 16-bit index x*32 + y (x first, as the
// protocol writes "x,y"); the stride is 32 whatever the board side, so the
// 20x20 board uses indices 0..627. -1 means "no cell" or "no move" everywhere.
#pragma once

#include <cstdint>

namespace vorlane {

using Cell = int16_t;

constexpr Cell NoMove      = -1;
constexpr int CellStride   = 32;
constexpr int MaxBoardSide = 20;
constexpr int MaxMoves     = 400;

// How many index values the cells of a board of the given side use: the
// last cell, (side - 1, side - 1), is the highest.
constexpr int cellIndexCount(int side) {
    return (side - 1) * CellStride + side;
}
constexpr int BoardCells = cellIndexCount(MaxBoardSide); // 628

// Score scale: search window and loss values, decisive threshold.
constexpr int32_t ScoreLimit    = 1310720;
constexpr int32_t DecisiveScore = 163840;
constexpr int MaxDepth          = 10;

constexpr Cell makeCell(int x, int y) {
    return Cell(x * CellStride + y);
}
constexpr int cellX(Cell c) {
    return c / CellStride;
}
constexpr int cellY(Cell c) {
    return c % CellStride;
}

// What a stone of one player on a cell makes in one line, or what the
// player's own stone there is part of.
enum PatternCode : int8_t {
    None          = 0,
    ClosedTwo     = 1,
    OpenTwo       = 2,
    ClosedThree   = 3,
    OpenThree     = 4,
    Four          = 5,
    OpenFour      = 6,
    Five          = 7,
    Overline      = 8,
    Stone         = 9,
    FiveStone     = 10,
    OverlineStone = 11,
};
// How many codes there are: a cell's four codes, one per direction, make
// one index in base PatternCodeCount.
constexpr int PatternCodeCount = OverlineStone + 1;

// The threat category of a cell for one player, strongest first.
enum ThreatCategory : uint8_t {
    FiveOnBoard       = 0,
    WinningMove       = 1,
    WinningThreat     = 2,
    FourAndMinor      = 3,
    LoneFour          = 4,
    DoubleOpenThree   = 5,
    OpenThreeAndMinor = 6,
    LoneOpenThree     = 7,
    DoubleMinor       = 8,
    LoneMinor         = 9,
    ClosedTwoOnly     = 10,
    Unlisted          = 11,
};
constexpr int ListedCategories = 11;

} // namespace vorlane
