// GameState: what the manager's commands change between two moves: the
// board size, the INFO parameters, the game board (with its tables and
// keys) and the latest move request. Used by the main thread only; a worker
// searches its own snapshot and never sees this object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "position/position.h"
#include "search/search.h"

namespace vorlane {

class GameState {
  public:
    int32_t width         = 0;
    int32_t height        = 0;
    int32_t timeout_turn  = 30000;
    int32_t time_left     = 1000000000;
    int32_t timeout_match = 1000000000;
    int32_t max_memory    = 0;
    int32_t game_type     = 1;
    int32_t exactFive     = 0;
    int32_t ruleBit1      = 0;
    std::string folder;
    bool firstTurn = true;
    // The game board, from the first start of a 20x20 game on.
    std::optional<Position> board;
    // The record and the worker thread of the latest move request; the
    // worker may still run.
    std::shared_ptr<SearchShared> lastRequest;
    std::thread lastWorker;

    GameState()                            = default;
    GameState(const GameState&)            = delete;
    GameState& operator=(const GameState&) = delete;
    ~GameState() { abandonLastRequest(); }

    // Starts a 20x20 game when no board size is set yet.
    void beforeBoardCommand();
    void startGame();
    void restartGame();
    // A cell of the game board within the announced size. After a refused
    // size the announced size may exceed the board, or there may be no board.
    bool isOnBoard(int32_t x, int32_t y) const;
    bool isFree(int32_t x, int32_t y) const;
    void placeOwnStone(int32_t x, int32_t y);
    void placeOpponentStone(int32_t x, int32_t y);
    bool takeBack(int32_t x, int32_t y);
    void playOwnMove(int32_t x, int32_t y);
    // The argument text of an INFO line.
    void setInfo(const char* text);
    // Stops the worker of the latest request, if any, and waits until it
    // ends, so that no two searches overlap.
    void abandonLastRequest();
};

} // namespace vorlane
