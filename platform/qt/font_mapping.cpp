#include "platform/qt/font_mapping.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/core/cp850.h"
#include "platform/gfx/resources.h"
#include "platform/qt/application.h"

namespace host {

namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(cp850::toLower((unsigned char)c));
    return out;
}

void applyStyle(QFont& q, const Font& font) {
    q.setFamily(QString::fromStdString(mappedFamily(font.face)));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    // Widths are the sum of the advances, as the window system measured them, whatever the
    // platform plugin's defaults: no kerning, no hinting that would move advances.
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferAntialias);
}

// QFontMetrics are costly to make and text is measured on every layout; keep one per font.
const QFontMetrics& screenMetrics(const Font& font) {
    static std::mutex mutex;
    static std::map<std::tuple<std::string, double, int>, QFontMetrics> cache;
    qt::ensureApplication();
    int styles = int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2 | int(font.strikeOut) << 3;
    auto key = std::make_tuple(lowered(font.face), font.points, styles);
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, QFontMetrics(qt::screenFont(font))).first;
    return it->second;
}

}  // namespace

std::string mappedFamily(std::string_view face) {
    std::string f = lowered(face);
    while (!f.empty() && f.back() == ' ')
        f.pop_back();
    if (f == "courier new" || f == "courier")
        return "Liberation Mono";
    if (f == "times new roman" || f == "times")
        return "Liberation Serif";
    return "Liberation Sans";
}

bool isLogoFace(std::string_view face) {
    return lowered(face) == "corvane_elektronik";
}

FontMetrics screenFontMetrics(const Font& font) {
    const QFontMetrics& fm = screenMetrics(font);
    FontMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    m.emSize = screenEmPixels(font.points);
    m.internalLeading = std::max(0, m.height - m.emSize);
    m.externalLeading = std::max(0, fm.leading());
    m.averageCharWidth = fm.averageCharWidth();
    m.maxCharWidth = fm.maxWidth();
    m.weight = font.bold ? 700 : 400;
    m.italic = font.italic;
    m.underline = font.underline;
    m.strikeOut = font.strikeOut;
    QFontInfo info(qt::screenFont(font));
    m.fixedPitch = info.fixedPitch();
    m.family = info.family().toStdString();
    return m;
}

TextExtent screenTextExtent(const Font& font, std::string_view cp850Text) {
    const QFontMetrics& fm = screenMetrics(font);
    return {fm.horizontalAdvance(qt::toQString(cp850Text)), fm.ascent(), fm.descent()};
}

Size textExtent(std::string_view compoundFontName, std::string_view cp850Text) {
    Font font = Font::fromCompoundName(compoundFontName).value_or(kDefaultFont);
    TextExtent e = screenTextExtent(font, cp850Text);
    return {e.width, e.height()};
}

namespace qt {

QString toQString(std::string_view cp850Text) {
    QString s;
    s.reserve(int(cp850Text.size()));
    for (unsigned char c : cp850Text)
        s.append(QChar(char16_t(cp850::toUnicode(c))));
    return s;
}

QFont screenFont(const Font& font) {
    ensureApplication();
    QFont q;
    applyStyle(q, font);
    q.setPixelSize(screenEmPixels(font.points));
    return q;
}

QFont pointFont(const Font& font) {
    ensureApplication();
    QFont q;
    applyStyle(q, font);
    q.setPointSizeF(font.points);
    return q;
}

void drawTextRun(QPainter& painter, QPointF baseline, const Font& font, const QFont& qfont,
                 const QString& text, const QColor& color) {
    painter.setFont(qfont);
    painter.setPen(color);
    if (!isLogoFace(font.face)) {
        painter.drawText(baseline, text);
        return;
    }
    static const QImage logo = [] {
        auto picture = findPicture(ResourceModule::system, kLogoPicture);
        if (!picture)
            return QImage();
        return QImage(reinterpret_cast<const uchar*>(picture->pixels.data()), picture->width, picture->height,
                      QImage::Format_ARGB32)
            .copy();
    }();
    QFontMetricsF fm(qfont, painter.device());
    QPointF pen = baseline;
    for (QChar ch : text) {
        qreal advance = fm.horizontalAdvance(ch);
        if (ch == QLatin1Char('a') && !logo.isNull()) {
            QRectF cell(pen.x(), pen.y() - fm.ascent(), advance, fm.ascent() + fm.descent());
            QSizeF fitted = QSizeF(logo.size()).scaled(cell.size(), Qt::KeepAspectRatio);
            QRectF target(cell.center().x() - fitted.width() / 2, cell.center().y() - fitted.height() / 2,
                          fitted.width(), fitted.height());
            painter.drawImage(target, logo);
        } else {
            painter.drawText(pen, QString(ch));
        }
        pen.rx() += advance;
    }
}

}  // namespace qt

}  // namespace host
