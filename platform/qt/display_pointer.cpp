/*
 * Turns the pointer set on a window into a Qt cursor, and a cursor into plain numbers. pointerOf
 * reads the windows and answers a choice; cursorFor and lookOf work from that choice or the cursor
 * made of it, without going back to the window.
 */
#include "platform/qt/display_pointer.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include "platform/gfx/resources.h"
#include "platform/gui/window.h"

namespace host::qt {
namespace {

// Where the pointer acts: its first drawn pixel from the top (the tip of the arrow, of the finger).
QPoint hotSpot(const Image& picture) {
    // Any alpha above 0 counts as drawn: with row 0 clear and row 1 first drawn at x = 5, the
    // answer is {5, 1}.
    for (int row = 0; row < picture.height; ++row)
        for (int x = 0; x < picture.width; ++x)
            if (picture.pixels[std::size_t(row) * picture.width + x] >> 24 != 0)
                return {x, row};
    return {0, 0};
}

}  // namespace

PointerChoice pointerOf(const std::shared_ptr<Window>& w) {
    // A kind other than 1 or 2 passes the search on to the parent; a null w gives kind 0.
    for (auto x = w; x; x = x->parent())
        if (x->pointerKind() == 1 || x->pointerKind() == 2)
            return {x->pointerKind(), x->pointerModule(), x->pointerId()};
    return {};
}

QCursor cursorFor(const PointerChoice& choice) {
    if (choice.kind != 1)
        return QCursor(Qt::ArrowCursor);
    auto module = resourceModuleForFile(choice.module);
    auto picture = module ? findPicture(*module, choice.id) : nullptr;
    if (!picture || picture->isNull())
        return QCursor(Qt::ArrowCursor);
    // This image only borrows the picture's pixels, four bytes each with no row padding.
    QImage image(reinterpret_cast<const uchar*>(picture->pixels.data()), picture->width, picture->height,
                 picture->width * 4, QImage::Format_ARGB32);
    // fromImage copies the pixels, so the picture's lifetime does not matter after this.
    QPixmap pixmap = QPixmap::fromImage(image.copy());
    QPoint hot = hotSpot(*picture);
    return QCursor(pixmap, hot.x(), hot.y());
}

PointerLook lookOf(const QCursor& cursor) {
    PointerLook look;
    switch (cursor.shape()) {
        case Qt::ArrowCursor:
            return look;
        case Qt::BitmapCursor:
            look.shape = PointerShape::picture;
            look.width = cursor.pixmap().width();
            look.height = cursor.pixmap().height();
            look.hotX = cursor.hotSpot().x();
            look.hotY = cursor.hotSpot().y();
            return look;
        default:
            look.shape = PointerShape::other;
            return look;
    }
}

// Builds the real cursor first, so a resource pointer whose picture is not found is reported as
// the arrow.
PointerLook lookOf(const PointerChoice& choice) {
    return lookOf(cursorFor(choice));
}

}  // namespace host::qt
