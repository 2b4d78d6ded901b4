// Making the data model's tables and index files on disk, read back by Perl's XBase.

#include "program/shell/check_index.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "data_dir_fixture.h"
#include "expected_files.h"
#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "platform/db/stale_indexes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/message_box_window.h"
#include "platform/gui/static.h"
#include "platform/sys/files.h"
#include "platform/sys/program_run.h"
#include "program/services/record_window_functions.h"
#include "program/services/table_indexes.h"
#include "program/services/tables.h"
#include "program/shell/error_handler.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/stopped_station.h"
#include "tests/program/masterdata/lock_holder.h"
#include "tests/program/shell/xbase_files.h"

namespace vorovoz {
namespace {

using CheckIndexTest = DataDirTest;

// Runs the start's check, answering each box it shows with its first button; the boxes in order.
std::vector<host::BoxRequest> checkIndexShowingBoxes() {
    std::vector<host::BoxRequest> boxes;
    host::BoxAnswerer previous = host::setBoxAnswerer([&](const host::BoxRequest& box) {
        boxes.push_back(box);
        return 1;
    });
    CHECKINDEX();
    host::setBoxAnswerer(previous);
    return boxes;
}

TEST_F(CheckIndexTest, EmptyDirectoryGetsEveryTableAndIndexWithOneBlankCounterRecord) {
    CHECKINDEX();
    EXPECT_TRUE(errors.empty());
    std::string d = describeDirectory(dir);
    expectDataModel(d);
    EXPECT_EQ(linesStartingWith(d, "row "), std::vector<std::string>{"row ANFRNR.DBF 0"});
    EXPECT_TRUE(linesStartingWith(d, "entry ").empty());
    EXPECT_EQ(host::db::selected(), 1);
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(host::db::used(n)) << n;
}

TEST_F(CheckIndexTest, ASecondRunTouchesNothingAndOnlyAMissingFileIsMade) {
    CHECKINDEX();
    auto before = fileStamps();
    CHECKINDEX();
    EXPECT_EQ(fileStamps(), before);

    ASSERT_TRUE(host::files::erase(path("LIEF3.NTX")));
    CHECKINDEX();
    auto after = fileStamps();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, stamp] : before) {
        SCOPED_TRACE(name);
        // The record of the suppliers' files names the new LIEF3.NTX.
        if (name == "LIEF3.NTX" || name == "LIEF.DBF-state")
            EXPECT_NE(after[name], stamp);
        else
            EXPECT_EQ(after[name], stamp);
    }
    EXPECT_EQ(linesStartingWith(describeDirectory(dir), "index LIEF3.NTX"),
              std::vector<std::string>{"index LIEF3.NTX 15 PLZ + LIEFNAME"});
}

// Appends requests {number, date (empty for none)} to VOROVOZ.DBF through its five indexes.
void addRequests(const std::vector<std::pair<std::string, std::string>>& requests) {
    ASSERT_TRUE(host::db::open("VOROVOZ"));
    host::db::WorkArea& a = host::db::area();
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(a.addIndex("VOROVOZ" + std::to_string(i)));
    for (const auto& [number, date] : requests) {
        ASSERT_TRUE(a.appendBlank());
        a.fieldPut("ANFRNR", number);
        a.fieldPut("DATUM", host::dateFromDtos(date));
        a.fieldPut("MATNR", "M-1");
    }
    a.commit();
    host::db::close();
}

TEST_F(CheckIndexTest, AnEmptyDateKeysAsEightBlanksAndSortsFirst) {
    CHECKINDEX();
    addRequests({{"000001", "20240305"}, {"000002", ""}, {"000003", "19991231"}});
    auto entries = linesStartingWith(describeDirectory(dir), "entry VOROVOZ3.NTX ");
    EXPECT_EQ(entries, (std::vector<std::string>{"entry VOROVOZ3.NTX         000002\t2",
                                                 "entry VOROVOZ3.NTX 19991231000003\t3",
                                                 "entry VOROVOZ3.NTX 20240305000001\t1"}));
}

TEST_F(CheckIndexTest, ATableMadeAgainGetsItsIndexesRebuiltNotTheStaleOnes) {
    CHECKINDEX();
    addRequests({{"000001", "20240305"}, {"000002", "20240306"}});
    ASSERT_EQ(linesStartingWith(describeDirectory(dir), "entry VOROVOZ1.NTX").size(), 2u);
    ASSERT_TRUE(host::files::erase(path("VOROVOZ.DBF")));
    CHECKINDEX();
    std::string d = describeDirectory(dir);
    EXPECT_EQ(linesStartingWith(d, "row VOROVOZ.DBF").size(), 0u);
    EXPECT_TRUE(linesStartingWith(d, "entry VOROVOZ").empty());
    EXPECT_EQ(linesStartingWith(d, "index VOROVOZ").size(), 5u);
    // The table opens with its indexes and finds nothing.
    ASSERT_TRUE(host::db::open("VOROVOZ"));
    ASSERT_TRUE(host::db::area().addIndex("VOROVOZ1"));
    EXPECT_FALSE(host::db::area().seek("000001"));
    EXPECT_EQ(host::db::area().checkOrders(), "");
}

// Perl's XBase changes LIEF.DBF as another program does, without its indexes: a script on $t.
void changeSuppliersElsewhere(const std::string& file, const std::string& script) {
    host::ProgramResult r =
        host::runProgram({"perl", "-e",
                          "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; " +
                              script + "; $t->close;",
                          file});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
}

// Another program writes the suppliers while the program is ended: whatever it changed, also a field
// no index holds, the start finds the table no longer as the program's last close left it and
// compares every index of it with the table; it builds again and names each that no longer fits, and
// only those.
TEST_F(CheckIndexTest, AnIndexAnotherProgramLeftBehindItsTableIsBuiltAgainAndNamed) {
    const std::vector<std::string> fields{"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30",
                                          "LKZ C 3",       "PLZ C 5",    "ORT C 20"};
    const std::vector<std::vector<std::string>> suppliers{
        {"MEIER", "Meier KG", "", "", "D", "20095", "Hamburg"},
        {"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"},
        {"ZETA", "Zeta AG", "", "", "D", "80331", "München"}};
    struct Case {
        const char* what;
        std::function<void(const std::string& table)> change;
        std::vector<std::string> rebuilt;  // the LIEF indexes named in the box
    };
    const Case cases[] = {
        {"a supplier appended",
         [](const std::string& t) {
             changeSuppliersElsewhere(t,
                                      "$t->set_record($t->last_record + 1, 'NEU', 'Neu OHG', '', '', 'D', "
                                      "'50667', 'Koeln') or die $t->errstr");
         },
         {"1", "2", "3", "4"}},
        {"a supplier's short name changed",
         [](const std::string& t) {
             changeSuppliersElsewhere(t, "$t->update_record_hash(1, LIEFNAME => 'BETA') or die $t->errstr");
         },
         {"1", "3", "4"}},
        {"the table written anew in another order, as a spreadsheet saves it",
         [&](const std::string& t) {
             xbase::writeTable(t, fields, {suppliers[2], suppliers[0], suppliers[1]});
         },
         {"1", "2", "3", "4"}},
        {"a field outside every key changed",
         [](const std::string& t) {
             changeSuppliersElsewhere(t,
                                      "$t->update_record_hash(0, STRASSE => 'Hafenweg 1') or die $t->errstr");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHECKINDEX();
        ASSERT_TRUE(host::db::open("LIEF.DBF"));
        host::db::WorkArea& a = host::db::area();
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(a.addIndex("LIEF" + std::to_string(i) + ".NTX"));
        for (const auto& row : suppliers) {
            ASSERT_TRUE(a.appendBlank());
            for (size_t f = 0; f < row.size(); ++f)
                a.fieldPut(fields[f].substr(0, fields[f].find(' ')), host::cp850::fromUtf8(row[f]));
        }
        ASSERT_TRUE(a.commit());
        host::db::close();
        c.change(path("LIEF.DBF"));
        auto before = fileStamps();

        std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
        EXPECT_TRUE(errors.empty()) << errors[0].description;

        std::string expected;
        for (const std::string& n : c.rebuilt)
            expected +=
                (expected.empty() ? "" : ";") + "Die Indexdatei LIEF"_cp + n +
                ".NTX stimmte nicht mit LIEF.DBF überein und ist aus LIEF.DBF neu aufgebaut worden."_cp;
        ASSERT_EQ(boxes.size(), c.rebuilt.empty() ? 0u : 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].title, "Indexdateien");
            EXPECT_EQ(boxes[0].text, expected);
        }
        auto after = fileStamps();
        for (int i = 1; i <= 4; ++i) {
            std::string name = "LIEF" + std::to_string(i) + ".NTX";
            bool named = std::find(c.rebuilt.begin(), c.rebuilt.end(), std::to_string(i)) != c.rebuilt.end();
            EXPECT_EQ(after[name] != before[name], named) << name;
        }
        const std::vector<std::string> keys[] = {
            {"LIEFNAME"}, {"NAME1"}, {"PLZ", "LIEFNAME"}, {"ORT", "LIEFNAME"}};
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF" + std::to_string(i) + ".NTX"),
                                            keys[i - 1]),
                      "sound")
                << i;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
    }
}

// A station of another machine saved a supplier's street and was killed, its machine with it: the
// save was told, and the log beside LIEF.DBF holds it. Another program then changed the table in place: Python's dbf module the street and
// NAME2, a field the save did not change, of the same supplier, writing nothing else; or Perl's
// XBase the street, writing its own date into the table's header. The next start completes the told
// save: over Python's street, NAME2 as Python left it, and it tells in an information box that one
// record of LIEF.DBF held another program's change; the table opens. A table whose header another
// program wrote and that lacks the save is not written at all: the box names the two ways on, removing
// the log with its one change or putting back the table as it was before that program wrote it.
TEST_F(CheckIndexTest, AStationKilledAfterASaveIsCompletedAtTheStartAndAnotherProgramsChangeTold) {
    const std::vector<std::string> files{"LIEF.DBF",  "LIEF.DBF-log", "LIEF1.NTX",
                                         "LIEF2.NTX", "LIEF3.NTX",    "LIEF4.NTX"};
    for (bool python : {true, false}) {
        SCOPED_TRACE(python ? "Python's dbf module" : "Perl's XBase");
        CHECKINDEX();
        ASSERT_TRUE(host::db::open("LIEF.DBF"));
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(host::db::area().addIndex("LIEF" + std::to_string(i) + ".NTX"));
        host::db::WorkArea& a = host::db::area();
        ASSERT_TRUE(a.appendBlank() && a.fieldPut("LIEFNAME", std::string("MEIER")) &&
                    a.fieldPut("STRASSE", std::string("Hauptstr. 1")) && a.commit());
        a.unlockAll();
        host::db::close();
        // The files as the killed station left them: its save told, the log holding it.
        host::db::test::runOn(host::db::test::anotherMachine("the killed station's"));
        ASSERT_TRUE(host::db::open("LIEF.DBF"));
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(host::db::area().addIndex("LIEF" + std::to_string(i) + ".NTX"));
        ASSERT_TRUE(a.goTo(1) && a.lockRecord(1) && a.fieldPut("STRASSE", std::string("Bahnhofstr. 2")) &&
                    a.commit());
        std::map<std::string, std::string> left;
        for (const std::string& f : files)
            left[f] = host::db::test::readFile(path(f));
        host::db::close();
        host::db::test::runOn(host::db::test::thisMachineNow());
        for (const std::string& f : files)
            host::db::test::writeFile(path(f), left[f]);
        if (python) {
            host::ProgramResult r = host::runProgram(
                {"/usr/bin/python3", "-c",
                 "import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_WRITE)\nr = t[0]\n"
                 "with r:\n    r['strasse'] = 'Gartenweg 3'\n    r['name2'] = 'Filiale Nord'\nt.close()\n",
                 path("LIEF.DBF")});
            ASSERT_EQ(r.exitCode, 0) << r.errors;
        } else {
            changeSuppliersElsewhere(path("LIEF.DBF"),
                                     "$t->update_record_hash(0, STRASSE => 'Gartenweg 3') or die $t->errstr");
        }
        std::string table = host::db::test::readFile(path("LIEF.DBF"));
        std::vector<int> ends;
        installStandardErrorHandler([&](int status) { ends.push_back(status); });
        std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
        host::setErrorHandler({});
        host::setNoticeHandler({});
        EXPECT_TRUE(ends.empty());
        ASSERT_EQ(boxes.size(), 1u);
        std::string text = host::cp850::toUtf8(boxes[0].text);
        if (python) {
            EXPECT_EQ(boxes[0].title, "Hinweis");
            for (const std::string& says :
                 {std::string("Bestätigte Änderungen, die der Tabelle fehlen konnten (ihre Station hat sie nicht "
                              "zu Ende geschrieben, oder ihr Rechner kann sie verloren haben), wurden wieder "
                              "eingetragen, jeweils ganze Felder. Dabei wurden in einem Satz Werte ersetzt, die ein "
                              "anderes Programm danach geändert hatte"),
                  ";Datei: " + path("LIEF.DBF") + ";"})
                EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
            ASSERT_TRUE(host::db::open("LIEF.DBF"));
            for (int i = 1; i <= 4; ++i)
                ASSERT_TRUE(host::db::area().addIndex("LIEF" + std::to_string(i) + ".NTX"));
            ASSERT_TRUE(a.goTo(1));
            EXPECT_EQ(host::cp850::toUtf8(std::string(a.fieldGet("STRASSE").text())),
                      "Bahnhofstr. 2                 ");
            EXPECT_EQ(std::string(a.fieldGet("NAME2").text()), "Filiale Nord                  ");
            EXPECT_EQ(a.checkOrders(), "");
            host::db::close();
            EXPECT_FALSE(host::db::test::logLeftAt(path("LIEF.DBF-log")));
        } else {
            EXPECT_EQ(boxes[0].title, "Fehler");
            for (const char* says :
                 {";1. Das Protokoll LIEF.DBF-log mit seiner einen Änderung entfernen:",
                  ";2. Die Tabelle so zurücklegen, wie sie war, bevor das andere Programm sie schrieb"})
                EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
            EXPECT_EQ(text.find("aus einer Sicherung wiederhergestellt"), std::string::npos) << text;
            EXPECT_TRUE(host::db::test::readFile(path("LIEF.DBF")) == table) << "the table was written";
            EXPECT_TRUE(host::db::test::readFile(path("LIEF.DBF-log")) == left["LIEF.DBF-log"]) << "the log";
        }
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        if (HasFailure())
            return;
    }
}

// Suppliers saved while the program ran; then, the program ended, older copies of LIEF1.NTX and
// LIEF2.NTX are copied back from a backup taken before the last of them was saved. The next start
// finds that they do not hold the table's last state and builds both again, with a box naming them;
// a new supplier with the short name of the one saved after the backup is then refused as taken, and
// Perl's XBase reads every key of both.
TEST_F(CheckIndexTest, OlderIndexesCopiedBackWhileTheProgramWasEndedAreBuiltAgainAtTheStart) {
    CHECKINDEX();
    auto openSuppliers = [&] {
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("LIEF.DBF"));
        EXPECT_TRUE(addTableIndexes(tableIndexFiles("LIEF.DBF")));
        return host::db::selected();
    };
    auto append = [](const std::string& name, const std::string& name1) {
        host::db::WorkArea& a = host::db::area();
        return a.appendBlank() && a.fieldPut("LIEFNAME", name) && a.fieldPut("NAME1", name1) && a.commit();
    };
    int number = openSuppliers();
    ASSERT_TRUE(append("MEIER", "Meier KG") && append("ALPHA", "Alpha GmbH"));
    host::db::close(number);
    const std::string backup1 = host::db::test::readFile(path("LIEF1.NTX"));
    const std::string backup2 = host::db::test::readFile(path("LIEF2.NTX"));
    number = openSuppliers();
    ASSERT_TRUE(append("ZETA", "Zeta AG"));
    host::db::close(number);
    host::db::test::writeFile(path("LIEF1.NTX"), backup1);
    host::db::test::writeFile(path("LIEF2.NTX"), backup2);

    std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
    EXPECT_TRUE(errors.empty()) << errors[0].description;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Indexdateien");
    EXPECT_EQ(boxes[0].text,
              "Die Indexdatei LIEF1.NTX stimmte nicht mit LIEF.DBF überein und ist aus LIEF.DBF neu aufgebaut "
              "worden.;Die Indexdatei LIEF2.NTX stimmte nicht mit LIEF.DBF überein und ist aus LIEF.DBF neu "
              "aufgebaut worden."_cp);
    number = openSuppliers();
    host::db::area(number).goTo(1);
    EXPECT_FALSE(ISINDEXUNIQUE(1, host::Value("ZETA      "))) << "the short name saved after the backup";
    EXPECT_TRUE(ISINDEXUNIQUE(1, host::Value("NEU       ")));
    host::db::close(number);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF1.NTX"), {"LIEFNAME"}), "sound");
    EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF2.NTX"), {"NAME1"}), "sound");
}

// Ten suppliers saved today; the program ended, Perl's XBase appends ENDX, deletes the third and
// packs, and the header is written as the program left it (the count ten again, the date and the
// writer stamp the program's): nothing in the table's bytes tells. The next start builds the
// supplier indexes the pack left unfit again and names them; ENDX is then taken for a new supplier, and a walk in name
// order shows every supplier once.
TEST_F(CheckIndexTest, AnotherProgramsSameDayPackIsFoundAtTheStart) {
    CHECKINDEX();
    const char* const names[] = {"MEIER", "ALPHA", "ZETA", "BRAUN", "OTTO", "KRAUSE", "ENDE", "FISCH", "LANGE", "WOLF"};
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("LIEF.DBF"));
    ASSERT_TRUE(addTableIndexes(tableIndexFiles("LIEF.DBF")));
    for (const char* name : names)
        ASSERT_TRUE(host::db::area().appendBlank() && host::db::area().fieldPut("LIEFNAME", std::string(name)) &&
                    host::db::area().commit());
    host::db::close();
    const std::string header = host::db::test::readFile(path("LIEF.DBF")).substr(0, 32);
    host::ProgramResult r =
        host::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, path("LIEF.DBF")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    {
        host::db::DbFile table = host::db::DbFile::open(path("LIEF.DBF"), host::db::OpenMode::ReadWrite);
        table.writeAt(0, header);
    }

    std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
    EXPECT_TRUE(errors.empty()) << errors[0].description;
    ASSERT_EQ(boxes.size(), 1u);
    std::string expected;
    // LIEF2.NTX holds the blank NAME1 of each record, which the pack left as it was.
    for (int i : {1, 3, 4})
        expected += (expected.empty() ? "" : ";") + "Die Indexdatei LIEF"_cp + std::to_string(i) +
                    ".NTX stimmte nicht mit LIEF.DBF überein und ist aus LIEF.DBF neu aufgebaut worden."_cp;
    EXPECT_EQ(boxes[0].text, expected);

    host::db::selectFree();
    ASSERT_TRUE(host::db::open("LIEF.DBF"));
    const int number = host::db::selected();
    ASSERT_TRUE(addTableIndexes(tableIndexFiles("LIEF.DBF")));
    host::db::area(number).goTo(1);
    EXPECT_FALSE(ISINDEXUNIQUE(1, host::Value("ENDX      "))) << "the supplier the other program appended";
    EXPECT_TRUE(ISINDEXUNIQUE(1, host::Value("NEU       ")));
    host::db::WorkArea& a = host::db::area(number);
    ASSERT_TRUE(a.setOrder(1));
    std::string walked;
    int steps = 0;
    for (a.goTop(); !a.eof() && ++steps <= 20; a.skip())
        walked += host::text::trimRight(a.fieldGet("LIEFNAME").text()) + " ";
    EXPECT_EQ(walked, "ALPHA BRAUN ENDE ENDX FISCH KRAUSE LANGE MEIER OTTO WOLF ");
    host::db::close(number);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF1.NTX"), {"LIEFNAME"}), "sound");
}

// A start killed while it built LIEF1.NTX left the build's file beside it. The next start removes
// it; while another station holds a lock of the table (a build under way holds the table's lock),
// it leaves it for a later start.
TEST_F(CheckIndexTest, TheNextStartRemovesWhatAKilledBuildLeftUnlessTheTableIsLocked) {
    CHECKINDEX();
    const std::string leftover = path("LIEF1.NTX.tmpK7Q2M9X4B1Z8");
    host::db::test::writeFile(leftover, std::string(64 << 10, 'x'));
    {
        LockHolder held(path("LIEF.DBF"), 1);
        std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(std::filesystem::exists(leftover)) << "removed beside a station's lock";
    }
    std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.empty()) << errors[0].description;
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(path("LIEF1.NTX")));
}

// An older copy of an index written back over it in place (a backup restored) while a station has
// the table open: the station's next use of the index finds that it does not hold the table's last
// state, refuses it and notes it to be built again. The next start builds it and names it, or, where
// the start came before, the next window of the table builds it without a box; either way it holds
// every record once, as Perl's XBase reads it, and no longer noted.
TEST_F(CheckIndexTest, AnIndexNotedToBeBuiltAgainIsBuiltByTheNextStartOrTheNextWindow) {
    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "the next start" : "the next window");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        CHECKINDEX();
        auto openWithIndexes = [&] {
            host::db::selectFree();
            EXPECT_TRUE(host::db::open("LIEF.DBF"));
            for (int i = 1; i <= 4; ++i)
                EXPECT_TRUE(host::db::area().addIndex("LIEF" + std::to_string(i) + ".NTX"));
            return host::db::selected();
        };
        auto append = [](const std::string& name, const std::string& name1) {
            host::db::WorkArea& a = host::db::area();
            return a.appendBlank() && a.fieldPut("LIEFNAME", name) && a.fieldPut("NAME1", name1) && a.commit();
        };
        int number = openWithIndexes();
        ASSERT_TRUE(append("MEIER", "Meier KG") && append("ALPHA", "Alpha GmbH"));
        host::db::close(number);
        const std::string older = host::db::test::readFile(path("LIEF2.NTX"));
        number = openWithIndexes();
        ASSERT_TRUE(append("ZETA", "Zeta AG"));
        host::db::test::writeFile(path("LIEF2.NTX"), older);

        host::db::WorkArea& a = host::db::area(number);
        errors.clear();
        EXPECT_FALSE(a.goTo(3) && a.lockRecord(3) && a.fieldPut("NAME1", std::string("Zeta KG")) && a.commit());
        a.unlockAll();
        EXPECT_FALSE(errors.empty());
        host::db::close(number);
        ASSERT_EQ(host::db::StaleIndexes::read(path("LIEF.DBF")), std::vector<std::string>{"LIEF2.NTX"});

        std::vector<host::BoxRequest> boxes;
        host::BoxAnswerer previous = host::setBoxAnswerer([&](const host::BoxRequest& box) {
            boxes.push_back(box);
            return 1;
        });
        errors.clear();
        if (atStart) {
            CHECKINDEX();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text,
                      "Die Indexdatei LIEF2.NTX stimmte nicht mit LIEF.DBF überein und ist aus LIEF.DBF neu "
                      "aufgebaut worden."_cp);
        } else {
            host::db::selectFree();
            ASSERT_TRUE(host::db::open("LIEF.DBF"));
            number = host::db::selected();
            EXPECT_TRUE(addTableIndexes(tableIndexFiles("LIEF.DBF")));
            EXPECT_EQ(host::db::area(number).orderCount(), 4);
            host::db::close(number);
            EXPECT_TRUE(boxes.empty());
        }
        host::setBoxAnswerer(previous);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(host::db::StaleIndexes::read(path("LIEF.DBF")).empty());
        EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF2.NTX"), {"NAME1"}), "sound");
        if (HasFailure())
            return;
    }
}

// Another member of the group lays a link to a file of the user's at one index's name and a second
// name of one at another's: neither file is written, each index is built again in place of what
// stood there, and the box says what stood there.
TEST_F(CheckIndexTest, ALinkOrASecondNameAtAnIndexIsNotWrittenAndTheIndexBuiltAgain) {
    CHECKINDEX();
    ASSERT_TRUE(errors.empty());
    const std::string elsewhere = dir + "-elsewhere";
    auto contentOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::filesystem::create_directory(elsewhere);
    std::ofstream(elsewhere + "/linked.txt") << "reached through a link\n";
    std::ofstream(elsewhere + "/named.txt") << "reached through a second name\n";
    std::filesystem::remove(path("LIEF1.NTX"));
    std::filesystem::create_symlink(elsewhere + "/linked.txt", path("LIEF1.NTX"));
    std::filesystem::remove(path("LIEF2.NTX"));
    std::filesystem::create_hard_link(elsewhere + "/named.txt", path("LIEF2.NTX"));

    std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
    EXPECT_TRUE(errors.empty()) << errors[0].description;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Indexdateien");
    EXPECT_EQ(
        boxes[0].text,
        "An der Stelle der Indexdatei LIEF1.NTX stand eine Verknüpfung, der das Programm nicht folgt. Die "
        "Indexdatei ist aus LIEF.DBF neu aufgebaut worden.;Die Indexdatei LIEF2.NTX hatte mehrere Namen "
        "(harte Verknüpfungen) und kann die Datei eines anderen Benutzers sein. Sie ist nicht beschrieben, "
        "sondern aus LIEF.DBF neu aufgebaut worden."_cp);
    EXPECT_EQ(contentOf(elsewhere + "/linked.txt"), "reached through a link\n");
    EXPECT_EQ(contentOf(elsewhere + "/named.txt"), "reached through a second name\n");
    // The second name was replaced by the rebuilt index, the user's file left with its own alone.
    EXPECT_EQ(std::filesystem::hard_link_count(elsewhere + "/named.txt"), 1u);
    for (const char* index : {"LIEF1.NTX", "LIEF2.NTX"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path(index)))) << index;
        EXPECT_EQ(std::filesystem::hard_link_count(path(index)), 1u) << index;
    }
    EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF1.NTX"), {"LIEFNAME"}), "sound");
    EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF2.NTX"), {"NAME1"}), "sound");
    std::filesystem::remove_all(elsewhere);
}

// Sets the counter table's records: {value, deleted}.
void setCounter(const std::vector<std::pair<int, bool>>& records) {
    ASSERT_TRUE(host::db::createTable("ANFRNR.DBF", {{"ANFRNR", 'N', 6, 0}}));
    ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
    host::db::WorkArea& a = host::db::area();
    for (auto [value, deleted] : records) {
        ASSERT_TRUE(a.appendBlank());
        a.fieldPut("ANFRNR", value);
        if (deleted)
            a.deleteMark();
    }
    host::db::close();
}

TEST_F(CheckIndexTest, TheCounterKeepsOneVisibleRecordAndItsLastNumber) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::pair<int, bool>>> records;  // none: the file is missing
        std::vector<std::string> rows;                             // ANFRNR.DBF afterwards, as Perl reads it
    };
    const Case cases[] = {
        {"an existing counter gets no record", {{{41, false}}}, {"row ANFRNR.DBF 41"}},
        {"a deleted counter is recalled with the highest value",
         {{{3, true}, {41, true}}},
         {"row ANFRNR.DBF *3", "row ANFRNR.DBF 41"}},
        {"an empty counter continues after the highest request", {{}}, {"row ANFRNR.DBF 7"}},
        {"a missing counter is made at the highest request", std::nullopt, {"row ANFRNR.DBF 7"}},
    };
    // The highest number last: a walk that stops one record short, or takes the first, misses it;
    // the highest number first (two stations append in either order of the numbers they drew): the
    // last record misses it.
    const std::vector<std::pair<std::string, std::string>> orders[] = {
        {{"000002", "20240101"}, {"000007", "20240102"}},
        {{"000007", "20240102"}, {"000002", "20240101"}},
    };
    for (const Case& c : cases) {
        for (const auto& requests : orders) {
            SCOPED_TRACE(c.name + std::string(", first request ") + requests.front().first);
            CHECKINDEX();
            addRequests(requests);
            ASSERT_TRUE(host::files::erase(path("ANFRNR.DBF")));
            if (c.records)
                setCounter(*c.records);
            CHECKINDEX();
            EXPECT_EQ(linesStartingWith(describeDirectory(dir), "row ANFRNR.DBF"), c.rows);
            EXPECT_TRUE(errors.empty());
            std::filesystem::remove_all(dir);
            std::filesystem::create_directory(dir);
        }
    }
}

TEST_F(CheckIndexTest, AMissingDataDirectoryIsReportedAndNotMade) {
    host::settings::setDefaultPath(dir + "/missing/");
    CHECKINDEX();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, "Datenverzeichnis nicht gefunden"_cp);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(CheckIndexTest, AFileWhoseStateCannotBeReadIsReportedAndNeverMadeAgain) {
    // A link to itself exists but cannot be examined (ELOOP), as a file on a failing share.
    for (const char* name : {"LIEF.DBF", "USER1.NTX"}) {
        SCOPED_TRACE(name);
        CHECKINDEX();
        ASSERT_TRUE(errors.empty());
        std::filesystem::remove(path(name));
        std::filesystem::create_symlink(name, path(name));
        CHECKINDEX();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].osCode, ELOOP);
        EXPECT_NE(errors[0].fileName.find(name), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_symlink(path(name)));
        EXPECT_EQ(std::filesystem::read_symlink(path(name)), name);
        errors.clear();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
    }
}

TEST_F(CheckIndexTest, ATableHeldExclusivelyOrDamagedIsReportedAndLeftAsItWas) {
    CHECKINDEX();
    ASSERT_TRUE(host::files::erase(path("LIEF3.NTX")));
    ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setShared(false)));
    int holder = host::db::selected();
    CHECKINDEX();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].genCode, host::gen::kSharing);
    EXPECT_FALSE(std::filesystem::exists(path("LIEF3.NTX")));
    host::db::close(holder);

    errors.clear();
    {
        std::ofstream out(path("LIEF.DBF"), std::ios::binary | std::ios::trunc);
        out << "this is no table";
    }
    CHECKINDEX();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].genCode, host::gen::kCorruption);
    std::ifstream in(path("LIEF.DBF"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "this is no table");
    EXPECT_FALSE(std::filesystem::exists(path("LIEF3.NTX")));
}

}  // namespace
}  // namespace vorovoz

namespace vorovoz {
namespace {

// The start's lock in a data directory several users share: someone who may only list the
// directory cannot stop a start, and a station that never lets the lock go is reported in the
// time the engine waits for a lock, not waited for without end.
class CheckIndexLockTest : public DataDirTest {
protected:
    std::chrono::milliseconds keptLimit = host::db::setLockWaitLimit(std::chrono::milliseconds(200));
    ~CheckIndexLockTest() override { host::db::setLockWaitLimit(keptLimit); }
};

TEST_F(CheckIndexLockTest, ALockOnTheDirectoryItselfDoesNotStopTheStart) {
    // What anyone who may list the directory can take.
    int listing = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(listing, 0);
    ASSERT_EQ(::flock(listing, LOCK_EX), 0);
    CHECKINDEX();
    ::close(listing);
    EXPECT_TRUE(errors.empty()) << errors[0].description << " " << errors[0].fileName;
    expectDataModel(describeDirectory(dir));
}

TEST_F(CheckIndexLockTest, TheStartLockFileIsTheGroupsWhateverTheUmaskAndNothingElseAtItsNameIsOpened) {
    // Made readable by the group also under a umask that keeps everything from it: another member
    // who could not open it would start without the lock.
    for (mode_t mask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        // The lock is taken only while something missing is made.
        std::filesystem::remove(path("LIEF3.NTX"));
        mode_t kept = ::umask(mask);
        CHECKINDEX();
        ::umask(kept);
        struct stat st {};
        ASSERT_EQ(::lstat(path("VOROVOZ.LCK").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        std::filesystem::remove(path("VOROVOZ.LCK"));
    }

    // A link or a pipe laid at its name is neither followed nor waited for, and does not stop the
    // start; the user is told that the start checked without the lock, and why.
    struct Case {
        const char* what;
        std::function<void()> lay;
        const char* problem;
    };
    int pipeEnds = -1;
    const Case cases[] = {
        {"a link", [&] { std::filesystem::create_symlink(path("elsewhere"), path("VOROVOZ.LCK")); },
         "an ihrer Stelle steht eine Verknüpfung"},
        {"a pipe",
         [&] {
             ASSERT_EQ(::mkfifo(path("VOROVOZ.LCK").c_str(), 0644), 0);
             // Held open at both ends, so that an open waiting for a writer would not hang the test.
             pipeEnds = ::open(path("VOROVOZ.LCK").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
         },
         "an ihrer Stelle steht keine gewöhnliche Datei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("VOROVOZ.LCK"));
        std::filesystem::remove(path("LIEF3.NTX"));
        c.lay();
        std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
        if (pipeEnds >= 0)
            ::close(std::exchange(pipeEnds, -1));
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(std::filesystem::exists(path("elsewhere")));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Startsperre");
        EXPECT_NE(boxes[0].text.find(host::cp850::fromUtf8(
                      std::string("VOROVOZ.LCK kann nicht geöffnet werden: ") + c.problem)),
                  std::string::npos)
            << host::cp850::toUtf8(boxes[0].text);
    }
}

// A data directory of the buyers' group that lacks the set-group-ID bit: a file made there gets its
// maker's own group, which no other buyer is in. The start lock file gets the directory's group all
// the same, so that another buyer's start takes the lock too. The buyer is a user and group no user
// database names, in a forked child.
TEST_F(CheckIndexLockTest, TheStartLockFileIsTheDirectorysGroupsWithoutTheSetGroupBit) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's start needs root";
    constexpr gid_t kBuyers = 61000;
    constexpr uid_t kBernd = 61002;
    ASSERT_EQ(::chown(dir.c_str(), 0, kBuyers), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0770), 0);
    CHECKINDEX();
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    struct stat st {};
    ASSERT_EQ(::lstat(path("VOROVOZ.LCK").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kBuyers);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Another buyer's start opens it and takes its lock.
    const std::string lockFile = path("VOROVOZ.LCK");
    pid_t buyer = ::fork();
    if (buyer == 0) {
        // Only system calls here: the child of a process with threads.
        gid_t groups[] = {kBernd, kBuyers};
        if (::setgroups(2, groups) != 0 || ::setresgid(kBernd, kBernd, kBernd) != 0 ||
            ::setresuid(kBernd, kBernd, kBernd) != 0)
            ::_exit(2);
        int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(buyer, &status, 0), buyer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another buyer cannot take the start lock";
}

// A data directory of the buyers' group whose list for new files names the group: the list gives a
// new file's entries the directory's rights, execute among them. The start lock file keeps reading
// and writing at most in every entry, the group reads it, and others get nothing.
TEST_F(CheckIndexLockTest, TheStartLockFileKeepsNoExecuteRightOfTheDirectorysListForNewFiles) {
    constexpr gid_t kBuyers = 61000;
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the directory the buyers' group needs root";
    ASSERT_EQ(::chown(dir.c_str(), 0, kBuyers), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 02770), 0);
    host::ProgramResult set =
        host::runProgram({"setfacl", "-d", "-m", "u:61001:rwx,g:" + std::to_string(kBuyers) + ":rw", dir});
    if (set.exitCode != 0)
        GTEST_SKIP() << "the file system keeps no access lists: " << set.errors;
    CHECKINDEX();
    ASSERT_TRUE(errors.empty()) << errors[0].description;
    host::ProgramResult list = host::runProgram({"getfacl", "-n", "-p", path("VOROVOZ.LCK")});
    ASSERT_EQ(list.exitCode, 0) << list.errors;
    std::vector<std::string> entries;
    std::istringstream lines(list.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            entries.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(entries, (std::vector<std::string>{"user::rw-", "user:61001:rw-", "group::rw-",
                                                 "group:61000:rw-", "mask::r--", "other::---"}))
        << list.output;
}

TEST_F(CheckIndexLockTest, AStationHoldingTheStartLockIsReportedAfterTheLockWait) {
    CHECKINDEX();
    ASSERT_TRUE(errors.empty());
    ASSERT_TRUE(host::files::erase(path("LIEF3.NTX")));
    int station = ::open(path("VOROVOZ.LCK").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(station, 0);
    ASSERT_EQ(::flock(station, LOCK_EX), 0);
    CHECKINDEX();
    ::close(station);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].genCode, host::gen::kSharing);
    EXPECT_EQ(errors[0].fileName, std::filesystem::path(dir).lexically_normal().string() + "/VOROVOZ.LCK");
    EXPECT_NE(errors[0].description.find("another station holds the lock"), std::string::npos);
    // The handler let the start go on; it made nothing without the lock.
    EXPECT_FALSE(std::filesystem::exists(path("LIEF3.NTX")));

    // Once it has let go, the next start makes what is missing.
    errors.clear();
    CHECKINDEX();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(std::filesystem::exists(path("LIEF3.NTX")));
}

// Another station holds the start lock for a moment (it makes a missing file): this start waits
// for it and then goes on, instead of reporting the lock at once. The station lets go once the
// kernel shows this start waiting for the lock, or after a tenth of a second.
TEST_F(CheckIndexTest, AStartLockHeldForAMomentIsWaitedFor) {
    CHECKINDEX();
    ASSERT_TRUE(errors.empty());
    ASSERT_TRUE(host::files::erase(path("LIEF3.NTX")));
    std::string lockFile = path("VOROVOZ.LCK");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t station = ::fork();
    if (station == 0) {
        // Only system calls here: the child of a process with threads.
        int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        char c = fd >= 0 && ::fstat(fd, &st) == 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
        (void)::write(ready[1], &c, 1);
        char inode[32];
        int inodeLength =
            std::snprintf(inode, sizeof inode, ":%llu ", static_cast<unsigned long long>(st.st_ino));
        static char locks[1 << 16];
        timespec start{}, now{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (bool waiter = false; !waiter;) {
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 > 100)
                break;
            int proc = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
            ssize_t n = proc >= 0 ? ::read(proc, locks, sizeof locks - 1) : 0;
            ::close(proc);
            std::string_view text(locks, size_t(std::max<ssize_t>(n, 0)));
            for (size_t at = text.find("->"); !waiter && at != std::string_view::npos;
                 at = text.find("->", at + 2)) {
                size_t end = text.find('\n', at);
                waiter = text.substr(at, end - at).find(std::string_view(inode, size_t(inodeLength))) !=
                         std::string_view::npos;
            }
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    CHECKINDEX();
    ::waitpid(station, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    for (const host::Error& e : errors)
        ADD_FAILURE() << e.description;
    EXPECT_TRUE(std::filesystem::exists(path("LIEF3.NTX")));
}

// A start that finds every file there takes no start lock at all: one beside a station that holds
// it (however long) neither waits nor fails.
TEST_F(CheckIndexLockTest, AStartWithNothingMissingNeedsNoStartLock) {
    CHECKINDEX();
    ASSERT_TRUE(errors.empty());
    int station = ::open(path("VOROVOZ.LCK").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(station, 0);
    ASSERT_EQ(::flock(station, LOCK_EX), 0);
    auto before = fileStamps();
    CHECKINDEX();
    ::close(station);
    for (const host::Error& e : errors)
        ADD_FAILURE() << e.description;
    EXPECT_EQ(fileStamps(), before);
}

}  // namespace
}  // namespace vorovoz

namespace vorovoz {
namespace {

// A start that finds an index missing while another station holds a record of its table past the
// lock wait cannot build it: it says which index is missing and who builds it. The first window
// of the table opened once the lock is free builds it; one opened before says why it cannot open,
// and the program goes on.
TEST_F(CheckIndexLockTest, AnIndexLeftMissingForAnotherStationsLockIsNamedAndBuiltByTheNextWindow) {
    CHECKINDEX();
    ASSERT_TRUE(errors.empty());
    ASSERT_TRUE(host::files::erase(path("LIEF3.NTX")));
    auto holder = std::make_unique<LockHolder>(path("LIEF.DBF"), 1);
    std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(std::filesystem::exists(path("LIEF3.NTX")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Indexdateien");
    EXPECT_EQ(boxes[0].text,
              "Die Indexdatei LIEF3.NTX fehlt. Sie wird angelegt, sobald ein Fenster von LIEF.DBF geöffnet "
              "wird, während keine andere Station einen Satz dieser Tabelle gesperrt hält."_cp);

    // A window's way to its indexes, under the program's own handler.
    std::vector<int> ends;
    installStandardErrorHandler([&](int status) { ends.push_back(status); });
    std::vector<host::BoxRequest> shown;
    host::BoxAnswerer previous = host::setBoxAnswerer([&](const host::BoxRequest& box) {
        shown.push_back(box);
        return 1;
    });
    auto openWindowsTable = [&] {
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("LIEF.DBF"));
        int number = host::db::selected();
        bool added = addTableIndexes(tableIndexFiles("LIEF.DBF"));
        int orders = host::db::area(number).orderCount();
        int order = host::db::area(number).order();
        host::db::close(number);
        return std::tuple{added, orders, order};
    };
    EXPECT_EQ(openWindowsTable(), std::tuple(false, 2, 1));
    EXPECT_TRUE(ends.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("Die Indexdatei LIEF3.NTX kann nicht geöffnet werden: sie fehlt."_cp),
              std::string::npos)
        << host::cp850::toUtf8(shown[0].text);
    EXPECT_FALSE(std::filesystem::exists(path("LIEF3.NTX")));

    holder.reset();
    shown.clear();
    EXPECT_EQ(openWindowsTable(), std::tuple(true, 4, 1));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(ends.empty());
    host::setBoxAnswerer(previous);
    expectDataModel(describeDirectory(dir));
}

// A start beside a station that has the table open cannot build an index that does not fit the
// table: its box says so in lines of their own, none beginning with a blank, and that the first
// window of the table that can take the table's lock builds it. That window, opened while the
// station still works with the table, builds it without a box. The box said it waited until no
// station worked with the table, and broke its lines at a ";" in the middle of a sentence.
TEST_F(CheckIndexLockTest, AnIndexTheStartLeavesBesideAnOpenStationIsBuiltByTheNextWindow) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string line;  // the start's line, up to its part on the rebuild
    } cases[] = {
        {"an index damaged", [&] { host::db::test::writeFile(path("LIEF2.NTX"), std::string(2048, 'x')); },
         "Die Indexdatei LIEF2.NTX ist beschädigt. Sie wird"_cp},
        {"a key changed by another program",
         [&] { changeSuppliersElsewhere(path("LIEF.DBF"), "$t->update_record_hash(1, NAME1 => 'Beta') or die $t->errstr"); },
         "Die Indexdatei LIEF2.NTX stimmt nicht mit LIEF.DBF überein. Sie wird"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        CHECKINDEX();
        ASSERT_TRUE(errors.empty());
        ASSERT_TRUE(host::db::open("LIEF.DBF"));
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(host::db::area().addIndex("LIEF" + std::to_string(i) + ".NTX"));
        for (const char* name : {"MEIER", "ALPHA"}) {
            ASSERT_TRUE(host::db::area().appendBlank());
            host::db::area().fieldPut("LIEFNAME", std::string(name));
            host::db::area().fieldPut("NAME1", std::string(name));
        }
        ASSERT_TRUE(host::db::area().commit());
        host::db::close();
        c.spoil();
        auto station = LockHolder::openStation(path("LIEF.DBF"), long(host::db::dbf::kPresenceLock));

        std::vector<host::BoxRequest> boxes = checkIndexShowingBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Indexdateien");
        EXPECT_EQ(boxes[0].text, c.line + " neu aufgebaut, sobald ein Fenster von LIEF.DBF geöffnet wird, während "
                                          "keine andere Station einen Satz dieser Tabelle gesperrt hält."_cp);
        EXPECT_EQ(boxes[0].text.find("; "), std::string::npos);

        std::vector<host::BoxRequest> shown;
        host::BoxAnswerer previous = host::setBoxAnswerer([&](const host::BoxRequest& box) {
            shown.push_back(box);
            return 1;
        });
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("LIEF.DBF"));
        int number = host::db::selected();
        EXPECT_TRUE(addTableIndexes(tableIndexFiles("LIEF.DBF")));
        EXPECT_EQ(host::db::area(number).orderCount(), 4);
        host::db::close(number);
        host::setBoxAnswerer(previous);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(xbase::indexAgreement(path("LIEF.DBF"), path("LIEF2.NTX"), {"NAME1"}), "sound");
        errors.clear();
        if (HasFailure())
            return;
    }
}

// A colleague's program that has a table alone is stopped (Ctrl+Z, a debugger): the start waits for
// it no longer than the lock wait, goes on, and its box, as the window shows it, names that program,
// its process and user and that it is stopped, so that the user knows whom to ask. Resumed, the
// program lets the next start in.
TEST_F(CheckIndexLockTest, AStationStoppedWithATableAloneIsNamedInTheStartsBox) {
    CHECKINDEX();
    ASSERT_TRUE(errors.empty());
    host::db::test::StoppedStation station(path("LIEF.DBF"), [] { return host::db::open("LIEF.DBF"); });
    if (!station.leased())
        GTEST_SKIP() << "this file system gives no leases";

    std::vector<int> ends;
    installStandardErrorHandler([&](int code) { ends.push_back(code); });
    // Read from the box the window shows, line by line, then answered by its button.
    host::BoxAnswerer answerer = host::setBoxAnswerer({});
    std::vector<std::vector<std::string>> shown;
    host::test::setIdleHook([&] {
        auto box = host::MessageBoxWindow::current();
        if (!box || box->status() != 1)
            return;
        std::vector<std::string>& lines = shown.emplace_back();
        for (const auto& child : box->drawingArea()->childList())
            if (auto line = std::dynamic_pointer_cast<host::Static>(child))
                lines.push_back(host::cp850::toUtf8(line->caption().text()));
        box->answer(1);
    });
    CHECKINDEX();
    host::test::setIdleHook({});
    host::setBoxAnswerer(answerer);
    station.resume();

    EXPECT_TRUE(ends.empty());
    ASSERT_EQ(shown.size(), 1u);
    const passwd* own = ::getpwuid(::geteuid());
    ASSERT_TRUE(own);
    std::string program;
    std::getline(std::ifstream("/proc/" + std::to_string(station.pid()) + "/comm"), program);
    std::vector<std::string> expected{
        "Die Datei wird von einer anderen Station benutzt: das Programm \"" + program + "\" (Prozess " +
            std::to_string(station.pid()) + ") des Benutzers " + own->pw_name +
            " hat sie allein geöffnet und ist angehalten.",
        "Datei: " + std::filesystem::path(path("LIEF.DBF")).lexically_normal().string(),
        "Fehlercode: 71",
        "Systemfehler: " + std::to_string(EAGAIN),
        std::string("Es wurde nichts geändert. Das angehaltene Programm muss weiterlaufen oder beendet "
                    "werden. Bitte wenden Sie sich an den Benutzer ") +
            own->pw_name + ". Danach versuchen Sie es noch einmal."};
    // The box wraps a line longer than a person reads at a glance: each of the text's lines begins a
    // line of the box and runs on over the next ones.
    std::vector<std::string> rejoined;
    std::size_t at = 0;
    for (const std::string& own : expected) {
        std::string line;
        while (at < shown[0].size() && line.size() < own.size())
            line += (line.empty() ? "" : " ") + shown[0][at++];
        rejoined.push_back(line);
    }
    rejoined.insert(rejoined.end(), shown[0].begin() + long(at), shown[0].end());
    EXPECT_EQ(rejoined, expected);

    // Resumed, it gives the table up as soon as another station asks: the next start is silent.
    errors.clear();
    host::setErrorHandler([this](const host::Error& e) {
        errors.push_back(e);
        return false;
    });
    auto limit = host::db::setLockWaitLimit(std::chrono::seconds(60));
    CHECKINDEX();
    host::db::setLockWaitLimit(limit);
    EXPECT_TRUE(errors.empty()) << errors[0].description;
    EXPECT_EQ(station.end(), 0);
}

}  // namespace
}  // namespace vorovoz
