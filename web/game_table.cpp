/*
 * Keeps the running games in a map under one mutex and hands them out as shared pointers, so a
 * game taken from the map lives on while a request still holds it. Closing waits for a game's
 * worker, so games are removed under the lock but closed after it is released. A reaper thread
 * does the same for idle games until closeAll sets closed_.
 */
#include "web/game_table.h"

#include <cstdio>
#include <stdexcept>

#include <sys/random.h>

namespace vorlane::web {

namespace {

// Sixteen bytes give 32 hex digits, a byte of 10 becoming "0a". getrandom may return fewer bytes
// than asked, hence the loop.
std::string randomId() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) throw std::runtime_error("no random bytes for a game id");
        got += size_t(n);
    }
    std::string id;
    for (const unsigned char b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        id += hex;
    }
    return id;
}

} // namespace

// reaper_ is declared last, so the thread starts when the members it uses exist.
GameTable::GameTable(std::vector<std::string> engineCommand, size_t maxGames,
                     std::chrono::milliseconds idle)
    : command_(std::move(engineCommand)), maxGames_(maxGames), idle_(idle),
      reaper_([this] { reapIdle(); }) {}

GameTable::~GameTable() {
    // Must precede the join, since the reaper loops until closed_ is set.
    closeAll();
    reaper_.join();
}

std::pair<std::string, std::shared_ptr<HostedGame>> GameTable::open(const GameSetup& setup) {
    std::lock_guard lock(mutex_);
    if (closed_ || games_.size() >= maxGames_) return {};
    std::string id = randomId();
    auto game      = std::make_shared<HostedGame>(command_, setup);
    games_.emplace(id, game);
    return {id, game};
}

std::shared_ptr<HostedGame> GameTable::find(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto it = games_.find(id);
    return it == games_.end() ? nullptr : it->second;
}

bool GameTable::close(const std::string& id) {
    std::shared_ptr<HostedGame> game;
    {
        std::lock_guard lock(mutex_);
        const auto it = games_.find(id);
        if (it == games_.end()) return false;
        game = it->second;
        games_.erase(it);
    }
    game->close();
    return true;
}

void GameTable::closeAll() {
    std::map<std::string, std::shared_ptr<HostedGame>> games;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        games.swap(games_);
    }
    stop_.notify_all();
    // Closing starts each game's end; the engines end side by side.
    for (auto& [id, game] : games) game->beginClose();
    for (auto& [id, game] : games) game->close();
}

size_t GameTable::size() {
    std::lock_guard lock(mutex_);
    return games_.size();
}

void GameTable::reapIdle() {
    std::unique_lock lock(mutex_);
    while (!closed_) {
        // Looks four times per idle span, at least once a second: 2000 ms gives 500 ms, 60000 ms
        // gives 1000 ms.
        stop_.wait_for(lock, std::min(idle_ / 4, std::chrono::milliseconds(1000)));
        std::vector<std::shared_ptr<HostedGame>> idle;
        const auto now = std::chrono::steady_clock::now();
        for (auto it = games_.begin(); it != games_.end();)
            if (now - it->second->lastSeen() > idle_) {
                idle.push_back(it->second);
                // erase returns the next iterator; the erased one is no longer valid.
                it = games_.erase(it);
            } else {
                ++it;
            }
        lock.unlock();
        for (auto& game : idle) game->close();
        lock.lock();
    }
}

} // namespace vorlane::web
