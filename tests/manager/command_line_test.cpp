/*
 * Checks the option walk against a table of command lines, and the number reader at and beyond the
 * ends of a range. For each row the test builds an argv, lets a callback record the options it is
 * handed as one string, and compares that string, so their order and values count too.
 */
#include "manager/command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vorlane::manager {
namespace {

struct Case {
    std::vector<std::string> words; // after the program's name
    bool help, version;
    std::string taken; // "option=value;" for each option handed on
    std::string error; // what() when the walk throws
};

// The walk over the options of both front ends; take knows --a and --b.
class ReadOptions : public testing::TestWithParam<Case> {};

TEST_P(ReadOptions, HandsOnEachOptionWithItsWordOrNamesTheBadOne) {
    const Case& c                  = GetParam();
    std::vector<std::string> words = {"program"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must not change from here on.
    for (auto& word : words) argv.push_back(word.data());
    bool help = false, version = false;
    std::string taken;
    auto take = [&](std::string_view option, const std::string& value) {
        // Refusing an option is how the callback marks it unknown; the row with --c expects the
        // error that follows.
        if (option != "--a" && option != "--b") return false;
        taken += std::string(option) + "=" + value + ";";
        return true;
    };
    try {
        readOptions(int(argv.size()), argv.data(), help, version, take);
        // Reached only when nothing was thrown, so a row that expects an error fails here.
        EXPECT_EQ(c.error, "") << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), c.error);
        // The flags and taken are not compared after an error, so the last row leaves taken empty
        // though it has a valid --a.
        return;
    }
    EXPECT_EQ(help, c.help);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(taken, c.taken);
}

// The word after an option is its value whatever it looks like: --b takes --help, and help stays
// false. An option with no word after it is reported as unknown.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadOptions,
    testing::Values(Case{{}, false, false, "", ""},
                    Case{{"--a", "1", "--b", "--help"}, false, false, "--a=1;--b=--help;", ""},
                    Case{{"-h", "--version"}, true, true, "", ""},
                    Case{{"--help", "--a", "x y"}, true, false, "--a=x y;", ""},
                    Case{{"--a"}, false, false, "", "unknown option --a"},
                    Case{{"--c", "1"}, false, false, "", "unknown option --c"},
                    Case{{"a", "1"}, false, false, "", "unknown option a"},
                    Case{{"-a", "1"}, false, false, "", "unknown option -a"},
                    Case{{"--a", "1", "stray"}, false, false, "", "unknown option stray"}));

TEST(NumberIn, TakesWholeNumbersInTheRangeOnly) {
    EXPECT_EQ(numberIn("--n", "0", 0, 5), 0);
    EXPECT_EQ(numberIn("--n", "5", 0, 5), 5);
    // Empty, one past either end, a trailing letter, and a number too large for 64 bits.
    for (const char* bad : {"", "6", "-1", "2x", "99999999999999999999"})
        EXPECT_THROW(numberIn("--n", bad, 0, 5), std::invalid_argument) << bad;
}

} // namespace
} // namespace vorlane::manager
