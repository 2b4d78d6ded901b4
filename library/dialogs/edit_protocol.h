#pragma once
// The parts of the edit-control protocol that dialogs, views and pages ask of their controls. A
// control implements the interfaces of the operations it has; the dialog tests for them with
// dynamic_cast, as the runtime tests whether an object has a method of that name.

#include <array>
#include <optional>

#include "platform/core/value.h"

// Changed(): whether the user changed the value. A control without it is read through the host
// data-binding part's changed flag.
class ChangeTracked {
public:
    virtual ~ChangeTracked() = default;
    virtual bool Changed() = 0;
};

// SetRequired([lOn]): answers whether the control requires a value (before the change).
class Requirable {
public:
    virtual ~Requirable() = default;
    virtual bool SetRequired(std::optional<bool> lOn = {}) = 0;
    // SetRequiredFrame(): the frame that marks a required value, drawn once the form is built; a
    // control that draws no such frame does nothing.
    virtual void SetRequiredFrame() {}
};

// Validate(lReport): checks the value, tells the user about a failure when asked to, true when it passes.
class Validatable {
public:
    virtual ~Validatable() = default;
    virtual bool Validate(bool lReport) = 0;
};

// IsHidden(): the control was hidden on its own account (not by its container).
class HideQuery {
public:
    virtual ~HideQuery() = default;
    virtual bool IsHidden() = 0;
};

// Show() and Hide([lTemporary]): a control that shows and hides more than its window (its hidden
// mark, the parts it holds). Hide(true) hides it for the time being: the container that shows its
// members again shows it too. A control without it is shown and hidden as a window.
class Showable {
public:
    virtual ~Showable() = default;
    virtual void Show() = 0;
    virtual void Hide(const host::Value& lTemporary = {}) = 0;
};

// Enable() and Disable(), whose own forms differ from class to class (a push button answers
// whether it was enabled, a group takes the member to switch): enableControl(true) is Enable().
// A control without it is enabled and disabled as a window.
class Switchable {
public:
    virtual ~Switchable() = default;
    virtual void enableControl(bool lOn) = 0;
};

// SetFocus() without argument: the control takes the input focus, or passes it on to what stands
// for it (a dialog, a view or a page to its remembered control). Whoever moves the focus to a
// control calls it; a window without it takes the focus as a window.
class Focusable {
public:
    virtual ~Focusable() = default;
    virtual void focusControl() = 0;
};

// The value of a control bound to data, in the form the control's own SetData and GetData take:
// SetData() reads the value through the control's binding and shows it, SetData(xValue) shows
// xValue, GetData() answers the value shown and writes it through the binding. A control without
// it is read and written through its host data-binding part, if it has one.
class DataControl {
public:
    virtual ~DataControl() = default;
    // SetData(xValue); SetData() for nothing.
    virtual host::Value setControlData(const host::Value& xValue = {}) = 0;
    // GetData().
    virtual host::Value getControlData() = 0;
};

// CopyMarked(), CutMarked(), PasteMarked(): the clipboard commands on the text marked in a control,
// or in the control of a form that has the focus.
class MarkedText {
public:
    virtual ~MarkedText() = default;
    virtual void CopyMarked() = 0;
    virtual void CutMarked() = 0;
    virtual void PasteMarked() = 0;
};

// RefreshAll(): a control that shows many records (the data browse) reads them all again, where
// an edit control would read its one value.
class RecordList {
public:
    virtual ~RecordList() = default;
    virtual void RefreshAll() = 0;
};

// The rectangle a control presents to its parent when it is more than its host window (a data
// browse with its search line under the grid): position and size in the parent's coordinates,
// around which the dialog draws the focus frame.
class OuterRectangle {
public:
    virtual ~OuterRectangle() = default;
    // {x, y, width, height}
    virtual std::array<double, 4> outerRectangle() const = 0;
};
