#pragma once
// The body of a class's New: the object made and initialised with the six creation arguments
// (parent, owner, position, size, presentation parameters, visibility); Create gives it its window.

#include <memory>

#include "platform/core/object.h"
#include "platform/core/value.h"

template <class T>
std::shared_ptr<T> makeInitialized(const host::Value& oParent, const host::Value& oOwner,
                                   const host::Value& aPos, const host::Value& aSize, const host::Value& aPP,
                                   const host::Value& lVisible) {
    auto object = host::make<T>();
    object->Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    return object;
}

// The class's New, for a class that derives from MadeWithNew<itself>: T::New(...) answers a new T
// initialised with the six creation arguments.
template <class T>
class MadeWithNew {
public:
    static std::shared_ptr<T> New(const host::Value& oParent = {}, const host::Value& oOwner = {},
                                  const host::Value& aPos = {}, const host::Value& aSize = {},
                                  const host::Value& aPP = {}, const host::Value& lVisible = {}) {
        return makeInitialized<T>(oParent, oOwner, aPos, aSize, aPP, lVisible);
    }
};
