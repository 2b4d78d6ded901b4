#pragma once
// The three start-up hooks, run once each in this order before anything else of the program:
// the database engine, the main window, and the main procedure with the main event loop.
// GUI thread, host lock held.

namespace vorovoz {

// Date format by the century setting; loads the table and index engines and builds DBFNTX from
// them. A failure shows the host's alert box and start-up goes on.
void DBESYS();
// The multiple-document main window: 0.9 of the desktop, centred, title, icon, the close question,
// the splash picture, menu and tool bar, the status bar with "TextMsg", "ProgressBar" and a clock,
// maximised when the settings say so; shown.
void APPSYS();
// Settings, message beep, tooltips, language, run-time settings, the data directory as default
// path, missing tables and indexes; then the main event loop until the application ends.
void MAIN();

}  // namespace vorovoz
