#include "library/controls/vkSpinButton.h"

#include "platform/events/key_codes.h"

const host::Class& VKSPINBUTTON() {
    static const host::Class kClass("vkSpinButton", editControlBases<host::SpinButton>());
    return kClass;
}

const host::Class& vkSpinButton::classObject() const {
    return VKSPINBUTTON();
}

void vkSpinButton::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                        const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    EditControl::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    aRange[0] = aRange[1] = 0;
    nDefSelect = 0;
    lLimits = false;
}

void vkSpinButton::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                          const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    joinGroup(oParent, GetParent(), self());
    createPart(oParent, oOwner, aPos, aSize, aPP, lVisible);
    eventMask(3);
    takeDialogFrame();
    // Limits set by the application reach the part even when they lie at or below zero (a range
    // of -10 to 0 would otherwise leave the part's own 0 to 100 in force).
    if (aRange[1] > 0 || lLimits) {
        setNumLimits(aRange[0], aRange[1]);
        host::SpinButton::setData(host::Value(nDefSelect));
        nDefSelect = value();
    }
    if (host::Block link = dataLink()) {
        bDataLink = link;
        dataLink(host::Block());
    }
}

void vkSpinButton::SetNumLimits(const host::Value& nMin, const host::Value& nMax) {
    if (!nMin.isNumber() || !nMax.isNumber())
        return;
    aRange[0] = long(nMin.number());
    aRange[1] = long(nMax.number());
    nDefSelect = aRange[0];
    lLimits = true;
    if (status() == 1)
        setNumLimits(aRange[0], aRange[1]);
}

host::Value vkSpinButton::SetData(const host::Value& xValue) {
    host::Value value = xValue;
    if (value.isNil()) {
        if (!bDataLink)
            return editBuffer();
        value = bDataLink();
    }
    if (value.isNumber()) {
        nDefSelect = long(value.number());
        if (status() == 1) {
            host::SpinButton::setData(value);
            // A number beyond the limits shows as the nearest limit: what the field shows is what
            // was set, or the number would count as the user's change and be saved as the limit.
            nDefSelect = this->value();
        }
    }
    return value;
}

host::Value vkSpinButton::GetData() {
    if (status() != 1)
        return nDefSelect;
    host::Value value = host::Value(this->value());
    if (bDataLink)
        bDataLink(value);
    return value;
}

bool vkSpinButton::Changed() {
    // Compared as numbers: 7 shown against 70 set is a change the user made, not a match.
    return status() == 1 && value() != nDefSelect;
}

void vkSpinButton::Keyboard(int nKey) {
    std::string before = text();
    host::SpinButton::Keyboard(nKey);
    // A number typed into the field is an edit like a spin: unreported, the form would take the
    // record for unchanged and let it go without the number.
    if (text() != before && nKey != host::key::kUp && nKey != host::key::kDown)
        tellParentOfChange();
    runKeyboardHook(nKey);
}

bool vkSpinButton::controlEvent(int nEvent, const host::Value&, const host::Value&) {
    if (nEvent == host::event::kSpinUp || nEvent == host::event::kSpinDown)
        tellParentOfChange();
    return true;
}

namespace {

const MessageTable<vkSpinButton>& spinMessages() {
    using A = const host::Args&;
    static const MessageTable<vkSpinButton> kTable{
        {"Changed", [](vkSpinButton& s, A) { return host::Value(s.Changed()); }},
        {"SetNumLimits",
         [](vkSpinButton& s, A a) {
             s.SetNumLimits(host::arg(a, 0), host::arg(a, 1));
             return host::Value(s.shared_from_this());
         }},
    };
    return kTable;
}

}  // namespace

bool vkSpinButton::hasMessage(std::string_view name) const {
    return spinMessages().find(name) || EntryControl::hasMessage(name);
}

host::Value vkSpinButton::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = spinMessages().find(name))
        return (*method)(*this, args);
    return EntryControl::sendMessage(name, args);
}
