// Ctrl-C, a hang-up or a termination request ends vorlane-play cleanly: the
// signal only raises a flag, waits for an engine give up at their next look
// at it (every 100 ms), a read of the person's line returns, and the program
// then sends END to its engines and reaps them.
#pragma once

namespace vorlane::terminal {

// Installs the handler for SIGINT, SIGHUP and SIGTERM, without SA_RESTART so
// that a blocking read of standard input returns.
void catchInterrupts();
// True once one of those signals arrived.
bool interrupted();

} // namespace vorlane::terminal
