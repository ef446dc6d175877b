// How the engine turns a move request into a move line: the time budget and
// its reserves, the fallback move, and an early answer on a decisive search.
// Times are checked only against wide windows; the moves themselves show
// whether a search result or the fallback was played.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_process.h"

namespace vorlane::test {
namespace {

using Lines = std::vector<std::string>;

// Sends commands and reads everything they produce, up to the reply of an
// ABOUT sent after them.
Lines sendAndDrain(EngineProcess& engine, const std::string& commands) {
    engine.sendRaw(commands + "ABOUT\n");
    Lines lines;
    while (auto line = engine.readLine()) {
        if (line->rfind("name=", 0) == 0) break;
        lines.push_back(*line);
    }
    return lines;
}

TEST(MoveDecision, EmptyBoardGivesUpAtDepthOneAndPlaysTheCentre) {
    EngineProcess engine;
    ASSERT_TRUE(engine.startGame());
    engine.send("INFO timeout_turn 10000");
    engine.send("BEGIN");
    const Lines lines = engine.readUntilMove();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(depthLineOf(lines[0]), (std::pair{1, -1310720})) << lines[0];
    EXPECT_EQ(lines[1], "10,10");
    // One 80 ms poll, not the 5600 ms deadline.
    EXPECT_GE(engine.replyMs(), 70);
    EXPECT_LT(engine.replyMs(), 4000);
}

// A 1000 ms budget is below the 4400 ms reserve of a game's first move
// request: no search result counts and the fallback move comes after one
// poll: the centre, else the first free cell by x, then y.
struct FallbackCase {
    const char* name;
    const char* setup; // PLAY lines before the request
    const char* request;
    const char* move;
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class Fallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(Fallback, IsPlayedWhenTheBudgetIsBelowTheFirstMoveReserve) {
    const FallbackCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.startGame());
    engine.send("INFO timeout_turn 1000");
    sendAndDrain(engine, c.setup);
    engine.send(c.request);
    const Lines lines = engine.readUntilMove();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.move);
    EXPECT_GE(engine.replyMs(), 70);
    EXPECT_LT(engine.replyMs(), 3000);
}

INSTANTIATE_TEST_SUITE_P(
    MoveDecision, Fallback,
    ::testing::Values(FallbackCase{"CentreFree", "", "TURN 5,5", "10,10"},
                      FallbackCase{"CentreTaken", "", "TURN 10,10", "0,0"},
                      FallbackCase{"CornerTakenToo", "PLAY 0,0\n", "TURN 10,10", "0,1"},
                      FallbackCase{"OwnStonesOnly", "PLAY 0,0\nPLAY 0,1\nPLAY 0,2\n", "BEGIN",
                                   "10,10"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine (who 1) can make five. Depth 1 ends on the five itself, a leaf
// worth 163840; depth 2 sees the game won, 1310720 - 1, and the engine
// answers at once. The stone order varies the parity of the stone count and
// which player's stone comes first, which decides who moves first in the
// engine's position.
struct WinCase {
    const char* name;
    const char* stones;
    const char* move;
};

void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class WinningMove : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinningMove, IsPlayedAsSoonAsDepthTwoSeesTheWin) {
    const WinCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.startGame());
    engine.send("INFO timeout_turn 10000");
    engine.sendRaw(boardCommand(c.stones));
    const Lines lines = engine.readUntilMove();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(depthLineOf(lines[0]), (std::pair{1, 163840})) << lines[0];
    EXPECT_EQ(depthLineOf(lines[1]), (std::pair{2, 1310719})) << lines[1];
    EXPECT_EQ(lines[2], c.move);
    // Well before the deadline 5600 ms away.
    EXPECT_LT(engine.replyMs(), 4000);
}

INSTANTIATE_TEST_SUITE_P(
    MoveDecision, WinningMove,
    ::testing::Values(
        WinCase{"OpponentListedFirst", "5,4,2 5,5,1 5,6,1 5,7,1 5,8,1", "5,9"},
        WinCase{"OpponentListedLast", "5,5,1 5,6,1 5,7,1 5,8,1 5,4,2", "5,9"},
        WinCase{"OpponentFirstEvenCount", "12,12,2 5,5,1 5,6,1 5,7,1 5,8,1 5,4,2", "5,9"},
        WinCase{"OpponentFirstOddCount", "12,12,2 5,4,2 5,5,1 5,6,1 5,7,1 5,8,1 14,3,2", "5,9"},
        WinCase{"Diagonal", "2,2,2 3,3,1 4,4,1 5,5,1 6,6,1", "7,7"},
        WinCase{"AntiDiagonal", "9,1,2 8,2,1 7,3,1 6,4,1 5,5,1", "4,6"},
        WinCase{"GapInTheMiddle", "7,10,2 8,10,1 9,10,1 11,10,1 12,10,1", "10,10"},
        WinCase{"WinBeforeBlock",
                "5,4,1 5,5,2 5,6,2 5,7,2 5,8,2 12,3,2 12,4,1 12,5,1 12,6,1 12,7,1", "12,8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The opponent (who 2) threatens five; the engine has nothing faster.
struct BlockCase {
    const char* name;
    const char* stones;
    Lines moves; // any of these
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class Block : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Block, StopsTheOpponentsFive) {
    const BlockCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.startGame());
    engine.send("INFO timeout_turn 5000"); // a 600 ms search
    engine.sendRaw(boardCommand(c.stones));
    const Lines lines = engine.readUntilMove();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(c.moves.begin(), c.moves.end(), lines.back()), c.moves.end())
        << lines.back();

    // One MESSAGE line per finished depth, numbered from 1, before the move.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto pv = depthLineOf(lines[i]);
        ASSERT_TRUE(pv) << lines[i];
        EXPECT_EQ(pv->first, int(i) + 1);
    }
    // A worker still finishing its depth may write after the move; its
    // lines stay whole and the engine keeps answering.
    for (const std::string& line : sendAndDrain(engine, "TAKEBACK " + lines.back() + '\n'))
        EXPECT_TRUE(line == "OK" || depthLineOf(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(
    MoveDecision, Block,
    ::testing::Values(BlockCase{"ClosedFour", "5,4,1 5,5,2 5,6,2 5,7,2 5,8,2 9,9,1", {"5,9"}},
                      BlockCase{"GapInTheMiddle",
                                "7,10,1 8,10,2 9,10,2 11,10,2 12,10,2 3,3,1 15,15,1",
                                {"10,10"}},
                      BlockCase{"Diagonal", "2,2,1 3,3,2 4,4,2 5,5,2 6,6,2 15,3,1", {"7,7"}},
                      BlockCase{"OpenFourIsLostAnyway",
                                "5,5,2 5,6,2 5,7,2 5,8,2 9,9,1 12,12,1 3,3,1",
                                {"5,4", "5,9"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wait of a move request: the budget is the smaller of timeout_turn and
// time_left, less 4400 ms on the first request of a game and 500 ms later.
// Every setup has the engine play one move (BEGIN on the empty board, the
// centre) unless it says otherwise, so the fallback of the request is 0,0.
struct ReserveCase {
    const char* name;
    const char* setup;
    const char* request;
    bool fallback; // true: 0,0 after one poll; false: a searched move at about 700 ms
};

void PrintTo(const ReserveCase& c, std::ostream* os) {
    *os << c.name;
}

class Reserve : public ::testing::TestWithParam<ReserveCase> {};

TEST_P(Reserve, SetsTheWaitOfAMoveRequest) {
    const ReserveCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.startGame());
    sendAndDrain(engine, c.setup);
    engine.send(c.request);
    const Lines lines = engine.readUntilMove();
    ASSERT_FALSE(lines.empty());
    if (c.fallback) {
        EXPECT_EQ(lines.back(), "0,0");
        EXPECT_GE(engine.replyMs(), 70);
        EXPECT_LT(engine.replyMs(), 3000);
    } else {
        EXPECT_NE(lines.back(), "0,0");
        EXPECT_TRUE(isMoveLine(lines.back())) << lines.back();
        EXPECT_GE(engine.replyMs(), 650); // 1200 - 500
        EXPECT_LT(engine.replyMs(), 5000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MoveDecision, Reserve,
    ::testing::Values(
        ReserveCase{"FirstRequest", "INFO timeout_turn 1200\n", "TURN 10,10", true},
        ReserveCase{"SecondRequest", "INFO timeout_turn 0\nBEGIN\nINFO timeout_turn 1200\n",
                    "TURN 9,9", false},
        ReserveCase{"AfterRestart", "INFO timeout_turn 0\nBEGIN\nRESTART\nINFO timeout_turn 1200\n",
                    "TURN 10,10", false},
        ReserveCase{"AfterStart", "INFO timeout_turn 0\nBEGIN\nSTART 20\nINFO timeout_turn 1200\n",
                    "TURN 10,10", true},
        ReserveCase{"TimeLeftBelowTimeoutTurn",
                    "INFO timeout_turn 0\nBEGIN\nINFO timeout_turn 30000\nINFO time_left 1200\n",
                    "TURN 9,9", false},
        ReserveCase{"TimeoutTurnWithoutValue",
                    "INFO timeout_turn 0\nBEGIN\nINFO timeout_turn 5000\nINFO timeout_turn\n",
                    "TURN 9,9", true},
        ReserveCase{"NegativeTimeLeft",
                    "INFO timeout_turn 0\nBEGIN\nINFO timeout_turn 5000\nINFO time_left -1\n",
                    "TURN 9,9", true},
        ReserveCase{"LowestBudget", "INFO timeout_turn 0\nBEGIN\nINFO timeout_turn -2147483648\n",
                    "TURN 9,9", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlane::test
