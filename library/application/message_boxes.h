#pragma once
// The standard message boxes of the library and the program.
// The boxes are front ends of the confirmation box (VKCONFIRMBOX) and run its modal loop on the
// calling thread: GUI thread only, host lock held.

#include "platform/core/value.h"

// Each box: a title that is not a text takes the box's default ("Error", "Information", "Warning",
// "Confirm"); a beep flag that is true sounds VKTONE(880) first, anything else counts as false.
// The text goes to the box unchanged (";" breaks lines).
// One OK button, the exclamation icon. Answers false.
bool ERRORBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});
// One OK button, the information icon.
void INFOBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});
// One OK button, the exclamation icon.
void WARNINGBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});
// Yes and No, the question icon. Answers 1 for Yes, 2 for No or a box closed otherwise.
int QUESTIONBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});
