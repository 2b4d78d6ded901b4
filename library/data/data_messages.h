#pragma once
// How the record functions and the record navigator tell the user: the confirmation box, the error
// box and the timed status-bar message, behind one replaceable set of callables. By default they
// are the library's confirmation box and the application's status bar; a test installs its own.
//
// GUI thread only.

#include <functional>
#include <string>

#include "library/base/confirm_box.h"
#include "platform/core/value.h"

// The return codes, styles and icons of the confirmation box the data functions use.
namespace data_box = confirm_box;

struct DataMessages {
    // (owner or nothing, text with ";" line breaks, title, style, icon) -> the return code.
    std::function<int(const host::Value& owner, const std::string& text, const std::string& title, int style,
                      int icon)>
        confirm;
    // (text, colour, time, tone flag): a timed status-bar message.
    std::function<void(const host::Value& text, const host::Value& color, const host::Value& time,
                       const host::Value& tone)>
        status;
};

// Installs the callables (an empty one restores its default); answers the set installed before.
DataMessages SetDataMessages(DataMessages messages);

// The confirmation box: answers the return code of the pressed button.
int DataConfirmBox(const host::Value& owner, const std::string& text, const std::string& title, int style,
                   int icon);
// The error box: one OK button and the exclamation icon, no owner. Answers false.
bool DataErrorBox(const std::string& text, const std::string& title = "Error");
// A timed message in the application's status bar with the bar's default time.
void DataStatusMessage(const std::string& text, bool tone);
