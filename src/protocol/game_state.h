// GameState: what the manager's commands change between two moves: the
// board size, the INFO parameters, the game board (with its tables and
// keys) and the latest move request, and the engine context its games and
// requests use. Used by the main thread only; a worker searches its own
// snapshot and never sees this object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "position/position.h"
#include "search/engine_context.h"
#include "search/move_request.h"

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
    // The table, killers and key generator of every game of the engine.
    std::shared_ptr<EngineContext> context;
    // The latest move request, whose worker may still run.
    std::optional<MoveRequest> lastRequest;

    explicit GameState(std::shared_ptr<EngineContext> context_) : context(std::move(context_)) {}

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
};

} // namespace vorlane
