/*
 * Once a signal sets the flag nothing here clears it, so interrupted() stays true for good; before
 * catchInterrupts() runs, no signal can set it.
 */
#include "terminal/interrupt.h"

#include <csignal>
#include <initializer_list>

namespace vorlane::terminal {

namespace {

volatile std::sig_atomic_t signalled = 0;

void onSignal(int) {
    signalled = 1;
}

} // namespace

void catchInterrupts() {
    struct sigaction action = {};
    action.sa_handler       = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
}

bool interrupted() {
    return signalled != 0;
}

} // namespace vorlane::terminal
