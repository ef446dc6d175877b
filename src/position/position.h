// Position: the board the engine reasons about.
//
// Stones live on packed lines (2 bits a cell, one record per board line),
// with the Zobrist hash, the stone count and the side to move. Every setCell
// also keeps the threat bookkeeping (per-cell pattern codes, threat
// categories and intrusive threat lists for both players) and the static
// score up to date. The state is private so that these always agree: only
// setCell, setTables and setEngineToMove change it, and the accessors are
// inline reads that cost nothing.
//
// Cost: setCell re-reads the segments around the cell on its four lines and
// re-files only the cells whose codes changed; it allocates nothing. A copy
// is a few flat arrays.
//
// A Position is used by one thread at a time: the game's board by the main
// thread, a search's snapshot and its copies by that search's worker. The
// tables and keys it points to are immutable and shared.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "position/tally.h"
#include "position/zobrist.h"
#include "tables/table_gen.h"
#include "types.h"

namespace vorlane {

// One cell's place in the threat list of one player, as the list shows it:
// -1 before the first and after the last cell.
struct CellListEntry {
    int16_t prev     = NoMove;
    int16_t next     = NoMove;
    uint8_t category = Unlisted;
};

// Pattern codes of a cell: player 0 in directions 0..3, then player 1.
using CellCodes = std::array<int8_t, 8>;

// The codes of one player along one line, by position in the line (20 used,
// padded so that 20 codes can be read from any segment start).
using LineCodes = std::array<int8_t, 40>;

ThreatCategory classify(const int8_t* codes, int32_t rule);

class Position {
  public:
    Position(std::shared_ptr<const TableGen> tables, std::shared_ptr<const ZobristKeys> keys);

    // Places a stone of state 1 or 2 on an empty cell, or removes the stone
    // (state 0) from an occupied one; returns the new score.
    int32_t setCell(Cell cell, int state);
    // A cell that place() moved to another list, and its category before.
    struct Refiled {
        int16_t cell;
        int8_t player;
        uint8_t category;
    };
    // What takeBack needs of a place(): the codes of the four lines through
    // the cell (direction by direction, both players) as place() found
    // them, and the cells it moved to other lists, in the order it moved
    // them (at most every cell of the four lines, for each player).
    struct Placement {
        std::array<std::array<LineCodes, 2>, 4> rows;
        std::array<Refiled, 2 * 4 * MaxBoardSide> refiled;
        int refiledCount;
    };
    // Exactly setCell(cell, state), keeping what takeBack needs.
    int32_t place(Cell cell, int state, Placement& placement);
    // Exactly setCell(cell, 0) for a stone that place() put there, on the
    // stones, codes and categories place() left: the codes come back from
    // the placement instead of the pattern table, and the cells place()
    // moved go back to their categories in the same order, without a
    // look-up: they are exactly the cells whose categories the old codes
    // change again.
    int32_t takeBack(Cell cell, const Placement& placement);
    // Replaces the tables (same board side) and brings every code and
    // category in line with them.
    void setTables(std::shared_ptr<const TableGen> newTables);
    // Puts the engine to move, whatever order the stones came in, so that
    // colours alternate correctly through a search from here.
    void setEngineToMove();
    // Exactly setCell(cell, state) then setCell(cell, 0), list order
    // included, at about half the cost; returns the score in between. For
    // the leaves of a search, which read only that score.
    int32_t placeAndRemove(Cell cell, int state);
    // Words of one bit a cell index.
    static constexpr int CellWords = (BoardCells + 63) / 64;
    // The list moves of one node's leaves, made together by settleLeaves.
    // Each leaf moves cells to the head of their lists; of a cell that
    // several leaves move, only the last move shapes the order the lists end
    // in, so only that one needs making.
    struct LeafMoves {
        // Enough words of cell bits to hold the rows within five of a stone.
        static constexpr int Words = 7;
        static_assert(Words <= CellWords);
        struct Leaf {
            int16_t firstWord;
            std::array<std::array<uint64_t, Words>, 2> cells;
        };
        std::array<Leaf, MaxMoves> leaves;
        int count = 0;
    };
    // placeAndRemove, with its list moves kept in `pending` instead of made:
    // exact once settleLeaves(pending) has run. Between the two, nothing may
    // change the position, and nothing may read the lists' order.
    int32_t placeAndRemove(Cell cell, int state, LeafMoves& pending);
    // Makes the list moves of the leaves in `pending`, in their order, and
    // empties it.
    void settleLeaves(LeafMoves& pending);

    // An on-board empty cell.
    bool isEmpty(Cell cell) const;
    // The state (0, 1, 2) of an on-board cell.
    int cellState(Cell cell) const {
        assert(isOnBoard(cell));
        const LineSlot& slot     = tables_->cellLines[size_t(cell)][0];
        const LineStones& stones = lines[size_t(slot.line)];
        return int(stones[0] >> slot.position & 1) | int(stones[1] >> slot.position & 1) << 1;
    }

    uint64_t hash() const { return hash_; }
    int stoneCount() const { return stoneCount_; }
    // The player (0 engine, 1 opponent) of the first stone placed.
    int firstPlayer() const { return firstPlayer_; }
    int sideToMove() const { return sideToMove_; }
    // The static evaluation, from the engine's point of view.
    int32_t score() const { return score_; }
    int size() const { return size_; }
    int32_t rule() const { return rule_; }
    const std::shared_ptr<const TableGen>& tables() const { return tables_; }
    const std::shared_ptr<const ZobristKeys>& keys() const { return keys_; }

    // The threat lists: per player and category, newest cell first.
    int listCount(int player, int category) const {
        return listCount_[size_t(player)][size_t(category)];
    }
    Cell listHead(int player, int category) const {
        return shown(listNext[size_t(player)][size_t(listEnd(category))]);
    }
    CellListEntry listEntry(Cell cell, int player) const {
        return {shown(listPrev[size_t(player)][size_t(cell)]),
                shown(listNext[size_t(player)][size_t(cell)]),
                categories[size_t(player)][size_t(cell)]};
    }
    // Calls f(cell) for each cell of a list, in list order.
    template <typename F> void forEachListed(int player, int category, F&& f) const {
        const auto& next  = listNext[size_t(player)];
        const int16_t end = listEnd(category);
        for (int16_t cell = next[size_t(end)]; cell != end; cell = next[size_t(cell)])
            f(Cell(cell));
    }
    // The lists' forward links, for a copy that keeps their present order:
    // [player][cell] is the cell after it in its list, [player][listEnd(c)]
    // the first cell of list c, and a list ends where it reaches listEnd(c).
    using ListLinks = std::array<std::array<int16_t, BoardCells + ListedCategories + 1>, 2>;
    const ListLinks& listLinks() const { return listNext; }
    static constexpr int16_t listEnd(int category) { return int16_t(BoardCells + category); }

    // What the bookkeeping checks read: a cell's codes, one player's codes
    // along a line, the stones of a line (one bit a position per player),
    // and whether a cell awaits re-classification.
    CellCodes codes(Cell cell) const;
    const LineCodes& lineCodes(int line, int player) const {
        return codesByLine[size_t(line)][size_t(player)];
    }
    using LineStones = std::array<uint32_t, 2>;
    const LineStones& lineStones(int line) const { return lines[size_t(line)]; }
    bool hasDirtyCells() const;

  private:
    bool isOnBoard(Cell cell) const {
        return cellX(cell) >= 0 && cellY(cell) >= 0 && cellX(cell) < size_ && cellY(cell) < size_;
    }

    // The threat lists are circular and doubly linked through one node per
    // cell index, closed by one end node per category, Unlisted included:
    // moving a cell between lists then takes no test at all.
    static constexpr Cell shown(int16_t node) { return node >= BoardCells ? NoMove : Cell(node); }

    using ListCounts = std::array<std::array<int16_t, ListedCategories + 1>, 2>;

    // setCell, recording what it moves in `placement` when one is given.
    int32_t changeStone(Cell cell, int state, Placement* placement);
    // Updates the hash, the stone count, the side to move and the lines'
    // stones for a stone placed (state 1, 2) or removed (state 0).
    void writeStone(Cell cell, int state);
    // For a stone of player `mover` just written on `cell`: re-reads the
    // codes of its four lines, and re-files the cells whose categories
    // change; with a placement, records the moves there.
    void placeStone(Cell cell, int mover, Placement* placement);
    // Puts a line's codes back to `rows`, with the category indices of the
    // cells that change.
    void restoreLine(Cell cell, LineSlot slot, int direction, const std::array<LineCodes, 2>& rows);
    // Re-reads the codes of the line that starts at start, around position
    // `around` or, with around < 0, of the whole line.
    void scanLine(int start, LineSlot slot, int direction, int around);
    // Calls f(player, position, cell, code, old code) for each position of a
    // line whose code differs from the stored one when the line holds
    // `stones`: around position `around`, or anywhere with around < 0.
    template <typename F>
    void forEachCodeChange(const LineStones& stones, int start, LineSlot slot, int around,
                           F&& f) const;
    // The same for a stone of player `mover` placed at the slot's position,
    // which `stones` hold and the stored codes do not, except at the stone's
    // own position: returns the mover's new code there (the other player's
    // becomes None). The mover's segment around the stone keeps its bounds,
    // the other player's splits in two there.
    template <typename F>
    int8_t forEachPlacingChange(const LineStones& stones, int start, LineSlot slot, int mover,
                                F&& f) const;
    // Stores one changed code of a line and keeps the cell's category index.
    void storeCode(std::array<LineCodes, 2>& rows, int weight, int player, int position, int at,
                   int8_t code, int8_t old);
    // Calls f(player, cell) for each marked cell, player by player in
    // ascending cell index, and clears the marks.
    template <typename F> void forEachDirtyCell(F&& f);
    // Moves each marked cell whose category changed to its new list.
    void reclassify();
    // placeAndRemove but for the list moves, which it writes to `moved`.
    int32_t scoreLeaf(Cell cell, int state, LeafMoves::Leaf& moved);
    // Moves the cells of `moved` to the heads of their lists, player by
    // player in ascending cell index.
    void moveLeafCells(const LeafMoves::Leaf& moved);
    // Gives a cell a category, with the lists' counts and tally, but leaves
    // it where it is in the lists; returns the category it had.
    uint8_t setCategory(Cell cell, int player, ThreatCategory category);
    void moveToList(Cell cell, int player, ThreatCategory category);
    // Takes a cell out of its list and puts it at the list's head.
    void moveToFront(Cell cell, int player);
    Tally tally() const { return Tally{} + packedTally_; }
    static int32_t evaluate(const Tally& tally, int side);
    void markDirty(int player, int cell) { dirty[player][cell >> 6] |= uint64_t(1) << (cell & 63); }

    uint64_t hash_ = 0;
    int8_t size_;
    int32_t rule_;
    std::shared_ptr<const TableGen> tables_;
    std::shared_ptr<const ZobristKeys> keys_;
    int16_t stoneCount_ = 0;
    int8_t firstPlayer_ = 0;
    int8_t sideToMove_  = 0;
    // Each line's stones, one bit a position, per player.
    std::vector<LineStones> lines;
    // Per line and player, the code of each position.
    std::vector<std::array<LineCodes, 2>> codesByLine;
    // Per player and cell, the index of the cell's four codes (direction 0
    // most significant, base PatternCodeCount) in the category table, kept
    // up to date as single codes change.
    std::array<std::array<uint16_t, BoardCells>, 2> categoryIndex{};
    std::array<std::array<uint8_t, BoardCells>, 2> categories;
    ListLinks listNext, listPrev;
    ListCounts listCount_{};
    // The lists' counts as a packed tally, kept as cells change lists.
    int64_t packedTally_ = 0;
    int32_t score_       = 0;
    // Cells whose codes for a player changed since their last classification,
    // one bit per cell index, so that re-classification visits only them in
    // ascending cell index.
    std::array<std::array<uint64_t, CellWords>, 2> dirty{};
};

} // namespace vorlane
