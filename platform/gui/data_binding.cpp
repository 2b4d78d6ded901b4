#include "platform/gui/data_binding.h"

namespace host {

const Class& dataBindingClass() {
    static const Class c("HostDataBinding", {&objectClass()});
    return c;
}

Block DataBinding::dataLink(std::optional<Block> v) {
    Block old = dataLink_;
    if (v)
        dataLink_ = *v;
    return old;
}

bool DataBinding::changed(std::optional<bool> v) {
    bool old = changed_;
    if (v)
        changed_ = *v;
    return old;
}

Block DataBinding::validate(std::optional<Block> v) {
    Block old = validate_;
    if (v)
        validate_ = *v;
    return old;
}

Value DataBinding::setData() {
    if (!dataLink_)
        return shownValue();
    return setData(dataLink_());
}

Value DataBinding::setData(const Value& v) {
    showValue(v);
    lastSet_ = shownValue();
    hasLastSet_ = true;
    return lastSet_;
}

Value DataBinding::getData() {
    Value v = shownValue();
    if (dataLink_)
        dataLink_(v);
    return v;
}

Value DataBinding::undo() {
    if (hasLastSet_)
        showValue(lastSet_);
    return shownValue();
}

}  // namespace host
