/*
 * Runs pull-down and pop-up menus as one shared session: the chain of open menus, the bar they
 * hang from, and the root window that holds the mouse capture and key grab. popup() or
 * MenuBar::openPrompt() starts the session, openSubMenu() extends the chain, and closeAll() ends
 * it and gives capture and grab back. Keys reach menuKey() and mouse actions sessionMouse(), which
 * work on the chain rather than on the window that received them. Choosing a plain item first
 * closes the session and then queues an event, and handleEvent() runs the item's action when that
 * event arrives.
 */
#include "platform/gui/menu.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/focus.h"
#include "platform/gui/input_state.h"
#include "platform/gui/menu_bar.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {

constexpr int kTextLeft = 20;  // room for the check mark
constexpr int kArrowRoom = 18;

// A single instance serves the whole program, so one set of menus is open at a time. While active,
// root is set; the chain may still be empty when a bar has a prompt highlighted with nothing
// pulled down.
struct Session {
    std::weak_ptr<MenuBar> bar;
    std::vector<std::shared_ptr<Menu>> chain;  // open pop-ups, outermost first
    // Holds the mouse capture and the key grab: keys reach the open menus without moving the
    // focus (a focus change would make the library validate the entry being typed in).
    std::shared_ptr<Window> root;
    bool active = false;
};

Session& session() {
    static Session s;
    return s;
}

std::string captionPart(const std::string& caption, bool accelerator) {
    auto tab = caption.find('\t');
    if (tab == std::string::npos)
        return accelerator ? std::string() : caption;
    return accelerator ? caption.substr(tab + 1) : caption.substr(0, tab);
}

bool containsDesktop(const std::shared_ptr<Window>& w, PointF d, PointF& local) {
    PointF o = w->positionOnDesktop();
    SizeF s = w->currentSize();
    // local is filled in even when the answer is false. Left and bottom edges belong to the
    // window, right and top do not, so two windows side by side never both match.
    local = {d.x - o.x, d.y - o.y};
    return local.x >= 0 && local.y >= 0 && local.x < s.width && local.y < s.height;
}

// The window the open menus lie in, and a point of `from` in its coordinates.
std::shared_ptr<Window> hostOf(const std::shared_ptr<Window>& from) {
    auto top = from ? from->topLevel() : nullptr;
    return top ? top : AppDesktop();
}

PointF inHost(const std::shared_ptr<Window>& from, const std::shared_ptr<Window>& host, PointF p) {
    if (!from || from == host)
        return p;
    // Both origins are on the desktop, so their difference converts: from at (300, 200) and host
    // at (100, 50) turn (10, 20) into (210, 170). Without from, p is taken as host coordinates
    // already.
    PointF a = from->positionOnDesktop(), h = host->positionOnDesktop();
    return {a.x - h.x + p.x, a.y - h.y + p.y};
}

// Places a menu in the host window with its upper-left corner at `topLeft`, kept inside the host.
void place(const std::shared_ptr<Menu>& m, const std::shared_ptr<Window>& host, PointF topLeft, SizeF size) {
    SizeF hs = host->currentSize();
    double x = std::clamp(topLeft.x, 0.0, std::max(0.0, hs.width - size.width));
    // With y upward, the lower edge is the top minus the height. A 120 high menu at top 100 would
    // start at -20 and is moved up to 0. The inner max matters when the menu is larger than the
    // host: it keeps the upper limit from falling below the lower one, which std::clamp does not
    // allow.
    double y = std::clamp(topLeft.y - size.height, 0.0, std::max(0.0, hs.height - size.height));
    if (m->status() != 1) {
        m->init(host, {}, {x, y}, size, {}, false);
        m->create();
    } else if (m->parent() != host) {
        m->setParent(host);
    }
    m->setPosAndSize({x, y}, size);
    m->show();
    m->toFront();
}

void startSession(const std::shared_ptr<Window>& root, const std::shared_ptr<MenuBar>& bar) {
    Session& s = session();
    s.active = true;
    s.root = root;
    s.bar = bar;
    root->captureMouse(true);
    detail::setKeyGrab(root);
}

// Routes a mouse action of the session (the root holds the capture) to the open menu under it.
bool sessionMouse(Window::MouseAction action, int button, PointF desktop) {
    Session& s = session();
    PointF local;
    // Innermost first, because a submenu overlaps the edge of the menu it came from. m is a copy
    // that keeps the menu alive when an action closes the session and clears the chain; the loop
    // returns right after, so the iterator is not used again.
    for (auto it = s.chain.rbegin(); it != s.chain.rend(); ++it) {
        auto m = *it;
        if (!containsDesktop(m, desktop, local))
            continue;
        int pos = m->itemAt(local);
        if (action == Window::MouseAction::move || action == Window::MouseAction::down) {
            if (pos)
                m->selectItem(pos);
            const Menu::Item* item = pos ? m->item(pos) : nullptr;
            if (item && item->subMenu && item->enabled && action == Window::MouseAction::down)
                m->selectItem(pos), Menu::menuKey(key::kRight);
        } else if (action == Window::MouseAction::up && button == 1 && pos) {
            m->selectItem(pos);
            Menu::menuKey(key::kEnter);
        }
        return true;
    }
    if (auto bar = s.bar.lock(); bar && containsDesktop(bar, desktop, local)) {
        int pos = bar->itemAt(local);
        if (pos && action == Window::MouseAction::down) {
            // Pressing the highlighted prompt while its menu is open closes everything; another
            // prompt opens instead. Plain motion switches prompts only while a menu is open.
            if (pos == bar->highlighted() && !s.chain.empty())
                Menu::closeAll();
            else
                bar->openPrompt(pos, false);
        } else if (pos && action == Window::MouseAction::move && pos != bar->highlighted() &&
                   !s.chain.empty()) {
            bar->openPrompt(pos, false);
        }
        return true;
    }
    if (action == Window::MouseAction::down)
        Menu::closeAll();
    return true;
}

}  // namespace

Menu::Menu() {
    setColorBG(kColorPaleGray);
}

const Class& Menu::classObject() const {
    static const Class c("HostMenu", {&Window::classObject()});
    return c;
}

std::string Menu::title(std::optional<std::string> v) {
    std::string old = title_;
    if (v) {
        title_ = *v;
        if (auto p = std::dynamic_pointer_cast<MenuBar>(parent()))
            p->invalidateRect();
    }
    return old;
}

std::optional<Menu::Item> Menu::parseEntry(const Value& entry) {
    if (!entry.isArray() || entry.array()->empty())
        return std::nullopt;
    const Array& a = *entry.array();
    // Missing trailing elements read as empty values, so short entries are accepted. The order of
    // the tests matters: a submenu needs no caption, and a separator is known by its style, which
    // has to be read before the caption is required.
    auto at = [&](std::size_t i) { return i < a.size() ? a[i] : Value(); };
    Item item;
    if (auto sub = at(0).objectAs<Menu>()) {
        item.subMenu = sub;
        return item;
    }
    if (at(2).isNumber())
        item.style = int(at(2).number());
    if (at(3).isNumber())
        item.attributes = int(at(3).number());
    if (item.isSeparator())
        return item;
    if (!at(0).isText())
        return std::nullopt;
    item.caption = at(0).text();
    if (at(1).isBlock())
        item.action = at(1).block();
    return item;
}

int Menu::addItem(const Value& entry) {
    return insItem(numItems() + 1, entry);
}

int Menu::insItem(int pos, const Value& entry) {
    auto item = parseEntry(entry);
    if (!item || pos < 1 || pos > numItems() + 1)
        return 0;
    items_.insert(items_.begin() + (pos - 1), *item);
    invalidateRect();
    return numItems();
}

bool Menu::setItem(int pos, const Value& entry) {
    auto item = parseEntry(entry);
    if (!item || pos < 1 || pos > numItems())
        return false;
    Item& old = items_[std::size_t(pos - 1)];
    // An entry has no place for these two, so a replaced item keeps its check mark and enabled
    // state.
    item->checked = old.checked;
    item->enabled = old.enabled;
    old = *item;
    invalidateRect();
    return true;
}

Value Menu::getItem(int pos) const {
    const Item* it = item(pos);
    if (!it)
        return {};
    if (it->subMenu)
        return Value::array({Value(it->subMenu), Value(), Value(it->style), Value(it->attributes)});
    Value caption = it->isSeparator() ? Value() : Value(it->caption);
    Value action = it->action ? Value(it->action) : Value();
    return Value::array({caption, action, Value(it->style), Value(it->attributes)});
}

bool Menu::delItem(int pos) {
    if (!item(pos))
        return false;
    items_.erase(items_.begin() + (pos - 1));
    // The highlight stays on its item: deleting 2 with 4 highlighted gives 3, and deleting the
    // highlighted item leaves none.
    if (highlighted_ >= pos)
        highlighted_ = highlighted_ == pos ? 0 : highlighted_ - 1;
    invalidateRect();
    return true;
}

const Menu::Item* Menu::item(int pos) const {
    // The pointer goes into the vector and is valid only until an item is inserted or deleted.
    return pos >= 1 && pos <= numItems() ? &items_[std::size_t(pos - 1)] : nullptr;
}

bool Menu::setItemFlag(int pos, bool Item::*flag, bool on) {
    if (!item(pos))
        return false;
    items_[std::size_t(pos - 1)].*flag = on;
    invalidateRect();
    return true;
}

bool Menu::checkItem(int pos, bool check) {
    return setItemFlag(pos, &Item::checked, check);
}

bool Menu::isItemChecked(int pos) const {
    return item(pos) && item(pos)->checked;
}

bool Menu::enableItem(int pos) {
    return setItemFlag(pos, &Item::enabled, true);
}

bool Menu::disableItem(int pos) {
    return setItemFlag(pos, &Item::enabled, false);
}

bool Menu::isItemEnabled(int pos) const {
    return item(pos) && item(pos)->enabled;
}

bool Menu::selectItem(int pos) {
    const Item* it = item(pos);
    if (!it || it->isSeparator())
        return false;
    highlight(pos);
    return true;
}

void Menu::highlight(int pos) {
    // Moving within the same item queues nothing, and neither does clearing the highlight or
    // changing it while closed.
    if (pos == highlighted_)
        return;
    highlighted_ = pos;
    invalidateRect();
    if (open_ && pos)
        PostAppEvent(event::kItemMarked, Value(pos), Value(), selfWindow());
}

int Menu::nextItem(int from, int step) const {
    int n = numItems();
    for (int i = 1; i <= n; ++i) {
        // The added n is there because % may give a negative result in C++: from 1 back by 1 among
        // 5 items gives (-1 % 5 + 5) % 5 + 1 = 5. After a full round the start itself is tried; 0
        // means that there are only separators, or no items at all.
        int pos = ((from - 1 + step * i) % n + n) % n + 1;
        if (!items_[std::size_t(pos - 1)].isSeparator())
            return pos;
    }
    return 0;
}

SizeF Menu::popupSize() const {
    std::string font = fontCompoundName();
    // The 4 is the 2 pixel border above and below the items that itemRect() assumes; the sum of
    // row heights here has to match the one there, or the last item would not fit.
    int width = 60, height = 4;
    for (const Item& it : items_) {
        if (it.isSeparator()) {
            height += kSeparatorHeight;
            continue;
        }
        std::string caption = it.subMenu ? it.subMenu->title() : it.caption;
        std::string text = parseCaption(captionPart(caption, false)).text;
        std::string acc = captionPart(caption, true);
        int w = kTextLeft + (text.empty() ? 0 : textExtent(font, text).width) + kArrowRoom;
        if (!acc.empty())
            w += 20 + textExtent(font, acc).width;
        width = std::max(width, w);
        height += kRowHeight;
    }
    return {double(width), double(height)};
}

Rect Menu::itemRect(int pos) const {
    int h = roundCoordinate(currentSize().height), w = roundCoordinate(currentSize().width);
    // Counts down from the top, since y grows upward. Corners are inclusive: in a window 64 high
    // with rows of 20, item 1 covers 42 to 61 and item 2 covers 22 to 41.
    int top = h - 2;
    for (int i = 1; i <= numItems(); ++i) {
        int rh = items_[std::size_t(i - 1)].isSeparator() ? kSeparatorHeight : kRowHeight;
        if (i == pos)
            return {2, top - rh, w - 3, top - 1};
        top -= rh;
    }
    return {};
}

int Menu::itemAt(PointF local) const {
    Point p{int(local.x), int(local.y)};
    for (int i = 1; i <= numItems(); ++i)
        if (itemRect(i).contains(p))
            return items_[std::size_t(i - 1)].isSeparator() ? 0 : i;
    return 0;
}

bool Menu::popup(const std::shared_ptr<Window>& w, PointF pos) {
    if (items_.empty())
        return false;
    // An open session ends first, so its capture and grab are released before this menu takes
    // them. closeAll() also clears open_ on this menu if it was open itself, so open_ has to be
    // set afterwards.
    closeAll();
    auto host = hostOf(w);
    auto me = std::static_pointer_cast<Menu>(selfWindow());
    highlighted_ = 0;
    open_ = true;
    place(me, host, inHost(w, host, pos), popupSize());
    session().chain = {me};
    startSession(me, nullptr);
    return true;
}

void Menu::openSubMenu(int pos, bool highlightFirst) {
    const Item* it = item(pos);
    if (!it || !it->subMenu || !it->enabled || it->subMenu->items_.empty())
        return;
    Session& s = session();
    // Everything opened below this menu closes first.
    while (!s.chain.empty() && s.chain.back().get() != this) {
        s.chain.back()->open_ = false;
        s.chain.back()->hide();
        s.chain.pop_back();
    }
    auto sub = it->subMenu;
    auto host = parent();
    Rect r = itemRect(pos);
    // The +3 lines up the rows: the first row of a menu ends 3 below its upper edge, so the
    // submenu's first item stands level with the one that opened it. The 2 taken off lets the
    // frames overlap.
    PointF topLeft{currentPos().x + currentSize().width - 2, currentPos().y + r.y2 + 3};
    sub->highlighted_ = 0;
    sub->open_ = true;
    place(sub, host, topLeft, sub->popupSize());
    s.chain.push_back(sub);
    if (highlightFirst)
        sub->highlight(sub->nextItem(0, 1));
}

void Menu::choose(int pos) {
    const Item* it = item(pos);
    if (!it || it->isSeparator() || !it->enabled)
        return;
    if (it->subMenu) {
        openSubMenu(pos, true);
        return;
    }
    // Closed before the event is queued, so capture and grab are already released when the action
    // runs. me is fetched first because closing drops the session's reference to this menu.
    auto me = selfWindow();
    closeAll();
    PostAppEvent(event::kItemSelected, Value(pos), Value(), me);
}

void Menu::closeAll() {
    Session& s = session();
    if (!s.active)
        return;
    // Cleared first, so a nested call during the teardown returns at once.
    s.active = false;
    for (auto& m : s.chain) {
        m->open_ = false;
        m->highlighted_ = 0;
        m->hide();
    }
    s.chain.clear();
    if (auto bar = s.bar.lock()) {
        bar->highlighted_ = 0;
        bar->open_ = false;
        bar->invalidateRect();
    }
    s.bar.reset();
    if (s.root)
        s.root->captureMouse(false);
    detail::setKeyGrab(nullptr);
    s.root.reset();
}

std::vector<std::shared_ptr<Window>> Menu::openMenus() {
    std::vector<std::shared_ptr<Window>> out;
    Session& s = session();
    if (!s.active)
        return out;
    if (auto bar = s.bar.lock())
        out.push_back(bar);
    for (auto& m : s.chain)
        out.push_back(m);
    return out;
}

bool Menu::menuKey(int key) {
    Session& s = session();
    if (!s.active)
        return false;
    auto bar = s.bar.lock();
    if (s.chain.empty()) {
        // A menu bar whose prompt is highlighted but closed.
        if (!bar)
            return false;
        return bar->barKey(key);
    }
    // Keys work on the innermost open menu. The copy keeps it alive while choose() clears the
    // chain.
    auto m = s.chain.back();
    switch (key) {
        case key::kUp:
            // Without a highlight the step starts from 1, so Up lands on the last item; from 0 it
            // would stop one short of it.
            m->highlight(m->nextItem(m->highlighted_ ? m->highlighted_ : 1, -1));
            return true;
        case key::kDown:
            m->highlight(m->nextItem(m->highlighted_, 1));
            return true;
        case key::kRight: {
            const Item* it = m->item(m->highlighted_);
            if (it && it->subMenu)
                m->openSubMenu(m->highlighted_, true);
            else if (bar)
                bar->openPrompt(bar->nextItem(bar->highlighted_, 1), true);
            return true;
        }
        case key::kLeft:
            if (s.chain.size() > 1) {
                s.chain.back()->open_ = false;
                s.chain.back()->hide();
                s.chain.pop_back();
            } else if (bar) {
                bar->openPrompt(bar->nextItem(bar->highlighted_, -1), true);
            }
            return true;
        case key::kEnter:
            m->choose(m->highlighted_);
            return true;
        case key::kEsc:
            // Esc goes back one level. A lone pop-up without a bar empties the chain, and
            // closeAll() must then run to release capture and grab; a lone menu under a bar ends
            // the whole session.
            if (s.chain.size() > 1 || !bar) {
                s.chain.back()->open_ = false;
                s.chain.back()->hide();
                s.chain.pop_back();
                if (s.chain.empty())
                    closeAll();
            } else {
                closeAll();
            }
            return true;
        case key::f(10):
            closeAll();
            return true;
        default:
            break;
    }
    // Alt with a letter counts as the letter. Codes above 255 are used up here, because the cast
    // below would turn 321 into 65, an A.
    int c = key >= key::alt(0) ? key - key::alt(0) : key;
    if (c < 32 || c > 255)
        return true;
    unsigned char wanted = cp850::toUpper(static_cast<unsigned char>(c));
    for (int pos = 1; pos <= m->numItems(); ++pos) {
        const Item* it = m->item(pos);
        std::string caption = it->subMenu ? it->subMenu->title() : it->caption;
        if (!it->isSeparator() && captionHotKey(captionPart(caption, false)) == wanted) {
            m->highlight(pos);
            m->choose(pos);
            break;
        }
    }
    return true;
}

void Menu::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (code == event::kItemSelected && status() == 1) {
        const Item* it = mp1.isNumber() ? item(int(mp1.number())) : nullptr;
        if (it && it->action) {
            auto keep = selfWindow();
            it->action(mp1, Value(), Value(keep));
            return;
        }
    }
    // A menu never holds the focus: a key addressed to it came through the key grab of an open
    // menu, and one that arrives after the menus closed is dropped rather than handed up.
    if (code == event::kKeyboard) {
        if (session().active && session().root.get() == this && mp1.isNumber())
            menuKey(int(mp1.number()));
        return;
    }
    if (code == event::kMotion && session().active && session().root.get() == this && mp1.isArray()) {
        const Array& p = *mp1.array();
        PointF o = positionOnDesktop();
        sessionMouse(MouseAction::move, 0, {o.x + p[0].number(), o.y + p[1].number()});
        return;
    }
    Window::handleEvent(code, mp1, mp2);
}

bool Menu::nativeMouse(MouseAction action, int button, PointF local) {
    if (!session().active || session().root.get() != this)
        return false;
    PointF o = positionOnDesktop();
    return sessionMouse(action, button, {o.x + local.x, o.y + local.y});
}

void Menu::created() {
    // A menu created before it is opened hides itself; popup(), openSubMenu() and openPrompt() set
    // open_ before place() creates the window.
    if (!open_)
        hide();
}

void Menu::drawLook(PS& ps) {
    Size size = ps.size();
    drawRaisedFace(ps, {0, 0, size.width - 1, size.height - 1}, false);
    usePartFont(ps, *this);
    int d = descent(ps);
    for (int pos = 1; pos <= numItems(); ++pos) {
        const Item& it = items_[std::size_t(pos - 1)];
        Rect r = itemRect(pos);
        if (it.isSeparator()) {
            int y = (r.y1 + r.y2) / 2;
            ps.setLineColor(kColorDarkGray);
            ps.drawLine(PointF{double(r.x1 + 2), double(y)}, PointF{double(r.x2 - 2), double(y)});
            ps.setLineColor(kColorWhite);
            ps.drawLine(PointF{double(r.x1 + 2), double(y - 1)}, PointF{double(r.x2 - 2), double(y - 1)});
            continue;
        }
        bool lit = pos == highlighted_;
        if (lit) {
            ps.setAreaColor(kMarkColor);
            ps.box({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y2)}, kBoxFill);
        }
        int color = !it.enabled ? kDisabledTextColor : lit ? kMarkTextColor : kColorNeutral;
        // Centres the text line and adds the descent to reach the baseline: row height 20, line
        // height 14 and descent 3 put it 6 above the lower edge.
        int baseline = r.y1 + (r.height() - lineHeight(ps)) / 2 + d;
        std::string caption = it.subMenu ? it.subMenu->title() : it.caption;
        drawCaption(ps, parseCaption(captionPart(caption, false)), r.x1 + kTextLeft, baseline, color);
        std::string acc = captionPart(caption, true);
        if (!acc.empty()) {
            ps.setTextColor(color);
            ps.drawText(PointF{double(r.x2 - kArrowRoom - textWidth(ps, acc)), double(baseline)}, acc);
        }
        ps.setLineColor(color);
        if (it.checked) {
            int x = r.x1 + 5, y = r.y1 + r.height() / 2;
            for (int k = 0; k < 2; ++k) {
                ps.drawLine(PointF{double(x), double(y + k)}, PointF{double(x + 2), double(y - 2 + k)});
                ps.drawLine(std::nullopt, PointF{double(x + 7), double(y + 3 + k)});
            }
        }
        if (it.subMenu) {
            int x = r.x2 - 10, y = r.y1 + r.height() / 2;
            // Four upright lines of 7, 5, 3 and 1 pixels form an arrow pointing right.
            for (int k = 0; k < 4; ++k)
                ps.drawLine(PointF{double(x + k), double(y - 3 + k)},
                            PointF{double(x + k), double(y + 3 - k)});
        }
    }
}

}  // namespace host

namespace host {

// The bar's prompts open through the menu session, so they live next to it.
void MenuBar::openPrompt(int pos, bool highlightFirst) {
    const Item* it = item(pos);
    if (!it || it->isSeparator())
        return;
    Session& s = session();
    auto me = std::static_pointer_cast<MenuBar>(selfWindow());
    // Only the pop-ups close here, not the session, so capture and grab stay in place while the
    // user goes from prompt to prompt.
    for (auto& m : s.chain) {
        m->open_ = false;
        m->highlighted_ = 0;
        m->hide();
    }
    s.chain.clear();
    if (!s.active)
        startSession(me, me);
    // Set before highlight(), which queues the marked event only for an open menu. A disabled
    // prompt or an empty submenu leaves the session running with an empty chain, and menuKey()
    // then passes keys to barKey().
    open_ = true;
    highlight(pos);
    if (!it->enabled)
        return;
    if (!it->subMenu) {
        choose(pos);
        return;
    }
    auto sub = it->subMenu;
    if (sub->items_.empty())
        return;
    auto host = hostOf(me);
    Rect r = promptRect(pos);
    // The prompt's lower left corner becomes the menu's upper left one, so it hangs below the bar.
    PointF topLeft = inHost(me, host, {double(r.x1), double(r.y1)});
    sub->highlighted_ = 0;
    sub->open_ = true;
    place(sub, host, topLeft, sub->popupSize());
    s.chain.push_back(sub);
    if (highlightFirst)
        sub->highlight(sub->nextItem(0, 1));
}

// menuKey() calls this while no menu is pulled down. Every key is used up, including those with no
// effect, and with no prompt highlighted Down and Enter do nothing because item 0 does not exist.
bool MenuBar::barKey(int key) {
    switch (key) {
        case key::kLeft:
            openPrompt(nextItem(highlighted_, -1), false);
            return true;
        case key::kRight:
            openPrompt(nextItem(highlighted_, 1), false);
            return true;
        case key::kDown:
        case key::kEnter:
            openPrompt(highlighted_, true);
            return true;
        case key::kEsc:
        case key::f(10):
            closeAll();
            return true;
        default:
            return true;
    }
}

}  // namespace host
