#pragma once
// Our fonts and texts in Qt's terms: the Liberation faces for the runtime's face names, code page
// 850 to QString, and text drawing that knows the logo face.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <string_view>

#include "platform/gfx/font.h"

namespace host::qt {

QString toQString(std::string_view cp850Text);

// The font as the screen draws it: em size in whole pixels at 96 dpi (screenEmPixels).
QFont screenFont(const Font& font);
// The font sized in points, for painters whose device has its own resolution (PDF pages).
QFont pointFont(const Font& font);

// Draws a text with its base line starting at `baseline` in the painter's coordinates (y down).
// For the logo face every "a" becomes the logo picture, fitted into that glyph's cell; the other
// letters draw in the face the logo face maps to.
void drawTextRun(QPainter& painter, QPointF baseline, const Font& font, const QFont& qfont,
                 const QString& text, const QColor& color);

}  // namespace host::qt
