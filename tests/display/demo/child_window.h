#pragma once
// What the demo program's windows share: a child window of the main window, and the labels and
// positions their forms are made of.

#include <functional>
#include <memory>
#include <string>

#include "library/dialogs/app_functions.h"
#include "platform/core/value.h"
#include "platform/gui/dialog.h"

namespace demo {

// A position or a size as the library's parts take it.
host::Value at(double x, double y);

// A text label of 70 x 20 at {x, y} on the area.
void label(const std::shared_ptr<host::Window>& area, const std::string& caption, double x, double y);

// A child window of 430 x 330 over the main window, in its drawing area and placed by it (cascading),
// titled and created; `prepare` runs on it before it is created.
template <class D>
std::shared_ptr<D> childWindow(const std::string& title, const std::function<void(D&)>& prepare = {}) {
    auto app = std::dynamic_pointer_cast<host::Dialog>(GETAPP());
    auto d = host::make<D>(host::Value(std::static_pointer_cast<host::Object>(app->drawingArea())),
                           host::Value(), host::Value(), host::Value::array({430, 330}));
    if (prepare)
        prepare(*d);
    d->EnableAutoScroll(false);
    d->title(title);
    d->Create();
    return d;
}

}  // namespace demo
