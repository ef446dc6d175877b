// The threat solver: proves that one side wins by force, where the engine's
// scores only believe it.
//
// The engine offers a side facing a winning threat only its blocks and lone
// fours, so a "forced win" score can be false. This solver answers every
// defence instead. The attacker plays only fives, fours and, when asked,
// open threes; the defender answers
//   - a four with a five of its own (a refutation) or the block;
//   - a three (any stone the position files as making an open three) with
//     a five, every four of its own (a counter-four makes the attacker
//     answer, which may turn the game), and every cell that could spoil the
//     threat. The threat is that, were the defender to pass, the attacker
//     would win by fours alone; every cell of that line of fours is tried,
//     and every empty cell that could make a five with the defender's
//     blocks in it. Any other reply leaves that line standing as it was, so
//     the attacker wins by it.
// So a ProvenWin is true against every reply, within its stated number of
// attacker moves; NoWin means that no attack of the tried kinds wins, the
// search having ended without a cut; Undecided means the budget or the move
// bound ran out first.
//
// The rule is the position's own (its tables': 0 five or more wins, 1
// exactly five): under rule 1 an overline is no five for either side, which
// the position's lists already say.
//
// Cost: depth-first, by iterative deepening on the attacker's moves, on a
// private copy of the position with place/takeBack; the stacks are sized
// once by the constructor (a few hundred KiB), so a solve allocates nothing
// but the copy of the position and the line it returns. No transposition
// table: memory stays bounded, and the node budget bounds the time. One
// solver is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "manager/referee.h"
#include "position/position.h"

namespace vorlane::manager {

struct ThreatQuery {
    // The player (0 or 1: the stones of state attacker + 1) to prove a win
    // for. If it is not the side to move, the other side is taken to pass
    // first: what the attacker threatens.
    int attacker = 0;
    // Whether the attacker may play open threes as well as fours.
    bool openThrees = false;
    // The most attacker moves, the five included, a proof may take.
    int maxAttackerMoves = 12;
    // Nodes (stones placed) and wall time the search may spend; 0: no limit.
    int64_t maxNodes  = 2'000'000;
    int64_t maxMicros = 0;
};

enum class ThreatVerdict {
    ProvenWin, // the attacker wins against every defence
    NoWin,     // no attack of the tried kinds wins, whatever the depth
    Undecided, // the budget or the move bound ran out first
};

struct ThreatResult {
    ThreatVerdict verdict = ThreatVerdict::Undecided;
    // Of a ProvenWin: the attacker wins within this many of its moves (the
    // five included), that is within 2 * attackerMoves - 1 plies, against
    // any defence.
    int attackerMoves = 0;
    // Of a ProvenWin: attacker's move, defender's reply, ... the attacker's
    // five; the defender playing its longest defence among those tried.
    std::vector<Cell> line;
    // Of Undecided: whether the move bound (rather than the budget) stopped
    // it.
    bool boundReached = false;
    int64_t nodes     = 0;
};

// The engine's position of a game's stones on the 20x20 board under a rule
// (0 or 1), each player's stones of state player + 1: so a ThreatQuery's
// attacker is the game's player. For the review and the hints, which hold
// games as stones.
Position threatPosition(const std::vector<Stone>& game, int rule);

class ThreatSolver {
  public:
    ThreatSolver();
    ~ThreatSolver();
    ThreatSolver(const ThreatSolver&)            = delete;
    ThreatSolver& operator=(const ThreatSolver&) = delete;

    // Solves `query` on a position without a five on the board (a finished
    // game is the caller's to see; it gets NoWin).
    ThreatResult solve(const Position& position, const ThreatQuery& query);

    // The deepest the search goes in stones placed.
    static constexpr int MaxStones = 160;

  private:
    // The answers that place the attacker's stone d and the defender's.
    int attack(int d, int movesLeft, bool threes);
    int defendFour(int d, int movesLeft, bool threes);
    int defendThree(int d, int movesLeft, bool threes);
    // Appends to the move stack the defender's replies that can spoil the
    // line of fours of that length in pv row d (found with the defender
    // passing).
    void spoilingCells(int d, int length);
    bool outOfBudget();
    void pushUnique(Cell cell);
    bool onBoard(int x, int y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }

    std::optional<Position> position_;
    std::vector<Position::Placement> placements_;
    // Candidate moves of every open node, one frame per node.
    std::vector<Cell> moveStack_;
    int moveTop_ = 0;
    // Triangular principal lines: row d holds the line from stone d on.
    std::vector<std::array<Cell, MaxStones + 2>> pv_;
    // Marks for collecting a set of cells once: mark == stamp is "in".
    std::vector<uint32_t> marks_;
    uint32_t stamp_ = 0;

    int attacker_ = 0, defender_ = 1, size_ = 0;
    int64_t nodes_ = 0, maxNodes_ = 0, maxMicros_ = 0;
    int sinceClock_ = 0;
    std::chrono::steady_clock::time_point start_;
    bool aborted_ = false, cut_ = false;
};

} // namespace vorlane::manager
