// The printed request letter: one page per member supplier of the request's supplier group.

#include <optional>

#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/output/letter_texts.h"
#include "program/output/list_bodies.h"
#include "program/output/lookup_table.h"
#include "program/output/output_values.h"
#include "program/output/request_letter_tables.h"
#include "program/services/table_walk.h"

namespace vorovoz::output {

namespace {

// Places the letter on the paper: positions are given as distances below the paper's top edge
// (H), measured for A4. On a shorter sheet (Letter) the distances are scaled down so that the
// lowest line stays inside the printable area instead of falling off the page.
struct LetterGeometry {
    double height;  // H
    double left;    // X0: printable left + 70
    double right;   // R: printable right
    double scale;

    explicit LetterGeometry(const std::array<int, 6>& paper)
        : height(paper[1]), left(paper[2] + 70), right(paper[4]) {
        constexpr double kLowest = 2900;  // the lowest box edge lies 2855 below the top
        scale = std::min(1.0, (height - paper[3]) / kLowest);
    }
    double y(double belowTop) const { return height - belowTop * scale; }
};

// The left edge of the letter's right column (its labels), from X0, and the room kept free before it.
constexpr double kRightColumn = 930;
constexpr double kColumnGap = 30;
// The remark's lines: the first stands this far below the top, each next one a step lower; the
// seven the request window keeps end above the terms that follow.
constexpr double kFirstRemarkLine = 1580;
constexpr double kRemarkStep = 50;
constexpr std::size_t kRemarkRoomLines = 7;

void drawPage(PrintPage& page, const LetterGeometry& g, int requestArea, int userArea, int supplierArea) {
    double x0 = g.left;
    page.font("64.Corvane_Elektronik");
    page.text(x0, g.y(380), "a");

    page.font("8.Arial");
    for (const auto& l : letterLabels())
        page.text(x0 + l.dx, g.y(l.belowTop), l.text);

    page.font("10.Arial");
    for (std::size_t i = 0; i < letter::kSender.size(); ++i)
        page.text(g.right - 800, g.y(220 + 40 * double(i)), letter::kSender[i]);
    page.line(x0, g.y(420), g.right, g.y(420));
    for (const auto& l : letterRequestLabels())
        page.text(x0 + l.dx, g.y(l.belowTop), l.text);
    for (const auto& field : letterFields()) {
        for (const auto& l : field.labels)
            page.text(x0 + l.dx, g.y(l.belowTop), l.text);
        page.box(x0 + 1430, g.y(field.lower), g.right - 90, g.y(field.upper));
        if (field.split > 0)
            page.line(x0 + 1430, g.y(field.split), g.right - 90, g.y(field.split));
    }

    page.font("10.Courier New");
    double xv = x0 + 1230;
    page.text(xv, g.y(600), fieldText("NAME", userArea));
    page.text(xv, g.y(650), fieldText("TELEFON", userArea));
    page.text(xv, g.y(700), fieldText("TELEFAX", userArea));
    page.text(xv, g.y(750), fieldText("EMAIL", userArea));
    page.text(xv, g.y(800), fieldDate("DATUM", requestArea));
    page.text(xv, g.y(850), fieldText("PROJEKT", requestArea));
    page.text(x0, g.y(650), fieldText("NAME1", supplierArea));
    page.text(x0, g.y(700), fieldText("NAME2", supplierArea));
    page.text(x0, g.y(750), fieldText("STRASSE", supplierArea));
    page.text(x0, g.y(820),
              fieldText("LKZ", supplierArea) + "-" + fieldText("PLZ", supplierArea) + " " +
                  fieldText("ORT", supplierArea));
    // The part name has room up to the right column's labels: a long one is set smaller, whole.
    std::string partName = host::text::trimRight(fieldText("BEN", requestArea));
    page.fittingFontFor("Courier New", 10, partName, x0 + 360, x0 + kRightColumn - kColumnGap);
    page.text(x0 + 360, g.y(1210), partName);
    page.font("10.Courier New");
    page.text(x0 + 360, g.y(1260), fieldText("MATNR", requestArea));
    page.text(x0 + 360, g.y(1310), fieldText("ZEICHNUNG", requestArea));
    page.text(x0 + 360, g.y(1360), fieldText("SERIE", requestArea));
    page.text(x0 + 360, g.y(1410),
              host::text::trimLeft(fieldNumber("MENGE_VGL", kQuantityPicture, requestArea)));
    // The request window breaks the remark's lines within the left column and keeps seven of them,
    // which stand above the terms below. A line another program stored longer ran under the right
    // column's labels and boxes and past the edge, and more lines ran into the terms: such a line
    // is broken into lines of the left column (set smaller until it fitted, a remark of one long
    // line came out too small to be read), and more lines than the room holds stand closer
    // together and smaller, so that the last stays above the terms.
    const double remarkRight = x0 + kRightColumn - kColumnGap;
    const std::size_t columns = page.columnsIn("Courier New", 10, remarkRight - x0);
    auto remark = remarkLinesWithin(fieldText("BEM", requestArea), columns);
    double step = kRemarkStep, points = 10;
    if (remark.size() > kRemarkRoomLines) {
        step = kRemarkStep * double(kRemarkRoomLines - 1) / double(remark.size() - 1);
        points = 10 * step / kRemarkStep;
    }
    for (std::size_t i = 0; i < remark.size(); ++i)
        if (!isBlank(remark[i])) {
            page.fittingFontFor("Courier New", points, host::text::trimRight(remark[i]), x0, remarkRight);
            page.text(x0, g.y(kFirstRemarkLine + step * double(i)), remark[i]);
        }

    page.font("14.Arial");
    page.text(x0 + 450, g.y(1000), fieldText("ANFRNR", requestArea));
    page.text(x0 + 1300, g.y(1000), fieldDate("TERMIN", requestArea));
}

}  // namespace

int printRequestLetter(PrintPage& page) {
    int requestArea = host::db::selected();
    std::string code = fieldText("CODE");
    std::string buyer = fieldText("NAME");
    LookupTable users("USER.DBF", "USER1.NTX");
    LookupTable suppliers("LIEF.DBF", "LIEF1.NTX");
    LookupTable members("LIEFGRP2.DBF", "LGRP21.NTX");
    if (!users.ok() || !suppliers.ok() || !members.ok())
        return -1;
    users.seek(buyer);
    LetterGeometry g(page.paper);
    int pages = 0;
    auto& m = host::db::area(members.area());
    members.seek(code);
    walkRecords(m, [&] {
        if (fieldText("CODE", members.area()) != code)
            return false;
        if (!suppliers.seek(fieldText("LIEFNAME", members.area())))
            return true;
        // A new page only between two suppliers: the document ends after the last one.
        if (pages > 0)
            page.newPage();
        drawPage(page, g, requestArea, users.area(), suppliers.area());
        ++pages;
        return true;
    });
    return pages;
}

}  // namespace vorovoz::output
