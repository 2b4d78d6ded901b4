#pragma once
// The library's message boxes and tones where the dialogs, record functions and edit controls ask
// for them: the close question of the dialogs, the boxes of the record functions and the tone of the
// edit controls. They are in place from the start; this puts all of them back after a test replaced
// some. GUI thread.
void InstallAppServices();
