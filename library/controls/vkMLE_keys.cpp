// The multi-line entry's keys and events.

#include "library/controls/vkGroup.h"
#include "library/controls/vkMLE.h"
#include "library/dialogs/app_switches.h"
#include "platform/events/key_codes.h"

namespace {

constexpr int kGroupCurrentItem = host::event::kUser + 11;
constexpr int kEditChanged = host::event::kUser + 23;

// Esc, Ctrl+Tab and Ctrl+PgUp to Ctrl+Down belong to the dialog; the entry hands them on itself and
// the host part counts them as used, so the dialog sees each once.
bool isDialogKey(int nKey) {
    namespace key = host::key;
    return nKey == key::kEsc || nKey == key::kCtrlTab ||
           (nKey >= key::kCtrl + key::kPgUp && nKey <= key::kCtrl + key::kDown);
}

}  // namespace

void vkMLE::Keyboard(int nKey) {
    namespace key = host::key;
    host::ObjectRef parent = GetParent();
    SetInsertMode(SETINSERTMODE());
    if (nKey == key::kTab && isInstance<vkGroup>(parent)) {
        postEvent(kGroupCurrentItem, nKey, host::Value(), parent);
        return;
    }
    bool toHost = true;
    if (isDialogKey(nKey)) {
        postEvent(host::event::kKeyboard, nKey, host::Value(), parent);
    } else if (nKey == key::ctrlLetter('U')) {
        Undo();
    } else if (nKey == key::kInsert) {
        SETINSERTMODE(!SETINSERTMODE());
        SetInsertMode(SETINSERTMODE());
    } else if (nKey == key::kDelete) {
        // With a marking, DeleteMarked has done the Delete key's work; the host part would
        // otherwise take the character after the marking as well.
        std::array<int, 2> marked = queryMarked();
        DeleteMarked();
        toHost = marked[0] == marked[1];
    } else if (nKey == key::ctrlLetter('V') || nKey == key::kShift + key::kInsert) {
        if (editable())
            pasteFitting();
        toHost = false;
    } else if (nKey == key::kUnmappedCharacter) {
        // A character the display could not give in code page 850: refused as one the field
        // cannot store.
        if (editable())
            controlTone(880);
        toHost = false;
    } else if (std::optional<std::string> added = insertedBy(nKey);
               added && editable() && (!fits(*added) || !fieldHolds(*added))) {
        // The field could not hold the text, or not its character: the key is refused rather than
        // the text cut on writing or the save refused.
        controlTone(880);
        toHost = false;
    }
    CheckChangeState();
    if (toHost)
        host::Mle::Keyboard(nKey);
    postEvent(kEditChanged, host::Value(), host::Value(), self());
    runKeyboardHook(nKey);
}

bool vkMLE::controlEvent(int nEvent, const host::Value&, const host::Value&) {
    if (nEvent == kEditChanged)
        CheckChangeState();
    // The host part has no context menu of its own; the dialog's opens on the button down.
    return nEvent != host::event::kRightUp;
}
