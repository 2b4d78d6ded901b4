// The single-line entry's events, focus and validation.

#include "library/base/messages.h"
#include "library/base/native_functions.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_window.h"
#include "library/dialogs/vkDialog.h"
#include "platform/core/picture.h"
#include "platform/core/settings.h"
#include "platform/gui/focus.h"

bool vkSLE::controlEvent(int nEvent, const host::Value& mp1, const host::Value&) {
    switch (nEvent) {
        case host::event::kKeyboard:
            lKey = true;
            return true;
        case host::event::kLeftUp:
            placeCursor();
            return true;
        case host::event::kRightUp:
            return false;
        case host::event::kLeftDoubleClick:
            markWord(mp1);
            return false;
        default:
            return true;
    }
}

// A click puts the editor's cursor where the host part put its caret; an untouched empty entry
// starts at its first position whatever was clicked. A click into the blanks that pad the text to
// the field's length puts the cursor just after the text: typed there, a name would begin with
// blanks, or run off the field's end.
void vkSLE::placeCursor() {
    if (!oGet)
        SetData();
    std::array<int, 2> marked = QueryMarked();
    oGet->setPos(marked[0]);
    if (marked[0] != marked[1])
        return;
    if (oGet->buffer().find_first_not_of(' ') == std::string::npos && !lKey) {
        oGet->home();
        setFirstChar(1);
    } else if (oGet->type() == 'N') {
        if (!onAmount(marked[0]))
            numberFromItsStart();
    } else {
        const int clicked = oGet->pos();
        oGet->end();
        if (oGet->pos() > clicked)
            oGet->setPos(clicked);
    }
    setCursorAt(oGet->pos());
}

// A position on the digits of a number's amount: from its first character to its last. The blanks
// left of a right-aligned amount, the place behind its decimals and every place of a zero hold no
// digit to correct.
bool vkSLE::onAmount(int pos) {
    const std::string& buffer = oGet->buffer();
    const std::size_t first = buffer.find_first_not_of(' ');
    if (first == std::string::npos || pos <= int(first) || pos > int(buffer.size()))
        return false;
    host::Value value = oGet->untransform();
    return !(value.isNumber() && value.number() == 0);
}

// Off the amount a number is typed from its start, as after a Tab into it: the caret behind the
// decimals takes no digit, and a digit typed over the zero's decimals would make a cent of it.
void vkSLE::numberFromItsStart() {
    oGet->home();
    setFirstChar(1);
}

void vkSLE::setCursorAt(int pos) {
    if (host::settings::insertMode())
        setMarked(pos, pos);
    else
        setMarked(pos, pos + 1);
}

// The run of blanks or non-blanks under the pointer. The position comes from the host part's own
// hit test, which counts the display's scrolling and margins, and is kept inside the buffer. In a
// number, off its amount, a double click does what a click does: the blanks left of the amount,
// marked and typed over, would take the digits typed into the middle of the old amount.
void vkSLE::markWord(const host::Value& mp1) {
    const std::string& buffer = editor().buffer();
    if (buffer.empty() || !mp1.isArray() || mp1.array()->empty())
        return;
    const int clicked = positionAt((*mp1.array())[0].number());
    if (oGet->type() == 'N' && !onAmount(clicked)) {
        numberFromItsStart();
        setCursorAt(oGet->pos());
        return;
    }
    int pos = std::clamp(clicked, 1, int(buffer.size()));
    setMarked(_GETWORDSTART(buffer, pos), _GETWORDEND(buffer, pos));
}

void vkSLE::focusGained() {
    host::ObjectRef parent = GetParent();
    tellFocused(parent, self());
    // A number gained takes the next amount typed from its start, as one read from the record does:
    // left where the last typing ended, at the end of its integer part, a digit typed went in after
    // the amount as on a calculator, and a corrected price or quantity grew (12 and then 7,25 gave
    // 127,25). A click that gave the focus places the cursor itself, on a digit or off the amount.
    if (oGet && oGet->type() == 'N' && !(host::focusChosenByClick() && hasInputFocus())) {
        numberFromItsStart();
        setCursorAt(oGet->pos());
    }
    if (cPicture.find("@K") != std::string::npos) {
        if (!oGet)
            SetData();
        setMarked(oGet->pos(), oGet->length());
    }
    if (bPreBlock)
        bPreBlock(self());
    PaintFocusFrame(frameColor(1));
}

void vkSLE::focusLost() {
    // A loss handled while the entry holds the focus again was the focus passing through on its
    // way back, as a form moves it while it is made, reads a new record or refuses a save: nobody
    // left the entry, so no message is cleared or shown, and no tone sounds.
    if (hasInputFocus())
        return;
    if (!oGet)
        SetData();
    clearStatusMessage();
    if (oGet->type() == 'N') {
        host::Value value = oGet->untransform(oGet->buffer());
        oGet->setBuffer(host::transform(value, cPicture));
        SetEditBuffer(oGet->buffer());
    }
    Validate(false);
    PaintFocusFrame(frameColor(restingFrame()));
}

bool vkSLE::Validate(bool lAll) {
    InvisibleGet& get = editor();
    bool result = true;
    std::string message;
    host::Value value = get.untransform();
    host::Block post = validate();
    if (get.type() == 'D' && get.badDate()) {
        message = GETRESMSG(19).text();
        result = false;
        if (post)
            post(self(), lAll);
    } else if (lRequired && value.isEmpty()) {
        message = GETRESMSG(20).text();
        result = false;
        if (post)
            post(self(), lAll);
    }
    if (result && post) {
        host::Value answer = post(self(), lAll);
        result = answer.isLogical() && answer.logical();
    }
    if (!result && !message.empty() && !lAll) {
        host::ObjectRef app = GETAPP();
        host::ObjectRef bar;
        if (auto* dialog = dynamic_cast<vkDialog*>(app.get()); dialog && isInstance<AppWindow>(app))
            bar = dialog->Statusbar();
        showControlMessage(message, bar);
    }
    return result;
}
