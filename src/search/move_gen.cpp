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

} // namespace vorlane
