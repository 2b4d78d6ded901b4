/*
 * Builds the small parts the demo's forms share: a pair of numbers as an array value, and a static
 * text created on its area.
 */
#include "tests/display/demo/child_window.h"

#include "platform/gui/static.h"

namespace demo {

host::Value at(double x, double y) {
    return host::Value::array({x, y});
}

void label(const std::shared_ptr<host::Window>& area, const std::string& caption, double x, double y) {
    auto s = host::make<host::Static>();
    s->type(host::kStaticText);
    s->setCaption(caption);
    s->init(area, {}, {x, y}, {70, 20});
    s->create();
}

}  // namespace demo
