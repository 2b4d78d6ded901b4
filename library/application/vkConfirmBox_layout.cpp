// The text lines, their drawing and the placement of the confirmation box.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "library/application/vkConfirmBox_layout.h"
#include "library/base/native_functions.h"
#include "platform/gfx/ps.h"
#include "platform/gui/dialog.h"
#include "platform/gui/text_wrap.h"

host::SizeF measureText(const host::PS& ps, const std::string& text) {
    // Corner 1 is taken as the lower left and corner 2 as the upper right, so a box from (0, -4)
    // to (80, 12) gives a width of 80 and a height of 16.
    host::TextBox box = ps.queryTextBox(text);
    // Upper right minus lower left.
    return {double(box[2].x - box[1].x), double(box[2].y - box[1].y)};
}

host::SizeF PREPARETEXT(const std::shared_ptr<host::PS>& ps, ConfirmText& record, const host::Value& text) {
    record = ConfirmText{};
    host::Array attrs(host::kStringAttrCount);
    attrs[host::kStringAttrColor] = 1;
    // Set before the measuring below. REPAINT sets the same attributes again, so text is measured
    // and drawn under the same settings.
    ps->setStringAttributes(attrs);

    std::vector<std::string> texts;
    if (text.isText()) {
        std::string t = text.text();
        // Turning carriage returns into semicolons leaves one separator to split at.
        std::replace(t.begin(), t.end(), '\r', ';');
        host::Value joined(t);
        // There is one line more than there are separators: "Save;changes\rnow" has two and gives
        // three lines. A text without any separator still runs the loop once.
        int count = _CHRCOUNT(";", joined) + 1;
        for (int i = 1; i <= count; ++i)
            texts.push_back(_STREXTRACT(joined, ";", i));
    } else if (text.isArray()) {
        // An element that is not text becomes an empty line instead of being skipped, so the lines
        // after it keep their places.
        for (const host::Value& line : *text.array())
            texts.push_back(line.isText() ? line.text() : std::string());
    }

    double widest = 0;
    double total = 0;
    std::vector<ConfirmLine> lines;
    std::vector<std::string> textLines;
    for (std::string& line : texts) {
        // The search also answers npos for an empty string, so empty lines and lines of blanks are
        // both caught here.
        if (line.find_first_not_of(' ') == std::string::npos)
            line = " ";
        host::SizeF size = measureText(*ps, line);
        lines.push_back({{0, 0}, line, size.width, size.height});
        textLines.push_back(line);
        widest = std::max(widest, size.width);
        total += size.height + 2;
    }
    // Segment 0 makes the next REPAINT record the new text instead of replaying an old drawing.
    record = ConfirmText{ps, 0, std::move(lines), std::move(attrs), std::move(textLines)};
    return {widest, total};
}

// Reads record.lines and replaces them, so a second call with a larger width does not join pieces
// broken earlier. Broken pieces start at position {0, 0}: call ADJUSTPOS afterwards with the size
// answered here, and do both before the first REPAINT, which fixes the drawing.
host::SizeF fitLines(ConfirmText& record, double width) {
    if (!record.ps)
        return {};
    const host::PS& ps = *record.ps;
    // Rounded up: a line the wrap takes as fitting is never wider than the width once drawn.
    auto measure = [&ps](std::string_view piece) {
        return piece.empty() ? 0 : int(std::ceil(measureText(ps, std::string(piece)).width));
    };
    std::vector<ConfirmLine> fitted;
    double widest = 0;
    double total = 0;
    auto add = [&](ConfirmLine line) {
        widest = std::max(widest, line.width);
        total += line.height + 2;
        fitted.push_back(std::move(line));
    };
    for (const ConfirmLine& line : record.lines) {
        if (line.width <= width) {
            add(line);
            continue;
        }
        // The width is cut to whole pixels while the pieces are rounded up, so both roundings err
        // towards breaking sooner: at 99.7 the limit is 99, and a piece of 98.3 counts as 99 and
        // fits. The limit never drops below 1.
        host::TextWrap wrap(line.text, true, std::max(1, int(width)), measure);
        for (const host::TextWrap::Line& l : wrap.lines()) {
            // Wrap positions count from 1: start 7 with length 5 takes the string's indexes 6 to
            // 10.
            std::string piece = line.text.substr(std::size_t(l.start - 1), std::size_t(l.length));
            // For a piece of blanks only, npos + 1 is 0 and the whole piece goes. The first piece
            // keeps its leading blanks, since they are the text's own indentation.
            piece.erase(piece.find_last_not_of(' ') + 1);
            // A break at a blank that did not fit leaves it at the next piece's start.
            if (l.start > 1)
                piece.erase(0, std::min(piece.find_first_not_of(' '), piece.size()));
            if (piece.empty())
                piece = " ";
            host::SizeF size = measureText(ps, piece);
            add({{0, 0}, piece, size.width, size.height});
        }
    }
    record.lines = std::move(fitted);
    return {widest, total};
}

void keepOnDesktop(const std::shared_ptr<host::Dialog>& box, const host::ScreenRectF& work) {
    host::SizeF size = box->currentSize();
    host::PointF at = box->currentPos();
    // The left edge wins for a box wider than the area: 1000 wide in an area from 0 to 800, the
    // inner limit is -200 and the outer one brings x back to 0.
    at.x = std::max(work.pos.x, std::min(at.x, work.right() - size.width));
    // Positions count from the bottom: the top edge, with the title bar, comes first.
    at.y = std::min(std::max(at.y, work.pos.y), work.top() - size.height);
    box->setPos(at);
}

void ADJUSTPOS(host::PointF origin, host::SizeF size, ConfirmText& record, const host::Value& icon) {
    for (std::size_t i = 0; i < record.lines.size(); ++i) {
        ConfirmLine& line = record.lines[i];
        line.pos.x = icon.isNil() ? origin.x + (size.width - line.width) / 2 : origin.x;
        line.pos.y = origin.y + size.height - double(i + 1) * (line.height + 2);
    }
}

void REPAINT(ConfirmText& record) {
    if (!record.ps)
        return;
    record.ps->setStringAttributes(record.attrs);
    // Lines or positions changed after the first recording do not show until the segment is 0
    // again.
    if (record.segment == 0) {
        record.ps->openSegment();
        for (const ConfirmLine& line : record.lines)
            record.ps->drawText(line.pos, line.text);
        record.segment = record.ps->closeSegment();
    }
    record.ps->drawSegment(record.segment);
}

host::PointF CENTERPOS(host::SizeF size, host::SizeF outer) {
    // A width of 200 in 301 gives 50.5, cut to 50; 301 in 200 gives -50, not -51.
    return {std::trunc((outer.width - size.width) / 2), std::trunc((outer.height - size.height) / 2)};
}

void MOVETOOWNER(const std::shared_ptr<host::Dialog>& box, std::optional<host::PointF> pos) {
    std::shared_ptr<host::Window> owner = box->owner();
    std::shared_ptr<host::Window> stop = box->parent();
    // Without a position and without an owner the box goes to {0, 0}.
    host::PointF at = pos     ? *pos
                      : owner ? CENTERPOS(box->currentSize(), owner->currentSize())
                              : host::PointF{};
    // A frame's drawing area sits inside its border and title bar; a quarter of the difference in
    // width stands in for that offset.
    while (owner && owner != stop) {
        host::PointF p = owner->currentPos();
        at.x += p.x;
        at.y += p.y;
        if (auto* dialog = dynamic_cast<host::Dialog*>(owner.get())) {
            // A dialog 408 wide with a drawing area of 400 adds 2 to both x and y.
            double b = (dialog->currentSize().width - dialog->drawingArea()->currentSize().width) / 4;
            at.x += b;
            at.y += b;
        }
        owner = owner->parent();
    }
    box->setPos(at);
}
