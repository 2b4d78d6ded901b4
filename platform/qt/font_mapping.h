#pragma once
// Our fonts and texts in Qt's terms: the Liberation faces for the runtime's face names, code page
// 850 to QString, and text drawing that knows the logo face.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <string_view>

#include "platform/gfx/font.h"
#include "platform/gfx/text_measure.h"

namespace host::qt {

// Text on the screen measured as drawScreenText lays it out; installed by installBackends.
const TextMeasure& screenTextMeasure();

QString toQString(std::string_view cp850Text);

// The font as the screen draws it: em size in whole pixels at 96 dpi (screenEmPixels).
QFont screenFont(const Font& font);
// The font sized in points, for painters whose device has its own resolution (PDF pages).
QFont pointFont(const Font& font);

// Draws a text on a screen canvas with its base line starting at `baseline` (painter coordinates,
// y down), each letter at the whole-pixel advance screenTextMeasure counts. For the logo face every
// "a" becomes the logo picture fitted into that letter's cell; the other letters draw in the face
// the logo face maps to.
void drawScreenText(QPainter& painter, QPoint baseline, const Font& font, std::string_view cp850Text,
                    const QColor& color);
// The same for painters on devices with their own resolution (PDF pages): the font sized in
// points, laid out by Qt.
void drawPointText(QPainter& painter, QPointF baseline, const Font& font, std::string_view cp850Text,
                   const QColor& color);

}  // namespace host::qt
