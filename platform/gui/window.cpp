/*
 * Keeps a tree of windows as plain objects and turns changes to it into queued paints and events.
 * create() enters a window in its parent's two lists, children_ (owning, creation order) and
 * zOrder_ (raw pointers, bottom to top), and destroy() takes it out, so the two lists must change
 * together. Moves and size changes of a created window go through setGeometry(); repaints go
 * through queuePaintsFromHere(), which queues windows in paint order. A window without a parent
 * counts as the desktop: walks up the tree stop there, and the windows directly under it hold the
 * canvas.
 */
#include "platform/gui/window.h"

#include <algorithm>
#include <map>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gfx/ps.h"
#include "platform/gui/focus.h"
#include "platform/gui/input_state.h"
#include "platform/gui/window_device.h"

namespace host {
namespace {

// Handles never come back; the map is guarded by the host lock like the rest of the model.
long gLastHandle = 0;
// Weak pointers, so that a handle does not keep its window alive; fromHandle() has to lock the
// entry and may get nothing.
std::map<long, std::weak_ptr<Window>>& handles() {
    static std::map<long, std::weak_ptr<Window>> m;
    return m;
}

Value sizeValue(SizeF s) {
    return Value::array({Value(s.width), Value(s.height)});
}

// Does nothing when w is not in the list, so callers may erase before they append without asking
// first.
void eraseOne(std::vector<Window*>& v, const Window* w) {
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Takes w itself unchecked; only children are tested. A hidden or uncreated child is left out with
// its whole subtree, because the recursion does not enter it.
void addInPaintOrder(const std::shared_ptr<Window>& w, std::vector<std::shared_ptr<Window>>& out) {
    out.push_back(w);
    for (auto& c : w->zOrder())
        if (c->status() == 1 && c->isVisible())
            addInPaintOrder(c, out);
}

}  // namespace

Window::Window() = default;

Window::~Window() {
    // hwnd_ keeps its number after destroy(), so this may erase a second time; that is harmless,
    // since no other window gets the same number.
    if (hwnd_)
        handles().erase(hwnd_);
    detail::forgetInputState(this);
}

const Class& Window::classObject() const {
    static const Class c("HostWindow", {&objectClass()});
    return c;
}

void Window::init(std::shared_ptr<Window> parent, std::shared_ptr<Window> owner, PointF pos, SizeF size,
                  Value pp, bool visible) {
    parent_ = parent;
    owner_ = owner;
    pos_ = pos;
    size_ = size;
    pp_ = std::move(pp);
    visible_ = visible;
    applyPresParams();
}

bool Window::create(std::optional<std::shared_ptr<Window>> parent,
                    std::optional<std::shared_ptr<Window>> owner, std::optional<PointF> pos,
                    std::optional<SizeF> size, std::optional<Value> pp, std::optional<bool> visible) {
    if (created_)
        return true;
    if (parent)
        parent_ = *parent;
    if (owner)
        owner_ = *owner;
    if (pos)
        pos_ = *pos;
    if (size)
        size_ = *size;
    // The parameters given at init are in force already: applied again, they would undo a font or
    // colour set between init and create.
    if (pp) {
        pp_ = *pp;
        applyPresParams();
    }
    if (visible)
        visible_ = *visible;
    // An expired parent, none at all or the window itself falls back to the desktop, so a created
    // window has a parent to attach to.
    auto p = parent_.lock();
    if (!p || p.get() == this)
        p = AppDesktop();
    parent_ = p;
    // The order counts: invalidateRect() queues nothing until created_ is set and the window hangs
    // in the tree, and created() may make children that need this window's handle and place in the
    // tree.
    created_ = true;
    hwnd_ = ++gLastHandle;
    handles()[hwnd_] = selfWindow();
    attachTo(p);
    created();
    invalidateRect();
    return true;
}

// Attaches to nothing and leaves parent_ empty; that empty link is what the walks up the tree
// recognise the desktop by.
void Window::createRoot() {
    created_ = true;
    hwnd_ = ++gLastHandle;
    handles()[hwnd_] = selfWindow();
}

void Window::configure(std::optional<std::shared_ptr<Window>> parent,
                       std::optional<std::shared_ptr<Window>> owner, std::optional<PointF> pos,
                       std::optional<SizeF> size, std::optional<Value> pp, std::optional<bool> visible) {
    // Before creation this is init() again, with the stored value standing in for each argument
    // left out.
    if (!created_) {
        init(parent ? *parent : parent_.lock(), owner ? *owner : owner_.lock(), pos ? *pos : pos_,
             size ? *size : size_, pp ? *pp : pp_, visible ? *visible : visible_);
        return;
    }
    // Once created, a parent of nothing means no change, not a move to the desktop as in create().
    if (parent && *parent && *parent != this->parent())
        setParent(*parent);
    if (owner)
        owner_ = *owner;
    if (pp) {
        pp_ = *pp;
        applyPresParams();
    }
    setGeometry(pos ? *pos : pos_, size ? *size : size_, Repaint::yes);
    if (visible)
        *visible ? show() : hide();
    invalidateRect();
}

void Window::destroy() {
    if (!created_)
        return;
    auto keep = selfWindow();  // leaving the parent's list may drop the last reference
    // The keyboard must not die with the active window: the next window takes over while this one
    // still stands, as when the user closes a child window.
    if (auto active = activeFrame();
        active && isFrame() && (active.get() == this || isAncestorOf(active.get())))
        if (auto p = parent_.lock(); p && !p->destroying_) {
            detail::activateNextFrame(p, this);
            // No other child window: the frame around stays active, but the focus still in here
            // would go with this window and leave the keys to no window.
            auto focus = SetAppFocus();
            // Read again, because activating the next frame may have changed both the active frame
            // and the focus.
            auto around = activeFrame();
            if (focus && (focus.get() == this || isAncestorOf(focus.get())) && around &&
                around.get() != this && !isAncestorOf(around.get()))
                SetAppFocus(around);
        }
    // While this is set, a child going down neither repaints this window nor looks for a next
    // frame among its siblings, which are about to go as well.
    destroying_ = true;
    destroying();
    // A copy, because each child's destroy() erases it from children_ during the loop.
    auto children = children_;
    for (auto& c : children)
        c->destroy();
    destroying_ = false;
    detail::forgetWindow(this);
    auto p = parent_.lock();
    // Only the lists change; parent_ keeps its value, so a later create() without a parent
    // argument returns to the same parent while that still exists.
    detachFromParent();
    created_ = false;
    handles().erase(hwnd_);
    for (auto& s : slots_)
        s = Block();
    // attachTo() makes a canvas only when there is none, and setGeometry() leaves it alone while
    // the window is not created. A canvas kept here could have the wrong size after the next
    // create().
    canvas_.reset();
    if (p && !p->destroying_ && p->isShowing())
        p->invalidateRect();
}

void Window::attachTo(const std::shared_ptr<Window>& parent) {
    if (!parent)
        return;
    auto me = selfWindow();
    if (std::find(parent->children_.begin(), parent->children_.end(), me) == parent->children_.end())
        parent->children_.push_back(me);
    // Erase and append together put the window on top of its siblings and keep it in the list
    // once, even when it was there already.
    eraseOne(parent->zOrder_, this);
    parent->zOrder_.push_back(this);
    // A parent that has no parent is the desktop. A window moved from there into another window
    // gives up its canvas; one moved the other way gets one of its current size.
    bool topLevel = !parent->parent_.lock();
    if (topLevel && !canvas_)
        canvas_ = detail::makeCanvas({roundCoordinate(size_.width), roundCoordinate(size_.height)});
    else if (!topLevel)
        canvas_.reset();
}

void Window::detachFromParent() {
    auto p = parent_.lock();
    if (!p)
        return;
    // The raw pointer goes first: once the owning entry is erased the window may be gone, and
    // zOrder_ would be left pointing at it.
    eraseOne(p->zOrder_, this);
    auto& list = p->children_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; });
    // Erasing may free this window; the callers hold a reference while they detach.
    if (it != list.end())
        list.erase(it);
}

std::shared_ptr<Window> Window::setParent(std::shared_ptr<Window> parent) {
    auto old = parent_.lock();
    // A window placed under itself or one of its descendants would close a ring, and the loops
    // that follow parent() would not end. The current parent is answered here too, so the result
    // does not tell whether the window moved.
    if (!parent || parent.get() == this || isAncestorOf(parent.get()))
        return old;
    if (!created_) {
        parent_ = parent;
        return old;
    }
    auto keep = selfWindow();
    // Asked before the window leaves, so that the place it uncovers in the old parent is painted
    // again.
    if (old && old->isShowing())
        old->invalidateRect();
    detachFromParent();
    parent_ = parent;
    attachTo(parent);
    invalidateRect();
    return old;
}

std::shared_ptr<Window> Window::owner() const {
    auto o = owner_.lock();
    return o ? o : parent_.lock();
}

// Answers the owner in effect, which is the parent when none was set.
std::shared_ptr<Window> Window::setOwner(std::shared_ptr<Window> owner) {
    auto old = this->owner();
    owner_ = owner;
    return old;
}

bool Window::delChild(const std::shared_ptr<Window>& child) {
    if (!child || child->parent().get() != this)
        return false;
    auto keep = child;
    child->destroy();
    // Finds nothing more to do after a full destroy(); a child that was not created makes
    // destroy() return early and gets here still undetached.
    child->detachFromParent();
    return true;
}

std::vector<std::shared_ptr<Window>> Window::zOrder() const {
    std::vector<std::shared_ptr<Window>> out;
    for (Window* w : zOrder_)
        out.push_back(std::static_pointer_cast<Window>(w->shared_from_this()));
    return out;
}

std::shared_ptr<Window> Window::topChild() const {
    if (zOrder_.empty())
        return nullptr;
    return std::static_pointer_cast<Window>(zOrder_.back()->shared_from_this());
}

bool Window::toFront() {
    auto p = parent_.lock();
    if (!p || !created_)
        return false;
    eraseOne(p->zOrder_, this);
    p->zOrder_.push_back(this);
    // On top of its siblings the window only needs its own paint; toBack() repaints the parent
    // instead, because there the siblings it covered have to show again.
    invalidateRect();
    return true;
}

bool Window::toBack() {
    auto p = parent_.lock();
    if (!p || !created_)
        return false;
    eraseOne(p->zOrder_, this);
    p->zOrder_.insert(p->zOrder_.begin(), this);
    p->invalidateRect();
    return true;
}

// For a button in a frame on the desktop the loop passes the button, whose parent has a parent,
// and answers the frame. A window not linked to any parent gets nothing, just like the desktop.
std::shared_ptr<Window> Window::topLevel() const {
    auto me = std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(shared_from_this()));
    for (auto w = me; w; w = w->parent()) {
        auto p = w->parent();
        if (!p)
            return nullptr;  // the desktop itself
        if (!p->parent())
            return w;
    }
    return nullptr;
}

bool Window::isAncestorOf(const Window* other) const {
    for (auto w = other ? other->parent() : nullptr; w; w = w->parent())
        if (w.get() == this)
            return true;
    return false;
}

std::shared_ptr<Window> Window::fromHandle(long hwnd) {
    auto it = handles().find(hwnd);
    return it == handles().end() ? nullptr : it->second.lock();
}

bool Window::setPos(PointF pos, Repaint repaint) {
    setGeometry(pos, size_, repaint);
    return true;
}

bool Window::setSize(SizeF size, Repaint repaint) {
    setGeometry(pos_, size, repaint);
    return true;
}

bool Window::setPosAndSize(PointF pos, SizeF size, Repaint repaint) {
    setGeometry(pos, size, repaint);
    return true;
}

// The common path of setPos(), setSize() and setPosAndSize(). An unchanged geometry returns at
// once, without a paint or a resize event.
void Window::setGeometry(PointF pos, SizeF size, Repaint repaint) {
    SizeF oldSize = size_;
    bool moved = !samePoint(pos, pos_);
    bool resized = !sameSize(size, size_);
    if (!moved && !resized)
        return;
    auto p = parent_.lock();
    bool paint = created_ && repaint == Repaint::yes && isShowing();
    // Queued while pos_ and size_ still hold the old place, so that windows lying over that place
    // are found too. Top-level windows skip this, as the desktop has no canvas of theirs to mend.
    if (paint && p && p->parent())
        p->invalidateRect();
    pos_ = pos;
    size_ = size;
    if (!created_)
        return;
    if (resized && canvas_)
        canvas_ = detail::makeCanvas({roundCoordinate(size.width), roundCoordinate(size.height)});
    if (resized)
        sizeChanged(oldSize);
    // A resized top-level window has just got a new canvas without the old drawing, so it is
    // painted even with Repaint::no.
    if (paint || (resized && canvas_))
        invalidateRect();
}

void Window::sizeChanged(SizeF oldSize) {
    PostAppEvent(event::kResize, sizeValue(oldSize), sizeValue(size_), selfWindow());
}

void Window::keepChildrenAtTop(SizeF oldSize) {
    // With y counted from the bottom, a child 10 high at y 20 in a parent 100 high has 70 above
    // it. When the parent grows to 120, grown is 20 and the child moves to y 40, which again
    // leaves 70.
    if (double grown = size_.height - oldSize.height; grown != 0)
        for (auto& child : children_) {
            PointF at = child->currentPos();
            child->setPos({at.x, at.y + grown}, Repaint::no);
        }
}

// Adds up positions below the top-level window and leaves out that window's own. A button at (10,
// 5) in a panel at (20, 30) in a frame at (100, 100) gives (30, 35); the frame itself gives (0,
// 0). Rounding comes after the sum, so fractions are not rounded level by level.
Rect Window::rectInTopLevel() const {
    double x = 0, y = 0;
    const Window* w = this;
    for (auto p = parent_.lock(); p && p->parent(); p = p->parent()) {
        x += w->pos_.x;
        y += w->pos_.y;
        w = p.get();
    }
    Point origin{roundCoordinate(x), roundCoordinate(y)};
    return Rect::fromPosSize(origin, {roundCoordinate(size_.width), roundCoordinate(size_.height)});
}

// Unlike rectInTopLevel() this includes the top-level window's position and does not round: the
// same button lies at (130, 135).
PointF Window::positionOnDesktop() const {
    PointF at{pos_.x, pos_.y};
    for (auto p = parent_.lock(); p && p->parent(); p = p->parent()) {
        at.x += p->pos_.x;
        at.y += p->pos_.y;
    }
    return at;
}

bool Window::show() {
    if (visible_)
        return true;
    visible_ = true;
    invalidateRect();
    return true;
}

bool Window::hide() {
    if (!visible_)
        return true;
    // Has to be read before visible_ is cleared, since isShowing() would then answer false and the
    // uncovered place would not be repainted.
    bool wasShowing = isShowing();
    visible_ = false;
    auto p = parent_.lock();
    if (wasShowing && p && p->parent())
        p->invalidateRect();
    return true;
}

bool Window::isShowing() const {
    if (!created_ || !visible_)
        return false;
    auto p = parent_.lock();
    // The walk ends at a top-level window; the desktop's own visible flag is not asked.
    return !p || !p->parent() || p->isShowing();
}

bool Window::enable() {
    if (!enabled_) {
        enabled_ = true;
        detail::noteEnabled(this);
        invalidateRect();
    }
    return true;
}

bool Window::disable() {
    if (enabled_) {
        enabled_ = false;
        invalidateRect();
    }
    return true;
}

// Asks this window and each one above it, the desktop included. Being hidden does not count here.
bool Window::acceptsInput() const {
    for (const Window* w = this; w; w = w->parent_.lock().get())
        if (!w->enabled_ || !w->created_)
            return false;
    return true;
}

bool Window::hasInputFocus() const {
    return SetAppFocus().get() == this;
}

bool Window::captureMouse(bool capture) {
    // Only taking the mouse needs a created window; giving it up is passed on in either state.
    if (capture && !created_)
        return false;
    detail::setCapture(capture ? selfWindow() : nullptr, this);
    return true;
}

int Window::setColorBG(int color) {
    int old = colorBG_;
    colorBG_ = color;
    invalidateRect();
    return old;
}

int Window::setColorFG(int color) {
    int old = colorFG_;
    colorFG_ = color;
    invalidateRect();
    return old;
}

std::string Window::setFontCompoundName(std::optional<std::string> name) {
    std::string old = font_;
    if (name) {
        font_ = *name;
        invalidateRect();
    }
    return old;
}

void Window::setPointer(std::string module, int id, int kind) {
    pointerModule_ = std::move(module);
    pointerId_ = id;
    pointerKind_ = kind;
}

// Rows that are no arrays or have fewer than two entries are skipped, and a value without a row
// stays as it is. For colours the last row wins, for the font the first: background rows 1 then 3
// leave 3, while a second font row changes nothing.
void Window::applyPresParams() {
    if (!pp_.isArray())
        return;
    bool fontSeen = false;
    for (const Value& row : *pp_.array()) {
        if (!row.isArray() || row.array()->size() < 2)
            continue;
        int id = int((*row.array())[0].number());
        const Value& v = (*row.array())[1];
        if (id == kPPBackground && v.isNumber())
            colorBG_ = int(v.number());
        else if (id == kPPForeground && v.isNumber())
            colorFG_ = int(v.number());
        else if (id == kPPFont && v.isText() && !fontSeen) {
            // The caller's font comes first; a national font appended after it does not win.
            font_ = v.text();
            fontSeen = true;
        }
    }
}

Block Window::setSlot(Slot s, Block b) {
    Block old = slots_[std::size_t(s)];
    slots_[std::size_t(s)] = std::move(b);
    return old;
}

Value Window::evalSlot(Slot s, const Value& mp1, const Value& mp2) {
    Block b = slots_[std::size_t(s)];  // a slot may replace itself while it runs
    if (!b)
        return {};
    return b(mp1, mp2, Value(selfWindow()));
}

// The presentation space is made on first use and then shared by all callers, which is why
// unlockPS() has nothing to release.
std::shared_ptr<PS> Window::lockPS() {
    if (!created_)
        return nullptr;
    if (!ps_)
        ps_ = make<PS>(device());
    return ps_;
}

void Window::unlockPS(const std::shared_ptr<PS>&) {}

std::shared_ptr<Device> Window::device() {
    if (!device_)
        device_ = std::make_shared<WindowDevice>(std::static_pointer_cast<Window>(shared_from_this()));
    return device_;
}

std::shared_ptr<Canvas> Window::canvas() const {
    return canvas_;
}

void Window::setCanvas(std::shared_ptr<Canvas> canvas) {
    canvas_ = std::move(canvas);
    invalidateRect();
}

// Selects only this window; its children are queued because they overlap it. A child lying wholly
// outside this rectangle is queued only if it overlaps another window queued before it.
void Window::invalidateRect() {
    // A window of no size covers nothing to paint.
    queuePaintsFromHere([this](const Window& w) { return &w == this && !rectInTopLevel().isEmpty(); });
}

void Window::repaintChildrenUnder(const Rect& drawn) {
    // Asked after every drawing operation: the walk through every window in paint order only when
    // there is something to repaint.
    if (!showsChildUnder(drawn))
        return;
    queuePaintsFromHere([this, &drawn](const Window& w) {
        return isAncestorOf(&w) && !w.rectInTopLevel().intersected(drawn).isEmpty();
    });
}

// Looks into a child's children even when the child itself is missed, because they may reach
// beyond its rectangle. A hidden child ends the search in its branch.
bool Window::showsChildUnder(const Rect& drawn) const {
    return std::any_of(children_.begin(), children_.end(), [&](const std::shared_ptr<Window>& c) {
        return c->isShowing() &&
               (!c->rectInTopLevel().intersected(drawn).isEmpty() || c->showsChildUnder(drawn));
    });
}

void Window::queuePaintsFromHere(const std::function<bool(const Window&)>& selects) {
    if (!isShowing())
        return;
    auto top = topLevel();
    if (!top)
        return;
    // A window queued again paints late, so whatever lies over it must paint after it too, also
    // where it lies outside the part first invalidated (the buttons on a bar that a frame overlaps).
    std::vector<Rect> dirty;
    bool reached = false;
    // Windows before this one in paint order lie beneath it and need no paint; from here on every
    // later window is tested, not just descendants.
    for (auto& w : paintOrder(top)) {
        reached = reached || w.get() == this;
        if (!reached)
            continue;
        Rect r = w->rectInTopLevel();
        // Each queued window adds its own rectangle, so overlaps chain. With siblings A at x 0 to
        // 50, B at 40 to 90 and C at 80 to 120, all on one row, a paint of A queues B, and B then
        // queues C, though C does not touch A.
        if (!selects(*w) && std::none_of(dirty.begin(), dirty.end(),
                                         [&](const Rect& d) { return !r.intersected(d).isEmpty(); }))
            continue;
        detail::queuePaint(w);
        dirty.push_back(r);
    }
}

// Goes from the topmost child down and does not check that p lies in this window itself, which is
// left to the caller. p is in this window's coordinates.
std::shared_ptr<Window> Window::childAt(PointF p) {
    for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
        Window* c = *it;
        if (!c->created_ || !c->visible_)
            continue;
        Rect r = Rect::fromPosSize({roundCoordinate(c->pos_.x), roundCoordinate(c->pos_.y)},
                                   {roundCoordinate(c->size_.width), roundCoordinate(c->size_.height)});
        // floor, not a plain cast: -0.5 becomes -1 and stays outside, where a cast would give 0
        // and hit a child at the edge.
        if (!r.contains({int(std::floor(p.x)), int(std::floor(p.y))}))
            continue;
        // The point moves into the child's coordinates: (35, 40) over a child at (30, 35) becomes
        // (5, 5). A mouse-transparent child without a hit inside answers nothing, and the loop
        // goes on to the sibling below it.
        if (auto hit = c->childAt({p.x - r.x1, p.y - r.y1}))
            return hit;
    }
    if (mouseTransparent())
        return nullptr;
    return selfWindow();
}

bool Window::nativeMouse(MouseAction, int, PointF) {
    return false;
}

bool Window::nativeWheel(int, PointF) {
    return false;
}

std::vector<std::shared_ptr<Window>> paintOrder(const std::shared_ptr<Window>& top) {
    std::vector<std::shared_ptr<Window>> order;
    addInPaintOrder(top, order);
    return order;
}

}  // namespace host
