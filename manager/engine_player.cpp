#include "manager/engine_player.h"

#include <cstdio>

#include "protocol/move_decision.h"

namespace vorlane::manager {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Other replies that are no move (OK to RESTART, TAKEBACK) may wait for a
// table build.
constexpr milliseconds ReplyTimeout{60000};
// How often a wait asks the stop check.
constexpr milliseconds Slice{100};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Control bytes from an engine could upset the terminal.
std::string printable(std::string_view line) {
    std::string text;
    for (const char c : line) text += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    return text;
}

// An engine's line as a failure reason shows it.
std::string shown(std::string_view line) {
    return line.size() > 40 ? printable(line.substr(0, 40)) + "..." : printable(line);
}

// The value of field="value" in an ABOUT reply.
std::string aboutField(std::string_view line, std::string_view field) {
    const std::string key = std::string(field) + "=\"";
    const size_t start    = line.find(key);
    if (start == std::string_view::npos) return {};
    const size_t from = start + key.size();
    const size_t end  = line.find('"', from);
    return end == std::string_view::npos ? std::string{} : shown(line.substr(from, end - from));
}

std::string xy(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

EnginePlayer::EnginePlayer(const std::vector<std::string>& command, StopCheck stop)
    : process_(startEngine(command, true, stop)), stop_(std::move(stop)) {
    if (!process_->startFailure().empty()) fail(process_->startFailure());
}

EnginePlayer::~EnginePlayer() {
    if (!ended_) end();
}

bool EnginePlayer::fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
    return false;
}

bool EnginePlayer::sent(bool written) {
    // A write cut short by a stop is no failure of the engine's.
    if (!written && !stopAsked()) fail("stopped reading its input");
    return written;
}

bool EnginePlayer::stopAsked() {
    if (!stopped_ && stop_ && stop_()) stopped_ = true;
    return stopped_;
}

bool EnginePlayer::noReply(const std::string& silence) {
    if (process_->overlongLine())
        return fail("wrote a line over " + std::to_string(MaxLineBytes / 1024) + " KiB");
    const bool closed = process_->outputClosed();
    const auto status = process_->waitForExit(closed ? milliseconds(1000) : milliseconds(0));
    if (!status) return fail(closed ? "closed its output" : silence);
    if (*status >= 128) return fail("crashed (signal " + std::to_string(*status - 128) + ")");
    return fail("exited with status " + std::to_string(*status));
}

std::optional<std::string> EnginePlayer::reply(Clock::time_point deadline,
                                               const MessageSink& onMessage,
                                               const WaitHook& onWait) {
    bool exited = false;
    while (!stopAsked()) {
        if (onWait) onWait();
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left <= milliseconds(0)) return std::nullopt;
        const auto line = process_->readLine(std::min(left, Slice));
        if (!line) {
            // The engine may have ended while a process it started (behind a
            // wrapper) holds its output open: one more look, then no reply.
            if (process_->outputClosed() || process_->overlongLine() || exited) return std::nullopt;
            exited = process_->waitForExit(milliseconds(0)).has_value();
            continue;
        }
        if (startsWith(*line, "MESSAGE")) {
            if (onMessage)
                onMessage(
                    printable(std::string_view(*line).substr(std::min(line->size(), size_t(8)))));
            continue;
        }
        if (!startsWith(*line, "DEBUG")) return line;
    }
    return std::nullopt;
}

std::optional<std::string> EnginePlayer::ask(std::string_view command, milliseconds timeout) {
    if (failed() || stopAsked()) return std::nullopt;
    const std::string head(command.substr(0, command.find('\n')));
    if (!sent(process_->send(command))) return std::nullopt;
    auto line = reply(Clock::now() + timeout, nullptr);
    if (!line && !stopped_)
        noReply("no answer to " + head + " within " +
                std::to_string(std::chrono::ceil<std::chrono::seconds>(timeout).count()) + " s");
    return line;
}

bool EnginePlayer::expectOk(std::string_view command, milliseconds timeout) {
    const auto line = ask(command, timeout);
    if (!line) return false;
    if (*line != "OK") return fail("answered '" + shown(*line) + "' to " + std::string(command));
    return true;
}

bool EnginePlayer::startGame(const Settings& settings) {
    settings_     = settings;
    known_        = 0;
    player_       = -1;
    asked_        = false;
    foreignBoard_ = false;
    // START may reset what the engine was told.
    timeoutTurn_ = 0;
    if (!expectOk("START 20", StartTimeout)) return false;
    sendTimeoutTurn();
    // No match time: time_left never binds, every move gets timeout_turn.
    process_->send("INFO timeout_match 0");
    process_->send("INFO time_left 2147483647");
    process_->send("INFO rule " + std::to_string(settings.rule));
    const auto about = ask("ABOUT", StartTimeout);
    if (!about) return false;
    const std::string name = aboutField(*about, "name"), version = aboutField(*about, "version");
    if (!name.empty()) name_ = version.empty() ? name : name + " " + version;
    return true;
}

void EnginePlayer::setThinkingTime(int ms) {
    settings_.thinkingMs = ms;
}

void EnginePlayer::sendTimeoutTurn() {
    // The engine keeps this much of timeout_turn for itself (more on its first
    // request after START): it searches until timeout_turn less the reserve
    // has passed, and not at all below it.
    const int ms = settings_.thinkingMs + int(asked_ ? MoveReserve : FirstMoveReserve);
    if (ms != timeoutTurn_) process_->send("INFO timeout_turn " + std::to_string(ms));
    timeoutTurn_ = ms;
}

void EnginePlayer::dropLateLines() {
    // Bounded in time: an engine that never stops writing must not hold the
    // request back (what is left is read past as the reply's messages).
    const auto until = Clock::now() + Slice;
    while (Clock::now() < until && process_->readLine(milliseconds(0))) {
    }
}

bool EnginePlayer::sendBoard(const Referee& referee, int player) {
    if ((known_ > 0 || foreignBoard_) && !expectOk("RESTART", ReplyTimeout)) return false;
    foreignBoard_       = false;
    std::string command = "BOARD\n";
    for (const Stone& s : referee.moves())
        command += xy(s.x, s.y) + (s.player == player ? ",1\n" : ",2\n");
    return sent(process_->sendRaw(command + "DONE\n"));
}

std::optional<std::pair<int, int>> EnginePlayer::move(const Referee& referee, int player,
                                                      const MessageSink& onMessage,
                                                      const WaitHook& onWait) {
    // The engine's board holds the first known_ moves, its own stones being
    // player_'s; a change of sides makes it wrong, so it is sent anew.
    const bool sameSide = !foreignBoard_ && (known_ == 0 || player == player_);
    return request(referee, player, !sameSide, onMessage, onWait);
}

std::optional<std::pair<int, int>> EnginePlayer::analyse(const Referee& referee, int player,
                                                         const MessageSink& onMessage,
                                                         const WaitHook& onWait) {
    const auto best = request(referee, player, true, onMessage, onWait);
    // The engine's board now holds its own move, which the game does not.
    known_        = 0;
    foreignBoard_ = true;
    return best;
}

std::optional<std::pair<int, int>> EnginePlayer::request(const Referee& referee, int player,
                                                         bool wholeBoard,
                                                         const MessageSink& onMessage,
                                                         const WaitHook& onWait) {
    if (failed() || stopAsked()) return std::nullopt;
    const auto& moves = referee.moves();
    // A depth line the engine printed after its last move belongs to that move.
    dropLateLines();
    sendTimeoutTurn();
    asked_ = true;
    bool delivered;
    if (!wholeBoard && moves.empty())
        delivered = sent(process_->send("BEGIN"));
    else if (!wholeBoard && known_ + 1 == moves.size())
        delivered = sent(process_->send("TURN " + xy(moves.back().x, moves.back().y)));
    else
        delivered = sendBoard(referee, player);
    if (!delivered) return std::nullopt;
    player_ = player;
    known_  = moves.size();

    const int limitMs = timeoutTurn_ + settings_.marginMs;
    const auto line   = reply(Clock::now() + milliseconds(limitMs), onMessage, onWait);
    if (stopped_) return std::nullopt;
    if (!line) {
        noReply("no move within " + std::to_string(limitMs) + " ms");
        return std::nullopt;
    }
    int x, y;
    if (!isMoveLine(*line) || line->size() > 9 ||
        std::sscanf(line->c_str(), "%d,%d", &x, &y) != 2) {
        fail("sent '" + shown(*line) + "' instead of a move");
        return std::nullopt;
    }
    if (x >= Side || y >= Side) {
        fail("played " + xy(x, y) + ", off the board");
        return std::nullopt;
    }
    if (!referee.isFree(x, y)) {
        fail("played " + xy(x, y) + ", a cell already taken");
        return std::nullopt;
    }
    ++known_;
    return std::pair{x, y};
}

bool EnginePlayer::takeBack(const Referee& referee) {
    const auto& moves = referee.moves();
    if (moves.empty() || known_ < moves.size()) return true;
    known_ = moves.size() - 1;
    return expectOk("TAKEBACK " + xy(moves.back().x, moves.back().y), ReplyTimeout);
}

bool EnginePlayer::restart() {
    if (!expectOk("RESTART", ReplyTimeout)) return false;
    known_        = 0;
    foreignBoard_ = false;
    return true;
}

bool EnginePlayer::setRule(int rule) {
    settings_.rule = rule;
    if (failed() || !sent(process_->send("INFO rule " + std::to_string(rule)))) return false;
    return ask("ABOUT", ReplyTimeout).has_value();
}

std::optional<int> EnginePlayer::end() {
    ended_ = true;
    // A failed engine may not read any more; the process's destructor kills it.
    if (failed() || !process_->send("END")) return std::nullopt;
    process_->closeInput();
    // Slices, so that a stop asked meanwhile cuts the wait short too.
    const auto until = Clock::now() + milliseconds(2000);
    for (;;) {
        const bool stopping = stopAsked();
        if (const auto status = process_->waitForExit(Slice)) return status;
        if (stopping || Clock::now() >= until) return std::nullopt;
    }
}

} // namespace vorlane::manager
