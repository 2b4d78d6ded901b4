/*
 * Hands the block, name and picture to the runtime's Get, drops the position, and names a class of
 * its own derived from Get's.
 */
#include "library/controls/InvisibleGet.h"

InvisibleGet::InvisibleGet(const host::Value&, const host::Value&, host::Block bVar, std::string cName,
                           std::string cPicture)
    : host::Get(std::move(bVar), std::move(cName), std::move(cPicture)) {}

const host::Class& INVISIBLEGET() {
    static const host::Class kClass("InvisibleGet", {&host::getClass()});
    return kClass;
}

const host::Class& InvisibleGet::classObject() const {
    return INVISIBLEGET();
}
