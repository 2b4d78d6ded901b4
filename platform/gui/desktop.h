#pragma once

#include <memory>

#include "platform/gui/window.h"

namespace host {

// The desktop: always created, never drawn, the parent of every top-level window. Headless it is
// 1024 x 768; the display sets the screen's available size; tests may set any size.
class Desktop : public Window {
public:
    const Class& classObject() const override;

    static std::shared_ptr<Desktop> instance();

    // Input that reaches the desktop itself goes nowhere.
    bool mouseTransparent() const override { return true; }

protected:
    void drawLook(PS&) override {}
    void sizeChanged(SizeF) override {}
};

namespace test {
// Sets the desktop size (the default is 1024 x 768).
void setDesktopSize(SizeF size);
}  // namespace test

}  // namespace host
