#include "platform/gui/window_device.h"

#include <algorithm>
#include <mutex>

#include "platform/events/event_queue.h"
#include "platform/gfx/palette.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/static.h"
#include "platform/gui/window.h"

namespace host {
namespace {

thread_local const PictureScope* tlsPicture = nullptr;

// Whether a window's look covers its whole rectangle. What lies under one that does not (a group
// frame, a line, a static the library draws itself, a window without a background colour, a combo
// box whose parts leave the area of its closed list to what lies beneath) shows through it, and a
// drawing there must go on landing so that the screen shows what a paint would.
bool coversItsRectangle(const std::shared_ptr<Window>& w) {
    if (w->colorBG() == kColorNone || std::dynamic_pointer_cast<ComboBox>(w))
        return false;
    auto s = std::dynamic_pointer_cast<Static>(w);
    if (!s)
        return true;
    switch (s->type()) {
        case kStaticText: {
            Value caption = s->caption();
            return caption.isNumber() || (caption.isText() && !caption.text().empty());
        }
        case kStaticGroupBox:
        case kStaticPushButtonBase:
        case kStaticLine:
        case kStaticRecessedLine:
            return false;
        default:
            return true;
    }
}

// Adds what a showing window hides of `area`: its rectangle where its look covers it, else what its
// children hide (a combo box's entry and button, its list while open).
void addHidden(const std::shared_ptr<Window>& w, const Rect& area, std::vector<Rect>& holes) {
    if (!w->isShowing())
        return;
    Rect r = w->rectInTopLevel().intersected(area);
    if (r.isEmpty())
        return;
    if (coversItsRectangle(w)) {
        holes.push_back(r);
        return;
    }
    for (const auto& child : w->zOrder())
        addHidden(child, r, holes);
}

}  // namespace

PictureScope::PictureScope(const Window& top, std::shared_ptr<Canvas> picture)
    : top_(&top), picture_(std::move(picture)) {
    tlsPicture = this;
}

PictureScope::~PictureScope() {
    tlsPicture = nullptr;
}

bool PictureScope::active() {
    return tlsPicture != nullptr;
}

Canvas* WindowDevice::canvas() {
    auto w = window_.lock();
    if (!w || !w->isShowing())
        return nullptr;
    auto top = w->topLevel();
    if (!top)
        return nullptr;
    if (tlsPicture && tlsPicture->top_ == top.get())
        return tlsPicture->picture_.get();
    return top->canvas().get();
}

Point WindowDevice::origin() const {
    auto w = window_.lock();
    if (!w)
        return {};
    Rect r = w->rectInTopLevel();
    return {r.x1, r.y1};
}

Size WindowDevice::size() const {
    auto w = window_.lock();
    if (!w)
        return {};
    SizeF s = w->currentSize();
    return {roundCoordinate(s.width), roundCoordinate(s.height)};
}

Rect WindowDevice::clip() const {
    auto w = window_.lock();
    if (!w)
        return {};
    Rect r = w->rectInTopLevel();
    for (auto p = w->parent(); p && p->parent(); p = p->parent())
        r = r.intersected(p->rectInTopLevel());
    return r;
}

std::vector<Rect> WindowDevice::clipHoles(const Rect& clip) const {
    std::vector<Rect> holes;
    // A paint needs none: whatever lies on top is painted after it.
    if (detail::dispatchingPaint())
        return holes;
    auto w = window_.lock();
    // The window and each window around it that clips its siblings keep out of those lying on
    // top of it; frames always do, as the window system keeps overlapping windows apart.
    for (auto x = w; x && x->parent() && x->parent()->parent(); x = x->parent()) {
        if (!x->clipSiblings() && !x->isFrame())
            continue;
        auto siblings = x->parent()->zOrder();
        auto above = std::find(siblings.begin(), siblings.end(), x);
        if (above == siblings.end())
            continue;
        for (auto it = above + 1; it != siblings.end(); ++it)
            addHidden(*it, clip, holes);
    }
    return holes;
}

void WindowDevice::drawn(const Rect& canvasRect) {
    auto w = window_.lock();
    auto top = w ? w->topLevel() : nullptr;
    if (top && tlsPicture && tlsPicture->top_ == top.get())
        return;  // the picture's pixels are nothing the screen has to show
    if (top)
        top->markCanvasChanged();
    // A paint has the children's paints queued after it already; drawing between paints has not.
    if (w && !detail::dispatchingPaint())
        w->repaintChildrenUnder(canvasRect);
    detail::canvasChanged();
}

namespace detail {
namespace {

std::mutex gHookMutex;
CanvasFactory gFactory;
std::function<void()> gChanged;

}  // namespace

void setCanvasFactory(CanvasFactory factory) {
    std::lock_guard lk(gHookMutex);
    gFactory = std::move(factory);
}

std::shared_ptr<Canvas> makeCanvas(Size size) {
    CanvasFactory factory;
    {
        std::lock_guard lk(gHookMutex);
        factory = gFactory;
    }
    if (factory)
        return factory(size);
    return std::make_shared<RecordingCanvas>(size);
}

void setCanvasChangedHook(std::function<void()> hook) {
    std::lock_guard lk(gHookMutex);
    gChanged = std::move(hook);
}

void canvasChanged() {
    std::function<void()> hook;
    {
        std::lock_guard lk(gHookMutex);
        hook = gChanged;
    }
    if (hook)
        hook();
}

}  // namespace detail
}  // namespace host
