/*
 * Serves a node's candidate moves one at a time, so a cutoff spares the rest of the walk. The
 * constructor decides from the list counts which first moves and which stages, each one list of
 * one player, to queue. next() hands out the first moves, then follows the links stage by stage,
 * while listedBits keeps out cells already given.
 */
#include "search/move_gen.h"

namespace vorlane {

int generateMoves(const Position& position, MoveList& moves, Cell hashMove, const Killers& killers,
                  int ply) {
    MovePicker picker(position, hashMove, killers, ply);
    int count = 0;
    for (Cell move = picker.next(); move != NoMove; move = picker.next())
        moves[size_t(count++)] = move;
    return count;
}

void MovePicker::addFirst(Cell cell) {
    firstMoves[size_t(firstCount++)] = cell;
    markListed(cell);
}

MovePicker::MovePicker(const Position& position, Cell hashMove, const Killers& killers, int ply,
                       ListReading reading) {
    auto count  = [&](int player, int category) { return position.listCount(player, category); };
    const int s = position.sideToMove(), o = 1 - s;

    // This return and the two below queue no stage, so next() never reads the links, which are
    // copied only at the end.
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
        // Not tested for emptiness here: alphaBeta skips an occupied hash move itself.
        if (hashMove != NoMove) addFirst(hashMove);
        for (const Cell killer : {killers.first[size_t(ply)].load(std::memory_order_relaxed),
                                  killers.second[size_t(ply)].load(std::memory_order_relaxed)})
            if (killer != NoMove && position.isEmpty(killer) && !listed(killer)) addFirst(killer);
        for (int c = FourAndMinor; c <= DoubleMinor; ++c) {
            addStage(s, c);
            addStage(o, c);
        }
        // With the hash move and one other given, emitted is 2 and next() stops here; with the
        // hash move alone it is 1 and the weak stages follow.
        if (hashMove != NoMove) weakStage = stageCount;
        for (int c : {LoneMinor, ClosedTwoOnly}) {
            addStage(s, c);
            addStage(o, c);
        }
    }
    if (reading == ListReading::Copied)
        copy = position.listLinks();
    else
        links = &position.listLinks();
    // A list's end node links to its first cell, so the walk starts there; every path to this line
    // has queued a stage.
    cursor = Position::listEnd(stages[0].category);
}

Cell MovePicker::next() {
    if (firstIndex < firstCount) {
        ++emitted;
        return firstMoves[size_t(firstIndex++)];
    }
    while (stageIndex < stageCount) {
        const Stage stage = stages[size_t(stageIndex)];
        const auto& next  = (*links)[size_t(stage.player)];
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
    // After the early break stageIndex is still below stageCount; this makes later calls return
    // NoMove too.
    stageIndex = stageCount;
    return NoMove;
}

} // namespace vorlane
