#pragma once
// The common base of the library's dialog windows: the host dialog window with the parent link, and
// where the window and its drawing area stood when the window was created.

#include "library/dialogs/vkParent.h"
#include "platform/core/value.h"
#include "platform/gui/dialog.h"

class vkBaseDialog : public host::Dialog, public vkParent {
public:
    vkBaseDialog(const host::Value& oParent = {}, const host::Value& oOwner = {},
                 const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                 const host::Value& lVisible = {});

    const host::Class& classObject() const override;

    // Creates the host window (arguments left out keep what was given at construction), resolves
    // the parent link and records the creation-time geometry.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    // Destroys the host window and releases the parent link; the recorded geometry stays.
    void Destroy();

    // Each answers a copy of its recorded value after storing an array given (unchecked).
    host::Value OriginalDrawPos(const host::Value& aPos = {});
    host::Value OriginalDrawSize(const host::Value& aSize = {});
    host::Value OriginalWinPos(const host::Value& aPos = {});
    host::Value OriginalWinSize(const host::Value& aSize = {});

    host::Value Cargo;

protected:
    host::Value aOrgDrawPos, aOrgDrawSize, aOrgWinPos, aOrgWinSize;
};

const host::Class& VKBASEDIALOG();
