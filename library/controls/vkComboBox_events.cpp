#include <algorithm>

#include "library/controls/vkComboBox.h"
#include "platform/core/text.h"
#include "platform/events/key_codes.h"

namespace {

namespace key = host::key;

// Keys a combo box without a free entry field leaves to its dialog alone: the host part and the
// keyboard hook never see them.
bool isParentOnlyKey(int nKey) {
    if (nKey >= 1 && nKey <= 26)
        return nKey != key::kTab;
    if (nKey == key::kEsc)
        return true;
    auto within = [nKey](int first, int last) { return nKey >= first && nKey <= last; };
    return within(key::alt('A'), key::alt('Z')) || within(key::alt('0'), key::alt('9')) ||
           within(key::altKey(key::f(1)), key::altKey(key::f(12))) ||
           within(key::ctrl(key::kVirtual + '0'), key::ctrl(key::kVirtual + '9')) ||
           within(key::ctrl(key::f(1)), key::ctrl(key::f(12)));
}

}  // namespace

// Esc and Enter close an open drop-down list, as the user sees it, before they reach the dialog
// (where Esc would close the whole window).
bool vkComboBox::closesOpenList(int nKey) {
    return (nKey == key::kEsc || nKey == key::kEnter) && type() != host::kComboSimple && isListOpen();
}

void vkComboBox::Keyboard(int nKey) {
    if (type() == host::kComboDropDown) {
        if ((nKey >= 32 && nKey <= 255) || nKey == key::kBackspace || nKey == key::kDelete)
            reportComboChange();
    } else if (isParentOnlyKey(nKey) && !closesOpenList(nKey)) {
        if (host::Window* parent = asWindow(GetParent()))
            parent->Keyboard(nKey);
        return;
    }
    host::ComboBox::Keyboard(nKey);
    if (type() == host::kComboDropDown)
        dropStaleMark();
    runKeyboardHook(nKey);
}

// Text typed into the free entry field is the value once it no longer reads as the marked row:
// the row's marking goes, so that Changed sees the edit and GetData returns the typed text.
void vkComboBox::dropStaleMark() {
    int row = GetSelected();
    if (row < 1 || row > rowCount())
        return;
    if (host::text::trimRight(entryText()) != host::text::trimRight(aDisplay[std::size_t(row - 1)]))
        list()->setData(row, false);
}

bool vkComboBox::controlEvent(int nEvent, const host::Value&, const host::Value&) {
    if (nEvent == host::event::kItemMarked) {
        reportComboChange();
        // The marked row itself: a text that begins another row's text would name that row.
        nListPos = GetSelected();
    }
    return true;
}

// The box answers the registries through Changed: only the dialog's change state moves.
void vkComboBox::reportComboChange() {
    if (lNotify)
        tellChanged(GetParent(), self());
}

bool vkComboBox::hasMessageExtra(std::string_view name) const {
    static const char* const kNames[] = {
        "ADDITEM",         "DELITEM",        "INSITEM",      "SETITEM",     "CLEAR",
        "GETITEM",         "GETITEMDATA",    "SELECTITEM",   "GETSELECTED", "GETSELECTEDSTRING",
        "GETSELECTEDDATA", "GETSELECTEDPOS", "TRANSFERTYPE", "CHANGED"};
    std::string upper = host::cp850::upper(name);
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return upper == n; });
}

host::Value vkComboBox::messageExtra(std::string_view name, const host::Args& args) {
    std::string upper = host::cp850::upper(name);
    host::Value a0 = host::arg(args, 0), a1 = host::arg(args, 1);
    host::Value me(self());
    if (upper == "ADDITEM")
        AddItem(a0);
    else if (upper == "DELITEM")
        DelItem(a0);
    else if (upper == "INSITEM")
        return InsItem(a0, a1) ? me : host::Value(0);
    else if (upper == "SETITEM")
        return SetItem(a0, a1) ? me : host::Value(0);
    else if (upper == "CLEAR")
        Clear();
    else if (upper == "GETITEM")
        return GetItem(a0);
    else if (upper == "GETITEMDATA")
        return GetItemData(a0);
    else if (upper == "SELECTITEM")
        SelectItem(a0);
    else if (upper == "GETSELECTED")
        return GetSelected();
    else if (upper == "GETSELECTEDSTRING")
        return GetSelectedString();
    else if (upper == "GETSELECTEDDATA")
        return GetSelectedData();
    else if (upper == "GETSELECTEDPOS")
        return GetSelectedPos();
    else if (upper == "TRANSFERTYPE")
        return TransferType(a0);
    else if (upper == "CHANGED")
        return Changed();
    return me;
}
