#include "library/data/data_messages.h"

#include <vector>

#include "library/application/app_functions.h"
#include "library/base/messages.h"
#include "platform/gui/message_box_window.h"

namespace {

// The buttons of each style, captioned from the message table, with the return code each one gives.
struct StyleButtons {
    int captions;  // the message that holds the caption list
    std::vector<int> codes;
};

StyleButtons buttonsOf(int style) {
    switch (style) {
        case 1:
            return {25, {data_box::kRetry, data_box::kCancel}};
        case data_box::kStyleAbortRetryIgnore:
            return {26, {data_box::kAbort, data_box::kRetry, data_box::kIgnore}};
        case 3:
            return {28, {data_box::kYes, data_box::kNo, data_box::kCancel}};
        case data_box::kStyleYesNo:
            return {27, {data_box::kYes, data_box::kNo}};
        default:
            return {23, {data_box::kOk}};
    }
}

std::vector<std::string> captionsOf(int message) {
    std::vector<std::string> captions;
    host::Value list = GETRESMSG(message);
    if (list.isArray())
        for (const host::Value& caption : *list.array())
            captions.push_back(caption.text());
    return captions;
}

int alertConfirm(const host::Value& owner, const std::string& text, const std::string& title, int style,
                 int) {
    StyleButtons buttons = buttonsOf(style);
    int pressed = host::alertBox(owner.objectAs<host::Window>(), text, captionsOf(buttons.captions), title);
    if (pressed >= 1 && size_t(pressed) <= buttons.codes.size())
        return buttons.codes[size_t(pressed - 1)];
    // A box closed without an answer: cancel, and for the yes/no styles the runtime's "ignore".
    return style == data_box::kStyleYesNo || style == 3 ? data_box::kIgnore : data_box::kCancel;
}

void statusBarMessage(const host::Value& text, const host::Value& color, const host::Value& time,
                      const host::Value& tone) {
    SETSTATUSMESSAGE(text, color, time, tone);
}

DataMessages& installed() {
    static DataMessages messages{alertConfirm, statusBarMessage};
    return messages;
}

}  // namespace

DataMessages SetDataMessages(DataMessages messages) {
    DataMessages previous = installed();
    installed().confirm = messages.confirm ? std::move(messages.confirm) : alertConfirm;
    installed().status = messages.status ? std::move(messages.status) : statusBarMessage;
    return previous;
}

int DataConfirmBox(const host::Value& owner, const std::string& text, const std::string& title, int style,
                   int icon) {
    return installed().confirm(owner, text, title, style, icon);
}

bool DataErrorBox(const std::string& text, const std::string& title) {
    DataConfirmBox({}, text, title, data_box::kStyleOk, data_box::kIconExclamation);
    return false;
}

void DataStatusMessage(const std::string& text, bool tone) {
    installed().status(text, {}, {}, tone);
}
