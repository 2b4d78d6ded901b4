#include "platform/gui/desktop.h"

#include "platform/gui/hooks_connection.h"

namespace host {

const Class& Desktop::classObject() const {
    static const Class c("HostDesktop", {&Window::classObject()});
    return c;
}

std::shared_ptr<Desktop> Desktop::instance() {
    // Made once and never released: windows of any thread find their root in it.
    static std::shared_ptr<Desktop> desktop = [] {
        auto d = make<Desktop>();
        d->init({}, {}, {0, 0}, {1024, 768});
        d->createRoot();
        detail::connectHooks();
        return d;
    }();
    return desktop;
}

namespace test {
void setDesktopSize(SizeF size) {
    Desktop::instance()->setSize(size);
}
}  // namespace test

}  // namespace host
