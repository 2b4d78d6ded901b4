#pragma once
// The library's message boxes and tones where the dialogs, record functions and edit controls ask
// for them: the close question of the dialogs, the boxes of the record functions and the tone of the
// edit controls. The confirmation box and the bars of every dialog reach the folders below through
// hooks this folder installs when the library is loaded, so they are in place from the start. This
// puts the boxes and the tone back after a test replaced some. GUI thread.
void InstallAppServices();
