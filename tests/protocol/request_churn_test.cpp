// Move requests that follow searches still inside a depth: short budgets,
// each request sent as soon as the previous move line arrives, mixed with
// the commands that start, clear, fill and change the game. Every request
// must be answered in time, with a legal move, however the previous worker
// ends. A fixed seed keeps the sequence the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "manager/referee.h"
#include "support/engine_process.h"

namespace vorlane::test {
namespace {

using manager::Side;
// How much later than its budget a move may come; a lost wake-up is a hang
// of the whole reply timeout.
constexpr double LateMs = 1500;

// The stones the engine holds, as the manager sees them: 0 free, 1 the
// engine's, 2 the opponent's.
class Model {
  public:
    void clear() { cells_.fill(0); }
    int at(int x, int y) const { return cells_[size_t(x * Side + y)]; }
    void set(int x, int y, int who) { cells_[size_t(x * Side + y)] = int8_t(who); }
    int stones() const {
        return int(std::count_if(cells_.begin(), cells_.end(), [](int8_t c) { return c; }));
    }

    // A free cell near the middle, where the search has something to chew on.
    std::pair<int, int> freeCell(std::mt19937& rng) const {
        for (;;) {
            const int x = 5 + int(rng() % 10), y = 5 + int(rng() % 10);
            if (at(x, y) == 0) return {x, y};
        }
    }
    // One of the stones on the board; the model must hold at least one.
    std::pair<int, int> stone(std::mt19937& rng) const {
        std::vector<int> taken;
        for (int i = 0; i < Side * Side; ++i)
            if (cells_[size_t(i)]) taken.push_back(i);
        const int i = taken[rng() % taken.size()];
        return {i / Side, i % Side};
    }

  private:
    std::array<int8_t, Side * Side> cells_{};
};

std::string cellText(std::pair<int, int> cell) {
    return std::to_string(cell.first) + ',' + std::to_string(cell.second);
}

class RequestChurn {
  public:
    explicit RequestChurn(uint32_t seed) : rng_(seed) {}

    void start() {
        engine_.send("START 20");
        expectReply("OK", "START");
        model_.clear();
    }

    void step(int index) {
        step_ = index;
        if (model_.stones() > 120) return restart();
        switch (rng_() % 16) {
        case 0:
            return start();
        case 1:
            return restart();
        case 2:
            return infoRule();
        case 3:
            return play();
        case 4:
        case 5:
            return takeBack();
        case 6:
            return board();
        case 7:
            return request("BEGIN");
        default: {
            const auto cell = model_.freeCell(rng_);
            model_.set(cell.first, cell.second, 2);
            return request("TURN " + cellText(cell));
        }
        }
    }

  private:
    void restart() {
        engine_.send("RESTART");
        expectReply("OK", "RESTART");
        model_.clear();
    }

    // The rule's tables are rebuilt in place; ABOUT's reply says it is done.
    void infoRule() {
        engine_.send("INFO rule " + std::to_string(rng_() % 2));
        engine_.send("ABOUT");
        const auto reply = engine_.readReply();
        ASSERT_TRUE(reply && reply->rfind("name=", 0) == 0) << where("INFO rule");
    }

    void play() {
        const auto cell = model_.freeCell(rng_);
        model_.set(cell.first, cell.second, 1);
        engine_.send("PLAY " + cellText(cell));
        expectReply(cellText(cell), "PLAY");
    }

    void takeBack() {
        if (model_.stones() == 0) return play();
        const auto cell = model_.stone(rng_);
        model_.set(cell.first, cell.second, 0);
        engine_.send("TAKEBACK " + cellText(cell));
        expectReply("OK", "TAKEBACK");
    }

    // A few stones added to those on the board, then the request.
    void board() {
        std::string stones;
        for (int n = int(rng_() % 4); n > 0; --n) {
            const auto cell = model_.freeCell(rng_);
            const int who   = 1 + int(rng_() % 2);
            model_.set(cell.first, cell.second, who);
            stones += cellText(cell) + ',' + std::to_string(who) + ' ';
        }
        request(boardCommand(stones));
    }

    // A budget of 0 to 800 ms: at most 300 ms of search after the 500 ms
    // reserve, so the search is often inside a depth when the move is due.
    void request(const std::string& command) {
        const int budget = int(rng_() % 801);
        engine_.send("INFO timeout_turn " + std::to_string(budget));
        engine_.sendRaw(command + (command.back() == '\n' ? "" : "\n"));
        const std::vector<std::string> lines = engine_.readUntilMove();
        ASSERT_FALSE(lines.empty() || !isMoveLine(lines.back()))
            << where(command) << ": no move within " << ReplyTimeout.count() << " ms";
        for (const std::string& line : lines)
            ASSERT_EQ(line.rfind("ERROR", 0), std::string::npos) << where(command) << ": " << line;
        EXPECT_LT(engine_.replyMs(), budget + LateMs) << where(command);
        const size_t comma = lines.back().find(',');
        const int x        = std::stoi(lines.back().substr(0, comma)),
                  y        = std::stoi(lines.back().substr(comma + 1));
        ASSERT_EQ(model_.at(x, y), 0) << where(command) << ": " << lines.back() << " is taken";
        model_.set(x, y, 1);
    }

    void expectReply(const std::string& expected, const char* command) {
        EXPECT_EQ(engine_.readReply(), expected) << where(command);
    }

    std::string where(const std::string& command) const {
        return "step " + std::to_string(step_) + " (" + command.substr(0, command.find('\n')) + ")";
    }

    EngineProcess engine_;
    std::mt19937 rng_;
    Model model_;
    int step_ = 0;
};

TEST(RequestChurn, EveryRequestAfterALateSearchIsAnsweredInTime) {
    RequestChurn churn(20261214);
    churn.start();
    for (int i = 0; i < 300; ++i) {
        churn.step(i);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace
} // namespace vorlane::test
