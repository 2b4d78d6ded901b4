#pragma once
// The end of the program when the system asks for it (SIGTERM at a shutdown or from kill, SIGHUP
// when the session goes): as "Ende" ends it when nothing is to be asked. Every window goes without
// its questions, so unsaved edits stay unsaved, and every table is closed cleanly before the
// process ends, whatever window or box was open at the time.

namespace vorovoz {

// From now on; the request reaches the GUI thread through the event queue and is carried out by
// the loop that fetches it.
void endOnSignals();

}  // namespace vorovoz
