// The engine's depth lines read and their scores put in words.
#include <gtest/gtest.h>

#include <string>

#include "manager/depth_line.h"

namespace vorlane::manager {
namespace {

TEST(DepthLine, OnlyTheDepthLineFormIsRead) {
    const auto line = parseDepthLine("pv level 7, best -35, time 412");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->depth, 7);
    EXPECT_EQ(line->score, -35);
    EXPECT_EQ(line->ms, 412);
    // Each differs from the form in one way, such as a missing time, a plus sign, text after the
    // end, a leading blank or a negative depth.
    for (const char* other : {"47", "pv level 7, best -35", "pv level 7, best x, time 4",
                              "pv level 7, best 1, time 4 more", "pv level 7, best +35, time 4",
                              " pv level 7, best 1, time 4", "pv level -7, best 1, time 4", ""})
        EXPECT_FALSE(parseDepthLine(other)) << other;
}

// From black's side by who was to move, as every score is shown.
TEST(DepthLine, DepthTextWordsTheScoreAndKeepsOtherMessages) {
    const struct {
        const char* message;
        int sideToMove;
        const char* text;
    } cases[] = {
        {"pv level 9, best 1310715, time 80", 0, "depth 9: Black wins by force in 3, 80 ms"},
        // White to move and losing by force: black wins.
        {"pv level 6, best -1310717, time 30", 1, "depth 6: Black wins by force in 2, 30 ms"},
        {"pv level 2, best -7, time 5", 0, "depth 2: -7, 5 ms"},
        {"pv level 4, best 90, time 12", 1, "depth 4: -90, 12 ms"},
        {"pv level 4, best 212, time 12", 0, "depth 4: +212, 12 ms"},
        // A search with nothing to weigh gives no score at all.
        {"pv level 1, best -1310720, time 0", 0, "depth 1: no score, 0 ms"},
        {"opening book move", 1, "opening book move"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(depthText(c.message, c.sideToMove), c.text) << c.message << " " << c.sideToMove;
}

} // namespace
} // namespace vorlane::manager
