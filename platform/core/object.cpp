/*
 * Answers class questions by name: an object yields its descriptor, which compares itself and then
 * searches its bases depth first. Names are compared in code page 850 upper case, so two
 * descriptors with equal names count as the same class.
 */
#include "platform/core/object.h"

#include "platform/core/cp850.h"

namespace host {

Class::Class(std::string name, std::vector<const Class*> bases) : name_(std::move(name)), bases_(std::move(bases)) {}

bool Class::isDerivedFrom(std::string_view name) const {
    if (cp850::upper(name_) == cp850::upper(name))
        return true;
    for (const Class* base : bases_)
        if (base && base->isDerivedFrom(name))
            return true;
    return false;
}

const Class& objectClass() {
    static const Class kObject("Object");
    return kObject;
}

const Class& Object::classObject() const {
    return objectClass();
}

bool isDerivedFrom(const Object& object, std::string_view className) {
    return object.classObject().isDerivedFrom(className);
}

}  // namespace host
