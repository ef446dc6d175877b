// vorlane-play --human none: a whole game of the real engine against
// itself, and a game that an engine loses by a bad move.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "manager/engine_process.h"
#include "manager/thinking_time.h"
#include "support/process_table.h"

namespace vorlane::terminal {
namespace {

using namespace manager;

struct Outcome {
    std::vector<std::string> lines;
    int status;
};

// Runs vorlane-play with the arguments, its standard input a pipe that is
// never written, until it ends.
Outcome runPlay(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VORLANE_PLAY_PATH);
    EngineProcess play(arguments, false);
    Outcome outcome;
    while (auto line = play.readLine(std::chrono::minutes(5))) outcome.lines.push_back(*line);
    outcome.status = play.waitForExit(std::chrono::seconds(10)).value_or(-1);
    return outcome;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SelfPlay, TheEngineAgainstItselfPlaysAGameOut) {
    const std::string sgf = testing::TempDir() + "self_play_" + std::to_string(::getpid()) + ".sgf";
    std::remove(sgf.c_str()); // --save adds to the file
    // Every move is searched for about 200 ms, the first ones included.
    const Outcome outcome = runPlay({"--human", "none", "--time", "200", "--save", sgf});
    ASSERT_FALSE(outcome.lines.empty());
    EXPECT_EQ(outcome.status, 0);
    const std::string& last = outcome.lines.back();
    EXPECT_TRUE(last == "Result: black wins" || last == "Result: white wins" ||
                last == "Result: draw")
        << last;
    int moves = 0;
    for (const auto& line : outcome.lines) {
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
        if (line.rfind("Move ", 0) == 0) {
            EXPECT_EQ(line.find("Move " + std::to_string(++moves) + ": "), 0u) << line;
        }
    }
    EXPECT_GE(moves, 9);

    // The record holds every move, in turn, and the result.
    const std::string record = fileText(sgf);
    std::remove(sgf.c_str());
    EXPECT_EQ(record.rfind("(;GM[4]FF[4]", 0), 0u) << record;
    EXPECT_NE(record.find("SZ[20]PB[Vorlane 1.0]PW[Vorlane 1.0]"), std::string::npos) << record;
    const std::string result = last == "Result: black wins"   ? "RE[B+]"
                               : last == "Result: white wins" ? "RE[W+]"
                                                              : "RE[Draw]";
    EXPECT_NE(record.find(result), std::string::npos) << record;
    // The moves make the record's last line.
    const std::string nodes = record.substr(record.rfind('\n', record.size() - 2) + 1);
    int recorded            = 0;
    for (size_t at = nodes.find(';'); at != std::string::npos; at = nodes.find(';', at + 1)) {
        const std::string node = nodes.substr(at, 6);
        EXPECT_EQ(node[1], recorded % 2 == 0 ? 'B' : 'W') << node;
        EXPECT_TRUE(node[2] == '[' && node[3] >= 'a' && node[3] <= 't' && node[4] >= 'a' &&
                    node[4] <= 't' && node[5] == ']')
            << node;
        ++recorded;
    }
    EXPECT_EQ(recorded, moves);
}

TEST(SelfPlay, AnEngineFailureLosesTheGameAndSavesIt) {
    const std::string sgf = testing::TempDir() + "failed_" + std::to_string(::getpid()) + ".sgf";
    std::remove(sgf.c_str()); // --save adds to the file
    // Both engines answer 10,10: white's answer is a taken cell.
    const std::string fake = std::string(VORLANE_FAKE_ENGINE_PATH) + " - 10,10";
    const Outcome outcome  = runPlay({"--human", "none", "--engine", fake, "--save", sgf});
    EXPECT_EQ(outcome.status, 1);
    ASSERT_GE(outcome.lines.size(), 3u);
    const std::vector<std::string> tail(outcome.lines.end() - 3, outcome.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "White (Fake 1) failed: played 10,10, a cell already taken.",
                        "Game saved to " + sgf + ".", "Result: black wins"}));
    const std::string record = fileText(sgf);
    std::remove(sgf.c_str());
    EXPECT_NE(record.find("RE[B+F]"), std::string::npos) << record;
    EXPECT_NE(record.find("a cell already taken"), std::string::npos) << record;
    EXPECT_NE(record.find(";B[kk])"), std::string::npos) << record;
}

// A move may come --margin ms after the engine's time limit (its thinking
// time plus its reserve, 500 ms after its first request) and no later.
TEST(SelfPlay, TheMarginBoundsHowLateAMoveMayCome) {
    struct Case {
        const char* margin;
        const char* ending;
    };
    // Each engine's second move comes after 1000 ms, against a limit of
    // 600 ms; in time, black's third request finds its replies run out.
    const Case cases[] = {
        {"100", "Black (Fake 1) failed: no move within 700 ms."},
        {"1000", "Black (Fake 1) failed: exited with status 9."},
    };
    const std::string fake = std::string(VORLANE_FAKE_ENGINE_PATH) + " - free sleep=1000|free";
    const std::string sgf  = testing::TempDir() + "margin_" + std::to_string(::getpid()) + ".sgf";
    for (const Case& c : cases) {
        const Outcome outcome = runPlay({"--human", "none", "--time", "100", "--margin", c.margin,
                                         "--engine", fake, "--save", sgf});
        std::remove(sgf.c_str());
        EXPECT_EQ(outcome.status, 1) << c.margin;
        ASSERT_GE(outcome.lines.size(), 3u) << c.margin;
        EXPECT_EQ(outcome.lines[outcome.lines.size() - 3], c.ending) << c.margin;
    }
}

// A silent engine loses after the START time limit, under the name the
// players get, and a game without moves leaves no record.
TEST(SelfPlay, AnEngineSilentAfterStartLoses) {
    const std::string sgf = testing::TempDir() + "silent_" + std::to_string(::getpid()) + ".sgf";
    std::remove(sgf.c_str());
    const Outcome outcome = runPlay({"--human", "none", "--engine", "sleep 100", "--save", sgf});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{
                                 "engine (black, X) against engine (white, O), rule 0 (five or "
                                 "more win), 1000 ms thinking a move",
                                 "Black (engine) failed: no answer to START 20 within 10 s.",
                                 "Result: white wins"}));
    EXPECT_FALSE(std::ifstream(sgf).good());
}

// Ctrl-C ends a game at once, with the shell's status, and keeps its moves.
TEST(SelfPlay, AnInterruptKeepsTheGameSoFar) {
    const std::string sgf = testing::TempDir() + "stopped_" + std::to_string(::getpid()) + ".sgf";
    std::remove(sgf.c_str());
    EngineProcess play({VORLANE_PLAY_PATH, "--human", "none", "--level", "1", "--save", sgf},
                       false);
    std::vector<std::string> lines;
    while (auto line = play.readLine(std::chrono::seconds(30))) {
        lines.push_back(*line);
        if (line->rfind("Move 3:", 0) == 0) break;
    }
    ASSERT_EQ(lines.back().rfind("Move 3:", 0), 0u);
    ::kill(play.pid(), SIGINT);
    while (auto line = play.readLine(std::chrono::seconds(5))) lines.push_back(*line);
    EXPECT_EQ(play.waitForExit(std::chrono::seconds(5)), 130);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Interrupted.");
    EXPECT_EQ(lines.back(), "Left unfinished. Game saved to " + sgf + ".");
    const std::string record = fileText(sgf);
    std::remove(sgf.c_str());
    EXPECT_NE(record.find(";B[kk];W["), std::string::npos) << record;
}

// An engine that writes one line without end loses for it at once, with
// the bound named, instead of holding the game while its line grows.
TEST(SelfPlay, AnEndlessLineLosesTheGame) {
    const std::string fake = std::string(VORLANE_FAKE_ENGINE_PATH) + " - endless";
    const auto from        = std::chrono::steady_clock::now();
    const Outcome outcome  = runPlay({"--human", "none", "--time", "200", "--engine", fake});
    std::printf(
        "endless line called after %.0f ms\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
    EXPECT_EQ(outcome.status, 1);
    ASSERT_GE(outcome.lines.size(), 2u);
    const std::vector<std::string> tail(outcome.lines.end() - 2, outcome.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Black (Fake 1) failed: wrote a line over 64 KiB.",
                                              "Result: white wins"}));
}

// Ctrl-C and SIGTERM end a game at once while its engine floods it with
// messages, and the engines end with it.
TEST(SelfPlay, AFloodOfMessagesYieldsToAnInterrupt) {
    const std::string fake = std::string(VORLANE_FAKE_ENGINE_PATH) + " - flood";
    for (const int signal : {SIGINT, SIGTERM}) {
        EngineProcess play(
            {VORLANE_PLAY_PATH, "--human", "none", "--time", "20000", "--engine", fake}, false);
        // Both engines up, and black's flooding by the time of the signal.
        std::vector<int> engines;
        for (int tries = 0; tries < 100 && engines.size() < 2; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            engines = test::childrenOf(play.pid());
        }
        ASSERT_EQ(engines.size(), 2u);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto from = std::chrono::steady_clock::now();
        ::kill(play.pid(), signal);
        EXPECT_EQ(play.waitForExit(std::chrono::seconds(5)), 130) << strsignal(signal);
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
                .count();
        std::printf("%s during a flood: ended after %.0f ms\n", strsignal(signal), took);
        EXPECT_LT(took, 2000) << strsignal(signal);
        for (const int engine : engines)
            EXPECT_TRUE(test::groupEnds(engine)) << "an engine outlived the game";
    }
}

// --help names every level, and no line of it is wider than a terminal.
TEST(SelfPlay, TheHelpListsTheLevelsWithin80Columns) {
    const Outcome outcome = runPlay({"--help"});
    EXPECT_EQ(outcome.status, 0);
    std::string text;
    for (const auto& line : outcome.lines) {
        EXPECT_LT(line.size(), 80u) << line;
        text += line + " ";
    }
    for (const Level& level : Levels)
        EXPECT_NE(
            text.find(std::string(level.name) + " " + std::to_string(level.thinkingMs) + " ms"),
            std::string::npos)
            << level.name << "\n"
            << text;
}

TEST(SelfPlay, BadOptionsAreRefused) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--rule", "2"},
                                                                       {"--time", "0"},
                                                                       {"--time", "99"},
                                                                       {"--time", "5x"},
                                                                       {"--level", "6"},
                                                                       {"--level", "fast"},
                                                                       {"--margin", "-1"},
                                                                       {"--margin", "1s"},
                                                                       {"--human", "red"},
                                                                       {"--what"}}) {
        const Outcome outcome = runPlay(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments[0];
    }
}

} // namespace
} // namespace vorlane::terminal
