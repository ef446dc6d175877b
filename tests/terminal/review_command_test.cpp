// vorlane-play --review as a person runs it: a real review of a short game
// with its annotated record, each kind of bad file refused in one line with
// status 2 before any engine starts, and an engine that fails halfway.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "manager/review.h"
#include "manager/sgf.h"
#include "support/fake_engine_log.h"

namespace vorlane::terminal {
namespace {

using namespace manager;

namespace fs = std::filesystem;

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    std::string out, err;
    int status;
};

class ReviewCommand : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("review_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
        return path(name);
    }

    // Runs vorlane-play with the arguments, its input empty, until it ends.
    Outcome run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), VORLANE_PLAY_PATH);
        const std::string out = path("stdout"), err = path("stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int o  = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e  = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv;
            for (auto& a : arguments) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {fileText(out), fileText(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    fs::path dir_;
};

// The row of the table for a move, empty when there is none.
std::string row(const std::string& out, int number) {
    char start[16];
    std::snprintf(start, sizeof start, "\n%4d  ", number);
    const size_t at = out.find(start);
    if (at == std::string::npos) return "";
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}
constexpr size_t ScoreColumn = 30, MarkColumn = 65;

// Black makes five in a row on row 9 while white builds elsewhere.
const char* const ShortGame = "(;GM[4]FF[4]SZ[20]PB[Ann]PW[Bob]RE[B+]\n"
                              ";B[jj];W[kk];B[ij];W[kl];B[hj];W[km];B[gj];W[aa];B[fj])";

TEST_F(ReviewCommand, ARealReviewOfAShortGame) {
    const std::string game = file("game.sgf", ShortGame), saved = path("reviewed.sgf");
    const Outcome outcome = run({"--review", game, "--time", "100", "--save", saved});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("Reviewing " + game + ": Ann (black) against Bob (white),\n9 moves"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("move  player  played  engine  score (black's side)"),
              std::string::npos);
    // Every move has its row, and black's last move wins.
    for (const char* row : {"   1  black   J9 ", "   8  white   A0 ", "   9  black   F9 "})
        EXPECT_NE(outcome.out.find(row), std::string::npos) << row << "\n" << outcome.out;
    // Before its last move black wins, whichever end of the open four it takes.
    EXPECT_EQ(row(outcome.out, 9).substr(ScoreColumn, 19), "Black wins by force") << outcome.out;
    // White's K12 leaves black's open three for an open four: the losing
    // move by any engine's view that searches at all.
    EXPECT_EQ(row(outcome.out, 6).substr(MarkColumn), "losing move") << outcome.out;
    // Plain progress lines, as standard error is no terminal here; the total
    // leaves room for the look back from the first won position.
    const std::string total = std::to_string(10 + TraceBackPositions);
    EXPECT_NE(outcome.err.find("position " + total + " of " + total + " reviewed"),
              std::string::npos)
        << outcome.err;

    const std::string annotated = fileText(saved);
    const GameRecord back       = readSgf(annotated).game;
    EXPECT_EQ(back.moves.size(), 9u);
    EXPECT_EQ(back.black, "Ann");
    EXPECT_EQ(back.result, "B+");
    EXPECT_NE(annotated.find(";B[jj]C[Vorlane"), std::string::npos) << annotated;
    EXPECT_NE(annotated.find("Reviewed by Vorlane"), std::string::npos) << annotated;
    // A refusal of an existing file before the work is done.
    const Outcome again = run({"--review", game, "--save", saved});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.err, "vorlane-play: " + saved + " exists; --save writes a new file\n");
}

TEST_F(ReviewCommand, ABadFileGetsOneLineAndStatus2) {
    struct Case {
        const char* text; // nullptr: no such file; "/": a directory
        std::vector<std::string> options;
        std::string error; // after "vorlane-play: FILE"
    };
    const Case cases[] = {
        {nullptr, {}, ": No such file or directory"},
        {"/", {}, " is not a file"},
        {"hello", {}, ": not an SGF file: it does not start with '('"},
        {"(;GM[1]SZ[19];B[aa])", {}, ": not a gomoku game: GM[1], gomoku is GM[4]"},
        {"(;GM[4]SZ[15];B[aa])", {}, ": board size 15: only 20x20 is played here"},
        {"(;GM[4];B[jj];W[zz])", {}, ": move 2 [zz] is off the 20x20 board"},
        {"(;GM[4];B[jj];W[jj])", {}, ": move 2 [jj] is on a taken cell"},
        {"(;GM[4]SZ[20]PB[Ann])", {}, ": the game has no moves"},
        {"(;GM[4];B[jj];W[kk];B[ll])", {"--from", "5"}, " has 3 moves; --from 5 is beyond them"},
        {"(;GM[4];B[jj];W[kk];B[ll])", {"--to", "4"}, " has 3 moves; --to 4 is beyond them"},
        // Black's six wins nothing under the file's rule 1, everything under rule 0.
        {"(;GM[4]GC[rule 1];B[aj];W[aa];B[bj];W[ba];B[cj];W[ca];B[ej];W[kk];B[fj];W[ll];B[dj]"
         ";W[mm])",
         {"--rule", "0"},
         ": move 12 comes after a five ended the game under rule 0"},
    };
    for (const Case& c : cases) {
        std::string game = path("missing.sgf");
        if (c.text && std::string(c.text) == "/")
            game = dir_.string();
        else if (c.text)
            game = file("bad.sgf", c.text);
        std::vector<std::string> arguments = {"--review", game, "--engine", "/nonexistent"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome      = run(arguments);
        const std::string expected = c.text ? "vorlane-play: " + game + c.error + "\n"
                                            : "vorlane-play: cannot read " + game + c.error + "\n";
        EXPECT_EQ(outcome.status, 2) << expected;
        EXPECT_EQ(outcome.err, expected);
        EXPECT_EQ(outcome.out, "") << expected;
    }
    const Outcome range = run({"--from", "2"});
    EXPECT_EQ(range.status, 2);
    EXPECT_EQ(range.err,
              "vorlane-play: --from and --to go with --review (--help lists the options)\n");
}

TEST_F(ReviewCommand, AnEngineThatFailsEndsItWithWhatWasDone) {
    test::FakeLog log;
    const std::string game = file("game.sgf", ShortGame);
    const Outcome outcome  = run({"--review", game, "--engine",
                                  log.engine("MESSAGE~pv~level~2,~best~30,~time~0|9,9 crash")});
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("   1  black   J9      J9      +30 "), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("   2  white"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("The review stopped after move 1: Fake 1 crashed (signal 9).\n"),
              std::string::npos)
        << outcome.out;
}

// A position's move may come --margin ms after the engine's time limit
// (its thinking time plus its reserve, 500 ms after its first request) and
// no later.
TEST_F(ReviewCommand, TheMarginBoundsHowLateAMoveMayCome) {
    struct Case {
        const char* margin;
        const char* said;
    };
    // The second position's move comes after 1000 ms, against a limit of 600 ms.
    const Case cases[] = {
        {"100", "The review stopped after move 1: Fake 1 no move within 700 ms.\n"},
        {"1000", "The review stopped after move 2: Fake 1 exited with status 9.\n"},
    };
    const std::string game = file("game.sgf", ShortGame);
    for (const Case& c : cases) {
        const Outcome outcome =
            run({"--review", game, "--time", "100", "--margin", c.margin, "--engine",
                 std::string(VORLANE_FAKE_ENGINE_PATH) + " - free sleep=1000|free"});
        EXPECT_EQ(outcome.status, 1) << c.margin << "\n" << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(c.said), std::string::npos) << c.margin << "\n" << outcome.out;
    }
}

} // namespace
} // namespace vorlane::terminal
