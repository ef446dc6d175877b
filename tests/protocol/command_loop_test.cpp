// The command loop seen from the manager's side: how lines are read and cut,
// how keywords are matched, and which reply each command gives.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace vorlane::test {
namespace {

using namespace std::string_literals;

// Besides being the expected reply to ABOUT, this serves as an end marker: replies come in order,
// so reading it straight after silent commands proves that they wrote nothing.
const std::string AboutLine = R"(name="Vorlane", author="Quillon", version="1.0", )"
                              R"(country="China", email="vorlane@example.com")";

constexpr const char* BadStart   = "ERROR bad START parameter";
constexpr const char* BadRect    = "ERROR bad RECTSTART parameters";
constexpr const char* OnlyTwenty = "ERROR Sorry, only board 20x20 is supported.";

// Every output line until the engine closes its output.
std::vector<std::string> remainingLines(EngineProcess& engine) {
    std::vector<std::string> lines;
    while (auto line = engine.readLine()) lines.push_back(*line);
    return lines;
}

// Each accepted size builds a game, so each spelling gets its own engine.
class AcceptedStart : public ::testing::TestWithParam<const char*> {};

TEST_P(AcceptedStart, BuildsAGameAndAnswersOk) {
    EngineProcess engine;
    engine.send(GetParam());
    const auto built = engine.readLine();
    // Stops the test when no line came, because the checks below dereference the value.
    ASSERT_TRUE(built);
    EXPECT_TRUE(isBuildTimeLine(*built)) << *built;
    EXPECT_EQ(engine.readLine(), "OK");
}

INSTANTIATE_TEST_SUITE_P(CommandLoop, AcceptedStart,
                         ::testing::Values("START 20", "start 20", "START20", "RECTSTART 20,20",
                                           "RECTSTART 20 ,20", "rectstart 20 , 20"),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores. "RECTSTART 20 ,20" becomes RECTSTART_20__20; adding
                             // "RECTSTART 20, 20" to the values would give the same name and
                             // clash.
                             std::string name = info.param;
                             // The cast matters because isalnum is undefined for negative char
                             // values other than EOF.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(CommandLoop, RefusedBoardSizes) {
    struct Case {
        const char* line;
        const char* reply;
    };
    // The reply depends on the kind of refusal: text that gives no number, or a size of 4 or less,
    // is a bad parameter, while 5 and up other than 20 is merely unsupported. For RECTSTART one
    // side below 5 is enough, as in "20,4". 99999999999 does not fit 32 bits; wrapped to
    // 1215752191 it would wrongly count as an unsupported size.
    const Case cases[] = {
        {"START 4", BadStart},
        {"START x", BadStart},
        {"START", BadStart},
        {"START -20", BadStart},
        {"START 99999999999", BadStart},
        {"START 15", OnlyTwenty},
        {"START 5", OnlyTwenty},
        {"START 21", OnlyTwenty},
        {"RECTSTART 20", BadRect},
        {"RECTSTART 20,4", BadRect},
        {"RECTSTART 4,20", BadRect},
        {"RECTSTART x,20", BadRect},
        {"RECTSTART 20;20", BadRect},
        {"RECTSTART 20,19", OnlyTwenty},
        {"RECTSTART 25,20", OnlyTwenty},
        {"RECTSTART 19,20", OnlyTwenty},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        engine.send(c.line);
        EXPECT_EQ(engine.readLine(), c.reply) << c.line;
    }
    // Shows that the last refusal wrote a single line and that the engine still takes commands
    // after all of them.
    engine.send("ABOUT");
    EXPECT_EQ(engine.readLine(), AboutLine);
}

TEST(CommandLoop, AboutGivesTheIdentityLine) {
    EngineProcess engine;
    // Case is ignored and so is whatever follows the keyword, which is why "About you" matches.
    for (const char* line : {"ABOUT", "about", "About you"}) {
        engine.send(line);
        EXPECT_EQ(engine.readLine(), AboutLine) << line;
    }
}

TEST(CommandLoop, LinesMatchingNoKeywordAreUnknown) {
    // A blank before the keyword defeats the match, so " START 20" must not
    // start a game.
    EngineProcess engine;
    // "\r" is an empty command once its carriage return is dropped. "DONE" and "5,5,1" mean
    // something only inside a BOARD list, so here they are unknown too.
    for (const char* line :
         {"", " START 20", "\tABOUT", "STAR 20", "ABOU", "hello", "\r", "DONE", "5,5,1"}) {
        engine.send(line);
        EXPECT_EQ(engine.readLine(), "UNKNOWN command") << '"' << line << '"';
    }
}

TEST(CommandLoop, InfoNeverReplies) {
    EngineProcess engine;
    for (const char* line :
         {"INFO timeout_turn 5000", "INFO max_memory 1000", "INFO rule 1", "INFO folder /tmp/x",
          "INFO time_left", "INFO", "INFO nonsense 5", "info TIMEOUT_MATCH 9", "INFO game_type 1"})
        engine.send(line);
    engine.send("ABOUT");
    EXPECT_EQ(engine.readLine(), AboutLine);
}

TEST(CommandLoop, EndStopsAtOnceWithStatusZeroAndNoOutput) {
    for (const char* line : {"END", "end", "Endgame", "END\r"}) {
        SCOPED_TRACE(line);
        // Each spelling needs a new process, since END finishes the one it is sent to.
        EngineProcess engine;
        engine.send(line);
        EXPECT_EQ(engine.waitForExit(), 0);
        EXPECT_EQ(remainingLines(engine), std::vector<std::string>{});
        EXPECT_TRUE(engine.outputClosed());
    }
}

TEST(CommandLoop, EndInAGameLeavesNothingAfterTheGamesReplies) {
    EngineProcess engine;
    // The start's own replies are consumed here; otherwise they would turn up in the remaining
    // lines, which must be empty.
    ASSERT_TRUE(engine.startGame());
    engine.send("END");
    engine.send("ABOUT"); // never read: the process is gone
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(remainingLines(engine), std::vector<std::string>{});
}

// Raw input, then the end of input; the lines the engine writes before it
// exits ("<build time>" for the MESSAGE line of a new game).
struct EndOfInputCase {
    // Becomes part of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* input;
    std::vector<std::string> replies;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure would print the raw bytes of the case.
void PrintTo(const EndOfInputCase& c, std::ostream* os) {
    *os << c.name;
}

class EndOfInput : public ::testing::TestWithParam<EndOfInputCase> {};

TEST_P(EndOfInput, StopsTheEngineWithStatusZero) {
    const EndOfInputCase& c = GetParam();
    EngineProcess engine;
    // Sent without an added line feed, which is what lets a case end in the middle of a line.
    engine.sendRaw(c.input);
    engine.closeInput();
    EXPECT_EQ(engine.waitForExit(), 0);
    auto lines = remainingLines(engine);
    // The build time differs between runs, so its line is replaced by a fixed text before the
    // comparison.
    for (auto& line : lines)
        if (isBuildTimeLine(line)) line = "<build time>";
    EXPECT_EQ(lines, c.replies);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLoop, EndOfInput,
    ::testing::Values(
        EndOfInputCase{"NoInput", "", {}},
        // A last line without a line feed is not carried out.
        EndOfInputCase{"UnfinishedLine", "ABOUT", {}},
        EndOfInputCase{"AfterACommand", "ABOUT\nABOUT", {AboutLine}},
        EndOfInputCase{"InsideABoardList", "BOARD\n5,5,1\n", {"<build time>", "OK"}},
        EndOfInputCase{"InsideABoardLine", "BOARD\n5,5,1\n5,6", {"<build time>", "OK"}},
        EndOfInputCase{"InsideATurnLine", "START 20\nTURN 10,1", {"<build time>", "OK"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLoop, CarriageReturnBeforeLineFeedIsDropped) {
    EngineProcess engine;
    // The second line is empty apart from its carriage return and gets the unknown reply. The INFO
    // line sets a 0 ms budget, so the moves below are the predictable fallback ones.
    engine.sendRaw("ABOUT\r\n\r\nSTART 20\r\nINFO timeout_turn 0\r\n");
    EXPECT_EQ(engine.readLine(), AboutLine);
    EXPECT_EQ(engine.readLine(), "UNKNOWN command");
    const auto built = engine.readLine();
    ASSERT_TRUE(built);
    EXPECT_TRUE(isBuildTimeLine(*built));
    EXPECT_EQ(engine.readLine(), "OK");

    // The done line with CR LF must close the list without an error line.
    engine.sendRaw("BOARD\r\n10,10,2\r\ndone\r\n");
    // The list put an opponent's stone on the centre, so the fallback is the first free cell.
    EXPECT_EQ(engine.readReply(), "0,0");
    engine.sendRaw("TURN 10,10\r\n");
    // The refused stone does not cancel the move request: the error comes first, then a move, now
    // 0,1 because the engine holds 0,0.
    EXPECT_EQ(engine.readReply(), "ERROR opponents's move [10,10]");
    EXPECT_EQ(engine.readReply(), "0,1");
    engine.sendRaw("PLAY 3,4\r\n");
    EXPECT_EQ(engine.readReply(), "3,4");
}

TEST(CommandLoop, LineIsCutAfter255Characters) {
    // The comma's %d skips blanks, so the blanks push the y digit to a chosen
    // column: at column 255 it is kept, at 256 it is cut off.
    EngineProcess engine;
    ASSERT_TRUE(engine.startGame());
    const std::string head = "PLAY 3,";
    // The head has 7 characters, so 255 - 7 - 1 = 247 blanks make the digit the 255th character.
    // One blank more below makes it the 256th, leaving no y to read. The second digit is 5 so that
    // an uncut line would name a free cell and answer "3,5".
    engine.send(head + std::string(255 - head.size() - 1, ' ') + "4");
    EXPECT_EQ(engine.readLine(), "3,4");
    engine.send(head + std::string(256 - head.size() - 1, ' ') + "5");
    EXPECT_EQ(engine.readLine(), "ERROR bad coordinates");
}

TEST(CommandLoop, HugeLineIsOneCommand) {
    EngineProcess engine;
    // If the text beyond the cut were read as further lines, these 102400 characters would give
    // hundreds of unknown replies instead of one.
    engine.send(std::string(100 * 1024, 'x'));
    engine.send("ABOUT " + std::string(100 * 1024, 'y'));
    engine.send("ABOU");
    EXPECT_EQ(engine.readLine(), "UNKNOWN command");
    EXPECT_EQ(engine.readLine(), AboutLine);
    EXPECT_EQ(engine.readLine(), "UNKNOWN command");
    engine.send("ABOUT");
    EXPECT_EQ(engine.readLine(), AboutLine);
}

TEST(CommandLoop, NulByteEndsTheCommandText) {
    struct Case {
        // A std::string built with the s suffix keeps its full length, where a plain C string
        // would end at the first NUL.
        std::string bytes;
        const char* reply;
    };
    const Case cases[] = {
        {"ABOUT\0tail"s, AboutLine.c_str()}, {"\0ABOUT"s, "UNKNOWN command"},
        {"AB\0OUT"s, "UNKNOWN command"},     {"START\0 20"s, BadStart},
        {"RECTSTART 20,\0 20"s, BadRect},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        // The line feed still ends the line although the command text stopped at the NUL, so the
        // next case starts on a fresh line.
        engine.sendRaw(c.bytes + '\n');
        // The case is named by its index, which works because c refers to the array element itself
        // and not to a copy.
        EXPECT_EQ(engine.readLine(), c.reply) << "case " << &c - cases;
    }
}

TEST(CommandLoop, GarbageIsUnknownAndHarmless) {
    EngineProcess engine;
    for (const char* bytes :
         {"\xff\xfe\x80\x01\x7f", "\x1b[2J\x1b[H", "%s%s%s%n%n%d", "\x01\x02\x03,\x04"}) {
        engine.send(bytes);
        EXPECT_EQ(engine.readLine(), "UNKNOWN command");
    }
    // The same percent sequences now follow a keyword that matches, so they reach the INFO
    // handling as a value. INFO is silent, hence the ABOUT after it.
    engine.send("INFO folder %s%n%s%n");
    engine.send("ABOUT");
    EXPECT_EQ(engine.readLine(), AboutLine);
}

} // namespace
} // namespace vorlane::test
