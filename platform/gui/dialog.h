#pragma once
// The dialog window: a frame with border, title bar and buttons drawn by the host, around a
// drawing area that holds the controls. Top-level dialogs are children of the desktop and shown
// by the display in windows of their own; dialogs whose parent is another dialog's drawing area
// (child windows of the main window) are drawn inside it, frame included, and are moved,
// resized, minimised, maximised and activated with the mouse like top-level windows.
//
// currentSize() is the outer size; the drawing area's size is the inner size. A size change of
// the frame (by the user, setSize, a frame state or a menu bar) updates the drawing area at once,
// keeping its position and its distances to the right and top of the client region (the insets
// tool bars took), and then queues one resize event {old, new} to the dialog. Creating a dialog
// queues one resize event {size, size}.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/drawing_area.h"
#include "platform/gui/window.h"

namespace host {

class Menu;

inline constexpr int kFrameMinimized = 1;
inline constexpr int kFrameMaximized = 2;
inline constexpr int kFrameNormal = 3;

inline constexpr int kModeless = 1;
inline constexpr int kApplicationModal = 2;

class Dialog : public Window {
public:
    Dialog();
    const Class& classObject() const override;

    // Made with the dialog, so its slots and colours can be set before creation; created, as
    // the dialog's first child, when the dialog is.
    std::shared_ptr<DrawingArea> drawingArea() const { return drawingArea_; }

    // The title shown at create; changing it later does not retitle (setTitle does).
    std::string title(std::optional<std::string> v = {});
    // Retitles the window and stores the title.
    void setTitle(std::string title);
    // The title the frame shows.
    const std::string& shownTitle() const { return shownTitle_; }
    // Whether the title bar is drawn in the active colour.
    bool titleActive() const;

    // Frame options, read at create: each answers the value before the call.
    int icon(std::optional<int> v = {}) { return swapSetting(icon_, v); }
    bool taskList(std::optional<bool> v = {}) { return swapSetting(taskList_, v); }
    int border(std::optional<int> v = {}) { return swapSetting(border_, v); }
    // The system menu: its icon at the left of the title bar and the close button; a change after
    // create (a dialog turned modal) shows at once.
    bool sysMenu(std::optional<bool> v = {});
    bool minButton(std::optional<bool> v = {}) { return swapSetting(minButton_, v); }
    bool maxButton(std::optional<bool> v = {}) { return swapSetting(maxButton_, v); }
    bool hideButton(std::optional<bool> v = {}) { return swapSetting(hideButton_, v); }
    bool titleBar(std::optional<bool> v = {}) { return swapSetting(titleBar_, v); }

    // 1 minimised, 2 maximised, 3 normal.
    int getFrameState() const { return frameState_; }
    bool setFrameState(int state);
    // The window system maximised or restored a top-level window (a window manager's title bar,
    // button or menu): the frame takes the state on, its place and size the window system's.
    void takeFrameState(int state);
    // The place and size it has, or comes back to, at its normal frame state.
    PointF normalPos() const { return frameState_ == kFrameNormal ? currentPos() : normalPos_; }
    SizeF normalSize() const { return frameState_ == kFrameNormal ? currentSize() : normalSize_; }

    // 1 modeless, 2 application-modal: user input reaches only this dialog and what lies inside.
    int setModalState(int state);
    int getModalState() const { return modalState_; }

    // The window rectangle {x1, y1, x2, y2} (x2, y2 = outer width and height) for a drawing area
    // of the given rectangle's size.
    std::array<double, 4> calcFrameRect(std::array<double, 4> inner) const;

    // The client region (inside border, title bar and menu bar), in the dialog's coordinates.
    PointF clientPos() const;
    SizeF clientSize() const;
    // Height the menu bar takes from the client region; set by the menu bar. Shrinks the drawing
    // area at once.
    void setMenuBarHeight(double height);
    double menuBarHeight() const { return menuBarHeight_; }

    bool isFrame() const override { return true; }
    bool takesFocusOnClick() const override { return false; }
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;
    bool nativeMouse(MouseAction action, int button, PointF local) override;

    // Where the title bar's buttons lie, in the dialog's coordinates (empty when not shown).
    enum class FrameButton { close, maximize, minimize };
    Rect frameButtonRect(FrameButton b) const;
    Rect titleBarRect() const;
    // Where the system menu's icon lies, in the dialog's coordinates (empty when not shown).
    Rect systemIconRect() const;
    // Opens the system menu below its icon, as a click on the icon and Alt+Space do (Alt+minus too
    // in a child window): restore, move, size, minimise, maximise, close, and for a child window
    // the next one, each enabled as the frame's state and buttons allow. Answers false when the
    // frame has no system menu or is not created.
    bool openSystemMenu();
    // A top-level frame made to fill the free part of its monitor, as maximised; the display
    // calls it again when a panel or a monitor comes or goes.
    void fillWorkArea();
    // The frame's width at the sides and bottom, and from the top edge to the client region (border
    // and title bar): what a window system's own frame stands in for.
    struct FrameInsets {
        int side = 0;
        int top = 0;
    };
    FrameInsets frameInsets() const { return {frameBorder(), frameBorder() + captionHeight()}; }

protected:
    void created() override;
    void destroying() override;
    void sizeChanged(SizeF oldSize) override;
    void drawLook(PS& ps) override;
    bool useKey(int key) override;

private:
    int frameBorder() const;
    int captionHeight() const;
    bool isChildFrame() const;
    // The keys of a child window's frame (activate the next one, restore, maximise, minimise,
    // move, size).
    bool childFrameKey(int key);
    void activateNextChild(bool backwards);
    // Moving or sizing by keyboard: arrows move the frame or its lower-right corner, Enter keeps,
    // Esc puts the frame back; the frame holds the key grab meanwhile.
    enum class KeyGesture { none, move, size };
    void startKeyGesture(KeyGesture kind);
    void keyGestureKey(int key);
    void endKeyGesture(bool keep);
    void layoutDrawingArea(SizeF oldSize);
    void placeMinimized();
    // The mouse on the frame: a button press starts a gesture (a title bar button, moving by the
    // title bar, sizing by a border), moves follow it, the release ends it.
    bool startMouseGesture(bool doubleClick, Point at, PointF desktop);
    void followMouseGesture(PointF desktop);
    void endMouseGesture(Point at);
    // The system menu's items for the frame's present state.
    void fillSystemMenu(Menu& menu);

    std::shared_ptr<DrawingArea> drawingArea_;
    std::string title_;
    std::string shownTitle_;
    int icon_ = 0;
    bool taskList_ = true;
    int border_ = 2;
    bool sysMenu_ = true;
    bool minButton_ = true;
    bool maxButton_ = true;
    bool hideButton_ = false;
    bool titleBar_ = true;
    int frameState_ = kFrameNormal;
    int modalState_ = kModeless;
    double menuBarHeight_ = 0;
    PointF normalPos_;
    SizeF normalSize_;
    // Distances of the drawing area to the right and top of the client region.
    double gapRight_ = 0;
    double gapTop_ = 0;
    bool collapsed_ = false;
    // Made anew at each opening; it lies in the top-level window, so it goes with the frame.
    std::shared_ptr<Menu> systemMenu_;

    KeyGesture keyGesture_ = KeyGesture::none;
    PointF keyGestureStartPos_;
    SizeF keyGestureStartSize_;

    // A gesture on the frame: moving by the title bar or sizing by a border.
    struct Gesture {
        enum class Kind { none, move, size, button } kind = Kind::none;
        bool left = false, right = false, top = false, bottom = false;
        PointF startDesktop;
        PointF startPos;
        SizeF startSize;
        FrameButton button = FrameButton::close;
    } gesture_;
};

}  // namespace host
