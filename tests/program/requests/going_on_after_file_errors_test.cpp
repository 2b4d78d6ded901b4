// The program goes on after an error of a file only from a sound state: a window that met a file
// another program replaced or wrote, or a damaged index, opens again the files it met it in, or takes
// no more writes when it cannot; a walk over a damaged index ends at the damage with one box; a
// delete done before the error is told as done; a key another program appended without its index
// entry is not taken a second time. The program's own error handler shows the boxes, as at a desk.

#include <filesystem>

#include "library/controls/vkCheckBox.h"
#include "library/controls/vkListBox.h"
#include "platform/db/table_state.h"
#include "platform/sys/program_run.h"
#include "program/masterdata/group_window.h"
#include "program/masterdata/search_dialog.h"
#include "program/masterdata/supplier_window.h"
#include "program/masterdata/user_window.h"
#include "program/requests/offer_window.h"
#include "program/requests/request_window.h"
#include "tests/platform/db/damaged_leaf.h"
#include "tests/program/masterdata/lock_holder.h"
#include "tests/program/requests/file_errors_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using host::Value;
namespace fs = std::filesystem;
using requests_test::GoingOnAfterFileErrors;

// Clerks enough for USER1.NTX to have leaves between its two outer paths (which the open checks),
// and one of those leaves damaged: its key count beyond what a page holds.
class DamagedWalk : public GoingOnAfterFileErrors {
protected:
    static constexpr int kClerks = 200;

    DamagedWalk() {
        host::db::selectFree();
        int number = host::db::selected();
        EXPECT_TRUE(host::db::open("USER.DBF"));
        EXPECT_TRUE(host::db::area().addIndex("USER1.NTX"));
        for (int i = 0; i < kClerks; ++i) {
            EXPECT_TRUE(host::db::area().appendBlank());
            char name[16];
            std::snprintf(name, sizeof name, "Clerk%03d", i);
            EXPECT_TRUE(host::db::area().fieldPut("NAME", Value(name)));
        }
        host::db::area().commit();
        host::db::close(number);
        damageMiddleLeaf(dir + "/USER1.NTX");
    }

    // So that a walk that never ends fails the test instead of hanging it: the twentieth box takes
    // the table the walk is in away from under it.
    void endAWalkThatDoesNotEnd() {
        host::setBoxAnswerer([this](const host::BoxRequest& box) {
            boxes.push_back(box.title + "|" + box.text);
            if (boxes.size() == 20)
                for (int area = 1; area < 30; ++area)
                    if (host::db::alias(area).starts_with("USER"))
                        host::db::close(area);
            return 1;
        });
    }
};

// The request window reads its clerks when it opens, over the damaged leaf: the walk ends there with
// one box, and the window opens with the clerks read before it.
TEST_F(DamagedWalk, TheRequestWindowOpensAfterOneBoxWithTheClerksBeforeTheDamage) {
    endAWalkThatDoesNotEnd();
    vorovoz::runAction("VOROVOZDLG");
    host::test::settle();
    EXPECT_EQ(boxes.size(), 1u) << allBoxes();
    EXPECT_EQ(boxesSaying("USER1.NTX"), 1) << allBoxes();
    auto w = frontWindow<vorovoz::VOROVOZ>();
    ASSERT_TRUE(w);
    int clerks = w->combo("cbName")->list()->numItems();
    EXPECT_GT(clerks, 0);
    EXPECT_LT(clerks, kClerks);
    EXPECT_EQ(host::text::trimRight(w->combo("cbName")->GetItem(1)), "Clerk000");
    EXPECT_TRUE(ends.empty());
}

// The full-text search of the user window walks the users in the order of USER1.NTX: it ends at the
// damaged leaf with one box, and lists what it found before it.
TEST_F(DamagedWalk, AFullTextSearchEndsAtTheDamageWithOneBox) {
    auto w = openWindow<vorovoz::USER>("USERDLG");
    ASSERT_TRUE(w);
    endAWalkThatDoesNotEnd();
    boxes.clear();
    std::vector<std::string> found;
    withDialogSteps<vorovoz::SUCHEN>(
        {
            [&](vorovoz::SUCHEN& d) {
                std::dynamic_pointer_cast<vkCheckBox>(d.control("volltext"))->selection(true);
                d.sle("sleSeek")->SetData(Value("Clerk"));
                host::SetAppFocus(d.sle("sleSeek"));
                host::input::key(13);
            },
            [&](vorovoz::SUCHEN& d) {
                for (const auto& row : d.found())
                    found.push_back(row.first);
                host::input::click(d.button("PBCancel"), {5, 5});
            },
        },
        [&] { key(0x50026); });  // Alt+Up
    EXPECT_EQ(boxes.size(), 1u) << allBoxes();
    EXPECT_EQ(boxesSaying("USER1.NTX"), 1) << allBoxes();
    EXPECT_GT(found.size(), 0u);
    EXPECT_LT(found.size(), std::size_t(kClerks));
    EXPECT_TRUE(ends.empty());
}

// Suppliers enough for LIEF1.NTX to have leaves between its two outer paths, and the leaf a seek
// of L0460 reaches damaged.
class DamagedSupplierIndex : public GoingOnAfterFileErrors {
protected:
    static constexpr int kSuppliers = 600;

    // The damage is the disk's, under a record of the table's files that still fits the index (a
    // flipped bit moves no change time): found by what reads the damaged page, never by a comparison
    // at an open.
    DamagedSupplierIndex() {
        host::test::takeIndexesAsKnownToFit(true);
        openIndexed("LIEF.DBF");
        int number = host::db::selected();
        for (int i = 1; i <= kSuppliers; ++i) {
            EXPECT_TRUE(host::db::area().appendBlank());
            EXPECT_TRUE(host::db::area().fieldPut("LIEFNAME", Value(supplier(i))));
        }
        host::db::area().commit();
        host::db::close(number);
        damageLeafSoughtFor(dir + "/LIEF1.NTX", supplier(460));
    }
    ~DamagedSupplierIndex() override { host::test::takeIndexesAsKnownToFit(false); }
    static std::string supplier(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%04d", i);
        return name;
    }
};

// A search, tried again in the open dialog as the box asks, by the supplier window's own search and
// by the offer window's supplier lookup. The index search over the damaged leaf ends there, and its
// box says that the list shows only what was found before; the search tried again finds every
// supplier (the window opened the index again, built anew, in between). Another program then
// writes the index in place: that search tells it in a box of its own, the next finds every
// supplier again, and the row taken is the one the window shows.
TEST_F(DamagedSupplierIndex, ASearchThatMeetsAnErrorSaysSoEachTimeAndTheNextFindsAll) {
    addRecord("ANGEBOT.DBF",
              {{"MATNR", Value("M1")}, {"LIEFNAME", Value("L0001")}, {"MENGE_VGL", Value(10)}});
    struct Caller {
        const char* what;
        std::function<std::shared_ptr<vorovoz::RecordWindow>()> open;
        std::function<void(vorovoz::RecordWindow&)> search;
    } callers[] = {
        {"the supplier window's search", [this] { return openWindow<vorovoz::LIEF>("LIEFDLG"); },
         [](vorovoz::RecordWindow&) { key(0x50026); }},  // Alt+Up
        {"the offer window's supplier lookup", [this] { return openWindow<vorovoz::ANGEBOT>("ANGEBOTDLG"); },
         [](vorovoz::RecordWindow& w) {
             host::input::click(w.button("pbLiefname"), {5, 5});
             host::test::settle();
         }},
    };
    for (const Caller& c : callers) {
        SCOPED_TRACE(c.what);
        if (c.what != callers[0].what)
            damageLeafSoughtFor(dir + "/LIEF1.NTX", supplier(460));
        auto w = c.open();
        ASSERT_TRUE(w);
        boxes.clear();
        // What each search shows: the boxes so far, the rows listed and the last row's short name.
        struct Search {
            std::size_t boxes;
            int rows;
            std::string last;
        };
        std::vector<Search> searches;
        auto shown = [&](vorovoz::SUCHEN& d) {
            auto list = std::dynamic_pointer_cast<vkListBox>(d.control("ListBox"));
            int rows = list->numItems();
            searches.push_back({boxes.size(), rows, rows ? list->GetItem(Value(rows)).substr(0, 5) : ""});
        };
        auto searchAgain = [&](vorovoz::SUCHEN& d) {
            host::SetAppFocus(d.sle("sleSeek"));
            host::input::key(13);
        };
        withDialogSteps<vorovoz::SUCHEN>(
            {
                [&](vorovoz::SUCHEN& d) {
                    d.sle("sleSeek")->SetData(Value("L0"));
                    searchAgain(d);
                },
                [&](vorovoz::SUCHEN& d) { shown(d), searchAgain(d); },
                [&](vorovoz::SUCHEN& d) {
                    shown(d);
                    EXPECT_NO_FATAL_FAILURE(rewriteFirstIndexInPlace(dir, "LIEF"));
                    searchAgain(d);
                },
                [&](vorovoz::SUCHEN& d) { shown(d), searchAgain(d); },
                [&](vorovoz::SUCHEN& d) {
                    shown(d);
                    auto list = std::dynamic_pointer_cast<vkListBox>(d.control("ListBox"));
                    if (list->numItems() != kSuppliers)
                        return host::input::click(d.button("PBCancel"), {5, 5});
                    list->SetData(list->GetItem(Value(list->numItems())));
                    host::input::click(d.button("PBOK"), {5, 5});
                },
            },
            [&] { c.search(*w); });
        ASSERT_EQ(searches.size(), 4u) << allBoxes();
        // Cut short at the damage, with a box that says so.
        EXPECT_EQ(searches[0].boxes, 1u) << allBoxes();
        EXPECT_GT(searches[0].rows, 0);
        EXPECT_LT(searches[0].last, supplier(460));
        EXPECT_EQ(boxesSaying("LIEF1.NTX"), 2) << allBoxes();
        EXPECT_EQ(boxesSaying("Die Suche wurde abgebrochen: die Liste zeigt nur, was vor dem Fehler gefunden "
                              "wurde"),
                  2)
            << allBoxes();
        // Tried again: every supplier, no box.
        EXPECT_EQ(searches[1].boxes, 1u) << allBoxes();
        EXPECT_EQ(searches[1].rows, kSuppliers);
        // Another program's write: a box of its own, and nothing said to be missing.
        EXPECT_EQ(searches[2].boxes, 2u) << allBoxes();
        EXPECT_EQ(boxesSaying("ersetzt oder in sie geschrieben"), 1) << allBoxes();
        EXPECT_EQ(boxesSaying("nicht gefunden"), 0) << allBoxes();
        EXPECT_EQ(searches[3].boxes, 2u) << allBoxes();
        EXPECT_EQ(searches[3].rows, kSuppliers);
        EXPECT_EQ(searches[3].last, supplier(kSuppliers));
        EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), supplier(kSuppliers));
        EXPECT_FALSE(w->refusesWrites());
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
    }
}

// A save meets a table another program renamed over the name, and the file now at the name cannot
// be opened (it has a second name). The window keeps the table it had and takes no more writes:
// another window opened meanwhile takes an area of its own, and the first window's next save is
// refused with a box that says to close it and open it again, writing nothing anywhere.
TEST_F(GoingOnAfterFileErrors, AWindowThatCannotOpenItsTableAgainWritesNowhere) {
    addRecord("USER.DBF", {{"NAME", Value("Huber")}});
    addRecord("USER.DBF", {{"NAME", Value("Maier")}});
    addRecord("VOROVOZ.DBF", {{"ANFRNR", Value("000001")},
                              {"NAME", Value("Huber")},
                              {"MATNR", Value("ALT")},
                              {"MENGE_VGL", Value(100)},
                              {"DATUM", host::makeDate(2024, 2, 1)},
                              {"TERMIN", host::makeDate(2024, 3, 1)}});
    auto request = openWindow<vorovoz::VOROVOZ>("VOROVOZDLG");
    ASSERT_TRUE(request);
    type(request->sle("Matnr"), "NEU");
    ASSERT_EQ(request->GetChangeState(), 2);
    const std::string typed = request->sle("Matnr")->text();

    ASSERT_NO_FATAL_FAILURE(renameATwiceNamedCopyOver("VOROVOZ.DBF"));
    save(request);
    EXPECT_GE(boxesSaying("ersetzt oder in sie geschrieben"), 1) << allBoxes();
    EXPECT_EQ(boxesSaying("Dieses Fenster sichert nichts mehr"), 1) << allBoxes();
    // Why the table cannot be opened again is told in the program's words, not in the library's
    // English box of a table open.
    EXPECT_EQ(boxesSaying("Fehler|Die Datei wird nicht beschrieben: sie hat mehrere Namen"), 1) << allBoxes();
    EXPECT_EQ(boxesSaying("Error|"), 0) << allBoxes();
    EXPECT_EQ(request->GetChangeState(), 2);
    EXPECT_EQ(request->sle("Matnr")->text(), typed);
    EXPECT_TRUE(request->refusesWrites());
    EXPECT_EQ(tableOf(*request), "VOROVOZ.DBF");

    auto users = openWindow<vorovoz::USER>("USERDLG");
    ASSERT_TRUE(users);
    EXPECT_NE(users->dbSelect(), request->dbSelect());
    EXPECT_EQ(tableOf(*request), "VOROVOZ.DBF");

    // Every write of the window is refused; moving and reading are not.
    save(request);
    EXPECT_EQ(boxesSaying("Dieses Fenster sichert nichts mehr"), 1) << allBoxes();
    EXPECT_EQ(boxesSaying("schließen Sie das Fenster und öffnen es wieder"), 1) << allBoxes();
    EXPECT_EQ(request->sle("Matnr")->text(), typed);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(xbase::records(dir + "/USER.DBF", {"NAME"}), (std::vector<std::string>{"Huber", "Maier"}));
    EXPECT_EQ(xbase::records(dir + "/VOROVOZ.DBF", {"ANFRNR", "MATNR", "NAME"}),
              (std::vector<std::string>{"000001|ALT|Huber"}));
}

// A save meets a damaged key index, and the index cannot be built again while another station
// holds a lock of the table: the window takes no write until it is closed and opened again, so no
// second supplier is stored under a short name taken. Opened again once the lock is gone, the window
// builds the index and refuses the taken name.
TEST_F(GoingOnAfterFileErrors, AnIndexThatCannotBeAddedAgainKeepsTheWindowFromWriting) {
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("ALT")}, {"NAME1", Value("Alt GmbH")}});
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("MAIER")}, {"NAME1", Value("Maier KG")}});
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    key(0x5002D);  // Alt+Ins: a new supplier
    type(w->sle("Liefname"), "NEU");
    type(w->sle("Name1"), "Neu AG");
    ASSERT_EQ(w->GetChangeState(), 4);

    fs::resize_file(dir + "/LIEF1.NTX", 0);
    {
        LockHolder station(dir + "/LIEF.DBF", 1);
        save(w);
    }
    EXPECT_GE(boxesSaying("LIEF1.NTX"), 1) << allBoxes();
    EXPECT_EQ(boxesSaying("Dieses Fenster sichert nichts mehr"), 1) << allBoxes();
    EXPECT_TRUE(w->refusesWrites());

    // The lock is gone: still no write, and no second MAIER.
    w->sle("Liefname")->SetData(Value("MAIER"));
    host::test::settle();
    save(w);
    EXPECT_EQ(boxesSaying("Dieses Fenster sichert nichts mehr"), 1) << allBoxes();
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME"}), (std::vector<std::string>{"ALT", "MAIER"}));

    answers = {2};  // "Nein": close without saving
    EXPECT_TRUE(w->CloseDialog());
    w->Destroy();
    host::test::settle();
    w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    key(0x5002D);
    type(w->sle("Liefname"), "MAIER");
    type(w->sle("Name1"), "Noch einer");
    save(w);
    EXPECT_EQ(statusMessage(), "Kennung bereits vorhanden!") << allBoxes();
    w->sle("Liefname")->SetData(Value("NEU"));
    save(w);
    EXPECT_EQ(w->GetChangeState(), 0) << allBoxes();
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME"}),
              (std::vector<std::string>{"ALT", "MAIER", "NEU"}));
    EXPECT_EQ(xbase::indexAgreement(dir + "/LIEF.DBF", dir + "/LIEF1.NTX", {"LIEFNAME"}), "sound");
    EXPECT_TRUE(ends.empty());
}

// Another tool rewrites the supplier index in place while an offer is typed: the save meets it in
// the supplier lookup, which the window opens again, and the next save stores the offer.
TEST_F(GoingOnAfterFileErrors, AnOfferWhoseSupplierLookupMetARewrittenIndexIsStoredAtTheNextSave) {
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("ALT")}, {"NAME1", Value("Alt GmbH")}});
    addRecord("ANGEBOT.DBF", {{"MATNR", Value("VORHER")},
                              {"LIEFNAME", Value("ALT")},
                              {"MENGE_VGL", Value(10)},
                              {"DATUM", host::makeDate(2024, 2, 1)}});
    auto w = openWindow<vorovoz::ANGEBOT>("ANGEBOTDLG");
    ASSERT_TRUE(w);
    key(0x5002D);
    type(w->sle("Matnr"), "NEU");
    w->sle("Menge_vgl")->SetData(500);
    type(w->sle("Liefname"), "ALT");
    type(w->sle("Preis"), "12");
    ASSERT_EQ(w->GetChangeState(), 4);

    ASSERT_NO_FATAL_FAILURE(rewriteFirstIndexInPlace(dir, "LIEF"));
    save(w);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxesSaying("bitte sichern Sie noch einmal"), 1) << allBoxes();
    EXPECT_EQ(w->GetChangeState(), 4);
    EXPECT_FALSE(w->refusesWrites());

    save(w);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(xbase::records(dir + "/ANGEBOT.DBF", {"MATNR", "LIEFNAME"}),
              (std::vector<std::string>{"VORHER|ALT", "NEU|ALT"}));
    EXPECT_TRUE(ends.empty());
}

// A supplier delete is committed, and the move to its neighbour meets the key index another tool
// rewrote in place: the box says the supplier was deleted, and the window shows the supplier after
// it, as the table now holds them.
TEST_F(GoingOnAfterFileErrors, ADeleteDoneBeforeTheErrorIsToldAsDone) {
    for (const char* name : {"A", "B", "C"})
        addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)}, {"NAME1", Value(std::string("Firma ") + name)}});
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    w->Skip();
    host::test::settle();
    ASSERT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "B");

    ASSERT_NO_FATAL_FAILURE(rewriteFirstIndexInPlace(dir, "LIEF"));
    boxes.clear();
    answers = {1};  // "Ja"
    key(0x5002E);   // Alt+Del

    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME"}), (std::vector<std::string>{"A", "*B", "C"}));
    EXPECT_EQ(boxesSaying("Der Lieferant wurde gelöscht."), 1) << allBoxes();
    EXPECT_EQ(boxesSaying("abgebrochen"), 0) << allBoxes();
    EXPECT_EQ(boxesSaying("sichern Sie"), 0) << allBoxes();
    EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "C");
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_FALSE(w->refusesWrites());
}

// A new supplier asked for (Alt+Ins) meets the key index another tool rewrote in place: the window
// stays on the supplier it showed, unchanged, its short name fixed, as the table holds it: no
// "[neu]" over a record that a save would then write over. The box says so: that no new record was
// started, which supplier the window shows, that what is typed changes it, and to press Neu again;
// it does not send the user back to typing. Asked again, the new supplier is one, and it is
// appended beside the others, read back by Perl's XBase.
TEST_F(GoingOnAfterFileErrors, ANewRecordThatMeetsAnErrorStartsNoneAndTheNextIsAppended) {
    for (const char* name : {"L0006", "L0007", "L0008"})
        addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)},
                               {"NAME1", Value(std::string("Firma ") + name)},
                               {"STRASSE", Value(std::string("Weg ") + name)}});
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    w->Skip();
    host::test::settle();
    ASSERT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "L0007");

    ASSERT_NO_FATAL_FAILURE(rewriteFirstIndexInPlace(dir, "LIEF"));
    boxes.clear();
    key(0x5002D);  // Alt+Ins
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxesSaying("Es wurde kein neuer Datensatz angefangen: das Fenster zeigt weiter den Datensatz "
                    "\"L0007\", und was Sie eingeben, ändert ihn. Für einen neuen Datensatz drücken Sie "
                    "bitte noch einmal Neu (Alt+Einfg)."),
        1)
        << allBoxes();
    EXPECT_EQ(boxesSaying("abgebrochen"), 0) << allBoxes();
    EXPECT_EQ(boxesSaying("bitte versuchen Sie es noch einmal"), 0) << allBoxes();
    EXPECT_EQ(w->GetChangeState(), 0) << allBoxes();
    EXPECT_EQ(w->title(), "Lieferanten");
    EXPECT_FALSE(w->IsAppendMode());
    EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "L0007");
    EXPECT_FALSE(w->sle("Liefname")->isEnabled());
    EXPECT_FALSE(w->refusesWrites());

    boxes.clear();
    key(0x5002D);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    ASSERT_EQ(w->GetChangeState(), 3);
    EXPECT_EQ(w->title(), "Lieferanten [neu]");
    type(w->sle("Liefname"), "L0099");
    type(w->sle("Name1"), "Neue GmbH");
    type(w->sle("Strasse"), "Neuer Weg");
    save(w);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME", "NAME1", "STRASSE"}),
              (std::vector<std::string>{"L0006|Firma L0006|Weg L0006", "L0007|Firma L0007|Weg L0007",
                                        "L0008|Firma L0008|Weg L0008", "L0099|Neue GmbH|Neuer Weg"}));
    EXPECT_EQ(xbase::indexAgreement(dir + "/LIEF.DBF", dir + "/LIEF1.NTX", {"LIEFNAME"}), "sound");
    EXPECT_TRUE(ends.empty());
}

// A supplier delete takes the supplier's memberships with it, all or nothing: where the walk over
// them, or the seek of the first, meets a damaged page of LGRP22.NTX, nothing is deleted, neither
// the supplier nor any of its memberships, and the box says that the delete was stopped. Perl's
// XBase reads the tables back.
TEST_F(GoingOnAfterFileErrors, ASupplierDeleteWhoseMembershipsMeetADamagedPageDeletesNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> memberships;  // supplier, how many groups
        const char* deleted;
        void (*damage)(const std::string& index, const std::string& supplier);
    } cases[] = {
        {"the walk over the memberships",
         {{"S", 200}},
         "S",
         [](const std::string& index, const std::string&) { damageMiddleLeaf(index); }},
        {"the seek of the first membership",
         {{"A", 100}, {"M", 1}, {"Z", 100}},
         "M",
         [](const std::string& index, const std::string& supplier) { damageLeafSoughtFor(index, supplier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::db::closeAll();
        for (const char* table : {"LIEF.DBF", "LIEFGRP2.DBF"})
            fs::remove(dir + "/" + table);
        vorovoz::CHECKINDEX();
        std::vector<std::string> suppliers, memberships;
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("LIEFGRP2.DBF"));
        int rows = host::db::selected();
        ASSERT_TRUE(host::db::area().addIndexes({"LGRP21.NTX", "LGRP22.NTX"}));
        for (const auto& [supplier, groups] : c.memberships) {
            suppliers.push_back(supplier);
            for (int g = 0; g < groups; ++g) {
                char code[16];
                std::snprintf(code, sizeof code, "%04d", g);
                ASSERT_TRUE(host::db::area(rows).appendBlank());
                ASSERT_TRUE(host::db::area(rows).fieldPut("CODE", Value(code)));
                ASSERT_TRUE(host::db::area(rows).fieldPut("LIEFNAME", Value(supplier)));
                memberships.push_back(std::string(code) + "|" + supplier);
            }
        }
        host::db::area(rows).commit();
        host::db::close(rows);
        for (const std::string& supplier : suppliers)
            addRecord("LIEF.DBF", {{"LIEFNAME", Value(supplier)}});
        ASSERT_NO_FATAL_FAILURE(c.damage(dir + "/LGRP22.NTX", c.deleted));

        auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
        ASSERT_TRUE(w);
        while (host::text::trimRight(w->sle("Liefname")->text()) != c.deleted)
            ASSERT_TRUE(w->Skip());
        host::test::settle();
        boxes.clear();
        answers = {1};  // "Ja"
        key(0x5002E);   // Alt+Del
        EXPECT_EQ(boxesSaying("Der Vorgang wurde abgebrochen"), 1) << allBoxes();
        EXPECT_EQ(boxesSaying("Der Lieferant wurde gelöscht."), 0) << allBoxes();
        EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME"}), suppliers);
        EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), memberships);
        EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), c.deleted);
        EXPECT_TRUE(ends.empty());
        w->EndDialog();
        host::test::settle();
    }
}

// A supplier delete whose membership table cannot be opened (another program put a file with a
// second name at its name) deletes nothing and says why in one box, in the program's words. The
// library's table open showed its English box first, "Error" with the engine's description.
TEST_F(GoingOnAfterFileErrors, ADeleteWhoseMembershipsCannotBeOpenedDeletesNothingAndSaysWhyOnce) {
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("A")}, {"NAME1", Value("Firma A")}});
    addRecord("LIEFGRP2.DBF", {{"CODE", Value("G1")}, {"LIEFNAME", Value("A")}});
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    ASSERT_NO_FATAL_FAILURE(renameATwiceNamedCopyOver("LIEFGRP2.DBF"));
    boxes.clear();
    answers = {1};  // "Ja"
    key(0x5002E);   // Alt+Del
    EXPECT_EQ(boxesSaying("Error|"), 0) << allBoxes();
    EXPECT_EQ(boxesSaying("Fehler|Die Datei wird nicht beschrieben: sie hat mehrere Namen"), 1) << allBoxes();
    EXPECT_EQ(boxes.size(), 2u) << allBoxes();  // the question and the error
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME"}), (std::vector<std::string>{"A"}));
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"G1|A"}));
    EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "A");
    EXPECT_TRUE(lockableFromOutside(dir + "/LIEF.DBF", 1));
    EXPECT_TRUE(ends.empty());
}

// Another program (Perl's XBase) appends a supplier without its index entry while the window is
// open: the table's change time shows the other program's write, and the short name is refused as
// taken.
TEST_F(GoingOnAfterFileErrors, AKeyAnotherProgramAppendedWithoutItsIndexIsRefused) {
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("ALT")}, {"NAME1", Value("Alt GmbH")}});
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    host::ProgramResult appended = host::runProgram(
        {"perl", "-MXBase", "-e",
         "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
         "$t->set_record($t->last_record + 1, 'ZZLIVE', 'Live GmbH', '', '', 'D', '', '') or die $t->errstr;"
         "$t->close;",
         dir + "/LIEF.DBF"});
    ASSERT_EQ(appended.exitCode, 0) << appended.errors;

    key(0x5002D);
    type(w->sle("Liefname"), "ZZLIVE");
    type(w->sle("Name1"), "Noch einmal");
    save(w);
    EXPECT_EQ(statusMessage(), "Kennung bereits vorhanden!") << allBoxes();
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME"}), (std::vector<std::string>{"ALT", "ZZLIVE"}));
    // A name nobody has is still free.
    w->sle("Liefname")->SetData(Value("FREI"));
    save(w);
    EXPECT_EQ(w->GetChangeState(), 0) << allBoxes();
    EXPECT_EQ(xbase::records(dir + "/LIEF.DBF", {"LIEFNAME"}),
              (std::vector<std::string>{"ALT", "ZZLIVE", "FREI"}));
}

// The same for every key entry: the supplier's short name, the group's code and the user's name
// another program (Perl's XBase, an import) appended without its index entry are refused as taken
// with the same words as a key in the index, whether the import came while the window was open,
// before it opened, or before the station saved another record of the table.
TEST_F(GoingOnAfterFileErrors, EveryKeyAnotherProgramAppendedWithoutItsIndexIsRefusedWhenTypedAgain) {
    struct Window {
        const char* opener;
        const char* table;
        const char* keyField;
        const char* keyEntry;
        const char* otherField;
        const char* otherEntry;
    } windows[] = {
        {"LIEFDLG", "LIEF.DBF", "LIEFNAME", "Liefname", "NAME1", "Name1"},
        {"LIEFGRPDLG", "LIEFGRP1.DBF", "CODE", "Code", "BEN1", "Ben1"},
        {"USERDLG", "USER.DBF", "NAME", "Name", "TELEFON", "Telefon"},
    };
    enum class Moment { whileOpen, beforeTheOpen, beforeAnotherSave };
    const std::pair<Moment, const char*> moments[] = {
        {Moment::whileOpen, "ZZ1"}, {Moment::beforeTheOpen, "ZZ2"}, {Moment::beforeAnotherSave, "ZZ3"}};
    for (const Window& t : windows) {
        addRecord(t.table, {{t.keyField, Value("ALT")}});
        for (const auto& [moment, key] : moments) {
            SCOPED_TRACE(std::string(t.opener) + " " + key);
            auto import = [&] {
                xbase::appendWithoutKeys(dir + "/" + t.table, std::string(t.keyField) + " => '" + key + "'");
            };
            if (moment == Moment::beforeTheOpen) {
                ASSERT_NO_FATAL_FAILURE(import());
            }
            vorovoz::runAction(t.opener);
            host::test::settle();
            auto w = frontWindow<vorovoz::RecordWindow>();
            ASSERT_TRUE(w);
            if (moment != Moment::beforeTheOpen) {
                ASSERT_NO_FATAL_FAILURE(import());
            }
            if (moment == Moment::beforeAnotherSave) {
                // The station's own write of ALT: the table is then as the station left it.
                w->GoTop();
                host::test::settle();
                w->sle(t.otherEntry)->SetData(Value("1"));
                save(w);
                ASSERT_EQ(w->GetChangeState(), 0) << statusMessage() << allBoxes();
            }
            w->appendData();
            host::test::settle();
            type(w->sle(t.keyEntry), key);
            type(w->sle(t.otherEntry), "2");
            save(w);
            EXPECT_EQ(statusMessage(), "Kennung bereits vorhanden!") << allBoxes();
            std::vector<std::string> stored = records(t.table, {t.keyField});
            EXPECT_EQ(std::count(stored.begin(), stored.end(), std::string(t.keyField) + "=" + key), 1)
                << ::testing::PrintToString(stored);
            w->UndoAll();
            w->EndDialog();
            host::test::settle();
        }
    }
    EXPECT_TRUE(ends.empty());
}

// A short name an import appended is refused each time it is typed, also where the table's read
// for it is taken again; a second import's name as well, and a name another program deleted since
// is taken, and stored once.
TEST_F(GoingOnAfterFileErrors, AShortNameAnImportAppendedIsRefusedEachTimeItIsTyped) {
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("ALT")}});
    vorovoz::runAction("LIEFDLG");
    host::test::settle();
    auto w = frontWindow<vorovoz::RecordWindow>();
    ASSERT_TRUE(w);
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'ZZ1'"));
    // What the save of a new supplier of the name says: "" where it is stored.
    auto typed = [&](const std::string& name) {
        w->appendData();
        host::test::settle();
        type(w->sle("Liefname"), name);
        type(w->sle("Name1"), "Neu");
        save(w);
        std::string said = w->GetChangeState() == 0 ? "" : statusMessage();
        w->UndoAll();
        host::test::settle();
        return said;
    };
    EXPECT_EQ(typed("ZZ1"), "Kennung bereits vorhanden!") << allBoxes();
    EXPECT_EQ(typed("ZZ1"), "Kennung bereits vorhanden!") << allBoxes();
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'ZZ2'"));
    EXPECT_EQ(typed("ZZ2"), "Kennung bereits vorhanden!") << allBoxes();
    EXPECT_EQ(typed("ZZ1"), "Kennung bereits vorhanden!") << allBoxes();
    host::ProgramResult deleted = host::runProgram({"perl", "-MXBase", "-e",
                                                    "my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
                                                    "$t->delete_record(1) or die $t->errstr; $t->close;",
                                                    dir + "/LIEF.DBF"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.errors;
    EXPECT_EQ(typed("ZZ1"), "") << allBoxes();
    std::vector<std::string> stored = records("LIEF.DBF", {"LIEFNAME"});
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "LIEFNAME=ZZ1"), 1)
        << ::testing::PrintToString(stored);
    EXPECT_EQ(typed("ZZ1"), "Kennung bereits vorhanden!") << allBoxes();
    w->EndDialog();
    host::test::settle();
    EXPECT_TRUE(ends.empty());
}

}  // namespace
