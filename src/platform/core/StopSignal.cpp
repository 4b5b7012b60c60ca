/*
 * Turns three termination signals into a flag that callers poll: the handler only stores to a
 * volatile sig_atomic_t, which is async-signal-safe, and nothing here resets it.
 */
#include "platform/core/StopSignal.h"

#include <csignal>
#include <initializer_list>

namespace rl {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int) { stopRequested = 1; }

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

}  // namespace rl
