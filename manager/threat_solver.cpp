#include "manager/threat_solver.h"

#include <algorithm>
#include <cassert>

namespace vorlane::manager {

namespace {

// The four line directions as (dx, dy), in the engine's order.
constexpr int StepX[4] = {0, 1, 1, 1};
constexpr int StepY[4] = {1, 0, -1, 1};

// At most every cell is a candidate of one node, and nodes nest as deep as
// the stones placed.
constexpr size_t MoveStackSize = size_t(MaxMoves) * (ThreatSolver::MaxStones + 2);

} // namespace

Position threatPosition(const std::vector<Stone>& game, int rule) {
    // The solver reads no hash: any key set will do, so each position draws
    // its own rather than share a generator between threads.
    KeyGenerator generator;
    Position position(makeTableGen(MaxBoardSide, rule), initZobristKeys(generator));
    for (const Stone& stone : game) position.setCell(makeCell(stone.x, stone.y), stone.player + 1);
    return position;
}

ThreatSolver::ThreatSolver()
    : placements_(MaxStones + 2), moveStack_(MoveStackSize), pv_(MaxStones + 2),
      marks_(BoardCells, 0) {}

ThreatSolver::~ThreatSolver() = default;

ThreatResult ThreatSolver::solve(const Position& position, const ThreatQuery& query) {
    assert(query.attacker == 0 || query.attacker == 1);
    position_   = position;
    attacker_   = query.attacker;
    defender_   = 1 - query.attacker;
    size_       = position.size();
    nodes_      = 0;
    maxNodes_   = query.maxNodes;
    maxMicros_  = query.maxMicros;
    start_      = std::chrono::steady_clock::now();
    aborted_    = false;
    sinceClock_ = 0;

    ThreatResult result;
    if (position.listCount(0, FiveOnBoard) > 0 || position.listCount(1, FiveOnBoard) > 0) {
        result.verdict = ThreatVerdict::NoWin;
        return result;
    }
    for (int moves = 1; moves <= query.maxAttackerMoves; ++moves) {
        cut_            = false;
        moveTop_        = 0;
        const int found = attack(0, moves, query.openThrees);
        result.nodes    = nodes_;
        if (found > 0) {
            result.verdict       = ThreatVerdict::ProvenWin;
            result.attackerMoves = moves;
            result.line.assign(pv_[0].begin(), pv_[0].begin() + found);
            return result;
        }
        if (aborted_) return result;
        if (!cut_) {
            result.verdict = ThreatVerdict::NoWin;
            return result;
        }
    }
    result.boundReached = true;
    return result;
}

bool ThreatSolver::outOfBudget() {
    if (aborted_) return true;
    if (maxNodes_ > 0 && nodes_ >= maxNodes_) aborted_ = true;
    // The clock costs more than a node; look at it now and then.
    if (maxMicros_ > 0 && ++sinceClock_ == 256) {
        sinceClock_      = 0;
        const auto spent = std::chrono::steady_clock::now() - start_;
        if (std::chrono::duration_cast<std::chrono::microseconds>(spent).count() >= maxMicros_)
            aborted_ = true;
    }
    return aborted_;
}

void ThreatSolver::pushUnique(Cell cell) {
    if (marks_[size_t(cell)] == stamp_) return;
    marks_[size_t(cell)] = stamp_;
    assert(size_t(moveTop_) < moveStack_.size());
    moveStack_[size_t(moveTop_++)] = cell;
}

// The attacker to move, its stone to be number d. Returns the length of the
// line it wins by (in pv row d), or 0.
int ThreatSolver::attack(int d, int movesLeft, bool threes) {
    if (outOfBudget()) return 0;
    Position& position = *position_;
    if (position.listCount(attacker_, WinningMove) > 0) {
        pv_[size_t(d)][size_t(d)] = position.listHead(attacker_, WinningMove);
        return 1;
    }
    const int defenderFives = position.listCount(defender_, WinningMove);
    if (defenderFives >= 2) return 0;

    const int base = moveTop_;
    ++stamp_;
    if (defenderFives == 1) {
        // The defender's five must be blocked first; the block must threaten.
        pushUnique(position.listHead(defender_, WinningMove));
    } else {
        const int last = threes ? int(LoneOpenThree) : int(LoneFour);
        for (int category = WinningThreat; category <= last; ++category)
            position.forEachListed(attacker_, category, [&](Cell cell) { pushUnique(cell); });
    }
    if (moveTop_ == base) return 0;
    if (movesLeft < 2 || d + 2 >= MaxStones) {
        moveTop_ = base;
        cut_     = true;
        return 0;
    }

    const int attackerState = attacker_ + 1;
    for (int i = base; i < moveTop_; ++i) {
        const Cell cell = moveStack_[size_t(i)];
        ++nodes_;
        position.place(cell, attackerState, placements_[size_t(d)]);
        int found = 0;
        if (position.listCount(attacker_, WinningMove) > 0)
            found = defendFour(d + 1, movesLeft, threes);
        else if (threes)
            found = defendThree(d + 1, movesLeft, threes);
        position.takeBack(cell, placements_[size_t(d)]);
        if (found > 0) {
            auto& row      = pv_[size_t(d)];
            row[size_t(d)] = cell;
            std::copy_n(pv_[size_t(d + 1)].begin() + d + 1, found, row.begin() + d + 1);
            moveTop_ = base;
            return found + 1;
        }
        if (aborted_) break;
    }
    moveTop_ = base;
    return 0;
}

// The attacker has just made a four (stone d - 1): the defender makes five
// or blocks.
int ThreatSolver::defendFour(int d, int movesLeft, bool threes) {
    Position& position = *position_;
    if (position.listCount(defender_, WinningMove) > 0) return 0;
    const Cell block = position.listHead(attacker_, WinningMove);
    auto& row        = pv_[size_t(d)];
    if (position.listCount(attacker_, WinningMove) >= 2) {
        // Whatever the defender plays, one five is left.
        row[size_t(d)]     = block;
        row[size_t(d + 1)] = position.listEntry(block, attacker_).next;
        return 2;
    }
    ++nodes_;
    position.place(block, defender_ + 1, placements_[size_t(d)]);
    const int found = attack(d + 1, movesLeft - 1, threes);
    position.takeBack(block, placements_[size_t(d)]);
    if (found == 0) return 0;
    row[size_t(d)] = block;
    std::copy_n(pv_[size_t(d + 1)].begin() + d + 1, found, row.begin() + d + 1);
    return found + 1;
}

// The attacker has just played a stone that makes no five (stone d - 1): a
// threat only if, were the defender to pass, it would win by fours.
int ThreatSolver::defendThree(int d, int movesLeft, bool threes) {
    Position& position = *position_;
    if (position.listCount(defender_, WinningMove) > 0) return 0;
    // A four, then a five at least, after this stone.
    if (movesLeft < 3) {
        cut_ = true;
        return 0;
    }
    const int threat = attack(d, movesLeft - 1, false);
    if (threat == 0) return 0;

    const int base = moveTop_;
    ++stamp_;
    for (int category = WinningThreat; category <= LoneFour; ++category)
        position.forEachListed(defender_, category, [&](Cell cell) { pushUnique(cell); });
    spoilingCells(d, threat);

    int longest             = 0;
    const int defenderState = defender_ + 1;
    auto& row               = pv_[size_t(d)];
    for (int i = base; i < moveTop_; ++i) {
        const Cell cell = moveStack_[size_t(i)];
        ++nodes_;
        position.place(cell, defenderState, placements_[size_t(d)]);
        const int found = attack(d + 1, movesLeft - 1, threes);
        position.takeBack(cell, placements_[size_t(d)]);
        if (found == 0) {
            moveTop_ = base;
            return 0;
        }
        if (found > longest) {
            longest        = found;
            row[size_t(d)] = cell;
            std::copy_n(pv_[size_t(d + 1)].begin() + d + 1, found, row.begin() + d + 1);
        }
    }
    moveTop_ = base;
    return longest + 1;
}

// Why these cells are all a defender's reply can change: the line of fours
// (attacker's moves at even places, forced blocks at odd ones, the five
// last) stands unchanged after a defender's stone m unless m takes one of
// its cells, or gives the defender a five threat it did not have. Such a
// threat needs four defender stones and no attacker stone in five cells in
// a row; if m does not make a four by itself (its fours are tried anyway),
// one of those stones is a block of the line, and the attacker stones that
// come before that block are already there.
void ThreatSolver::spoilingCells(int d, int length) {
    const Position& position = *position_;
    const auto& row          = pv_[size_t(d)];
    const Cell* line         = row.data() + d;
    for (int j = 0; j < length; ++j) pushUnique(line[j]);

    const int attackerState = attacker_ + 1, defenderState = defender_ + 1;
    for (int j = 1; j < length; j += 2) {
        const int bx = cellX(line[j]), by = cellY(line[j]);
        for (int dir = 0; dir < 4; ++dir) {
            for (int shift = -4; shift <= 0; ++shift) {
                const int x0 = bx + shift * StepX[dir], y0 = by + shift * StepY[dir];
                if (!onBoard(x0, y0) || !onBoard(x0 + 4 * StepX[dir], y0 + 4 * StepY[dir]))
                    continue;
                bool open    = true;
                int defended = 0;
                for (int t = 0; t < 5 && open; ++t) {
                    const Cell cell = makeCell(x0 + t * StepX[dir], y0 + t * StepY[dir]);
                    const int state = position.cellState(cell);
                    for (int k = 0; k < j && open; k += 2) open = line[k] != cell;
                    if (state == attackerState) open = false;
                    if (state == defenderState) ++defended;
                    for (int k = 1; k < length; k += 2) defended += line[k] == cell;
                }
                if (!open || defended < 3) continue;
                for (int t = 0; t < 5; ++t) {
                    const Cell cell = makeCell(x0 + t * StepX[dir], y0 + t * StepY[dir]);
                    if (position.cellState(cell) == 0) pushUnique(cell);
                }
            }
        }
    }
}

} // namespace vorlane::manager
