// The game review against a scripted fake engine: the exact requests, each
// position sent whole; the scores read from the depth lines and turned to
// black's side; the marks; a decided position not asked about; an engine
// failing halfway.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/depth_line.h"
#include "manager/review.h"
#include "support/fake_engine_log.h"

namespace vorlane::manager {
namespace {

using test::FakeLog;

const Settings Quick{0, 100, 500};

std::vector<Stone> gameOf(const std::vector<std::pair<int, int>>& cells) {
    std::vector<Stone> game;
    for (const auto& [x, y] : cells) game.push_back({x, y, int(game.size() % 2)});
    return game;
}

TEST(Review, AsksAboutEachPositionWholeAndReadsItsScore) {
    FakeLog log;
    EnginePlayer engine(log.command({
        // The empty board: the engine's bound only, no score.
        "MESSAGE pv level 1, best -1310720, time 0|9,9",
        // White to move: the last depth counts, turned to black's side.
        "MESSAGE pv level 1, best 20, time 0|MESSAGE pv level 2, best -40, time 1|10,10",
        // A bound after a score does not replace it.
        "MESSAGE pv level 1, best 60, time 0|MESSAGE pv level 2, best 90, time 1|MESSAGE pv level "
        "3, best 100, time 2|MESSAGE pv level 4, best 1310720, time 3|8,8",
        "MESSAGE pv level 1, best 1150, time 0|MESSAGE pv level 2, best 1200, time 4|11,11",
    }));
    const auto game = gameOf({{9, 9}, {10, 10}, {9, 10}});
    std::vector<std::pair<size_t, size_t>> progress;
    const Review review = reviewGame(engine, Quick, game, {}, [&](size_t done, size_t total) {
        progress.emplace_back(done, total);
    });
    engine.end();
    EXPECT_EQ(review.failure, "");
    EXPECT_EQ(review.engine, "Fake 1");
    ASSERT_EQ(review.moves.size(), 3u);

    struct Row {
        std::optional<int> score;
        int depth;
        std::pair<int, int> best;
        Mark mark;
        std::optional<int> swing;
    };
    const Row rows[] = {
        {std::nullopt, 0, {9, 9}, Mark::None, std::nullopt},
        // White gave away 20: black's 40 at depth 2 became 60 at depth 1.
        {40, 2, {10, 10}, Mark::None, 20},
        // Black's 100 at depth 3 became -1200 at depth 2, and its 90 at
        // depth 2 -1150 at depth 1: the smaller loss counts.
        {100, 3, {8, 8}, Mark::Mistake, 1240},
    };
    for (size_t i = 0; i < 3; ++i) {
        const ReviewedMove& move = review.moves[i];
        EXPECT_EQ(move.number, int(i + 1));
        EXPECT_EQ(move.played.x, game[i].x);
        EXPECT_EQ(move.before.score, rows[i].score) << "move " << i + 1;
        EXPECT_EQ(move.before.depth, rows[i].depth) << "move " << i + 1;
        EXPECT_EQ(move.before.best, rows[i].best) << "move " << i + 1;
        EXPECT_EQ(move.mark, rows[i].mark) << "move " << i + 1;
        EXPECT_EQ(move.swing, rows[i].swing) << "move " << i + 1;
    }
    ASSERT_TRUE(review.after);
    EXPECT_EQ(review.after->score, -1200);
    EXPECT_EQ(review.after->best, std::pair(11, 11));
    const std::vector<std::pair<size_t, size_t>> expectedProgress = {
        {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(progress, expectedProgress);

    const std::vector<std::string> expected = {"START 20",
                                               "INFO timeout_turn 4500",
                                               "INFO timeout_match 0",
                                               "INFO time_left 2147483647",
                                               "INFO rule 0",
                                               "ABOUT",
                                               "BOARD",
                                               "DONE",
                                               "INFO timeout_turn 600",
                                               "RESTART",
                                               "BOARD",
                                               "9,9,2",
                                               "DONE",
                                               "RESTART",
                                               "BOARD",
                                               "9,9,1",
                                               "10,10,2",
                                               "DONE",
                                               "RESTART",
                                               "BOARD",
                                               "9,9,2",
                                               "10,10,1",
                                               "9,10,2",
                                               "DONE",
                                               "END"};
    EXPECT_EQ(log.lines(), expected);
}

TEST(Review, APartOfAGameThatEndsInAFive) {
    FakeLog log;
    // Only the positions before moves 8 and 9 are asked about: the five
    // decides the one after.
    EnginePlayer engine(log.command({"MESSAGE pv level 2, best -200, time 0|4,9",
                                     "MESSAGE pv level 1, best 1310719, time 0|4,9"}));
    // White does not block black's four, and black makes five.
    const auto game =
        gameOf({{0, 9}, {0, 0}, {1, 9}, {1, 0}, {2, 9}, {2, 0}, {3, 9}, {5, 5}, {4, 9}});
    Settings rule1      = Quick;
    rule1.rule          = 1;
    const Review review = reviewGame(engine, rule1, game, {8, 0}, nullptr);
    engine.end();
    EXPECT_EQ(review.failure, "");
    ASSERT_EQ(review.moves.size(), 2u);
    EXPECT_EQ(review.moves[0].number, 8);
    EXPECT_EQ(review.moves[0].before.score, 200);
    EXPECT_EQ(review.moves[0].mark, Mark::Blunder);
    EXPECT_EQ(review.moves[1].before.score, ScoreLimit - 1);
    EXPECT_EQ(review.moves[1].mark, Mark::None);
    EXPECT_EQ(review.moves[1].swing, std::nullopt) << "a five on the board has no depths";

    const auto lines                            = log.lines();
    const std::vector<std::string> firstRequest = {"INFO rule 1", "ABOUT", "BOARD", "0,9,2",
                                                   "0,0,1",       "1,9,2", "1,0,1", "2,9,2",
                                                   "2,0,1",       "3,9,2", "DONE"};
    ASSERT_GE(lines.size(), 5 + firstRequest.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 4 + 11), firstRequest);
    EXPECT_EQ(lines.back(), "END");
}

TEST(Review, AFailingEngineEndsItWithWhatWasDone) {
    EnginePlayer engine(FakeLog().command({"MESSAGE pv level 2, best 30, time 0|9,9", "crash"}));
    const auto game     = gameOf({{9, 9}, {10, 10}, {9, 10}});
    const Review review = reviewGame(engine, Quick, game, {}, nullptr);
    EXPECT_EQ(review.failure, "Fake 1 crashed (signal 9)");
    ASSERT_EQ(review.moves.size(), 1u);
    EXPECT_EQ(review.moves[0].before.score, 30);
    EXPECT_EQ(review.moves[0].mark, Mark::None) << "no view after it to judge it by";
    EXPECT_FALSE(review.after);
}

// A view whose every depth up to the last gave the same score.
PositionView steady(std::optional<int> score, int depth, std::pair<int, int> best) {
    PositionView view{score, depth, best, {}};
    if (score) view.byDepth.assign(size_t(depth) + 1, score);
    return view;
}

TEST(Review, MarksAMoveByWhatItCostItsPlayer) {
    constexpr int Win = DecisiveScore + 9;
    struct Case {
        const char* what;
        int player;
        std::optional<int> before, after; // black's side
        bool enginesMove;
        Mark mark;
    };
    const Case cases[] = {
        {"black gives away 1300", 0, 100, -1200, false, Mark::Mistake},
        {"black gives away 350", 0, 100, -250, false, Mark::None},
        {"black gives away just over the swing", 0, 0, -MistakeSwing - 1, false, Mark::Mistake},
        {"white gives away 1100", 1, -100, 1000, false, Mark::Mistake},
        {"white gains", 1, 1000, -100, false, Mark::None},
        {"the engine's own move", 0, 100, -5000, true, Mark::None},
        {"black's forced win gone", 0, Win, 300, false, Mark::MissedWin},
        {"a position seen decided counts as won", 0, DecisiveScore, 300, false, Mark::MissedWin},
        {"black's forced win kept", 0, Win, Win + 2, false, Mark::None},
        {"white's forced win gone", 1, -Win, 0, false, Mark::MissedWin},
        {"black lets white win", 0, 50, -Win, false, Mark::Blunder},
        {"white lets black win", 1, -50, DecisiveScore, false, Mark::Blunder},
        {"black was lost already", 0, -Win, -Win - 4, false, Mark::None},
        {"no score before", 0, std::nullopt, -5000, false, Mark::None},
        {"no score after", 0, 5000, std::nullopt, false, Mark::None},
    };
    for (const Case& c : cases) {
        const Stone played{3, 3, c.player};
        const PositionView before =
            steady(c.before, 8, std::pair(c.enginesMove ? 3 : 4, 4 - c.enginesMove));
        const PositionView after = steady(c.after, 8, std::pair(5, 5));
        EXPECT_EQ(markOf(before, after, played), c.mark) << c.what;
    }
}

// The last depths of two searches differ in parity half the time, and the
// side that moves last in a search looks better: only equally deep searches
// are set against each other.
TEST(Review, ASwingComparesSearchesThatSeeEquallyFar) {
    // Black to move, depths 1-9: odd depths end on black's move.
    PositionView before{800, 9, std::pair(1, 1), {}};
    before.byDepth = {std::nullopt, 700, -120, 760, -100, 780, -90, 790, -110, 800};
    struct Case {
        const char* what;
        std::vector<std::optional<int>> after; // white to move, black's side
        std::optional<int> swing;
        Mark mark;
    };
    const Case cases[] = {
        // Its last depth (9, ending on white's move) reads -300: 1100 lower
        // than before's, but its depth 8 (the same horizon) agrees.
        {"parity only",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -280, 790, -300},
         10,
         Mark::None},
        // Seen at both of the deepest equal depths: 1200 and 790.
        {"a real loss",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -900, -400, 500},
         790,
         Mark::Mistake},
        // Seen at one depth only: 1200, but 170 at the one below.
        {"one search's accident",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -280, -400, 500},
         170,
         Mark::None},
        // After reached depth 4 only: before's depths 5 and 4 against its 4 and 3.
        {"a shallower search after", {std::nullopt, -200, 720, -700, -500}, 600, Mark::Mistake},
        {"a depth-1 search after", {std::nullopt, -200}, 80, Mark::None},
        {"no depth after", {std::nullopt}, std::nullopt, Mark::None},
        {"a gap in the depths",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -280, std::nullopt},
         std::nullopt,
         Mark::None},
    };
    for (const Case& c : cases) {
        PositionView after{c.after.back(), int(c.after.size()) - 1, std::pair(2, 2), c.after};
        if (!after.score) after.score = 0;
        EXPECT_EQ(swingOf(before, after, 0), c.swing) << c.what;
        EXPECT_EQ(markOf(before, after, Stone{5, 5, 0}), c.mark) << c.what;
    }
    // White's move: black's side 500 better at both depths costs white 500.
    PositionView after{0, 8, std::pair(2, 2), {std::nullopt}};
    for (int depth = 1; depth <= 8; ++depth)
        after.byDepth.push_back(*before.byDepth[size_t(depth) + 1] + 500);
    EXPECT_EQ(swingOf(before, after, 1), 500);
    EXPECT_EQ(swingOf(before, after, 0), -500);
}

TEST(Review, AMovesCommentTellsTheViewAndTheMark) {
    ReviewedMove move{17, {7, 8, 0}, {412, 9, std::pair(9, 7), {}}, Mark::Mistake, 1240};
    EXPECT_EQ(moveComment(move, "Vorlane 1.0"),
              "Vorlane 1.0: +412 at depth 9 (black's side), would play J7. Mistake: the move "
              "gave away 1240.");
    move = {1, {10, 10, 0}, {std::nullopt, 0, std::pair(10, 10), {}}, Mark::None, std::nullopt};
    EXPECT_EQ(moveComment(move, "E"), "E: no score (black's side), would play K10.");
}

} // namespace
} // namespace vorlane::manager
