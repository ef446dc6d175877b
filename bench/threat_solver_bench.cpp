// The threat solver's cost on a few positions: proofs by fours and by
// threes, a refutation, and the middle of a game where it decides nothing.
#include <benchmark/benchmark.h>

#include "stone_list.h"

#include "manager/threat_solver.h"
#include "position/position.h"
#include "position/zobrist.h"
#include "tables/table_gen.h"

namespace {

using namespace vorlane;
using namespace vorlane::manager;

struct Problem {
    const char* name;
    const char* stones; // x,y,state ...
    int attacker;
    bool openThrees;
};

const Problem Problems[] = {
    // Proven in three by fours: a four-three.
    {"four-three", "5,7,2 6,7,1 7,7,1 8,7,1 9,8,1 9,9,1", 0, false},
    // Proven in four with threes; the defender's longest defence is a
    // counter-four first.
    {"double-three", "7,7,1 8,7,1 9,8,1 9,9,1 14,15,1 15,15,2 16,15,2 17,15,2", 0, true},
    // Refuted: the defender answers the double three with a four that also
    // makes a three.
    {"refuted", "13,5,2 14,5,2 15,6,2 15,7,2 5,12,2 6,12,1 7,12,1 8,12,1 9,13,1 9,14,1", 1, true},
    // A middle game, what the side not to move threatens: nothing proven
    // within twelve attacker moves, after a couple of hundred thousand nodes.
    {"middle-game",
     "10,7,2 7,12,1 10,9,2 10,10,1 12,7,2 13,6,1 13,7,2 11,7,1 12,6,2 12,5,1 11,4,2 11,5,1 "
     "13,5,2 10,6,1 13,9,2 12,9,1 9,5,2 13,3,1 12,4,2 14,6,1 9,4,2 10,4,1 10,5,2 11,6,1",
     0, true},
};

void solveThreats(benchmark::State& state) {
    const Problem& problem  = Problems[state.range(0)];
    const Position position = positionOf(problem.stones);
    ThreatSolver solver;
    ThreatQuery query;
    query.attacker   = problem.attacker;
    query.openThrees = problem.openThrees;
    query.maxNodes   = 1'000'000;
    int64_t nodes    = 0;
    ThreatResult result;
    for (auto _ : state) {
        result = solver.solve(position, query);
        nodes += result.nodes;
        benchmark::DoNotOptimize(result.verdict);
    }
    static const char* const Verdicts[] = {"proven", "no win", "undecided"};
    state.SetLabel(std::string(problem.name) + ": " + Verdicts[int(result.verdict)]);
    state.counters["positions/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes"]   = double(result.nodes);
}
BENCHMARK(solveThreats)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();
