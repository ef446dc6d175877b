// pbrain-vorlane: a gomoku engine for the tournament managers' line protocol.
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <memory>

#include "protocol/command_loop.h"
#include "protocol/reply.h"

namespace {

bool inputIsConsole() {
#ifdef _WIN32
    // Reading the console mode succeeds only for a console.
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(0) != 0;
#endif
}

} // namespace

int main() {
#ifdef _WIN32
    // Read bytes as sent: the loop itself drops a CR before the LF, and a
    // Ctrl-Z is no end of input. Replies stay in text mode (CR LF line ends).
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    if (inputIsConsole()) {
        std::printf(
            "MESSAGE Gomoku AI should not be started directly. Please install gomoku manager "
            "(https://gomocup.org/download-gomocup-manager/). Then enter path to this exe "
            "file in players settings.\n");
        std::fflush(stdout);
    }
    // The engine's one context: made before the first command, as a fresh
    // process's table is already clear.
    vorlane::GameState game(std::make_shared<vorlane::EngineContext>());
    vorlane::runCommandLoop(stdin, game);
    vorlane::exitProcess();
}
