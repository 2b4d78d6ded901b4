/*
 * Runs a set of toggle controls as one control whose value is the list of positions that are on.
 * Members enter through AddItem and accept, which hooks each member's selected slot to SelectItem,
 * so clicks and program calls take the same path. SelectItem writes through the members' data
 * bindings, remembers the state before the first such change for Undo, and marks the group
 * changed. Positions count from 1, and aItem and aHotkey run in parallel, so position p is index p
 * - 1 in both. A form reads with SetData() and saves with GetData().
 */
#include "library/controls/vkSettingGroup.h"

#include "library/base/Null.h"
#include "library/controls/edit_reports.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/gui/check_box.h"
#include "platform/gui/data_binding.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/three_state.h"

namespace {

// Sorts a control by its actual type, not by its class name. The empty string means the control
// cannot be a member, which accept relies on when it refuses the first one.
const char* kindOf(const host::ObjectRef& o) {
    if (dynamic_cast<host::RadioButton*>(o.get()))
        return "hostRadioButton";
    if (dynamic_cast<host::CheckBox*>(o.get()))
        return "hostCheckbox";
    if (dynamic_cast<host::ThreeState*>(o.get()))
        return "host3State";
    return "";
}

host::Window* window(const host::ObjectRef& o) {
    return dynamic_cast<host::Window*>(o.get());
}

// The type is compared before the value, so a number 1 never passes for a logical true.
bool exactlyEqual(const host::Value& a, const host::Value& b) {
    return a.type() == b.type() && a == b;
}

}  // namespace

vkSettingGroup::vkSettingGroup(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                               const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkGroup(oParent, oOwner, aPos, aSize, aPP, lVisible) {
    tabStop(true);
}

const host::Class& VKSETTINGGROUP() {
    static const host::Class kClass("vkSettingGroup", {&VKGROUP(), &host::dataBindingClass()});
    return kClass;
}

const host::Class& vkSettingGroup::classObject() const {
    return VKSETTINGGROUP();
}

void vkSettingGroup::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                            const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    vkGroup::Create(oParent, oOwner, aPos, aSize, aPP, lVisible);
}

// The value that means "on": number 1 for three-state boxes, logical true for the other kinds. It
// must have the type the members hold, because exactlyEqual does not convert.
host::Value vkSettingGroup::testState() const {
    return cGrpType == "host3State" ? host::Value(1) : host::Value(true);
}

host::Value vkSettingGroup::memberData(int pos) const {
    // Asking which members are on must not write their fields: outside a save the record is not
    // locked, and a record the user leaves unsaved must keep what it holds.
    auto* binding = dynamic_cast<host::DataBinding*>(member(pos).get());
    return binding ? binding->editBuffer() : host::Value();
}

void vkSettingGroup::setMemberData(int pos, const host::Value& v) {
    if (auto* binding = dynamic_cast<host::DataBinding*>(member(pos).get()))
        binding->setData(v);
}

// Answers false and leaves the group untouched when the kind does not fit. The first member
// accepted sets cGrpType, and later ones are measured against it.
bool vkSettingGroup::accept(const host::ObjectRef& control) {
    std::string kind = kindOf(control);
    if (!cGrpType.empty() && kind != cGrpType)
        return false;
    auto* w = window(control);
    if (aItem.empty()) {
        if (kind.empty())
            return false;
        cGrpType = kind;
        w->group(1);
    } else {
        w->group(2);
    }
    // The block is stored in the member, and the group holds the member. Strong references here
    // would tie group and member in a cycle, and neither would ever be freed; the weak ones are
    // checked on each call instead.
    std::weak_ptr<host::Object> weakSelf = shared_from_this();
    std::weak_ptr<host::Object> weakMember = control;
    w->setSlot(host::Slot::selected, host::Block([weakSelf, weakMember](const host::Args& a) {
                   auto self = std::dynamic_pointer_cast<vkSettingGroup>(weakSelf.lock());
                   auto m = weakMember.lock();
                   if (self && m)
                       self->SelectItem(host::Value(m), host::arg(a, 0));
                   return host::Value();
               }));
    // The constructor makes the group itself a tab stop, so its members give up theirs.
    w->tabStop(false);
    aHotkey.push_back(GetShortCut(host::Value(control)));
    aItem.push_back(control);
    return true;
}

void vkSettingGroup::AddItem(const host::Value& xItem) {
    if (xItem.isObject()) {
        // Adding a member twice does not duplicate it; only its shortcut is read again, for
        // instance after its caption changed.
        if (int p = positionOf(xItem.object())) {
            aHotkey[std::size_t(p - 1)] = GetShortCut(xItem);
            return;
        }
        accept(xItem.object());
    } else if (xItem.isArray()) {
        // An array replaces the whole membership. Clearing cGrpType lets the first acceptable
        // element of the new array decide the kind; elements that are not objects are passed over.
        aItem.clear();
        aHotkey.clear();
        cGrpType.clear();
        for (const host::Value& element : *xItem.array())
            if (element.isObject())
                accept(element.object());
    }
}

// Every change of choice comes through here, from clicks, SetData and the first paint alike. A
// member is turned into its position first, and a position outside the group changes nothing and
// answers the one last selected.
host::Value vkSettingGroup::SelectItem(const host::Value& xItemArg, const host::Value& xStateArg) {
    host::Value xItem = xItemArg;
    if (xItem.isObject())
        xItem = positionOf(xItem.object());
    if (!validPos(xItem))
        return nSelected;
    int p = int(xItem.number());
    bool radio = cGrpType == "hostRadioButton";
    host::Value xState = xStateArg.isNil() ? testState() : xStateArg;
    // A radio button goes off only because another goes on. Without this test, a member reporting
    // false would be taken as the new choice.
    if (radio && xState.isLogical() && !xState.logical())
        return nSelected;
    auto* w = window(member(p));
    int n = int(aItem.size());
    // Before the member is created, the state goes straight onto the part: no binding is written,
    // nothing is remembered for Undo, and the group does not count as changed.
    if (!w || w->status() != 1) {
        for (int i = 1; i <= n && radio; ++i)
            if (auto* r = dynamic_cast<host::RadioButton*>(member(i).get()))
                r->selection(false);
        if (auto* r = dynamic_cast<host::RadioButton*>(member(p).get()))
            r->selection(xState.logical());
        else if (auto* c = dynamic_cast<host::CheckBox*>(member(p).get()))
            c->selection(xState.isLogical() && xState.logical());
        else if (auto* t = dynamic_cast<host::ThreeState*>(member(p).get()); t && xState.isNumber())
            t->selection(int(xState.number()));
        nCurrent = p;
    } else if (w->isEnabled()) {
        // The state must be remembered before the loop below switches members off. With radio
        // button 2 on and 3 picked, aStartSelected becomes {2}; taken after the loop it would be
        // empty.
        if (!lAssigned) {
            lAssigned = true;
            aStartSelected = *GetSelectedItems().array();
            aStartValues.clear();
            for (int i = 1; i <= n; ++i)
                aStartValues.push_back(memberData(i));
        }
        // Exclusiveness is made by hand: picking 3 of three radio buttons writes false to all of
        // them, then the state to 3. Check boxes and three-state boxes skip the loop and keep
        // their neighbours' states.
        for (int i = 1; i <= n && radio; ++i)
            setMemberData(i, false);
        setMemberData(p, xState);
        lChanged = true;
        nCurrent = p;
    }
    nSelected = p;
    return nSelected;
}

void vkSettingGroup::Keyboard(int key) {
    // The positions are copied before the key is handled, so a key that moves nothing compares
    // equal and is not reported.
    host::Array before = *GetSelectedItems().array();
    vkGroup::Keyboard(key);
    // Selected by a key, the member reports nothing itself: unreported, the form would take the
    // record for unchanged and let the new choice go.
    if (*GetSelectedItems().array() != before && validPos(nCurrent))
        tellChanged(GetParent(), member(nCurrent));
}

// With three check boxes on, off and on, the default test answers {1, 3} and a test of false
// answers {2}. A member without a data binding yields an empty value and so matches neither.
host::Value vkSettingGroup::GetSelectedItems(const host::Value& xTest) {
    host::Value test = xTest.isNil() ? testState() : xTest;
    host::Array selected;
    for (int i = 1; i <= int(aItem.size()); ++i)
        if (exactlyEqual(memberData(i), test))
            selected.push_back(i);
    return host::Value::array(selected);
}

// Answers the first member that is on, or 0 when none is; in a radio group that is the whole
// choice.
int vkSettingGroup::GetSelectedItem() {
    for (int i = 1; i <= int(aItem.size()); ++i)
        if (exactlyEqual(memberData(i), testState()))
            return i;
    return 0;
}

// Tries the position asked for, then the one last selected, then answers an empty value. An empty
// group answers the null object instead, so the caller still receives an object.
host::Value vkSettingGroup::GetItem(const host::Value& nItem) {
    if (aItem.empty())
        return host::Value(std::static_pointer_cast<host::Object>(NULLOBJECT()));
    if (validPos(nItem))
        return host::Value(member(int(nItem.number())));
    if (validPos(nSelected))
        return host::Value(member(nSelected));
    return {};
}

host::Value vkSettingGroup::SetData(const host::Value& nItem, const host::Value& xValue) {
    if (nItem.isNil() && xValue.isNil()) {
        // The form reads its record: the members show that record's choices, not the last one's,
        // and nothing of it is changed yet.
        vkGroup::SetData();
        lChanged = false;
        return nSelected;
    }
    // With a position but no value, the member is switched on, since SelectItem fills in the test
    // state.
    return SelectItem(nItem, xValue);
}

host::Value vkSettingGroup::GetData(const host::Value&) {
    // The choice is one value: every member is written, the ones it switched off included.
    for (const host::ObjectRef& m : aItem)
        getMember(m);
    return GetSelectedItems();
}

bool vkSettingGroup::Changed(std::optional<bool> lOn) {
    return host::swapSetting(lChanged, lOn);
}

// An array gives captions by position: two captions for three members rename the first two, and
// surplus captions are ignored. An entry that is not text leaves its member as it was.
void vkSettingGroup::SetItemCaption(const host::Value& xItem, const host::Value& cCaption) {
    auto setOne = [&](int p, const host::Value& caption) {
        if (!caption.isText())
            return;
        host::ObjectRef m = member(p);
        if (auto* toggle = dynamic_cast<host::ToggleButton*>(m.get()))
            toggle->setCaption(caption.text());
        else
            setWindowCaption(m, caption.text());
        // The shortcut is derived from the caption, so it has to follow each new text.
        aHotkey[std::size_t(p - 1)] = GetShortCut(caption);
    };
    if (xItem.isArray()) {
        const host::Array& captions = *xItem.array();
        for (std::size_t i = 0; i < std::min(captions.size(), aItem.size()); ++i)
            setOne(int(i) + 1, captions[i]);
    } else if (validPos(xItem)) {
        setOne(int(xItem.number()), cCaption);
    } else if (xItem.isObject()) {
        if (int p = positionOf(xItem.object()))
            setOne(p, cCaption);
    }
}

// A three-state member holds 0, 1 or 2: the remembered values are put back as they were, since
// switching members on and off would lose the undetermined state.
void vkSettingGroup::Undo() {
    int n = int(aItem.size());
    if (cGrpType == "host3State") {
        // The second bound covers an Undo before any change was remembered: aStartValues is then
        // empty and nothing is written.
        for (int i = 1; i <= n && i <= int(aStartValues.size()); ++i)
            setMemberData(i, aStartValues[std::size_t(i - 1)]);
        return;
    }
    // Everything goes off before the remembered positions go on. If {1, 3} was remembered and 2
    // was added since, switching on 1 and 3 alone would leave 2 on.
    for (int i = 1; i <= n; ++i)
        setMemberData(i, false);
    for (const host::Value& p : aStartSelected)
        if (validPos(p))
            setMemberData(int(p.number()), true);
}

bool vkSettingGroup::Validate(bool lFlag) {
    // A group the user cannot reach passes without the callable being asked, so it cannot hold up
    // a form.
    if (!isEnabled() || !isVisible())
        return true;
    if (bPostBlock) {
        host::Value result = bPostBlock(host::Value(shared_from_this()), host::Value(lFlag));
        // Only a logical false refuses; an empty answer or a number passes.
        return !(result.isLogical() && !result.logical());
    }
    return true;
}

host::Value vkSettingGroup::PreValidate(const host::Value& bBlock) {
    if (bBlock.isBlock())
        bPreBlock = bBlock.block();
    return bPreBlock ? host::Value(bPreBlock) : host::Value();
}

host::Value vkSettingGroup::PostValidate(const host::Value& bBlock) {
    // The old callable is taken before the new one replaces it, so a caller can put it back later.
    // An argument that is not a block only reads.
    host::Value previous = bPostBlock ? host::Value(bPostBlock) : host::Value();
    if (bBlock.isBlock())
        bPostBlock = bBlock.block();
    return previous;
}

// On the first paint after creation, a radio group whose choice rests on a disabled member moves
// it to the first enabled one. With 1 on but disabled, 2 disabled and 3 enabled, 3 is selected.
// The base class receives the event in every case.
void vkSettingGroup::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (code == host::event::kPaint && !lBuild && status() == 1) {
        // Set before the work, so that a paint arriving while SelectItem runs does not start it
        // again.
        lBuild = true;
        if (cGrpType == "hostRadioButton" && !aItem.empty()) {
            int p = GetSelectedItem();
            // With no member on, the first one stands in for the test below; if it is enabled,
            // nothing is selected and the group stays without a choice.
            if (p == 0)
                p = 1;
            if (!memberEnabled(p))
                for (int i = 1; i <= int(aItem.size()); ++i)
                    if (memberEnabled(i)) {
                        SelectItem(i);
                        break;
                    }
        }
    }
    vkGroup::handleEvent(code, mp1, mp2);
}

namespace {

const MessageTable<vkSettingGroup>& settingGroupMessages() {
    using A = const host::Args&;
    static const MessageTable<vkSettingGroup> kTable{
        {"GetSelectedItems", [](vkSettingGroup& g, A a) { return g.GetSelectedItems(host::arg(a, 0)); }},
        {"Undo",
         [](vkSettingGroup& g, A) {
             g.Undo();
             return host::Value();
         }},
    };
    return kTable;
}

}  // namespace

// The group's own table comes before the base class, here and in sendMessage. Both must search the
// same places, or a name could be announced and then go unanswered.
bool vkSettingGroup::hasMessage(std::string_view name) const {
    return settingGroupMessages().find(name) || vkGroup::hasMessage(name);
}

host::Value vkSettingGroup::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = settingGroupMessages().find(name))
        return (*method)(*this, args);
    return vkGroup::sendMessage(name, args);
}
