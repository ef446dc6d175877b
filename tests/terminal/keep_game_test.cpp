// vorlane-play keeps a game with moves in the named collection, says where,
// and says why when it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "manager/sgf.h"
#include "terminal/keep_game.h"

namespace vorlane::terminal {
namespace {

// Each test gets a fresh, empty directory to save into, and checks the message keepGame returns
// against what is then on disk.
class KeepGame : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at once apart; tests within one process
        // share the name, so leftovers are removed first.
        directory_ = testing::TempDir() + "keep_game_" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string directory_;
};

TEST_F(KeepGame, AGameWithoutMovesIsNotKept) {
    manager::Game game;
    EXPECT_EQ(keepGame(game, directory_ + "all.sgf"), "");
    EXPECT_FALSE(std::filesystem::exists(directory_ + "all.sgf"));
    // One move, with the same game object and path, turns the empty answer into a saved file.
    game.play(10, 10);
    EXPECT_EQ(keepGame(game, directory_ + "all.sgf"), "Game saved to " + directory_ + "all.sgf.");
    std::ifstream in(directory_ + "all.sgf");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), manager::sgfText(game.record()));
}

TEST_F(KeepGame, AnUnwritableCollectionIsNamedWithItsReason) {
    manager::Game game;
    game.play(10, 10);
    // The directory "missing" is never created, so the system's reason for the failed open must
    // end the message.
    const std::string path = directory_ + "missing/all.sgf";
    EXPECT_EQ(keepGame(game, path), "Cannot write " + path + ": No such file or directory.");
}

} // namespace
} // namespace vorlane::terminal
