/*
 * Collects Alt shortcuts and the tab-stop order from a window's controls. InitShortCuts walks the
 * host children and hands the eligible ones to AddShortCut, which asks GetCtrlShortCut for a key;
 * that reads the caption through GetShortCut, which may write a mark into it. The order of the
 * walk matters: a text label leaves its key in nLastHotkey, and the control added next takes it if
 * it has no key of its own. Configure and ChangeShortCut do nothing until AcceleratorCreate has
 * set the status to 1.
 */
#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/control_group.h"
#include "library/dialogs/window_roles.h"

#include <algorithm>

#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/vkParent.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/cp850.h"
#include "platform/core/swap_setting.h"
#include "platform/gui/toggle_button.h"

namespace {

constexpr int kUp = 0x10026, kDown = 0x10028, kPgDn = 0x10022, kPgUp = 0x10021, kEnter = 13;

bool isGroup(const host::ObjectRef& o) {
    return isInstance<ControlGroup>(o);
}

// Alt plus the upper-cased character, for any character: a non-letter gives a code no key may make.
int altKeyOf(unsigned char c) {
    // 'A' (65) gives 327745; 'c' is raised to 'C' (67) and gives 327747.
    return 327745 + int(host::cp850::toUpper(c)) - 65;
}

// The caption of a library button (with its mark), else the host caption.
host::Value buttonCaption(const host::ObjectRef& o) {
    if (auto* button = dynamic_cast<role::PushButton*>(o.get()))
        return host::Value(button->buttonCaption());
    return host::Value(windowCaption(o).value_or(""));
}

}  // namespace

vkAccelerator::vkAccelerator() {
    aFormKeys = {{kUp, [this] { return host::Value(ShiftFocus(0)); }},
                 {kDown, [this] { return host::Value(ShiftFocus(1)); }},
                 {kPgDn, [this] { return host::Value(ShiftFocus(3)); }},
                 {kPgUp, [this] { return host::Value(ShiftFocus(2)); }},
                 {kEnter, [this] { return host::Value(ShiftFocus(1)); }}};
}

host::ObjectRef vkAccelerator::AcceleratorParent() {
    // A cross-cast, since the mix-in does not derive from host::Object itself; without that base
    // the answer is an empty reference.
    auto* object = dynamic_cast<host::Object*>(this);
    return object ? object->shared_from_this() : host::ObjectRef();
}

host::ObjectRef vkAccelerator::AcceleratorDrawingArea() {
    return {};
}

host::ObjectRef vkAccelerator::AcceleratorArea() {
    host::ObjectRef area = AcceleratorDrawingArea();
    return area ? area : AcceleratorParent();
}

void vkAccelerator::AcceleratorCreate() {
    host::ObjectRef owner = AcceleratorParent();
    // A dialog or data view registers its controls itself; walking the children here too would add
    // second entries for them.
    if (!isInstance<vkDialog>(owner) && !isInstance<role::DataView>(owner))
        InitShortCuts();
    nStatus = 1;
}

void vkAccelerator::AcceleratorDestroy() {
    aEventKeys.clear();
    Reset();
}

void vkAccelerator::Configure() {
    if (nStatus != 1)
        return;
    aTabStop.clear();
    aShortCutControls.clear();
    InitShortCuts();
}

void vkAccelerator::Reset() {
    aTabStop.clear();
    aShortCutControls.clear();
    nLastHotkey = 0;
}

bool vkAccelerator::EnableAccelerator(std::optional<bool> lOn) {
    return host::swapSetting(lAccelerator, lOn);
}

bool vkAccelerator::AutoAccelerator(std::optional<bool> lOn) {
    return host::swapSetting(lAuto, lOn);
}

bool vkAccelerator::EnableFormKeys(std::optional<bool> lOn) {
    return host::swapSetting(lFormKeys, lOn);
}

void vkAccelerator::AddEventKey(int nKey, const host::Block& bBlock) {
    for (auto& [key, block] : aEventKeys)
        if (key == nKey) {
            block = bBlock;
            return;
        }
    aEventKeys.emplace_back(nKey, bBlock);
}

void vkAccelerator::AddAccelerator(const host::Value& nKey, const host::ObjectRef& oCtrl) {
    if (lAccelerator)
        AddShortCut(nKey, oCtrl);
}

void vkAccelerator::joinTabStops(const host::ObjectRef& oCtrl) {
    if (windowTabStop(oCtrl) && std::find(aTabStop.begin(), aTabStop.end(), oCtrl) == aTabStop.end())
        aTabStop.push_back(oCtrl);
}

void vkAccelerator::AddShortCut(const host::Value& nKey, const host::ObjectRef& oCtrl) {
    if (!isLive(oCtrl))
        return;
    host::Value key = nKey;
    if (!key.isNumber()) {
        // The control's own switch is asked first: a control with automatic shortcuts off must keep
        // its caption as it is.
        auto* stat = dynamic_cast<vkStatic*>(oCtrl.get());
        key = stat && !stat->AutoAccelerator() ? host::Value() : GetCtrlShortCut(oCtrl);
    }
    bool keyZero = key.isNumber() && key.number() == 0;
    // No key of its own and no label waiting: the control may join the tab order but gets no table
    // entry.
    if (keyZero && nLastHotkey == host::Value(0)) {
        joinTabStops(oCtrl);
        return;
    }
    // A label gets no entry; its key waits for the control added next. With "&Name", 'N' (78)
    // gives 327758, and a following control whose own key is 0 is stored with 327758.
    if (isHostStatic(oCtrl) && !isInstance<role::PushButton>(oCtrl) && !isGroup(oCtrl)) {
        nLastHotkey = key;
        return;
    }
    if (keyZero)
        key = nLastHotkey;
    auto first = std::find_if(aShortCutControls.begin(), aShortCutControls.end(),
                              [&](const ShortCut& s) { return s.control == oCtrl; });
    // A further key for a listed control goes right behind its first entry, so the first stays the
    // one ChangeShortCut renews.
    if (first != aShortCutControls.end()) {
        aShortCutControls.insert(first + 1, ShortCut{key, oCtrl});
    } else {
        aShortCutControls.push_back(ShortCut{key, oCtrl});
        joinTabStops(oCtrl);
    }
    // Cleared even when the control had its own key, so a label's key cannot drift to a later
    // control.
    nLastHotkey = 0;
}

void vkAccelerator::InitShortCuts(const host::ObjectRef& oParent) {
    host::ObjectRef start = oParent ? oParent : AcceleratorArea();
    std::vector<host::ObjectRef> children = hostChildren(start);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const host::ObjectRef& child = children[i];
        if (!child || windowStatus(child) == 0)
            continue;
        if (!hostChildren(child).empty()) {
            // The group is added before its members are walked, so it takes the key of the label
            // in front of it.
            if (isGroup(child))
                AddShortCut({}, child);
            InitShortCuts(child);
        }
        if (isInstance<role::TabControl>(child) || isInstance<role::TabDrawArea>(child) ||
            isInstance<role::TabPage>(child) || isGroup(hostParent(child)))
            continue;
        // The last label has no sibling after it to take its key, and with lAuto on, collecting it
        // could write a mark into its caption for nothing.
        if (staticType(child) == 1 && i + 1 == children.size() && lAuto)
            continue;
        if (!isGroup(child))
            AddShortCut({}, child);
    }
}

void vkAccelerator::ChangeShortCut(const host::ObjectRef& oCtrl, const host::Value& cCaption,
                                   const host::Value& lMarked) {
    if (!oCtrl || nStatus != 1)
        return;
    // A caption given as text is only read; otherwise the control's own caption is read and may
    // get an automatic mark. Without a key, nil is stored.
    host::Value key =
        cCaption.isText() ? GetShortCut(cCaption, lMarked) : GetShortCut(host::Value(oCtrl), lMarked);
    auto first = std::find_if(aShortCutControls.begin(), aShortCutControls.end(),
                              [&](const ShortCut& s) { return s.control == oCtrl; });
    if (first != aShortCutControls.end())
        first->key = key;
    else
        aShortCutControls.push_back(ShortCut{key, oCtrl});
}

host::Value vkAccelerator::GetShortCut(const host::Value& xSource, const host::Value& lAutoArg,
                                       const host::Value& cCaption) {
    std::string text;
    host::ObjectRef control = xSource.isObject() ? xSource.object() : host::ObjectRef();
    if (xSource.isText()) {
        text = xSource.text();
    } else if (control) {
        std::optional<std::string> own = windowCaption(control);
        if (!own && !cCaption.isText())
            return {};
        text = cCaption.isText() ? cCaption.text() : *own;
    }
    bool autoArg = lAutoArg.isLogical() ? lAutoArg.logical() : true;
    if (text.empty())
        return {};
    // '~' counts only when the text holds no '&'. "Sa&ve" gives 327766, from 'V' (86); a mark that
    // ends the text gives 327680.
    std::size_t mark = text.find('&');
    if (mark == std::string::npos)
        mark = text.find('~');
    if (mark != std::string::npos)
        return mark + 1 < text.size() ? altKeyOf(static_cast<unsigned char>(text[mark + 1])) : 327745 - 65;
    // Needs the control, because its caption is rewritten: an unmarked "Close" becomes "&Close"
    // and gives 327747. A source passed as plain text has no window to change and answers nil.
    if (lAuto && autoArg && control) {
        setWindowCaption(control, "&" + text);
        return altKeyOf(static_cast<unsigned char>(text[0]));
    }
    return {};
}

host::Value vkAccelerator::GetCtrlShortCut(const host::ObjectRef& oCtrl) {
    host::Value key;
    // Members of a group answer 0 before their captions are looked at, so these are neither read
    // nor marked.
    if (isGroup(hostParent(oCtrl)))
        return 0;
    if (isInstance<role::TabRider>(oCtrl))
        key = GetShortCut(host::Value(oCtrl), false, buttonCaption(oCtrl));
    else if (isHostPushButton(oCtrl))
        key = GetShortCut(host::Value(oCtrl), true, host::Value(windowCaption(oCtrl).value_or("")));
    else if (isInstance<role::PushButton>(oCtrl))
        key = GetShortCut(host::Value(oCtrl), true, buttonCaption(oCtrl));
    // A check box, three-state box or radio button carries its marked letter in its own caption,
    // as a button does, and a user expects Alt and that letter to reach it. Captions without a
    // mark keep their look: no automatic one.
    else if (auto* toggle = dynamic_cast<host::ToggleButton*>(oCtrl.get()))
        key = GetShortCut(host::Value(toggle->caption()), false);
    else if (isGroup(oCtrl) || isHostSettingGroup(oCtrl) || staticType(oCtrl) == 1)
        key = GetShortCut(host::Value(oCtrl), true);
    // AddShortCut reads 0 as "take the waiting label's key", so nil must not leave here.
    return key.isNil() ? host::Value(0) : key;
}

const host::Class& VKACCELERATOR() {
    static const host::Class kClass("vkAccelerator", {&VKPARENT()});
    return kClass;
}
