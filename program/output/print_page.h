#pragma once
// The state a print job hands its bodies: the printer and a presentation space on it in 0.1 mm
// (y up), the font object, the paper size, the bottom limit, the current line position, the page
// counter, the header text and the progress. A printing call that fails throws PrintFailure with
// the printer's reason; the job's frame catches it, abandons the document and tells the user.
//
// GUI thread.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/gfx/font_object.h"
#include "platform/gfx/ps.h"
#include "platform/print/printer.h"
#include "program/output/list_frame.h"

namespace vorovoz::output {

class PrintFailure : public std::runtime_error {
public:
    explicit PrintFailure(const std::string& reason) : std::runtime_error(reason) {}
};

class PrintPage {
public:
    PrintPage(host::Printer& printer, std::string headerText);

    // Paper width, height, printable left, bottom, right, top (paper.h).
    std::array<int, 6> paper;
    // Element 4 + 50: a body starts a new page before a record when the line position is below it.
    int bottomLimit = 0;
    // The y of the next line, 0.1 mm; every step down subtracts.
    double y = 0;
    // Raised by one just before a page number is printed.
    int pageCount = 0;
    std::string headerText;
    Progress* progress = nullptr;

    // The progress message before a record.
    void record() {
        if (progress)
            progress->record();
    }
    int top() const { return paper[5]; }
    int right() const { return paper[4]; }
    int bottom() const { return paper[3]; }

    // Destroys the font object, creates it with the compound name and sets it.
    void font(std::string_view compoundName);
    // The same face in the largest size up to `points` in which `columns` characters of it fit
    // between x and the printable right edge, so no row of a fixed-pitch list runs off the page.
    void fittingFont(std::string_view face, double points, int columns, double x = 50);
    // The same face in the largest size up to `points` in which the text fits between x and
    // `limit`, so that a value of a column does not run into the next one.
    void fittingFontFor(std::string_view face, double points, std::string_view cp850Text, double x,
                        double limit);
    // How many characters of the fixed-pitch face in that size stand side by side in `room`; the
    // font is left set.
    std::size_t columnsIn(std::string_view face, double points, double room);
    void text(double x, double at, std::string_view cp850Text);
    void line(double x1, double y1, double x2, double y2);
    void box(double x1, double y1, double x2, double y2);
    // y -= step, then the text at x.
    void stepText(double step, double x, std::string_view cp850Text);
    // y -= step, then a line across the printable width from x 50.
    void stepRule(double step);

    // Whether a block of `height` below the current line position needs a new page first: the line
    // position is below the bottom limit, or the block's lowest line would fall below the printable
    // area's bottom edge.
    bool needsPage(double height) const;
    // Starts a new page and sets the line position to the top.
    void newPage();
    // "Seite: " and the page count raised by one, at the right edge − 350, after a step down.
    void pageNumber(double step);

    host::Printer& printer() { return printer_; }
    host::PS& ps() { return *ps_; }

private:
    // Destroys the font object, creates it with the face in the size, a fraction of a point too,
    // and sets it.
    void faceAndSize(std::string_view face, double points);
    void fitInto(std::string_view face, double points, std::string_view sample, double room);

    host::Printer& printer_;
    std::shared_ptr<host::PS> ps_;
    std::shared_ptr<host::FontObject> font_;
};

}  // namespace vorovoz::output
