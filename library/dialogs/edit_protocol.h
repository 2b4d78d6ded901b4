#pragma once
// The parts of the edit-control protocol that dialogs, views and pages ask of their controls. A
// control implements the interfaces of the operations it has; the dialog tests for them with
// dynamic_cast, as the runtime tests whether an object has a method of that name.

#include <array>
#include <optional>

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

// The rectangle a control presents to its parent when it is more than its host window (a data
// browse with its search line under the grid): position and size in the parent's coordinates,
// around which the dialog draws the focus frame.
class OuterRectangle {
public:
    virtual ~OuterRectangle() = default;
    // {x, y, width, height}
    virtual std::array<double, 4> outerRectangle() const = 0;
};
