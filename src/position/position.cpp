/*
 * Changes the board one stone at a time while keeping hash, codes, categories, lists and score in
 * step. A change runs in a fixed order: writeStone updates the lines' stones, the codes are
 * re-read from them, the categories follow from the codes, and evaluate reads the resulting tally
 * last. setCell and place share changeStone; takeBack replays what place saved instead of looking
 * it up. setTables redoes the derived state in full.
 */
#include "position/position.h"

namespace vorlane {

Position::Position(std::shared_ptr<const TableGen> tables, std::shared_ptr<const ZobristKeys> keys)
    : size_(int8_t(tables->size)), rule_(tables->rule), tables_(std::move(tables)),
      keys_(std::move(keys)) {
    lines.assign(size_t(tables_->lineCount()), LineStones{});
    codesByLine.assign(lines.size(), std::array<LineCodes, 2>{});
    for (int player = 0; player < 2; ++player) {
        categories[size_t(player)].fill(Unlisted);
        auto& next = listNext[size_t(player)];
        auto& prev = listPrev[size_t(player)];
        for (int category = 0; category < ListedCategories; ++category)
            next[size_t(listEnd(category))] = prev[size_t(listEnd(category))] = listEnd(category);
        // Every cell starts in the Unlisted list, which is never read.
        const int16_t unlisted = listEnd(Unlisted);
        // Each cell index gets a node, on the board or not, so moveToFront can unlink any cell
        // without a test.
        for (int16_t cell = 0; cell < BoardCells; ++cell) {
            prev[size_t(cell)] = cell == 0 ? unlisted : int16_t(cell - 1);
            next[size_t(cell)] = cell == BoardCells - 1 ? unlisted : int16_t(cell + 1);
        }
        next[size_t(unlisted)]               = 0;
        prev[size_t(unlisted)]               = BoardCells - 1;
        listCount_[size_t(player)][Unlisted] = BoardCells;
    }
}

bool Position::isEmpty(Cell cell) const {
    return isOnBoard(cell) && cellState(cell) == 0;
}

int32_t Position::setCell(Cell cell, int state) {
    return changeStone(cell, state, nullptr);
}

int32_t Position::place(Cell cell, int state, Placement& placement) {
    assert(state != 0);
    const auto& slots = tables_->cellLines[size_t(cell)];
    // The codes must be copied before changeStone overwrites them. A direction without a line
    // leaves its row unset, and takeBack skips the same one.
    for (int d = 0; d < 4; ++d)
        if (slots[d].line >= 0) placement.rows[size_t(d)] = codesByLine[size_t(slots[d].line)];
    placement.refiledCount = 0;
    return changeStone(cell, state, &placement);
}

int32_t Position::changeStone(Cell cell, int state, Placement* placement) {
    writeStone(cell, state);
    if (state != 0) {
        placeStone(cell, state - 1, placement);
    } else {
        const auto& slots = tables_->cellLines[size_t(cell)];
        for (int d = 0; d < 4; ++d)
            if (slots[d].line >= 0)
                scanLine(cell - slots[d].position * slots[d].step, slots[d], d, slots[d].position);
        // Runs once after all four lines, since the stone's own cell may change its code in each
        // of them.
        reclassify();
    }
    score_ = evaluate(tally(), sideToMove_);
    return score_;
}

int32_t Position::takeBack(Cell cell, const Placement& placement) {
    writeStone(cell, 0);
    const auto& slots = tables_->cellLines[size_t(cell)];
    for (int d = 0; d < 4; ++d)
        if (slots[d].line >= 0) restoreLine(cell, slots[d], d, placement.rows[size_t(d)]);
    // The restored codes mark nothing dirty, so the categories come from this record. Its order,
    // player by player in ascending cell index, is the one reclassify would use, which leaves the
    // lists in the same order.
    for (int i = 0; i < placement.refiledCount; ++i) {
        const Refiled& r = placement.refiled[size_t(i)];
        moveToList(r.cell, r.player, ThreatCategory(r.category));
    }
    score_ = evaluate(tally(), sideToMove_);
    return score_;
}

void Position::writeStone(Cell cell, int state) {
    // The callers' duties, checked in debug builds only.
    assert(isOnBoard(cell));
    assert(state == 0 ? cellState(cell) != 0 : (state <= 2 && cellState(cell) == 0));
    const auto& keyRows = keys_->keys;
    if (state != 0) {
        hash_ ^= keyRows[size_t(state)][size_t(cell)];
        if (++stoneCount_ == 1) firstPlayer_ = int8_t(state - 1);
    } else {
        // cellState reads the line bits, so this must come before they are cleared below.
        hash_ ^= keyRows[size_t(cellState(cell))][size_t(cell)];
        --stoneCount_;
    }
    // Parity decides, not who placed the last stone: with first player 1 and two stones, (1 + 2) %
    // 2 gives player 1.
    sideToMove_ = int8_t((firstPlayer_ + stoneCount_) % 2);

    for (const LineSlot& slot : tables_->cellLines[size_t(cell)]) {
        if (slot.line < 0) continue;
        LineStones& stones = lines[size_t(slot.line)];
        const uint32_t bit = 1u << slot.position;
        if (state != 0)
            stones[size_t(state - 1)] |= bit;
        else
            stones = {stones[0] & ~bit, stones[1] & ~bit};
    }
}

void Position::setTables(std::shared_ptr<const TableGen> newTables) {
    assert(newTables->size == size_);
    tables_ = std::move(newTables);
    rule_   = tables_->rule;
    // Codes of stones and of five cells are the same under every rule, so a
    // later re-scan would never revisit them: re-scan and re-classify all now.
    for (int d = 0; d < 4; ++d)
        for (int16_t start : tables_->lineStart[d])
            scanLine(start, tables_->cellLines[size_t(start)][d], d, -1);
    // scanLine marks only cells whose codes changed, but equal codes can classify differently: a
    // lone Overline is a WinningMove under rule 0 and Unlisted under others.
    for (int player = 0; player < 2; ++player)
        for (int x = 0; x < size_; ++x)
            for (int y = 0; y < size_; ++y) markDirty(player, makeCell(x, y));
    reclassify();
    score_ = evaluate(tally(), sideToMove_);
}

void Position::setEngineToMove() {
    // Every setCell recomputes the side to move as (firstPlayer + stoneCount)
    // mod 2; an odd parity would hand the second move to the wrong player.
    firstPlayer_ = int8_t(stoneCount_ % 2);
    sideToMove_  = 0;
    score_       = evaluate(tally(), sideToMove_);
}

CellCodes Position::codes(Cell cell) const {
    CellCodes codes;
    for (int player = 0; player < 2; ++player) {
        int index = categoryIndex[size_t(player)][size_t(cell)];
        // Peels off base-12 digits, direction 3 first: 157 yields 1, 1, 1, 0, so directions 0 to 3
        // hold 0, 1, 1, 1.
        for (int d = 3; d >= 0; --d, index /= 12)
            codes[size_t(player * 4 + d)] = int8_t(index % 12);
    }
    return codes;
}

bool Position::hasDirtyCells() const {
    for (const auto& words : dirty)
        for (uint64_t word : words)
            if (word) return true;
    return false;
}

} // namespace vorlane
