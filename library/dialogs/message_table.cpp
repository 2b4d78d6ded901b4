/*
 * Both calls find the receiver by a dynamic cast, so an object of another kind answers false or
 * nothing instead of failing.
 */
#include "library/dialogs/message_table.h"

bool hasMessage(const host::Value& object, std::string_view name) {
    auto* receiver = dynamic_cast<MessageReceiver*>(object.object().get());
    return receiver && receiver->hasMessage(name);
}

host::Value sendMessage(const host::Value& object, std::string_view name, const host::Args& args) {
    auto* receiver = dynamic_cast<MessageReceiver*>(object.object().get());
    if (!receiver)
        return {};
    return receiver->sendMessage(name, args);
}
