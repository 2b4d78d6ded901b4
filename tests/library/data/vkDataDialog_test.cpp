// The record dialog on a real supplier table (DBF with an NTX index on the name) in a temporary data
// directory, with real single-line entries bound to the fields and driven through the input layer:
// what only the dialog does (its first show, moves, notifications, a new record under the file
// lock); the record cycle it shares with the data view is tested in record_cycle_test.cpp.

#include "library/data/vkDataDialog.h"

#include <gtest/gtest.h>

#include "library/base/messages.h"
#include "library/controls/vk3State.h"
#include "library/controls/vkCheckBox.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkListBox.h"
#include "library/controls/vkRadiobutton.h"
#include "library/controls/vkSLE.h"
#include "library/controls/vkSettingGroup.h"
#include "library/controls/vkSpinButton.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/settings.h"
#include "platform/db/db_file.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/threads/settle.h"
#include "tests/library/data/record_form_fixture.h"

namespace {

class DataDialogTest : public record_form::FormTest<record_form::DialogForm> {
protected:
    std::shared_ptr<vkDataDialog>& dialog = form.dialog;
    std::shared_ptr<vkSLE>& name = form.name;
    std::shared_ptr<vkSLE>& plz = form.plz;
};

TEST_F(DataDialogTest, FirstShowReadsTheRecordAndReportsTheUnchangedState) {
    openForm();
    EXPECT_EQ(shown(name), "Alpha");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_FALSE(dialog->IsAppendMode());
    EXPECT_EQ(dialog->dbSelect(), 1);
    // A second show neither reads again nor reports a state.
    typeInto(plz, "123");
    states.clear();
    dialog->Show();
    EXPECT_EQ(shown(plz), "123");
    EXPECT_TRUE(states.empty());
}

TEST_F(DataDialogTest, MovingWithUnsavedEditsReadsTheNextRecordAndStoresNothing) {
    openForm();
    typeInto(name, "Zeta");
    ASSERT_TRUE(dialog->Skip(1));
    EXPECT_EQ(shown(name), "Beta");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
    // A move by anyone on the work area reaches the dialog the same way.
    host::db::area(1).goTop();
    EXPECT_EQ(shown(name), "Alpha");
}

// A new record is saved under the table's file lock: a record another holder keeps locked makes
// the save wait up to the engine's lock wait limit, then refuse with the lock box, appending nothing.
TEST_F(DataDialogTest, ANewRecordWaitsBoundedForAnotherHoldersLockThenRefusesAndKeepsTheEdits) {
    openForm();
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    ASSERT_TRUE(dialog->appendData());
    typeInto(name, "Delta");
    pausedSeconds();

    EXPECT_FALSE(dialog->writeData());
    EXPECT_EQ(pausedSeconds(), int(host::db::lockWaitLimit().count() / 1000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(7).text());
    EXPECT_EQ(shown(name), "Delta");
    EXPECT_EQ(dialog->GetChangeState(), 4);
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    EXPECT_FALSE(host::db::area(1).fileLocked());
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());

    host::db::area(other).unlockRecord(2);
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(storedText(4, "LIEFNAME"), "Delta");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // The file lock went with the commit: the other holder locks any record again at once.
    EXPECT_FALSE(host::db::area(1).fileLocked());
    EXPECT_TRUE(host::db::area(other).lockRecord(4));
    host::db::area(other).unlockRecord(4);
}

TEST_F(DataDialogTest, NotificationsOtherThanMovesLeaveTheControlsAlone) {
    openForm();
    typeInto(name, "Zeta ");
    dialog->Notify(host::db::kNotifyEvent, 8);
    dialog->Notify(4711, host::db::kNotifySkip);
    EXPECT_EQ(shown(name), "Zeta");
    dialog->Notify(host::db::kNotifyEvent, host::db::kNotifySkip);
    EXPECT_EQ(shown(name), "Alpha");
}

TEST_F(DataDialogTest, DestroyDeregistersAndKeepsAConnectedWorkAreaOpen) {
    openForm();
    dialog->Destroy();
    EXPECT_TRUE(host::db::used(1));
    host::db::area(1).skip(1);  // must not reach the destroyed dialog
    dialog.reset();
}

TEST_F(DataDialogTest, AnEmptyTableStartsInAppendModeAndTheFirstSaveAppends) {
    openForm({});
    EXPECT_TRUE(dialog->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 3);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 3);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), GETRESMSG(17).text());
    typeInto(name, "Erster");
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(host::db::area(1).lastRec(), 1u);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Erster");
    EXPECT_FALSE(dialog->IsAppendMode());
}

TEST_F(DataDialogTest, ADialogWithoutEditControlsHasNothingToWrite) {
    makeSuppliers({"Alpha"});
    dialog = host::make<vkDataDialog>();
    dialog->ConnectDB(host::Value(1));
    dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                   host::Value::array({400, 300}));
    dialog->Show();
    EXPECT_TRUE(dialog->writeData());
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
}

// Check boxes bound to the fields of the record, held by a setting group: the group stands for
// them in the dialog's registry, so the dialog's read and save reach them only through it.
TEST_F(DataDialogTest, ASettingGroupShowsEachRecordsChoicesAndSavesThemIntoThatRecordOnly) {
    ASSERT_TRUE(
        host::db::createTable("KONTAKT", {{"NAME", 'C', 10, 0}, {"FAX", 'L', 1, 0}, {"MAIL", 'L', 1, 0}}));
    host::db::select(1);
    ASSERT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setNewArea(false)));
    struct Row {
        const char* name;
        bool fax, mail;
    } rows[] = {{"Alpha", true, false}, {"Beta", false, true}};
    for (const Row& r : rows) {
        ASSERT_TRUE(host::db::area().appendBlank());
        host::db::area().fieldPut("NAME", r.name);
        host::db::area().fieldPut("FAX", r.fax);
        host::db::area().fieldPut("MAIL", r.mail);
    }
    host::db::area().commit();
    host::db::area().unlockAll();
    host::db::area().goTop();

    dialog = host::make<vkDataDialog>();
    ASSERT_EQ(dialog->ConnectDB(host::Value(1)), 1);
    dialog->EnableAutoScroll(false);
    dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                   host::Value::array({400, 300}));
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto group = host::make<vkSettingGroup>(area, host::Value(), host::Value::array({80, 100}),
                                            host::Value::array({150, 100}));
    group->setCaption("Kontakt");
    group->Create();
    host::Value inGroup(std::static_pointer_cast<host::Object>(group));
    auto fax = vkCheckBox::New(inGroup, {}, host::Value::array({10, 50}), host::Value::array({100, 20}));
    fax->setCaption("Fax");
    fax->dataLink(host::db::fieldBlock("FAX", 1));
    fax->Create();
    auto mail = vkCheckBox::New(inGroup, {}, host::Value::array({10, 20}), host::Value::array({100, 20}));
    mail->setCaption("Mail");
    mail->dataLink(host::db::fieldBlock("MAIL", 1));
    mail->Create();
    dialog->Show();
    host::test::settle();
    auto stored = [](uint32_t recno, const char* field) {
        host::db::area(1).goTo(recno);
        return host::db::area(1).fieldGet(field).logical();
    };

    auto shows = [&] { return std::vector<bool>{fax->editBuffer().logical(), mail->editBuffer().logical()}; };
    EXPECT_EQ(shows(), (std::vector<bool>{true, false})) << "Alpha: fax only";
    ASSERT_TRUE(dialog->Skip(1));
    EXPECT_EQ(shows(), (std::vector<bool>{false, true})) << "Beta: mail only";
    // The user switches fax on for Beta and saves: Beta holds both, Alpha is as it was.
    host::input::click(fax, {5, 5});
    host::test::settle();
    EXPECT_EQ(shows(), (std::vector<bool>{true, true}));
    ASSERT_TRUE(dialog->writeData());
    EXPECT_TRUE(stored(2, "FAX"));
    EXPECT_TRUE(stored(2, "MAIL"));
    EXPECT_TRUE(stored(1, "FAX"));
    EXPECT_FALSE(stored(1, "MAIL"));
}

// A related table that takes a new record with every new record of the form: a save refused after
// that append must not leave the related table a record for a record that was never stored.
TEST_F(DataDialogTest, ARefusedSaveOfANewRecordLeavesNoRecordInARelatedTable) {
    openForm();
    ASSERT_TRUE(host::db::createTable("POS", {{"LIEFNAME", 'C', 10, 0}}));
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("POS", host::db::OpenOptions().setNewArea(false)));
    int pos = host::db::selected();
    host::db::select(1);
    dialog->AddDbContainer("POS", pos, true, true, true);
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    ASSERT_TRUE(dialog->appendData());
    typeInto(name, "Delta");

    EXPECT_FALSE(dialog->writeData());
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    EXPECT_EQ(shown(name), "Delta");
    host::db::area(pos).goTop();
    EXPECT_TRUE(host::db::area(pos).eof()) << "the related table holds a record for nothing";
    EXPECT_TRUE(host::db::area(pos).lockedRecords().empty());

    // Once the other holder lets go, the save stores the new record and its one related record.
    host::db::area(other).unlockRecord(2);
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(storedText(4, "LIEFNAME"), "Delta");
    host::db::area(pos).goTop();
    EXPECT_FALSE(host::db::area(pos).eof());
    host::db::area(pos).skip(1);
    EXPECT_TRUE(host::db::area(pos).eof()) << "one related record, not one per try";
}

// A related table to be locked with the record that has no record for it (its pointer at the end):
// the save is refused at once with the lock failure box, without the pauses and the question of a
// record another station holds, and the edit stays.
TEST_F(DataDialogTest, ARelatedTableWithoutARecordRefusesTheSaveAtOnce) {
    openForm();
    ASSERT_TRUE(host::db::createTable("POS", {{"LIEFNAME", 'C', 10, 0}}));
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("POS", host::db::OpenOptions().setNewArea(false)));
    int pos = host::db::selected();
    host::db::select(1);
    dialog->AddDbContainer("POS", pos, true, true, false);
    typeInto(name, "Zeta");
    pausedSeconds();
    answers = {data_box::kYes, data_box::kYes, data_box::kNo};
    EXPECT_FALSE(dialog->writeData());
    EXPECT_EQ(pausedSeconds(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(7).text());
    EXPECT_EQ(shown(name), "Zetaa");  // typed over "Alpha"
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
}

// A spin field whose record holds a number beyond its limits shows the nearest limit; saved with
// an edit of another field, the record keeps its number: the user did not change it.
TEST_F(DataDialogTest, ANumberBeyondASpinFieldsLimitsIsKeptWhenAnotherFieldIsSaved) {
    openForm();
    host::db::area(1).goTo(1);
    ASSERT_TRUE(host::db::area(1).lockRecord(1));
    host::db::area(1).fieldPut("PREIS", host::Value(host::Number{150, 2}));
    ASSERT_TRUE(host::db::area(1).commit());
    host::db::area(1).unlockRecord(1);
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto spin = vkSpinButton::New(area, {}, host::Value::array({80, 110}), host::Value::array({80, 22}));
    spin->SetNumLimits(0, 100);
    spin->dataLink(host::db::fieldBlock("PREIS", 1));
    spin->Create();
    dialog->RegisterControl(spin);
    dialog->readData();
    EXPECT_EQ(spin->text(), "100");
    EXPECT_FALSE(spin->Changed());

    typeInto(name, "Zeta ");
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Zeta");
    EXPECT_EQ(stored(1, "PREIS").number(), 150);
}

// Entry fields gathered in a group box: an edit of one saves that field, and what the user left
// alone keeps the number its record holds (a spin field shows 150 as its limit 100), while a member
// marked to be written always is written; two records in turn show their own values, and an undo
// takes the typed text back.
TEST_F(DataDialogTest, AnEditInAGroupSavesThatFieldAndLeavesTheUntouchedMembersNumber) {
    openForm();
    for (uint32_t recno : {1u, 2u}) {
        host::db::area(1).goTo(recno);
        ASSERT_TRUE(host::db::area(1).lockRecord(recno));
        host::db::area(1).fieldPut("PREIS", host::Value(host::Number{recno == 1 ? 150.0 : 40.0, 2}));
        host::db::area(1).fieldPut("PLZ", recno == 1 ? "10115" : "20095");
        ASSERT_TRUE(host::db::area(1).commit());
        host::db::area(1).unlockRecord(recno);
    }
    host::db::area(1).goTo(1);
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto group = host::make<vkGroup>(area, host::Value(), host::Value::array({220, 60}),
                                     host::Value::array({160, 120}));
    group->Create();
    host::Value inGroup(std::static_pointer_cast<host::Object>(group));
    auto ort = vkSLE::New(inGroup, {}, host::Value::array({10, 70}), host::Value::array({120, 20}));
    ort->dataLink(host::db::fieldBlock("PLZ", 1));
    ort->Create();
    auto spin = vkSpinButton::New(inGroup, {}, host::Value::array({10, 30}), host::Value::array({80, 22}));
    spin->SetNumLimits(0, 100);
    spin->dataLink(host::db::fieldBlock("PREIS", 1));
    spin->Create();
    // A member the application wants written on every save of the group, changed or not.
    int forcedWrites = 0;
    auto forced = vkSLE::New(inGroup, {}, host::Value::array({10, 5}), host::Value::array({80, 20}));
    forced->dataLink(host::Block([&](const host::Args& a) {
        forcedWrites += a.empty() ? 0 : 1;
        return host::Value("Stamp");
    }));
    forced->Create();
    forced->ForceWrite(true);
    // A list whose rows do not hold the record's name marks none.
    auto names = vkListBox::New(inGroup, {}, host::Value::array({100, 5}), host::Value::array({50, 60}));
    names->AddItem(host::Value::array({"Omega", "Zeta"}));
    names->dataLink(host::db::fieldBlock("LIEFNAME", 1));
    names->Create();
    ASSERT_EQ(group->GetItemCount(), 4);
    dialog->RegisterControl(group);
    dialog->readData();
    host::test::settle();
    EXPECT_EQ(shown(ort), "10115");
    EXPECT_EQ(spin->text(), "100");
    EXPECT_FALSE(group->Changed());

    typeInto(ort, "10117");
    EXPECT_TRUE(group->Changed());
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(storedText(1, "PLZ"), "10117");
    EXPECT_EQ(stored(1, "PREIS").number(), 150) << "a number the user never touched was saved as the limit";
    EXPECT_EQ(forcedWrites, 1);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha") << "a name the list does not hold was written empty";
    EXPECT_FALSE(group->Changed());

    dialog->Skip(1);
    host::test::settle();
    EXPECT_EQ(shown(ort), "20095");
    EXPECT_EQ(spin->text(), "40");
    typeInto(ort, "99999");
    dialog->UndoAll();
    host::test::settle();
    EXPECT_EQ(shown(ort), "20095");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_EQ(storedText(2, "PLZ"), "20095");
    EXPECT_EQ(stored(2, "PREIS").number(), 40);
}

// A required entry inside a group box holds its save back as one outside it does, also when the
// user changed nothing in the group; the focus goes to it.
TEST_F(DataDialogTest, ARequiredEmptyEntryInAGroupStopsTheSaveOfAnotherField) {
    ASSERT_TRUE(host::db::createTable("KONTAKT", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}));
    host::db::select(1);
    ASSERT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setNewArea(false)));
    ASSERT_TRUE(host::db::area().appendBlank());
    host::db::area().fieldPut("ORT", "Berlin");
    host::db::area().commit();
    host::db::area().unlockAll();
    host::db::area().goTop();

    dialog = host::make<vkDataDialog>();
    ASSERT_EQ(dialog->ConnectDB(host::Value(1)), 1);
    dialog->EnableAutoScroll(false);
    dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                   host::Value::array({400, 300}));
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto ort = vkSLE::New(area, {}, host::Value::array({80, 220}), host::Value::array({120, 20}));
    ort->dataLink(host::db::fieldBlock("ORT", 1));
    ort->Create();
    auto group = host::make<vkGroup>(area, host::Value(), host::Value::array({80, 60}),
                                     host::Value::array({160, 120}));
    group->Create();
    host::Value inGroup(std::static_pointer_cast<host::Object>(group));
    auto name = vkSLE::New(inGroup, {}, host::Value::array({10, 70}), host::Value::array({120, 20}));
    name->dataLink(host::db::fieldBlock("NAME", 1));
    name->Create();
    name->SetRequired(true);
    dialog->Show();
    host::test::settle();
    ASSERT_EQ(shown(name), "");

    typeInto(ort, "Bonn  ");
    EXPECT_FALSE(dialog->writeData()) << "saved with the required name empty";
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    EXPECT_EQ(shown(ort), "Bonn");
    auto storedOrt = [] {
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setAlias("CHECK")));
        std::string ort = host::db::area().fieldGet("ORT").text();
        host::db::close();
        host::db::select(1);
        return trimmed(ort);
    };
    EXPECT_EQ(storedOrt(), "Berlin");

    typeInto(name, "Alpha");
    ASSERT_TRUE(dialog->writeData());
    host::db::area(1).goTo(1);
    EXPECT_EQ(trimmed(host::db::area(1).fieldGet("ORT").text()), "Bonn");
    EXPECT_EQ(trimmed(host::db::area(1).fieldGet("NAME").text()), "Alpha");
}

// A three-state box bound to a number field: each record shows its own state, a click saves the
// next state into the record shown, and an undo takes the click back.
TEST_F(DataDialogTest, AThreeStateBoxShowsAndSavesEachRecordsState) {
    ASSERT_TRUE(host::db::createTable("KONTAKT", {{"NAME", 'C', 10, 0}, {"STUFE", 'N', 1, 0}}));
    host::db::select(1);
    ASSERT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setNewArea(false)));
    for (int stufe : {2, 0}) {
        ASSERT_TRUE(host::db::area().appendBlank());
        host::db::area().fieldPut("STUFE", host::Value(stufe));
    }
    host::db::area().commit();
    host::db::area().unlockAll();
    host::db::area().goTop();

    dialog = host::make<vkDataDialog>();
    ASSERT_EQ(dialog->ConnectDB(host::Value(1)), 1);
    dialog->EnableAutoScroll(false);
    dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                   host::Value::array({400, 300}));
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto box = vk3State::New(area, {}, host::Value::array({80, 200}), host::Value::array({120, 20}));
    box->setCaption("Dringend");
    box->dataLink(host::db::fieldBlock("STUFE", 1));
    box->Create();
    dialog->Show();
    host::test::settle();
    auto stored = [](uint32_t recno) {
        host::db::area(1).goTo(recno);
        return host::db::area(1).fieldGet("STUFE").number();
    };
    EXPECT_EQ(box->editBuffer(), host::Value(2));
    EXPECT_EQ(dialog->GetChangeState(), 0);
    ASSERT_TRUE(dialog->Skip(1));
    EXPECT_EQ(box->editBuffer(), host::Value(0));
    host::input::click(box, {5, 10});
    host::test::settle();
    EXPECT_EQ(box->editBuffer(), host::Value(1));
    EXPECT_EQ(dialog->GetChangeState(), 2);
    dialog->UndoAll();
    EXPECT_EQ(box->editBuffer(), host::Value(0));
    EXPECT_EQ(dialog->GetChangeState(), 0);
    host::input::click(box, {5, 10});
    host::test::settle();
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(dialog->GetChangedCtrl().array()->empty());
    EXPECT_EQ(stored(2), 1);
    EXPECT_EQ(stored(1), 2);
}

// A three-state box shown a record whose number is no state of it: the box shows that record as
// undetermined instead of keeping the state of the record before, and a save of another field keeps
// the number even where the box is written on every save; a click then gives the record a state.
TEST_F(DataDialogTest, AThreeStateBoxShownANumberBeyondItsStatesKeepsTheNumber) {
    ASSERT_TRUE(host::db::createTable("KONTAKT", {{"NAME", 'C', 10, 0}, {"STUFE", 'N', 2, 0}}));
    host::db::select(1);
    ASSERT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setNewArea(false)));
    for (auto [name, stufe] : {std::pair{"Alpha", 1}, std::pair{"Beta", 7}, std::pair{"Gamma", -1}}) {
        ASSERT_TRUE(host::db::area().appendBlank());
        host::db::area().fieldPut("NAME", name);
        host::db::area().fieldPut("STUFE", host::Value(stufe));
    }
    host::db::area().commit();
    host::db::area().unlockAll();
    host::db::area().goTop();

    dialog = host::make<vkDataDialog>();
    ASSERT_EQ(dialog->ConnectDB(host::Value(1)), 1);
    dialog->EnableAutoScroll(false);
    dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                   host::Value::array({400, 300}));
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto entry = vkSLE::New(area, {}, host::Value::array({80, 240}), host::Value::array({120, 20}));
    entry->dataLink(host::db::fieldBlock("NAME", 1));
    entry->Create();
    auto box = vk3State::New(area, {}, host::Value::array({80, 200}), host::Value::array({120, 20}));
    box->setCaption("Dringend");
    box->dataLink(host::db::fieldBlock("STUFE", 1));
    box->Create();
    box->ForceWrite(true);
    dialog->Show();
    host::test::settle();
    // Read through a work area of its own: a move of the dialog's would read its record again.
    auto stored = [](uint32_t recno, const char* field = "STUFE") {
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTo(recno);
        host::Value value = host::db::area().fieldGet(field);
        host::db::close();
        host::db::select(1);
        return value;
    };
    EXPECT_EQ(box->state(), 1);

    for (uint32_t recno : {2u, 3u}) {
        ASSERT_TRUE(dialog->Skip(1));
        EXPECT_EQ(box->state(), 2) << "record " << recno << " shows the state of the record before";
        EXPECT_EQ(dialog->GetChangeState(), 0);
        typeInto(entry, "Bert");
        ASSERT_TRUE(dialog->writeData());
        EXPECT_EQ(stored(recno, "NAME").text().substr(0, 4), "Bert");
    }
    EXPECT_EQ(stored(2).number(), 7);
    EXPECT_EQ(stored(3).number(), -1);

    // An undo after a click shows the record undetermined again and still keeps its number.
    host::db::area(1).goTo(2);
    host::test::settle();
    EXPECT_EQ(box->state(), 2);
    host::input::click(box, {5, 10});
    host::test::settle();
    EXPECT_EQ(box->state(), 0);
    EXPECT_EQ(dialog->GetChangeState(), 2);
    dialog->UndoAll();
    EXPECT_EQ(box->state(), 2);
    typeInto(entry, "Berta");
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(stored(2).number(), 7);

    // The user's click is a state, saved into the record shown; the record before shows its own.
    host::db::area(1).goTo(2);
    host::test::settle();
    host::input::click(box, {5, 10});
    host::test::settle();
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(stored(2).number(), 0);
    EXPECT_EQ(stored(3).number(), -1);
    host::db::area(1).goTo(1);
    host::test::settle();
    EXPECT_EQ(box->state(), 1);
    EXPECT_EQ(stored(1).number(), 1);
}

// Radio buttons of one group on the form, each bound to a field of its own: the choice the user
// makes is saved whole, the button it switched off included.
TEST_F(DataDialogTest, ARadioButtonChoiceSavesTheButtonItSwitchedOffToo) {
    ASSERT_TRUE(
        host::db::createTable("KONTAKT", {{"NAME", 'C', 10, 0}, {"FAX", 'L', 1, 0}, {"MAIL", 'L', 1, 0}}));
    host::db::select(1);
    ASSERT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setNewArea(false)));
    ASSERT_TRUE(host::db::area().appendBlank());
    host::db::area().fieldPut("NAME", "Alpha");
    host::db::area().fieldPut("FAX", true);
    host::db::area().fieldPut("MAIL", false);
    host::db::area().commit();
    host::db::area().unlockAll();
    host::db::area().goTop();

    dialog = host::make<vkDataDialog>();
    ASSERT_EQ(dialog->ConnectDB(host::Value(1)), 1);
    dialog->EnableAutoScroll(false);
    dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                   host::Value::array({400, 300}));
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto radio = [&](const char* caption, const char* field, double y) {
        auto r = vkRadiobutton::New(area, {}, host::Value::array({80, y}), host::Value::array({100, 20}));
        r->setCaption(caption);
        r->dataLink(host::db::fieldBlock(field, 1));
        r->Create();
        return r;
    };
    auto fax = radio("Fax", "FAX", 200);
    auto mail = radio("Mail", "MAIL", 170);
    dialog->Show();
    host::test::settle();
    ASSERT_TRUE(fax->editBuffer().logical());
    ASSERT_FALSE(mail->editBuffer().logical());

    host::input::click(mail, {5, 10});
    host::test::settle();
    EXPECT_FALSE(fax->editBuffer().logical());
    EXPECT_TRUE(mail->editBuffer().logical());
    ASSERT_TRUE(dialog->writeData());
    host::db::area(1).goTo(1);
    EXPECT_FALSE(host::db::area(1).fieldGet("FAX").logical()) << "the record holds both choices";
    EXPECT_TRUE(host::db::area(1).fieldGet("MAIL").logical());
    EXPECT_FALSE(fax->editBuffer().logical());
}

}  // namespace
