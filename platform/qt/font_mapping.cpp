#include "platform/qt/font_mapping.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/core/cp850.h"
#include "platform/gfx/resources.h"
#include "platform/qt/application.h"

namespace host {

namespace {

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

// Everything screen text needs of one font, computed once: metrics and the advance of each of the
// 256 characters of code page 850. Advances are whole pixels, as the window system lays text out,
// so a text is exactly as wide as its letters added up and a fixed-pitch face stays fixed.
struct ScreenFont {
    FontMetrics metrics;
    std::array<int, 256> advance{};
};

// Rounds up, forgiving the noise of scaled design units (10.0000001 is 10).
int ceilPixels(double v) {
    return int(std::ceil(v - 1e-3));
}

ScreenFont makeScreenFont(const Font& font) {
    QFont q = qt::screenFont(font);
    QFontMetricsF f(q);
    ScreenFont sf;
    for (int c = 0; c < 256; ++c)
        sf.advance[c] = int(std::lround(f.horizontalAdvance(QChar(char16_t(cp850::toUnicode(c))))));
    FontMetrics& m = sf.metrics;
    // The cell reaches the next whole pixel up and down: a line of text sized by it never cuts
    // off the tips of accents or descenders.
    m.ascent = ceilPixels(f.ascent());
    m.descent = ceilPixels(f.descent());
    m.height = m.ascent + m.descent;
    m.emSize = screenEmPixels(font.points);
    m.internalLeading = std::max(0, m.height - m.emSize);
    m.externalLeading = std::max(0, int(std::lround(f.leading())));
    m.averageCharWidth = int(std::lround(f.averageCharWidth()));
    m.maxCharWidth = *std::max_element(sf.advance.begin() + 32, sf.advance.end());
    m.weight = font.bold ? 700 : 400;
    m.italic = font.italic;
    m.underline = font.underline;
    m.strikeOut = font.strikeOut;
    QFontInfo info(q);
    m.fixedPitch = info.fixedPitch();
    m.family = info.family().toStdString();
    return sf;
}

// Text is measured on every layout; keep what a font needs, per font, for the whole process.
const ScreenFont& screenFontData(const Font& font) {
    static std::mutex mutex;
    static std::map<std::tuple<std::string, double, int>, ScreenFont> cache;
    qt::ensureApplication();
    int styles = int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2 | int(font.strikeOut) << 3;
    auto key = std::make_tuple(cp850::lower(font.face), font.points, styles);
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, makeScreenFont(font)).first;
    return it->second;
}

const QImage& logoImage() {
    static const QImage logo = [] {
        auto picture = findPicture(ResourceModule::system, kLogoPicture);
        if (!picture)
            return QImage();
        return QImage(reinterpret_cast<const uchar*>(picture->pixels.data()), picture->width, picture->height,
                      QImage::Format_ARGB32)
            .copy();
    }();
    return logo;
}

// The logo fitted into the cell of one glyph, centred, keeping its proportions.
void drawLogo(QPainter& painter, const QRectF& cell) {
    const QImage& logo = logoImage();
    if (logo.isNull())
        return;
    QSizeF fitted = QSizeF(logo.size()).scaled(cell.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(cell.center().x() - fitted.width() / 2, cell.center().y() - fitted.height() / 2,
                             fitted.width(), fitted.height()),
                      logo);
}

// The screen's measure: the Liberation faces as Qt lays them out, each letter a whole pixel wide.
class ScreenTextMeasure : public TextMeasure {
public:
    FontMetrics metrics(const Font& font) const override { return screenFontData(font).metrics; }

    TextExtent extent(const Font& font, std::string_view cp850Text) const override {
        const ScreenFont& sf = screenFontData(font);
        int width = 0;
        for (unsigned char c : cp850Text)
            width += sf.advance[c];
        return {width, sf.metrics.ascent, sf.metrics.descent};
    }
};

}  // namespace

namespace qt {

const TextMeasure& screenTextMeasure() {
    static const ScreenTextMeasure measure;
    return measure;
}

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

void drawScreenText(QPainter& painter, QPoint baseline, const Font& font, std::string_view cp850Text,
                    const QColor& color) {
    const ScreenFont& sf = screenFontData(font);
    QFont q = screenFont(font);
    QRawFont raw = QRawFont::fromFont(q);
    QString text = toQString(cp850Text);
    QList<quint32> glyphs = raw.glyphIndexesForString(text);
    bool logo = isLogoFace(font.face);
    QList<quint32> shown;
    QList<QPointF> positions;
    int x = 0;
    for (qsizetype i = 0; i < text.size() && i < glyphs.size(); ++i) {
        auto byte = (unsigned char)cp850Text[std::size_t(i)];
        if (logo && byte == 'a') {
            drawLogo(painter, QRectF(baseline.x() + x, baseline.y() - sf.metrics.ascent, sf.advance[byte],
                                     sf.metrics.height));
        } else {
            shown.push_back(glyphs[i]);
            positions.push_back(QPointF(x, 0));
        }
        x += sf.advance[byte];
    }
    if (shown.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(shown);
    run.setPositions(positions);
    run.setUnderline(font.underline);
    run.setStrikeOut(font.strikeOut);
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(baseline), run);
}

void drawPointText(QPainter& painter, QPointF baseline, const Font& font, std::string_view cp850Text,
                   const QColor& color) {
    QFont q = pointFont(font);
    painter.setFont(q);
    painter.setPen(color);
    QString text = toQString(cp850Text);
    if (!isLogoFace(font.face)) {
        painter.drawText(baseline, text);
        return;
    }
    QFontMetricsF fm(q, painter.device());
    QPointF pen = baseline;
    for (QChar ch : text) {
        qreal advance = fm.horizontalAdvance(ch);
        if (ch == QLatin1Char('a'))
            drawLogo(painter, QRectF(pen.x(), pen.y() - fm.ascent(), advance, fm.ascent() + fm.descent()));
        else
            painter.drawText(pen, QString(ch));
        pen.rx() += advance;
    }
}

}  // namespace qt

}  // namespace host
