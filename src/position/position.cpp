#include "position/position.h"

namespace vorlane {

Position::Position(std::shared_ptr<const TableGen> tables, std::shared_ptr<const ZobristKeys> keys)
    : size_(int8_t(tables->size)), rule_(tables->rule), tables_(std::move(tables)),
      keys_(std::move(keys)) {
    const size_t indexCount = size_t(cellIndexCount(size_));
    lines.assign(size_t(tables_->lineCount()), 0);
    cellPatterns.assign(indexCount, CellCodes{});
    lineCodes.assign(lines.size(), std::array<LineCodes, 2>{});
    cellLists.assign(indexCount, std::array<CellListEntry, 2>{});
    for (auto& heads : listHead_) heads.fill(NoMove);
}

bool Position::isEmpty(Cell cell) const {
    const int x = cellX(cell), y = cellY(cell);
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return false;
    return cellState(cell) == 0;
}

int32_t Position::setCell(Cell cell, int state) {
    const auto& keyRows = keys_->keys;
    if (state != 0) {
        hash_ ^= keyRows[size_t(state)][size_t(cell)];
        if (++stoneCount_ == 1) firstPlayer_ = int8_t(state - 1);
    } else {
        hash_ ^= keyRows[size_t(cellState(cell))][size_t(cell)];
        --stoneCount_;
    }
    sideToMove_ = int8_t((firstPlayer_ + stoneCount_) % 2);

    const auto& slots = tables_->cellLines[size_t(cell)];
    for (int d = 0; d < 4; ++d) {
        const LineSlot& slot = slots[d];
        if (slot.line < 0) continue;
        uint64_t& record = lines[size_t(slot.line)];
        const int shift  = 2 * slot.position;
        record           = (record & ~(uint64_t(3) << shift)) | uint64_t(state) << shift;
        prefetchLine(slot);
    }
    // Each line's update touches only its own direction's codes, so all
    // records can be written first and the table loads overlap.
    for (int d = 0; d < 4; ++d)
        if (slots[d].line >= 0) updateLine(cell, slots[d], d);
    reclassify();
    score_ = evaluate();
    return score_;
}

void Position::setTables(std::shared_ptr<const TableGen> newTables) {
    tables_ = std::move(newTables);
    rule_   = tables_->rule;
    // Codes of stones and of five cells are the same under every rule, so a
    // later re-scan would never revisit them: re-scan and re-classify all now.
    for (int d = 0; d < 4; ++d)
        for (int16_t start : tables_->lineStart[d])
            scanLine(start, tables_->cellLines[size_t(start)][d], d, -1);
    for (int player = 0; player < 2; ++player)
        for (int x = 0; x < size_; ++x)
            for (int y = 0; y < size_; ++y) markDirty(player, makeCell(x, y));
    reclassify();
    score_ = evaluate();
}

void Position::setEngineToMove() {
    // Every setCell recomputes the side to move as (firstPlayer + stoneCount)
    // mod 2; an odd parity would hand the second move to the wrong player.
    firstPlayer_ = int8_t(stoneCount_ % 2);
    sideToMove_  = 0;
}

bool Position::hasDirtyCells() const {
    for (const auto& words : dirty)
        for (uint64_t word : words)
            if (word) return true;
    return false;
}

} // namespace vorlane
