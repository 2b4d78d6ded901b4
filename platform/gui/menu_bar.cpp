/*
 * Lays out, draws and drives the prompts of a dialog's menu bar, on top of the item list and
 * open-menu handling inherited from Menu. Drawing and hit testing both take their geometry from
 * promptRect, so what is seen and what is clicked agree. Keys, clicks and choices all end in
 * openPrompt, except that an item without sub menu goes through Menu::choose and that clicks go to
 * Menu while menus are open. Creating and destroying the bar changes the dialog's client region,
 * from which frameResized then places the bar.
 */
#include "platform/gui/menu_bar.h"

#include "platform/core/cp850.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gui/dialog.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {
constexpr int kPromptPad = 8;
}

const Class& MenuBar::classObject() const {
    static const Class c("HostMenuBar", {&Menu::classObject()});
    return c;
}

std::shared_ptr<MenuBar> MenuBar::of(const std::shared_ptr<Dialog>& dialog) {
    if (!dialog)
        return nullptr;
    for (auto& c : dialog->childList())
        if (auto bar = std::dynamic_pointer_cast<MenuBar>(c))
            return bar;
    auto bar = make<MenuBar>();
    // The width of 0 is provisional: created() sets the real one through frameResized.
    bar->init(dialog, dialog, {}, {0, double(kHeight)});
    if (dialog->status() == 1)
        bar->create();
    return bar;
}

void MenuBar::created() {
    open_ = false;
    // The height must be reserved before frameResized reads the client size, or the bar would be
    // placed by the old region.
    if (auto d = std::dynamic_pointer_cast<Dialog>(parent()))
        d->setMenuBarHeight(kHeight);
    frameResized();
}

void MenuBar::destroying() {
    closeAll();
    if (auto d = std::dynamic_pointer_cast<Dialog>(parent()); d && d->status() == 1)
        d->setMenuBarHeight(0);
}

void MenuBar::frameResized() {
    auto d = std::dynamic_pointer_cast<Dialog>(parent());
    if (!d)
        return;
    PointF cp = d->clientPos();
    SizeF cs = d->clientSize();
    // With y up, the strip starts where the client region ends: a client at y 0 and 300 high puts
    // the bar at 300 to 320.
    setPosAndSize({cp.x, cp.y + cs.height}, {cs.width, double(kHeight)});
}

// Adds up the prompt widths from the left. Captions 30 and 40 wide give x 2 to 47 and 48 to 103; a
// position outside the list gives an empty rectangle.
Rect MenuBar::promptRect(int pos) const {
    std::string font = fontCompoundName();
    int x = 2;
    for (int i = 1; i <= numItems(); ++i) {
        const Item& it = items_[std::size_t(i - 1)];
        std::string caption = parseCaption(it.subMenu ? it.subMenu->title() : it.caption).text;
        int w = (caption.empty() ? 0 : textExtent(font, caption).width) + 2 * kPromptPad;
        if (i == pos)
            return {x, 1, x + w - 1, kHeight - 2};
        x += w;
    }
    return {};
}

int MenuBar::itemAt(PointF local) const {
    Point p{int(local.x), int(local.y)};
    for (int i = 1; i <= numItems(); ++i)
        if (promptRect(i).contains(p) && !items_[std::size_t(i - 1)].isSeparator())
            return i;
    return 0;
}

bool MenuBar::frameKey(int key) {
    if (status() != 1 || !isVisible() || numItems() == 0)
        return false;
    if (key == key::f(10)) {
        openPrompt(nextItem(0, 1), true);
        return true;
    }
    if (key < key::alt(0) || key > key::alt(255))
        return false;
    // The range check above keeps the difference within 0 to 255, so the cast loses nothing. Upper
    // case makes Alt+f and Alt+F match alike.
    unsigned char wanted = cp850::toUpper(static_cast<unsigned char>(key - key::alt(0)));
    for (int pos = 1; pos <= numItems(); ++pos) {
        const Item& it = items_[std::size_t(pos - 1)];
        if (!it.isSeparator() && captionHotKey(it.subMenu ? it.subMenu->title() : it.caption) == wanted) {
            openPrompt(pos, true);
            return true;
        }
    }
    return false;
}

void MenuBar::choose(int pos) {
    const Item* it = item(pos);
    if (it && it->subMenu) {
        openPrompt(pos, true);
        return;
    }
    Menu::choose(pos);
}

bool MenuBar::nativeMouse(MouseAction action, int button, PointF local) {
    // With a menu open, the press may have to close it, so Menu decides.
    if (!openMenus().empty())
        return Menu::nativeMouse(action, button, local);
    if (action != MouseAction::down || button != 1)
        return false;
    int pos = itemAt(local);
    if (pos == 0)
        return false;
    // Unlike the keyboard, a click opens the pull-down with no item highlighted.
    openPrompt(pos, false);
    return true;
}

void MenuBar::drawLook(PS& ps) {
    Size size = ps.size();
    ps.setAreaColor(kColorPaleGray);
    ps.box({0, 0}, {double(size.width - 1), double(size.height - 1)}, kBoxFill);
    ps.setLineColor(kColorDarkGray);
    ps.drawLine(PointF{0, 0}, PointF{double(size.width - 1), 0});
    usePartFont(ps, *this);
    int d = descent(ps);
    for (int pos = 1; pos <= numItems(); ++pos) {
        const Item& it = items_[std::size_t(pos - 1)];
        if (it.isSeparator())
            continue;
        Rect r = promptRect(pos);
        bool lit = pos == highlighted_;
        if (lit) {
            ps.setAreaColor(kMarkColor);
            ps.box({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y2)}, kBoxFill);
        }
        // Disabled wins over highlighted, so a lit grey prompt keeps its grey text.
        int color = !it.enabled ? kDisabledTextColor : lit ? kMarkTextColor : kColorNeutral;
        int baseline = r.y1 + (r.height() - lineHeight(ps)) / 2 + d;
        drawCaption(ps, parseCaption(it.subMenu ? it.subMenu->title() : it.caption), r.x1 + kPromptPad,
                    baseline, color);
    }
}

}  // namespace host
