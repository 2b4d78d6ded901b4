/*
 * Every box hands its default title, button style and icon to one helper, which sounds the tone if
 * asked and then runs the confirmation box. Only the question makes use of the box's answer; the
 * others drop it.
 */
#include "library/application/message_boxes.h"

#include "library/application/vkConfirmBox.h"
#include "library/base/tones.h"

namespace {

int showBox(const host::Value& cText, const host::Value& cTitle, const host::Value& lBeep, const char* title,
            int style, int icon) {
    if (lBeep.isLogical() && lBeep.logical())
        VKTONE(880);
    // The title is judged by its type alone, so the default stands in only where no text was
    // passed.
    return VKCONFIRMBOX({}, cText, cTitle.isText() ? cTitle : host::Value(title), style, icon);
}

}  // namespace

bool ERRORBOX(const host::Value& cText, const host::Value& cTitle, const host::Value& lBeep) {
    showBox(cText, cTitle, lBeep, "Error", confirm_box::kStyleOk, confirm_box::kIconExclamation);
    // The constant result lets a caller report an error and return failure in one statement.
    return false;
}

void INFOBOX(const host::Value& cText, const host::Value& cTitle, const host::Value& lBeep) {
    showBox(cText, cTitle, lBeep, "Information", confirm_box::kStyleOk, confirm_box::kIconInformation);
}

void WARNINGBOX(const host::Value& cText, const host::Value& cTitle, const host::Value& lBeep) {
    showBox(cText, cTitle, lBeep, "Warning", confirm_box::kStyleOk, confirm_box::kIconExclamation);
}

int QUESTIONBOX(const host::Value& cText, const host::Value& cTitle, const host::Value& lBeep) {
    int answer =
        showBox(cText, cTitle, lBeep, "Confirm", confirm_box::kStyleYesNo, confirm_box::kIconQuestion);
    return answer == confirm_box::kYes ? 1 : 2;
}
