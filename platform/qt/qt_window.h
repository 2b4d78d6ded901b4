#pragma once
// The Qt window that shows one top-level host window: it paints the window's backing image and
// turns Qt's input into host input. Frameless, the host drawing border and title bar itself, but
// for the application window, which the window manager frames (see replacedFrame).
// Lives on the GUI thread; every handler takes the host lock.

#include <QRasterWindow>
#include <memory>
#include <optional>

#include "platform/gui/window_geometry.h"
#include "platform/qt/display.h"
#include "platform/qt/display_pointer.h"

namespace host {
class Window;
}

namespace host::qt {

class QtWindow : public QRasterWindow {
public:
    explicit QtWindow(std::weak_ptr<host::Window> window);

    // Applies the model's geometry, title and frame state, and repaints when the backing canvas
    // changed since the last time. REQUIRES: the host lock.
    void sync();
    // Paints and hands the pixels to the window system now when an update is pending.
    void paintNow();
    std::shared_ptr<host::Window> hostWindow() const { return window_.lock(); }
    // Whether the window manager holds the window maximised, as the program asked or the user
    // did by the window manager's frame: the window manager then places and sizes it.
    bool heldMaximised() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    PointF toDesktop(const QPointF& local) const;
    // The model's geometry less the frame the window manager's stands for.
    QRect modelGeometry() const;
    // The same for a place and size of the model's.
    QRect geometryOf(PointF pos, SizeF size) const;
    // Frames the window by the window manager or not, as replacedFrame says.
    void applyFrame();
    // Shows the pointer of the window the mouse is over (or that holds the capture).
    void applyPointer(PointF desktop);
    // While another window is application-modal, brings that one back to the front with the
    // keyboard; answers whether this window is blocked so.
    bool blockedByModal();
    // The window manager maximised or restored the window (its title bar, button or menu): the
    // model's frame state follows.
    void followWindowManagerState();

    std::weak_ptr<host::Window> window_;
    unsigned long shownGeneration_ = ~0ul;
    int shownState_ = 0;
    // The program maximised the window and told the window manager so: the window manager may
    // never have seen its normal size, which the program gives it back when it is restored.
    bool maximisedByProgram_ = false;
    // The frame state the window manager was last asked for, until it says it took it.
    std::optional<int> askedState_;
    // A window manager ran when the window was first shown.
    bool managed_ = false;
    bool syncing_ = false;
    bool updatePending_ = false;
    bool flagsApplied_ = false;
    bool framed_ = false;
    ReplacedFrame replaced_;
    PointerChoice shownPointer_;
    int wheelRest_ = 0;                // eighths of a degree the wheel turned short of a notch
    std::optional<PointF> lastMouse_;  // desktop coordinates, while the mouse is over the window
};

// Where the desktop's lower-left corner lies on the screen, and its height, for turning the
// model's y-up positions into Qt's y-down ones.
struct ScreenFrame {
    int left = 0;
    int top = 0;
    int height = 768;
};
ScreenFrame screenFrame();
void setScreenFrame(ScreenFrame frame);

}  // namespace host::qt
