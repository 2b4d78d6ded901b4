#pragma once
// The confirmation box as the folders below application/ ask it. The box itself (VKCONFIRMBOX) lies
// in application/, which installs it when the library is loaded; without it a question answers 0,
// as a box closed without a choice. GUI thread only.

#include <functional>
#include <string>

#include "platform/core/value.h"

// (owner or nothing, text with ";" line breaks, title, style, icon) -> the answer code (confirm_box::).
using ConfirmBox = std::function<int(const host::Value& oOwner, const std::string& cText,
                                     const std::string& cTitle, int nStyle, int nIcon)>;

// Installs the box; answers the one installed before.
ConfirmBox InstallConfirmBox(ConfirmBox box);
// Asks the installed box.
int askConfirmBox(const host::Value& oOwner, const std::string& cText, const std::string& cTitle, int nStyle,
                  int nIcon);
