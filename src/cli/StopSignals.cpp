/*
 * Both onStopSignal and requestStop set two lock-free atomics; the rest of the run polls
 * stopRequested and reads stopSignal for the cause.
 */
#include "cli/StopSignals.h"

#include <csignal>

namespace strovane::cli {
namespace {

std::atomic<bool> requested{false};
std::atomic<int> received{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

extern "C" void onStopSignal(int number) {
    received.store(number);
    requested.store(true);
}

} // namespace

void catchStopSignals() {
    // sa_flags stays zero, so SA_RESTART is not set: a blocked write returns EINTR, and the writer
    // can check stopRequested.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

void requestStop(int signal) {
    int none = 0;
    received.compare_exchange_strong(none, signal);
    requested.store(true);
}

const std::atomic<bool>& stopRequested() {
    return requested;
}

int stopSignal() {
    return received.load();
}

} // namespace strovane::cli
