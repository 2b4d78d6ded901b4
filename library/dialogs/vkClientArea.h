#pragma once
// The area a dialog with automatic scrolling puts into its drawing area and holds its controls in;
// the dialog scrolls by moving it.

#include "library/dialogs/vkParent.h"
#include "platform/gui/static.h"

// Its logical parent is its dialog. Its controls keep their distance from its top edge when the
// dialog resizes it, as in a dialog without scrolling. A left click gives the dialog the focus; Shift and the
// left button drag the dialog (not the application's main window) with a frame following the mouse.
class vkClientArea : public host::Static, public vkParent {
public:
    vkClientArea(const host::Value& oParent = {}, const host::Value& oOwner = {},
                 const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                 const host::Value& lVisible = {});

    const host::Class& classObject() const override;

    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    void Destroy();
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;

protected:
    void sizeChanged(host::SizeF oldSize) override;

    bool lMove = false;
    host::ObjectRef oMoveFrame;
    host::Value aMPos = host::Value::array({});
};

const host::Class& VKCLIENTAREA();
