/*
 * Turns the manager's input into calls on one GameState. runCommandLoop refills a single line
 * buffer, and dispatchCommand matches its leading keyword, parses the arguments and either calls
 * the game or replies with an ERROR line. Commands that use the board pass through
 * beforeBoardCommand first, so a game exists even if no size was announced. BOARD reads its stone
 * list through the same buffer, and a false result travels up to end the loop.
 */
#include "protocol/command_loop.h"

#include "protocol/move_decision.h"
#include "protocol/reply.h"
#include "protocol/scan.h"

namespace vorlane {

bool readCommandLine(std::FILE* in, CommandLine& line) {
    int stored = 0;
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) return false;
        // Characters past the 256th are still read but not stored, so the rest of an over-long
        // line is not taken for the next command.
        if (stored < 256) line.text[stored++] = char(c);
        if (c == '\n') break;
    }
    // Dropping the last stored character removes the line feed, or cuts an
    // over-long line to 255 characters.
    int length        = stored - 1;
    // At least the line feed has been stored here, so length is never negative. "END\r\n" stores 5
    // characters: length is 4, and the next step cuts the carriage return at index 3.
    line.text[length] = '\0';
    if (length > 0 && line.text[length - 1] == '\r') line.text[length - 1] = '\0';
    return true;
}

namespace {

bool equalsIgnoringCase(const char* a, const char* b) {
    const char* rest = matchKeyword(b, a);
    // The match must end exactly one keyword length into a and at its terminator, so text before
    // or after the word makes the result false.
    return rest && size_t(rest - a) == std::char_traits<char>::length(b) && *rest == '\0';
}

// The stone list after BOARD, up to the line that ends it.
bool readBoardList(std::FILE* in, CommandLine& line, GameState& game) {
    for (;;) {
        if (!readCommandLine(in, line)) return false;
        int32_t v[3];
        // The count is tested first because v is unset until all three numbers have been scanned.
        const bool stone = scanNumbers(line.text, "%d,%d,%d", v) == 3 && v[0] >= 0 && v[1] >= 0 &&
                           v[0] < game.width && v[1] < game.height;
        if (stone && v[2] == 1)
            game.placeOwnStone(v[0], v[1]);
        else if (stone && v[2] == 2)
            game.placeOpponentStone(v[0], v[1]);
        else if (stone && v[2] == 3)
            replyLine("ERROR winning move [%d,%d]", v[0], v[1]);
        else {
            // Any line that is not a usable stone ends the list, including one off the board or
            // with a third number outside 1 to 3. The result is still true, so the caller goes on
            // to make a move.
            if (!equalsIgnoringCase(line.text, "done"))
                replyLine("ERROR x,y,who or DONE expected after BOARD");
            return true;
        }
    }
}

// Parses "x,y" and tests that the cell is on the board.
bool readCell(const char* arguments, const GameState& game, int32_t (&v)[2]) {
    return scanNumbers(arguments, "%d,%d", v) == 2 && game.isOnBoard(v[0], v[1]);
}

} // namespace

bool dispatchCommand(std::FILE* in, CommandLine& line, GameState& game) {
    const char* text = line.text;
    const char* arguments;
    int32_t v[2];
    // No keyword here is the beginning of another, so the order of the tests does not matter; a
    // new keyword must keep that or be placed with care.
    if ((arguments = matchKeyword("info", text))) {
        game.setInfo(arguments);
    } else if ((arguments = matchKeyword("start", text))) {
        if (scanNumbers(arguments, "%d", v) == 1 && v[0] >= 5) {
            game.width = game.height = v[0];
            game.beforeBoardCommand();
            game.startGame();
        } else {
            // Width 0 means that no size is set, so the next board command starts a 20x20 game
            // through beforeBoardCommand.
            game.width = 0;
            replyLine("ERROR bad START parameter");
        }
    } else if ((arguments = matchKeyword("rectstart", text))) {
        if (scanNumbers(arguments, "%d ,%d", v) == 2 && v[0] >= 5 && v[1] >= 5) {
            game.width  = v[0];
            game.height = v[1];
            game.beforeBoardCommand();
            game.startGame();
        } else {
            game.width = game.height = 0;
            replyLine("ERROR bad RECTSTART parameters");
        }
    } else if ((arguments = matchKeyword("restart", text))) {
        game.beforeBoardCommand();
        game.restartGame();
    } else if ((arguments = matchKeyword("turn", text))) {
        game.beforeBoardCommand();
        if (readCell(arguments, game, v)) {
            game.placeOpponentStone(v[0], v[1]);
            takeTurn(game);
        } else {
            replyLine("ERROR bad coordinates");
        }
    } else if ((arguments = matchKeyword("play", text))) {
        game.beforeBoardCommand();
        if (readCell(arguments, game, v))
            game.playOwnMove(v[0], v[1]);
        else
            replyLine("ERROR bad coordinates");
    } else if ((arguments = matchKeyword("begin", text))) {
        game.beforeBoardCommand();
        takeTurn(game);
    } else if ((arguments = matchKeyword("about", text))) {
        replyLine("name=\"Vorlane\", author=\"Quillon\", version=\"1.0\", country=\"China\", "
                  "email=\"vorlane@example.com\"");
    } else if ((arguments = matchKeyword("end", text))) {
        return false;
    } else if ((arguments = matchKeyword("board", text))) {
        game.beforeBoardCommand();
        // The list overwrites line, so text and arguments no longer hold the BOARD command after
        // this call.
        if (!readBoardList(in, line, game)) return false;
        takeTurn(game);
    } else if ((arguments = matchKeyword("takeback", text))) {
        game.beforeBoardCommand();
        if (readCell(arguments, game, v) && game.takeBack(v[0], v[1]))
            replyLine("OK");
        else
            replyLine("ERROR bad coordinates");
    } else {
        replyLine("UNKNOWN command");
    }
    return true;
}

void runCommandLoop(std::FILE* in, GameState& game) {
    CommandLine line;
    while (readCommandLine(in, line))
        if (!dispatchCommand(in, line, game)) return;
}

} // namespace vorlane
