// SGF files: never overwritten unless asked, collected when appended.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "play/game.h"
#include "play/sgf.h"

namespace vorlane::play {
namespace {

// A missing file also reads as "", so the test that must know whether a file exists asks
// std::filesystem.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test starts with an empty directory, named after the process, and a game of two moves.
class SgfFiles : public testing::Test {
  protected:
    void SetUp() override {
        directory_ = testing::TempDir() + "sgf_" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        game_.moves = {{10, 10, 0}, {11, 11, 1}};
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string directory_;
    GameRecord game_;
};

// The first name carries no number and the next one starts at 2; a directory that does not exist
// gives an empty name.
TEST_F(SgfFiles, NewFilesTakeTheNextFreeName) {
    const std::string stem = directory_ + "game";
    EXPECT_EQ(writeSgfToNewFile(stem, game_), stem + ".sgf");
    EXPECT_EQ(writeSgfToNewFile(stem, game_), stem + "-2.sgf");
    EXPECT_EQ(writeSgfToNewFile(stem, game_), stem + "-3.sgf");
    EXPECT_EQ(fileText(stem + "-2.sgf"), sgfText(game_));
    EXPECT_EQ(writeSgfToNewFile(directory_ + "missing/game", game_), "");
}

TEST_F(SgfFiles, CreateRefusesAnExistingFileOverwriteReplacesIt) {
    const std::string path = directory_ + "mine.sgf";
    // The stream is a temporary, so the text is written and the file closed before writeSgf()
    // meets it.
    std::ofstream(path) << "precious";
    EXPECT_EQ(writeSgf(path, game_, SgfWrite::Create), EEXIST);
    EXPECT_EQ(fileText(path), "precious");
    EXPECT_EQ(writeSgf(path, game_, SgfWrite::Overwrite), 0);
    EXPECT_EQ(fileText(path), sgfText(game_));
}

TEST_F(SgfFiles, AppendedGamesMakeACollection) {
    const std::string path = directory_ + "all.sgf";
    // Append creates the file when there is none and puts nothing between the games. The second
    // game is one move longer, so the comparison also fixes their order.
    EXPECT_EQ(writeSgf(path, game_, SgfWrite::Append), 0);
    GameRecord second = game_;
    second.moves.push_back({12, 12, 0});
    EXPECT_EQ(writeSgf(path, second, SgfWrite::Append), 0);
    EXPECT_EQ(fileText(path), sgfText(game_) + sgfText(second));
}

TEST_F(SgfFiles, AGameWithoutMovesIsNotKept) {
    Game game;
    // An empty message means that nothing was written; one move is enough for the game to be kept.
    EXPECT_EQ(keepGame(game, directory_ + "all.sgf"), "");
    EXPECT_FALSE(std::filesystem::exists(directory_ + "all.sgf"));
    game.play(10, 10);
    EXPECT_EQ(keepGame(game, directory_ + "all.sgf"), "Game saved to " + directory_ + "all.sgf.");
}

// Under rule 1 a six wins nothing, and the game says so; under rule 0 it wins.
TEST(Game, AnOverlineIsNotedUnderRule1) {
    for (int rule : {0, 1}) {
        Game game;
        game.rule = rule;
        // The gap at x = 4 keeps both players' runs at four or fewer. Filling it in row 0 then
        // joins x 0 to 5 into a six in one move.
        for (int x : {0, 1, 2, 3, 5}) {
            game.play(x, 0);
            game.play(x, 5);
        }
        EXPECT_FALSE(game.over);
        game.play(4, 0);
        EXPECT_EQ(game.over, rule == 0) << rule;
        EXPECT_EQ(game.overline, rule == 1) << rule;
        game.takeBack();
        EXPECT_FALSE(game.overline);
    }
}

} // namespace
} // namespace vorlane::play
