#pragma once
// The window operations and class tests the dialog core makes on windows it knows only as objects
// (controls of any class, host parts, the desktop), over the platform's window model. Positions and
// sizes are the runtime's {x, y} and {width, height} arrays. Every function accepts anything: a value
// that is not a window answers the neutral result (nothing, false, 0, an empty list).

#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace host {
class Window;
}

host::Window* asWindow(const host::ObjectRef& object);
// Hides a control through its own Hide when it is Showable (a library control keeps its hidden
// mark so), else its window. `keep`: Hide's keep flag, for hiding it for the time being only.
void hideControl(const host::ObjectRef& control, bool keep = false);
// Shows a control through its own Show when it is Showable, else its window.
void showControl(const host::ObjectRef& control);

// 1 created, 0 not (yet or any more); -1 for an object that is no window.
int windowStatus(const host::ObjectRef& object);
host::ObjectRef hostParent(const host::ObjectRef& object);
std::vector<host::ObjectRef> hostChildren(const host::ObjectRef& object);
host::Value windowPos(const host::ObjectRef& object);
host::Value windowSize(const host::ObjectRef& object);
void setWindowPos(const host::ObjectRef& object, const host::Value& pos, bool repaint = true);
void setWindowSize(const host::ObjectRef& object, const host::Value& size, bool repaint = true);
bool windowEnabled(const host::ObjectRef& object);
bool windowVisible(const host::ObjectRef& object);
bool windowTabStop(const host::ObjectRef& object);
// The caption member; none for a window without one.
std::optional<std::string> windowCaption(const host::ObjectRef& object);
void setWindowCaption(const host::ObjectRef& object, const std::string& caption);

// Class tests on host parts (subclasses included).
bool isHostDialog(const host::ObjectRef& object);
bool isDrawingArea(const host::ObjectRef& object);
bool isHostStatic(const host::ObjectRef& object);
// The static's type (1 text); 0 for anything else.
int staticType(const host::ObjectRef& object);
bool isHostPushButton(const host::ObjectRef& object);
bool isHostScrollBar(const host::ObjectRef& object);
bool isHostBrowse(const host::ObjectRef& object);
bool isHostMultiLineEntry(const host::ObjectRef& object);
bool isHostSingleLineEntry(const host::ObjectRef& object);
// Check box, three-state box or radio button.
bool isHostSettingControl(const host::ObjectRef& object);
bool isHostRadioButton(const host::ObjectRef& object);
bool isHostSettingGroup(const host::ObjectRef& object);
bool isHostTabPage(const host::ObjectRef& object);
bool isDataBinding(const host::ObjectRef& object);
// The data-binding part's changed flag; false for a window without that part.
bool dataChanged(const host::ObjectRef& object);
bool isDesktop(const host::ObjectRef& object);
host::ObjectRef desktop();

// Whether the object is one of our classes T or derives from it.
template <class T>
bool isInstance(const host::ObjectRef& object) {
    return dynamic_cast<const T*>(object.get()) != nullptr;
}
template <class T>
bool isInstance(const host::Value& value) {
    return value.isObject() && isInstance<T>(value.object());
}

// A class test by class name (case-insensitive), over the class descriptors: for names that
// arrive as data and for the host parts' classes.
bool isA(const host::ObjectRef& object, std::string_view className);
bool isA(const host::Value& value, std::string_view className);

// The window with the input focus, or nothing; giving the focus through the host.
host::ObjectRef focusWindow();
void setFocusWindow(const host::ObjectRef& object);
void postEvent(int code, const host::Value& mp1, const host::Value& mp2, const host::ObjectRef& target);
void clearTypeAhead();
// The host's current application window (the desktop until one is set).
host::ObjectRef applicationWindow();
// A host dialog's inner drawing area; nothing for anything else.
host::ObjectRef drawingAreaOf(const host::ObjectRef& object);
// The frame state of a host dialog (1 minimised, 2 maximised, 3 normal); 0 for anything else.
int frameState(const host::ObjectRef& object);
// Conversions between the runtime's {x, y} / {width, height} arrays and the window model's types.
namespace host {
struct PointF;
struct SizeF;
}  // namespace host
host::PointF toPoint(const host::Value& v);
host::SizeF toSize(const host::Value& v);
// The runtime's construction and Create arguments applied to a host window. initWindow stores them
// all (a visible flag that is not a logical means visible); createWindow passes on only those
// given, so the rest keep what initWindow stored.
void initWindow(host::Window& window, const host::Value& oParent, const host::Value& oOwner,
                const host::Value& aPos, const host::Value& aSize, const host::Value& aPP,
                const host::Value& lVisible);
void createWindow(host::Window& window, const host::Value& oParent, const host::Value& oOwner,
                  const host::Value& aPos, const host::Value& aSize, const host::Value& aPP,
                  const host::Value& lVisible);
// The outline that follows the mouse while Shift and the left button move window: a dialog with
// window's title that stands where window stands, in window's own parent, shown without a face.
host::ObjectRef showMoveFrame(host::Window& window);
// The height of a dialog title bar in pixels (the Windows system metric 4).
double captionHeight();
// The descriptor of the host dialog window, a base of the library's dialog classes.
const host::Class& hostDialogClass();
const host::Class& hostStaticClass();
