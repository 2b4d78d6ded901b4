#pragma once
// Joins Qt's event loop and the host queue: while the queue is empty, AppEvent on the GUI thread
// shows what changed and runs Qt's loop until something happens, with the host lock released; a
// post, or drawing by another thread, wakes it through the event dispatcher.

namespace host::qt {

// REQUIRES: the Qt application exists; called on the GUI thread.
void joinEventLoops();
void leaveEventLoops();

}  // namespace host::qt
