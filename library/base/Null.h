#pragma once
// The empty placeholder object that getters answer when they have nothing to return.

#include "platform/core/object.h"

class Null : public host::Object {
public:
    const host::Class& classObject() const override;
};

// The class function: the descriptor of Null.
const host::Class& NULL_();
// A new Null object on every call.
std::shared_ptr<Null> NULLOBJECT();
