// pbrain-vorlane: a gomoku engine for the tournament managers' line protocol.
#include <cstdio>

#include <unistd.h>

#include "protocol/command_loop.h"
#include "protocol/reply.h"

int main() {
    if (isatty(0)) {
        std::printf(
            "MESSAGE Gomoku AI should not be started directly. Please install gomoku manager "
            "(https://gomocup.org/download-gomocup-manager/). Then enter path to this exe "
            "file in players settings.\n");
        std::fflush(stdout);
    }
    vorlane::GameState game;
    vorlane::runCommandLoop(stdin, game);
    vorlane::exitProcess();
}
