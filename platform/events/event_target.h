#pragma once

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace host {

// Anything the queue can address: windows, and the library's objects that receive posted events.
class EventTarget : public Object {
public:
    // The one entry point for events, called by the library's loops with what AppEvent fetched
    // (and by parts that hand an event on). Subclasses override it and call their base for the
    // host's default handling.
    virtual void handleEvent(int code, const Value& mp1, const Value& mp2);
};

}  // namespace host
