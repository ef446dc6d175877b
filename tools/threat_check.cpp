// vorlane-threat-check: holds the engine's decided scores against the
// threat solver's proofs. The engine, in this process, plays itself to a
// fixed depth from random openings of 4 to 6 stones near the centre, rules
// 0 and 1 in turn; before each move the solver (fours and open threes, a
// node budget) looks at the position the engine scored:
//   - a forced win for the side to move: is it proven?
//   - a forced loss: does the solver prove the side to move wins instead (a
//     contradiction), and is what the other side threatens proven?
//   - an open score: does the solver prove a win the engine did not see?
// Each proof for the side to move is then searched again with every reply
// of the defender, the solver choosing only the attacker's moves; a proof
// that fails there makes the exit status 1.
// One summary goes to stdout; to stderr each contradiction, with the
// solver's line, and each forced win the solver found no attack for.
//
//   vorlane-threat-check GAMES DEPTH SEED [NODES]
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "manager/threat_solver.h"
#include "search/engine_context.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

using namespace vorlane;
using namespace vorlane::manager;

// Longer games say nothing more about the scores.
constexpr size_t MaxStones = 150;

struct Counts {
    long positions = 0;
    long winClaims = 0, winProven = 0, winNoWin = 0, winUndecided = 0;
    long lossClaims = 0, lossContradicted = 0, lossThreatProven = 0;
    long open = 0, openProven = 0;
    // Every proof, searched again with every defender reply.
    long confirmed = 0, refuted = 0, unconfirmed = 0;
    std::vector<long> openProvenByMoves = std::vector<long>(32, 0);
};

// The game's stones with the side to move as the engine (state 1), which
// is how the search scores a position.
Position engineView(const std::vector<manager::Stone>& game, int rule,
                    const std::shared_ptr<EngineContext>& context) {
    const int mover = int(game.size() % 2);
    Position board(makeTableGen(MaxBoardSide, rule), initZobristKeys(context->keyGenerator));
    for (const manager::Stone& stone : game)
        board.setCell(makeCell(stone.x, stone.y), stone.player == mover ? 1 : 2);
    return board;
}

void printLine(const std::vector<Cell>& line) {
    for (const Cell cell : line) std::fprintf(stderr, " %d,%d", cellX(cell), cellY(cell));
    std::fprintf(stderr, "\n");
}

enum class Check { Holds, Fails, TooCostly };

// Whether player 0 wins within `moves` of its moves against every reply,
// without taking the solver's word for it: the solver only chooses the
// attacker's moves, and every empty cell is tried as the defender's reply
// (but where one of them is forced: any other reply to a four lets the five
// be made). `solves` bounds the work.
Check confirm(ThreatSolver& solver, Position& position, int moves, int& solves) {
    if (position.listCount(0, WinningMove) > 0) return Check::Holds;
    if (moves < 2) return Check::Fails;
    if (--solves < 0) return Check::TooCostly;
    ThreatQuery query;
    query.openThrees          = true;
    query.maxAttackerMoves    = moves;
    query.maxNodes            = 300'000;
    const ThreatResult result = solver.solve(position, query);
    if (result.verdict != ThreatVerdict::ProvenWin)
        return result.verdict == ThreatVerdict::NoWin ? Check::Fails : Check::TooCostly;
    const Cell attack = result.line[0];
    position.setCell(attack, 1);
    Check check = Check::Holds;
    if (position.listCount(1, WinningMove) > 0) {
        check = Check::Fails;
    } else if (position.listCount(0, WinningMove) < 2) {
        const int fives = position.listCount(0, WinningMove);
        const Cell five = position.listHead(0, WinningMove);
        for (int x = 0; x < MaxBoardSide && check == Check::Holds; ++x)
            for (int y = 0; y < MaxBoardSide && check == Check::Holds; ++y) {
                const Cell reply = makeCell(x, y);
                if (!position.isEmpty(reply) || (fives == 1 && reply != five)) continue;
                position.setCell(reply, 2);
                check = confirm(solver, position, moves - 1, solves);
                position.setCell(reply, 0);
            }
    }
    position.setCell(attack, 0);
    return check;
}

// The position as "x,y,state" with the side to move's stones of state 1.
void printStones(const std::vector<manager::Stone>& game, int rule) {
    std::fprintf(stderr, "  rule %d:", rule);
    for (const manager::Stone& s : game)
        std::fprintf(stderr, " %d,%d,%d", s.x, s.y, s.player == int(game.size() % 2) ? 1 : 2);
    std::fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vorlane-threat-check GAMES DEPTH SEED [NODES]\n");
        return 2;
    }
    const int games = std::atoi(argv[1]), depth = std::atoi(argv[2]);
    std::mt19937 random(uint32_t(std::strtoul(argv[3], nullptr, 10)));
    const int64_t nodes = argc > 4 ? std::atoll(argv[4]) : 300'000;

    ThreatSolver solver, checker;
    Counts counts;
    for (int g = 0; g < games; ++g) {
        const int rule = g % 2;
        std::vector<manager::Stone> game;
        const size_t opening = 4 + random() % 3;
        while (game.size() < opening) {
            const int x = 7 + int(random() % 6), y = 7 + int(random() % 6);
            bool taken = false;
            for (const manager::Stone& s : game) taken |= s.x == x && s.y == y;
            if (!taken) game.push_back({x, y, int(game.size() % 2)});
        }
        while (game.size() < MaxStones) {
            auto context   = std::make_shared<EngineContext>();
            Position board = engineView(game, rule, context);
            if (board.listCount(0, FiveOnBoard) > 0 || board.listCount(1, FiveOnBoard) > 0) break;
            auto shared   = std::make_shared<SearchShared>();
            int32_t score = 0;
            Cell move     = NoMove;
            auto record   = [&](int, int32_t depthScore, int64_t) {
                score = depthScore;
                move  = shared->iterationBest.load(std::memory_order_relaxed);
            };
            auto search = std::make_shared<Search>(board, context, shared, record);
            searchWorker(search, std::numeric_limits<int32_t>::max(), depth);
            if (move == NoMove) break;
            ++counts.positions;

            ThreatQuery query;
            query.attacker           = 0; // the side to move
            query.openThrees         = true;
            query.maxNodes           = nodes;
            const ThreatResult mover = solver.solve(board, query);
            const bool moverWins     = mover.verdict == ThreatVerdict::ProvenWin;
            if (moverWins) {
                int solves        = 20'000;
                Position copy     = board;
                const Check check = confirm(checker, copy, mover.attackerMoves, solves);
                counts.confirmed += check == Check::Holds;
                counts.unconfirmed += check == Check::TooCostly;
                if (check == Check::Fails) {
                    ++counts.refuted;
                    std::fprintf(stderr, "game %d rule %d ply %zu: a proof fails:", g, rule,
                                 game.size());
                    printLine(mover.line);
                    printStones(game, rule);
                }
            }
            if (score > DecisiveScore) {
                ++counts.winClaims;
                counts.winProven += moverWins;
                if (mover.verdict == ThreatVerdict::NoWin) {
                    ++counts.winNoWin;
                    std::fprintf(stderr, "game %d rule %d ply %zu: scored won (%d), no win found\n",
                                 g, rule, game.size(), score);
                }
                counts.winUndecided += mover.verdict == ThreatVerdict::Undecided;
            } else if (score < -DecisiveScore) {
                ++counts.lossClaims;
                if (moverWins) {
                    ++counts.lossContradicted;
                    std::fprintf(stderr,
                                 "game %d rule %d ply %zu: scored lost (%d), proven won:", g, rule,
                                 game.size(), score);
                    printLine(mover.line);
                    printStones(game, rule);
                }
                query.attacker = 1;
                counts.lossThreatProven +=
                    solver.solve(board, query).verdict == ThreatVerdict::ProvenWin;
            } else {
                ++counts.open;
                if (moverWins) {
                    ++counts.openProven;
                    ++counts.openProvenByMoves[size_t(mover.attackerMoves)];
                }
            }
            game.push_back({cellX(move), cellY(move), int(game.size() % 2)});
        }
    }
    std::printf("positions %ld\n", counts.positions);
    std::printf("scored won %ld: proven %ld, no win %ld, undecided %ld\n", counts.winClaims,
                counts.winProven, counts.winNoWin, counts.winUndecided);
    std::printf("scored lost %ld: proven won %ld, the other side's threat proven %ld\n",
                counts.lossClaims, counts.lossContradicted, counts.lossThreatProven);
    std::printf("scored open %ld: proven won %ld\n", counts.open, counts.openProven);
    for (size_t moves = 1; moves < counts.openProvenByMoves.size(); ++moves)
        if (counts.openProvenByMoves[moves] > 0)
            std::printf("  in %zu attacker moves: %ld\n", moves, counts.openProvenByMoves[moves]);
    std::printf("proofs of the side to move searched again with every reply: %ld hold, %ld "
                "fail, %ld too costly\n",
                counts.confirmed, counts.refuted, counts.unconfirmed);
    return counts.refuted > 0 ? 1 : 0;
}
