#pragma once
// The main window of a single-document application (vkSdiApp) as its views know it: a view enters
// the holder's view stack when it is created and leaves it when it is destroyed.

#include "platform/core/value.h"

class ViewHolder {
public:
    virtual ~ViewHolder() = default;
    virtual void AddView(const host::Value& oView) = 0;
    virtual void RemoveView(const host::Value& xView) = 0;
};
