// The master-data, request and offer lists, printed and as text, and the frame around every list.

#include <algorithm>
#include <array>
#include <cmath>

#include "output_fixture.h"
#include "platform/sys/program_run.h"
#include "program/output/group_work_areas.h"
#include "program/output/output_values.h"
#include "program/output/print_job.h"
#include "program/output/text_output.h"

namespace vorovoz::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Counts the moves a work area reports to its clients.
class MoveCounter : public host::db::NotificationClient {
public:
    void notify(int, int) override { ++moves; }
    int moves = 0;
};

class ListsTest : public OutputTest {
protected:
    output::OutputChoice choice(const std::string& className) {
        output::OutputChoice c;
        c.className = className;
        return c;
    }
    std::vector<std::string> textOf(const output::OutputChoice& c) {
        auto text = output::listText(c, {});
        EXPECT_TRUE(text);
        auto lines = crlfLines(host::cp850::toUtf8(text.value_or("")));
        return std::vector<std::string>(lines.begin() + std::min<std::size_t>(4, lines.size()), lines.end());
    }
    bool print(const output::OutputChoice& c) {
        host::Printer printer("PDF");
        output::PrintRequest request;
        request.choice = c;
        return output::runPrintJob(printer, request);
    }
    void addSuppliersAndGroups() {
        add("LIEF", {{{"LIEFNAME", "BETA"},
                      {"NAME1", "Beta Federn"},
                      {"NAME2", "Werk Süd"_cp},
                      {"STRASSE", "Postweg 9"},
                      {"LKZ", "CH"},
                      {"PLZ", "8001"},
                      {"ORT", "Zürich"_cp}},
                     {{"LIEFNAME", "ALPHA"},
                      {"NAME1", "Alpha Stanztechnik"},
                      {"STRASSE", "Am Ring 1"},
                      {"LKZ", "A"},
                      {"PLZ", "1010"},
                      {"ORT", "Wien"}}});
        add("LIEFGRP1", {{{"CODE", "G2"}, {"BEN1", "Drehteile"}},
                         {{"CODE", "G1"}, {"BEN1", "Federn"}, {"BEN2", "und Stanzteile"}}});
        add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "BETA"}},
                         {{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}},
                         {{"CODE", "G1"}, {"LIEFNAME", "WEG"}}});
    }
};

TEST_F(ListsTest, TheUserListAsTextHasItsHeadingAndOneLinePerUser) {
    add("USER", {{{"NAME", "Zeller"}, {"ANREDE", "Herr"}, {"TELEFON", "12"}},
                 {{"NAME", "Ärmel"_cp}, {"ANREDE", "Frau"}, {"EMAIL", "a@b.example"}}});
    openTable("USER");
    auto lines = textOf(choice("USLISTE"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Komplettliste User");
    EXPECT_EQ(lines[2], "Anrede Name                 Telefon              Telefax              eMail");
    // Ä sorts right after A, before Z; every field keeps its width.
    EXPECT_EQ(lines[4], "Frau   Ärmel" + std::string(15, ' ') + " " + std::string(20, ' ') + " " +
                            std::string(20, ' ') + " a@b.example" + std::string(19, ' '));
    EXPECT_EQ(lines[5].substr(0, 28), "Herr   Zeller               ");
    EXPECT_EQ(lines[5].size(), 100u);
}

TEST_F(ListsTest, TheSupplierListTakesThreeTextLinesPerSupplier) {
    addSuppliersAndGroups();
    openTable("LIEF");
    auto lines = textOf(choice("LILISTE"));
    EXPECT_THAT(
        lines,
        ElementsAre("Komplettliste Lieferanten", "", "Kurzname   Name                           Adresse", "",
                    "ALPHA      Alpha Stanztechnik             Am Ring 1                     ",
                    std::string(11, ' ') + std::string(30, ' ') + " A  -1010  Wien                ", "",
                    "BETA       Beta Federn                    Postweg 9                     ",
                    std::string(11, ' ') + "Werk Süd                       CH -8001  Zürich              ",
                    ""));
}

TEST_F(ListsTest, TheGroupListWithMembersReadsTheGroupWindowsAreasAndPutsThemBack) {
    addSuppliersAndGroups();
    int members = openTable("LIEFGRP2");
    host::db::area().goBottom();
    uint32_t memberRecord = host::db::area().recno();
    int suppliers = openTable("LIEF");
    openTable("LIEFGRP1");
    output::OutputChoice c = choice("LGLISTE");
    c.withMembers = true;
    c.memberArea = members;
    c.supplierArea = suppliers;
    auto lines = textOf(c);
    std::vector<std::string> expected{
        "Komplettliste Lieferantengruppen",
        "",
        "",
        "Code Benennung",
        "",
        "G1   Federn                         und Stanzteile                ",
        "",
        "Kurzname   Name                                                          Ort",
        ""};
    ASSERT_GE(lines.size(), 17u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), expected);
    EXPECT_EQ(lines[9], "ALPHA      Alpha Stanztechnik             " + std::string(30, ' ') +
                            " A  -1010  Wien" + std::string(16, ' '));
    EXPECT_EQ(lines[10].substr(0, 22), "BETA       Beta Federn");
    EXPECT_EQ(lines[11], "WEG       ");  // a member whose supplier is gone: the short name alone
    EXPECT_EQ(lines[16], "G2   Drehteile" + std::string(52, ' '));
    EXPECT_EQ(lines.size(), 17u);
    EXPECT_EQ(host::db::area(members).recno(), memberRecord);

    ASSERT_TRUE(print(c));
    EXPECT_EQ(pdfInfo("Pages"), "2");  // with members, each group on a page of its own
    EXPECT_THAT(pageText(1), HasSubstr("Zürich"));
    EXPECT_THAT(pageText(2), HasSubstr("Drehteile"));
    EXPECT_THAT(pageText(2), HasSubstr("Code Benennung"));
    c.withMembers = false;
    ASSERT_TRUE(print(c));
    EXPECT_EQ(pdfInfo("Pages"), "1");
    EXPECT_THAT(pageText(), Not(HasSubstr("Zürich")));
}

TEST_F(ListsTest, ALongUserListContinuesOnANumberedPageAndFitsThePageWidth) {
    std::vector<Fields> users;
    for (int i = 0; i < 60; ++i)
        users.push_back({{"NAME", "Name " + std::to_string(100 + i)},
                         {"EMAIL", "ende.der.zeile." + std::to_string(100 + i) + "@x.example"}});
    add("USER", users);
    openTable("USER");
    ASSERT_TRUE(print(choice("USLISTE")));
    EXPECT_EQ(pdfInfo("Pages"), "2");
    std::string first = pageText(1), second = pageText(2);
    EXPECT_THAT(first, HasSubstr("Komplettliste User"));
    EXPECT_THAT(first, HasSubstr("QUORVANT V. 1.1"));
    EXPECT_THAT(second, Not(HasSubstr("Komplettliste User")));
    EXPECT_THAT(second, HasSubstr("Seite:   2"));
    EXPECT_THAT(second, HasSubstr("Anrede Name"));
    // The whole row is on the page, its last column included.
    EXPECT_THAT(first, HasSubstr("ende.der.zeile.100@x.example"));
    EXPECT_THAT(second, HasSubstr("ende.der.zeile.159@x.example"));
}

// Every text field full to its width, every number at the most its picture shows: the widest row
// each list can print.
Fields widest(const std::string& table, int n) {
    Fields record;
    for (const auto& f : programTable(table).fields) {
        if (f.type == 'C')
            record.push_back({f.name, f.name == "LIEFNAME" || f.name == "ANFRNR" || f.name == "CODE"
                                          ? std::string(f.width - 2, 'W') + std::to_string(10 + n)
                                          : std::string(f.width, 'W')});
        else if (f.type == 'N')
            record.push_back({f.name, std::pow(10.0, double(f.width - f.decimals - (f.decimals > 0))) - 1});
        else
            record.push_back({f.name, date(2000, 12, 28)});
    }
    return record;
}

TEST_F(ListsTest, EveryFixedPitchListStaysInsideThePrintableArea) {
    std::vector<Fields> users, suppliers, requests, offers;
    for (int n = 0; n < 3; ++n) {
        users.push_back(widest("USER", n));
        suppliers.push_back(widest("LIEF", n));
        requests.push_back(widest("VOROVOZ", n));
        Fields offer = widest("ANGEBOT", n);
        for (auto& [field, value] : offer)
            if (field == "ANFRNR" || field == "MATNR")
                value = std::string(field == "ANFRNR" ? 6 : 10, '9');  // one request, one material
        offers.push_back(offer);
    }
    add("USER", users);
    add("LIEF", suppliers);
    add("VOROVOZ", requests);
    add("ANGEBOT", offers);
    struct Case {
        const char* table;
        output::OutputChoice choice;
    };
    output::OutputChoice comparison = choice("AGLISTE");
    comparison.byRequest = true;
    comparison.quantity = host::Value("9999999999");
    const Case cases[] = {{"USER", choice("USLISTE")},
                          {"LIEF", choice("LILISTE")},
                          {"VOROVOZ", choice("AFLISTE")},
                          {"ANGEBOT", choice("AGLISTE")},
                          {"ANGEBOT", comparison}};
    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.className + (c.choice.byRequest ? " by request" : ""));
        openTable(c.table);
        ASSERT_TRUE(print(c.choice));
        auto found = words();
        ASSERT_GT(found.size(), 20u);
        int wide = 0;
        for (const Word& w : found) {
            wide += w.text.find("WWWW") != std::string::npos;
            EXPECT_LE(w.xMax, points(paper[4])) << w.text << " runs past the printable right edge";
            EXPECT_GE(w.xMin, points(paper[2]) - 0.5) << w.text;
        }
        EXPECT_GE(wide, 3) << "the full-width values are printed";
        host::db::closeAll();
    }
}

TEST_F(ListsTest, TheRequestAndOfferListsKeepTheirColumns) {
    add("VOROVOZ", {{{"ANFRNR", "000002"},
                     {"DATUM", date(2000, 3, 1)},
                     {"NAME", "Krause"},
                     {"PROJEKT", "P-1"},
                     {"TERMIN", date(2000, 4, 1)},
                     {"MATNR", "4711"},
                     {"MENGE_VGL", 1500},
                     {"CODE", "G1"}},
                    {{"ANFRNR", "000001"}}});
    openTable("VOROVOZ");
    auto lines = textOf(choice("AFLISTE"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Komplettliste Vorovozn");
    EXPECT_EQ(lines[5],
              "000002  01.03.2000 Krause               P-1        01.04.2000 4711               1,500 G1  ");
    EXPECT_EQ(lines[4].substr(0, 8), "000001  ");

    add("ANGEBOT", {{{"MATNR", "4711"},
                     {"ANFRNR", "000002"},
                     {"LIEFNAME", "ALPHA"},
                     {"PREIS", 12.5},
                     {"MENGE", 100},
                     {"WKZKOST", 300},
                     {"MENGE_VGL", 1000}}});
    openTable("ANGEBOT");
    lines = textOf(choice("AGLISTE"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4],
              "4711        000002          1,000 ALPHA      " + host::cp850::toUtf8(host::dateToText({})) +
                  "      12.50           100         300.00 " + host::cp850::toUtf8(host::dateToText({})));
}

// Another program (Perl's XBase) appends a request and an offer without their index entries while
// their windows have the tables open, as an import from another tool does. Walked along the index
// alone, the complete lists would leave them out without a word: they list every record, in the
// order of the index, printed and as text.
TEST_F(ListsTest, TheCompleteListsHoldWhatAnotherProgramAppendedWithoutItsKeys) {
    add("VOROVOZ", {{{"ANFRNR", "000001"}, {"MATNR", "4711"}}, {{"ANFRNR", "000003"}, {"MATNR", "4713"}}});
    add("ANGEBOT", {{{"MATNR", "4711"}, {"ANFRNR", "000001"}, {"LIEFNAME", "ALPHA"}},
                    {{"MATNR", "4713"}, {"ANFRNR", "000003"}, {"LIEFNAME", "ALPHA"}}});
    struct Case {
        const char* table;
        const char* list;
        const char* appended;  // Perl: the hash of the record appended
        std::vector<std::string> keys;  // the rows' first columns, in the order listed
    } cases[] = {
        {"VOROVOZ", "AFLISTE", "ANFRNR => '000002', MATNR => 'IMPORT'", {"000001", "000002", "000003"}},
        {"ANGEBOT", "AGLISTE", "MATNR => '4712', ANFRNR => '000002', LIEFNAME => 'BETA'", {"4711", "4712", "4713"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const int area = openTable(c.table);
        host::ProgramResult imported = host::runProgram(
            {"perl", "-MXBase", "-e",
             std::string("my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
                         "$t->set_record_hash($t->last_record + 1, ") +
                 c.appended + ") or die $t->errstr; $t->close;",
             dir + "/" + c.table + ".DBF"});
        ASSERT_EQ(imported.exitCode, 0) << imported.errors;
        host::db::select(area);
        std::vector<std::string> keys;
        for (const std::string& line : textOf(choice(c.list)))
            if (!line.empty() && line[0] >= '0' && line[0] <= '9')
                keys.push_back(line.substr(0, line.find(' ')));
        EXPECT_EQ(keys, c.keys);
        ASSERT_TRUE(print(choice(c.list)));
        for (const std::string& key : c.keys)
            EXPECT_THAT(pageText(), HasSubstr(key)) << key;
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// The same for the master-data lists: a user, a supplier and a group another program appended
// without their index entries while the windows held the tables, and membership rows it appended
// so, one to a group that had members and one to a group that had none. Each list holds them, in
// the order of the index (the appended name sorts first), printed and as text.
TEST_F(ListsTest, TheMasterDataListsHoldWhatAnotherProgramAppendedWithoutItsKeys) {
    addSuppliersAndGroups();
    add("USER", {{{"NAME", "Zeller"}, {"ANREDE", "Herr"}}});
    auto append = [&](const std::string& table, const std::vector<std::string>& records) {
        std::string script = "my $t = XBase->new($ARGV[0]) or die XBase->errstr;";
        for (const std::string& record : records)
            script += "$t->set_record_hash($t->last_record + 1, " + record + ") or die $t->errstr;";
        host::ProgramResult imported =
            host::runProgram({"perl", "-MXBase", "-e", script + "$t->close;", dir + "/" + table + ".DBF"});
        ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    };
    const int members = openTable("LIEFGRP2");
    const int suppliers = openTable("LIEF");
    const int users = openTable("USER");
    const int groups = openTable("LIEFGRP1");
    append("USER", {"NAME => 'Abel', ANREDE => 'Frau'"});
    append("LIEF", {"LIEFNAME => 'AAAA', NAME1 => 'Aaaa Import'"});
    append("LIEFGRP1", {"CODE => 'G0', BEN1 => 'Importiert'"});
    append("LIEFGRP2", {"CODE => 'G1', LIEFNAME => 'AAAA'", "CODE => 'G2', LIEFNAME => 'BETA'"});
    struct Case {
        int area;
        const char* list;
        std::vector<std::string> starts;  // the beginnings of the rows looked for, in the order listed
    } cases[] = {
        {users, "USLISTE", {"Frau   Abel", "Herr   Zeller"}},
        {suppliers, "LILISTE", {"AAAA       Aaaa Import", "ALPHA", "BETA       Beta Federn"}},
        // Group G1's members begin with the appended AAAA; G2 has the appended BETA alone.
        {groups, "LGLISTE", {"G0   Importiert", "G1   Federn", "AAAA", "ALPHA", "BETA",
                             "G2   Drehteile", "BETA       Beta Federn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        host::db::select(c.area);
        output::OutputChoice listed = choice(c.list);
        listed.withMembers = true;
        listed.memberArea = members;
        listed.supplierArea = suppliers;
        std::vector<std::string> lines = textOf(listed), found;
        for (const std::string& line : lines)
            if (found.size() < c.starts.size() && line.rfind(c.starts[found.size()], 0) == 0)
                found.push_back(c.starts[found.size()]);
        EXPECT_EQ(found, c.starts) << ::testing::PrintToString(lines);
        ASSERT_TRUE(print(listed));
        for (const std::string& start : c.starts)
            EXPECT_THAT(pageText(), HasSubstr(start.substr(0, start.find(' ')))) << start;
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// Where another program's write makes the list read the table in the order of its records, the
// records are put in the order USER1.NTX itself gives them: the order of the collation, with umlauts
// and ß among their letters, not the order of their bytes (which puts "Ärger" after "zander"). The
// names are stored by the program (all in the index), then Perl's XBase appends "Abel" without its
// key: the list read from the table must be the list along the index, with "Abel" first.
TEST_F(ListsTest, TheTableReadInTheIndexsOrderSortsUmlautsAsTheIndexDoes) {
    const std::vector<std::string> names = {
        "Zander", "Müller", "Straße", "Ärger",  "Muller", "zander", "Strasse", "müller", "Mueller", "ärger",
        "arger",  "Arger",  "Strase", "straße", "Öl",     "Ol",     "Oz",      "Über",   "Uz"};
    std::vector<Fields> users;
    for (const std::string& name : names)
        users.push_back({{"NAME", host::cp850::fromUtf8(name)}, {"ANREDE", "Frau"}});
    add("USER", users);
    const int area = openTable("USER");
    auto listed = [&] {
        std::vector<std::string> out;
        for (const std::string& line : textOf(choice("USLISTE")))
            if (line.rfind("Frau   ", 0) == 0)
                out.push_back(line.substr(7, line.find("  ", 7) - 7));
        return out;
    };
    host::db::select(area);
    ASSERT_FALSE(host::db::area().writtenByOthers());
    const std::vector<std::string> alongTheIndex = listed();
    ASSERT_EQ(alongTheIndex.size(), names.size());
    // The index's order is not the bytes' order: else this would test nothing.
    std::vector<std::string> byBytes;
    for (const std::string& name : names)
        byBytes.push_back(host::cp850::fromUtf8(name));
    std::sort(byBytes.begin(), byBytes.end());
    for (std::string& name : byBytes)
        name = host::cp850::toUtf8(name);
    ASSERT_NE(alongTheIndex, byBytes);

    host::ProgramResult imported = host::runProgram(
        {"perl", "-MXBase", "-e",
         "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
         "$t->set_record_hash($t->last_record + 1, NAME => 'Abel', ANREDE => 'Frau') or die $t->errstr;"
         "$t->close;",
         dir + "/USER.DBF"});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    host::db::select(area);
    ASSERT_TRUE(host::db::area().writtenByOthers());
    std::vector<std::string> expected = {"Abel"};
    expected.insert(expected.end(), alongTheIndex.begin(), alongTheIndex.end());
    EXPECT_EQ(listed(), expected);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ListsTest, EveryListPutsTheWorkAreaBackAndHoldsItsNotifications) {
    addSuppliersAndGroups();
    openTable("LIEF");
    auto& a = host::db::area();
    a.setOrder(1);
    a.goBottom();
    uint32_t record = a.recno();
    a.setOrder(0);
    auto moves = std::make_shared<MoveCounter>();
    a.registerClient(moves);
    ASSERT_TRUE(print(choice("LILISTE")));
    ASSERT_TRUE(output::listText(choice("LILISTE"), {}));
    EXPECT_EQ(a.order(), 0);
    EXPECT_EQ(a.recno(), record);
    EXPECT_FALSE(a.notificationsSuspended());
    EXPECT_EQ(moves->moves, 0);
    a.deregisterClient(moves);
}

TEST_F(ListsTest, AFailingPrinterIsReportedAndTheAreaIsStillPutBack) {
    addSuppliersAndGroups();
    openTable("LIEF");
    auto& a = host::db::area();
    a.goBottom();
    uint32_t record = a.recno();
    host::Printer printer("PDF");
    printer.setSettings({host::Paper::a4, host::Orientation::portrait, dir + "/fehlt/druck.pdf"});
    output::PrintRequest request;
    request.choice = choice("LILISTE");
    EXPECT_FALSE(output::runPrintJob(printer, request));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], HasSubstr("Der Druck ist nicht möglich"));
    EXPECT_THAT(boxes[0], HasSubstr("kann nicht geschrieben werden"));
    EXPECT_EQ(a.recno(), record);
    EXPECT_FALSE(a.notificationsSuspended());
}

TEST_F(ListsTest, AListOfAnotherClassPrintsThePageHeaderAlone) {
    openTable("USER");
    ASSERT_TRUE(print(choice("XLISTE")));
    EXPECT_THAT(pageText(), HasSubstr("QUORVANT V. 1.1"));
    EXPECT_THAT(pageText(), HasSubstr("Datum: 24.03.2000"));
    EXPECT_EQ(textOf(choice("XLISTE")).size(), 0u);
}

TEST_F(ListsTest, TheHeaderTextComesFromTheSettingsFile) {
    writeIni("[TEXT]\r\nBEM=Einkauf Süd   \r\n");
    openTable("USER");
    auto text = output::listText(choice("USLISTE"), {});
    ASSERT_TRUE(text);
    EXPECT_THAT(host::cp850::toUtf8(*text),
                ::testing::StartsWith("QUORVANT V. 1.1\r\n\r\nDatum: 24.03.2000  Einkauf "));
}

// The header text of the settings (the settings dialog takes 60 characters) stands on the date
// line of every printed page header, beside the logo. A long one in capitals reached into the logo
// and was printed over it: it is set smaller, whole, before the logo, and a short one keeps its size.
TEST_F(ListsTest, TheHeaderTextStandsWholeBeforeTheLogo) {
    openTable("USER");
    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
    for (const std::string& header :
         {std::string("Einkauf"), std::string("EINKAUFSABTEILUNG WERK SUED, HERR MUELLER-WEISSENBORN, APP 4"),
          std::string(60, 'W')}) {
        SCOPED_TRACE(header);
        writeIni("[TEXT]\r\nBEM=" + header + "\r\n");
        ASSERT_TRUE(print(choice("USLISTE")));
        std::vector<Word> found = words();
        auto word = [&](const std::string& text) {
            return *std::find_if(found.begin(), found.end(), [&](const Word& w) { return w.text == text; });
        };
        const Word datum = word("Datum:"), product = word("QUORVANT");
        std::string line;
        for (const Word& w : found)
            if (w.page == 1 && w.yMin < datum.yMax && datum.yMin < w.yMax) {
                line += (line.empty() ? "" : " ") + w.text;
                EXPECT_LE(w.xMax, points(paper[4] - 240)) << w.text << " is printed over the logo";
            }
        EXPECT_EQ(line, "Datum: 24.03.2000 " + header);
        // A short line in the header's size, as the product line above it.
        if (header.size() < 20)
            EXPECT_NEAR(datum.yMax - datum.yMin, product.yMax - product.yMin, 0.01);
        else
            EXPECT_LT(datum.yMax - datum.yMin, product.yMax - product.yMin);
    }
}

}  // namespace
}  // namespace vorovoz::testing
