#include "library/dialogs/object_tests.h"

#include "library/dialogs/message_table.h"

bool isLive(const host::ObjectRef& object) {
    if (!object)
        return false;
    auto* receiver = dynamic_cast<MessageReceiver*>(object.get());
    if (receiver && receiver->hasMessage("Status")) {
        host::Value status = receiver->sendMessage("Status", {});
        return status.isNumber() && status.number() == 1;
    }
    return true;
}

bool isLive(const host::Value& value) {
    return value.isObject() && isLive(value.object());
}
