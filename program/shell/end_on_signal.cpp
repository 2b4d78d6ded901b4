#include "program/shell/end_on_signal.h"

#include <cstdlib>
#include <memory>

#include "library/application/vkApp.h"
#include "library/dialogs/app_functions.h"
#include "platform/db/database.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/event_target.h"
#include "platform/sys/end_signals.h"

namespace vorovoz {
namespace {

// Addressed by nothing else, so its one event needs no number of its own.
constexpr int kEndRequested = host::event::kUser;

class EndRequest : public host::EventTarget {
public:
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override {
        if (code != kEndRequested) {
            host::EventTarget::handleEvent(code, mp1, mp2);
            return;
        }
        if (auto app = std::dynamic_pointer_cast<vkApp>(GETAPP()))
            app->AppClose();
        host::db::closeAll();
        // The request may come inside a box's or a modal window's own loop, which would go on
        // waiting for its answer: the process ends here, as the error handler ends it.
        std::_Exit(0);
    }
};

}  // namespace

void endOnSignals() {
    auto target = std::make_shared<EndRequest>();
    host::watchEndSignals([target](int) { host::PostAppEvent(kEndRequested, {}, {}, target); });
}

}  // namespace vorovoz
