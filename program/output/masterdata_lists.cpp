// The lists of users, suppliers and supplier groups, printed and as text.

#include <functional>

#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "program/output/group_members.h"
#include "program/output/list_bodies.h"
#include "program/output/output_values.h"
#include "program/services/table_walk.h"

namespace vorovoz::output {

namespace {

const std::string kUserTitle = "Komplettliste User";
const std::string kUserHeading =
    "Anrede Name                 Telefon              Telefax              eMail";
const std::string kSupplierTitle = "Komplettliste Lieferanten";
const std::string kSupplierHeading = "Kurzname   Name                           Adresse";
const std::string kGroupTitle = "Komplettliste Lieferantengruppen";
const std::string kGroupHeading = "Code Benennung";

// Widest rows, in characters, so that the fixed-pitch font is chosen to fit them.
constexpr int kUserWidth = 100, kSupplierWidth = 72, kGroupWidth = 66, kMemberWidth = 103;

// fieldText gives an empty text for a field that holds no text, so a number or date needs another
// function. Nothing is trimmed here; the blanks that pad a field keep the columns in line.
std::string f(const char* name, int area = 0) {
    return fieldText(name, area);
}

// The printed list and the text list share these row functions, so a changed column shows in both
// and has to match the heading constant and the width.
std::string userRow() {
    return f("ANREDE") + "   " + f("NAME") + " " + f("TELEFON") + " " + f("TELEFAX") + " " + f("EMAIL");
}
std::string supplierFirst() {
    return f("LIEFNAME") + " " + f("NAME1") + " " + f("STRASSE");
}
std::string supplierSecond() {
    // The 11 blanks put NAME2 under "Name": in the heading, "Kurzname" takes 8 characters and 3
    // blanks follow.
    return std::string(11, ' ') + f("NAME2") + " " + f("LKZ") + "-" + f("PLZ") + " " + f("ORT");
}
std::string groupRow() {
    return f("CODE") + " " + f("BEN1") + " " + f("BEN2");
}

// Title, line, page number and column heading of a list's first page; leaves the list font set.
void firstHeadings(PrintPage& page, const std::string& title, const std::string& heading, int columns) {
    page.stepText(100, 50, title);
    page.stepRule(50);
    page.fittingFont("Courier New", 10, columns);
    page.pageNumber(50);
    page.stepText(100, 50, heading);
}

// Starts a further page with its number and the column heading, but without the title. The gap is
// the extra space left below the heading before the next row; y shrinks as the page fills.
void continuation(PrintPage& page, const std::string& heading, double gap) {
    page.newPage();
    page.pageNumber(200);
    page.stepText(100, 50, heading);
    page.y -= gap;
}

// `step` on every record of the list's table in its first order, also on the records another
// program appended without their keys, which the index lacks.
void walkEvery(const std::function<void()>& step) {
    auto& a = host::db::area();
    // Order 1 stays selected afterwards; putting the earlier order back is left to the caller.
    a.setOrder(1);
    // When there is no first record, step is never called and a printed list consists of its
    // headings alone.
    if (a.goTop())
        walkInOrder(a, [] { return true; }, step);
}

}  // namespace

void printUserList(PrintPage& page) {
    firstHeadings(page, kUserTitle, kUserHeading, kUserWidth);
    page.y -= 50;
    walkEvery([&] {
        page.record();
        if (page.needsPage(50))
            continuation(page, kUserHeading, 50);
        page.stepText(50, 50, userRow());
    });
}

void printSupplierList(PrintPage& page) {
    firstHeadings(page, kSupplierTitle, kSupplierHeading, kSupplierWidth);
    page.y -= 50;
    walkEvery([&] {
        page.record();
        // 80 is the sum of the two steps below, 50 and 30, so both lines of a supplier stay on one
        // page.
        if (page.needsPage(80))
            continuation(page, kSupplierHeading, 50);
        page.stepText(50, 50, supplierFirst());
        page.stepText(30, 50, supplierSecond());
    });
}

void printGroupList(PrintPage& page, const OutputChoice& choice) {
    // Without a member work area the wish for members is dropped, and the list uses the narrower
    // group width.
    bool withMembers = choice.withMembers && choice.memberArea > 0;
    firstHeadings(page, kGroupTitle, kGroupHeading, withMembers ? kMemberWidth : kGroupWidth);
    page.y -= 50;
    std::string repeated = kGroupHeading;
    walkEvery([&] {
        page.record();
        if (page.needsPage(50))
            continuation(page, repeated, 0);
        page.stepText(50, 50, groupRow());
        if (!withMembers)
            return;
        // Handed to forEachMember as a callback instead of being printed here, so the walk over
        // the members decides when the heading appears.
        auto heading = [&] {
            page.stepText(100, 50, kMemberHeading);
            page.y -= 50;
            repeated = kMemberHeading;
        };
        forEachMember(choice, f("CODE"), heading, [&](const std::string& line) {
            // Member lines make their own page check, since one group can fill several pages. The
            // new page repeats the member heading, not the group heading.
            if (page.needsPage(50))
                continuation(page, kMemberHeading, 50);
            page.stepText(50, 50, line);
        });
        repeated = kGroupHeading;
        // The page is not ended here. With y at 0 the check at the top of the next group asks for
        // a new page, so no empty page follows the last group.
        page.y = 0;  // the next group begins a page of its own
    });
}

void textUserList(TextList& out) {
    out.line(kUserTitle);
    out.line();
    out.line(kUserHeading);
    out.line();
    walkEvery([&] {
        out.record();
        out.line(userRow());
    });
}

void textSupplierList(TextList& out) {
    out.line(kSupplierTitle);
    out.line();
    out.line(kSupplierHeading);
    out.line();
    walkEvery([&] {
        out.record();
        out.line(supplierFirst());
        out.line(supplierSecond());
        // The blank line separates suppliers, as each takes two lines.
        out.line();
    });
}

void textGroupList(TextList& out, const OutputChoice& choice) {
    bool withMembers = choice.withMembers && choice.memberArea > 0;
    out.line(kGroupTitle);
    bool first = true;
    walkEvery([&] {
        out.record();
        // With members, the group heading is repeated for each group, because member lines stand
        // between the groups. Without them it appears once: three groups give three headings in
        // the first case and one in the second. It is written inside the walk, so an empty table
        // leaves only the title.
        if (withMembers || first) {
            out.line();
            out.line();
            out.line(kGroupHeading);
            out.line();
            first = false;
        }
        out.line(groupRow());
        if (!withMembers)
            return;
        auto heading = [&] {
            out.line();
            out.line(kMemberHeading);
            out.line();
        };
        forEachMember(choice, f("CODE"), heading, [&](const std::string& line) { out.line(line); });
    });
}

}  // namespace vorovoz::output
