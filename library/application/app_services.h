#pragma once
// Connects the library's message boxes and tones to the parts that ask for them before this layer
// exists: the close question of the dialogs, the boxes of the record functions and the tone of the
// edit controls. The application object's set-up calls it once at start-up, before the first
// window; calling it again changes nothing. GUI thread.
void InstallAppServices();
