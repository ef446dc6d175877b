// SGF files: never overwritten unless asked, collected when appended.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "manager/game.h"
#include "manager/sgf.h"

namespace vorlane::manager {
namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so a
// comparison with expected text fails instead of throwing.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SgfFiles : public testing::Test {
  protected:
    // The process id in the name keeps test processes running at the same time out of each other's
    // files. Clearing the directory first matters because an earlier run that was killed never
    // reached TearDown, and a leftover game.sgf would shift the names expected below.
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

// The first name carries no number and the count then starts at 2. Where the directory does not
// exist no name can ever succeed, so the result must be an empty string, not an endless try of
// further numbers.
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
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // writeSgf looks at the file.
    std::ofstream(path) << "precious";
    EXPECT_EQ(writeSgf(path, game_, SgfWrite::Create), EEXIST);
    EXPECT_EQ(fileText(path), "precious");
    EXPECT_EQ(writeSgf(path, game_, SgfWrite::Overwrite), 0);
    EXPECT_EQ(fileText(path), sgfText(game_));
}

// The first append also has to create the file. The second game has one move more, so the two
// texts differ and the comparison proves their order as well as their presence.
TEST_F(SgfFiles, AppendedGamesMakeACollection) {
    const std::string path = directory_ + "all.sgf";
    EXPECT_EQ(writeSgf(path, game_, SgfWrite::Append), 0);
    GameRecord second = game_;
    second.moves.push_back({12, 12, 0});
    EXPECT_EQ(writeSgf(path, second, SgfWrite::Append), 0);
    EXPECT_EQ(fileText(path), sgfText(game_) + sgfText(second));
}

// Under rule 1 a six wins nothing, and the game says so; under rule 0 it wins.
TEST(Game, AnOverlineIsNotedUnderRule1) {
    for (int rule : {0, 1}) {
        Game game;
        game.rule = rule;
        // Black fills row 0 and white row 5, both leaving column 4 open, so neither has more than
        // four in a row. Black's stone at 4,0 then joins columns 0 to 5 into a six.
        for (int x : {0, 1, 2, 3, 5}) {
            game.play(x, 0);
            game.play(x, 5);
        }
        EXPECT_FALSE(game.over);
        game.play(4, 0);
        EXPECT_EQ(game.over, rule == 0) << rule;
        EXPECT_EQ(game.overline, rule == 1) << rule;
        // Under rule 0 this takes back a move from a game already over; under rule 1 it has to
        // clear the overline flag just set.
        game.takeBack();
        EXPECT_FALSE(game.overline);
    }
}

TEST(SgfRead, OwnRecordsComeBackWhole) {
    Game game;
    game.rule     = 1;
    // The bracket and the backslash have a meaning in SGF text, so the name survives only if
    // writing escapes them and reading undoes it.
    game.names[0] = "Ann [the] \\ first";
    for (const auto& [x, y] : {std::pair{9, 9}, {10, 9}, {9, 10}, {19, 0}}) game.play(x, y);
    const GameRecord back = readSgf(sgfText(game.record())).game;
    EXPECT_EQ(back.black, game.names[0]);
    EXPECT_EQ(back.rule, 1);
    ASSERT_EQ(back.moves.size(), 4u);
    EXPECT_EQ(back.moves[3].x, 19);
    EXPECT_EQ(back.moves[3].y, 0);
    EXPECT_EQ(back.moves[3].player, 1);
}

// A reviewed game's comments and bad-move marks come back with their moves,
// and its root comment with the game; a file that puts C before the move in
// a node reads the same.
TEST(SgfRead, CommentsAndMarksComeBackWithTheirMoves) {
    GameRecord game;
    game.comment          = "Reviewed by Fake 1, 1000 ms a position.";
    game.moves            = {{9, 9, 0}, {10, 9, 1}, {9, 10, 0}};
    // Notes run parallel to the moves. The middle one has a mark but no comment, and must still
    // keep its place.
    game.notes            = {{"first [note] \\ here", 0}, {"", 2}, {"a mistake", 1}};
    const GameRecord back = readSgf(sgfText(game)).game;
    EXPECT_EQ(back.comment, game.comment);
    ASSERT_EQ(back.notes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.notes[i].comment, game.notes[i].comment) << i;
        EXPECT_EQ(back.notes[i].bad, game.notes[i].bad) << i;
    }
    const GameRecord other = readSgf("(;GM[4]SZ[20]C[root];C[first]B[jj];W[kj]BM[1])").game;
    EXPECT_EQ(other.comment, "root");
    ASSERT_EQ(other.notes.size(), 2u);
    EXPECT_EQ(other.notes[0].comment, "first");
    EXPECT_EQ(other.notes[1].bad, 1);
}

// Every cell of the 20x20 board, its corners as well, comes back: "tt" is
// the cell 19,19 here, not a pass.
TEST(SgfRead, TheCornersComeBack) {
    Game game;
    for (const auto& [x, y] : {std::pair{0, 0}, {19, 19}, {19, 0}, {0, 19}}) game.play(x, y);
    const GameRecord back = readSgf(sgfText(game.record())).game;
    ASSERT_EQ(back.moves.size(), 4u);
    EXPECT_EQ(back.moves[1].x, 19);
    EXPECT_EQ(back.moves[1].y, 19);
}

TEST(SgfRead, OthersFilesTheMainLineOnly) {
    // The main line takes the first variation at each branch: jj, kk, ll, mm. The sibling with aa
    // and the second game with bb are dropped. Letters count from a = 0, so ll is column 11 and mm
    // row 12. Small letters in a property name are skipped, making GaMe read as GM, and an escaped
    // bracket does not end the comment.
    const GameRecord game = readSgf("  (;FF[4]GaMe[4]SZ[20]C[a comment \\] with ( and )]\n"
                                    ";B[jj];W[kk](;B[ll];W[mm])(;B[aa]))(;B[bb])")
                                .game;
    ASSERT_EQ(game.moves.size(), 4u);
    EXPECT_EQ(game.moves[2].x, 11);
    EXPECT_EQ(game.moves[3].y, 12);
    EXPECT_EQ(game.rule, 0);
}

TEST(SgfRead, ABadFileIsNamedInOneLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Rows differ in how far reading gets before it stops. In the five-in-a-row case black's ninth
    // move, ae, completes aa to ae, so white's be is the tenth and refused; that text also shows
    // that a missing GM is accepted. A long move value is cut to its first 12 letters in the
    // message.
    const Case cases[] = {
        {"", "not an SGF file: it does not start with '('"},
        {"hello", "not an SGF file: it does not start with '('"},
        {"(;GM[4];B[jj]", "not an SGF file: it ends inside a game"},
        {"(;GM[4]C[open", "not an SGF file: a value without its ']'"},
        {"(;GM[4]B", "not an SGF file: property B without a value"},
        {"(;GM[1]SZ[19];B[aa])", "not a gomoku game: GM[1], gomoku is GM[4]"},
        {"(;GM[4]SZ[15];B[aa])", "board size 15: only 20x20 is played here"},
        {"(;GM[4];B[jj];W[zz])", "move 2 [zz] is off the 20x20 board"},
        {"(;GM[4];B[jjj])", "move 1 [jjj] is off the 20x20 board"},
        {"(;GM[4];B[abcdefghijklmnopqrstuvwxyz])",
         "move 1 [abcdefghijkl...] is off the 20x20 board"},
        {"(;GM[4];B[jj];W[jj])", "move 2 [jj] is on a taken cell"},
        {"(;GM[4];B[jj];B[kk])", "move 2 is black's, out of turn"},
        {"(;GM[4];W[jj])", "move 1 is white's, out of turn"},
        {"(;GM[4];B[jj];W[])", "move 2 is a pass"},
        {"(;GM[4]AB[jj][kk])", "setup stones (AB) are not read, only moves"},
        {"(;B[aa];W[ba];B[ab];W[bb];B[ac];W[bc];B[ad];W[bd];B[ae];W[be])",
         "move 10 comes after a five ended the game"},
        {"(;GM[4];B[jj]x)", "not an SGF file: unexpected 'x'"},
        {"(;GM[4](;B[jj]);W[kk])", "not an SGF file: a node after a variation"},
    };
    for (const Case& c : cases) EXPECT_EQ(readSgf(c.text).error, c.error) << c.text;
    // Nesting that would exhaust the stack is refused, not followed.
    EXPECT_EQ(readSgf(std::string(100000, '(')).error,
              "not an SGF file: variations nested too deeply");
}

} // namespace
} // namespace vorlane::manager
