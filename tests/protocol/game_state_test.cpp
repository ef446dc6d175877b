// The game the manager's commands build: starting and emptying it, stones
// placed and taken back by TURN, PLAY, BOARD and TAKEBACK, and the rule.
//
// Most tests set a move budget of 0 ms: the engine then always answers the
// fallback move (the centre, else the first free cell in x-major order), so
// its replies reveal which cells are taken.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/game_state.h"
#include "protocol/reply.h"
#include "support/engine_process.h"

namespace vorlane::test {
namespace {

constexpr const char* BadCoordinates = "ERROR bad coordinates";

// Lines without the MESSAGE lines that the search writes.
std::vector<std::string> withoutMessages(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const auto& line : lines)
        if (line.rfind("MESSAGE", 0) != 0) kept.push_back(line);
    return kept;
}

// Every cell of the board, in two colours laid so that no line holds more
// than two stones of one colour in a row: no five anywhere.
std::string fullBoardStones() {
    std::string stones;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            stones += std::to_string(x) + ',' + std::to_string(y) + ',' +
                      std::to_string(1 + (x / 2 + y) % 2) + ' ';
    return stones;
}

class GameStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine.startGame());
        engine.send("INFO timeout_turn 0");
    }

    // Sends raw command text that ends in a move request and returns the
    // replies up to the move line, MESSAGE lines left out.
    std::vector<std::string> movesAfter(const std::string& text) {
        engine.sendRaw(text);
        return withoutMessages(engine.readUntilMove());
    }
    std::vector<std::string> request(const std::string& command) {
        return movesAfter(command + '\n');
    }
    std::optional<std::string> reply(const std::string& command) {
        engine.send(command);
        return engine.readReply();
    }

    EngineProcess engine;
};

using Lines = std::vector<std::string>;

TEST_F(GameStateTest, CoordinatesReadAlikeByTurnPlayAndTakeback) {
    struct Case {
        const char* arguments;
        bool valid;
        int x, y;
    };
    const Case cases[] = {
        {"3,4", true, 3, 4},
        {"0,0", true, 0, 0},
        {"19,19", true, 19, 19},
        {"0,19", true, 0, 19},
        {"3, 4", true, 3, 4},
        {"+3,+4", true, 3, 4},
        {"3,4xyz", true, 3, 4},
        {"  3,4", true, 3, 4},
        {"007,08", true, 7, 8},
        {"3 ,4", false, 0, 0},
        {"20,0", false, 0, 0},
        {"0,20", false, 0, 0},
        {"-1,5", false, 0, 0},
        {"5,-1", false, 0, 0},
        {"3", false, 0, 0},
        {"", false, 0, 0},
        {",4", false, 0, 0},
        {"3;4", false, 0, 0},
        {"3,", false, 0, 0},
        {"a,b", false, 0, 0},
        {"99999999999,1", false, 0, 0}, // would wrap to 1215752191
        {"4294967299,1", false, 0, 0},  // would wrap to 3
        {"1,4294967300", false, 0, 0},  // would wrap to 4
        {"-4294967293,1", false, 0, 0}, // would wrap to 3
        {"2147483648,1", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string arguments = c.arguments;
        SCOPED_TRACE("arguments \"" + arguments + '"');
        const std::string cell = std::to_string(c.x) + ',' + std::to_string(c.y);
        if (!c.valid) {
            EXPECT_EQ(reply("TURN " + arguments), BadCoordinates);
            EXPECT_EQ(reply("PLAY " + arguments), BadCoordinates);
            EXPECT_EQ(reply("TAKEBACK " + arguments), BadCoordinates);
            continue;
        }
        EXPECT_EQ(reply("PLAY " + arguments), cell);
        EXPECT_EQ(reply("TAKEBACK " + arguments), "OK");

        const Lines replies = request("TURN " + arguments);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(reply("TAKEBACK " + cell), "OK");
        EXPECT_EQ(reply("TAKEBACK " + replies[0]), "OK");
    }
}

TEST_F(GameStateTest, OccupiedCellIsRefusedAndTheMoveStillComes) {
    EXPECT_EQ(request("PLAY 10,10"), (Lines{"10,10"}));
    EXPECT_EQ(request("TURN 10,10"), (Lines{"ERROR opponents's move [10,10]", "0,0"}));
    EXPECT_EQ(request("PLAY 10,10"), (Lines{"ERROR my move [10,10]", "10,10"}));
    EXPECT_EQ(request("PLAY 0,0"), (Lines{"ERROR my move [0,0]", "0,0"}));
    EXPECT_EQ(request("TURN 0,1"), (Lines{"0,2"}));
}

TEST_F(GameStateTest, RefusedPlayLeavesTheOpponentsStone) {
    // Were 5,5 turned into an engine stone, the engine would hold an open
    // four and depth 1 would score the five at 5,4 or 5,9: 163840.
    for (const char* cell : {"5,6", "5,7", "5,8"})
        EXPECT_EQ(reply(std::string("PLAY ") + cell), cell);
    EXPECT_EQ(request("TURN 5,5"), (Lines{"10,10"}));
    EXPECT_EQ(request("PLAY 5,5"), (Lines{"ERROR my move [5,5]", "5,5"}));
    engine.send("BEGIN");
    const Lines lines = engine.readUntilMove();
    ASSERT_EQ(lines.size(), 2u);
    const auto depthOne = depthLineOf(lines[0]);
    ASSERT_TRUE(depthOne && depthOne->first == 1) << lines[0];
    EXPECT_LT(depthOne->second, 163840);
    EXPECT_EQ(lines[1], "0,0");
}

TEST_F(GameStateTest, TakebackRemovesEitherPlayersStone) {
    EXPECT_EQ(reply("TAKEBACK 3,3"), BadCoordinates);
    EXPECT_EQ(request("TURN 3,3"), (Lines{"10,10"}));
    EXPECT_EQ(reply("TAKEBACK 3,3"), "OK");
    EXPECT_EQ(reply("TAKEBACK 3,3"), BadCoordinates);
    EXPECT_EQ(reply("TAKEBACK 10,10"), "OK");
    EXPECT_EQ(reply("TAKEBACK 10,10"), BadCoordinates);
    EXPECT_EQ(request("BEGIN"), (Lines{"10,10"}));
}

TEST_F(GameStateTest, BoardListPlacesStonesOfBothPlayers) {
    EXPECT_EQ(movesAfter(boardCommand("10,10,1 10,11,2")), (Lines{"0,0"}));
    EXPECT_EQ(request("TURN 10,11"), (Lines{"ERROR opponents's move [10,11]", "0,1"}));
    EXPECT_EQ(request("PLAY 10,10"), (Lines{"ERROR my move [10,10]", "10,10"}));
}

TEST_F(GameStateTest, BoardListAddsToTheStonesAlreadyThere) {
    EXPECT_EQ(request("PLAY 0,0"), (Lines{"0,0"}));
    EXPECT_EQ(request("PLAY 10,10"), (Lines{"10,10"}));
    EXPECT_EQ(movesAfter(boardCommand("0,1,2")), (Lines{"0,2"}));
}

TEST_F(GameStateTest, BoardListEndsOnTheFirstLineThatIsNoStone) {
    // The line after the list must be read as a command again: ABOUT answers.
    const char* const listError = "ERROR x,y,who or DONE expected after BOARD";
    struct Case {
        const char* closing;
        bool error;
    };
    const Case cases[] = {
        {"DONE", false}, {"done", false},  {"Done", false},           {"dOnE", false},
        {"xyz", true},   {"DONE ", true},  {"DONEX", true},           {"", true},
        {"5,5", true},   {"20,0,1", true}, {"0,-1,1", true},          {"5,5,4", true},
        {"5,5,0", true}, {"5,5,-1", true}, {"1,2,99999999999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("closing line \"") + c.closing + '"');
        const Lines replies = movesAfter(boardCommand("3,3,1", c.closing) + "ABOUT\n");
        EXPECT_EQ(replies, (c.error ? Lines{listError, "10,10"} : Lines{"10,10"}));
        const auto about = engine.readReply();
        EXPECT_TRUE(about && about->rfind("name=\"Vorlane\"", 0) == 0) << about.value_or("none");
        EXPECT_EQ(reply("RESTART"), "OK");
    }
}

TEST_F(GameStateTest, WinningMoveLineIsReportedAndTheListGoesOn) {
    EXPECT_EQ(movesAfter(boardCommand("5,5,3 6,6,1")),
              (Lines{"ERROR winning move [5,5]", "10,10"}));
    EXPECT_EQ(reply("TAKEBACK 5,5"), BadCoordinates);
    EXPECT_EQ(reply("TAKEBACK 6,6"), "OK");
}

TEST_F(GameStateTest, RepeatedCellsInABoardListAreRefused) {
    EXPECT_EQ(movesAfter(boardCommand("5,5,1 5,5,2 5,5,1 6,6,2 6,6,2")),
              (Lines{"ERROR opponents's move [5,5]", "ERROR my move [5,5]",
                     "ERROR opponents's move [6,6]", "10,10"}));
}

TEST_F(GameStateTest, OverfullBoardListFillsTheBoardAndTheEngineStillAnswers) {
    // Four cells listed again after the board is full, then a move request
    // on a board without a free cell: the centre is named and refused.
    const std::string stones = fullBoardStones() + "0,0,1 0,0,2 19,19,1 10,10,2";
    EXPECT_EQ(movesAfter(boardCommand(stones)),
              (Lines{"ERROR my move [0,0]", "ERROR opponents's move [0,0]", "ERROR my move [19,19]",
                     "ERROR opponents's move [10,10]", "ERROR my move [10,10]", "10,10"}));
    EXPECT_EQ(request("TURN 3,3"),
              (Lines{"ERROR opponents's move [3,3]", "ERROR my move [10,10]", "10,10"}));
    EXPECT_EQ(request("BEGIN"), (Lines{"ERROR my move [10,10]", "10,10"}));
    EXPECT_EQ(reply("TAKEBACK 3,3"), "OK");
    EXPECT_EQ(request("BEGIN"), (Lines{"3,3"}));
    EXPECT_EQ(reply("RESTART"), "OK");
    EXPECT_EQ(request("TURN 0,0"), (Lines{"10,10"}));
}

TEST_F(GameStateTest, RestartEmptiesTheBoardAndKeepsTheParameters) {
    EXPECT_EQ(request("PLAY 10,10"), (Lines{"10,10"}));
    EXPECT_EQ(request("PLAY 0,0"), (Lines{"0,0"}));
    EXPECT_EQ(reply("RESTART"), "OK");
    // Still answered at once: the 0 ms budget survived the restart.
    EXPECT_EQ(request("TURN 5,5"), (Lines{"10,10"}));
}

TEST_F(GameStateTest, StartAgainGivesAnEmptyBoardAndKeepsTheParameters) {
    EXPECT_EQ(request("PLAY 10,10"), (Lines{"10,10"}));
    EXPECT_EQ(request("PLAY 0,0"), (Lines{"0,0"}));
    ASSERT_TRUE(engine.startGame());
    EXPECT_EQ(request("TURN 5,5"), (Lines{"10,10"}));
}

TEST_F(GameStateTest, StartAgainForgetsTheKillerMovesOfTheLastGame) {
    // Killer moves outlive a move request, so only a new game makes an empty
    // board one without any candidate move again.
    EXPECT_EQ(request("TURN 3,3"), (Lines{"10,10"}));
    ASSERT_TRUE(engine.startGame());
    // Time for the first depth however loaded the machine: a search with
    // no candidate ends at once, so this costs nothing when it passes.
    engine.send("INFO timeout_turn 5000");
    engine.send("BEGIN");
    const Lines lines = engine.readUntilMove();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("MESSAGE pv level 1, best -1310720, time ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "10,10");
}

// A command that needs a board, sent to an engine with no board (just
// started, or after a refused size): a 20x20 game is started first.
struct AutomaticStartCase {
    const char* name;
    const char* before;      // sent first, or null
    const char* beforeReply; // its reply
    const char* command;
    Lines replies; // after the build-time line and "OK", MESSAGE lines left out
};

void PrintTo(const AutomaticStartCase& c, std::ostream* os) {
    *os << c.name;
}

class AutomaticStart : public ::testing::TestWithParam<AutomaticStartCase> {};

TEST_P(AutomaticStart, BoardCommandStartsATwentyByTwentyGameFirst) {
    const AutomaticStartCase& c = GetParam();
    EngineProcess engine;
    engine.send("INFO timeout_turn 0");
    if (c.before) {
        engine.send(c.before);
        EXPECT_EQ(engine.readLine(), c.beforeReply);
    }
    engine.send(c.command);
    const auto built = engine.readLine();
    ASSERT_TRUE(built);
    EXPECT_TRUE(isBuildTimeLine(*built)) << *built;
    EXPECT_EQ(engine.readLine(), "OK");
    Lines replies;
    while (replies.size() < c.replies.size())
        if (auto line = engine.readReply())
            replies.push_back(*line);
        else
            break;
    EXPECT_EQ(replies, c.replies);
    // Exactly one game was started: the next command gets only its own reply.
    engine.send("TAKEBACK 19,18");
    EXPECT_EQ(engine.readReply(), BadCoordinates);
}

INSTANTIATE_TEST_SUITE_P(
    GameState, AutomaticStart,
    ::testing::Values(
        AutomaticStartCase{"Turn", nullptr, nullptr, "TURN 10,10", {"0,0"}},
        AutomaticStartCase{"MalformedTurn", nullptr, nullptr, "TURN x", {BadCoordinates}},
        AutomaticStartCase{"Play", nullptr, nullptr, "PLAY 3,4", {"3,4"}},
        AutomaticStartCase{"OffBoardPlay", nullptr, nullptr, "PLAY 20,20", {BadCoordinates}},
        AutomaticStartCase{"Takeback", nullptr, nullptr, "TAKEBACK 3,3", {BadCoordinates}},
        AutomaticStartCase{"Restart", nullptr, nullptr, "RESTART", {"OK"}},
        AutomaticStartCase{"Begin", nullptr, nullptr, "BEGIN", {"10,10"}},
        AutomaticStartCase{"Board", nullptr, nullptr, "BOARD\n10,10,2\nDONE", {"0,0"}},
        AutomaticStartCase{
            "AfterRefusedStart", "START 4", "ERROR bad START parameter", "PLAY 3,4", {"3,4"}},
        AutomaticStartCase{"AfterRefusedRectstart",
                           "RECTSTART 20",
                           "ERROR bad RECTSTART parameters",
                           "PLAY 3,4",
                           {"3,4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rule 1 makes an overline no win. The engine has four in a column whose
// only completion is a sixth stone (x 5, y 3..6 and 8, y 2 blocked); the
// opponent has a four that must be blocked at 10,9. Under the five-or-more
// rule the engine wins at 5,7; under the exact-five rule it must block.
struct RuleCase {
    const char* name;
    std::vector<const char*> before; // START and INFO lines
    const char* move;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class WinRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(WinRule, DecidesWhetherAnOverlineWins) {
    const RuleCase& c = GetParam();
    EngineProcess engine;
    for (const char* line : c.before) {
        if (std::string(line) == "START 20") {
            ASSERT_TRUE(engine.startGame());
        } else {
            engine.send(line);
        }
    }
    engine.send("INFO timeout_turn 5000");
    engine.sendRaw(boardCommand("5,2,2 5,3,1 5,4,1 5,5,1 5,6,1 5,8,1 "
                                "10,4,1 10,5,2 10,6,2 10,7,2 10,8,2"));
    const Lines lines = engine.readUntilMove();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.move);
}

INSTANTIATE_TEST_SUITE_P(
    GameState, WinRule,
    ::testing::Values(RuleCase{"Default", {"START 20"}, "5,7"},
                      RuleCase{"ExactFive", {"START 20", "INFO rule 1"}, "10,9"},
                      RuleCase{"ExactFiveWithBitOne", {"START 20", "INFO rule 3"}, "10,9"},
                      RuleCase{"BitOneAlone", {"START 20", "INFO rule 2"}, "5,7"},
                      RuleCase{
                          "NewStartForgetsTheRule", {"START 20", "INFO rule 1", "START 20"}, "5,7"},
                      RuleCase{"RuleBeforeStart", {"INFO rule 1", "START 20"}, "5,7"}),
    [](const auto& info) { return std::string(info.param.name); });

// In-process: what a start of a game builds. Replies go to a scratch file.
class GameStart : public ::testing::Test {
  protected:
    void SetUp() override {
        replies = std::tmpfile();
        ASSERT_NE(replies, nullptr);
        setReplyStream(replies);
    }
    void TearDown() override {
        setReplyStream(nullptr);
        std::fclose(replies);
    }
    static void start(GameState& game) {
        game.width = game.height = 20;
        game.startGame();
    }
    std::FILE* replies = nullptr;
    // One for the suite, as an engine process has one for all its games.
    static inline const auto context = std::make_shared<EngineContext>();
};

TEST_F(GameStart, NewGameHasAnEmptyBoardAndNoKillers) {
    GameState game(context);
    for (size_t ply = 0; ply < KillerPlies; ++ply) {
        context->killers.first[ply].store(int16_t(ply));
        context->killers.second[ply].store(7);
    }
    start(game);

    ASSERT_TRUE(game.board);
    const Position& p = *game.board;
    EXPECT_EQ(p.size(), 20);
    EXPECT_EQ(p.rule(), 0);
    EXPECT_EQ(p.tables()->rule, 0);
    EXPECT_EQ(p.hash(), 0u);
    EXPECT_EQ(p.stoneCount(), 0);
    EXPECT_EQ(p.sideToMove(), 0);
    EXPECT_EQ(p.score(), 0);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) EXPECT_TRUE(p.isEmpty(makeCell(x, y)));
    for (size_t ply = 0; ply < KillerPlies; ++ply) {
        EXPECT_EQ(context->killers.first[ply].load(), NoMove) << ply;
        EXPECT_EQ(context->killers.second[ply].load(), NoMove) << ply;
    }
    EXPECT_TRUE(game.firstTurn);
}

TEST_F(GameStart, EachGameDrawsNewKeysAndReusesHeldTables) {
    GameState game(context);
    start(game);
    game.board->setCell(makeCell(10, 10), 2);
    const auto firstKeys   = game.board->keys();
    const auto firstTables = game.board->tables();

    start(game);
    const auto& a = firstKeys->keys;
    const auto& b = game.board->keys()->keys;
    EXPECT_NE(a[1][0], b[1][0]);
    EXPECT_NE(a[2][size_t(makeCell(10, 10))], b[2][size_t(makeCell(10, 10))]);
    EXPECT_EQ(game.board->stoneCount(), 0);
    EXPECT_EQ(game.board->hash(), 0u);
    EXPECT_EQ(game.board->tables(), firstTables) << "tables still held are not built again";
}

TEST_F(GameStart, RuleReachesTheBoardsTables) {
    GameState game(context);
    start(game);
    game.setInfo("rule 1");
    EXPECT_EQ(game.board->rule(), 1);
    EXPECT_EQ(game.board->tables()->rule, 1);
    start(game);
    EXPECT_EQ(game.board->rule(), 0) << "a new game starts under the default rule";
}

} // namespace
} // namespace vorlane::test
