// Threat bookkeeping: pattern codes per cell, player and direction, read
// from the pattern table segment by segment; categories derived from them;
// and intrusive doubly linked threat lists, newest entry first.
#include <bit>

#include "position/position.h"

namespace vorlane {

ThreatCategory classify(const int8_t* codes, int32_t rule) {
    bool fiveStone = false, winning = false;
    int openFours = 0, fours = 0, openThrees = 0, minors = 0, closedTwos = 0;
    for (int d = 0; d < 4; ++d) switch (codes[d]) {
        case FiveStone:
            fiveStone = true;
            break;
        case OverlineStone:
            fiveStone |= rule == 0;
            break;
        case Five:
            winning = true;
            break;
        case Overline:
            winning |= rule == 0;
            break;
        case OpenFour:
            ++openFours;
            break;
        case Four:
            ++fours;
            break;
        case OpenThree:
            ++openThrees;
            break;
        case ClosedThree:
        case OpenTwo:
            ++minors;
            break;
        case ClosedTwo:
            ++closedTwos;
            break;
        default:
            break;
        }
    if (fiveStone) return FiveOnBoard;
    if (winning) return WinningMove;
    if (openFours >= 1 || fours >= 2 || (fours >= 1 && openThrees >= 1)) return WinningThreat;
    if (fours == 1) return minors ? FourAndMinor : LoneFour;
    if (openThrees >= 2) return DoubleOpenThree;
    if (openThrees == 1) return minors ? OpenThreeAndMinor : LoneOpenThree;
    if (minors >= 2) return DoubleMinor;
    if (minors == 1) return LoneMinor;
    if (closedTwos >= 1) return ClosedTwoOnly;
    return Unlisted;
}

void Position::updateLine(Cell cell, const LineSlot& slot, int direction) {
    const int length = slot.position + slot.cellsAfter + 1;
    const int step   = slot.step;
    const int start  = cell - slot.position * step;

    // Split the packed record into one bit mask per player.
    const uint64_t record = lines[size_t(slot.line)];
    uint32_t stonesOf[2]  = {0, 0};
    for (int m = 0; m < length; ++m) {
        const int state = int(record >> (2 * m)) & 3;
        if (state) stonesOf[state - 1] |= 1u << m;
    }

    const TableGen& t = *tables;
    for (int player = 0; player < 2; ++player) {
        const uint32_t own = stonesOf[player], blocking = stonesOf[1 - player];
        const int codeIndex = player * 4 + direction;
        int m               = 0;
        while (m < length) {
            const int cellAt = start + m * step;
            if (blocking >> m & 1) {
                // The other player's stone: always zeroed and marked.
                cellPatterns[size_t(cellAt)][size_t(codeIndex)] = 0;
                markDirty(player, cellAt);
                ++m;
                continue;
            }
            const uint32_t ahead = blocking >> m;
            const int run = ahead ? std::min(std::countr_zero(ahead), length - m) : length - m;
            if (run >= 5) {
                const auto& codes = t.entry(run, (own >> m) & ((1u << run) - 1)).codes;
                for (int i = 0, c = cellAt; i < run; ++i, c += step) {
                    int8_t& code = cellPatterns[size_t(c)][size_t(codeIndex)];
                    if (code != codes[size_t(i)]) {
                        code = codes[size_t(i)];
                        markDirty(player, c);
                    }
                }
            } else {
                for (int i = 0, c = cellAt; i < run; ++i, c += step) {
                    int8_t& code = cellPatterns[size_t(c)][size_t(codeIndex)];
                    if (code != 0) {
                        code = 0;
                        markDirty(player, c);
                    }
                }
            }
            m += run;
        }
    }
}

void Position::reclassify() {
    for (int player = 0; player < 2; ++player)
        for (size_t word = 0; word < dirty[player].size(); ++word) {
            uint64_t bits       = dirty[player][word];
            dirty[player][word] = 0;
            while (bits) {
                const Cell cell = Cell(word * 64 + size_t(std::countr_zero(bits)));
                bits &= bits - 1;
                const ThreatCategory c =
                    classify(&cellPatterns[size_t(cell)][size_t(player * 4)], rule);
                if (c != cellLists[size_t(cell)][size_t(player)].category)
                    moveToList(cell, player, c);
            }
        }
}

void Position::moveToList(Cell cell, int player, ThreatCategory category) {
    CellListEntry& e = cellLists[size_t(cell)][size_t(player)];
    const int old    = e.category;
    if (old != Unlisted) {
        if (e.prev == -1)
            listHead[player][old] = e.next;
        else
            cellLists[size_t(e.prev)][size_t(player)].next = e.next;
        if (e.next != -1) cellLists[size_t(e.next)][size_t(player)].prev = e.prev;
        --listCount[player][old];
    }
    e.category = category;
    if (category != Unlisted) {
        e.next                     = listHead[player][category];
        e.prev                     = -1;
        listHead[player][category] = cell;
        if (e.next != -1) cellLists[size_t(e.next)][size_t(player)].prev = cell;
        ++listCount[player][category];
    }
}

} // namespace vorlane
