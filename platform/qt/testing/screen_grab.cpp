/*
 * Gives two pictures of the screen for comparison: one grabbed through Qt, one composed from the
 * rendered windows. renderScreen and shownRects place windows by the same screenRectOf and leave
 * out the same replacedFrame borders, so a change to one must be made in the other.
 */
#include "platform/qt/testing/screen_grab.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "platform/gui/focus.h"
#include "platform/gui/window.h"
#include "platform/gui/window_geometry.h"
#include "platform/qt/display.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/raster_canvas.h"

namespace host::qt {
namespace {

Image toImage(const QImage& source) {
    // Brings the grab to 32 bits a pixel, which the row copy below relies on.
    QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    Image out(rgb.width(), rgb.height());
    for (int row = 0; row < rgb.height(); ++row) {
        auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(row));
        std::copy(line, line + rgb.width(), out.pixels.begin() + std::size_t(row) * rgb.width());
    }
    return out;
}

}  // namespace

ScreenRect screenRectOf(const std::shared_ptr<Window>& window) {
    // With a desktop 768 rows high at top 0, a window at y = 100 and 200 high has its upper edge
    // at 768 - (100 + 200) = 468.
    PointF pos = window->positionOnDesktop();
    SizeF size = window->currentSize();
    ScreenFrame frame = screenFrame();
    int width = roundCoordinate(size.width), height = roundCoordinate(size.height);
    // The model counts rows up from the desktop's lower edge, the screen down from its top.
    return {frame.left + roundCoordinate(pos.x), frame.top + frame.height - (roundCoordinate(pos.y) + height),
            width, height};
}

Image grabScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return toImage(screen->grabWindow(0).toImage());
}

std::vector<ScreenRect> shownRects() {
    std::vector<ScreenRect> rects;
    for (auto& top : AppDesktop()->zOrder()) {
        if (!top->isShowing())
            continue;
        ScreenRect at = screenRectOf(top);
        ReplacedFrame frame = replacedFrame(*top);
        // The side width also serves as the bottom border. With side 4 and top 24, a 200 x 150
        // window leaves 192 x 122.
        rects.push_back({at.x + frame.side, at.y + frame.top, at.width - 2 * frame.side,
                         at.height - frame.top - frame.side});
    }
    return rects;
}

Image renderScreen(Rgb background) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QSize size = screen ? screen->geometry().size() : QSize(1024, 768);
    Image out(size.width(), size.height(), 0xFF000000u | background.packed());
    // Later windows overwrite earlier ones, so this order is what makes the upper windows cover
    // the lower.
    for (auto& top : AppDesktop()->zOrder()) {
        if (!top->isShowing())
            continue;
        auto picture = render(top)->toImage();
        ScreenRect at = screenRectOf(top);
        // The part of the frame the window manager's replaces is not the program's to show.
        ReplacedFrame frame = replacedFrame(*top);
        int left = at.x, topRow = at.y;
        // Picture and screen rows both run from the top, so no turn of y is needed here.
        for (int row = frame.top; row < picture.height - frame.side; ++row) {
            int y = topRow + row;
            // A window may lie partly off the screen; its outside pixels are skipped.
            if (y < 0 || y >= out.height)
                continue;
            for (int col = frame.side; col < picture.width - frame.side; ++col) {
                int x = left + col;
                if (x >= 0 && x < out.width)
                    out.pixels[std::size_t(y) * out.width + x] =
                        picture.pixels[std::size_t(row) * picture.width + col] | 0xFF000000u;
            }
        }
    }
    return out;
}

}  // namespace host::qt
