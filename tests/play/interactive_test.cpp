// vorlane-play at a terminal (a pseudo-terminal): a person's move, the
// engine's reply, bad input, undo and quit, checked on the screen and in
// the protocol lines the engine received.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane::play {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* ClearScreen = "\x1b[H\x1b[2J";

// Owns the child process and the parent's end of its terminal. output_ grows for the whole run;
// status_ is set once the child has been waited for, so that this happens just once.
class Terminal {
  public:
    // Starts vorlane-play on a new pseudo-terminal, without colour.
    explicit Terminal(const std::vector<std::string>& arguments) {
        std::vector<std::string> words = arguments;
        words.insert(words.begin(), VORLANE_PLAY_PATH);
        // argv points into words, so the strings must be complete and stay in place from here
        // until execv.
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // The child gets the new terminal as its input, output and error, and the parent keeps the
        // other end in fd_. A failed fork gives -1, which started() reports as false.
        pid_ = ::forkpty(&fd_, nullptr, nullptr, nullptr);
        // If execv fails, _exit ends the child at once with 127, so that it does not go on running
        // the tests as a second process.
        if (pid_ == 0) {
            ::setenv("NO_COLOR", "1", 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Terminal() {
        // The kill is skipped once the child has been waited for, since its id may then belong to
        // another process.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            exitStatus();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool started() const { return pid_ > 0; }

    void type(const std::string& text) {
        const std::string line = text + "\n";
        ASSERT_EQ(::write(fd_, line.data(), line.size()), ssize_t(line.size()));
    }

    // Reads the screen until the last one shows text after the prompt
    // "... > "; false when it does not come within 20 seconds.
    bool waitFor(const std::string& text) {
        // Text already received can match at once, so wait for text that the screen before did not
        // show.
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            const std::string last = screen();
            const size_t at        = last.find(text);
            // The prompt is drawn last, so finding it after the text means that the screen has
            // arrived whole and its rows can be checked.
            if (at != std::string::npos && last.find("> ", at) != std::string::npos) return true;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got <= 0) return false;
            // The terminal ends lines with CR LF.
            for (ssize_t i = 0; i < got; ++i)
                if (chunk[i] != '\r') output_ += chunk[i];
        }
        return false;
    }

    // What the terminal shows: the output since the last clearing.
    std::string screen() const {
        const size_t clear = output_.rfind(ClearScreen);
        return clear == std::string::npos ? output_ : output_.substr(clear);
    }

    int exitStatus() {
        if (!status_) {
            int status;
            ::waitpid(pid_, &status, 0);
            // Death by a signal gives 128 plus its number, as in shells: SIGKILL gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *status_;
    }

  private:
    pid_t pid_ = -1;
    int fd_    = -1;
    std::string output_;
    std::optional<int> status_;
};

// The board row of y as the screen shows it, from its number to its end.
std::string row(const std::string& screen, int y) {
    // For y = 3 the label is a line break, " 3" and two spaces. The line break ties the match to
    // the number on the left, as a row ends with its number too.
    char label[8];
    std::snprintf(label, sizeof label, "\n%2d  ", y);
    const size_t at = screen.find(label);
    return at == std::string::npos ? "" : screen.substr(at + 1, screen.find('\n', at + 1) - at - 1);
}

TEST(Interactive, MoveBadInputUndoAndQuit) {
    const std::string log =
        testing::TempDir() + "interactive_" + std::to_string(::getpid()) + ".log";
    std::remove(log.c_str());
    Terminal terminal({"--engine", std::string(VORLANE_FAKE_ENGINE_PATH) + " " + log + " 11,10",
                       "--time", "1000"});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("black X to move")) << terminal.screen();
    EXPECT_NE(terminal.screen().find("You (black, X) against Fake 1"), std::string::npos);

    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("Fake 1 played L10 (11,10)")) << terminal.screen();
    std::string screen = terminal.screen();
    EXPECT_EQ(row(screen, 10), "10  . . . . . . . . . . X(O). . . . . . . .  10") << screen;

    terminal.type("K10");
    ASSERT_TRUE(terminal.waitFor("K10 is taken.")) << terminal.screen();
    terminal.type("Z3");
    ASSERT_TRUE(terminal.waitFor("Z3 is off the board")) << terminal.screen();
    terminal.type("play well");
    ASSERT_TRUE(terminal.waitFor("Neither a move nor a command: play well")) << terminal.screen();

    // One undo takes back the engine's reply and then the person's move, so the person is to move
    // again.
    terminal.type("undo");
    ASSERT_TRUE(terminal.waitFor("Took back L10 and K10.")) << terminal.screen();
    screen = terminal.screen();
    EXPECT_EQ(row(screen, 10), "10  . . . . . . . . . . . . . . . . . . . .  10") << screen;
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(row(screen, y).find_first_of("XO()"), std::string::npos) << y;

    terminal.type("quit");
    // exitStatus() waits for the program to end, so the log is read only after that.
    EXPECT_EQ(terminal.exitStatus(), 0);

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::remove(log.c_str());
    // With TAKEBACK right after TURN, the tail also shows that the three refused inputs sent
    // nothing to the engine.
    const std::vector<std::string> tail = {"TURN 10,10", "TAKEBACK 11,10", "TAKEBACK 10,10", "END"};
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), tail);
}

} // namespace
} // namespace vorlane::play
