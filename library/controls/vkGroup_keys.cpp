// The group's keyboard and event handling, the walks over its members and the messages it answers.

#include "library/base/Null.h"
#include "library/controls/edit_reports.h"
#include "library/controls/vkGroup.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"
#include "platform/gui/focus.h"

namespace {

constexpr int kUp = 0x10026, kDown = 0x10028, kPgUp = 0x10021, kPgDn = 0x10022, kEnter = 13, kTab = 9;
constexpr int kCopy = 3, kCut = 24, kPaste = 22;
constexpr int kGroupCurrentItem = 0x800000B, kGroupNextItem = 0x800000C;

// Three closed ranges: the first ends in the letter codes A to Z, the second in the digits 0 to 9,
// the third takes the twelve codes from 0x50070. 0x5005B, one past Z, is refused.
bool isAltHotkey(int key) {
    return (key >= 0x50041 && key <= 0x5005A) || (key >= 0x50030 && key <= 0x50039) ||
           (key >= 0x50070 && key <= 0x5007B);
}

bool formKeysOn(const host::ObjectRef& parent) {
    auto* manager = dynamic_cast<vkAccelerator*>(parent.get());
    return manager && manager->EnableFormKeys();
}

// The default button of the window the group lies in: a dialog's, a data view's or a page's.
host::ObjectRef defaultButtonOf(const host::ObjectRef& parent) {
    ControlHost* host = controlHost(parent);
    return host ? host->defaultButton() : nullptr;
}

host::Value nullObject() {
    return host::Value(std::static_pointer_cast<host::Object>(NULLOBJECT()));
}

// Members in which Tab has a meaning inside the group: it moves on to the next member.
bool keepsTab(const host::ObjectRef& o) {
    return isHostBrowse(o) || isHostMultiLineEntry(o) || isA(o, "HostComboBox") || isA(o, "HostListBox") ||
           isA(o, "HostSpinButton");
}

using A = const host::Args&;

// Built on the first call and kept. Entries for methods without a result use the comma operator to
// run the method and then answer an empty value.
const MessageTable<vkGroup>& groupMessages() {
    static const MessageTable<vkGroup> kTable{
        {"AddItem", [](vkGroup& g, A a) { return g.AddItem(host::arg(a, 0)), host::Value(); }},
        {"GetCurrentItem", [](vkGroup& g, A) { return g.GetCurrentItem(); }},
        {"GetCurrentPos", [](vkGroup& g, A) { return host::Value(g.GetCurrentPos()); }},
        {"GetItem", [](vkGroup& g, A a) { return g.GetItem(host::arg(a, 0)); }},
        {"GetNextItem", [](vkGroup& g, A) { return g.GetNextItem(); }},
        {"GetPrevItem", [](vkGroup& g, A) { return g.GetPrevItem(); }},
        {"GetFirstItem", [](vkGroup& g, A) { return g.GetFirstItem(); }},
        {"GetLastItem", [](vkGroup& g, A) { return g.GetLastItem(); }},
        {"SelectItem", [](vkGroup& g, A a) { return g.SelectItem(host::arg(a, 0), host::arg(a, 1)); }},
        {"SetFocusTo", [](vkGroup& g, A a) { return g.SetFocusTo(host::arg(a, 0)), host::Value(); }},
        {"SetFocus", [](vkGroup& g, A) { return g.SetFocus(), host::Value(); }},
        {"SetCurrent", [](vkGroup& g, A a) { return host::Value(g.SetCurrent(host::arg(a, 0).object())); }},
        {"SetLastFocusCtrl",
         [](vkGroup& g, A a) { return g.SetLastFocusCtrl(host::arg(a, 0).object()), host::Value(); }},
        {"SetChangeState", [](vkGroup& g, A a) { return g.SetChangeState(a), host::Value(); }},
        {"SetData", [](vkGroup& g, A a) { return g.SetData(host::arg(a, 0), host::arg(a, 1)); }},
        {"GetData", [](vkGroup& g, A a) { return g.GetData(host::arg(a, 0)); }},
        {"Changed", [](vkGroup& g, A) { return host::Value(g.Changed()); }},
        {"Validate",
         [](vkGroup& g, A a) {
             host::Value flag = host::arg(a, 0);
             return host::Value(g.Validate(flag.isLogical() && flag.logical()));
         }},
        {"Enable", [](vkGroup& g, A a) { return g.Enable(host::arg(a, 0)), host::Value(); }},
        {"Disable", [](vkGroup& g, A a) { return g.Disable(host::arg(a, 0)), host::Value(); }},
        {"Show", [](vkGroup& g, A) { return g.Show(), host::Value(); }},
        {"Hide", [](vkGroup& g, A a) { return g.Hide(host::arg(a, 0)), host::Value(); }},
        {"IsHidden", [](vkGroup& g, A) { return host::Value(g.IsHidden()); }},
        {"Center", [](vkGroup& g, A) { return g.Center(), host::Value(); }},
        {"Keyboard",
         [](vkGroup& g, A a) { return g.Keyboard(int(host::arg(a, 0).number())), host::Value(); }},
    };
    return kTable;
}

}  // namespace

bool vkGroup::hasMessage(std::string_view name) const {
    return groupMessages().find(name) != nullptr;
}

// A name outside the table is answered with an empty value; there is no fallback to the base class
// here.
host::Value vkGroup::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = groupMessages().find(name);
    return method ? (*method)(*this, args) : host::Value();
}

// A branch either ends the key with a return or lets it run on to the base class and the
// bXKeyboard hook. Arrows, Enter, a matched hotkey and a Tab that steps end here; the clipboard
// keys, Page Up, Page Down and a hotkey without a match run on.
void vkGroup::Keyboard(int key) {
    host::ObjectRef parent = GetParent();
    // With radioOnly set, a step selects just radio buttons and merely focuses other members; Tab
    // passes false, so the member it reaches is selected whatever its kind.
    auto stepTo = [&](const host::Value& m, bool radioOnly) {
        if (!radioOnly || isHostRadioButton(m.object()))
            SelectItem(m);
        SetFocusTo(m);
    };
    if (isAltHotkey(key)) {
        if (int p = SeekHotkey(key); p > 0) {
            nCurrent = p;
            SetFocusTo(p);
            return;
        }
    }
    if (key == kUp || key == kDown) {
        stepTo(key == kUp ? GetPrevItem() : GetNextItem(), true);
        return;
    }
    if (key == kCopy || key == kCut || key == kPaste) {
        // nCurrent may lie outside the member list, so it is checked before member() is asked; a
        // member that is no MarkedText gives a null pointer and is passed over.
        if (auto* text = validPos(nCurrent) ? dynamic_cast<MarkedText*>(member(nCurrent).get()) : nullptr)
            key == kCopy ? text->CopyMarked() : key == kCut ? text->CutMarked() : text->PasteMarked();
    } else if ((key == kPgDn || key == kPgUp) && formKeysOn(parent)) {
        stepTo(key == kPgDn ? GetLastItem() : GetFirstItem(), true);
    } else if (key == kEnter) {
        // A default button wins over form-key stepping and is activated by a posted event. With
        // neither a button nor form keys, Enter ends here without effect.
        if (host::ObjectRef button = defaultButtonOf(parent))
            postEvent(host::event::kActivate, {}, {}, button);
        else if (formKeysOn(parent))
            stepTo(GetNextItem(), true);
        return;
    } else if (key == kTab) {
        host::Value current = GetCurrentItem();
        if (keepsTab(current.object())) {
            stepTo(GetNextItem(), false);
            return;
        }
    }
    vkStatic::Keyboard(key);
    if (bXKeyboard)
        bXKeyboard(host::Value(key), host::Value(), host::Value(shared_from_this()));
}

void vkGroup::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    // Holds a reference to the group for the whole event, since a handler called below may release
    // the last other one.
    auto keep = shared_from_this();
    host::ObjectRef parent = GetParent();
    switch (code) {
        case host::event::kKeyboard:
            // The hook moves from the slot to bXKeyboard, from where Keyboard runs it. With the
            // slot emptied, later key events leave bXKeyboard as it is until a new block is set.
            if (host::Block b = slot(host::Slot::keyboard)) {
                bXKeyboard = b;
                setSlot(host::Slot::keyboard, {});
            }
            break;
        case host::event::kSelection:
            if (Selected)
                Selected(mp1, mp2);
            break;
        case kGroupCurrentItem:
            SetFocusTo(SelectItem(GetCurrentItem()));
            return;
        case kGroupNextItem:
            SetFocusTo(SelectItem(GetNextItem()));
            return;
        case host::event::kRightDown: {
            // Posted once, here: the static's own right-button handling would post it a second time.
            if (mp1.isArray() && mp1.array()->size() >= 2) {
                (*mp1.array())[0] = (*mp1.array())[0].number() + currentPos().x;
                (*mp1.array())[1] = (*mp1.array())[1].number() + currentPos().y;
            }
            // The group's position has been added to the click by now: 5,7 in a group at 100,40
            // goes out as 105,47. A parent with neither a client area nor a drawing area gets it
            // directly.
            host::ObjectRef target = parent;
            if (auto* dialog = dynamic_cast<vkDialog*>(parent.get()))
                target = dialog->ClientArea();
            else if (host::ObjectRef area = drawingAreaOf(parent))
                target = area;
            postEvent(host::event::kRightDown, mp1, {}, target);
            return;
        }
        case host::event::kFocusGained: {
            // Told before the position check, so the report goes out even when the group has no
            // valid current member.
            tellLastFocus(parent, keep);
            if (!validPos(nCurrent))
                return;
            int n = int(aItem.size());
            int p = nCurrent;
            // Looks for the first enabled member from nCurrent on, wrapping after the last. With
            // four members, current 3, and 3 and 4 disabled, p goes 3, 4, 1. Coming back to
            // nCurrent ends the loop, which would otherwise not stop when all members are
            // disabled.
            while (!memberEnabled(p)) {
                p = p < n ? p + 1 : 1;
                if (p == nCurrent)
                    break;
            }
            nCurrent = p;
            if (auto w = std::dynamic_pointer_cast<host::Window>(member(p)))
                host::SetAppFocus(w);
            break;
        }
        default:
            break;
    }
    vkStatic::handleEvent(code, mp1, mp2);
}

void vkGroup::SetChangeState(const host::Args& args) {
    tellChangeState(GetParent(), host::arg(args, 0), host::arg(args, 1), host::arg(args, 2));
}

// The walks visit each position at most once, so a current position beyond a shortened member list
// cannot make them run for ever; they then answer the null object.
host::Value vkGroup::GetPrevItem() {
    int n = int(aItem.size());
    if (n == 0)
        return nullObject();
    // Position 1 steps back to the last one. In a group of one, p equals nCurrent at once and the
    // loop below is skipped.
    int p = nCurrent > 1 ? nCurrent - 1 : n;
    for (int visited = 0; p != nCurrent; ++visited) {
        // If nCurrent is 0, p cannot meet it: with three members p runs 3, 2, 1 and the fourth
        // round gives up here.
        if (visited >= n)
            return nullObject();
        if (p >= 1 && p <= n && memberEnabled(p))
            break;
        p = p > 1 ? p - 1 : n;
    }
    // When the other members are all disabled the walk comes round to nCurrent, and the current
    // member is answered without asking whether it is enabled.
    return p >= 1 && p <= n ? host::Value(member(p)) : nullObject();
}

host::Value vkGroup::GetNextItem() {
    int n = int(aItem.size());
    if (n == 0)
        return nullObject();
    // A current position at or past the end starts again at 1, so 5 in a list of three tries 1, 2
    // and 3.
    int p = nCurrent < n ? nCurrent + 1 : 1;
    for (int visited = 0; p != nCurrent; ++visited) {
        if (visited >= n)
            return nullObject();
        if (p >= 1 && p <= n && memberEnabled(p))
            break;
        p = p < n ? p + 1 : 1;
    }
    return p >= 1 && p <= n ? host::Value(member(p)) : nullObject();
}

int vkGroup::GetFirstItemPos() {
    int n = int(aItem.size());
    if (n == 0)
        return 0;
    // The last position is left out of the search and answered unchecked: with three members, 1
    // and 2 disabled, the answer is 3 whatever its state. So 0 stands for an empty group alone.
    for (int p = 1; p < n; ++p)
        if (memberEnabled(p))
            return p;
    return n;
}

int vkGroup::GetLastItemPos() {
    int n = int(aItem.size());
    if (n == 0)
        return 0;
    // Mirrors GetFirstItemPos: the search ends at 2, and position 1 is answered unchecked.
    for (int p = n; p >= 2; --p)
        if (memberEnabled(p))
            return p;
    return 1;
}

host::Value vkGroup::GetFirstItem() {
    int p = GetFirstItemPos();
    return p ? host::Value(member(p)) : nullObject();
}

host::Value vkGroup::GetLastItem() {
    int p = GetLastItemPos();
    return p ? host::Value(member(p)) : nullObject();
}

// Steps back from x, a member or a position, and takes the neighbour whether it is enabled or not.
host::Value vkGroup::GetPrevItemEx(const host::Value& x) {
    int n = int(aItem.size());
    if (n == 0)
        return nullObject();
    host::Value at = x;
    if (x.isObject())
        if (int p = positionOf(x.object()))
            at = p;
    // An x that gives no valid position falls back to nCurrent, which may lie past the end: 5 in a
    // list of three gives p = 4, and the test below turns that into the null object.
    int from = validPos(at) ? int(at.number()) : nCurrent;
    int p = from > 1 ? from - 1 : n;
    return p <= n ? host::Value(member(p)) : nullObject();
}

host::Value vkGroup::GetNextItemEx(const host::Value& x) {
    int n = int(aItem.size());
    if (n == 0)
        return nullObject();
    host::Value at = x;
    if (x.isObject())
        if (int p = positionOf(x.object()))
            at = p;
    int from = validPos(at) ? int(at.number()) : nCurrent;
    // A start at or past the last position wraps to 1, so no upper range check is needed as in
    // GetPrevItemEx.
    return host::Value(member(from < n ? from + 1 : 1));
}
