#pragma once
// The signals that ask a program to end (SIGTERM from a shutdown or kill, SIGHUP when its session
// goes), turned from asynchronous signals into ordinary calls: the handler only writes the
// signal's number into a pipe, and a thread of its own reads it and calls back there. The callback
// runs on that thread, never in the handler and never on the GUI thread: it hands the request on
// (to the event queue, say) and returns. Programs started later get the default handling back, as
// every caught signal is reset at a program's start.

#include <functional>

namespace host {

// Catches SIGTERM and SIGHUP from now on and calls `onSignal` with the signal's number for each one
// that arrives. A second call replaces the callback; an empty callback lets the signals pass
// unnoticed (they no longer end the process).
void watchEndSignals(std::function<void(int signal)> onSignal);

}  // namespace host
