// Key dispatch and focus movement of the keyboard manager.

#include <algorithm>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/control_group.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/gui/window.h"

namespace {

constexpr int kTab = 9, kShiftTab = 0x20009, kEnter = 13;
constexpr int kLeft = 0x10025, kUp = 0x10026, kRight = 0x10027, kDown = 0x10028;
constexpr int kActivate = 1048609, kFocusGained = 1048628, kFocusLost = 1048629;

bool isGroup(const host::ObjectRef& o) {
    return isInstance<ControlGroup>(o);
}

// Accepts both the host's own push buttons and library controls that carry the PushButton role, so
// both kinds are activated by their shortcut and react to the arrow keys.
bool isPushButton(const host::ObjectRef& o) {
    return isHostPushButton(o) || isInstance<role::PushButton>(o);
}

bool canTakeFocus(const host::ObjectRef& o) {
    return windowEnabled(o) && windowVisible(o);
}

}  // namespace

// A group counts as one control: when the focused window sits directly in a ControlGroup, the
// group is answered instead of the member.
host::ObjectRef vkAccelerator::GetCurrentCtrl() {
    host::ObjectRef focus = focusWindow();
    host::ObjectRef parent = hostParent(focus);
    return isGroup(parent) ? parent : focus;
}

host::ObjectRef vkAccelerator::GetFirstTabstop() const {
    return aTabStop.empty() ? host::ObjectRef() : aTabStop.front();
}

host::ObjectRef vkAccelerator::GetLastTabstop() const {
    return aTabStop.empty() ? host::ObjectRef() : aTabStop.back();
}

// Goes round the list: with stops A, B, C, the one after B is C and the one after C is A. A
// control that is no tab stop leads to the first stop, and an empty list gives the control back.
host::ObjectRef vkAccelerator::GetNextTabstop(const host::ObjectRef& oCtrl) const {
    if (!oCtrl)
        return {};
    if (aTabStop.empty())
        return oCtrl;
    auto it = std::find(aTabStop.begin(), aTabStop.end(), oCtrl);
    if (it == aTabStop.end() || it + 1 == aTabStop.end())
        return aTabStop.front();
    return *(it + 1);
}

host::ObjectRef vkAccelerator::GetPreviousTabstop(const host::ObjectRef& oCtrl) const {
    if (!oCtrl)
        return {};
    if (aTabStop.empty())
        return oCtrl;
    auto it = std::find(aTabStop.begin(), aTabStop.end(), oCtrl);
    // An unknown control leads to the first stop here too, not to the last.
    if (it == aTabStop.end())
        return aTabStop.front();
    return it == aTabStop.begin() ? aTabStop.back() : *(it - 1);
}

// Positions count from 1, and current is 0 for a control without a shortcut. A control may hold
// several entries in a row, so its neighbours are the nearest entries of other controls. With
// entries A, A, B, C, asking for B gives previous 2, current 3, next 4; asking for C gives next 1,
// as nothing follows it.
vkAccelerator::Positions vkAccelerator::GetPrevNextPos(host::ObjectRef oCtrl) const {
    if (isDrawingArea(oCtrl))
        oCtrl = GETPARENT(oCtrl);
    int n = int(aShortCutControls.size());
    int current = 0;
    for (int i = 0; i < n; ++i)
        if (aShortCutControls[i].control == oCtrl) {
            current = i + 1;
            break;
        }
    int next = 1;
    // As current counts from 1, using it as a 0-based index starts at the entry just behind the
    // control's first one.
    if (current > 0)
        for (int i = current; i < n; ++i)
            if (aShortCutControls[i].control != oCtrl) {
                next = i + 1;
                break;
            }
    int previous = n;
    for (int i = current - 1; i >= 1; --i)
        if (aShortCutControls[i - 1].control != oCtrl) {
            previous = i;
            break;
        }
    return {previous, current, next};
}

// Looks for the key behind the current control first and then before it, so that pressing a key
// shared by several controls again moves from one to the next. An empty answer means that no
// control takes the key.
host::ObjectRef vkAccelerator::searchShortCut(int nKey, const host::ObjectRef& current) {
    auto candidate = [&](int pos) {
        const ShortCut& s = aShortCutControls[pos - 1];
        return s.key.isNumber() && s.key.number() == nKey && canTakeFocus(s.control);
    };
    Positions p = GetPrevNextPos(current);
    int firstPassed = 0;
    std::vector<host::ObjectRef> activeRidersSeen;
    int n = int(aShortCutControls.size());
    for (;;) {
        int found = 0;
        for (int i = p.next; i <= n && !found; ++i)
            if (candidate(i))
                found = i;
        // With next at 1 the loop above has covered the whole list already; otherwise the entries
        // before the current control are still to be tried.
        if (!found && p.next > 1)
            for (int i = 1; i < p.current && !found; ++i)
                if (candidate(i))
                    found = i;
        if (!found) {
            // The round can leave out the current control's own entries. A focused button must
            // still answer to its own key, so it is looked up separately.
            if (isPushButton(current))
                for (const ShortCut& s : aShortCutControls)
                    if (s.control == current && s.key.isNumber() && s.key.number() == nKey)
                        return current;
            return {};
        }
        host::ObjectRef control = aShortCutControls[found - 1].control;
        // A rider that is not active is a target itself. The active one is passed over, and the
        // search starts again from its position, toward controls listed after it.
        if (auto* rider = dynamic_cast<role::TabRider*>(control.get())) {
            if (!rider->isActiveRider())
                return control;
            // Arriving at the same active rider again would search for ever: take no control then.
            if (std::find(activeRidersSeen.begin(), activeRidersSeen.end(), control) !=
                activeRidersSeen.end())
                return {};
            activeRidersSeen.push_back(control);
            p = GetPrevNextPos(control);
            continue;
        }
        host::ObjectRef parent = GETPARENT(control);
        if (!isHostTabPage(parent))
            return control;
        // A control on a tab page is taken only if it shares its host parent with the current
        // control or stands directly in the drawing area; others are passed over.
        host::ObjectRef own = hostParent(control);
        if (own == hostParent(current) || own == AcceleratorDrawingArea())
            return control;
        // Coming back to the first entry passed over means that the round has brought no
        // acceptable control.
        if (firstPassed == found)
            return {};
        if (firstPassed == 0)
            firstPassed = found;
        int next = 1;
        for (int i = found + 1; i <= n; ++i)
            if (aShortCutControls[i - 1].control != control) {
                next = i;
                break;
            }
        p.next = next;
    }
}

// Offers the key to one taker after another: default button, group, Tab movement, event blocks,
// form keys, shortcuts and finally the arrow keys of a button. The order decides who wins when a
// key is registered more than once. True means that the key is used up.
bool vkAccelerator::AcceleratorKeyboard(int nKeyCode) {
    host::ObjectRef current = GetCurrentCtrl();
    AcceleratorSetLastFocus(current);
    AcceleratorOwnerRegistry();

    if (nKeyCode == kEnter) {
        host::ObjectRef button = AcceleratorDefaultButton();
        // A default button that is gone would swallow Enter with no action: let the key go on.
        if (button && isLive(button)) {
            postEvent(kActivate, {}, {}, button);
            return true;
        }
    }
    // Inside a group a form key is used up without its action being run. The group is handed to
    // ShiftFocus explicitly, since the window with the focus is the member and not the group.
    if (isGroup(current)) {
        for (const auto& row : aFormKeys)
            if (row.first == nKeyCode)
                return true;
        if (nKeyCode == kShiftTab)
            return ShiftFocus(0, current);
        if (nKeyCode == kTab) {
            ShiftFocus(1, current);
            return true;
        }
    }
    if (nKeyCode == kTab)
        return ShiftFocus(1);
    if (nKeyCode == kShiftTab)
        return ShiftFocus(0);

    // With form keys on, Enter in such a control bypasses the event blocks, so that an Enter entry
    // in aFormKeys is reached even if aEventKeys has one too.
    bool enterMovesOn =
        nKeyCode == kEnter && lFormKeys && (isHostSingleLineEntry(current) || isHostSettingControl(current));
    if (!enterMovesOn)
        for (const auto& [key, block] : aEventKeys)
            if (key == nKeyCode) {
                block(nKeyCode, host::Value(), host::Value(AcceleratorParent()));
                return true;
            }
    if (lFormKeys)
        for (const auto& [key, action] : aFormKeys)
            if (key == nKeyCode) {
                // Browses and multi-line entries use up the form key without running its action.
                if (isHostBrowse(current) || isHostMultiLineEntry(current))
                    return true;
                // The action can let the key go on by answering a logical false; an answer of
                // another type counts as handled.
                host::Value result = action();
                return result.isLogical() ? result.logical() : true;
            }
    if (aShortCutControls.empty())
        return false;

    host::ObjectRef taken = searchShortCut(nKeyCode, current);
    if (taken) {
        AcceleratorSetLastFocus(taken);
        VKSETFOCUS(taken);
        // A shortcut presses a button as well as focusing it. The activation is posted, not
        // called, so it is handled from the event queue.
        if (isPushButton(taken)) {
            AcceleratorSetLastFocus(taken);
            postEvent(kActivate, {}, {}, taken);
        } else if (auto page = std::dynamic_pointer_cast<host::Window>(taken); page && isHostTabPage(taken)) {
            page->toFront();
        }
        return true;
    }
    // Arrows act like Tab on a button, but only if shortcuts exist and none of them took the key.
    if (isPushButton(current)) {
        if (nKeyCode == kDown || nKeyCode == kRight)
            return ShiftFocus(1);
        if (nKeyCode == kUp || nKeyCode == kLeft)
            return ShiftFocus(0);
    }
    if (current)
        AcceleratorSetLastFocus(current);
    return false;
}

// ShiftFocus skips a stop for which this answers nothing, and focuses the control answered rather
// than the stop itself.
host::ObjectRef vkAccelerator::AcceleratorEntry(const host::ObjectRef& oStop, bool) {
    return oStop;
}

// Mode 0 goes to the previous stop, 1 to the next, 2 to the first and 3 to the last; a value that
// is no number counts as 1. False means that there are no stops or that the start is not among
// them. True does not promise that the focus moved.
bool vkAccelerator::ShiftFocus(const host::Value& nModeArg, const host::ObjectRef& oCtrl) {
    if (aTabStop.empty())
        return false;
    int mode = nModeArg.isNumber() ? int(nModeArg.number()) : 1;
    if (mode < 0 || mode > 3)
        mode = 1;  // an unknown mode has no target position of its own
    // A group that is the only stop has nowhere else to go, so the move is made among its members;
    // a radio button is selected along with it.
    if (auto* group = dynamic_cast<ControlGroup*>(oCtrl.get()); group && aTabStop.size() <= 1) {
        host::Value item = mode == 0 ? group->previousGroupMember() : group->nextGroupMember();
        if (isHostRadioButton(item.object()))
            group->selectGroupMember(item);
        group->focusGroupMember(item);
        return true;
    }
    host::ObjectRef start = oCtrl ? oCtrl : focusWindow();
    auto it = std::find(aTabStop.begin(), aTabStop.end(), start);
    if (it == aTabStop.end())
        return false;
    int n = int(aTabStop.size());
    int p = int(it - aTabStop.begin()) + 1;
    bool forward = mode == 1 || mode == 2;
    auto eligible = [&](int k) {
        return aTabStop[k - 1] != start && canTakeFocus(aTabStop[k - 1]) &&
               AcceleratorEntry(aTabStop[k - 1], forward);
    };
    int k = 0, step = 1;
    switch (mode) {
        case 1:
            k = p == n ? 1 : p + 1;
            step = 1;
            break;
        case 2:
            k = 1;
            step = 1;
            break;
        case 0:
            k = p == 1 ? n : p - 1;
            step = -1;
            break;
        case 3:
            k = n;
            step = -1;
            break;
    }
    // Walks round until a stop qualifies or the start is reached. With 4 stops, start 3, mode 1
    // and stop 4 disabled, k goes from 4 to 5, wraps to 1 and ends there if stop 1 can take the
    // focus. If none qualifies, the start remains the target.
    for (int visited = 0; visited < n && k != p && !eligible(k); ++visited) {
        k += step;
        if (k > n)
            k = 1;
        if (k < 1)
            k = n;
    }
    host::ObjectRef target = eligible(k) ? AcceleratorEntry(aTabStop[k - 1], forward) : start;
    host::ObjectRef losing = start;
    // The focus is lost by the member that had it, so the event is meant for that member; the
    // group stands in only if it has no current one.
    if (auto* group = dynamic_cast<ControlGroup*>(start.get())) {
        host::Value item = group->currentGroupMember();
        losing = item.isObject() ? item.object() : start;
    }
    AcceleratorSetLastFocus(target);
    // Has to be read before the focus is set, or a move could not be told from a standstill.
    host::ObjectRef before = focusWindow();
    VKSETFOCUS(target);
    host::ObjectRef after = focusWindow();
    clearTypeAhead();
    // The platform queues focus lost and focus gained itself whenever the focus moves; posting them a
    // second time to the same windows would validate the control that loses the focus twice.
    bool moved = after != before;
    // Moving from one plain entry to another posts nothing here. If the focus stayed where it was,
    // both events are posted; if it landed on a window other than the target, the target gets its
    // own focus gained.
    if (!moved || losing != before)
        postEvent(kFocusLost, {}, {}, losing);
    if (!moved || target != after)
        postEvent(kFocusGained, {}, {}, target);
    return true;
}
