/*
 * Passes values between what a part shows and the program's variable through one callable, which
 * reads when called without an argument and writes when given the value.
 */
#include "platform/gui/data_binding.h"
#include "platform/core/swap_setting.h"

namespace host {

const Class& dataBindingClass() {
    static const Class c("HostDataBinding", {&objectClass()});
    return c;
}

Block DataBinding::dataLink(std::optional<Block> v) {
    return swapSetting(dataLink_, v);
}

bool DataBinding::changed(std::optional<bool> v) {
    return swapSetting(changed_, v);
}

Block DataBinding::validate(std::optional<Block> v) {
    return swapSetting(validate_, v);
}

// Without a binding nothing is shown anew and the value kept for undo() stays as it was.
Value DataBinding::setData() {
    if (!dataLink_)
        return shownValue();
    return setData(dataLink_());
}

Value DataBinding::setData(const Value& v) {
    showValue(v);
    // Keeps what the part shows rather than v, since the part may have converted it.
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
