#pragma once
// Ctrl-C, SIGTERM and SIGHUP during an extraction: instead of dying between
// a picture's write and its rename, the run reads no further frame, finishes
// the pictures in hand and ends with a message. (SIGKILL cannot be caught;
// the next --overwrite run removes what it leaves.)

#include <atomic>

namespace strovane::cli {

// From here on those signals only ask the run to stop.
void catchStopSignals();

// Asks the run to stop as that signal would, for a cause that comes as no
// signal (standard output whose reader went away). The first cause stays.
void requestStop(int signal);

// Set once one of them has arrived.
const std::atomic<bool>& stopRequested();
// The signal that arrived, 0 before one did.
int stopSignal();

} // namespace strovane::cli
