// Another program packs the suppliers while a window shows one the pack moves: the number the window
// read it at holds another supplier now. A save or a delete there goes only into the supplier read:
// refused with one box and nothing written, whether another station has built the indexes again
// meanwhile (what it does after its own box) or not; the window opens its table again, finds the
// supplier under its new number, and the next save or delete lands there. Two windows that find an
// index noted to be built again build it once. What the files hold is read back by Perl's XBase.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program/masterdata/group_window.h"
#include "program/masterdata/supplier_window.h"
#include "program/masterdata/user_window.h"
#include "program/services/table_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/program/requests/file_errors_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using host::Value;

const char* const kAllSound = "LIEF1.NTX: sound\nLIEF2.NTX: sound\nLIEF3.NTX: sound\nLIEF4.NTX: sound\n";

class MovedRecords : public requests_test::GoingOnAfterFileErrors {
protected:
    // The ten suppliers of the pack, each with a first name line of its own.
    void addSuppliers() {
        for (const char* name : host::db::test::kPackedSuppliers)
            ASSERT_NO_FATAL_FAILURE(
                addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)}, {"NAME1", Value(std::string("Firma ") + name)}}));
    }

    // Another station builds every supplier index again under the table's file lock, as the
    // program's window does after the box of records moved under its indexes.
    void anotherStationBuildsTheIndexes() {
        int before = host::db::selected();
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("LIEF.DBF"));
        int number = host::db::selected();
        host::db::WorkArea& area = host::db::area();
        ASSERT_TRUE(area.lockFile());
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("LIEF").indexes)
            ASSERT_TRUE(area.createIndex(index.file, index.tag, index.expression,
                                         vorovoz::indexKeyBlock(index, number)));
        area.unlockAll();
        host::db::close(number);
        host::db::select(before);
    }

    // The suppliers made afresh, and their window opened on the recno-th (OTTO, the fifth, unless
    // another is named).
    void windowOnOtto(std::shared_ptr<vorovoz::LIEF>& w, int recno = 5, const char* name = "OTTO") {
        host::db::closeAll();
        std::filesystem::remove(dir + "/LIEF.DBF");
        vorovoz::CHECKINDEX();
        ASSERT_NO_FATAL_FAILURE(addSuppliers());
        w = openWindow<vorovoz::LIEF>("LIEFDLG");
        ASSERT_TRUE(w);
        w->Goto(Value(recno));
        host::test::settle();
        ASSERT_EQ(shownName(w), name);
    }

    std::string shownName(const std::shared_ptr<vorovoz::LIEF>& w) {
        return host::text::trimRight(w->sle("Liefname")->text());
    }

    std::string indexesAgreement() {
        std::string out;
        for (const auto& [index, fields] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"LIEF1.NTX", {"LIEFNAME"}},
                 {"LIEF2.NTX", {"NAME1"}},
                 {"LIEF3.NTX", {"PLZ", "LIEFNAME"}},
                 {"LIEF4.NTX", {"ORT", "LIEFNAME"}}})
            out += index + ": " + xbase::indexAgreement(dir + "/LIEF.DBF", dir + "/" + index, fields) + "\n";
        return out;
    }

    // A case's end: every index sound, the program not ended, the window closed.
    void endCase(const std::shared_ptr<vorovoz::LIEF>& w) {
        EXPECT_EQ(indexesAgreement(), kAllSound);
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
    }

    static ino_t inodeOf(const std::string& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st.st_ino;
    }
};

// The window shows OTTO, the fifth supplier; the pack (ENDX appended, ZETA deleted) moves it to the
// fourth number and KRAUSE to its own. The save or delete is refused with the box of records moved
// under the indexes, nothing lands in KRAUSE; the window still shows OTTO (with the typed name line);
// done again, it lands in OTTO.
TEST_F(MovedRecords, ASaveOrADeleteAfterAnotherProgramsPackLandsOnlyInTheRecordRead) {
    struct Case {
        const char* what;
        bool builtElsewhere;  // another station built the indexes again before this one saves
        bool remove;          // a delete instead of a save
        std::vector<std::string> after;
    } cases[] = {
        {"a save", false, false,
         {"MEIER|", "ALPHA|", "BRAUN|", "OTTO|Werk", "KRAUSE|", "ENDE|", "FISCH|", "LANGE|", "WOLF|", "ENDX|"}},
        {"a save after another station's build", true, false,
         {"MEIER|", "ALPHA|", "BRAUN|", "OTTO|Werk", "KRAUSE|", "ENDE|", "FISCH|", "LANGE|", "WOLF|", "ENDX|"}},
        {"a delete", false, true,
         {"MEIER|", "ALPHA|", "BRAUN|", "*OTTO|", "KRAUSE|", "ENDE|", "FISCH|", "LANGE|", "WOLF|", "ENDX|"}},
        {"a delete after another station's build", true, true,
         {"MEIER|", "ALPHA|", "BRAUN|", "*OTTO|", "KRAUSE|", "ENDE|", "FISCH|", "LANGE|", "WOLF|", "ENDX|"}},
    };
    const std::vector<std::string> packed = {"MEIER|", "ALPHA|", "BRAUN|", "OTTO|",  "KRAUSE|",
                                             "ENDE|",  "FISCH|", "LANGE|", "WOLF|", "ENDX|"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<vorovoz::LIEF> w;
        ASSERT_NO_FATAL_FAILURE(windowOnOtto(w));
        if (!c.remove) {
            type(w->sle("Name2"), "Werk");
            ASSERT_EQ(w->GetChangeState(), 2);
        }
        host::db::test::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/LIEF.DBF"});
        ASSERT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}), packed);
        if (c.builtElsewhere) {
            ASSERT_NO_FATAL_FAILURE(anotherStationBuildsTheIndexes());
        }

        boxes.clear();
        answers = {1};  // "Ja", should the delete ask
        if (c.remove)
            key(0x5002E);  // Alt+Del
        else
            save(w);
        EXPECT_EQ(boxes.size(), 1u) << allBoxes();
        // The box tells the operation the user asked for, and a build only where one is to come.
        const char* const happened = c.builtElsewhere
                                         ? "wurden die Indexdateien der Tabelle neu aufgebaut"
                                         : "Ein anderes Programm hat die Tabelle während der Arbeit";
        const char* const told = c.remove ? "Es wurde nichts gelöscht, auch kein anderer Satz."
                                          : "Ihre Änderung wurde nicht gesichert, auch nicht in einen anderen Satz.";
        const char* const again = c.remove ? "bevor Sie noch einmal löschen." : "sichern Sie noch einmal.";
        for (const char* says : {happened, told, again})
            EXPECT_EQ(boxesSaying(says), 1) << says << "\n" << allBoxes();
        EXPECT_EQ(boxesSaying("Die Indexdateien werden neu aufgebaut"), c.builtElsewhere ? 0 : 1) << allBoxes();
        EXPECT_EQ(boxesSaying(c.remove ? "sichern" : "löschen"), 0) << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}), packed) << "nothing written";
        EXPECT_EQ(shownName(w), "OTTO");
        EXPECT_EQ(w->GetChangeState(), c.remove ? 0 : 2);
        if (!c.remove) {
            EXPECT_EQ(host::text::trimRight(w->sle("Name2")->text()), "Werk");
        }

        boxes.clear();
        answers = {1};
        if (c.remove)
            key(0x5002E);
        else
            save(w);
        EXPECT_EQ(boxesSaying("Fehlercode"), 0) << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}), c.after);
        endCase(w);
        if (HasFailure())
            return;
    }
}

// Two suppliers OTTO, one of Nord and one of Sued, alike in every field an index of the table holds
// (short name, first name line, post code, place): the window shows OTTO of Nord, the fifth, and
// another program moves OTTO of Sued to its number, by a pack or by swapping the two in place. Every
// index files the record there under the keys read, yet it is another supplier: the save or the
// delete is refused with one box and nothing lands in OTTO of Sued; the window shows OTTO of Nord
// again, typed street kept, and done again, the save or delete lands there.
TEST_F(MovedRecords, ASupplierOfTheReadOnesKeysMovedToItsNumberGetsNoSaveOrDeleteOfIt) {
    const std::vector<std::string> packed = {"MEIER|", "ALPHA|", "BRAUN|", "OTTO|Nord|", "OTTO|Sued|",
                                             "ENDE|",  "FISCH|", "LANGE|", "WOLF|",      "ENDX|"};
    const std::vector<std::string> swapped = {"MEIER|", "ALPHA|", "ZETA|",  "BRAUN|", "OTTO|Sued|",
                                              "OTTO|Nord|", "ENDE|", "FISCH|", "LANGE|", "WOLF|"};
    auto with = [](std::vector<std::string> rows, size_t at, const std::string& row) {
        rows[at] = row;
        return rows;
    };
    struct Case {
        const char* what;
        const char* perl;
        bool remove;
        std::vector<std::string> moved;  // as the other program left the table
        std::vector<std::string> after;
        // The box's account of what happened: the indexes to be built again after the pack; after the
        // swap they fit the table, and the box says only that another record has the keys read, which
        // may have been moved there.
        const char* happened;
    } cases[] = {
        {"a save after a pack", host::db::test::kPerlAppendDeleteAndPack, false, packed,
         with(packed, 3, "OTTO|Nord|Hauptstr"), "Ein anderes Programm hat die Tabelle während der Arbeit"},
        {"a delete after a pack", host::db::test::kPerlAppendDeleteAndPack, true, packed,
         with(packed, 3, "*OTTO|Nord|"), "Ein anderes Programm hat die Tabelle während der Arbeit"},
        {"a save after a swap", host::db::test::kPerlSwapFifthAndSixth, false, swapped,
         with(swapped, 5, "OTTO|Nord|Hauptstr"), "ein anderer Satz hat dieselben Schlüssel"},
        {"a delete after a swap", host::db::test::kPerlSwapFifthAndSixth, true, swapped,
         with(swapped, 5, "*OTTO|Nord|"), "ein anderer Satz hat dieselben Schlüssel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::db::closeAll();
        std::filesystem::remove(dir + "/LIEF.DBF");
        vorovoz::CHECKINDEX();
        for (const char* name : host::db::test::kPackedSuppliers) {
            const bool otto = std::string(name) == "OTTO" || std::string(name) == "KRAUSE";
            const std::string line = std::string(name) == "KRAUSE" ? "Sued" : otto ? "Nord" : "";
            const std::string shortName = otto ? "OTTO" : name;
            ASSERT_NO_FATAL_FAILURE(addRecord("LIEF.DBF", {{"LIEFNAME", Value(shortName)},
                                                           {"NAME1", Value("Firma " + shortName)},
                                                           {"NAME2", Value(line)}}));
        }
        std::shared_ptr<vorovoz::LIEF> w = openWindow<vorovoz::LIEF>("LIEFDLG");
        ASSERT_TRUE(w);
        w->Goto(Value(5));
        host::test::settle();
        ASSERT_EQ(host::text::trimRight(w->sle("Name2")->text()), "Nord");
        if (!c.remove) {
            type(w->sle("Strasse"), "Hauptstr");
            ASSERT_EQ(w->GetChangeState(), 2);
        }
        host::db::test::runProgram({"perl", "-e", c.perl, dir + "/LIEF.DBF"});
        auto records = [&] {
            std::vector<std::string> rows =
                xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2", "STRASSE"});
            // Who has no second name line and no street is named alone.
            for (std::string& row : rows)
                if (row.ends_with("||"))
                    row.pop_back();
            return rows;
        };
        ASSERT_EQ(records(), c.moved);

        boxes.clear();
        answers = {1};  // "Ja", should the delete ask
        if (c.remove)
            key(0x5002E);  // Alt+Del
        else
            save(w);
        EXPECT_EQ(boxes.size(), 1u) << allBoxes();
        EXPECT_EQ(boxesSaying(c.happened), 1) << allBoxes();
        const char* const nothing =
            c.remove ? "Es wurde nichts gelöscht, auch kein anderer Satz."
                     : "Ihre Änderung wurde nicht gesichert, auch nicht in einen anderen Satz.";
        EXPECT_EQ(boxesSaying(nothing), 1) << allBoxes();
        EXPECT_EQ(records(), c.moved) << "nothing written";
        EXPECT_EQ(host::text::trimRight(w->sle("Name2")->text()), "Nord");
        EXPECT_EQ(w->GetChangeState(), c.remove ? 0 : 2);
        if (!c.remove) {
            EXPECT_EQ(host::text::trimRight(w->sle("Strasse")->text()), "Hauptstr");
        }

        boxes.clear();
        answers = {1};
        if (c.remove)
            key(0x5002E);
        else
            save(w);
        EXPECT_EQ(boxesSaying("Fehlercode"), 0) << allBoxes();
        EXPECT_EQ(records(), c.after);
        endCase(w);
        if (HasFailure())
            return;
    }
}

// Another program packs while the user reads the delete's question: the window showed OTTO, and
// the pack moves KRAUSE to its number between the question and the answer "Ja". The delete of
// OTTO goes into no other record: refused with the box of records moved under the indexes, nothing
// deleted; the window finds OTTO under its new number, and deleted again it is OTTO that goes. So
// for the supplier window's and the group window's own deletes (each asks its own question) and for
// the user window's, which asks the library's question.
TEST_F(MovedRecords, APackWhileTheDeletesQuestionIsOpenDeletesNoOtherRecord) {
    struct Case {
        const char* what;
        const char* table;
        const char* field;
        const char* entry;  // the window's entry of that field
        size_t width;
        std::function<std::shared_ptr<vorovoz::RecordWindow>()> open;
    } cases[] = {
        {"the supplier window", "LIEF.DBF", "LIEFNAME", "Liefname", 10,
         [&] { return openWindow<vorovoz::LIEF>("LIEFDLG"); }},
        {"the group window", "LIEFGRP1.DBF", "CODE", "Code", 4,
         [&] { return openWindow<vorovoz::LIEFGRP>("LIEFGRPDLG"); }},
        {"the user window", "USER.DBF", "NAME", "Name", 20,
         [&] { return openWindow<vorovoz::USER>("USERDLG"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> packed;
        for (const char* name :
             {"MEIER", "ALPHA", "BRAUN", "OTTO", "KRAUSE", "ENDE", "FISCH", "LANGE", "WOLF", "ENDX"})
            packed.push_back(std::string(name).substr(0, c.width));
        host::db::closeAll();
        std::filesystem::remove(dir + "/" + c.table);
        vorovoz::CHECKINDEX();
        for (const char* name : host::db::test::kPackedSuppliers)
            ASSERT_NO_FATAL_FAILURE(addRecord(c.table, {{c.field, Value(name)}}));
        std::shared_ptr<vorovoz::RecordWindow> w = c.open();
        ASSERT_TRUE(w);
        w->Goto(Value(5));
        host::test::settle();
        ASSERT_EQ(host::text::trimRight(w->sle(c.entry)->text()), "OTTO");

        // The question is answered "Ja" after the other program's pack; every other box with its
        // first button.
        const std::string question = host::cp850::fromUtf8("wirklich löschen");
        int packs = 0;
        host::setBoxAnswerer([&](const host::BoxRequest& box) {
            boxes.push_back(box.title + "|" + box.text);
            if (box.text.find(question) != std::string::npos && packs++ == 0)
                host::db::test::runProgram(
                    {"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/" + c.table});
            return 1;
        });
        boxes.clear();
        key(0x5002E);  // Alt+Del
        ASSERT_EQ(packs, 1) << allBoxes();
        EXPECT_EQ(boxesSaying("Es wurde nichts gelöscht, auch kein anderer Satz."), 1) << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/" + c.table, {c.field}), packed) << "nothing deleted";
        EXPECT_EQ(host::text::trimRight(w->sle(c.entry)->text()), "OTTO");

        boxes.clear();
        key(0x5002E);
        EXPECT_EQ(boxesSaying("Fehlercode"), 0) << allBoxes();
        std::vector<std::string> after = packed;
        after[3] = "*OTTO";
        EXPECT_EQ(xbase::records(dir + "/" + c.table, {c.field}), after);
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
        if (HasFailure())
            return;
    }
}

// Another program's pack that shortens the table (ZETA deleted, the file a record shorter) while the
// window shows WOLF, the last supplier: the save finds the table cut short at WOLF's number. The box
// tells another program's write, not a read error of the disk (whose advice, a backup put back,
// would lose the day's work); nothing is written, the window keeps the typed line, opens the table
// again and finds WOLF under its new number, and the next save lands there.
TEST_F(MovedRecords, AShorteningPackMetByASaveIsToldAsAnotherProgramsWriteNotAsADiskError) {
    std::shared_ptr<vorovoz::LIEF> w;
    ASSERT_NO_FATAL_FAILURE(windowOnOtto(w, 10, "WOLF"));
    type(w->sle("Name2"), "Werk");
    host::db::test::runProgram(
        {"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/LIEF.DBF", "shorter"});
    const std::vector<std::string> packed = {"MEIER|", "ALPHA|", "BRAUN|", "OTTO|", "KRAUSE|",
                                             "ENDE|",  "FISCH|", "LANGE|", "WOLF|"};
    ASSERT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}), packed);

    boxes.clear();
    save(w);
    EXPECT_EQ(boxes.size(), 1u) << allBoxes();
    EXPECT_EQ(boxesSaying("ein anderes Programm hat sie während der Arbeit ersetzt oder in sie geschrieben"), 1)
        << allBoxes();
    for (const char* never : {"Lesefehler", "Sicherung", "beschädigt"})
        EXPECT_EQ(boxesSaying(never), 0) << never << "\n" << allBoxes();
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}), packed) << "nothing written";
    EXPECT_EQ(shownName(w), "WOLF");
    EXPECT_EQ(host::text::trimRight(w->sle("Name2")->text()), "Werk");

    boxes.clear();
    save(w);
    EXPECT_EQ(boxesSaying("Fehlercode"), 0) << allBoxes();
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}),
              (std::vector<std::string>{"MEIER|", "ALPHA|", "BRAUN|", "OTTO|", "KRAUSE|", "ENDE|", "FISCH|",
                                        "LANGE|", "WOLF|Werk"}));
    endCase(w);
}

// Another station changes the supplier the window shows (its second name line) or deletes it: it is
// still the record at the window's number, and the delete the user asks for deletes it, with no box
// but the question, and no other record.
TEST_F(MovedRecords, ADeleteOfARecordAnotherStationChangedOrDeletedDeletesThatRecord) {
    struct Case {
        const char* what;
        bool deleted;
    } cases[] = {{"changed", false}, {"deleted", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<vorovoz::LIEF> w;
        ASSERT_NO_FATAL_FAILURE(windowOnOtto(w));
        int before = host::db::selected();
        ASSERT_NO_FATAL_FAILURE(openIndexed("LIEF.DBF"));
        int other = host::db::selected();
        host::db::WorkArea& station = host::db::area(other);
        ASSERT_TRUE(station.goTo(5) && station.lockRecord());
        ASSERT_TRUE(c.deleted ? station.deleteMark() : station.fieldPut("NAME2", Value("Anderswo")));
        ASSERT_TRUE(station.commit());
        host::db::close(other);
        host::db::select(before);

        boxes.clear();
        answers = {1};  // "Ja"
        key(0x5002E);   // Alt+Del
        EXPECT_EQ(boxes.size(), 1u) << allBoxes();
        EXPECT_EQ(boxesSaying("wirklich löschen"), 1) << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}),
                  (std::vector<std::string>{"MEIER|", "ALPHA|", "ZETA|", "BRAUN|",
                                            c.deleted ? "*OTTO|" : "*OTTO|Anderswo", "KRAUSE|", "ENDE|",
                                            "FISCH|", "LANGE|", "WOLF|"}));
        endCase(w);
        if (HasFailure())
            return;
    }
}

// An older LIEF1.NTX put back while every station was ended: the first station to open the table
// finds it, notes it to be built again and, holding the table's file lock, builds it. A supplier
// window opened meanwhile finds the note too; it waits for the lock, finds the index built when it
// gets it, and builds nothing: it opens without a box, and LIEF1.NTX is the file the first built.
TEST_F(MovedRecords, TwoStationsThatFindAnIndexNotedToBeBuiltAgainBuildItOnce) {
    ASSERT_NO_FATAL_FAILURE(addSuppliers());
    const std::string older = host::db::test::readFile(dir + "/LIEF1.NTX");
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("NEU")}});
    host::db::test::writeFile(dir + "/LIEF1.NTX", older);

    host::db::selectFree();
    ASSERT_TRUE(host::db::open("LIEF.DBF"));
    const int first = host::db::selected();
    host::db::WorkArea& station = host::db::area();
    EXPECT_FALSE(station.addIndex("LIEF1.NTX")) << "the older copy is refused";
    ASSERT_TRUE(std::filesystem::exists(dir + "/LIEF.DBF-stale")) << "and noted to be built again";
    ASSERT_TRUE(station.addIndexes({"LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"}));
    ASSERT_TRUE(station.lockFile());
    host::db::select(1);

    // The first station's build runs while the window waits for the lock.
    ino_t built = 0;
    int waits = 0;
    int listener = clock->addListener([&] {
        if (waits++ > 0)
            return;
        const vorovoz::IndexDefinition& index = *vorovoz::indexDefinition("LIEF1.NTX");
        EXPECT_TRUE(station.createIndex(index.file, index.tag, index.expression, vorovoz::indexKeyBlock(index, first)));
        station.unlockAll();
        built = inodeOf(dir + "/LIEF1.NTX");
    });
    boxes.clear();
    errors.clear();
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    clock->removeListener(listener);
    ASSERT_TRUE(w);
    EXPECT_GT(waits, 0) << "the window did not wait for the lock";
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(inodeOf(dir + "/LIEF1.NTX"), built) << "built a second time";
    EXPECT_FALSE(std::filesystem::exists(dir + "/LIEF.DBF-stale"));
    EXPECT_EQ(host::db::area(w->dbSelect()).keyCount(), 11u);
    host::db::close(first);
    w->EndDialog();
    host::test::settle();
    EXPECT_EQ(indexesAgreement(), kAllSound);
}

// Another program changes a key of the supplier the window shows in place (its first name line, which
// an index holds), without the indexes: no record moves. The save there is refused with one box that
// tells what the station can tell, and never that records were moved: met at this station, that the
// indexes no longer file the records as the table holds them (built again at the window's open);
// after another station built them again, that they were built again since the read. Nothing lands
// in the supplier: done again, the save meets the record changed, which it never writes over; after
// an undo the window shows it, and the save lands.
TEST_F(MovedRecords, ASaveAfterAnotherProgramChangedTheRecordsKeyIsNeverToldAsRecordsMoved) {
    const char* const kOttosNameLineChanged =
        "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
        "$t->update_record_hash(4, 'NAME1' => 'Firma OTTO Neu') or die $t->errstr; $t->close;";
    struct Case {
        const char* what;
        bool builtElsewhere;
        const char* happened;
    } cases[] = {
        {"met at this station", false, "geändert, ohne ihre Indexdateien nachzuführen"},
        {"after another station's build", true,
         "wurden die Indexdateien der Tabelle neu aufgebaut, weil sie nicht mehr zu ihr passten"},
    };
    const std::vector<std::string> before = {
        "MEIER|Firma MEIER|",   "ALPHA|Firma ALPHA|",   "ZETA|Firma ZETA|", "BRAUN|Firma BRAUN|",
        "OTTO|Firma OTTO Neu|", "KRAUSE|Firma KRAUSE|", "ENDE|Firma ENDE|", "FISCH|Firma FISCH|",
        "LANGE|Firma LANGE|",   "WOLF|Firma WOLF|"};
    std::vector<std::string> saved = before;
    saved[4] = "OTTO|Firma OTTO Neu|Werk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<vorovoz::LIEF> w;
        ASSERT_NO_FATAL_FAILURE(windowOnOtto(w));
        type(w->sle("Name2"), "Werk");
        ASSERT_EQ(w->GetChangeState(), 2);
        host::db::test::runProgram({"perl", "-e", kOttosNameLineChanged, dir + "/LIEF.DBF"});
        ASSERT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME1", "NAME2"}), before);
        if (c.builtElsewhere) {
            ASSERT_NO_FATAL_FAILURE(anotherStationBuildsTheIndexes());
        }

        boxes.clear();
        save(w);
        EXPECT_EQ(boxes.size(), 1u) << allBoxes();
        for (const char* says :
             {c.happened, "Ihre Änderung wurde nicht gesichert, auch nicht in einen anderen Satz.",
              "Fehlercode: 43", "sichern Sie noch einmal."})
            EXPECT_EQ(boxesSaying(says), 1) << says << "\n" << allBoxes();
        for (const char* untrue : {"hat ein anderes Programm Sätze der Tabelle verschoben",
                                   "stehen nicht mehr unter den Nummern", "dieselben Schlüssel"})
            EXPECT_EQ(boxesSaying(untrue), 0) << untrue << "\n" << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME1", "NAME2"}), before)
            << "nothing written";
        EXPECT_EQ(host::text::trimRight(w->sle("Name2")->text()), "Werk");

        // Done again, the save meets the record another program changed: it keeps that change, and
        // after an undo the window shows it, and the save lands.
        boxes.clear();
        save(w);
        EXPECT_EQ(boxesSaying("Fehlercode"), 0) << allBoxes();
        EXPECT_EQ(boxesSaying("steht nicht mehr so in LIEF.DBF"), 1) << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME1", "NAME2"}), before)
            << "nothing written";
        w->UndoAll();
        host::test::settle();
        EXPECT_EQ(host::text::trimRight(w->sle("Name1")->text()), "Firma OTTO Neu");
        type(w->sle("Name2"), "Werk");
        boxes.clear();
        save(w);
        EXPECT_EQ(boxes.size(), 0u) << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME1", "NAME2"}), saved);
        endCase(w);
        if (HasFailure())
            return;
    }
}

}  // namespace
