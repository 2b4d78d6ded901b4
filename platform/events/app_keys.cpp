#include "platform/events/app_keys.h"

#include <map>

namespace host {
namespace {

// Guarded by the host lock.
std::map<int, Block>& bindings() {
    static std::map<int, Block> b;
    return b;
}

}  // namespace

Value SetAppEvent(int key) {
    auto it = bindings().find(key);
    return it == bindings().end() ? Value() : Value(it->second);
}

Value SetAppEvent(int key, const Value& callable) {
    Value old = SetAppEvent(key);
    if (callable.isBlock())
        bindings()[key] = callable.block();
    else if (callable.isNil())
        bindings().erase(key);
    return old;
}

namespace detail {

bool runAppKey(int key) {
    auto it = bindings().find(key);
    if (it == bindings().end())
        return false;
    Block b = it->second;  // the callable may rebind the key while it runs
    b(Value(key), Value(), Value());
    return true;
}

}  // namespace detail
}  // namespace host
