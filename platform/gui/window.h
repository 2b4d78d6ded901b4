#pragma once
// The base of every host window part: a retained model of windows that draw themselves.
//
// Geometry: a window's position is its lower-left corner in its parent's coordinates, y up; its
// size is its outer size. Top-level windows are children of the desktop.
//
// Life cycle: init() stores the creation arguments; create() makes the window (status 1);
// destroy() takes it down (status 0), destroys its children, leaves its parent's child list and
// clears its callback slots; it may be created again. While a window is not created, setters
// store their values (applied at create), queries answer the stored values, and nothing is drawn
// or raises an error.
//
// Ownership: a parent owns its children (shared_ptr, creation order); parent and owner links are
// weak. Every method is called with the host lock held.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/swap_setting.h"
#include "platform/core/value.h"
#include "platform/events/event_target.h"
#include "platform/gfx/device.h"
#include "platform/gui/window_geometry.h"

namespace host {

class PS;
class Canvas;

// Callback slots every part carries; each is readable, assignable and clearable, also before
// creation. The host evaluates a slot with (mp1, mp2, the window).
enum class Slot {
    keyboard,
    close,
    paint,
    lbDown,
    lbUp,
    motion,
    rbDown,
    scroll,
    activate,
    selected,
    itemSelected,
    itemMarked,
    setDisplayFocus,
    focusGained,
    focusLost,
    resize,
};
inline constexpr int kSlotCount = int(Slot::resize) + 1;

// Presentation parameter ids: rows {id, value}.
inline constexpr int kPPForeground = 2;
inline constexpr int kPPBackground = 4;
inline constexpr int kPPFont = 15;

enum class Repaint { no, yes };

class Window : public EventTarget {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const Class& classObject() const override;

    // --- Life cycle ---
    // Stores the creation arguments; a parent of nothing means the desktop, an owner of nothing
    // the parent. pp: rows {id, value} (kPPBackground, kPPFont, kPPForeground).
    void init(std::shared_ptr<Window> parent = {}, std::shared_ptr<Window> owner = {}, PointF pos = {},
              SizeF size = {}, Value pp = {}, bool visible = true);
    // Creates the window; an argument left out keeps the init value. Answers true; a window
    // already created stays as it is.
    bool create(std::optional<std::shared_ptr<Window>> parent = {},
                std::optional<std::shared_ptr<Window>> owner = {}, std::optional<PointF> pos = {},
                std::optional<SizeF> size = {}, std::optional<Value> pp = {},
                std::optional<bool> visible = {});
    // Re-applies the creation arguments to a created window (or stores them).
    void configure(std::optional<std::shared_ptr<Window>> parent = {},
                   std::optional<std::shared_ptr<Window>> owner = {}, std::optional<PointF> pos = {},
                   std::optional<SizeF> size = {}, std::optional<Value> pp = {},
                   std::optional<bool> visible = {});
    // Harmless when not created.
    void destroy();
    // 1 created, 0 not created or destroyed.
    int status() const { return created_ ? 1 : 0; }

    // --- Tree ---
    std::shared_ptr<Window> parent() const { return parent_.lock(); }
    // Moves the window under a new parent (appended to its child list, on top of its new
    // siblings); answers the old parent.
    std::shared_ptr<Window> setParent(std::shared_ptr<Window> parent);
    std::shared_ptr<Window> owner() const;
    std::shared_ptr<Window> setOwner(std::shared_ptr<Window> owner);
    // Children in creation order (re-parented ones appended).
    std::vector<std::shared_ptr<Window>> childList() const { return children_; }
    // Removes the child from this window and destroys it; the object stays usable.
    bool delChild(const std::shared_ptr<Window>& child);
    // Children bottom to top.
    std::vector<std::shared_ptr<Window>> zOrder() const;
    // The topmost child, hidden and minimised ones included; nothing without children.
    std::shared_ptr<Window> topChild() const;
    bool toFront();
    bool toBack();
    // The nearest ancestor whose parent is the desktop (the window itself for a top-level).
    std::shared_ptr<Window> topLevel() const;
    bool isAncestorOf(const Window* other) const;

    // A unique non-zero number while created, never reused; 0 when not created.
    long hwnd() const { return created_ ? hwnd_ : 0; }
    static std::shared_ptr<Window> fromHandle(long hwnd);

    // --- Geometry ---
    PointF currentPos() const { return pos_; }
    SizeF currentSize() const { return size_; }
    bool setPos(PointF pos, Repaint repaint = Repaint::yes);
    bool setSize(SizeF size, Repaint repaint = Repaint::yes);
    bool setPosAndSize(PointF pos, SizeF size, Repaint repaint = Repaint::yes);
    // The window's rectangle in its top-level window, in whole pixels (y up).
    Rect rectInTopLevel() const;
    // The window's lower-left corner on the desktop.
    PointF positionOnDesktop() const;

    // --- State ---
    bool show();
    bool hide();
    // The window's own flag, as show and hide set it.
    bool isVisible() const { return visible_; }
    // Shown with every ancestor shown, and created.
    bool isShowing() const;
    bool enable();
    bool disable();
    bool isEnabled() const { return enabled_; }
    // Enabled with every ancestor enabled: only then does user input reach it.
    bool acceptsInput() const;
    bool hasInputFocus() const;
    // Motion and button-up go to this window wherever the pointer is, while set.
    bool captureMouse(bool capture);

    // --- Properties: each answers the value held before the call and stores one given ---
    bool tabStop(std::optional<bool> v = {}) { return swapSetting(tabStop_, v); }
    int group(std::optional<int> v = {}) { return swapSetting(group_, v); }
    bool clipSiblings(std::optional<bool> v = {}) { return swapSetting(clipSiblings_, v); }
    bool clipParent(std::optional<bool> v = {}) { return swapSetting(clipParent_, v); }
    Value cargo(std::optional<Value> v = {}) { return swapSetting(cargo_, v); }
    int eventMask(std::optional<int> v = {}) { return swapSetting(eventMask_, v); }

    // Colour numbers; setting repaints.
    int setColorBG(int color);
    int colorBG() const { return colorBG_; }
    int setColorFG(int color);
    int colorFG() const { return colorFG_; }
    // The window's font as a compound name; answers the previous one.
    std::string setFontCompoundName(std::optional<std::string> name = {});
    std::string fontCompoundName() const { return font_; }
    Value presParams() const { return pp_; }
    // setPointer(module, id, kind): the mouse pointer over this window, shown by the display
    // (kind 1 pointer id of the resource file module, "" the program; kind 2 system pointer id;
    // 0 none set: the parent's pointer applies).
    void setPointer(std::string module, int id, int kind);
    int pointerId() const { return pointerId_; }
    int pointerKind() const { return pointerKind_; }
    const std::string& pointerModule() const { return pointerModule_; }

    // --- Callback slots ---
    Block slot(Slot s) const { return slots_[std::size_t(s)]; }
    // Answers the slot held before.
    Block setSlot(Slot s, Block b);

    // --- Drawing ---
    // The window's one presentation space; nothing while not created. Drawing into it lands in
    // the top-level window's backing canvas at once, from any thread holding the host lock.
    std::shared_ptr<PS> lockPS();
    void unlockPS(const std::shared_ptr<PS>& ps);
    // A device for new presentation spaces on this window.
    std::shared_ptr<Device> device();
    // Queues a paint for this window and for everything painted over it.
    void invalidateRect();
    // Drawing between paints lands on the window's children as well (a presentation space clips to
    // one rectangle): queues a paint for each showing child, at any depth, that the drawing over
    // `drawn` (top-level coordinates) crossed, and for everything painted over those, so that the
    // children show again as the paint path leaves them.
    void repaintChildrenUnder(const Rect& drawn);

    // --- Events ---
    // The host's default handling; overrides call it for what they pass on.
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;
    // Default of a keyboard event: the keyboard slot when set, else the keys the part uses,
    // else the key goes to the host parent as a keyboard event, up to the nearest frame.
    virtual void Keyboard(int key);
    // Defaults of the mouse events: the slots, with the position in this window.
    virtual void LbDown(const Value& pos);
    virtual void LbUp(const Value& pos);
    virtual void RbDown(const Value& pos);
    virtual void Motion(const Value& pos);
    // The library's drawing after the part's own look: evaluates the paint slot.
    virtual void Paint();
    // Size change of a part that is not a frame (queued resize event).
    virtual void Resize(const Value& oldSize, const Value& newSize);

    // --- For the input layer and the display ---
    // The deepest created, showing window under a point of this window (y up), or nothing.
    std::shared_ptr<Window> childAt(PointF local);
    // True for parts that pass mouse input on to the window below (plain text statics).
    virtual bool mouseTransparent() const { return false; }
    // Whether a click gives this window the input focus.
    virtual bool takesFocusOnClick() const { return false; }
    // Whether the left button's release comes to this window when the button went down on it,
    // wherever the pointer is then: a text part follows the gesture to mark with the mouse, and
    // places its cursor where it ends.
    virtual bool keepsTheRelease() const { return false; }
    // True for dialogs (frames): the end of the key chain and the unit of display focus.
    virtual bool isFrame() const { return false; }
    // Parts that live in a frame's own strip (a menu bar) hear of what the frame did not use.
    // frameKey: a key no window of the frame used; answers whether the part took it. A frame
    // offers it to its own children other than the drawing area, and a child window's frame then
    // to the children of the frame around it.
    virtual bool frameKey(int /*key*/) { return false; }
    // The frame's geometry changed (called after the drawing area was laid out anew).
    virtual void frameResized() {}
    // Native effect of a mouse action before its events are queued (pressing a button, dragging
    // a title bar); answers true when the part consumed it, so no events are queued.
    enum class MouseAction { down, up, move, doubleClick };
    virtual bool nativeMouse(MouseAction action, int button, PointF local);
    // The mouse wheel turned over the window by `notches` (positive: away from the user, to see
    // what lies above); answers whether the part scrolled by it. One that did not hands it to its
    // parent, up to the frame. No event is queued: the wheel is the parts' native scrolling.
    virtual bool nativeWheel(int notches, PointF local);
    // The backing canvas of a top-level window, made at create; tests may replace it.
    std::shared_ptr<Canvas> canvas() const;
    void setCanvas(std::shared_ptr<Canvas> canvas);
    // Counts changes of the backing canvas, so the display knows what to show again.
    unsigned long canvasGeneration() const { return canvasGeneration_; }
    void markCanvasChanged() { ++canvasGeneration_; }

protected:
    // For the desktop: created without a parent.
    void createRoot();
    // The part's own look, drawn into ps (the window's own coordinates) on a paint event before
    // Paint(). The base fills the background colour.
    virtual void drawLook(PS& ps);
    // Whether the key is one the part uses; when true the part has applied it.
    virtual bool useKey(int key);
    // Called after create made the window (children of the part are made here).
    virtual void created() {}
    virtual void destroying() {}
    // Geometry changed; the base queues a resize event for non-frames.
    virtual void sizeChanged(SizeF oldSize);
    // Moves the children with a change of height, so that they keep their distance from the top
    // edge (y counts up), as a native window keeps its children; for windows that hold controls.
    void keepChildrenAtTop(SizeF oldSize);

    std::shared_ptr<Window> selfWindow() { return std::static_pointer_cast<Window>(shared_from_this()); }
    Value evalSlot(Slot s, const Value& mp1 = {}, const Value& mp2 = {});

private:
    void attachTo(const std::shared_ptr<Window>& parent);
    void detachFromParent();
    void applyPresParams();
    void setGeometry(PointF pos, SizeF size, Repaint repaint);
    // Queues a paint, from this window on in paint order, for each window `selects` and for each
    // window lying over one queued, so that what lies on top still paints last.
    void queuePaintsFromHere(const std::function<bool(const Window&)>& selects);
    // Whether a showing child, at any depth, lies under `drawn` (top-level coordinates).
    bool showsChildUnder(const Rect& drawn) const;

    std::weak_ptr<Window> parent_;
    std::weak_ptr<Window> owner_;
    std::vector<std::shared_ptr<Window>> children_;  // creation order
    std::vector<Window*> zOrder_;                    // bottom to top; the same windows
    PointF pos_;
    SizeF size_;
    Value pp_;
    bool visible_ = true;
    bool enabled_ = true;
    bool created_ = false;
    bool destroying_ = false;  // children of a window going down need not repaint it
    long hwnd_ = 0;
    bool tabStop_ = false;
    int group_ = 0;
    bool clipSiblings_ = false;
    bool clipParent_ = false;
    Value cargo_;
    int eventMask_ = 0;
    int colorBG_ = 15;
    int colorFG_ = 7;
    std::string font_ = "8.Arial";
    std::string pointerModule_;
    int pointerId_ = 0;
    int pointerKind_ = 0;
    std::array<Block, kSlotCount> slots_;
    std::shared_ptr<PS> ps_;
    std::shared_ptr<Device> device_;
    std::shared_ptr<Canvas> canvas_;  // top-level windows only
    unsigned long canvasGeneration_ = 0;
};

// The top-level window top and its created, visible windows in the order they are painted: each
// window before its children, siblings bottom to top.
std::vector<std::shared_ptr<Window>> paintOrder(const std::shared_ptr<Window>& top);

}  // namespace host
