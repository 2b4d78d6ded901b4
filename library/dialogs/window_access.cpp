/*
 * Lets callers work on windows they hold only as object references. Most functions cast the
 * reference to the host type they need and fall back to a neutral result when the cast fails,
 * which also covers an empty reference. Positions and sizes cross this border as two-element
 * arrays, converted by toPoint and toSize on the way in. For controls with a Show and Hide of
 * their own, those methods take precedence over the plain window calls. Host classes that have no
 * type here are recognised by name instead.
 */
#include "library/dialogs/window_access.h"

#include "platform/gui/combo_box.h"

#include "library/dialogs/edit_protocol.h"
#include "platform/core/status.h"
#include "platform/events/event_queue.h"
#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/data_binding.h"
#include "platform/gui/dialog.h"
#include "platform/gui/drawing_area.h"
#include "platform/gui/focus.h"
#include "platform/gui/mle.h"
#include "platform/gui/push_button.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/sle.h"
#include "platform/gui/static.h"
#include "platform/gui/system_metrics.h"
#include "platform/gui/three_state.h"
#include "platform/gui/window.h"

namespace {

// Shares ownership with the reference passed in, for host calls that take a shared pointer;
// asWindow serves where a plain pointer is enough.
std::shared_ptr<host::Window> window(const host::ObjectRef& object) {
    return std::dynamic_pointer_cast<host::Window>(object);
}

// A missing element reads as 0, so toPoint turns {5} into (5, 0) and a value that is no array into
// (0, 0).
double at(const host::Value& array, std::size_t i) {
    return array.isArray() && array.array()->size() > i ? (*array.array())[i].number() : 0;
}

bool derived(const host::ObjectRef& object, std::string_view name) {
    return object && host::isDerivedFrom(*object, name);
}

}  // namespace

// The pointer does not own the window, so the caller has to keep its reference while using it.
host::Window* asWindow(const host::ObjectRef& object) {
    return dynamic_cast<host::Window*>(object.get());
}

void hideControl(const host::ObjectRef& control, bool keep) {
    // Showable is tried first because a vkStatic is a window too: hiding it as a plain window
    // would leave lHidden unset, and a container would show it again.
    if (auto* showable = dynamic_cast<Showable*>(control.get()))
        keep ? showable->Hide(true) : showable->Hide();
    else if (host::Window* window = asWindow(control))
        window->hide();
}

// On a vkStatic this also clears lHidden, so code that restores a group of controls has to ask
// IsHidden before calling it.
void showControl(const host::ObjectRef& control) {
    if (auto* showable = dynamic_cast<Showable*>(control.get()))
        showable->Show();
    else if (host::Window* window = asWindow(control))
        window->show();
}

int windowStatus(const host::ObjectRef& object) {
    if (auto* w = asWindow(object))
        return w->status();
    // Objects that are not windows can still report a status of their own; -1 is left for those
    // that have neither.
    if (auto* s = dynamic_cast<const host::HasStatus*>(object.get()))
        return s->objectStatus();
    return -1;
}

// Follows the host window's parent, which can differ from the logical parent that vkParent's
// GetParent answers.
host::ObjectRef hostParent(const host::ObjectRef& object) {
    auto* w = asWindow(object);
    return w ? host::ObjectRef(w->parent()) : host::ObjectRef();
}

std::vector<host::ObjectRef> hostChildren(const host::ObjectRef& object) {
    std::vector<host::ObjectRef> result;
    // A combo box is one control: its entry, list and arrow are its own parts, which no walk over
    // a dialog's controls may register, show or give the focus to.
    if (dynamic_cast<host::ComboBox*>(object.get()))
        return result;
    // The list is a copy holding its own references, so a caller can walk it while children are
    // created or destroyed.
    if (auto* w = asWindow(object))
        for (auto& child : w->childList())
            result.push_back(child);
    return result;
}

// An object that is no window gives {0, 0}, the same as a window at the origin; use asWindow where
// the difference matters.
host::Value windowPos(const host::ObjectRef& object) {
    auto* w = asWindow(object);
    host::PointF p = w ? w->currentPos() : host::PointF{};
    return host::Value::array({p.x, p.y});
}

host::Value windowSize(const host::ObjectRef& object) {
    auto* w = asWindow(object);
    host::SizeF s = w ? w->currentSize() : host::SizeF{};
    return host::Value::array({s.width, s.height});
}

// Missing coordinates count as 0: {40} moves the window to (40, 0).
void setWindowPos(const host::ObjectRef& object, const host::Value& pos, bool repaint) {
    if (auto* w = asWindow(object))
        w->setPos({at(pos, 0), at(pos, 1)}, repaint ? host::Repaint::yes : host::Repaint::no);
}

void setWindowSize(const host::ObjectRef& object, const host::Value& size, bool repaint) {
    if (auto* w = asWindow(object))
        w->setSize({at(size, 0), at(size, 1)}, repaint ? host::Repaint::yes : host::Repaint::no);
}

// False means either a disabled window or no window at all.
bool windowEnabled(const host::ObjectRef& object) {
    auto* w = asWindow(object);
    return w && w->isEnabled();
}

bool windowVisible(const host::ObjectRef& object) {
    auto* w = asWindow(object);
    return w && w->isVisible();
}

bool windowTabStop(const host::ObjectRef& object) {
    auto* w = asWindow(object);
    return w && w->tabStop();
}

bool isA(const host::ObjectRef& object, std::string_view className) {
    return derived(object, className);
}

bool isA(const host::Value& value, std::string_view className) {
    return value.isObject() && derived(value.object(), className);
}

bool isDesktop(const host::ObjectRef& object) {
    // The first test keeps an empty reference from ever counting as the desktop.
    return object && object == host::ObjectRef(host::AppDesktop());
}

host::ObjectRef desktop() {
    return host::AppDesktop();
}

host::ObjectRef applicationWindow() {
    // Called without an argument, the host's setter only answers the current window; focusWindow
    // uses SetAppFocus in the same way.
    return host::SetAppWindow();
}

host::ObjectRef focusWindow() {
    return host::SetAppFocus();
}

void setFocusWindow(const host::ObjectRef& object) {
    // An object that is no window leaves the focus where it is.
    if (auto w = window(object))
        host::SetAppFocus(w);
}

void postEvent(int code, const host::Value& mp1, const host::Value& mp2, const host::ObjectRef& target) {
    // A target that cannot receive events is passed on as a null pointer.
    host::PostAppEvent(code, mp1, mp2, std::dynamic_pointer_cast<host::EventTarget>(target));
}

void clearTypeAhead() {
    host::ClearTypeAhead();
}

host::PointF toPoint(const host::Value& v) {
    return {at(v, 0), at(v, 1)};
}

host::SizeF toSize(const host::Value& v) {
    return {at(v, 0), at(v, 1)};
}

void initWindow(host::Window& window, const host::Value& oParent, const host::Value& oOwner,
                const host::Value& aPos, const host::Value& aSize, const host::Value& aPP,
                const host::Value& lVisible) {
    window.init(std::dynamic_pointer_cast<host::Window>(oParent.object()),
                std::dynamic_pointer_cast<host::Window>(oOwner.object()), toPoint(aPos), toSize(aSize), aPP,
                lVisible.isLogical() ? lVisible.logical() : true);
}

void createWindow(host::Window& window, const host::Value& oParent, const host::Value& oOwner,
                  const host::Value& aPos, const host::Value& aSize, const host::Value& aPP,
                  const host::Value& lVisible) {
    // The outer optional says whether an argument was given, the inner pointer what it was. No
    // parent given stays nullopt and keeps the one from initWindow, while an object that is no
    // window is passed on as a null parent.
    std::optional<std::shared_ptr<host::Window>> parent, owner;
    if (oParent.isObject())
        parent = std::dynamic_pointer_cast<host::Window>(oParent.object());
    if (oOwner.isObject())
        owner = std::dynamic_pointer_cast<host::Window>(oOwner.object());
    window.create(parent, owner, aPos.isArray() ? std::optional(toPoint(aPos)) : std::nullopt,
                  aSize.isArray() ? std::optional(toSize(aSize)) : std::nullopt,
                  aPP.isArray() ? std::optional(aPP) : std::nullopt,
                  lVisible.isLogical() ? std::optional(lVisible.logical()) : std::nullopt);
}

host::ObjectRef showMoveFrame(host::Window& window) {
    // In the parent rather than the application's drawing area: for a dialog outside that area a
    // frame there would appear at the wrong place.
    auto frame = host::make<host::Dialog>();
    // The final false keeps the frame invisible through create, so its title and colours are in
    // place before show puts it on the screen.
    frame->init(window.parent(), {}, window.currentPos(), window.currentSize(),
                host::Value::array({host::Value::array({4, -255})}), false);
    if (auto* dialog = dynamic_cast<host::Dialog*>(&window))
        frame->setTitle(dialog->title());
    frame->create();
    // The drawing area is coloured separately from the dialog, since it is a window of its own.
    frame->drawingArea()->setColorBG(-255);
    frame->setColorBG(-255);
    frame->show();
    return frame;
}

const host::Class& hostStaticClass() {
    // One static is made just to ask for its descriptor; the reference outlasts it because
    // descriptors live as long as the process.
    static const host::Class& kClass = host::make<host::Static>()->classObject();
    return kClass;
}

bool isHostStatic(const host::ObjectRef& object) {
    return dynamic_cast<host::Static*>(object.get()) != nullptr;
}

int staticType(const host::ObjectRef& object) {
    auto* s = dynamic_cast<host::Static*>(object.get());
    return s ? s->type() : 0;
}

bool isHostPushButton(const host::ObjectRef& object) {
    return dynamic_cast<host::PushButton*>(object.get()) != nullptr;
}

bool isHostScrollBar(const host::ObjectRef& object) {
    return dynamic_cast<host::ScrollBar*>(object.get()) != nullptr;
}

bool isHostMultiLineEntry(const host::ObjectRef& object) {
    return dynamic_cast<host::Mle*>(object.get()) != nullptr;
}

bool isHostSingleLineEntry(const host::ObjectRef& object) {
    return dynamic_cast<host::Sle*>(object.get()) != nullptr;
}

bool isHostRadioButton(const host::ObjectRef& object) {
    return dynamic_cast<host::RadioButton*>(object.get()) != nullptr;
}

bool isHostSettingControl(const host::ObjectRef& object) {
    return dynamic_cast<host::CheckBox*>(object.get()) || dynamic_cast<host::ThreeState*>(object.get()) ||
           isHostRadioButton(object);
}

// The browse, the setting group and the tab page have no host part of their own yet; a part that
// comes later is recognised by the class name it will carry.
bool isHostBrowse(const host::ObjectRef& object) {
    // Matches by name alone, so the answer stays false until a class with this name is among the
    // object's bases.
    return derived(object, "HostBrowse");
}

bool isHostSettingGroup(const host::ObjectRef& object) {
    return derived(object, "HostSettingGroup");
}

bool isHostTabPage(const host::ObjectRef& object) {
    return derived(object, "HostTabPage");
}

bool isDataBinding(const host::ObjectRef& object) {
    return dynamic_cast<host::DataBinding*>(object.get()) || derived(object, "HostDataBinding");
}

// Needs the real binding type: an object that isDataBinding accepts by name only always answers
// false here.
bool dataChanged(const host::ObjectRef& object) {
    auto* binding = dynamic_cast<host::DataBinding*>(object.get());
    return binding && binding->changed();
}

std::optional<std::string> windowCaption(const host::ObjectRef& object) {
    host::Value caption;
    if (auto* s = dynamic_cast<host::Static*>(object.get()))
        caption = s->caption();
    else if (auto* b = dynamic_cast<host::PushButton*>(object.get()))
        caption = b->caption();
    else
        return std::nullopt;
    // A caption that is not text becomes an empty string, so nullopt is kept for windows that are
    // neither a static nor a push button.
    return caption.isText() ? caption.text() : std::string();
}

// Covers the same two classes as windowCaption; other objects are left alone.
void setWindowCaption(const host::ObjectRef& object, const std::string& caption) {
    if (auto* s = dynamic_cast<host::Static*>(object.get()))
        s->setCaption(caption);
    else if (auto* b = dynamic_cast<host::PushButton*>(object.get()))
        b->setCaption(caption);
}

double captionHeight() {
    return host::metrics::captionHeight();
}

bool isHostDialog(const host::ObjectRef& object) {
    return dynamic_cast<host::Dialog*>(object.get()) != nullptr;
}

bool isDrawingArea(const host::ObjectRef& object) {
    return dynamic_cast<host::DrawingArea*>(object.get()) != nullptr;
}

host::ObjectRef drawingAreaOf(const host::ObjectRef& object) {
    auto* dialog = dynamic_cast<host::Dialog*>(object.get());
    return dialog ? host::ObjectRef(dialog->drawingArea()) : host::ObjectRef();
}

int frameState(const host::ObjectRef& object) {
    auto* dialog = dynamic_cast<host::Dialog*>(object.get());
    return dialog ? dialog->getFrameState() : 0;
}

const host::Class& hostDialogClass() {
    // Descriptors live for the process; one throw-away dialog object answers it.
    static const host::Class& kClass = host::make<host::Dialog>()->classObject();
    return kClass;
}
