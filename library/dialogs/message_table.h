#pragma once
// Messages sent by a name that arrives as data (a group message such as "Disable", an action given
// as a method name). Each class that answers such messages keeps one small table of callables;
// names compare without regard to case, as the runtime's message names do.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/cp850.h"
#include "platform/core/value.h"

// Implemented by every library object that can be sent a message by name.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;

    // True when the object answers the message (methods and properties alike).
    virtual bool hasMessage(std::string_view name) const = 0;
    // Sends the message; a name the object does not answer gives nothing.
    virtual host::Value sendMessage(std::string_view name, const host::Args& args) = 0;
};

// The table of one class: name → callable on an object of that class. Built once per class
// (function-local static), read-only afterwards, so any thread may read it.
template <class T>
class MessageTable {
public:
    using Method = std::function<host::Value(T&, const host::Args&)>;

    MessageTable(std::initializer_list<std::pair<std::string_view, Method>> methods) {
        for (auto& [name, method] : methods)
            methods_.emplace(host::cp850::upper(name), method);
    }

    const Method* find(std::string_view name) const {
        auto it = methods_.find(host::cp850::upper(name));
        return it == methods_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Method> methods_;
};

// Whether the object answers the message by name; false for anything that is not a receiver.
bool hasMessage(const host::Value& object, std::string_view name);
// Sends a message by name; nothing when the object does not answer it.
host::Value sendMessage(const host::Value& object, std::string_view name, const host::Args& args = {});
