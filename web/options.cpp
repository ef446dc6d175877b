/*
 * Turns vorlane-web's command line into a WebOptions, starting from the defaults its structs
 * carry. manager::readOptions() walks the arguments, and the lambda handed to it stores the values
 * of the options that belong to this program. main() looks at help and version before it builds a
 * server, and asks isLoopback() only once the port is bound.
 */
#include "web/options.h"

#include <string>
#include <string_view>

#include "manager/command_line.h"
#include "manager/engine_channel.h"

namespace vorlane::web {

const char* const Usage =
    "usage: vorlane-web [--port N] [--host ADDR] [--engine CMD] [--max-games N]\n"
    "\n"
    "Serves a gomoku board to play the engine in a web browser, on this machine\n"
    "only unless --host says otherwise.\n"
    "\n"
    "  --port       the port to listen on (default 8080; 0 picks a free one)\n"
    "  --host       the address to listen on (default 127.0.0.1); another than a\n"
    "               loopback address lets other machines play too\n"
    "  --engine     the engine's command line (default: pbrain-vorlane beside this program)\n"
    "  --max-games  how many games may be open at once (default 4; each engine\n"
    "               process holds about 200 MiB)\n"
    "  --version    the program's version\n";

bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

WebOptions parseWebOptions(int argc, char** argv) {
    WebOptions options;
    manager::readOptions(argc, argv, options.help, options.version,
                         [&](std::string_view option, const std::string& value) {
                             if (option == "--port")
                                 options.server.port = manager::numberIn(option, value, 0, 65535);
                             else if (option == "--host")
                                 options.server.host = value;
                             else if (option == "--engine")
                                 options.server.engine = manager::commandWords(value);
                             else if (option == "--max-games")
                                 options.server.maxGames =
                                     size_t(manager::numberIn(option, value, 1, 64));
                             else
                                 return false;
                             return true;
                         });
    // Done after the whole line is read, so the default applies only when --engine gave no words.
    // The braces make a list of one word, so a path with spaces stays whole.
    if (options.server.engine.empty()) options.server.engine = {manager::engineBesideThisProgram()};
    return options;
}

} // namespace vorlane::web
