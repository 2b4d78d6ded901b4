/*
 * Builds placeholder objects that share one class descriptor, created on first use.
 */
#include "library/base/Null.h"

const host::Class& NULL_() {
    static const host::Class kClass("Null");
    return kClass;
}

const host::Class& Null::classObject() const {
    return NULL_();
}

std::shared_ptr<Null> NULLOBJECT() {
    return host::make<Null>();
}
