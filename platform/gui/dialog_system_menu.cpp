// The system menu of a dialog's frame: opened by its icon in the title bar or by the keyboard,
// with the commands of the frame's buttons and keys.

#include <algorithm>
#include <memory>

#include "platform/core/literal.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/system_metrics.h"

namespace host {

bool Dialog::sysMenu(std::optional<bool> v) {
    bool before = swapSetting(sysMenu_, v);
    if (status() == 1 && sysMenu_ != before)
        invalidateRect();
    return before;
}

Rect Dialog::systemIconRect() const {
    Rect bar = titleBarRect();
    if (bar.isEmpty() || !sysMenu_)
        return {};
    int bh = std::max(1, captionHeight() - 4);
    return {bar.x1 + 2, bar.y1 + 2, bar.x1 + 3 + bh, bar.y1 + 1 + bh};
}

bool Dialog::openSystemMenu() {
    Rect icon = systemIconRect();
    if (status() != 1 || icon.isEmpty())
        return false;
    if (systemMenu_)
        systemMenu_->destroy();
    systemMenu_ = make<Menu>();
    fillSystemMenu(*systemMenu_);
    if (!systemMenu_->popup(selfWindow(), {double(icon.x1), double(icon.y1)}))
        return false;
    // Ready for Enter, as such menus open: on the first command the frame allows.
    for (int pos = 1; pos <= systemMenu_->numItems(); ++pos)
        if (!systemMenu_->item(pos)->isSeparator() && systemMenu_->isItemEnabled(pos)) {
            systemMenu_->selectItem(pos);
            break;
        }
    return true;
}

void Dialog::fillSystemMenu(Menu& menu) {
    std::weak_ptr<Window> weakSelf = selfWindow();
    auto command = [weakSelf](void (*run)(Dialog&)) {
        return Value(Block([weakSelf, run](const Args&) {
            if (auto d = std::dynamic_pointer_cast<Dialog>(weakSelf.lock()); d && d->status() == 1)
                run(*d);
            return Value();
        }));
    };
    // The keys a child window's frame takes do the same, so the menu names them.
    const bool child = isChildFrame();
    auto caption = [child](std::string text, const char* keys) { return child ? text + "\t" + keys : text; };
    auto add = [&menu](const std::string& text, const Value& action, bool enabled) {
        int pos = menu.addItem(Value::array({Value(text), action, Value(0), Value(0)}));
        if (!enabled)
            menu.disableItem(pos);
    };
    auto separator = [&menu] {
        menu.addItem(Value::array({Value(), Value(), Value(kMenuSeparator), Value(0)}));
    };

    add(caption("~Wiederherstellen", "Strg+F5"), command([](Dialog& d) { d.setFrameState(kFrameNormal); }),
        frameState_ != kFrameNormal);
    add(caption("~Verschieben", "Strg+F7"), command([](Dialog& d) { d.startKeyGesture(KeyGesture::move); }),
        frameState_ != kFrameMaximized);
    add(caption("~Größe ändern"_cp, "Strg+F8"),
        command([](Dialog& d) { d.startKeyGesture(KeyGesture::size); }),
        frameState_ == kFrameNormal && metrics::sizingBorder(border()));
    add(caption("Mi~nimieren", "Strg+F9"), command([](Dialog& d) { d.setFrameState(kFrameMinimized); }),
        minButton_ && frameState_ != kFrameMinimized);
    add(caption("Ma~ximieren", "Strg+F10"), command([](Dialog& d) { d.setFrameState(kFrameMaximized); }),
        maxButton_ && frameState_ != kFrameMaximized);
    separator();
    // As the close button: the program decides whether the window goes.
    add("~Schließen"_cp,
        command([](Dialog& d) { detail::postInput(event::kClose, Value(), Value(), d.selfWindow()); }), true);
    if (child) {
        separator();
        add(caption("Nä~chstes"_cp, "Strg+F6"), command([](Dialog& d) { d.activateNextChild(false); }), true);
    }
}

}  // namespace host
