// The game review against a scripted fake engine: the exact requests, each
// position sent whole; the scores read from the depth lines and turned to
// black's side; the marks; a decided position not asked about; an engine
// failing halfway.
#include <gtest/gtest.h>

#include <cmath>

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
        // depth 2 -1150 at depth 1: the smaller loss counts, and it is large.
        {100, 3, {8, 8}, Mark::Blunder, 1240},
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
    EXPECT_FALSE(review.traceBack);
    // The total leaves room for a look back, which no won position called for.
    constexpr size_t Total                                        = 4 + TraceBackPositions;
    const std::vector<std::pair<size_t, size_t>> expectedProgress = {
        {0, Total}, {1, Total}, {2, Total}, {3, Total}, {4, Total}, {Total, Total}};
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
    // decides the one after. Black's win, first seen before move 9, is
    // looked for once more before move 8, where the engine does not see it.
    EnginePlayer engine(log.command({"MESSAGE pv level 2, best -200, time 0|4,9",
                                     "MESSAGE pv level 1, best 1310719, time 0|4,9",
                                     "MESSAGE pv level 3, best -150, time 0|4,9"}));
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
    EXPECT_EQ(review.moves[0].mark, Mark::LosingMove);
    ASSERT_TRUE(review.traceBack);
    EXPECT_EQ(review.traceBack->winner, 0);
    EXPECT_EQ(review.traceBack->firstSeen, 8);
    EXPECT_EQ(review.traceBack->earliest, 8);
    EXPECT_EQ(review.traceBack->losingMove, 8);
    EXPECT_EQ(review.traceBack->searched, 1);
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

// The score from black's side at which black's expected result is p.
int scoreFor(double p) {
    return int(std::lround(-ExpectedResultScale * std::log(1 / p - 1)));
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
    // Costs a little inside each grade's bounds.
    const double inaccuracy = InaccuracyCost + 0.01, mistake = MistakeCost + 0.01,
                 blunder = BlunderCost + 0.01;
    const Case cases[]   = {
          {"black keeps its edge", 0, scoreFor(0.6), scoreFor(0.6 - InaccuracyCost + 0.01), false,
           Mark::None},
          {"black's inaccuracy", 0, scoreFor(0.6), scoreFor(0.6 - inaccuracy), false,
           Mark::Inaccuracy},
          {"black's mistake", 0, scoreFor(0.5), scoreFor(0.5 - mistake), false, Mark::Mistake},
          {"black's blunder", 0, scoreFor(0.7), scoreFor(0.7 - blunder), false, Mark::Blunder},
          {"white's mistake", 1, scoreFor(0.4), scoreFor(0.4 + mistake), false, Mark::Mistake},
          {"white gains", 1, 1000, -100, false, Mark::None},
          {"the engine's own move", 0, 100, -5000, true, Mark::None},
          {"black's forced win gone", 0, Win, 300, false, Mark::MissedWin},
          {"a position seen decided counts as won", 0, DecisiveScore, 300, false, Mark::MissedWin},
          {"black's forced win kept", 0, Win, Win + 2, false, Mark::None},
          {"white's forced win gone", 1, -Win, 0, false, Mark::MissedWin},
          {"black lets white win", 0, 50, -Win, false, Mark::LosingMove},
          {"white lets black win", 1, -50, DecisiveScore, false, Mark::LosingMove},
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

TEST(Review, AccuracyFallsWithWhatTheMovesCost) {
    EXPECT_DOUBLE_EQ(moveAccuracy(0), 100);
    EXPECT_DOUBLE_EQ(moveAccuracy(-0.05), 100) << "a move that gains is no better than perfect";
    EXPECT_NEAR(moveAccuracy(0.16), 48.2, 0.1);
    EXPECT_DOUBLE_EQ(moveAccuracy(1), 0);

    Review review;
    const auto moveOf = [](int number, int player, Mark mark, std::optional<double> cost,
                           bool enginesChoice) {
        ReviewedMove move{number, {number, 0, player}, {}, mark, std::nullopt, cost};
        move.before.best = enginesChoice ? std::pair(number, 0) : std::pair(19, 19);
        return move;
    };
    review.moves = {moveOf(1, 0, Mark::None, 0.01, false), moveOf(2, 1, Mark::Mistake, 0.16, false),
                    moveOf(3, 0, Mark::None, 0.05, true), moveOf(4, 1, Mark::LosingMove, 1, false),
                    moveOf(5, 0, Mark::Inaccuracy, std::nullopt, false)};
    const PlayerSummary black = summaryOf(review, 0), white = summaryOf(review, 1);
    EXPECT_EQ(black.inaccuracies, 1);
    ASSERT_TRUE(black.accuracy);
    // The engine's own choice counts as perfect; a move with no cost does not count.
    EXPECT_NEAR(*black.accuracy, (moveAccuracy(0.01) + 100) / 2, 1e-9);
    EXPECT_EQ(white.mistakes, 1);
    EXPECT_EQ(white.losingMoves, 1);
    EXPECT_NEAR(*white.accuracy, moveAccuracy(0.16) / 2, 1e-9);
    EXPECT_FALSE(summaryOf(Review{}, 0).accuracy);
}

TEST(Review, AScoreReadsAsTheMeanOfTheLastTwoDepths) {
    struct Case {
        const char* what;
        std::vector<std::optional<int>> byDepth; // black's side
        std::optional<int> score;
        std::pair<int, int> depths;
    };
    const Case cases[] = {
        {"two depths", {std::nullopt, 100, -51}, 25, {1, 2}},
        {"one depth", {std::nullopt, 80}, 80, {1, 1}},
        {"a gap", {std::nullopt, 100, std::nullopt, 300}, 200, {1, 3}},
        {"decided last", {std::nullopt, 100, DecisiveScore + 5}, DecisiveScore + 5, {2, 2}},
        {"decided before", {std::nullopt, -DecisiveScore, 40}, 40, {2, 2}},
        {"no depth", {}, std::nullopt, {0, 0}},
    };
    for (const Case& c : cases) {
        PositionView view;
        view.byDepth = c.byDepth;
        for (size_t d = c.byDepth.size(); d-- > 0;)
            if (c.byDepth[d]) {
                view.score = c.byDepth[d];
                view.depth = int(d);
                break;
            }
        const ReadScore read = readView(view);
        EXPECT_EQ(read.score, c.score) << c.what;
        if (c.score) {
            EXPECT_EQ(read.depths, c.depths) << c.what;
        }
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
        bool marked; // graded by its cost; how high depends on where the scores stand
    };
    const Case cases[] = {
        // Its last depth (9, ending on white's move) reads -300: 1100 lower
        // than before's, but its depth 8 (the same horizon) agrees.
        {"parity only",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -280, 790, -300},
         10,
         false},
        // Seen at both of the deepest equal depths: 1200 and 790.
        {"a real loss",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -900, -400, 500},
         790,
         true},
        // Seen at one depth only: 1200, but 20 at the one below.
        {"one search's accident",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -130, -400, 500},
         20,
         false},
        // After reached depth 4 only: before's depths 5 and 4 against its 4 and 3.
        {"a shallower search after", {std::nullopt, -200, 720, -700, -500}, 600, true},
        {"a depth-1 search after", {std::nullopt, -200}, 80, false},
        {"no depth after", {std::nullopt}, std::nullopt, false},
        {"a gap in the depths",
         {std::nullopt, -200, 720, -250, 770, -260, 780, -280, std::nullopt},
         std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        PositionView after{c.after.back(), int(c.after.size()) - 1, std::pair(2, 2), c.after};
        if (!after.score) after.score = 0;
        EXPECT_EQ(swingOf(before, after, 0), c.swing) << c.what;
        const Mark mark = markOf(before, after, Stone{5, 5, 0});
        EXPECT_EQ(mark != Mark::None, c.marked) << c.what;
        if (c.marked) {
            EXPECT_TRUE(mark >= Mark::Inaccuracy && mark <= Mark::Blunder) << c.what;
        }
    }
    // White's move: black's side 500 better at both depths costs white 500.
    PositionView after{0, 8, std::pair(2, 2), {std::nullopt}};
    for (int depth = 1; depth <= 8; ++depth)
        after.byDepth.push_back(*before.byDepth[size_t(depth) + 1] + 500);
    EXPECT_EQ(swingOf(before, after, 1), 500);
    EXPECT_EQ(swingOf(before, after, 0), -500);
}

TEST(Review, AMovesCommentTellsTheViewAndTheMark) {
    ReviewedMove move{17, {7, 8, 0}, {412, 9, std::pair(9, 7), {}}, Mark::Mistake, 1240, 0.153};
    EXPECT_EQ(moveComment(move, "Vorlane 1.0"),
              "Vorlane 1.0: +412 at depth 9 (black's side), would play J7. Mistake: the move "
              "cost its player 15 % of its expected result.");
    move.mark = Mark::LosingMove;
    EXPECT_NE(moveComment(move, "E").find("Losing move: after it the other side wins by force."),
              std::string::npos);
    move = {1,          {10, 10, 0},  {std::nullopt, 0, std::pair(10, 10), {}},
            Mark::None, std::nullopt, std::nullopt};
    EXPECT_EQ(moveComment(move, "E"), "E: no score (black's side), would play K10.");
}

} // namespace
} // namespace vorlane::manager
