// Position: the board the engine reasons about.
//
// Stones live on packed lines (2 bits a cell, one record per board line),
// with the Zobrist hash, the stone count and the side to move. Every setCell
// also keeps the threat bookkeeping (per-cell pattern codes, threat
// categories and intrusive threat lists for both players) and the static
// score up to date. setCell allocates nothing; a copy is a few flat arrays.
//
// A Position is used by one thread at a time: the game's by the main
// thread, each worker's copy by its worker. The tables and keys it points to
// are immutable and shared.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/zobrist.h"
#include "tables/table_gen.h"
#include "types.h"

namespace vorlane {

// One cell's place in the threat list of one player.
struct CellListEntry {
    int16_t prev     = -1;
    int16_t next     = -1;
    uint8_t category = Unlisted;
};

// Pattern codes of a cell: player 0 in directions 0..3, then player 1.
using CellCodes = std::array<int8_t, 8>;

// The codes of one player along one line, by position in the line (20 used,
// padded for whole-vector compares).
using LineCodes = std::array<int8_t, 32>;

ThreatCategory classify(const int8_t* codes, int32_t rule);

class Position {
  public:
    Position(std::shared_ptr<const TableGen> tables, std::shared_ptr<const ZobristKeys> keys);

    bool isEmpty(Cell cell) const;
    // Places a stone of state 1 or 2 on an empty cell, or removes the stone
    // (state 0) from an occupied one; returns the new score.
    int32_t setCell(Cell cell, int state);
    // Replaces the tables (same board side) and brings every code and
    // category in line with them.
    void setTables(std::shared_ptr<const TableGen> newTables);
    // The state (0, 1, 2) of an on-board cell.
    int cellState(Cell cell) const;

    uint64_t hash = 0;
    int8_t size;
    int32_t rule;
    std::shared_ptr<const TableGen> tables;
    std::shared_ptr<const ZobristKeys> keys;
    int16_t stoneCount = 0;
    int8_t firstPlayer = 0;
    int8_t sideToMove  = 0;
    // Each line record holds its cells' 2-bit states, position p at bits 2p.
    std::vector<uint64_t> lines;
    std::vector<CellCodes> cellPatterns;
    // The same codes by line, so a line update compares whole rows at once.
    std::vector<std::array<LineCodes, 2>> lineCodes;
    std::vector<std::array<CellListEntry, 2>> cellLists;
    std::array<std::array<int16_t, ListedCategories>, 2> listHead;
    std::array<std::array<int16_t, ListedCategories>, 2> listCount{};
    int32_t score = 0;
    // Cells whose codes for a player changed since their last classification,
    // one bit per cell index, so that re-classification visits only them in
    // ascending cell index.
    std::array<std::array<uint64_t, (BoardCells + 63) / 64>, 2> dirty{};

  private:
    // Re-reads the codes of the segments around the changed cell.
    void updateLine(Cell cell, const LineSlot& slot, int direction);
    // Re-reads the codes of the line that starts at start, around position
    // `around` or, with around < 0, of the whole line.
    void scanLine(int start, const LineSlot& slot, int direction, int around);
    // Starts loading the pattern entries that updateLine will read.
    void prefetchLine(const LineSlot& slot) const;
    void reclassify();
    void moveToList(Cell cell, int player, ThreatCategory category);
    int32_t evaluate() const;
    void markDirty(int player, int cell) { dirty[player][cell >> 6] |= uint64_t(1) << (cell & 63); }
};

} // namespace vorlane
