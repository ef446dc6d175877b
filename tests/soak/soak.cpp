// vorlane-soak: the engine against itself, two real processes over pipes,
// for many complete games, with short time limits, random openings, and now
// and then a TAKEBACK, a RESTART with a BOARD resumption, or a rule change.
// A referee keeps its own board and checks that every reply is well formed,
// every move legal, no reply later than its budget plus a margin, and that
// neither process dies. Prints a summary; exits non-zero on any fault.
//
//   vorlane-soak [games] [timeout_turn ms] [reply margin ms] [second engine]
//
// The second engine, a command line, plays against the built engine (or
// VORLANE_ENGINE_COMMAND's), such as the Windows build under Wine:
// "/usr/lib/wine/wine64 build/windows/pbrain-vorlane.exe".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "play/referee.h"
#include "support/engine_process.h"

namespace {

using vorlane::play::Referee;
using vorlane::play::Stone;
using vorlane::test::EngineProcess;
using vorlane::test::isMoveLine;

constexpr int MaxMovesPerGame = 160;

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
    Soak(int timeoutTurn, int margin, unsigned seed, const char* secondEngine)
        : timeoutTurn_(timeoutTurn), margin_(margin),
          random_(seed), engines_{EngineProcess(),
                                  secondEngine ? EngineProcess(std::string_view(secondEngine))
                                               : EngineProcess()} {}

    bool fault(const std::string& what) {
        std::fprintf(stderr, "fault in game %d: %s\n", stats.games + 1, what.c_str());
        ++stats.faults;
        return false;
    }

    // Sends a command to one engine and reads its move; checks timing and form.
    bool askMove(int player, const std::string& command, int& x, int& y) {
        EngineProcess& engine = engines_[size_t(player)];
        if (!engine.send(command))
            return fault("engine " + std::to_string(player) + " stopped reading");
        const auto lines = engine.readUntilMove();
        if (lines.empty() || !isMoveLine(lines.back()))
            return fault("no move line after '" + command.substr(0, 40) + "'");
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].rfind("MESSAGE ", 0) != 0)
                return fault("unexpected line '" + lines[i] + "'");
        const double ms = engine.replyMs();
        stats.replyMs.push_back(ms);
        stats.longestReplyMs      = std::max(stats.longestReplyMs, ms);
        stats.longestOverBudgetMs = std::max(stats.longestOverBudgetMs, ms - timeoutTurn_);
        if (ms > timeoutTurn_ + margin_) return fault("reply after " + std::to_string(ms) + " ms");
        if (std::sscanf(lines.back().c_str(), "%d,%d", &x, &y) != 2 || !referee_.isFree(x, y))
            return fault("illegal move " + lines.back());
        return true;
    }

    bool expect(int player, const std::string& command, const std::string& reply) {
        EngineProcess& engine = engines_[size_t(player)];
        if (!engine.send(command)) return fault("engine stopped reading");
        const auto line = engine.readReply();
        if (line != reply)
            return fault("'" + command + "' answered '" + line.value_or("<nothing>") + "'");
        return true;
    }

    // The referee's stones as a BOARD command from one engine's side.
    std::string boardFor(int player) const {
        std::string command = "BOARD\n";
        for (const Stone& s : referee_.moves())
            command += std::to_string(s.x) + "," + std::to_string(s.y) + "," +
                       (s.player == player ? "1" : "2") + "\n";
        return command + "DONE";
    }

    bool newGame() {
        referee_.clear();
        rule_ = random_() % 4 == 0 ? 1 : 0;
        for (int p = 0; p < 2; ++p) {
            EngineProcess& engine = engines_[size_t(p)];
            if (!engine.startGame()) return fault("START refused");
            engine.send("INFO timeout_turn " + std::to_string(timeoutTurn_));
            engine.send("INFO time_left 100000000");
            engine.send("INFO rule " + std::to_string(rule_));
        }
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
        // How many of the referee's moves (a prefix) each engine has on its board.
        size_t known[2] = {0, 0};
        for (int ply = 0; ply < MaxMovesPerGame; ++ply) {
            const unsigned event = random_() % 40;
            if (event == 0 && referee_.moves().size() >= 2) {
                // Both engines take back the last two moves, where they have them.
                for (int k = 0; k < 2; ++k) {
                    const size_t last = referee_.moves().size() - 1;
                    const Stone s     = referee_.moves()[last];
                    for (int p = 0; p < 2; ++p)
                        if (known[p] > last) {
                            if (!expect(p,
                                        "TAKEBACK " + std::to_string(s.x) + "," +
                                            std::to_string(s.y),
                                        "OK"))
                                return false;
                            known[p] = last;
                        }
                    referee_.takeBack();
                }
            } else if (event == 1) {
                // The engine to move loses its board and resumes from a list.
                if (!expect(toMove, "RESTART", "OK")) return false;
                known[toMove] = 0;
            } else if (event == 2) {
                // A rule change builds new tables; ABOUT waits for that to
                // finish, so that the next move's time is the move's alone.
                const int rule = int(random_() % 2);
                for (int p = 0; p < 2; ++p) {
                    engines_[size_t(p)].send("INFO rule " + std::to_string(rule));
                    if (!engines_[size_t(p)].send("ABOUT") || !engines_[size_t(p)].readReply())
                        return fault("no reply to ABOUT after a rule change");
                }
                rule_ = rule;
            }
            const size_t count = referee_.moves().size();
            std::string command;
            if (known[toMove] == count)
                command = "BEGIN";
            else if (known[toMove] + 1 == count)
                command = "TURN " + std::to_string(referee_.moves().back().x) + "," +
                          std::to_string(referee_.moves().back().y);
            else {
                if (known[toMove] > 0 && !expect(toMove, "RESTART", "OK")) return false;
                command = boardFor(toMove);
            }
            int x, y;
            if (!askMove(toMove, command, x, y)) return false;
            referee_.place(x, y, toMove);
            known[toMove] = referee_.moves().size();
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
                            stats.games, residentKiB(engines_[0].pid(), "VmRSS:") / 1024.0,
                            residentKiB(engines_[1].pid(), "VmRSS:") / 1024.0,
                            residentKiB(engines_[0].pid()) / 1024.0,
                            residentKiB(engines_[1].pid()) / 1024.0);
                std::fflush(stdout);
            }
        }
        const long peak[2] = {residentKiB(engines_[0].pid()), residentKiB(engines_[1].pid())};
        for (auto& engine : engines_) engine.send("END");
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
            const auto status = engine.waitForExit();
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
    EngineProcess engines_[2];
};

} // namespace

int main(int argc, char** argv) {
    const int games       = argc > 1 ? std::atoi(argv[1]) : 200;
    const int timeoutTurn = argc > 2 ? std::atoi(argv[2]) : 600;
    const int margin      = argc > 3 ? std::atoi(argv[3]) : 400;
    Soak soak(timeoutTurn, margin, 2026, argc > 4 ? argv[4] : nullptr);
    return soak.run(games);
}
