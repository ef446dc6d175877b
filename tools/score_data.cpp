// vorlane-score-data: the engine against itself, two processes over pipes,
// to tie its scores to the results they lead to. Games alternate rule 0 and
// rule 1, each from a random opening of 4 to 6 stones near the centre, and
// every later move is searched for the given time. Each searched position
// becomes a CSV line on stdout once its game is over:
//
//   game,rule,ply,side,depth,last,before,result
//
// ply is the number of stones on the board, side the side to move (0 black,
// 1 white), last and before the scores of the search's last two finished
// depths from the side to move (before empty when only one finished), and
// result the game's result for that side: 1 a win, 0 a loss, 0.5 a draw (a
// full board, or MaxStones reached). Progress goes to stderr, and so does a
// game whose engine failed, which is left out.
//
//   vorlane-score-data GAMES THINKING_MS SEED [ENGINE...]
//
// ENGINE is the command of the engine, the built pbrain-vorlane by default.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "manager/command_line.h"
#include "manager/depth_line.h"
#include "manager/engine_player.h"
#include "manager/referee.h"
#include "manager/score.h"

namespace {

using namespace vorlane::manager;

// A game that runs this long is a draw: the scores of a drawn-out game say
// little more, and the time goes to more games.
constexpr int MaxStones = 200;

// The last two finished depths of one search, as the web page keeps them: a
// depth told again replaces its score, and "no score" is no depth.
class LastDepths {
  public:
    void take(std::string_view message) {
        const auto line = parseDepthLine(message);
        if (!line || std::abs(line->score) >= ScoreLimit) return;
        if (last_ && last_->depth == line->depth) {
            last_->score = line->score;
            return;
        }
        before_ = last_;
        last_   = line;
    }
    const std::optional<DepthLine>& last() const { return last_; }
    const std::optional<DepthLine>& before() const { return before_; }

  private:
    std::optional<DepthLine> last_, before_;
};

struct SearchedPosition {
    int ply, side;
    LastDepths depths;
};

class ScoreData {
  public:
    ScoreData(std::vector<std::string> engine, int thinkingMs, unsigned seed)
        : engine_(std::move(engine)), thinkingMs_(thinkingMs), random_(seed) {
        for (auto& player : players_) player = std::make_unique<EnginePlayer>(engine_);
    }

    // Plays game number `game` and writes its lines; false when an engine
    // failed, which is then replaced by a fresh one for the next game.
    bool play(int game, int rule) {
        referee_.clear();
        positions_.clear();
        const Settings settings{.rule = rule, .thinkingMs = thinkingMs_};
        for (int p = 0; p < 2; ++p)
            if (!players_[p]->startGame(settings)) return failed(game, p);
        placeOpening();
        int winner = -1;
        while (winner < 0 && !referee_.full() && referee_.moves().size() < MaxStones) {
            const int side = referee_.toMove();
            SearchedPosition position{int(referee_.moves().size()), side, {}};
            const auto move = players_[side]->move(
                referee_, side, [&](std::string_view text) { position.depths.take(text); });
            if (!move) return failed(game, side);
            if (position.depths.last()) positions_.push_back(position);
            referee_.place(move->first, move->second, side);
            if (referee_.lastMoveWins(rule)) winner = side;
        }
        write(game, rule, winner);
        std::fprintf(stderr, "game %d: rule %d, %zu stones, %s\n", game, rule,
                     referee_.moves().size(),
                     winner < 0    ? "draw"
                     : winner == 0 ? "black wins"
                                   : "white wins");
        return true;
    }

  private:
    // 4 to 6 stones, black first, on free cells of the 7x7 square around the
    // centre; three stones a side make no five.
    void placeOpening() {
        const int stones = 4 + int(random_() % 3);
        while (int(referee_.moves().size()) < stones) {
            const int x = 7 + int(random_() % 7), y = 7 + int(random_() % 7);
            if (referee_.isFree(x, y)) referee_.place(x, y, referee_.toMove());
        }
    }

    void write(int game, int rule, int winner) const {
        for (const SearchedPosition& p : positions_) {
            const char* result = winner < 0 ? "0.5" : winner == p.side ? "1" : "0";
            const auto& before = p.depths.before();
            std::printf("%d,%d,%d,%d,%d,%d,%s,%s\n", game, rule, p.ply, p.side,
                        p.depths.last()->depth, p.depths.last()->score,
                        before ? std::to_string(before->score).c_str() : "", result);
        }
        std::fflush(stdout);
    }

    bool failed(int game, int player) {
        std::fprintf(stderr, "game %d skipped: engine %d %s\n", game, player,
                     players_[player]->failure().c_str());
        // A failed player takes no more requests.
        players_[player] = std::make_unique<EnginePlayer>(engine_);
        return false;
    }

    std::vector<std::string> engine_;
    int thinkingMs_;
    std::mt19937 random_;
    Referee referee_;
    std::vector<SearchedPosition> positions_;
    std::unique_ptr<EnginePlayer> players_[2];
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vorlane-score-data GAMES THINKING_MS SEED [ENGINE...]\n");
        return 2;
    }
    try {
        const int games      = numberIn("GAMES", argv[1], 1, 100000);
        const int thinkingMs = numberIn("THINKING_MS", argv[2], 1, MaxThinkingMs);
        const int seed       = numberIn("SEED", argv[3], 0, 2147483647);
        std::vector<std::string> engine(argv + 4, argv + argc);
        if (engine.empty()) engine = {VORLANE_ENGINE_PATH};

        ScoreData data(engine, thinkingMs, unsigned(seed));
        std::printf("game,rule,ply,side,depth,last,before,result\n");
        int played = 0;
        for (int game = 1; game <= games; ++game) played += data.play(game, (game - 1) % 2);
        std::fprintf(stderr, "%d of %d games played, %d skipped\n", played, games, games - played);
        return played > 0 ? 0 : 1;
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "vorlane-score-data: %s\n", error.what());
        return 2;
    }
}
