// vorlane-threat-check: holds the engine's decided scores against the
// threat solver's proofs. The engine, in this process, plays itself to a
// fixed depth from random openings of 4 to 6 stones near the centre, rules
// 0 and 1 in turn; before each move the solver (fours and open threes, a
// node budget) looks at the position the engine scored:
//   - a forced win for the side to move: is it proven?
//   - a forced loss: does the solver prove the side to move wins instead (a
//     contradiction), and is what the other side threatens proven?
//   - an open score: does the solver prove a win the engine did not see?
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

    ThreatSolver solver;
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
    return 0;
}
