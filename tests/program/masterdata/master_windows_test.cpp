// The supplier and user windows on real tables made by CHECKINDEX: new records with their required,
// unique, append-only keys, the country default, the salutation, and the supplier delete that takes
// the memberships with it, all under locks or not at all, against another process holding a lock.

#include "platform/events/key_codes.h"
#include "program/masterdata/search_dialog.h"
#include "program/masterdata/supplier_window.h"
#include "program/masterdata/user_window.h"
#include "program/services/action_registry.h"
#include "tests/program/masterdata/lock_holder.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using host::Value;

class MasterWindows : public requests_test::RecordWindowTest {
protected:
    void save(const std::shared_ptr<vorovoz::RecordWindow>& w) {
        host::input::click(w->button("PBSave"), {5, 5});
        host::test::settle();
    }
    void supplier(const char* name, const char* name1) {
        addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)}, {"NAME1", Value(name1)}});
    }
    void member(const char* code, const char* name) {
        addRecord("LIEFGRP2.DBF", {{"CODE", Value(code)}, {"LIEFNAME", Value(name)}});
    }
};

TEST_F(MasterWindows, ANewSupplierNeedsAFreeShortNameAndGetsTheCountryOnlyWhenOthersExist) {
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shownTitle(), "Lieferanten [neu]");
    EXPECT_EQ(host::text::trimRight(w->sle("Lkz")->text()), "");  // the first supplier of an empty table
    type(w->sle("Liefname"), "MEIER");
    type(w->sle("Name1"), "Meier GmbH");
    type(w->sle("Plz"), "4a0b1");  // digits only
    save(w);
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME", "NAME1", "PLZ"}),
              (std::vector<std::string>{"LIEFNAME=MEIER NAME1=Meier GmbH PLZ=401"}));
    EXPECT_EQ(w->shownTitle(), "Lieferanten");
    EXPECT_FALSE(w->sle("Liefname")->isEnabled());  // a saved key is never edited

    w->appendData();
    host::test::settle();
    EXPECT_EQ(host::text::trimRight(w->sle("Lkz")->text()), "D");
    type(w->sle("Liefname"), "MEIER");  // equal but for trailing blanks
    type(w->sle("Name1"), "Noch einer");
    save(w);
    EXPECT_EQ(statusMessage(), "Kennung bereits vorhanden!");
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME"}).size(), 1u);
    EXPECT_EQ(host::SetAppFocus(), w->sle("Liefname"));
}

TEST_F(MasterWindows, DeletingASupplierTakesItsMembershipsAndNoOtherRows) {
    supplier("A", "Erster");
    supplier("AB", "Zweiter");
    member("G1", "A");
    member("G2", "A");
    member("G1", "AB");
    member("G3", "A");
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "A");
    answers = {1};  // "Ja"
    w->LiefDel();
    host::test::settle();
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME"}), (std::vector<std::string>{"LIEFNAME=AB"}));
    EXPECT_EQ(records("LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"CODE=G1 LIEFNAME=AB"}));
    // The window leaves the deleted supplier for the next one.
    EXPECT_EQ(host::text::trimRight(w->sle("Liefname")->text()), "AB");
    EXPECT_EQ(w->shownTitle(), "Lieferanten");
    // The membership table is not left open.
    for (int area = 1; area < 20; ++area)
        EXPECT_NE(host::text::trimRight(host::db::alias(area)), "LIEFGRP2") << area;
    // "Nein" changes nothing.
    answers = {2};
    w->LiefDel();
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME"}).size(), 1u);
}

TEST_F(MasterWindows, ALockHeldElsewhereRefusesTheWholeDeleteUntilItIsFree) {
    supplier("A", "Erster");
    member("G1", "A");
    member("G2", "A");
    std::string memberships = dir + "/LIEFGRP2.DBF";
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    LockHolder other(memberships, 2);  // the second membership row
    boxes.clear();
    w->LiefDel();
    host::test::settle();
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Löschen|Lieferant mit Zuordnungen in Lieferantengruppen wirklich löschen?"_cp,
                         "Satzsperre|Kann Satzsperre nicht durchführen!"_cp}));
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME"}).size(), 1u);
    EXPECT_EQ(records("LIEFGRP2.DBF", {"CODE"}).size(), 2u);
    // Nothing stays locked by the refused delete: the first row and the supplier are free.
    EXPECT_TRUE(lockableFromOutside(memberships, 1));
    EXPECT_TRUE(lockableFromOutside(dir + "/LIEF.DBF", 1));

    other.kill();  // the other station dies; its lock goes with it
    w->LiefDel();
    host::test::settle();
    EXPECT_TRUE(records("LIEF.DBF", {"LIEFNAME"}).empty());
    EXPECT_TRUE(records("LIEFGRP2.DBF", {"CODE"}).empty());
}

TEST_F(MasterWindows, ANewUserIsSavedWithTheSalutationShownAndAnEqualNameIsRefused) {
    addRecord("USER.DBF", {{"NAME", Value("Schmidt")}, {"ANREDE", Value("Frau")}});
    auto w = openWindow<vorovoz::USER>("USERDLG");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shownTitle(), "User");
    EXPECT_EQ(w->currentSize().width, 451);
    EXPECT_EQ(w->combo("cbAnrede")->GetItem(2), "Frau");
    EXPECT_FALSE(w->sle("Name")->isEnabled());

    w->appendData();
    host::test::settle();
    EXPECT_EQ(w->shownTitle(), "User [neu]");
    type(w->sle("Name"), "Schmid");  // only the beginning of an existing name: accepted
    type(w->sle("Telefon"), "0711 123");
    // The salutation the box shows is saved, though the user never touched the box.
    auto rows = w->combo("cbAnrede")->list()->markedRows();
    ASSERT_EQ(rows.size(), 1u);
    std::string shown = host::text::trimRight(w->combo("cbAnrede")->GetItem(rows[0]));
    EXPECT_EQ(host::text::trimRight(w->combo("cbAnrede")->entry()->text()), shown);
    save(w);
    EXPECT_EQ(records("USER.DBF", {"NAME", "ANREDE", "TELEFON"}),
              (std::vector<std::string>{"NAME=Schmidt ANREDE=Frau TELEFON=",
                                        "NAME=Schmid ANREDE=" + shown + " TELEFON=0711 123"}));
    // Choosing "Frau" for a new user saves "Frau".
    w->appendData();
    host::test::settle();
    type(w->sle("Name"), "Weber");
    w->combo("cbAnrede")->SelectItem(2);
    host::test::settle();
    save(w);
    EXPECT_EQ(records("USER.DBF", {"NAME", "ANREDE"}).back(), "NAME=Weber ANREDE=Frau");

    w->appendData();
    host::test::settle();
    type(w->sle("Name"), "Schmidt");
    save(w);
    EXPECT_EQ(statusMessage(), "Kennung bereits vorhanden!");
    EXPECT_EQ(records("USER.DBF", {"NAME"}).size(), 3u);
    EXPECT_EQ(w->shownTitle(), "User [neu geändert]"_cp);
}

TEST_F(MasterWindows, AUserAndASupplierAreChangedAndAUserIsDeletedThroughTheKeyboard) {
    addRecord("USER.DBF", {{"NAME", Value("Meier")}, {"ANREDE", Value("Herr")}});
    addRecord("USER.DBF", {{"NAME", Value("Schmidt")}, {"ANREDE", Value("Frau")}});
    auto users = openWindow<vorovoz::USER>("USERDLG");
    ASSERT_TRUE(users);
    // A changed telephone number and salutation of a saved user: no uniqueness test, both written.
    type(users->sle("Telefon"), "0228 4711");
    EXPECT_EQ(users->shownTitle(), "User [geändert]"_cp);
    host::SetAppFocus(users->combo("cbAnrede"));
    key(host::key::kDown);  // "Frau"
    key(host::key::alt('S'));
    EXPECT_EQ(users->shownTitle(), "User");
    EXPECT_EQ(records("USER.DBF", {"NAME", "ANREDE", "TELEFON"}),
              (std::vector<std::string>{"NAME=Meier ANREDE=Frau TELEFON=0228 4711",
                                        "NAME=Schmidt ANREDE=Frau TELEFON="}));
    // Deleting asks first; "no" keeps the user, "yes" deletes it and shows the next one.
    boxes.clear();
    answers = {2};
    host::SetAppFocus(users->sle("Telefon"));
    key(host::key::altKey(host::key::kDelete));
    EXPECT_EQ(records("USER.DBF", {"NAME"}).size(), 2u);
    answers = {1};
    key(host::key::altKey(host::key::kDelete));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Löschen|Satz wirklich löschen?"_cp,
                                               "Löschen|Satz wirklich löschen?"_cp}));
    EXPECT_EQ(records("USER.DBF", {"NAME"}), (std::vector<std::string>{"NAME=Schmidt"}));
    EXPECT_EQ(host::text::trimRight(users->sle("Name")->text()), "Schmidt");

    supplier("MEIER", "Meier GmbH");
    auto suppliers = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(suppliers);
    EXPECT_FALSE(suppliers->sle("Liefname")->isEnabled());  // a saved short name stays
    type(suppliers->sle("Ort"), "Köln"_cp);
    EXPECT_EQ(suppliers->shownTitle(), "Lieferanten [geändert]"_cp);
    key(host::key::alt('S'));
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME", "ORT"}),
              (std::vector<std::string>{"LIEFNAME=MEIER ORT=Köln"_cp}));
}

// Another station's save of one record's field, through a work area of its own, committed.
void changeElsewhere(const std::string& table, uint32_t recno, const std::string& field, const Value& value) {
    int before = host::db::selected();
    host::db::selectFree();
    ASSERT_TRUE(host::db::open(table));
    int number = host::db::selected();
    host::db::WorkArea& area = host::db::area();
    // A station of the program writes the table with every index of it.
    for (const std::string& index : vorovoz::tableIndexFiles(table))
        ASSERT_TRUE(area.addIndex(index));
    ASSERT_TRUE(area.goTo(recno));
    ASSERT_TRUE(area.lockRecord());
    ASSERT_TRUE(area.fieldPut(field, value));
    ASSERT_TRUE(area.commit());
    area.unlockAll();
    host::db::close(number);
    host::db::select(before);
}

// Closing a window with unsaved edits and answering "Ja": the window goes only when the save
// stored them. A record another station changed meanwhile is shown as stored; a record another
// station holds keeps the edits shown; either way the window stays open.
TEST_F(MasterWindows, ClosingWithASaveThatFailsKeepsTheWindow) {
    addRecord("USER.DBF", {{"NAME", Value("Meier")}, {"TELEFON", Value("1")}});
    auto w = openWindow<vorovoz::USER>("USERDLG");
    ASSERT_TRUE(w);

    type(w->sle("Telefon"), "2");
    changeElsewhere("USER.DBF", 1, "TELEFON", Value("3"));
    answers = {1};  // "Ja": save before closing
    EXPECT_FALSE(w->CloseDialog());
    EXPECT_EQ(w->status(), 1);
    EXPECT_EQ(records("USER.DBF", {"TELEFON"}), (std::vector<std::string>{"TELEFON=3"}));
    EXPECT_EQ(host::text::trimRight(w->sle("Telefon")->text()), "3");

    // The box's end gives the focus back to the window's first entry.
    host::test::settle();
    type(w->sle("Telefon"), "4");  // before the "3" shown
    {
        LockHolder other(dir + "/USER.DBF", 1);
        answers = {1};
        EXPECT_FALSE(w->CloseDialog());
    }
    EXPECT_EQ(w->status(), 1);
    EXPECT_EQ(host::text::trimRight(w->sle("Telefon")->text()), "43");
    EXPECT_EQ(w->shownTitle(), "User [geändert]"_cp);
    EXPECT_EQ(records("USER.DBF", {"TELEFON"}), (std::vector<std::string>{"TELEFON=3"}));

    // Saved, the window may go.
    answers = {1};
    EXPECT_TRUE(w->CloseDialog());
    EXPECT_EQ(records("USER.DBF", {"TELEFON"}), (std::vector<std::string>{"TELEFON=43"}));
}

// Two stations find one short name free; the other saves it while this one is still on its way to
// the table's lock. Checked again under the lock, the key is refused, not stored twice.
TEST_F(MasterWindows, AKeySavedElsewhereAfterItsCheckIsRefusedUnderTheLock) {
    supplier("A", "Erster");
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    w->appendData();
    host::test::settle();
    type(w->sle("Liefname"), "MEIER");
    type(w->sle("Ort"), "Bonn");
    // The last control validated before the lock: the other station saves MEIER right then.
    bool saved = false;
    w->sle("Ort")->PostValidate(host::Block([&](const host::Args&) {
        if (!saved) {
            saved = true;
            supplier("MEIER", "Anderswo");
        }
        return Value(true);
    }));
    save(w);
    EXPECT_TRUE(saved);
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME", "NAME1"}),
              (std::vector<std::string>{"LIEFNAME=A NAME1=Erster", "LIEFNAME=MEIER NAME1=Anderswo"}));
    EXPECT_EQ(statusMessage(), "Kennung bereits vorhanden!");
    EXPECT_EQ(host::SetAppFocus(), w->sle("Liefname"));
    EXPECT_EQ(w->GetChangeState(), 4);
    EXPECT_TRUE(host::db::area(w->dbSelect()).eof());
    EXPECT_FALSE(host::db::area(w->dbSelect()).fileLocked());
}

// The other station holds the table's lock when this save wants it, and saves the same short name
// while this save waits for the lock, after every check ahead of the lock. Only the check under the
// lock can see it: the key is refused, not stored twice.
TEST_F(MasterWindows, AKeySavedElsewhereWhileTheSaveWaitsForTheLockIsRefused) {
    supplier("A", "Erster");
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    w->appendData();
    host::test::settle();
    type(w->sle("Liefname"), "MEIER");
    type(w->sle("Ort"), "Bonn");

    // The other station: a work area of its own on the table, holding the table's lock.
    int mine = host::db::selected();
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("LIEF.DBF"));
    host::db::WorkArea& other = host::db::area();
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(other.addIndex("LIEF" + std::to_string(i) + ".NTX"));
    ASSERT_TRUE(other.lockFile());
    host::db::select(mine);
    // Armed by the last control validated ahead of the lock; the save's wait for the lock then
    // moves the clock, and the other station saves and lets the lock go.
    bool armed = false;
    bool saved = false;
    w->sle("Ort")->PostValidate(host::Block([&](const host::Args&) {
        armed = true;
        return Value(true);
    }));
    int listener = clock->addListener([&] {
        if (!armed || saved)
            return;
        saved = true;
        EXPECT_TRUE(other.appendBlank());
        EXPECT_TRUE(other.fieldPut("LIEFNAME", Value("MEIER")));
        EXPECT_TRUE(other.fieldPut("NAME1", Value("Anderswo")));
        EXPECT_TRUE(other.commit());
        other.unlockAll();
    });
    save(w);
    clock->removeListener(listener);
    EXPECT_TRUE(saved);
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME", "NAME1"}),
              (std::vector<std::string>{"LIEFNAME=A NAME1=Erster", "LIEFNAME=MEIER NAME1=Anderswo"}));
    EXPECT_EQ(statusMessage(), "Kennung bereits vorhanden!");
    EXPECT_EQ(host::SetAppFocus(), w->sle("Liefname"));
    EXPECT_EQ(w->GetChangeState(), 4);
    EXPECT_TRUE(host::db::area(w->dbSelect()).eof());
    EXPECT_FALSE(host::db::area(w->dbSelect()).fileLocked());
}

// The window's commands work on its own table while another area is selected (a lookup of
// another window, a table a function left selected): the sort order, the record search and the
// supplier delete change nothing of the other area.
TEST_F(MasterWindows, SortSearchAndDeleteActOnTheWindowsOwnTable) {
    supplier("A", "Erster");
    supplier("B", "Zweiter");
    addRecord("USER.DBF", {{"NAME", Value("Meier")}});
    auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(w);
    host::SetAppFocus(w->sle("Name1"));
    host::test::settle();
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("USER.DBF"));
    int other = host::db::selected();
    ASSERT_TRUE(host::db::area().addIndex("USER1.NTX"));
    host::db::area().goTop();

    host::input::key(327719);  // Alt+Right: the next order
    host::test::settle();
    EXPECT_EQ(host::db::area(w->dbSelect()).order(), 2);
    EXPECT_EQ(host::db::area(other).order(), 1);
    EXPECT_EQ(host::db::selected(), other);

    // Alt+Up: the search lists the window's suppliers.
    std::vector<std::string> listed;
    withDialogSteps<vorovoz::SUCHEN>(
        {[&](vorovoz::SUCHEN& d) {
             d.sle("sleSeek")->SetData(Value("B"));
             host::SetAppFocus(d.sle("sleSeek"));
             host::input::key(13);
         },
         [&](vorovoz::SUCHEN& d) {
             for (const auto& row : d.found())
                 listed.push_back(host::text::trimRight(row.first.substr(0, 10)));
             host::input::click(d.button("PBCancel"), {5, 5});
         }},
        [&] {
            host::SetAppFocus(w->sle("Name1"));
            host::test::settle();
            host::db::select(other);
            host::input::key(327718);
            host::test::settle();
        });
    EXPECT_EQ(listed, (std::vector<std::string>{"B"}));

    host::db::select(other);
    answers = {1};
    w->LiefDel();
    host::test::settle();
    EXPECT_EQ(records("LIEF.DBF", {"LIEFNAME"}), (std::vector<std::string>{"LIEFNAME=B"}));
    EXPECT_EQ(records("USER.DBF", {"NAME"}), (std::vector<std::string>{"NAME=Meier"}));
    EXPECT_FALSE(host::db::area(other).eof());
}

}  // namespace
