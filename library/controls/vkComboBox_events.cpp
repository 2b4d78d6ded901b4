#include <algorithm>

#include "library/controls/vkComboBox.h"
#include "platform/core/text.h"
#include "platform/events/key_codes.h"

namespace {

namespace key = host::key;

// Keys a combo box without a free entry field leaves to its dialog alone: the host part and the
// keyboard hook never see them.
bool isParentOnlyKey(int nKey) {
    if (nKey == key::kEsc)
        return true;
    auto within = [nKey](int first, int last) { return nKey >= first && nKey <= last; };
    return within(key::alt('A'), key::alt('Z')) || within(key::alt('0'), key::alt('9')) ||
           within(key::altKey(key::f(1)), key::altKey(key::f(12)));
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
            tellParentOfChange();
    } else if ((isDialogCtrlKey(nKey) || isParentOnlyKey(nKey)) && !closesOpenList(nKey)) {
        handKeyToParent(nKey);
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
        tellParentOfChange();
        // The marked row itself: a text that begins another row's text would name that row.
        nListPos = GetSelected();
    }
    return true;
}

namespace {

const MessageTable<vkComboBox>& comboMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkComboBox;
    auto done = [](T& c) { return host::Value(c.shared_from_this()); };
    static const MessageTable<vkComboBox> kTable{
        {"AddItem",
         [=](T& c, A a) {
             c.AddItem(arg(a, 0));
             return done(c);
         }},
        {"DelItem",
         [=](T& c, A a) {
             c.DelItem(arg(a, 0));
             return done(c);
         }},
        {"InsItem", [=](T& c, A a) { return c.InsItem(arg(a, 0), arg(a, 1)) ? done(c) : host::Value(0); }},
        {"SetItem", [=](T& c, A a) { return c.SetItem(arg(a, 0), arg(a, 1)) ? done(c) : host::Value(0); }},
        {"Clear",
         [=](T& c, A) {
             c.Clear();
             return done(c);
         }},
        {"GetItem", [](T& c, A a) { return host::Value(c.GetItem(arg(a, 0))); }},
        {"GetItemData", [](T& c, A a) { return c.GetItemData(arg(a, 0)); }},
        {"SelectItem",
         [=](T& c, A a) {
             c.SelectItem(arg(a, 0));
             return done(c);
         }},
        {"GetSelected", [](T& c, A) { return host::Value(c.GetSelected()); }},
        {"GetSelectedString", [](T& c, A) { return c.GetSelectedString(); }},
        {"GetSelectedData", [](T& c, A) { return c.GetSelectedData(); }},
        {"GetSelectedPos", [](T& c, A) { return host::Value(c.GetSelectedPos()); }},
        {"TransferType", [](T& c, A a) { return host::Value(c.TransferType(arg(a, 0))); }},
        {"Changed", [](T& c, A) { return host::Value(c.Changed()); }},
    };
    return kTable;
}

}  // namespace

bool vkComboBox::hasMessage(std::string_view name) const {
    return comboMessages().find(name) || EntryControl::hasMessage(name);
}

host::Value vkComboBox::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = comboMessages().find(name))
        return (*method)(*this, args);
    return EntryControl::sendMessage(name, args);
}
