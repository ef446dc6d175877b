// vorlane-bench: searches a fixed suite of positions to a fixed depth with
// the engine's own worker, on this thread and with no deadline, as a fresh
// engine process would (a new engine context: a cleared transposition
// table, the first key set, no killers), and prints per position the depth,
// score, best move, nodes and time, then the totals and one signature line. The signature (total
// nodes and a checksum of scores and moves) must not change with any optimisation.
//
//   vorlane-bench [depth]        (default 8)
//   vorlane-bench timing [s]     per position, the time each depth takes, up
//                                to depth 10 or s seconds (default 25); no
//                                signature, as the depths reached vary
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "position/position.h"
#include "search/engine_context.h"
#include "search/search.h"
#include "search/worker.h"
#include "tables/table_gen.h"

namespace {

using namespace vorlane;

struct BenchPosition {
    const char* name;
    int rule;
    // "x,y,who" with who 1 the engine and 2 the opponent; the engine moves next.
    const char* stones;
};

const BenchPosition Suite[] = {
    {"opening-3", 0, "9,9,2 10,10,1 9,11,2"},
    {"opening-12", 0,
     "12,8,2 9,7,1 8,8,2 12,7,1 10,10,2 13,7,1 11,7,2 13,9,1 9,9,2 11,11,1 10,8,2 8,10,1"},
    {"middle-24", 0,
     "10,7,2 7,12,1 10,9,2 10,10,1 12,7,2 13,6,1 13,7,2 11,7,1 12,6,2 12,5,1 11,4,2 11,5,1 "
     "13,5,2 10,6,1 13,9,2 12,9,1 9,5,2 13,3,1 12,4,2 14,6,1 9,4,2 10,4,1 10,5,2 11,6,1"},
    {"middle-20", 0,
     "9,11,2 10,8,1 7,11,2 10,11,1 9,13,2 10,10,1 10,9,2 8,12,1 9,10,2 9,12,1 10,12,2 8,13,1 "
     "7,14,2 11,10,1 12,9,2 13,9,1 7,12,2 8,11,1 7,13,2 7,15,1"},
    {"middle-23", 0,
     "7,11,2 12,8,1 9,10,2 9,11,1 10,10,2 8,10,1 11,13,2 6,8,1 7,9,2 7,10,1 8,9,2 10,11,1 "
     "9,9,2 6,9,1 11,9,2 10,9,1 8,8,2 11,11,1 7,7,2 6,6,1 12,11,2 6,7,1 6,10,2"},
    {"middle-30", 0,
     "11,10,2 9,8,1 10,8,2 11,7,1 10,11,2 13,8,1 9,12,2 8,13,1 10,9,2 10,10,1 8,9,2 9,10,1 "
     "9,9,2 11,9,1 7,9,2 6,9,1 13,7,2 8,12,1 9,11,2 8,10,1 7,10,2 8,11,1 8,14,2 7,8,1 5,10,2 "
     "8,7,1 10,7,2 10,5,1 9,6,2 11,6,1"},
    {"exact-24", 1,
     "7,12,2 10,8,1 11,9,2 8,12,1 7,11,2 7,14,1 7,9,2 7,10,1 9,11,2 6,11,1 8,9,2 10,9,1 "
     "8,10,2 6,8,1 10,12,2 11,13,1 6,9,2 5,9,1 8,7,2 8,8,1 9,8,2 9,10,1 10,10,2 12,8,1"},
    {"exact-40", 1,
     "10,9,2 9,10,1 10,11,2 10,8,1 12,11,2 13,12,1 13,11,2 11,11,1 12,10,2 12,9,1 12,12,2 "
     "12,13,1 11,14,2 11,13,1 14,12,2 15,13,1 13,13,2 15,11,1 15,12,2 16,12,1 13,15,2 17,11,1 "
     "18,10,2 13,9,1 14,10,2 16,11,1 15,9,2 16,8,1 18,11,2 16,10,1 16,9,2 18,9,1 15,8,2 "
     "16,14,1 16,13,2 17,10,1 13,10,2 14,9,1 11,10,2 15,10,1"},
    {"exact-20", 1,
     "11,10,2 10,10,1 11,8,2 11,9,1 13,7,2 10,9,1 9,9,2 10,11,1 10,8,2 10,13,1 10,12,2 13,8,1 "
     "12,6,2 11,7,1 9,11,2 8,10,1 9,8,2 8,8,1 9,10,2 9,12,1"},
    // The engine makes an open four from an open three.
    {"open-three", 0, "10,8,1 10,9,1 10,10,1 9,9,2 11,11,2 12,8,2"},
    // The opponent threatens five: the only move is to block it.
    {"block-four", 0, "5,5,2 5,6,2 5,7,2 5,8,2 5,4,1 10,10,1 11,11,1 12,12,1"},
    // Five in one for the engine, the opponent's stone listed first.
    {"five-in-one", 0, "3,3,2 10,6,1 10,7,1 10,8,1 10,9,1 10,5,2"},
    // An overline is no win under the exact-five rule, a win under the other.
    {"overline-0", 0, "10,5,1 10,6,1 10,7,1 10,9,1 10,10,1 3,3,2 3,5,2 3,7,2 3,9,2"},
    {"overline-1", 1, "10,5,1 10,6,1 10,7,1 10,9,1 10,10,1 3,3,2 3,5,2 3,7,2 3,9,2"},
    // A near-full board: no line of one colour longer than two, and a 5x5
    // hole in the middle.
    {"near-full", 0, nullptr},
};

std::string nearFullBoard() {
    std::ostringstream out;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            if (x >= 8 && x < 13 && y >= 8 && y < 13) continue; // the hole
            out << x << ',' << y << ',' << ((x / 2 + y) % 2 + 1) << ' ';
        }
    return out.str();
}

struct Result {
    int32_t score;
    Cell move;
    uint64_t nodes;
    double ms;
    std::vector<double> depthMs; // time from the start to the end of each depth
};

// Searches depth 1, 2, ... up to depth (the worker ends earlier on a
// decisive depth), or until timeLimitMs has passed.
Result searchPosition(const BenchPosition& bench, const std::string& stones, int depth,
                      double timeLimitMs = std::numeric_limits<double>::infinity()) {
    auto context = std::make_shared<EngineContext>();
    Position board(makeTableGen(20, bench.rule), initZobristKeys(context->keyGenerator));
    std::istringstream in(stones);
    int x, y, who;
    char comma;
    while (in >> x >> comma >> y >> comma >> who) board.setCell(makeCell(x, y), who);

    Result result{0, NoMove, 0, 0, {}};
    auto shared      = std::make_shared<SearchShared>();
    const auto start = std::chrono::steady_clock::now();
    // Called on this thread after each depth: the depth's own best move,
    // whether or not the worker publishes it.
    auto recordDepth = [&](int, int32_t score, int64_t) {
        result.score = score;
        result.move  = shared->iterationBest.load(std::memory_order_relaxed);
        result.ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        result.depthMs.push_back(result.ms);
        if (result.ms >= timeLimitMs) shared->abandoned.store(true, std::memory_order_relaxed);
    };
    auto search = std::make_shared<Search>(board, context, shared, recordDepth);
    searchWorker(search, std::numeric_limits<int32_t>::max(), depth);
    result.nodes = search->nodes;
    return result;
}

} // namespace

// The deepest depth that ended within the given time.
int deepestWithin(const Result& r, double ms) {
    int deepest = 0;
    for (size_t d = 0; d < r.depthMs.size(); ++d)
        if (r.depthMs[d] <= ms) deepest = int(d + 1);
    return deepest;
}

int timing(double seconds) {
    const auto tables0 = makeTableGen(20, 0), tables1 = makeTableGen(20, 1);
    for (const BenchPosition& bench : Suite) {
        const std::string stones = bench.stones ? bench.stones : nearFullBoard();
        const Result r           = searchPosition(bench, stones, MaxDepth, seconds * 1000);
        std::printf(
            "%-12s nodes/s %9.0f  within 5 s: depth %2d  within 25 s: depth %2d  depth times (ms):",
            bench.name, r.ms > 0 ? double(r.nodes) * 1000.0 / r.ms : 0.0, deepestWithin(r, 5000),
            deepestWithin(r, 25000));
        double previous = 0;
        for (double ms : r.depthMs) {
            std::printf(" %.0f", ms - previous);
            previous = ms;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "timing")
        return timing(argc > 2 ? std::atof(argv[2]) : 25);
    const int depth = argc > 1 ? std::atoi(argv[1]) : 8;
    if (depth < 1 || depth > MaxDepth) {
        std::fprintf(stderr, "usage: vorlane-bench [depth 1..%d]\n", MaxDepth);
        return 2;
    }
    // Held for the whole run, so that each position's search shares them.
    const auto tables0 = makeTableGen(20, 0), tables1 = makeTableGen(20, 1);
    uint64_t totalNodes = 0, checksum = 0;
    double totalMs = 0;
    for (const BenchPosition& bench : Suite) {
        const std::string stones = bench.stones ? bench.stones : nearFullBoard();
        const Result r           = searchPosition(bench, stones, depth);
        std::printf("%-12s depth %2d  score %8d  move %2d,%-2d  nodes %10llu  time %9.1f ms\n",
                    bench.name, depth, r.score, r.move < 0 ? -1 : cellX(r.move),
                    r.move < 0 ? -1 : cellY(r.move), static_cast<unsigned long long>(r.nodes),
                    r.ms);
        totalNodes += r.nodes;
        totalMs += r.ms;
        checksum =
            checksum * 1000003 + uint64_t(uint32_t(r.score)) * 1024 + uint64_t(uint16_t(r.move));
    }
    std::printf("total nodes %llu  time %.1f ms  nodes/s %.0f\n",
                static_cast<unsigned long long>(totalNodes), totalMs,
                totalMs > 0 ? double(totalNodes) * 1000.0 / totalMs : 0.0);
    std::printf("signature %llu %016llx\n", static_cast<unsigned long long>(totalNodes),
                static_cast<unsigned long long>(checksum));
}
