#include "position/position.h"

namespace vorlane {

Position::Position(std::shared_ptr<const TableGen> tables_,
                   std::shared_ptr<const ZobristKeys> keys_)
    : size(int8_t(tables_->size)), rule(tables_->rule), tables(std::move(tables_)),
      keys(std::move(keys_)) {
    const size_t indexCount = size_t(33 * size - 32);
    lines.assign(size_t(6 * size - 18), 0);
    cellPatterns.assign(indexCount, CellCodes{});
    lineCodes.assign(lines.size(), std::array<LineCodes, 2>{});
    cellLists.assign(indexCount, std::array<CellListEntry, 2>{});
    for (auto& heads : listHead) heads.fill(-1);
}

int Position::cellState(Cell cell) const {
    const LineSlot& slot = tables->cellLines[size_t(cell)][0];
    return int(lines[size_t(slot.line)] >> (2 * slot.position)) & 3;
}

bool Position::isEmpty(Cell cell) const {
    const int x = cellX(cell), y = cellY(cell);
    if (x < 0 || y < 0 || x >= size || y >= size) return false;
    return cellState(cell) == 0;
}

int32_t Position::setCell(Cell cell, int state) {
    const auto& keyRows = keys->keys;
    if (state != 0) {
        hash ^= keyRows[size_t(state)][size_t(cell)];
        if (++stoneCount == 1) firstPlayer = int8_t(state - 1);
    } else {
        hash ^= keyRows[size_t(cellState(cell))][size_t(cell)];
        --stoneCount;
    }
    sideToMove = int8_t((firstPlayer + stoneCount) % 2);

    const auto& slots = tables->cellLines[size_t(cell)];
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
    score = evaluate();
    return score;
}

void Position::setTables(std::shared_ptr<const TableGen> newTables) {
    tables = std::move(newTables);
    rule   = tables->rule;
    // Codes of stones and of five cells are the same under every rule, so a
    // later re-scan would never revisit them: re-scan and re-classify all now.
    for (int d = 0; d < 4; ++d)
        for (int16_t start : tables->lineStart[d])
            scanLine(start, tables->cellLines[size_t(start)][d], d, -1);
    for (int player = 0; player < 2; ++player)
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y) markDirty(player, makeCell(x, y));
    reclassify();
    score = evaluate();
}

} // namespace vorlane
