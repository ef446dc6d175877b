// The engine's depth lines read and their scores put in words.
#include <gtest/gtest.h>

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

TEST(DepthLine, DepthTextWordsTheScoreAndKeepsOtherMessages) {
    // A score this high is worded as a forced win for the name passed in; the -7 below stays a
    // plain number.
    EXPECT_EQ(depthText("pv level 9, best 1310715, time 80", "Vorlane 1.0"),
              "depth 9: Vorlane 1.0 wins by force in 3 moves, 80 ms");
    EXPECT_EQ(depthText("pv level 2, best -7, time 5", "X"), "depth 2: -7, 5 ms");
    // Text of another form comes back unchanged, without the name.
    EXPECT_EQ(depthText("hello", "X"), "hello");
}

} // namespace
} // namespace vorlane::manager
