// A record edited while another program puts a shorter table in place of the window's (an older
// copy written back, a pack): the save meets the replaced file, and the window opens its table
// again. It goes on with the record it read wherever the new table holds it, and never takes the
// edits for a new record: where the table holds the record no more, every save is refused with a
// box that says why, the edits stay in the window, and nothing is appended. A table with more
// records put in place, before the window opens or while it is open, is shown with every record:
// the indexes, which lack the records added, are built again when the window opens the table. What
// the tables hold afterwards is read back by Perl's XBase.

#include <filesystem>
#include <functional>

#include "program/masterdata/group_window.h"
#include "program/masterdata/supplier_window.h"
#include "program/masterdata/user_window.h"
#include "program/requests/offer_window.h"
#include "program/requests/request_window.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/program/masterdata/lock_holder.h"
#include "tests/program/requests/file_errors_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using host::Value;
namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, Value>>;

class ReplacedTableEdits : public requests_test::GoingOnAfterFileErrors {
public:
    template <class W>
    std::shared_ptr<vorovoz::RecordWindow> windowInFront() {
        return frontWindow<W>();
    }

protected:
    // Another program puts these bytes in place of the table: written beside it, renamed over it.
    void putInPlace(const std::string& table, const std::string& bytes) {
        fs::create_directories(dir + "/tool");
        host::db::test::writeFile(dir + "/tool/" + table, bytes);
        ASSERT_EQ(std::rename((dir + "/tool/" + table).c_str(), (dir + "/" + table).c_str()), 0);
    }
};

// The table of each record window: three records, the last one edited in a field of its own; the
// copy put in place holds the first two. The offers name the supplier the suppliers' case leaves.
struct WindowCase {
    const char* opener;
    const char* table;
    std::function<std::shared_ptr<vorovoz::RecordWindow>(ReplacedTableEdits&)> frontWindow;
    std::vector<Fields> rows;
    const char* edited;                 // the control typed into
    std::vector<std::string> readBack;  // the fields XBase reads back
    std::vector<std::string> before;    // what it reads of the two records left
    const char* keyControl;             // shows the record's key
    const char* lastKey;                // of the record the undo shows: the last one the table holds
};

template <class W>
std::function<std::shared_ptr<vorovoz::RecordWindow>(ReplacedTableEdits&)> front() {
    return [](ReplacedTableEdits& t) { return t.windowInFront<W>(); };
}

Fields request(const char* number, const char* material) {
    return {{"ANFRNR", Value(number)},
            {"MATNR", Value(material)},
            {"MENGE_VGL", Value(100)},
            {"DATUM", host::makeDate(2024, 2, 1)},
            {"TERMIN", host::makeDate(2024, 3, 1)}};
}

Fields offer(const char* request, const char* material) {
    return {{"ANFRNR", Value(request)},
            {"MATNR", Value(material)},
            {"LIEFNAME", Value("L0001")},
            {"MENGE_VGL", Value(10)},
            {"DATUM", host::makeDate(2024, 2, 1)}};
}

TEST_F(ReplacedTableEdits, AnEditedRecordTheShorterTableLacksIsNeverAppended) {
    const WindowCase cases[] = {
        {"USERDLG",
         "USER.DBF",
         front<vorovoz::USER>(),
         {{{"NAME", Value("Alt")}}, {{"NAME", Value("Berg")}}, {{"NAME", Value("Conrad")}}},
         "Telefon",
         {"NAME", "TELEFON"},
         {"Alt|", "Berg|"},
         "Name",
         "Berg"},
        {"LIEFDLG",
         "LIEF.DBF",
         front<vorovoz::LIEF>(),
         {{{"LIEFNAME", Value("L0001")}}, {{"LIEFNAME", Value("L0002")}}, {{"LIEFNAME", Value("L0003")}}},
         "Name1",
         {"LIEFNAME", "NAME1"},
         {"L0001|", "L0002|"},
         "Liefname",
         "L0002"},
        {"LIEFGRPDLG",
         "LIEFGRP1.DBF",
         front<vorovoz::LIEFGRP>(),
         {{{"CODE", Value("G1")}}, {{"CODE", Value("G2")}}, {{"CODE", Value("G3")}}},
         "Ben1",
         {"CODE", "BEN1"},
         {"G1|", "G2|"},
         "Code",
         "G2"},
        {"VOROVOZDLG",
         "VOROVOZ.DBF",
         front<vorovoz::VOROVOZ>(),
         {request("000001", "M1"), request("000002", "M2"), request("000003", "M3")},
         "Projekt",
         {"ANFRNR", "PROJEKT"},
         {"000001|", "000002|"},
         "Anfrnr",
         "000002"},
        {"ANGEBOTDLG",
         "ANGEBOT.DBF",
         front<vorovoz::ANGEBOT>(),
         {offer("000001", "M1"), offer("000002", "M2"), offer("000003", "M3")},
         "Bem",
         {"MATNR", "BEM"},
         {"M1|", "M2|"},
         "Matnr",
         "M2"},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.opener);
        const std::string table = c.table;
        addRecord(table, c.rows[0]);
        addRecord(table, c.rows[1]);
        const std::string older = host::db::test::readFile(dir + "/" + table);
        addRecord(table, c.rows[2]);

        vorovoz::runAction(c.opener);
        host::test::settle();
        auto w = c.frontWindow(*this);
        ASSERT_TRUE(w);
        w->GoBottom();
        host::test::settle();
        type(w->sle(c.edited), "Neu");
        ASSERT_EQ(w->GetChangeState(), 2);

        ASSERT_NO_FATAL_FAILURE(putInPlace(table, older));
        save(w);
        EXPECT_EQ(boxesSaying("bitte sichern Sie noch einmal"), 1) << allBoxes();
        EXPECT_FALSE(w->refusesWrites());
        // However often it is saved, the edit goes nowhere.
        for (int again = 0; again < 2; ++again) {
            save(w);
            EXPECT_EQ(boxesSaying("steht nicht mehr so in " + table), 1) << allBoxes();
            EXPECT_EQ(w->GetChangeState(), 2);
            EXPECT_EQ(host::text::trimRight(w->sle(c.edited)->text()), "Neu");
        }
        EXPECT_EQ(xbase::records(dir + "/" + table, c.readBack), c.before);

        // The undo shows the table as it is now, and a save works again.
        host::input::click(w->button("PBCancel"), {5, 5});
        host::test::settle();
        EXPECT_EQ(w->GetChangeState(), 0);
        EXPECT_EQ(host::text::trimRight(w->sle(c.keyControl)->text()), c.lastKey);
        type(w->sle(c.edited), "Neu");
        save(w);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(w->GetChangeState(), 0);
        std::vector<std::string> after = c.before;
        after.back() += "Neu";
        EXPECT_EQ(xbase::records(dir + "/" + table, c.readBack), after);
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
    }
}

// Another program packs the suppliers while the last of them is edited: the record moves up by the
// one deleted before it, and another record may come to lie at its number. The window finds the
// record it read by its key, and the save after the box writes the edit into it, beside nothing else.
TEST_F(ReplacedTableEdits, AnEditedRecordAPackMovedIsFoundByItsKeyAndSaved) {
    const std::vector<std::string> kFields = {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30",
                                              "LKZ C 3",       "PLZ C 5",    "ORT C 20"};
    struct Case {
        const char* what;
        std::vector<const char*> names;  // the table's suppliers; "B" is deleted before the edit
        std::vector<std::string> packed;
    } cases[] = {
        {"moved up to the end", {"A", "B", "C"}, {"A|", "C|Neu"}},
        {"another one at its number", {"A", "B", "C", "D"}, {"A|", "C|Neu", "D|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::db::closeAll();
        fs::remove(dir + "/LIEF.DBF");
        vorovoz::CHECKINDEX();
        std::vector<std::vector<std::string>> kept;
        for (const char* name : c.names) {
            addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)}});
            if (std::string(name) != "B")
                kept.push_back({name, "", "", "", "", "", ""});
        }
        auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
        ASSERT_TRUE(w);
        w->Skip();
        host::test::settle();
        ASSERT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "B");
        answers = {1};  // "Ja"
        key(0x5002E);   // Alt+Del: B goes
        ASSERT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "C");
        type(w->sle("Name1"), "Neu");
        ASSERT_EQ(w->GetChangeState(), 2);

        ASSERT_NO_FATAL_FAILURE(xbase::writeTable(dir + "/tool.dbf", kFields, kept));
        ASSERT_NO_FATAL_FAILURE(putInPlace("LIEF.DBF", host::db::test::readFile(dir + "/tool.dbf")));
        save(w);
        EXPECT_EQ(boxesSaying("bitte sichern Sie noch einmal"), 1) << allBoxes();
        EXPECT_EQ(w->GetChangeState(), 2);
        save(w);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(w->GetChangeState(), 0);
        EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "C");
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME1"}), c.packed);
        EXPECT_EQ(xbase::indexAgreement(dir + "/LIEF.DBF", dir + "/LIEF1.NTX", {"LIEFNAME"}), "sound");
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
    }
}

// Another program puts a table in place in which another record lies at the number of the one
// edited, with its key and the same in every field but one, and the record read after it: the
// window takes the other record for the one read in no field, the last one included, and the save
// after the box writes the edit into the record read.
TEST_F(ReplacedTableEdits, ARecordAtItsNumberThatDiffersInOneFieldAloneIsNotTakenForIt) {
    const std::vector<std::string> kFields = {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30",
                                              "LKZ C 3",       "PLZ C 5",    "ORT C 20"};
    const std::vector<std::string> names = {"LIEFNAME", "NAME1", "NAME2", "STRASSE", "LKZ", "PLZ", "ORT"};
    const std::vector<std::string> read = {"B", "Firma B", "", "Weg 1", "D", "12345", "Bonn"};
    const std::vector<std::string> other = {"B", "Firma X", "Zweig", "Weg 2", "A", "99999", "Berg"};
    const std::vector<std::string> blank = {"A", "", "", "", "", "", ""};
    auto line = [](const std::vector<std::string>& fields) {
        std::string out;
        for (const std::string& f : fields)
            out += (out.empty() ? "" : "|") + f;
        return out;
    };
    // The short name is the key by which the record is looked for: every other field in turn.
    for (std::size_t differing = 1; differing < names.size(); ++differing) {
        SCOPED_TRACE(names[differing]);
        host::db::closeAll();
        fs::remove(dir + "/LIEF.DBF");
        vorovoz::CHECKINDEX();
        for (const std::vector<std::string>* values : {&blank, &read, &other}) {
            Fields fields;
            for (std::size_t i = 0; i < names.size(); ++i)
                fields.push_back(
                    {names[i], Value(values == &other && i == 0 ? std::string("C") : (*values)[i])});
            addRecord("LIEF.DBF", fields);
        }
        auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
        ASSERT_TRUE(w);
        w->Skip();
        host::test::settle();
        ASSERT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "B");
        type(w->sle("Name2"), "Neu");
        ASSERT_EQ(w->GetChangeState(), 2);

        std::vector<std::string> atItsNumber = read;
        atItsNumber[differing] = other[differing];
        ASSERT_NO_FATAL_FAILURE(xbase::writeTable(dir + "/tool.dbf", kFields, {blank, atItsNumber, read}));
        ASSERT_NO_FATAL_FAILURE(putInPlace("LIEF.DBF", host::db::test::readFile(dir + "/tool.dbf")));
        save(w);
        EXPECT_EQ(boxesSaying("bitte sichern Sie noch einmal"), 1) << allBoxes();
        save(w);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(w->GetChangeState(), 0);
        std::vector<std::string> edited = read;
        edited[2] = "Neu";
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", names),
                  (std::vector<std::string>{line(blank), line(atItsNumber), line(edited)}));
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
    }
}

// The suppliers A, B and C as this program stored them, and the table another program writes with
// two more, D and E, the first three as they were.
class MoreRecordsPutInPlace : public ReplacedTableEdits {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C"})
            ASSERT_NO_FATAL_FAILURE(addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)},
                                                           {"NAME1", Value(std::string("Firma ") + name)},
                                                           {"PLZ", Value("1000" + std::string(name))}}));
    }

    void putFiveInPlace() {
        std::vector<std::vector<std::string>> rows;
        for (const char* name : {"A", "B", "C", "D", "E"})
            rows.push_back({name, std::string("Firma ") + name, "", "", "", "1000" + std::string(name), ""});
        ASSERT_NO_FATAL_FAILURE(xbase::writeTable(dir + "/tool.dbf", kSupplierFields, rows));
        ASSERT_NO_FATAL_FAILURE(putInPlace("LIEF.DBF", host::db::test::readFile(dir + "/tool.dbf")));
    }

    // Every index of the suppliers, compared key by key with the table by XBase.
    std::string indexesAgreement() {
        const std::pair<const char*, std::vector<std::string>> indexes[] = {
            {"LIEF1.NTX", {"LIEFNAME"}},
            {"LIEF2.NTX", {"NAME1"}},
            {"LIEF3.NTX", {"PLZ", "LIEFNAME"}},
            {"LIEF4.NTX", {"ORT", "LIEFNAME"}}};
        std::string out;
        for (const auto& [index, fields] : indexes)
            out += std::string(out.empty() ? "" : " ") + index + ":" +
                   xbase::indexAgreement(dir + "/LIEF.DBF", dir + "/" + index, fields);
        return out;
    }

    static constexpr const char* kAllSound = "LIEF1.NTX:sound LIEF2.NTX:sound LIEF3.NTX:sound LIEF4.NTX:sound";
    const std::vector<std::string> kSupplierFields = {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30",
                                                      "LKZ C 3",       "PLZ C 5",    "ORT C 20"};
};

// The window shows the last supplier at its end, the one before it a step back, and finds a new one
// by its key; its save of an edit goes into the record read; every index holds every record.
TEST_F(MoreRecordsPutInPlace, TheWindowShowsAndFindsEveryRecordWhetherItWasOpenOrNot) {
    const struct {
        const char* what;
        bool editedMeanwhile;
    } cases[] = {{"put in place before the window opens", false}, {"renamed over while C is edited", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.editedMeanwhile) {
            host::db::closeAll();
            fs::remove(dir + "/LIEF.DBF");
            vorovoz::CHECKINDEX();
            SetUp();
        }
        std::shared_ptr<vorovoz::LIEF> w;
        if (c.editedMeanwhile) {
            w = openWindow<vorovoz::LIEF>("LIEFDLG");
            ASSERT_TRUE(w);
            w->GoBottom();
            host::test::settle();
            ASSERT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "C");
            type(w->sle("Name2"), "Neu");
            ASSERT_EQ(w->GetChangeState(), 2);
            ASSERT_NO_FATAL_FAILURE(putFiveInPlace());
            save(w);
            EXPECT_EQ(boxesSaying("bitte sichern Sie noch einmal"), 1) << allBoxes();
            save(w);
            EXPECT_EQ(w->GetChangeState(), 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(putFiveInPlace());
            boxes.clear();
            w = openWindow<vorovoz::LIEF>("LIEFDLG");
            ASSERT_TRUE(w);
        }
        EXPECT_EQ(boxes, std::vector<std::string>{});
        w->GoBottom();
        host::test::settle();
        EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "E");
        w->Skip(-1);
        host::test::settle();
        EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "D");
        host::db::WorkArea& area = host::db::area(w->dbSelect());
        EXPECT_TRUE(area.seek(Value("D")));
        EXPECT_EQ(area.recno(), 4u);
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}),
                  (std::vector<std::string>{"A|", "B|", c.editedMeanwhile ? "C|Neu" : "C|", "D|", "E|"}));
        EXPECT_EQ(indexesAgreement(), kAllSound);
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
    }
}

// Another window of the program opens the table after it was put in place, while a supplier window
// that read the old one has an edit: the group window's list of suppliers builds the indexes again
// and holds every supplier, and the supplier window's save, told to be made again, goes into the
// record it read and leaves it showing the new table.
TEST_F(MoreRecordsPutInPlace, AnotherWindowBuildsTheIndexesBesideAWindowWithAnEdit) {
    auto suppliers = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(suppliers);
    suppliers->GoBottom();
    host::test::settle();
    type(suppliers->sle("Name2"), "Neu");
    ASSERT_EQ(suppliers->GetChangeState(), 2);
    ASSERT_NO_FATAL_FAILURE(putFiveInPlace());

    boxes.clear();
    auto groups = openWindow<vorovoz::LIEFGRP>("LIEFGRPDLG");
    ASSERT_TRUE(groups);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(host::db::area(groups->nLI()).keyCount(), 5u);
    EXPECT_EQ(indexesAgreement(), kAllSound);
    groups->EndDialog();
    host::test::settle();

    save(suppliers);
    EXPECT_EQ(boxesSaying("bitte sichern Sie noch einmal"), 1) << allBoxes();
    save(suppliers);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(suppliers->GetChangeState(), 0);
    suppliers->GoBottom();
    host::test::settle();
    EXPECT_EQ(host::text::trimRight(suppliers->sle("Liefname")->text()), "E");
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME2"}),
              (std::vector<std::string>{"A|", "B|", "C|Neu", "D|", "E|"}));
    EXPECT_EQ(indexesAgreement(), kAllSound);
    EXPECT_TRUE(ends.empty());
    suppliers->EndDialog();
    host::test::settle();
}

// Beside another station's record lock the indexes cannot be built: the window does not open on
// indexes that lack records, and says why and when it can; once the lock is gone it opens with them
// built.
TEST_F(MoreRecordsPutInPlace, BesideAnotherStationsLockTheWindowWaitsForTheBuild) {
    ASSERT_NO_FATAL_FAILURE(putFiveInPlace());
    {
        LockHolder station(dir + "/LIEF.DBF", 1);
        boxes.clear();
        vorovoz::runAction("LIEFDLG");
        host::test::settle();
        EXPECT_FALSE(frontWindow<vorovoz::LIEF>());
        EXPECT_EQ(boxesSaying("Die Indexdatei LIEF1.NTX kann nicht geöffnet werden: sie passt nicht zu LIEF.DBF."
                              ";Sie wird neu aufgebaut, sobald ein Fenster von LIEF.DBF geöffnet wird"),
                  1)
            << allBoxes();
    }
    boxes.clear();
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    w->GoBottom();
    host::test::settle();
    EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "E");
    EXPECT_EQ(indexesAgreement(), kAllSound);
    EXPECT_TRUE(ends.empty());
    w->EndDialog();
    host::test::settle();
}

}  // namespace
