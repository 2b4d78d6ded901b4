#pragma once
// The library's data-bound spin button: the host spin button (a whole number between limits) with
// the edit-control protocol. Limits and value given before Create are held in aRange and
// nDefSelect and handed over by Create; from then on the field binding is the control's own
// (bDataLink). GUI thread only.

#include "library/controls/edit_control.h"
#include "library/dialogs/make_initialized.h"
#include "platform/gui/spin_button.h"

class vkSpinButton : public EditPart<host::SpinButton, EntryControl>,
                     public ChangeTracked,
                     public MadeWithNew<vkSpinButton> {
public:
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
    // A second Create changes nothing.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;

    // SetNumLimits: both numbers, else nothing changes; the minimum becomes the value last set.
    void SetNumLimits(const host::Value& nMin, const host::Value& nMax);
    // SetData(n) shows a number (anything else is ignored) and remembers it; SetData() reads it
    // through the field binding, and without one answers the text shown.
    host::Value SetData(const host::Value& xValue = {}) override;
    // GetData: the value shown, written through the field binding; before Create the value last set.
    host::Value GetData() override;
    // Changed: the value shown differs from the value last set.
    bool Changed() override;

    // The part's own key handling, then, when digits, Backspace or Delete changed the number
    // typed (the arrows report through their spin events), the change report; then the hook.
    void Keyboard(int nKey) override;

protected:
    bool controlEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;

    host::Block bDataLink;
    long aRange[2] = {0, 0};
    long nDefSelect = 0;

private:
    // Limits were set by SetNumLimits: Create hands them over whatever their sign.
    bool lLimits = false;
};

const host::Class& VKSPINBUTTON();
