// setCell and table-building costs, the innermost and the largest start-up
// operations of the engine.
#include <benchmark/benchmark.h>

#include "stone_list.h"

#include "position/position.h"
#include "position/zobrist.h"
#include "search/move_gen.h"
#include "tables/table_gen.h"

namespace {

using namespace vorlane;

const char* const MiddleGames[] = {
    "12,8,2 9,7,1 8,8,2 12,7,1 10,10,2 13,7,1 11,7,2 13,9,1 9,9,2 11,11,1 10,8,2 8,10,1 "
    "9,11,2 10,8,1 7,11,2 10,11,1 9,13,2 10,10,1 10,9,2 8,12,1",
    "10,7,2 7,12,1 10,9,2 10,10,1 12,7,2 13,6,1 13,7,2 11,7,1 12,6,2 12,5,1 11,4,2 11,5,1 "
    "13,5,2 10,6,1 13,9,2 12,9,1 9,5,2 13,3,1 12,4,2 14,6,1 9,4,2 10,4,1 10,5,2 11,6,1",
    "10,9,2 9,10,1 10,11,2 10,8,1 12,11,2 13,12,1 13,11,2 11,11,1 12,10,2 12,9,1 12,12,2 "
    "12,13,1 11,14,2 11,13,1 14,12,2 15,13,1 13,13,2 15,11,1 15,12,2 16,12,1 13,15,2 17,11,1 "
    "18,10,2 13,9,1 14,10,2 16,11,1 15,9,2 16,8,1 18,11,2 16,10,1 16,9,2 18,9,1 15,8,2 "
    "16,14,1 16,13,2 17,10,1 13,10,2 14,9,1 11,10,2 15,10,1",
};

// A middle game and its candidate moves, visited in turn.
struct Candidates {
    Position position;
    MoveList moves;
    int count;
    int visited = 0;
    explicit Candidates(int game)
        : position(positionOf(MiddleGames[game])),
          count(generateMoves(position, moves, NoMove, Killers{}, 0)) {}
    Cell next() {
        const Cell cell = moves[size_t(visited)];
        if (++visited == count) visited = 0;
        return cell;
    }
};

void countPairs(benchmark::State& state) {
    state.counters["pairs/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Place and remove a stone on each candidate cell in turn with two setCell
// calls, as the search does above its leaves.
void setCellPair(benchmark::State& state) {
    Candidates c(int(state.range(0)));
    for (auto _ : state) {
        const Cell cell = c.next();
        benchmark::DoNotOptimize(c.position.setCell(cell, c.position.sideToMove() + 1));
        benchmark::DoNotOptimize(c.position.setCell(cell, 0));
    }
    countPairs(state);
}
BENCHMARK(setCellPair)->DenseRange(0, 2);

// The same pairs in one step, as the search does for its leaves.
void placeAndRemove(benchmark::State& state) {
    Candidates c(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.position.placeAndRemove(c.next(), c.position.sideToMove() + 1));
    countPairs(state);
}
BENCHMARK(placeAndRemove)->DenseRange(0, 2);

void buildTables(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(makeTableGen(20, int32_t(state.range(0))));
}
BENCHMARK(buildTables)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void copyPosition(benchmark::State& state) {
    const Position position = positionOf(MiddleGames[1]);
    for (auto _ : state) {
        Position copy(position);
        benchmark::DoNotOptimize(copy.hash());
    }
}
BENCHMARK(copyPosition);

} // namespace

BENCHMARK_MAIN();
