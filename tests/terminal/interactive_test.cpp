// vorlane-play at a terminal (a pseudo-terminal of 80x24 unless a test
// says otherwise): a person's move, the engine's reply, bad input, undo and
// quit, what the screen shows while the engine thinks, input typed then,
// Ctrl-C and Ctrl-D, an engine that never answers, and the files saved;
// checked on the screen and in the protocol lines the engine received.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "manager/thinking_time.h"
#include "support/fake_engine_log.h"

namespace vorlane::terminal {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* ClearScreen = "\x1b[H\x1b[2J";
// The board's columns; the side panel starts after them and two blanks.
constexpr size_t BoardColumns = 47, PanelColumn = 49, CompactPanelColumn = 25;

// An empty directory for the files a test makes, removed afterwards.
class TempDirectory {
  public:
    TempDirectory()
        : path_(testing::TempDir() + "interactive_dir_" + std::to_string(::getpid()) + "_" +
                std::to_string(made()++)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    static int& made() {
        static int count = 0;
        return count;
    }
    std::string path_;
};

class Terminal {
  public:
    // Starts vorlane-play on a new pseudo-terminal of the given size, without
    // colour, in directory (a new empty one when none is given: games left
    // unfinished are saved there).
    explicit Terminal(const std::vector<std::string>& arguments, unsigned short columns = 80,
                      unsigned short rows = 24, std::string directory = {}) {
        if (directory.empty()) directory = own_.path();
        std::vector<std::string> words = arguments;
        words.insert(words.begin(), VORLANE_PLAY_PATH);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        winsize size{};
        size.ws_col = columns;
        size.ws_row = rows;
        pid_        = ::forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::setenv("NO_COLOR", "1", 1);
            if (::chdir(directory.c_str()) != 0) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            exitStatus();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool started() const { return pid_ > 0; }

    // Gives the terminal a new size, as a person dragging its window does.
    void resize(unsigned short columns, unsigned short rows) {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = rows;
        ::ioctl(fd_, TIOCSWINSZ, &size);
    }

    void type(const std::string& text) { typeRaw(text + "\n"); }
    void typeRaw(const std::string& bytes) {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Reads the screen until its text (see text()) shows what, followed by
    // after; false when that does not come within 20 seconds.
    bool waitFor(const std::string& what, const std::string& after = "> ") {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            const std::string shown = text();
            const size_t at         = shown.find(what);
            if (at != std::string::npos && shown.find(after, at + what.size()) != std::string::npos)
                return true;
            if (!readSome(milliseconds(100))) return false;
        }
        return false;
    }

    // Reads the screen until it shows what anywhere, board included.
    bool waitOnScreen(const std::string& what) {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            if (screen().find(what) != std::string::npos) return true;
            if (!readSome(milliseconds(100))) return false;
        }
        return false;
    }

    // Reads until nothing more comes for 300 ms.
    void settle() {
        for (size_t before = output_.size() + 1; before != output_.size();) {
            before = output_.size();
            if (!readSome(milliseconds(300))) return;
        }
    }

    // Reads whatever comes within the time; false when the output ended.
    bool readSome(milliseconds timeout) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(timeout.count())) <= 0) return true;
        char chunk[4096];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got <= 0) return false;
        // The terminal ends lines with CR LF.
        for (ssize_t i = 0; i < got; ++i)
            if (chunk[i] != '\r') output_ += chunk[i];
        return true;
    }

    // What the terminal shows: the output since the last clearing.
    std::string screen() const {
        const size_t clear = output_.rfind(ClearScreen);
        return clear == std::string::npos ? output_ : output_.substr(clear + 7);
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        const std::string shown = screen();
        size_t from             = 0;
        while (from <= shown.size()) {
            const size_t end = std::min(shown.find('\n', from), shown.size());
            lines.push_back(shown.substr(from, end - from));
            from = end + 1;
        }
        return lines;
    }

    // The screen's words as a person reads them: the side panel beside the
    // board, then the lines under it, blanks collapsed, so that a note
    // wrapped over several panel lines reads as one sentence.
    std::string text() const {
        const auto shown = lines();
        // The compact board's letters have no blanks between them.
        const size_t panel =
            !shown.empty() && shown[0].rfind("   ABC", 0) == 0 ? CompactPanelColumn : PanelColumn;
        std::string words;
        for (const auto& line : shown) {
            const bool boardRow    = line.size() >= 4 && (line.rfind("   ", 0) == 0 ||
                                                       (std::isdigit(line[1]) && line[2] == ' '));
            const std::string part = !boardRow             ? line
                                     : line.size() > panel ? line.substr(panel)
                                                           : "";
            for (const char c : part + " ")
                if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
        }
        return words;
    }

    int exitStatus() {
        if (!status_) {
            int status;
            ::waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *status_;
    }

    // The exit status once the program has ended within timeout, reading
    // the screen meanwhile; nothing when it still runs.
    std::optional<int> exitWithin(milliseconds timeout) {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            int status;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            readSome(milliseconds(10));
        }
        return std::nullopt;
    }

  private:
    TempDirectory own_;
    pid_t pid_ = -1;
    int fd_    = -1;
    std::string output_;
    std::optional<int> status_;
};

// The board row of y as the screen shows it, from its number to its end.
std::string row(const std::string& screen, int y) {
    char label[8];
    std::snprintf(label, sizeof label, "\n%2d  ", y);
    const size_t at = screen.find(label);
    if (at == std::string::npos) return "";
    const std::string line = screen.substr(at + 1, screen.find('\n', at + 1) - at - 1);
    return line.substr(0, line.find_last_not_of(' ', BoardColumns - 1) + 1);
}

using test::FakeLog;

TEST(Interactive, MoveBadInputUndoAndQuit) {
    FakeLog log;
    Terminal terminal({"--engine", log.engine("11,10"), "--time", "1000"});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    EXPECT_NE(terminal.text().find("You: black X Fake 1: white O"), std::string::npos)
        << terminal.screen();

    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("Fake 1 played L10 (11,10)")) << terminal.screen();
    std::string screen = terminal.screen();
    EXPECT_EQ(row(screen, 10), "10  . . . . . . . . . . X(O). . . . . . . .  10") << screen;

    struct Case {
        const char* typed;
        const char* answer;
    };
    const Case cases[] = {
        {"K10", "K10 is taken."},
        {"Z3", "Z3 is off the board"},
        {"-1,3", "-1,3 is off the board"},
        {"play well", "Neither a move nor a command: play well"},
        {"K\x1b[A11", "Ignored a line with control keys in it (K?[A11)"},
        {"undo 3", "Usage: undo."},
        {"Rule", "Usage: rule 0|1."},
        {"time 99", "Not changed: the thinking time is a number of ms from 100"},
        {"LEVEL 9", "Not changed: the level is 1 to 5"},
        {"Level Strong", "The engine now thinks 3000 ms a move."},
    };
    for (const Case& c : cases) {
        terminal.type(c.typed);
        ASSERT_TRUE(terminal.waitFor(c.answer)) << c.typed << "\n" << terminal.screen();
    }
    // An empty line only shows the prompt again.
    terminal.type("");
    terminal.settle();
    EXPECT_NE(terminal.text().find("The engine now thinks 3000 ms a move."), std::string::npos)
        << terminal.screen();
    EXPECT_EQ(terminal.text().find("Neither"), std::string::npos) << terminal.screen();

    terminal.type("UNDO");
    ASSERT_TRUE(terminal.waitFor("Took back L10 and K10.")) << terminal.screen();
    screen = terminal.screen();
    EXPECT_EQ(row(screen, 10), "10  . . . . . . . . . . . . . . . . . . . .  10") << screen;
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(row(screen, y).find_first_of("XO()"), std::string::npos) << y;

    terminal.type("Quit");
    EXPECT_EQ(terminal.exitStatus(), 0);

    const auto lines = log.lines();
    // Level strong: 3000 ms of thinking and the engine's later reserve.
    const std::vector<std::string> tail = {"TURN 10,10", "TAKEBACK 11,10", "TAKEBACK 10,10", "END"};
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), tail);
}

// While the engine thinks the screen keeps its 24 lines of at most 80
// columns, the board's letters on top, the depth lines in words beside it.
TEST(Interactive, TheScreenFits80x24WhileTheEngineThinks) {
    FakeLog log;
    Terminal terminal({"--engine", log.engine("MESSAGE~pv~level~1,~best~12,~time~3|"
                                              "MESSAGE~pv~level~2,~best~1310717,~time~9|"
                                              "sleep=1500|11,10")});
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("Fake 1 is thinking", "ignored")) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("wins by force", "ignored")) << terminal.screen();
    const auto lines = terminal.lines();
    EXPECT_LE(lines.size(), 24u) << terminal.screen();
    for (const auto& line : lines) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(lines[0].rfind("    A B C D E F G H I J K L M N O P Q R S T", 0), 0u) << lines[0];
    // White's engine said it: from black's side its lead and its win read the other way.
    EXPECT_NE(terminal.text().find("depth 1: -12, 3 ms depth 2: White wins by force in 2"),
              std::string::npos)
        << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("Fake 1 played L10")) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
}

// A line typed while the engine thinks is answered at once and not played.
TEST(Interactive, InputWhileTheEngineThinksIsIgnoredAndSaid) {
    FakeLog log;
    Terminal terminal({"--engine", log.engine("sleep=2000|11,10")});
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("Fake 1 is thinking", "ignored")) << terminal.screen();
    terminal.type("k12");
    ASSERT_TRUE(terminal.waitFor("The engine is thinking; your input was ignored: k12", "ignored"))
        << terminal.screen();
    EXPECT_NE(terminal.text().find("is thinking"), std::string::npos) << terminal.screen();
    // Typing not yet ended with Enter is dropped, and said so, not joined
    // to the next line.
    terminal.typeRaw("K1");
    ASSERT_TRUE(terminal.waitFor("Fake 1 played L10")) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("What you were typing while it thought was dropped: K1."))
        << terminal.screen();
    EXPECT_EQ(row(terminal.screen(), 12), "12  . . . . . . . . . . . . . . . . . . . .  12");
    terminal.type("3");
    ASSERT_TRUE(terminal.waitFor("Neither a move nor a command: 3 ")) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TURN 10,12"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TURN 10,13"), 0);
}

// Ctrl-D while the engine thinks ends the program once its move is in;
// Ctrl-C ends it at once, with the shell's status for an interrupt.
TEST(Interactive, EndOfInputWaitsForTheMoveAnInterruptDoesNot) {
    {
        FakeLog log;
        Terminal terminal({"--engine", log.engine("sleep=1000|11,10")});
        ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
        terminal.type("K10");
        ASSERT_TRUE(terminal.waitFor("Fake 1 is thinking", "ignored")) << terminal.screen();
        terminal.typeRaw("\x04");
        ASSERT_TRUE(terminal.waitFor("ends after the engine's move", "ignored"))
            << terminal.screen();
        EXPECT_EQ(terminal.exitWithin(std::chrono::seconds(10)), 0) << terminal.screen();
        const auto lines = log.lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "TURN 10,10");
        EXPECT_EQ(lines.back(), "END");
    }
    {
        Terminal terminal(
            {"--engine", std::string(VORLANE_FAKE_ENGINE_PATH) + " - sleep=20000|9,9"});
        ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
        terminal.type("K10");
        ASSERT_TRUE(terminal.waitFor("Fake 1 is thinking", "ignored")) << terminal.screen();
        const auto start = Clock::now();
        terminal.typeRaw("\x03");
        EXPECT_EQ(terminal.exitWithin(std::chrono::seconds(5)), 130) << terminal.screen();
        EXPECT_LT(Clock::now() - start, milliseconds(1000));
        EXPECT_NE(terminal.screen().find("Stopping the engine"), std::string::npos)
            << terminal.screen();
    }
}

// A move may come --margin ms after the engine's time limit (its thinking
// time plus its reserve, 500 ms after its first request) and no later.
TEST(Interactive, TheMarginBoundsHowLateAMoveMayCome) {
    struct Case {
        const char* margin;
        const char* answer;
    };
    // The engine's second move comes after 1000 ms, against a limit of 600 ms.
    const Case cases[] = {
        {"100", "White (Fake 1) failed: no move within 700 ms."},
        {"1000", "Fake 1 played M10 (12,10)"},
    };
    for (const Case& c : cases) {
        Terminal terminal({"--engine",
                           std::string(VORLANE_FAKE_ENGINE_PATH) + " - 11,10 sleep=1000|12,10",
                           "--time", "100", "--margin", c.margin});
        ASSERT_TRUE(terminal.waitFor("black X to move")) << c.margin << "\n" << terminal.screen();
        terminal.type("K10");
        ASSERT_TRUE(terminal.waitFor("Fake 1 played L10")) << c.margin << "\n" << terminal.screen();
        terminal.type("K11");
        EXPECT_TRUE(terminal.waitFor(c.answer)) << c.margin << "\n" << terminal.screen();
        terminal.type("quit");
        EXPECT_EQ(terminal.exitStatus(), 0) << c.margin;
    }
}

// Undo waits for the engine to take the moves back, and says so; Ctrl-C
// ends the wait at once.
TEST(Interactive, AnUndoTheEngineHangsOnSaysWhatItWaitsFor) {
    Terminal terminal(
        {"--engine", std::string(VORLANE_FAKE_ENGINE_PATH) + " --hang=TAKEBACK - 11,10"});
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("played L10")) << terminal.screen();
    terminal.type("undo");
    ASSERT_TRUE(terminal.waitOnScreen("is taking the moves back; Ctrl-C stops it."))
        << terminal.screen();
    terminal.typeRaw("\x03");
    EXPECT_EQ(terminal.exitWithin(std::chrono::seconds(2)), 130) << terminal.screen();
}

// An engine that never answers START has failed after a few seconds, with
// the reason on the screen; a game without moves leaves no file.
TEST(Interactive, AnEngineThatNeverAnswersStartFails) {
    TempDirectory directory;
    Terminal terminal({"--engine", "sleep 100"}, 80, 24, directory.path());
    ASSERT_TRUE(terminal.waitFor("Starting a game with", "s to answer")) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("failed: no answer to START 20 within 10 s")) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(directory.files(), std::vector<std::string>{});
}

// Swap with no move yet, or after the game, is a new game with the colours
// changed; in the middle of a game the engine takes the person's side and
// moves at once.
TEST(Interactive, SwapChangesColoursInAGameOrStartsANewOne) {
    TempDirectory directory;
    FakeLog log;
    Terminal terminal({"--engine", log.engine("10,10 11,10 9,9")}, 80, 24, directory.path());
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    terminal.type("swap");
    ASSERT_TRUE(terminal.waitFor("Fake 1 played K10 (10,10)")) << terminal.screen();
    EXPECT_NE(terminal.text().find("You: white O"), std::string::npos) << terminal.screen();
    terminal.type("L11");
    ASSERT_TRUE(terminal.waitFor("Fake 1 played L10 (11,10)")) << terminal.screen();
    terminal.type("swap");
    ASSERT_TRUE(terminal.waitFor("Fake 1 played J9 (9,9)")) << terminal.screen();
    EXPECT_NE(terminal.text().find("You: black X"), std::string::npos) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
}

TEST(Interactive, AnEngineThatCannotRunEndsTheProgramWithStatus1) {
    Terminal terminal({"--engine", "/nonexistent/engine"});
    ASSERT_TRUE(terminal.waitOnScreen("vorlane-play: cannot start /nonexistent/engine"))
        << terminal.screen();
    EXPECT_EQ(terminal.exitStatus(), 1);
}

// Two engine failures in one second are saved to two files, neither
// overwriting the other; save refuses an existing file, save! replaces it.
TEST(Interactive, SavedGamesNeverOverwriteAFile) {
    TempDirectory directory;
    const std::string engine = std::string(VORLANE_FAKE_ENGINE_PATH) + " - 10,10";
    Terminal terminal({"--engine", engine}, 80, 24, directory.path());
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    for (int game = 0; game < 2; ++game) {
        terminal.type("K10");
        ASSERT_TRUE(terminal.waitFor("failed: played 10,10, a cell already taken"))
            << terminal.screen();
        ASSERT_TRUE(terminal.waitFor("Game saved to vorlane-")) << terminal.screen();
        terminal.type("new");
        ASSERT_TRUE(terminal.waitFor("New game")) << terminal.screen();
    }
    auto files = directory.files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    for (const auto& file : files) EXPECT_EQ(file.rfind("vorlane-", 0), 0u) << file;

    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("a cell already taken")) << terminal.screen();
    terminal.type("save " + files[0]);
    ASSERT_TRUE(terminal.waitFor(files[0] + " exists; not saved (save! " + files[0]))
        << terminal.screen();
    terminal.type("save! " + files[0]);
    ASSERT_TRUE(terminal.waitFor("Game saved to " + files[0] + ".")) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(directory.files().size(), 3u);
}

// A change of the terminal's size redraws the screen for the new size, at
// the prompt and while the engine thinks.
TEST(Interactive, AResizeRedrawsTheScreen) {
    Terminal terminal({"--engine", std::string(VORLANE_FAKE_ENGINE_PATH) + " - sleep=1500|11,10"});
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    terminal.resize(60, 23);
    ASSERT_TRUE(terminal.waitOnScreen("   ABCDEFGHIJKLMNOPQRST")) << terminal.screen();
    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("Fake 1 is thinking", "ignored")) << terminal.screen();
    terminal.resize(80, 24);
    ASSERT_TRUE(terminal.waitOnScreen("    A B C D E F")) << terminal.screen();
    // The same screen, still thinking.
    EXPECT_TRUE(terminal.waitOnScreen("is thinking")) << terminal.screen();
    EXPECT_NE(terminal.screen().find("    A B C D E F"), std::string::npos) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor("Fake 1 played L10")) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
}

// Leaving a game with moves saves it and says where; new and quit alike.
TEST(Interactive, AnUnfinishedGameIsSavedWhenLeft) {
    TempDirectory directory;
    Terminal terminal({"--engine", std::string(VORLANE_FAKE_ENGINE_PATH) + " - 11,10 11,11"}, 80,
                      24, directory.path());
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("played L10")) << terminal.screen();
    terminal.type("new");
    ASSERT_TRUE(terminal.waitFor("Left unfinished. Game saved to vorlane-")) << terminal.screen();
    ASSERT_EQ(directory.files().size(), 1u);
    terminal.type("new"); // no moves: nothing to save
    terminal.settle();
    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("played L11")) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
    while (terminal.readSome(milliseconds(100)) &&
           terminal.screen().find("Left unfinished") == std::string::npos) {
    }
    EXPECT_NE(terminal.screen().find("Left unfinished. Game saved to vorlane-"), std::string::npos)
        << terminal.screen();
    EXPECT_EQ(directory.files().size(), 2u);
}

// Help takes the board's place within 80x24, its table aligned and every
// level named, until Enter brings the board back.
TEST(Interactive, HelpFitsTheScreen) {
    Terminal terminal({"--engine", std::string(VORLANE_FAKE_ENGINE_PATH) + " -"});
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    terminal.type("HELP");
    ASSERT_TRUE(terminal.waitFor("Press Enter to go back to the board.")) << terminal.screen();
    const auto lines = terminal.lines();
    EXPECT_LE(lines.size(), 24u) << terminal.screen();
    for (const auto& line : lines) EXPECT_LT(line.size(), 80u) << line;
    for (const char* entry :
         {"  undo        take back", "  new         a new game", "  level N     the engine's",
          "  time MS     the engine's", "  save FILE   save the game"})
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.rfind(entry, 0) == 0; }),
                  lines.end())
            << entry << "\n"
            << terminal.screen();
    std::string page;
    for (const auto& line : lines) page += line + " ";
    for (const manager::Level& level : manager::Levels)
        EXPECT_NE(
            page.find(std::string(level.name) + " " + std::to_string(level.thinkingMs) + " ms"),
            std::string::npos)
            << level.name << "\n"
            << terminal.screen();
    terminal.type("");
    ASSERT_TRUE(terminal.waitFor("New game: you play black.")) << terminal.screen();
    EXPECT_EQ(terminal.lines()[0].rfind("    A B C", 0), 0u) << terminal.screen();
    terminal.type("quit");
    EXPECT_EQ(terminal.exitStatus(), 0);
}

// Below 80x24 the board is drawn compact, and on a tiny terminal a hint
// says what is missing; no line is ever wider than the terminal.
TEST(Interactive, SmallTerminalsGetACompactBoardOrAHint) {
    struct Case {
        unsigned short columns, rows;
        const char* shows;
    };
    const Case cases[] = {{60, 23, "10 ..........Xo........"},
                          {30, 12, "The board needs a terminal"}};
    for (const Case& c : cases) {
        Terminal terminal({"--engine", std::string(VORLANE_FAKE_ENGINE_PATH) + " - 11,10"},
                          c.columns, c.rows);
        ASSERT_TRUE(terminal.waitFor("to move")) << terminal.screen();
        terminal.type("K10");
        ASSERT_TRUE(terminal.waitFor("played L10")) << c.columns << "\n" << terminal.screen();
        const auto lines = terminal.lines();
        EXPECT_LE(lines.size(), size_t(c.rows)) << terminal.screen();
        for (const auto& line : lines) EXPECT_LT(line.size(), size_t(c.columns)) << line;
        terminal.type("quit");
        EXPECT_EQ(terminal.exitStatus(), 0);
    }
}

} // namespace
} // namespace vorlane::terminal
