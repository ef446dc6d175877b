// GameTable: the open games of the web board by their ids, at most a set
// number at once (each engine process holds about 200 MiB). An id is 128
// random bits from the kernel, so one tab cannot guess another's game. A
// game nobody has asked about for the idle time is closed, and closing the
// table closes every game, so no engine process outlives the server. Safe
// from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/hosted_game.h"

namespace vorlane::web {

class GameTable {
  public:
    GameTable(std::vector<std::string> engineCommand, size_t maxGames,
              std::chrono::milliseconds idle);
    ~GameTable();
    GameTable(const GameTable&)            = delete;
    GameTable& operator=(const GameTable&) = delete;

    // A new game and its id; an empty id when maxGames are open.
    std::pair<std::string, std::shared_ptr<HostedGame>> open(const GameSetup& setup);
    std::shared_ptr<HostedGame> find(const std::string& id);
    // Ends the game; false when there is none of that id.
    bool close(const std::string& id);
    // Ends every game and refuses new ones.
    void closeAll();
    size_t size();
    size_t maxGames() const { return maxGames_; }

  private:
    void reapIdle();

    const std::vector<std::string> command_;
    const size_t maxGames_;
    const std::chrono::milliseconds idle_;
    std::mutex mutex_;
    std::condition_variable stop_;
    std::map<std::string, std::shared_ptr<HostedGame>> games_;
    bool closed_ = false;
    std::thread reaper_;
};

} // namespace vorlane::web
