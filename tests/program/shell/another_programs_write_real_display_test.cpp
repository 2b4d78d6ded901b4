// What a buyer reads at a real X server when another program wrote a table the program works with:
// a table written after the changes of a station that was killed, met by a window's open, and a
// supplier's short name changed in place under an open supplier window, met by the record search.
// Each box says in the program's German words what happened, what became of the work and what the
// program and the user do next; an index only out of date is never called damaged, nor is a backup
// advised.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/db/db_test_support.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/killed_station.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using xbase::kSupplierFields;

class AnotherProgramsWriteTest : public ClerkDayTest {
protected:
    std::string data = dir + "/data";

    static std::string supplier(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%04d", i);
        return name;
    }
    // LIEF.DBF with `count` suppliers, and the start that builds its indexes.
    void suppliersAndAStart(int count) {
        std::vector<std::vector<std::string>> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({supplier(i), "Firma " + supplier(i), "", "", "D", "", ""});
        xbase::writeTable(data + "/LIEF.DBF", kSupplierFields, rows);
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
    }
    // Perl's XBase writes the table as such a tool does, without the program's indexes.
    void perl(const std::string& script) {
        host::ProgramResult r = host::runProgram(
            {"perl", "-e", "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; " + script +
                               " $t->close or die $t->errstr;",
             data + "/LIEF.DBF"});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
    }
    // The box in front as "[title] text" (UTF-8, a line break "|").
    static std::string box(display_test::Program& p) {
        display_test::State s = p.waitUntil([](const display_test::State& s) { return !s["modal"].empty(); });
        return "[" + s["modal"] + "] " + p.ask("boxtext");
    }
    static void expectNone(const std::string& text, const std::vector<std::string>& parts) {
        for (const std::string& part : parts)
            EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    }
    static void expectAll(const std::string& text, const std::vector<std::string>& parts) {
        for (const std::string& part : parts)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
};

// A station is killed among the writes of a new supplier; Perl's XBase then appends a supplier to the
// table. The supplier window's open is refused, and the box is the program's, in German: what the
// other program did, that nothing was written, the two ways on, and that the window was not opened;
// not the engine's English description under "Error". The table keeps the bytes it had, and the
// program goes on.
TEST_F(AnotherProgramsWriteTest, ATableWrittenAfterAKilledStationsChangeIsToldInTheProgramsWordsAtAWindowsOpen) {
    ASSERT_NO_FATAL_FAILURE(suppliersAndAStart(3));
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_TRUE(supplierAppendKilledAmongItsWrites(data));
    ASSERT_NO_FATAL_FAILURE(perl("$t->set_record($t->last_record + 1, 'FREMD', 'Fremd angelegt') or die $t->errstr;"));
    const std::string before = host::db::test::readFile(data + "/LIEF.DBF");

    fileMenu(p, "l");
    const std::string told = box(p);
    expectAll(told, {"[Fehler] Die Tabelle wurde von einem anderen Programm geschrieben, nachdem 1 Änderung in "
                     "ihrem Protokoll stand, und ihr fehlt ein Teil davon. Es wurde nichts geschrieben.",
                     "|Datei: ./data/LIEF.DBF|", "Das Fenster wurde nicht geöffnet.",
                     "1. Das Protokoll LIEF.DBF-log mit seiner einen Änderung entfernen",
                     "2. Die Tabelle so zurücklegen, wie sie war, bevor das andere Programm sie schrieb"});
    expectNone(told, {"File:", "another", "beschädigt"});
    p.key({"Return"});
    p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
    EXPECT_EQ(p.ask("record"), "none");
    EXPECT_TRUE(host::db::test::readFile(data + "/LIEF.DBF") == before) << "the table was written";
    EXPECT_EQ(endFromTheMenu(p), 0);
}

// Perl's XBase changes supplier L0020's short name to P0020 in place while the supplier window is
// open. The record search for "L002" lands on the index's entry for L0020, whose record gives
// P0020: the box names the index as out of date because another program wrote the table, and says
// that the program builds it again; not that it is damaged, nor to restore a backup. The window has
// built it meanwhile: the same search lists L0021 to L0029, and one for "P00" finds P0020, which the
// window then shows.
TEST_F(AnotherProgramsWriteTest, AKeyChangedByAnotherProgramUnderAnOpenWindowIsToldAsAnIndexOutOfDate) {
    ASSERT_NO_FATAL_FAILURE(suppliersAndAStart(30));
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "l");
    ASSERT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
    p.ask("idle");
    ASSERT_NO_FATAL_FAILURE(perl("$t->update_record_hash(19, 'LIEFNAME' => 'P0020') or die $t->errstr;"));

    // The key typed over what the entry holds, then Return. The click puts the cursor at the
    // entry's start, or marks its word where it follows the last click quickly enough for a
    // double click: End and BackSpace empty it either way, and Return waits until the entry
    // shows the key.
    auto search = [&](const std::string& key) {
        p.ask("forms");
        EXPECT_TRUE(p.click("Suche/sleSeek", 4, 4));
        EXPECT_EQ(p.waitUntil([](const display_test::State& s) { return s["focus"] == "Suche/sleSeek"; })["focus"],
                  "Suche/sleSeek");
        p.ask("idle");
        if (const std::string shown = p.ask("text Suche/sleSeek"); shown != key) {
            p.key({"End"});
            p.key(std::vector<std::string>(shown.size(), "BackSpace"));
            EXPECT_EQ(p.askUntil("text Suche/sleSeek", ""), "");
            p.type(key);
        }
        EXPECT_EQ(p.askUntil("text Suche/sleSeek", key), key);
        p.key({"Return"});
    };
    p.key({"alt+Up"});
    ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
    search("L002");
    ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
    const std::string told = askUntilHolding(p, "boxtext", "LIEF1.NTX");
    expectAll(told, {"Die Indexdatei LIEF1.NTX passt nicht mehr zu ihrer Tabelle LIEF.DBF: ein anderes Programm "
                     "hat die Tabelle geschrieben",
                     "Beschädigt ist nichts.", "Das Programm baut die Indexdatei neu auf"});
    expectNone(told, {"ist beschädigt", "Sicherung", "beendet"});
    p.key({"Return"});
    ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");

    search("L002");
    EXPECT_EQ(p.askUntil("rows Suche/ListBox",
                         [](const std::string& rows) { return rows.starts_with("9|"); }),
              "9|" + supplier(21) + "|" + supplier(22) + "|" + supplier(23) + "|" + supplier(24) + "|" +
                  supplier(25) + "|" + supplier(26) + "|" + supplier(27) + "|" + supplier(28) + "|" + supplier(29));
    search("P00");
    EXPECT_EQ(p.askUntil("rows Suche/ListBox", [](const std::string& rows) { return rows.starts_with("1|"); }),
              "1|P0020");
    // Taken, the supplier is the window's.
    p.key({"Return"});
    p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
    p.ask("record");
    EXPECT_EQ(p.askUntil("text Liefname", "P0020"), "P0020");
    EXPECT_EQ(endFromTheMenu(p), 0);
}

}  // namespace
