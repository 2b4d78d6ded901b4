/*
 * Keeps a list of member controls and answers for them as one: data, validation and change
 * questions run over the list, and every member taken in loses its own tab stop. aItem and aHotkey
 * run in parallel, so entry p - 1 of both belongs to the 1-based position p, and code that alters
 * one must alter the other. Addition goes through addOne, which also settles the Alt key that
 * SeekHotkey later looks up. nCurrent is the shared cursor: focus changes, a failed validation and
 * Disable move it, and the key search starts behind it. Members are reached by casting to the
 * small role interfaces, so a member without a given role is passed over or gets a fallback.
 */
#include "library/controls/vkGroup.h"

#include <algorithm>
#include <cmath>

#include "library/base/Null.h"
#include "library/controls/edit_reports.h"
#include "library/controls/vkPushButton.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/focus_frame.h"
#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/cp850.h"
#include "platform/core/swap_setting.h"
#include "platform/gfx/ps.h"
#include "platform/gui/data_binding.h"
#include "platform/gui/focus.h"
#include "platform/gui/static.h"

namespace {

bool isBrowse(const host::ObjectRef& o) {
    return isHostBrowse(o);
}

bool isTreeView(const host::ObjectRef& o) {
    return isA(o, "HostTreeView");
}

// A control whose own caption gives its Alt key.
bool isHotkeyCarrier(const host::ObjectRef& o) {
    // A browse is taken out explicitly, so even one that passes the static test gives no key and,
    // through isLabel, still becomes a member.
    return (isHostStatic(o) || isHostSettingControl(o) || isHostPushButton(o) ||
            isInstance<vkPushButton>(o)) &&
           !isBrowse(o);
}

// A static that is no button: it never becomes a member and hands its key to the next member.
bool isLabel(const host::ObjectRef& o) {
    return isHostStatic(o) && !isInstance<vkPushButton>(o) && !isBrowse(o);
}

host::Window* window(const host::ObjectRef& o) {
    return dynamic_cast<host::Window*>(o.get());
}

host::Value nullObject() {
    return host::Value(std::static_pointer_cast<host::Object>(NULLOBJECT()));
}

int altKeyOf(unsigned char c) {
    // Counts from the code of Alt+A: 'A' (65) gives 327745, and 'c' is raised to 'C' (67) and
    // gives 327747.
    return 327745 + int(host::cp850::toUpper(c)) - 65;
}

}  // namespace

vkGroup::vkGroup(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                 const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkStatic(oParent, oOwner, aPos, aSize, aPP, lVisible) {
    // The box itself is the tab stop, and addOne takes that property from the members.
    tabStop(true);
    lAutoShortcut = true;
    lHidden = false;
}

const host::Class& VKGROUP() {
    static const host::Class kClass("vkGroup", {&VKSTATIC(), &host::dataBindingClass(), &VKTOOLTIP()});
    return kClass;
}

const host::Class& vkGroup::classObject() const {
    return VKGROUP();
}

void vkGroup::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                     const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    // Members may be registered before the box exists. The last of them gets group value 3 in
    // place of the 4 that addOne gave it, but only while its window is not yet created.
    if (!aItem.empty())
        if (auto* last = window(aItem.back()); last && last->status() == 0)
            last->group(3);
    type(host::kStaticGroupBox);
    vkStatic::Create(oParent, oOwner, aPos, aSize, aPP, lVisible);
    // Carries out a Center call that came before creation, when it could only be noted in lCenter.
    if (lCenter)
        Center();
}

// Turns the 0-based index into a 1-based position, which leaves 0 free to mean "not a member".
int vkGroup::positionOf(const host::ObjectRef& o) const {
    auto it = std::find(aItem.begin(), aItem.end(), o);
    return it == aItem.end() ? 0 : int(it - aItem.begin()) + 1;
}

// Must hold before member(pos), which indexes without a check of its own. In a group of three, 1
// to 3 pass, while 0, 4, 2.5, nil and objects are refused.
bool vkGroup::validPos(const host::Value& n) const {
    return n.isNumber() && n.number() >= 1 && n.number() <= double(aItem.size()) &&
           n.number() == std::trunc(n.number());
}

bool vkGroup::memberEnabled(int pos) const {
    return windowEnabled(member(pos));
}

// A label is not stored, but its key stays in nLastHotkey until the next control comes. That
// control takes the key over unless it carries a caption of its own, whose result, even an empty
// one, replaces it. The order in which controls are added therefore decides which member a label's
// key reaches.
void vkGroup::addOne(const host::ObjectRef& control) {
    if (isHotkeyCarrier(control))
        nLastHotkey = GetShortCut(host::Value(control));
    if (isLabel(control))
        return;
    if (auto* w = window(control)) {
        w->group(4);
        w->tabStop(false);
    }
    // Both lists grow together, and the pending key is then cleared so that the following member
    // does not inherit it.
    aHotkey.push_back(nLastHotkey);
    aItem.push_back(control);
    nLastHotkey = 0;
}

void vkGroup::AddItem(const host::Value& xItem) {
    if (xItem.isObject()) {
        host::ObjectRef control = xItem.object();
        // A control that is already a member is not added twice. Its key is read anew if its own
        // caption gives it; a key taken over from a label stays as it is.
        if (int p = positionOf(control)) {
            if (isHotkeyCarrier(control))
                aHotkey[std::size_t(p - 1)] = GetShortCut(xItem);
            return;
        }
        addOne(control);
    } else if (xItem.isArray()) {
        // An array replaces the whole list, so the keys go with the members. Elements that are not
        // objects are skipped.
        aItem.clear();
        aHotkey.clear();
        for (const host::Value& element : *xItem.array())
            if (element.isObject())
                addOne(element.object());
    }
}

// Answers the Alt key as a number, or nil when there is none. This is not a pure query: for a
// control without a mark it may change the caption, see below.
host::Value vkGroup::GetShortCut(const host::Value& xCtrl) {
    host::Value caption;
    if (xCtrl.isText()) {
        caption = xCtrl;
    } else if (xCtrl.isObject()) {
        if (auto* button = dynamic_cast<role::PushButton*>(xCtrl.object().get()))
            caption = host::Value(button->buttonCaption());
        else if (auto text = windowCaption(xCtrl.object()))
            caption = host::Value(*text);
        else
            return {};
    }
    if (!caption.isText() || caption.text().empty())
        return {};
    const std::string& text = caption.text();
    // '&' is searched through the whole text before '~' is tried, so it wins wherever it stands.
    // "Sa&ve" gives the key of 'V'; a mark at the very end has no letter behind it and gives the
    // base code without one.
    for (char mark : {'&', '~'}) {
        std::size_t at = text.find(mark);
        if (at != std::string::npos)
            return at + 1 < text.size() ? altKeyOf(static_cast<unsigned char>(text[at + 1])) : 327745 - 65;
    }
    // With lAutoShortcut on, an unmarked caption gets a mark before its first letter: "Save"
    // becomes "&Save" and answers the key of 'S'. Later calls then find that mark. A plain text
    // has no control to write back to and answers nil.
    if (xCtrl.isObject() && lAutoShortcut) {
        if (auto* button = dynamic_cast<role::PushButton*>(xCtrl.object().get()))
            button->setButtonCaption("&" + text);
        else
            setWindowCaption(xCtrl.object(), "&" + text);
        return altKeyOf(static_cast<unsigned char>(text[0]));
    }
    return {};
}

int vkGroup::SeekHotkey(int nKey) {
    int n = int(aItem.size());
    auto matches = [&](int p) {
        const host::Value& key = aHotkey[std::size_t(p - 1)];
        return key.isNumber() && key.number() == nKey;
    };
    // The search begins behind the current member and wraps round, so members sharing a key are
    // reached in turn. With five members and the third current, the order is 4, 5, 1, 2.
    int start = nCurrent < n ? nCurrent + 1 : 1;
    if (start > 1) {
        for (int p = start; p <= n; ++p)
            if (matches(p) && memberEnabled(p))
                return p;
        start = 1;
    }
    // Stops short of the current member, which is never tested: if it alone has the key, the
    // answer is 0.
    for (int p = start; p <= std::min(nCurrent - 1, n); ++p)
        if (matches(p) && memberEnabled(p))
            return p;
    return 0;
}

int vkGroup::SetCurrent(const host::ObjectRef& oItem) {
    int p = positionOf(oItem);
    // A control that is not a member leaves the current position alone.
    if (p > 0)
        nCurrent = p;
    return p;
}

void vkGroup::SetLastFocusCtrl(const host::ObjectRef& oCtrl) {
    SetCurrent(oCtrl);
    host::ObjectRef parent = GetParent();
    auto self = shared_from_this();
    // The parent is told of the group and not of the member, so the member itself is remembered
    // only here, in nCurrent.
    tellLastFocus(parent, self);
}

void vkGroup::focusMember(int pos) {
    // The position is set before the focus moves, and it is set even if the member is no host
    // window and cannot take the focus.
    nCurrent = pos;
    if (auto w = std::dynamic_pointer_cast<host::Window>(member(pos)))
        host::SetAppFocus(w);
}

void vkGroup::SetFocusTo(const host::Value& xItem) {
    int p = 0;
    if (validPos(xItem))
        p = int(xItem.number());
    else if (xItem.isObject())
        p = positionOf(xItem.object());
    if (p > 0)
        focusMember(p);
}

host::Value vkGroup::SelectItem(const host::Value& xItem, const host::Value&) {
    SetFocusTo(xItem);
    return host::Value(shared_from_this());
}

void vkGroup::SetFocus() {
    if (status() == 1)
        host::SetAppFocus(std::static_pointer_cast<host::Window>(shared_from_this()));
}

host::Value vkGroup::GetCurrentItem() {
    // The check is needed because nCurrent starts at 1 even in an empty group and is not reset
    // when an array replaces the members.
    return validPos(nCurrent) ? host::Value(member(nCurrent)) : nullObject();
}

host::Value vkGroup::GetItem(const host::Value& nItem) {
    if (validPos(nItem))
        return host::Value(member(int(nItem.number())));
    return GetCurrentItem();
}

// A valid position addresses one member, which takes xValue or, if that is nil, reloads itself.
// Anything else reloads every member and ignores xValue. As setControlData passes its value in
// nItem, a value of 2 in a group of three reloads member 2.
host::Value vkGroup::SetData(const host::Value& nItem, const host::Value& xValue) {
    auto setOne = [&](const host::ObjectRef& m, bool withValue) -> host::Value {
        // Tree views and browses are sorted out before the data roles are tried, so one that also
        // has such a role is not given a value. A browse that is a record list is refreshed
        // instead.
        if (isTreeView(m))
            return host::Value(shared_from_this());
        if (isBrowse(m)) {
            if (auto* list = dynamic_cast<RecordList*>(m.get()))
                list->RefreshAll();
            return host::Value(shared_from_this());
        }
        if (auto* control = dynamic_cast<DataControl*>(m.get()))
            return control->setControlData(withValue ? xValue : host::Value());
        if (auto* binding = dynamic_cast<host::DataBinding*>(m.get()))
            return withValue ? binding->setData(xValue) : binding->setData();
        return host::Value(shared_from_this());
    };
    if (validPos(nItem))
        return setOne(member(int(nItem.number())), !xValue.isNil());
    for (const host::ObjectRef& m : aItem)
        setOne(m, false);
    return host::Value(shared_from_this());
}

host::Value vkGroup::getMember(const host::ObjectRef& m) {
    if (isTreeView(m) || isBrowse(m))
        return host::Value(shared_from_this());
    if (auto* control = dynamic_cast<DataControl*>(m.get()))
        return control->getControlData();
    if (auto* binding = dynamic_cast<host::DataBinding*>(m.get()))
        return binding->getData();
    return host::Value(shared_from_this());
}

bool vkGroup::memberUnchanged(const host::ObjectRef& m) {
    // Asked before the change test, because an edit with forced writing has to be written even
    // when it reports no change.
    if (auto* edit = dynamic_cast<vkEdit*>(m.get()); edit && edit->ForceWrite())
        return false;
    if (auto* tracked = dynamic_cast<ChangeTracked*>(m.get()))
        return !tracked->Changed();
    if (auto* binding = dynamic_cast<host::DataBinding*>(m.get()))
        return !binding->changed();
    // A member that cannot tell counts as changed here, so GetData writes it rather than risk
    // losing an edit.
    return false;
}

host::Value vkGroup::GetData(const host::Value& nItem) {
    // A member named by position is written whether it changed or not; the change test applies to
    // the call without a position. Any other argument, such as 9 in a group of three, writes
    // nothing and answers the group.
    if (validPos(nItem))
        return getMember(member(int(nItem.number())));
    // The form writes the group because one of its members changed; a member the user left alone
    // may show its field otherwise than the record holds it (a number beyond a spin field's limits
    // shows as the limit), and written back it would put that over the stored value.
    if (nItem.isNil())
        for (const host::ObjectRef& m : aItem)
            if (!memberUnchanged(m))
                getMember(m);
    return host::Value(shared_from_this());
}

bool vkGroup::Validate(bool lReport) {
    // A group on a tab page in the background is hidden with its page and saved with it all the
    // same: only what the program hid itself is passed over, as the page passes over its controls.
    auto hiddenByProgram = [](const host::ObjectRef& m) {
        auto* query = dynamic_cast<HideQuery*>(m.get());
        return query ? query->IsHidden() : !windowVisible(m);
    };
    // A disabled or hidden group passes without asking its members.
    if (!isEnabled() || IsHidden())
        return true;
    for (std::size_t i = 0; i < aItem.size(); ++i) {
        auto* v = dynamic_cast<Validatable*>(aItem[i].get());
        if (!v || !windowEnabled(aItem[i]) || hiddenByProgram(aItem[i]))
            continue;
        if (!v->Validate(lReport)) {
            // The first member that fails becomes the current one and ends the check, so later
            // members are not asked.
            nCurrent = int(i) + 1;
            return false;
        }
    }
    return true;
}

// The argument is ignored: the members are asked without one, which reads their setting, and the
// first that requires a value decides.
bool vkGroup::SetRequired(std::optional<bool>) {
    for (const host::ObjectRef& m : aItem)
        if (auto* required = dynamic_cast<Requirable*>(m.get()); required && required->SetRequired())
            return true;
    return false;
}

bool vkGroup::Changed() {
    for (const host::ObjectRef& m : aItem) {
        // The binding is asked only where the member does not track changes itself. A member with
        // neither role counts as unchanged here, unlike in memberUnchanged.
        if (auto* tracked = dynamic_cast<ChangeTracked*>(m.get())) {
            if (tracked->Changed())
                return true;
        } else if (auto* binding = dynamic_cast<host::DataBinding*>(m.get())) {
            if (binding->changed())
                return true;
        }
    }
    return false;
}

void vkGroup::Enable(const host::Value& xItem) {
    auto enableOne = [](const host::ObjectRef& m) {
        if (auto* control = dynamic_cast<Switchable*>(m.get()))
            control->enableControl(true);
        else if (auto* w = window(m))
            w->enable();
    };
    // The object need not be a member; Disable likewise switches off a foreign control, but then
    // stops without touching the focus.
    if (xItem.isObject()) {
        enableOne(xItem.object());
    } else if (validPos(xItem)) {
        enableOne(member(int(xItem.number())));
    } else if (xItem.isNil()) {
        for (const host::ObjectRef& m : aItem)
            enableOne(m);
        enable();
    }
}

void vkGroup::Disable(const host::Value& xItem) {
    auto disableOne = [](const host::ObjectRef& m) {
        if (auto* control = dynamic_cast<Switchable*>(m.get()))
            control->enableControl(false);
        else if (auto* w = window(m))
            w->disable();
    };
    // Whether the focus is in the group decides below whether it must move on; read it before
    // anything is disabled.
    host::ObjectRef focus = focusWindow();
    bool focusInside = focus && (focus == shared_from_this() || positionOf(focus) > 0);
    // Stays 0 when the whole group is disabled, which matches no current position in the test
    // further down.
    int position = 0;
    if (xItem.isObject()) {
        disableOne(xItem.object());
        position = positionOf(xItem.object());
        if (position == 0)
            return;
    } else if (validPos(xItem)) {
        position = int(xItem.number());
        disableOne(member(position));
    } else if (xItem.isNil()) {
        for (const host::ObjectRef& m : aItem)
            disableOne(m);
        disable();
    } else {
        return;
    }
    int n = int(aItem.size());
    bool anyEnabled = false;
    for (int p = 1; p <= n; ++p)
        anyEnabled = anyEnabled || memberEnabled(p);
    if (!anyEnabled) {
        // Only a focus that was in the group has to leave it; elsewhere it stays where the user is.
        if (!focusInside)
            return;
        if (auto* manager = dynamic_cast<vkAccelerator*>(GetParent().get()))
            if (host::ObjectRef next = manager->GetNextTabstop(shared_from_this()))
                VKSETFOCUS(next);
        return;
    }
    if (!lBuild || position != nCurrent || !validPos(nCurrent))
        return;
    // Looks for the next enabled member, going round past the end: with four members, 3 current
    // and 4 disabled, it tries 4 and then 1. Coming back to the start ends the loop, and then
    // nothing moves.
    int p = nCurrent;
    do {
        p = p < n ? p + 1 : 1;
    } while (p != nCurrent && !memberEnabled(p));
    if (p != nCurrent) {
        nCurrent = p;
        VKSETFOCUS(member(p));
    }
}

void vkGroup::Hide(const host::Value& lKeepFlag) {
    vkStatic::Hide(lKeepFlag);
    for (const host::ObjectRef& m : aItem)
        hideControl(m, true);
}

void vkGroup::Show() {
    lHidden = false;
    for (const host::ObjectRef& m : aItem) {
        // A member that reports itself hidden stays hidden when the box is shown again.
        if (auto* q = dynamic_cast<HideQuery*>(m.get()); q && q->IsHidden())
            continue;
        showControl(m);
    }
    vkStatic::Show();
}

void vkGroup::PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) {
    auto* w = window(oCtrl);
    if (!w)
        return;
    // Without a presentation space nothing is drawn; one that was obtained must be given back by
    // unlockPS below.
    auto ps = lockPS();
    if (!ps)
        return;
    ps->setLineAttributes({nColor, {}, {}, {}});
    drawFocusFrame(*ps, oCtrl,
                   {w->currentPos().x, w->currentPos().y, w->currentSize().width, w->currentSize().height});
    unlockPS(ps);
}

void vkGroup::Center() {
    // Before creation the wish is only noted, and Create calls this method again.
    if (status() != 1) {
        lCenter = true;
        return;
    }
    host::ObjectRef parent = hostParent(shared_from_this());
    // On a tab page the group is not moved to the middle. It goes to the origin of the drawing
    // area, and that area is cut to the group's size and centred in its place.
    bool page = isInstance<role::TabPage>(parent) || isInstance<role::TabDrawArea>(parent);
    if (page)
        parent = GetParent();
    host::Value parentSize = windowSize(parent);
    if (!parentSize.isArray())
        return;
    setPos({0, 0});
    double pw = (*parentSize.array())[0].number(), ph = (*parentSize.array())[1].number();
    double gw = currentSize().width, gh = currentSize().height;
    // Half the spare room, cut to whole units: a 200 by 101 group in a 400 by 300 parent lands at
    // 100, 99. A group larger than its parent starts at 0 instead of a negative position.
    double x = pw >= gw ? std::trunc((pw - gw) / 2) : 0;
    double y = ph >= gh ? std::trunc((ph - gh) / 2) : 0;
    if (page) {
        auto* tabPage = dynamic_cast<role::TabPage*>(parent.get());
        host::ObjectRef drawing = tabPage ? tabPage->pageArea() : drawingAreaOf(parent);
        setWindowSize(drawing, host::Value::array({gw, gh}), false);
        setWindowPos(drawing, host::Value::array({x, y}), true);
    } else {
        setPos({x, y});
    }
}

bool vkGroup::TabHandle(std::optional<bool> lSwitch) {
    return host::swapSetting(lTabHandle, lSwitch);
}

host::Value vkGroup::XKeyboard(std::optional<host::Value> bBlock) {
    // The previous block is taken before any change, as it is the answer in every case. No
    // argument only reads, a nil value removes the block, and a value that is neither block nor
    // nil leaves it in place.
    host::Value previous = bXKeyboard ? host::Value(bXKeyboard) : host::Value();
    if (bBlock) {
        if (bBlock->isBlock())
            bXKeyboard = bBlock->block();
        else if (bBlock->isNil())
            bXKeyboard = {};
    }
    return previous;
}
