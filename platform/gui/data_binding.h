#pragma once
// The data-binding base of the edit parts (every input part but the scroll bar): a field binding,
// a changed flag, a validation slot and the transfer of the value shown. The library recognises
// edit controls by it (dynamic_cast<DataBinding*>, or the class name "HostDataBinding").
//
// The part never calls the binding or the validation callable by itself: only setData() without
// a value and getData() use the binding, when the library calls them. Used with the host lock
// held, like the window it is mixed into.

#include <optional>

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace host {

// The descriptor "HostDataBinding", listed among the bases of every part that has this base.
const Class& dataBindingClass();

class DataBinding {
public:
    virtual ~DataBinding() = default;

    // dataLink: no argument reads the field, one argument writes it. Answers the binding held
    // before; an empty Block is nothing.
    Block dataLink(std::optional<Block> v = {});
    // changed: set by the library; the part never sets it.
    bool changed(std::optional<bool> v = {});
    // validate: the post-validation callable, held only.
    Block validate(std::optional<Block> v = {});

    // setData(): reads the field through dataLink (when it is a callable) and shows the value;
    // setData(v): shows v. Answers the value shown; the value is kept for undo().
    Value setData();
    Value setData(const Value& v);
    // getData: the value shown, written through dataLink when that is a callable.
    virtual Value getData();
    // undo: shows the value last set again; answers it.
    Value undo();
    // editBuffer: the value shown, nothing written (a part that edits a number as text answers
    // the text).
    virtual Value editBuffer() const { return shownValue(); }

protected:
    // The part shows a value of its kind (a logical, a text, a number, marked rows) and answers
    // what it now shows.
    virtual void showValue(const Value& v) = 0;
    virtual Value shownValue() const = 0;

private:
    Block dataLink_;
    Block validate_;
    bool changed_ = false;
    Value lastSet_;
    bool hasLastSet_ = false;
};

}  // namespace host
