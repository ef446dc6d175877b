// The command line of vorlane-web.
#pragma once

#include "web/server.h"

namespace vorlane::web {

struct WebOptions {
    ServerOptions server;
    bool help = false, version = false;
};

extern const char* const Usage;

// Reads the arguments; throws std::invalid_argument with a one-line message
// for a bad one.
WebOptions parseWebOptions(int argc, char** argv);

// True for an address only this machine reaches (127.0.0.0/8, ::1, localhost).
bool isLoopback(const std::string& host);

} // namespace vorlane::web
