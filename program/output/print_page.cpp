#include "program/output/print_page.h"

#include <cmath>

#include "platform/gfx/geometry.h"
#include "program/output/output_values.h"

namespace vorovoz::output {

PrintPage::PrintPage(host::Printer& printer, std::string header)
    : paper(printer.paperSize()),
      bottomLimit(paper[3] + 50),
      y(paper[5]),
      headerText(std::move(header)),
      printer_(printer),
      ps_(printer.presentationSpace()) {}

void PrintPage::font(std::string_view compoundName) {
    if (font_)
        font_->destroy();
    font_ = host::make<host::FontObject>(ps_);
    font_->create(compoundName);
    ps_->setFont(font_);
}

void PrintPage::fittingFont(std::string_view face, double points, int columns, double x) {
    fitInto(face, points, std::string(std::size_t(columns), 'X'), right() - x);
}

void PrintPage::fittingFontFor(std::string_view face, double points, std::string_view cp850Text, double x,
                               double limit) {
    fitInto(face, points, cp850Text, limit - x);
}

void PrintPage::faceAndSize(std::string_view face, double points) {
    // Not by a compound name: it names whole points alone, and "7.5.Courier New" would be the face
    // "5.Courier New" in 7 points, which is no face and so the labels' proportional one.
    if (font_)
        font_->destroy();
    font_ = host::make<host::FontObject>(ps_);
    font_->familyName(std::string(face));
    font_->nominalPointSize(points);
    font_->create();
    ps_->setFont(font_);
}

void PrintPage::fitInto(std::string_view face, double points, std::string_view sample, double room) {
    faceAndSize(face, points);
    const std::string row(sample);
    double width = ps_->queryTextBox(row)[2].x;
    if (width <= room || width <= 0)
        return;
    // Glyph advances are whole units of the page at every size, so the width does not shrink in
    // proportion with the size: the proportional size can still run a row past the edge. Measure
    // again and step down until the row fits.
    double size = std::floor(points * room / width * 10) / 10;
    for (;;) {
        faceAndSize(face, size);
        if (size <= 1 || ps_->queryTextBox(row)[2].x <= room)
            return;
        size = std::round(size * 10 - 1) / 10;
    }
}

std::size_t PrintPage::columnsIn(std::string_view face, double points, double room) {
    faceAndSize(face, points);
    // Advances are whole units of the page: measured as a row, not one character times n.
    double one = ps_->queryTextBox("X")[2].x;
    if (one <= 0)
        return 0;
    auto columns = std::size_t(room / one);
    while (columns > 1 && ps_->queryTextBox(std::string(columns, 'X'))[2].x > room)
        --columns;
    return columns;
}

void PrintPage::text(double x, double at, std::string_view cp850Text) {
    ps_->drawText(host::PointF{x, at}, cp850Text);
}

void PrintPage::line(double x1, double y1, double x2, double y2) {
    ps_->drawLine(host::PointF{x1, y1}, host::PointF{x2, y2});
}

void PrintPage::box(double x1, double y1, double x2, double y2) {
    ps_->box(host::PointF{x1, y1}, host::PointF{x2, y2});
}

void PrintPage::stepText(double step, double x, std::string_view cp850Text) {
    y -= step;
    text(x, y, cp850Text);
}

void PrintPage::stepRule(double step) {
    y -= step;
    line(50, y, right(), y);
}

bool PrintPage::needsPage(double height) const {
    return y < bottomLimit || y - height < bottom();
}

void PrintPage::newPage() {
    if (!printer_.newPage())
        throw PrintFailure(printer_.lastError());
    y = top();
}

void PrintPage::pageNumber(double step) {
    y -= step;
    text(right() - 350, y, pageLabel(++pageCount));
}

}  // namespace vorovoz::output
