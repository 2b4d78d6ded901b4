#include "program/services/action_registry.h"

#include <cctype>
#include <map>
#include <mutex>

#include "library/application/message_boxes.h"
#include "platform/core/literal.h"

namespace vorovoz {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, host::Block> actions;
};

// Built on first use: registrations run during static initialisation, in no fixed order.
Registry& registry() {
    static Registry r;
    return r;
}

std::string key(std::string_view name) {
    std::string k(name);
    for (char& c : k)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

host::Block find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    auto it = r.actions.find(key(name));
    return it == r.actions.end() ? host::Block() : it->second;
}

}  // namespace

void registerAction(std::string name, host::Block action) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    r.actions[key(name)] = std::move(action);
}

bool hasAction(std::string_view name) {
    return bool(find(name));
}

host::Value runAction(std::string_view name, const host::Args& args) {
    // Looked up and released before the call: an action may register or run others.
    host::Block action = find(name);
    if (!action) {
        ERRORBOX("Die Funktion "_cp + std::string(name) + " ist in diesem Programm nicht vorhanden."_cp,
                 "Fehler");
        return {};
    }
    return action.call(args);
}

ActionRegistration::ActionRegistration(std::string name, host::Block action) {
    registerAction(std::move(name), std::move(action));
}

}  // namespace vorovoz
