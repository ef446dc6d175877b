// The manager's side of the protocol against a scripted fake engine: the
// lines it sends, the time it gives each request, which depth lines belong
// to a move, and how each kind of bad reply or silence ends the engine's
// game; and against the real engine, that a short thinking time still gives
// a searched first move.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "manager/depth_line.h"
#include "manager/engine_player.h"
#include "support/fake_engine_log.h"
#include "support/process_table.h"

namespace vorlane::manager {
namespace {

using Clock = std::chrono::steady_clock;

using test::FakeLog;

std::vector<std::string> fake(const std::string& log, std::vector<std::string> replies) {
    replies.insert(replies.begin(), {VORLANE_FAKE_ENGINE_PATH, log});
    return replies;
}

const Settings Quick{0, 100, 500};

TEST(EnginePlayer, SpeaksTheProtocolAndTracksTheBoard) {
    FakeLog log;
    EnginePlayer engine(fake(log.path(), {"MESSAGE pv level 3, best 12, time 5|11,11", "12,12"}));
    ASSERT_TRUE(engine.startGame(Quick));
    EXPECT_EQ(engine.name(), "Fake 1");

    Referee referee;
    referee.place(10, 10, 0);
    std::vector<std::string> messages;
    const auto sink = [&](std::string_view m) { messages.emplace_back(m); };
    ASSERT_EQ(engine.move(referee, 1, sink), std::pair(11, 11)) << engine.failure();
    EXPECT_EQ(messages, std::vector<std::string>{"pv level 3, best 12, time 5"});
    referee.place(11, 11, 1);

    // The engine now plays black: its board is sent anew from its side.
    ASSERT_EQ(engine.move(referee, 0, sink), std::pair(12, 12)) << engine.failure();
    referee.place(12, 12, 0);
    ASSERT_TRUE(engine.takeBack(referee));
    referee.takeBack();
    engine.end();
    EXPECT_FALSE(engine.failed());

    const std::vector<std::string> expected = {"START 20",
                                               "INFO timeout_turn 4500",
                                               "INFO timeout_match 0",
                                               "INFO time_left 2147483647",
                                               "INFO rule 0",
                                               "ABOUT",
                                               "TURN 10,10",
                                               "INFO timeout_turn 600",
                                               "RESTART",
                                               "BOARD",
                                               "10,10,1",
                                               "11,11,2",
                                               "DONE",
                                               "TAKEBACK 12,12",
                                               "END"};
    EXPECT_EQ(log.lines(), expected);
}

TEST(EnginePlayer, ResumesAfterRestartAndChangesRule) {
    FakeLog log;
    EnginePlayer engine(fake(log.path(), {"11,11", "12,12"}));
    ASSERT_TRUE(engine.startGame(Quick));
    Referee referee;
    referee.place(10, 10, 0);
    ASSERT_EQ(engine.move(referee, 1, nullptr), std::pair(11, 11)) << engine.failure();
    referee.place(11, 11, 1);
    referee.place(12, 10, 0);
    // The whole game after RESTART, though the engine had all but one move.
    ASSERT_TRUE(engine.restart());
    ASSERT_TRUE(engine.setRule(1));
    ASSERT_EQ(engine.move(referee, 1, nullptr), std::pair(12, 12)) << engine.failure();
    EXPECT_EQ(engine.end(), 0);

    const auto lines                        = log.lines();
    const std::vector<std::string> expected = {
        "TURN 10,10", "RESTART", "INFO rule 1", "ABOUT",   "INFO timeout_turn 600",
        "BOARD",      "10,10,2", "11,11,1",     "12,10,2", "DONE",
        "END"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - long(expected.size()), lines.end()), expected);
}

TEST(EnginePlayer, BadRepliesLoseWithTheirReason) {
    struct Case {
        const char* reply;
        const char* failure;
    };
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
        {"silent", "no move within 5000 ms"},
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
        const auto waited = Clock::now() - start;
        EXPECT_LT(waited, std::chrono::seconds(10)) << c.reply;
        if (std::string(c.reply) == "silent") {
            EXPECT_GE(waited, std::chrono::milliseconds(5000));
        }
    }
}

// Whatever an engine writes, a line longer than the bound is its failure
// and buys it no time: neither an endless line nor a flood of messages
// holds a request past its deadline, and the line is never kept whole.
TEST(EnginePlayer, AnEnginesOutputIsBoundedInSizeAndTime) {
    struct Case {
        std::vector<std::string> replies;
        std::optional<std::pair<int, int>> first; // then the second request fails
        const char* failure;                      // nullptr: both moves come
    };
    const auto move    = std::pair(9, 9);
    const Case cases[] = {
        {{"endless"}, std::nullopt, "wrote a line over 64 KiB"},
        {{"9,9|endless", "8,8"}, move, "wrote a line over 64 KiB"},
        {{"9,9|line=65537", "8,8"}, move, "wrote a line over 64 KiB"},
        {{"9,9|line=65536", "8,8"}, move, nullptr},
        {{"flood"}, std::nullopt, "no move within 5000 ms"},
        {{"9,9|flood", "8,8"}, move, "no move within 1100 ms"},
    };
    for (const Case& c : cases) {
        const std::string name = c.replies[0];
        EnginePlayer engine(fake("-", c.replies));
        ASSERT_TRUE(engine.startGame(Quick)) << name;
        Referee referee;
        referee.place(10, 10, 0);
        const auto first = engine.move(referee, 1, nullptr);
        EXPECT_EQ(first, c.first) << name << ": " << engine.failure();
        if (first) {
            referee.place(first->first, first->second, 1);
            referee.place(3, 3, 0);
            // What the engine wrote after its move is in the pipe by now.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto second = engine.move(referee, 1, nullptr);
            EXPECT_EQ(second.has_value(), c.failure == nullptr) << name;
        }
        EXPECT_EQ(engine.failure(), c.failure ? c.failure : "") << name;
    }
    // An endless line is dropped past its bound, not held.
    std::printf("peak resident: %.1f MiB\n", double(test::peakResidentKiB()) / 1024);
    if (!test::Sanitized) {
        EXPECT_LT(test::peakResidentKiB(), 64 * 1024) << "KiB";
    }
}

// A flood of messages after a move does not hold the next request against
// a stop: the wait ends soon after it, without calling the engine failed.
TEST(EnginePlayer, AFloodOfMessagesYieldsToTheStop) {
    std::atomic<bool> stop{false};
    EnginePlayer engine(fake("-", {"9,9|flood", "8,8"}),
                        [&] { return stop.load(std::memory_order_relaxed); });
    ASSERT_TRUE(engine.startGame({0, 20000, 500}));
    Referee referee;
    referee.place(10, 10, 0);
    ASSERT_EQ(engine.move(referee, 1, nullptr), std::pair(9, 9)) << engine.failure();
    referee.place(9, 9, 1);
    referee.place(3, 3, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto stopAt = Clock::now() + std::chrono::milliseconds(300);
    std::thread stopper([&] {
        std::this_thread::sleep_until(stopAt);
        stop.store(true, std::memory_order_relaxed);
    });
    EXPECT_EQ(engine.move(referee, 1, nullptr), std::nullopt);
    EXPECT_LT(Clock::now() - stopAt, std::chrono::seconds(1));
    stopper.join();
    EXPECT_TRUE(engine.stopped());
    EXPECT_FALSE(engine.failed()) << engine.failure();
}

// timeout_turn is the thinking time plus the engine's reserve: the larger
// one on the first request after each START, the smaller one after that.
TEST(EnginePlayer, EveryRequestGetsTheThinkingTimeAboveTheReserve) {
    FakeLog log;
    EnginePlayer engine(fake(log.path(), {"9,9", "8,8", "7,7", "6,6"}));
    ASSERT_TRUE(engine.startGame({0, 300, 500}));
    Referee referee;
    for (int request = 0; request < 3; ++request) {
        if (request == 2) engine.setThinkingTime(1000);
        const auto move = engine.move(referee, referee.toMove(), nullptr);
        ASSERT_TRUE(move) << engine.failure();
        referee.place(move->first, move->second, referee.toMove());
    }
    referee.clear();
    ASSERT_TRUE(engine.startGame({0, 300, 500}));
    ASSERT_TRUE(engine.move(referee, 0, nullptr)) << engine.failure();
    engine.end();

    std::vector<std::string> timeouts;
    for (const auto& line : log.lines())
        if (line.rfind("INFO timeout_turn", 0) == 0 || line.rfind("START", 0) == 0 ||
            line.rfind("BEGIN", 0) == 0 || line.rfind("RESTART", 0) == 0 || line == "BOARD")
            timeouts.push_back(line);
    const std::vector<std::string> expected = {"START 20",
                                               "INFO timeout_turn 4700",
                                               "BEGIN",
                                               "INFO timeout_turn 800",
                                               "RESTART",
                                               "BOARD",
                                               "INFO timeout_turn 1500",
                                               "RESTART",
                                               "BOARD",
                                               "START 20",
                                               "INFO timeout_turn 4700",
                                               "BEGIN"};
    EXPECT_EQ(timeouts, expected);
}

// After a position asked about on its own, the engine's board holds none of
// the game: the game goes to it whole, and nothing is taken back from it.
TEST(EnginePlayer, AnAnalysedPositionLeavesNoGameOnTheEngine) {
    FakeLog log;
    EnginePlayer engine(fake(log.path(), {"11,11", "12,12"}));
    ASSERT_TRUE(engine.startGame(Quick));
    Referee referee;
    referee.place(10, 10, 0);
    ASSERT_EQ(engine.analyse(referee, 1, nullptr), std::pair(11, 11)) << engine.failure();
    ASSERT_TRUE(engine.takeBack(referee));
    referee.place(13, 13, 1);
    referee.place(14, 14, 0);
    ASSERT_EQ(engine.move(referee, 1, nullptr), std::pair(12, 12)) << engine.failure();
    engine.end();

    const auto lines                        = log.lines();
    const std::vector<std::string> expected = {
        "ABOUT",   "BOARD", "10,10,2", "DONE",    "INFO timeout_turn 600",
        "RESTART", "BOARD", "10,10,2", "13,13,1", "14,14,2",
        "DONE",    "END"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - long(expected.size()), lines.end()), expected);
}

// The engine may finish its last depth after its move line; that line
// belongs to the move before, not under the next one.
TEST(EnginePlayer, ALateDepthLineIsNotShownWithTheNextMove) {
    EnginePlayer engine(fake("-", {"MESSAGE pv level 1, best 0, time 1|11,11|MESSAGE pv level 2, "
                                   "best 5, time 9",
                                   "MESSAGE pv level 1, best 7, time 2|12,12"}));
    ASSERT_TRUE(engine.startGame(Quick));
    Referee referee;
    referee.place(10, 10, 0);
    std::vector<std::string> messages;
    const auto sink = [&](std::string_view m) { messages.emplace_back(m); };
    ASSERT_EQ(engine.move(referee, 1, sink), std::pair(11, 11)) << engine.failure();
    EXPECT_EQ(messages, std::vector<std::string>{"pv level 1, best 0, time 1"});
    referee.place(11, 11, 1);
    referee.place(5, 5, 0);
    // The late line is in the pipe by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    messages.clear();
    ASSERT_EQ(engine.move(referee, 1, sink), std::pair(12, 12)) << engine.failure();
    EXPECT_EQ(messages, std::vector<std::string>{"pv level 1, best 7, time 2"});
}

TEST(EnginePlayer, AnEngineThatNeverAnswersStartFailsInAFewSeconds) {
    const auto start = Clock::now();
    EnginePlayer engine({"sleep", "100"});
    EXPECT_FALSE(engine.startGame(Quick));
    EXPECT_EQ(engine.failure(), "no answer to START 20 within 10 s");
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, StartTimeout);
    EXPECT_LT(waited, StartTimeout + std::chrono::seconds(5));
}

// At a thinking time far below the engine's first-move reserve, the first
// move is still searched: depth lines come before it, and it takes about
// the thinking time, not the fallback's 80 ms.
TEST(EnginePlayer, TheRealEngineSearchesItsFirstMoveAtAShortThinkingTime) {
    EnginePlayer engine({VORLANE_ENGINE_PATH});
    ASSERT_TRUE(engine.startGame({0, 400, 5000})) << engine.failure();
    // On an empty board the engine takes the centre at once; it searches
    // from its first reply on.
    Referee referee;
    referee.place(10, 10, 0);
    for (int request = 0; request < 2; ++request) {
        if (request == 1) referee.place(3, 3, 0);
        int depths      = 0;
        const auto move = engine.move(referee, 1, [&](std::string_view m) {
            if (parseDepthLine(m)) ++depths;
        });
        ASSERT_TRUE(move) << engine.failure();
        EXPECT_GE(depths, 1) << "request " << request;
        EXPECT_GE(engine.replyMs(), 300) << "request " << request;
        EXPECT_LT(engine.replyMs(), 3000) << "request " << request;
        referee.place(move->first, move->second, 1);
    }
}

// A fake engine behind the wrapper that keeps a child, hung at the first
// line that starts with hangOn, with one move to play before that.
std::vector<std::string> hungBehindWrapper(const std::string& hangOn) {
    return {"sh", VORLANE_WRAPPED_ENGINE_PATH, VORLANE_FAKE_ENGINE_PATH, "--hang=" + hangOn, "-",
            "9,9"};
}

// Every wait for an engine that stops answering ends soon after its front
// end asks it to stop (not when the reply's timeout of 10 or 60 s runs
// out), without calling the engine failed, and nothing of the wrapped
// engine's process group outlives the player.
TEST(EnginePlayer, EveryWaitForAHungEngineEndsWhenStopped) {
    struct Case {
        const char* hangOn;
        std::function<bool(EnginePlayer&)> wait; // what hangs, after what comes first
    };
    const auto started = [](EnginePlayer& engine) { return engine.startGame(Quick); };
    const Case cases[] = {
        {"START", [&](EnginePlayer& e) { return started(e); }},
        {"ABOUT", [&](EnginePlayer& e) { return started(e); }},
        {"BEGIN", [&](EnginePlayer& e) { return started(e) && e.move(Referee(), 0, nullptr); }},
        {"TAKEBACK",
         [&](EnginePlayer& e) {
             Referee referee;
             referee.place(10, 10, 0);
             if (!started(e) || !e.move(referee, 1, nullptr)) return false;
             referee.place(9, 9, 1);
             return e.takeBack(referee);
         }},
        {"RESTART", [&](EnginePlayer& e) { return started(e) && e.restart(); }},
        {"INFO~rule~1", [&](EnginePlayer& e) { return started(e) && e.setRule(1); }},
        {"END", [&](EnginePlayer& e) { return started(e) && e.end().has_value(); }},
    };
    for (const Case& c : cases) {
        std::atomic<bool> stop{false};
        int group = 0;
        std::thread stopper;
        Clock::time_point stopAt;
        {
            EnginePlayer engine(hungBehindWrapper(c.hangOn),
                                [&] { return stop.load(std::memory_order_relaxed); });
            group   = engine.pid();
            stopAt  = Clock::now() + std::chrono::milliseconds(300);
            stopper = std::thread([&] {
                std::this_thread::sleep_until(stopAt);
                stop.store(true, std::memory_order_relaxed);
            });
            EXPECT_FALSE(c.wait(engine)) << c.hangOn;
            EXPECT_TRUE(engine.stopped()) << c.hangOn;
            EXPECT_FALSE(engine.failed()) << c.hangOn << ": " << engine.failure();
        }
        // The wait and the engine's end together, well below any reply timeout.
        EXPECT_LT(Clock::now() - stopAt, std::chrono::seconds(2)) << c.hangOn;
        stopper.join();
        EXPECT_TRUE(test::groupEnds(group))
            << c.hangOn << ": the wrapped engine outlived its player";
    }
}

// However an engine behind a wrapper ends (END, a crash, a failed reply),
// the wrapper's own child ends with it.
TEST(EnginePlayer, NothingOfAWrappedEngineOutlivesIt) {
    const std::vector<std::string> wrapped = {"sh", VORLANE_WRAPPED_ENGINE_PATH,
                                              VORLANE_FAKE_ENGINE_PATH, "-"};
    struct Case {
        const char* name;
        const char* reply;
    };
    for (const Case c : {Case{"END", "9,9"}, Case{"a crash", "crash"}, Case{"garbage", "xyz"}}) {
        int group = 0;
        {
            auto command = wrapped;
            command.push_back(c.reply);
            EnginePlayer engine(command);
            group = engine.pid();
            ASSERT_TRUE(engine.startGame(Quick)) << engine.failure();
            engine.move(Referee(), 0, nullptr);
            engine.end();
        }
        EXPECT_TRUE(test::groupEnds(group))
            << c.name << ": the wrapper's child outlived the engine";
    }
}

TEST(EnginePlayer, AnEngineThatCannotStartHasFailedWithTheReason) {
    EnginePlayer engine({"/nonexistent/pbrain-none"});
    EXPECT_TRUE(engine.failed());
    EXPECT_EQ(engine.failure(), "cannot start /nonexistent/pbrain-none: No such file or directory");
    EXPECT_FALSE(engine.startGame(Quick));
    EXPECT_EQ(engine.move(Referee(), 0, nullptr), std::nullopt);
    EXPECT_EQ(engine.failure(), "cannot start /nonexistent/pbrain-none: No such file or directory");
}

} // namespace
} // namespace vorlane::manager
