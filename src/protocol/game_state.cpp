/*
 * Carries out the manager's commands on the game state. startGame replaces the board with one that
 * has new tables and keys, and the stone methods then change its cells, with 1 for the engine's
 * stones and 2 for the opponent's. They rely on isOnBoard, which checks both that a board exists
 * and that the cell lies within it, before the board is touched.
 */
#include "protocol/game_state.h"

#include <algorithm>

#include "position/zobrist.h"
#include "protocol/reply.h"
#include "protocol/scan.h"
#include "search/clock.h"

namespace vorlane {

void GameState::beforeBoardCommand() {
    // Only width is tested: a size that startGame refused stays set, so it is not replaced by
    // 20x20 here.
    if (width != 0) return;
    width = height = 20;
    startGame();
}

void GameState::startGame() {
    // A refused size returns before anything is reset, so an earlier board and its last request
    // remain.
    if (width != 20 || height != 20) {
        replyLine("ERROR Sorry, only board 20x20 is supported.");
        return;
    }
    // A late worker must not write the killers the new game resets.
    lastRequest.reset();
    const int64_t t0 = clockMs();
    // Built before the old board goes, so that its tables can be reused.
    board = Position(makeTableGen(width, 0), initZobristKeys(context->keyGenerator));
    context->killers.reset();
    replyLine("MESSAGE %d", int(clockMs() - t0));
    // Makes the next chooseMove hold back FirstMoveReserve instead of MoveReserve.
    firstTurn = true;
    replyLine("OK");
}

void GameState::restartGame() {
    if (board) {
        // The announced size can differ from the board's after a refusal: 25x15 over a 20x20 board
        // gives w = 20 and h = 15, which keeps the cells in range.
        const int w = std::min<int32_t>(width, board->size()),
                  h = std::min<int32_t>(height, board->size());
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (!board->isEmpty(makeCell(x, y))) board->setCell(makeCell(x, y), 0);
    }
    replyLine("OK");
}

bool GameState::isOnBoard(int32_t x, int32_t y) const {
    if (!board) return false;
    const int32_t side = board->size();
    return x >= 0 && y >= 0 && x < std::min(width, side) && y < std::min(height, side);
}

bool GameState::isFree(int32_t x, int32_t y) const {
    return isOnBoard(x, y) && board->isEmpty(makeCell(x, y));
}

void GameState::placeOwnStone(int32_t x, int32_t y) {
    if (isFree(x, y))
        board->setCell(makeCell(x, y), 1);
    else
        replyLine("ERROR my move [%d,%d]", x, y);
}

void GameState::placeOpponentStone(int32_t x, int32_t y) {
    if (isFree(x, y))
        board->setCell(makeCell(x, y), 2);
    else
        replyLine("ERROR opponents's move [%d,%d]", x, y);
}

bool GameState::takeBack(int32_t x, int32_t y) {
    // isOnBoard must come first, since it also proves that there is a board to dereference.
    if (!isOnBoard(x, y) || board->isEmpty(makeCell(x, y))) return false;
    board->setCell(makeCell(x, y), 0);
    return true;
}

void GameState::playOwnMove(int32_t x, int32_t y) {
    placeOwnStone(x, y);
    replyLine("%d,%d", x, y);
}

// A key that matches none of the names is ignored without a reply.
void GameState::setInfo(const char* text) {
    const char* value;
    if ((value = matchKeyword("max_memory", text)))
        max_memory = parseInfoValue(value);
    else if ((value = matchKeyword("timeout_match", text)))
        timeout_match = parseInfoValue(value);
    else if ((value = matchKeyword("timeout_turn", text)))
        timeout_turn = parseInfoValue(value);
    else if ((value = matchKeyword("time_left", text)))
        time_left = parseInfoValue(value);
    else if ((value = matchKeyword("game_type", text)))
        game_type = parseInfoValue(value);
    else if ((value = matchKeyword("rule", text))) {
        const int32_t v = parseInfoValue(value);
        // The rule value is a set of bits: 1 sets only exactFive, 2 only ruleBit1, and 3 both.
        exactFive       = v & 1;
        ruleBit1        = (v >> 1) & 1;
        // Tables always match the board they are handed to, whatever size was announced.
        if (board) board->setTables(makeTableGen(board->size(), exactFive));
    } else if ((value = matchKeyword("folder", text))) {
        folder.assign(value, std::min<size_t>(std::char_traits<char>::length(value), 255));
    }
}

} // namespace vorlane
