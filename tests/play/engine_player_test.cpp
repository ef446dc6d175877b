// The manager's side of the protocol against a scripted fake engine: the
// lines it sends, and how each kind of bad reply ends the engine's game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "play/engine_player.h"

namespace vorlane::play {
namespace {

using Clock = std::chrono::steady_clock;

// A log file for the fake engine, removed after the test.
class FakeLog {
  public:
    // The process id keeps test processes running side by side apart, and removing first keeps
    // lines() from reading a leftover of an earlier process with the same id.
    FakeLog() : path_(testing::TempDir() + "fake_engine_" + std::to_string(::getpid()) + ".log") {
        std::remove(path_.c_str());
    }
    ~FakeLog() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }
    // A missing file gives an empty list. Call this after the engine has ended, or its last lines
    // may not be written yet.
    std::vector<std::string> lines() const {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

  private:
    std::string path_;
};

// The command is the program path, the log path, then the replies. replies is taken by value, so
// the insertion changes a local copy.
std::vector<std::string> fake(const std::string& log, std::vector<std::string> replies) {
    replies.insert(replies.begin(), {VORLANE_FAKE_ENGINE_PATH, log});
    return replies;
}

// The 100 is sent as timeout_turn, and 100 + 500 gives the 600 ms after which a silent engine
// loses.
const Settings Quick{0, 100, 500};

TEST(EnginePlayer, SpeaksTheProtocolAndTracksTheBoard) {
    FakeLog log;
    // The bar splits one reply into two lines: a message, which the sink gets without the word
    // MESSAGE, and then the move.
    EnginePlayer engine(fake(log.path(), {"MESSAGE pv level 3, best 12, time 5|11,11", "12,12"}));
    ASSERT_TRUE(engine.startGame(Quick));
    EXPECT_EQ(engine.name(), "Fake 1");

    Referee referee;
    referee.place(10, 10, 0);
    std::vector<std::string> messages;
    const auto sink = [&](std::string_view m) { messages.emplace_back(m); };
    // move() returns the cell and leaves placing the stone to the caller; the next call depends on
    // that stone.
    ASSERT_EQ(engine.move(referee, 1, sink), std::pair(11, 11)) << engine.failure();
    EXPECT_EQ(messages, std::vector<std::string>{"pv level 3, best 12, time 5"});
    referee.place(11, 11, 1);

    // The engine now plays black: its board is sent anew from its side.
    ASSERT_EQ(engine.move(referee, 0, sink), std::pair(12, 12)) << engine.failure();
    referee.place(12, 12, 0);
    // The engine is told first, while 12,12 is still the referee's last stone; after
    // referee.takeBack() the last one would be 11,11.
    ASSERT_TRUE(engine.takeBack(referee));
    referee.takeBack();
    engine.end();
    EXPECT_FALSE(engine.failed());

    // One TURN is enough for the first move. When the engine changes sides, RESTART and BOARD send
    // the stones again with 1 for its own and 2 for the other side's, so 10,10, first sent as the
    // other side's move, now carries 1.
    const std::vector<std::string> expected = {"START 20",
                                               "INFO timeout_turn 100",
                                               "INFO timeout_match 0",
                                               "INFO time_left 2147483647",
                                               "INFO rule 0",
                                               "ABOUT",
                                               "TURN 10,10",
                                               "RESTART",
                                               "BOARD",
                                               "10,10,1",
                                               "11,11,2",
                                               "DONE",
                                               "TAKEBACK 12,12",
                                               "END"};
    EXPECT_EQ(log.lines(), expected);
}

TEST(EnginePlayer, BadRepliesLoseWithTheirReason) {
    struct Case {
        const char* reply;
        const char* failure;
    };
    // -1,5 and the number too large for 32 bits do not count as moves at all, while 20,3 is read
    // as a move and then found off the board, where x ends at 19.
    const Case cases[] = {
        {"hello there", "sent 'hello there' instead of a move"},
        {"ERROR no idea", "sent 'ERROR no idea' instead of a move"},
        {"11,11,1", "sent '11,11,1' instead of a move"},
        {"-1,5", "sent '-1,5' instead of a move"},
        {"10,10", "played 10,10, a cell already taken"},
        {"20,3", "played 20,3, off the board"},
        {"3,99999999999", "sent '3,99999999999' instead of a move"},
        {"crash", "crashed (signal 9)"},
        {"exit", "exited with status 3"},
        {"silent", "no move within 600 ms"},
    };
    for (const Case& c : cases) {
        EnginePlayer engine(fake("-", {c.reply}));
        ASSERT_TRUE(engine.startGame(Quick)) << c.reply;
        Referee referee;
        referee.place(10, 10, 0);
        const auto start = Clock::now();
        EXPECT_EQ(engine.move(referee, 1, nullptr), std::nullopt) << c.reply;
        EXPECT_TRUE(engine.failed()) << c.reply;
        EXPECT_EQ(engine.failure(), c.failure);
        // A failed engine is not asked again.
        EXPECT_EQ(engine.move(referee, 1, nullptr), std::nullopt) << c.reply;
        EXPECT_EQ(engine.failure(), c.failure);
        // The time covers both calls to move(). The lower limit below shows that a silent engine
        // gets its full 600 ms before it loses.
        const auto waited = Clock::now() - start;
        EXPECT_LT(waited, std::chrono::seconds(10)) << c.reply;
        if (std::string(c.reply) == "silent") {
            EXPECT_GE(waited, std::chrono::milliseconds(600));
        }
    }
}

TEST(EnginePlayer, EngineThatCannotStartIsReported) {
    EXPECT_THROW(EnginePlayer({"/nonexistent/pbrain-none"}), std::runtime_error);
}

} // namespace
} // namespace vorlane::play
