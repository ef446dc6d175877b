#include "search/move_gen.h"

namespace vorlane {

std::array<std::atomic<int16_t>, KillerPlies> firstKiller;
std::array<std::atomic<int16_t>, KillerPlies> secondKiller;

void resetKillers() {
    for (auto& k : firstKiller) k.store(NoMove, std::memory_order_relaxed);
    for (auto& k : secondKiller) k.store(NoMove, std::memory_order_relaxed);
}

namespace {

struct Collector {
    const Position& position;
    MoveList& moves;
    int count = 0;
    // One bit per cell index: already in the list.
    std::array<uint64_t, (BoardCells + 63) / 64> listedBits{};

    bool listed(Cell cell) const { return listedBits[size_t(cell) >> 6] >> (cell & 63) & 1; }
    void add(Cell cell) {
        moves[size_t(count++)] = cell;
        listedBits[size_t(cell) >> 6] |= uint64_t(1) << (cell & 63);
    }

    // Appends the player's cells of the category in list order, each once.
    void collectCategory(int player, int category) {
        if (position.listCount(player, category) <= 0) return;
        position.forEachListed(player, category, [&](Cell cell) {
            if (!listed(cell)) add(cell);
        });
    }

    void addKiller(Cell killer) {
        if (killer != NoMove && position.isEmpty(killer) && !listed(killer)) add(killer);
    }
};

} // namespace

int generateMoves(const Position& position, MoveList& moves, Cell hashMove, int ply) {
    auto count  = [&](int player, int category) { return position.listCount(player, category); };
    const int s = position.sideToMove(), o = 1 - s;

    if (count(0, FiveOnBoard) > 0 || count(1, FiveOnBoard) > 0) return 0;
    if (count(s, WinningMove) > 0) {
        moves[0] = position.listHead(s, WinningMove);
        return 1;
    }
    if (count(o, WinningMove) > 0) {
        moves[0] = position.listHead(o, WinningMove);
        return 1;
    }

    Collector list{position, moves};
    if (count(s, WinningThreat) > 0) {
        list.collectCategory(s, WinningThreat);
        return list.count;
    }
    if (count(o, WinningThreat) > 0) {
        list.collectCategory(o, WinningThreat);
        list.collectCategory(s, LoneFour);
        return list.count;
    }
    if (count(o, FourAndMinor) == 0 && count(o, LoneFour) == 0 && count(s, DoubleOpenThree) > 0) {
        list.collectCategory(s, DoubleOpenThree);
        return list.count;
    }

    if (hashMove != NoMove) list.add(hashMove);
    list.addKiller(firstKiller[size_t(ply)].load(std::memory_order_relaxed));
    list.addKiller(secondKiller[size_t(ply)].load(std::memory_order_relaxed));
    for (int c = FourAndMinor; c <= DoubleMinor; ++c) {
        list.collectCategory(s, c);
        list.collectCategory(o, c);
    }
    if (hashMove != NoMove && list.count > 1) return list.count;
    list.collectCategory(s, LoneMinor);
    list.collectCategory(o, LoneMinor);
    list.collectCategory(s, ClosedTwoOnly);
    list.collectCategory(o, ClosedTwoOnly);
    return list.count;
}

void MovePicker::addFirst(Cell cell) {
    firstMoves[size_t(firstCount++)] = cell;
    markListed(cell);
}

MovePicker::MovePicker(const Position& position, Cell hashMove, int ply) {
    auto count  = [&](int player, int category) { return position.listCount(player, category); };
    const int s = position.sideToMove(), o = 1 - s;

    // The same rules, in the same order, as generateMoves.
    if (count(0, FiveOnBoard) > 0 || count(1, FiveOnBoard) > 0) return;
    if (count(s, WinningMove) > 0) {
        addFirst(position.listHead(s, WinningMove));
        return;
    }
    if (count(o, WinningMove) > 0) {
        addFirst(position.listHead(o, WinningMove));
        return;
    }
    if (count(s, WinningThreat) > 0) {
        addStage(s, WinningThreat);
    } else if (count(o, WinningThreat) > 0) {
        addStage(o, WinningThreat);
        addStage(s, LoneFour);
    } else if (count(o, FourAndMinor) == 0 && count(o, LoneFour) == 0 &&
               count(s, DoubleOpenThree) > 0) {
        addStage(s, DoubleOpenThree);
    } else {
        if (hashMove != NoMove) addFirst(hashMove);
        for (const Cell killer : {firstKiller[size_t(ply)].load(std::memory_order_relaxed),
                                  secondKiller[size_t(ply)].load(std::memory_order_relaxed)})
            if (killer != NoMove && position.isEmpty(killer) && !listed(killer)) addFirst(killer);
        for (int c = FourAndMinor; c <= DoubleMinor; ++c) {
            addStage(s, c);
            addStage(o, c);
        }
        if (hashMove != NoMove) weakStage = stageCount;
        for (int c : {LoneMinor, ClosedTwoOnly}) {
            addStage(s, c);
            addStage(o, c);
        }
    }
    links  = position.listLinks();
    cursor = Position::listEnd(stages[0].category);
}

Cell MovePicker::next() {
    if (firstIndex < firstCount) {
        ++emitted;
        return firstMoves[size_t(firstIndex++)];
    }
    while (stageIndex < stageCount) {
        const Stage stage = stages[size_t(stageIndex)];
        const auto& next  = links[size_t(stage.player)];
        const int16_t end = Position::listEnd(stage.category);
        for (int16_t cell = next[size_t(cursor)]; cell != end; cell = next[size_t(cell)])
            if (!listed(cell)) {
                cursor = cell;
                markListed(cell);
                ++emitted;
                return cell;
            }
        // A node with a hash move and more moves than it stops before the
        // weak cells.
        if (++stageIndex == weakStage && emitted > 1) break;
        if (stageIndex < stageCount)
            cursor = Position::listEnd(stages[size_t(stageIndex)].category);
    }
    stageIndex = stageCount;
    return NoMove;
}

} // namespace vorlane
