/*
 * Guard objects that an output puts around its body. Each constructor changes something shared (a
 * work area, the progress item, buttons) and keeps what it needs to put it back. The destructor
 * does that, so an early return or an exception restores it too. Progress also hands each record's
 * message to one watcher that all outputs share.
 */
#include "program/output/list_frame.h"

#include <utility>

#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/controls/vkPushButton.h"
#include "library/dialogs/app_functions.h"
#include "platform/db/database.h"
#include "program/output/output_values.h"

namespace vorovoz::output {

namespace {

// Returned by reference, so watchRecords replaces the one stored function in place.
std::function<void(const std::string&)>& recordWatch() {
    static std::function<void(const std::string&)> watch;
    return watch;
}

}  // namespace

// Area 0 is turned into a number now, because another area may be selected when the destructor
// runs.
AreaFreeze::AreaFreeze(int area) : area_(area ? area : host::db::selected()) {
    auto& a = host::db::area(area_);
    a.suspendNotifications();
    order_ = a.order();
    record_ = a.recno();
}

AreaFreeze::~AreaFreeze() {
    auto& a = host::db::area(area_);
    // An area closed in the meantime has no order or record to restore, but its notifications are
    // still resumed. They come last, so the moves here happen while suspended.
    if (a.used()) {
        a.setOrder(order_);
        a.goTo(uint32_t(record_));
    }
    a.resumeNotifications();
}

AreaReselect::AreaReselect(int area) : area_(area ? area : host::db::selected()) {}

AreaReselect::~AreaReselect() {
    host::db::select(area_);
}

Progress::Progress(const std::string& message, std::string prefix) : prefix_(std::move(prefix)) {
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
    item_ = bar ? bar->GetItem("ProgressBar") : nullptr;
    if (auto item = std::dynamic_pointer_cast<vkProgressItem>(item_)) {
        item->Start();
        item->SetMessage(message);
    }
    message_ = message;
}

Progress::~Progress() {
    if (auto item = std::dynamic_pointer_cast<vkProgressItem>(item_))
        item->Stop();
}

void Progress::record() {
    message_ = progressMessage(prefix_);
    if (auto item = std::dynamic_pointer_cast<vkProgressItem>(item_))
        item->SetMessage(message_);
    // Calling an empty std::function would throw.
    if (recordWatch())
        recordWatch()(message_);
}

std::function<void(const std::string&)> watchRecords(std::function<void(const std::string&)> watch) {
    return std::exchange(recordWatch(), std::move(watch));
}

BlockedButtons::BlockedButtons(std::vector<host::ObjectRef> buttons, bool enableAfter)
    : buttons_(std::move(buttons)), enableAfter_(enableAfter) {
    for (auto& b : buttons_)
        if (auto button = std::dynamic_pointer_cast<vkPushButton>(b))
            button->Disable();
}

BlockedButtons::~BlockedButtons() {
    if (!enableAfter_)
        return;
    for (auto& b : buttons_)
        if (auto button = std::dynamic_pointer_cast<vkPushButton>(b))
            button->Enable();
}

}  // namespace vorovoz::output
