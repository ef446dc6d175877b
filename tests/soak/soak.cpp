// vorlane-soak: the engine against itself, two real processes over pipes,
// for many complete games, with short time limits, random openings, and now
// and then a TAKEBACK, a RESTART with a BOARD resumption, or a rule change.
// The engine player of the manager library asks for each move as a manager
// does and checks that every reply is well formed, every move legal, none
// later than its budget plus a margin, and that neither process dies; a
// referee keeps the board. Every request after a game's first has
// timeout_turn as given; the first has it plus the engine's larger reserve
// on that request, so that it is searched as long. Prints a summary; exits
// non-zero on any fault.
//
//   vorlane-soak [games] [timeout_turn ms] [reply margin ms] [second engine]
//
// The second engine, a command line, plays against the built engine, such
// as the Windows build under Wine:
// "/usr/lib/wine/wine64 build/windows/pbrain-vorlane.exe".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "manager/engine_player.h"
#include "manager/referee.h"

namespace {

using vorlane::manager::EnginePlayer;
using vorlane::manager::Referee;
using vorlane::manager::Settings;

constexpr int MaxMovesPerGame = 160;
// What the engine keeps of timeout_turn on every request after its first;
// EnginePlayer adds it (and the first request's larger reserve) to the
// thinking time it is given.
constexpr int LaterRequestReserveMs = 500;

struct Stats {
    int games = 0, moves = 0, draws = 0, faults = 0;
    int winsOf[2]         = {0, 0};
    double longestReplyMs = 0, longestOverBudgetMs = -1e9;
    std::vector<double> replyMs;
};

// A memory figure of /proc/<pid>/status in KiB: VmHWM (the peak) or VmRSS.
long residentKiB(int pid, const char* field = "VmHWM:") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

class Soak {
  public:
    // The built engine against itself, or against a second engine's command.
    Soak(int timeoutTurn, int margin, unsigned seed, const char* secondEngine)
        : timeoutTurn_(timeoutTurn), margin_(margin), random_(seed) {
        const std::vector<std::string> built{VORLANE_ENGINE_PATH};
        engines_[0] = std::make_unique<EnginePlayer>(built);
        engines_[1] = std::make_unique<EnginePlayer>(
            secondEngine ? vorlane::manager::commandWords(secondEngine) : built);
    }

    bool fault(const std::string& what) {
        std::fprintf(stderr, "fault in game %d: %s\n", stats.games + 1, what.c_str());
        ++stats.faults;
        return false;
    }
    bool engineFault(int player) {
        return fault("engine " + std::to_string(player) + " " + engines_[player]->failure());
    }

    // The engine's move, asked as a manager asks (BEGIN, TURN, or BOARD after
    // RESTART); the engine player checks its form, legality and time.
    bool askMove(int player, int& x, int& y) {
        EnginePlayer& engine = *engines_[size_t(player)];
        const auto move      = engine.move(referee_, player, nullptr);
        if (!move) return engineFault(player);
        const double ms = engine.replyMs();
        stats.replyMs.push_back(ms);
        stats.longestReplyMs      = std::max(stats.longestReplyMs, ms);
        stats.longestOverBudgetMs = std::max(stats.longestOverBudgetMs, ms - timeoutTurn_);
        if (ms > timeoutTurn_ + margin_) return fault("reply after " + std::to_string(ms) + " ms");
        x = move->first;
        y = move->second;
        return true;
    }

    bool newGame() {
        referee_.clear();
        rule_ = random_() % 4 == 0 ? 1 : 0;
        const Settings settings{rule_, timeoutTurn_ - LaterRequestReserveMs, margin_};
        for (int p = 0; p < 2; ++p)
            if (!engines_[p]->startGame(settings)) return engineFault(p);
        // A random opening of 0 to 4 stones near the centre.
        const int opening = int(random_() % 5);
        for (int i = 0; i < opening; ++i) {
            int x, y;
            do {
                x = 7 + int(random_() % 6);
                y = 7 + int(random_() % 6);
            } while (!referee_.isFree(x, y));
            referee_.place(x, y, i % 2);
        }
        return true;
    }

    bool playGame() {
        if (!newGame()) return false;
        int toMove = int(referee_.moves().size() % 2);
        for (int ply = 0; ply < MaxMovesPerGame; ++ply) {
            const unsigned event = random_() % 40;
            if (event == 0 && referee_.moves().size() >= 2) {
                // Both engines take back the last two moves, where they have them.
                for (int k = 0; k < 2; ++k) {
                    for (int p = 0; p < 2; ++p)
                        if (!engines_[p]->takeBack(referee_)) return engineFault(p);
                    referee_.takeBack();
                }
            } else if (event == 1) {
                // The engine to move loses its board and resumes from a list.
                if (!engines_[toMove]->restart()) return engineFault(toMove);
            } else if (event == 2) {
                // A rule change builds new tables; the engine player waits for
                // that, so that the next move's time is the move's alone.
                const int rule = int(random_() % 2);
                for (int p = 0; p < 2; ++p)
                    if (!engines_[p]->setRule(rule)) return engineFault(p);
                rule_ = rule;
            }
            int x = 0, y = 0;
            if (!askMove(toMove, x, y)) return false;
            referee_.place(x, y, toMove);
            ++stats.moves;
            if (referee_.lastMoveWins(rule_)) {
                ++stats.winsOf[toMove];
                return true;
            }
            toMove = 1 - toMove;
        }
        ++stats.draws;
        return true;
    }

    int run(int games) {
        for (int g = 0; g < games && stats.faults == 0; ++g) {
            playGame();
            ++stats.games;
            // Memory over a long run: it must stay flat. Shown as it comes.
            if (stats.games % 100 == 0) {
                std::printf("after %d games: resident %.1f / %.1f MiB, peak %.1f / %.1f MiB\n",
                            stats.games, residentKiB(engines_[0]->pid(), "VmRSS:") / 1024.0,
                            residentKiB(engines_[1]->pid(), "VmRSS:") / 1024.0,
                            residentKiB(engines_[0]->pid()) / 1024.0,
                            residentKiB(engines_[1]->pid()) / 1024.0);
                std::fflush(stdout);
            }
        }
        const long peak[2] = {residentKiB(engines_[0]->pid()), residentKiB(engines_[1]->pid())};
        std::printf("games %d  moves %d  wins %d / %d  draws %d  faults %d\n", stats.games,
                    stats.moves, stats.winsOf[0], stats.winsOf[1], stats.draws, stats.faults);
        std::printf("longest reply %.0f ms for a %d ms budget (%.0f ms over)\n",
                    stats.longestReplyMs, timeoutTurn_, stats.longestOverBudgetMs);
        if (!stats.replyMs.empty()) {
            std::sort(stats.replyMs.begin(), stats.replyMs.end());
            auto percentile = [&](double p) {
                return stats.replyMs[size_t(p / 100 * double(stats.replyMs.size() - 1))];
            };
            std::printf("reply ms: median %.0f  p90 %.0f  p99 %.0f  p99.9 %.0f  max %.0f\n",
                        percentile(50), percentile(90), percentile(99), percentile(99.9),
                        stats.replyMs.back());
        }
        std::printf("peak resident memory %.1f MiB / %.1f MiB\n", peak[0] / 1024.0,
                    peak[1] / 1024.0);
        for (auto& engine : engines_) {
            const auto status = engine->end();
            if (status != 0) {
                std::fprintf(stderr, "engine exit status %d\n", status.value_or(-1));
                ++stats.faults;
            }
        }
        std::printf("%d passed, %d failed\n", stats.games - stats.faults, stats.faults);
        return stats.faults == 0 ? 0 : 1;
    }

    Stats stats;

  private:
    int timeoutTurn_, margin_, rule_ = 0;
    std::mt19937 random_;
    Referee referee_;
    std::unique_ptr<EnginePlayer> engines_[2];
};

} // namespace

int main(int argc, char** argv) {
    const int games       = argc > 1 ? std::atoi(argv[1]) : 200;
    const int timeoutTurn = argc > 2 ? std::atoi(argv[2]) : 600;
    const int margin      = argc > 3 ? std::atoi(argv[3]) : 400;
    Soak soak(timeoutTurn, margin, 2026, argc > 4 ? argv[4] : nullptr);
    return soak.run(games);
}
