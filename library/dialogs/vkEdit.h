#pragma once
// Focus frame and change notification settings shared by dialogs, pages and data controls.

#include <optional>

#include "platform/core/object.h"
#include "platform/core/value.h"

// Implemented by the windows that draw the focus frame around a control on them (the dialog, a
// group, a tab page or its drawing area, a view).
class FocusFramePainter {
public:
    virtual ~FocusFramePainter() = default;
    virtual void PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) = 0;
};

// Mix-in. Takes the process-wide focus-frame switch and a copy of the frame colours when it is made,
// so a later change of the process-wide settings reaches only objects made afterwards.
class vkEdit {
public:
    vkEdit();
    virtual ~vkEdit() = default;

    void EditCreate() {}

    // Answers the switch before the call; a value given is stored and marks the switch as set on
    // purpose, so that the control keeps it instead of taking its parent's when it is created.
    bool EnableFocusFrame(std::optional<bool> lOn = {});
    // Each number replaces the colour at its place; answers a copy of the colours after the change.
    host::Value SetFocusFrame(const host::Value& nFocus = {}, const host::Value& nRequired = {},
                              const host::Value& nNoFocus = {});
    bool IsFocusFrame() const { return lFocusFrame; }
    // Asks the logical parent to paint the frame: in the no-focus colour while the object is
    // disabled or hidden, else in nColor. Nothing while the switch is off or the parent paints none.
    void PaintFocusFrame(const host::Value& nColor);
    virtual void SuspendChangeState() { lNotify = false; }
    virtual void ResetChangeState() { lNotify = true; }
    // Answers the flag before the call; a value given is stored.
    bool ForceWrite(std::optional<bool> lOn = {});

protected:
    bool lFocusFrame;
    bool lForceFrame = false;
    bool lNotify = true;
    bool lForceWrite = false;
    host::Value aFocusFrame;  // {focus, required, no focus}, this object's own copy
};

const host::Class& VKEDIT();
