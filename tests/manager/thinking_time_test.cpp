// Thinking times and levels as a person gives them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "manager/thinking_time.h"

namespace vorlane::manager {
namespace {

// Both bounds are inclusive: 100 and 3600000 pass, while 99 and 3600001 throw.
TEST(ThinkingTime, TimesFrom100MsAreTaken) {
    EXPECT_EQ(parseThinkingMs("100"), 100);
    EXPECT_EQ(parseThinkingMs("3600000"), 3600000);
    // The last value does not fit 32 bits, yet it must throw invalid_argument like the others; a
    // std::out_of_range would not match here.
    for (const char* bad : {"99", "0", "-500", "", "1000ms", "1e3", "3600001", "99999999999"})
        EXPECT_THROW(parseThinkingMs(bad), std::invalid_argument) << bad;
}

TEST(ThinkingTime, LevelsByNumberOrName) {
    EXPECT_EQ(parseLevel("1"), 200);
    EXPECT_EQ(parseLevel("5"), 10000);
    EXPECT_EQ(parseLevel("Steady"), 1000);
    EXPECT_EQ(parseLevel("DEEP"), 10000);
    // Names match in either case, but a number must match exactly: a trailing space or a leading
    // zero is refused.
    for (const char* bad : {"0", "6", "", "fast", "3 ", "03"})
        EXPECT_THROW(parseLevel(bad), std::invalid_argument) << bad;
    EXPECT_EQ(levelList(), "1 blitz 200 ms, 2 quick 500 ms, 3 steady 1000 ms, 4 strong 3000 ms, "
                           "5 deep 10000 ms");
}

} // namespace
} // namespace vorlane::manager
