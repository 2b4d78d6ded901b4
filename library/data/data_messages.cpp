/*
 * Keeps one current pair of callables in a function-local static and sends the box and status
 * calls through it, so a replaced pair takes effect from the next call.
 */
#include "library/data/data_messages.h"

#include "library/dialogs/app_functions.h"
#include "library/dialogs/confirm_question.h"

namespace {

int libraryConfirm(const host::Value& owner, const std::string& text, const std::string& title, int style,
                   int icon) {
    return askConfirmBox(owner, text, title, style, icon);
}

void statusBarMessage(const host::Value& text, const host::Value& color, const host::Value& time,
                      const host::Value& tone) {
    SETSTATUSMESSAGE(text, color, time, tone);
}

// Built on first use, so even a call made during static initialisation finds both defaults in
// place.
DataMessages& installed() {
    static DataMessages messages{libraryConfirm, statusBarMessage};
    return messages;
}

}  // namespace

DataMessages SetDataMessages(DataMessages messages) {
    // Copied before the assignments below overwrite the set, so the caller can pass the result
    // back later to restore it.
    DataMessages previous = installed();
    installed().confirm = messages.confirm ? std::move(messages.confirm) : libraryConfirm;
    installed().status = messages.status ? std::move(messages.status) : statusBarMessage;
    return previous;
}

int DataConfirmBox(const host::Value& owner, const std::string& text, const std::string& title, int style,
                   int icon) {
    return installed().confirm(owner, text, title, style, icon);
}

bool DataErrorBox(const std::string& text, const std::string& title) {
    // The return code is dropped: the answer is false however the box was closed.
    DataConfirmBox({}, text, title, data_box::kStyleOk, data_box::kIconExclamation);
    return false;
}

void DataStatusMessage(const std::string& text, bool tone) {
    installed().status(text, {}, {}, tone);
}
