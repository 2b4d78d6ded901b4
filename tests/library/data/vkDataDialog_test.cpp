// The record dialog on a real supplier table (DBF with an NTX index on the name) in a temporary data
// directory, with real single-line entries bound to the fields and driven through the input layer:
// read, edit, save, undo, append, delete, moves, validation, locks and another user's change.

#include "library/data/vkDataDialog.h"

#include <gtest/gtest.h>

#include "library/base/messages.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/settings.h"
#include "platform/db/db_file.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/threads/settle.h"
#include "tests/library/data/data_test_support.h"

namespace {

constexpr int kHome = 0x10024;

class DataDialogTest : public data_test::DataTest {
protected:
    std::shared_ptr<vkDataDialog> dialog;
    std::shared_ptr<vkSLE> name, plz;
    std::vector<int> states;

    void SetUp() override {
        DataTest::SetUp();
        host::settings::setDeleted(true);
        // The first query of the process switches insert mode on; make that happen now, so that every
        // test types in overstrike mode whether it runs alone or after others.
        SETINSERTMODE();
        SETINSERTMODE(false);
    }
    void TearDown() override {
        if (dialog)
            dialog->Destroy();
        host::test::settle();
        host::db::closeAll();
        DataTest::TearDown();
    }

    // Suppliers indexed by name, a dialog connected to their work area with an entry for the name
    // and one for the postcode, shown; each change state from then on is recorded.
    void openForm(const std::vector<std::string>& names = {"Alpha", "Beta", "Gamma"}) {
        makeSuppliers(names);
        ASSERT_TRUE(host::db::area().createIndex("LIEFNAME", "", "LIEFNAME"));
        host::db::area().goTop();
        dialog = host::make<vkDataDialog>();
        ASSERT_EQ(dialog->ConnectDB(host::Value("LIEF")), 1);
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({400, 300}));
        host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
        name = vkSLE::New(area, {}, host::Value::array({80, 200}), host::Value::array({120, 20}));
        name->dataLink(host::db::fieldBlock("LIEFNAME", 1));
        name->Create();
        plz = vkSLE::New(area, {}, host::Value::array({80, 170}), host::Value::array({120, 20}));
        plz->dataLink(host::db::fieldBlock("PLZ", 1));
        plz->Create();
        dialog->ChangeState(host::Block([this](const host::Args& a) {
            states.push_back(int(host::arg(a, 1).number()));
            return host::Value();
        }));
        dialog->Show();
        host::test::settle();
    }

    // Types over the start of the entry.
    static void typeInto(const std::shared_ptr<vkSLE>& entry, const std::string& text) {
        entry->SetFocus();
        host::test::settle();
        host::input::key(kHome);
        for (char c : text)
            host::input::key(static_cast<unsigned char>(c));
        host::test::settle();
    }

    // A field of a record as the file holds it, read through a work area of its own.
    host::Value stored(uint32_t recno, const std::string& field) {
        int before = host::db::selected();
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTo(recno);
        host::Value value = host::db::area().fieldGet(field);
        host::db::close();
        host::db::select(before);
        return value;
    }

    static std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }
    std::string shown(const std::shared_ptr<vkSLE>& entry) { return trimmed(entry->text()); }
    std::string storedText(uint32_t recno, const std::string& field) {
        return trimmed(stored(recno, field).text());
    }
    int areaRecno() { return int(host::db::area(1).recno()); }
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

TEST_F(DataDialogTest, SavingWritesTheFileUnlocksAndRenewsTheReadBuffer) {
    openForm();
    typeInto(name, "Zeta ");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");

    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Zeta");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(name->Changed());

    // The read buffer follows the saved record: a second save is not taken for another user's change.
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    typeInto(plz, "4711");
    ASSERT_TRUE(dialog->writeData());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(storedText(1, "PLZ"), "4711");
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Zeta");
}

TEST_F(DataDialogTest, SavingLeavesTheCallersSelectionAndNotificationsAsTheyWere) {
    openForm();
    int other = secondArea();
    host::db::select(other);
    typeInto(name, "Omega");
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(host::db::selected(), other);
    EXPECT_FALSE(host::db::area(1).notificationsSuspended());
}

TEST_F(DataDialogTest, UndoReadsTheRecordAgain) {
    openForm();
    typeInto(name, "Zeta");
    dialog->UndoAll();
    EXPECT_EQ(shown(name), "Alpha");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
}

TEST_F(DataDialogTest, AppendingShowsAnEmptyRecordThatIsStoredOnlyBySaving) {
    openForm();
    ASSERT_TRUE(dialog->appendData());
    EXPECT_TRUE(dialog->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 3);
    EXPECT_EQ(shown(name), "");
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);

    typeInto(name, "Delta");
    EXPECT_EQ(dialog->GetChangeState(), 4);
    ASSERT_TRUE(dialog->writeData());
    EXPECT_EQ(host::db::area(1).lastRec(), 4u);
    EXPECT_EQ(storedText(4, "LIEFNAME"), "Delta");
    EXPECT_FALSE(dialog->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_EQ(areaRecno(), 4);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

TEST_F(DataDialogTest, AppendQuestionAnsweredNoChangesNothing) {
    openForm();
    answers = {data_box::kNo};
    EXPECT_FALSE(dialog->appendData(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(3).text());
    EXPECT_EQ(boxes[0].title, GETRESMSG(4).text());
    EXPECT_FALSE(dialog->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

TEST_F(DataDialogTest, UndoOnANewRecordEmptiesItThenGoesBackToTheRecordBefore) {
    openForm();
    dialog->Skip(1);
    ASSERT_EQ(shown(name), "Beta");
    dialog->appendData();
    typeInto(name, "Delta");
    ASSERT_EQ(dialog->GetChangeState(), 4);

    dialog->UndoAll();
    EXPECT_EQ(shown(name), "");
    EXPECT_EQ(dialog->GetChangeState(), 3);
    EXPECT_TRUE(dialog->IsAppendMode());

    dialog->UndoAll();
    EXPECT_EQ(shown(name), "Beta");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_FALSE(dialog->IsAppendMode());
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
}

TEST_F(DataDialogTest, DeletingMovesToTheNeighbourAndTheOnlyRecordLeavesANewOne) {
    openForm({"Alpha", "Beta"});
    ASSERT_TRUE(dialog->deleteData(false));
    EXPECT_TRUE(stored(1, "LIEFNAME").isText());
    EXPECT_EQ(shown(name), "Beta");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    {
        int before = host::db::selected();
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTo(1);
        EXPECT_TRUE(host::db::area().isDeleted());
        host::db::close();
        host::db::select(before);
    }
    ASSERT_TRUE(dialog->deleteData(false));
    EXPECT_TRUE(dialog->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 3);
    EXPECT_EQ(shown(name), "");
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

TEST_F(DataDialogTest, ARequiredEmptyFieldStopsTheSaveAndTakesTheFocus) {
    openForm({"", "Beta"});
    ASSERT_EQ(shown(name), "");
    name->SetRequired(true);
    typeInto(plz, "123");
    ASSERT_EQ(dialog->GetChangeState(), 2);

    EXPECT_FALSE(dialog->writeData());
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(shown(plz), "123");
    EXPECT_EQ(storedText(1, "PLZ"), "");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());

    // Without validation the same save goes through.
    EXPECT_TRUE(dialog->writeData(false));
    EXPECT_EQ(storedText(1, "PLZ"), "123");
}

TEST_F(DataDialogTest, AnotherUsersChangeIsShownInsteadOfSaved) {
    openForm();
    commitNow(secondArea(),
              [](host::db::WorkArea& theirs) { return theirs.fieldPut("LIEFNAME", host::Value("Other")); });

    typeInto(plz, "999");
    EXPECT_FALSE(dialog->writeData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(boxes[0].title, "Access");
    EXPECT_EQ(shown(name), "Other");
    EXPECT_EQ(shown(plz), "");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_EQ(storedText(1, "PLZ"), "");
    // The re-read renewed the buffer: saving now goes through.
    typeInto(plz, "999");
    EXPECT_TRUE(dialog->writeData());
    EXPECT_EQ(storedText(1, "PLZ"), "999");
}

// A record another station deleted while it was edited here takes no save: written, the edits would
// vanish with the deleted record while the save reported success.
TEST_F(DataDialogTest, AnotherUsersDeletionIsShownInsteadOfSavedIntoTheDeletedRecord) {
    openForm();
    commitNow(secondArea(), [](host::db::WorkArea& theirs) { return theirs.deleteMark(); });

    typeInto(plz, "999");
    EXPECT_FALSE(dialog->writeData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(boxes[0].title, "Access");
    EXPECT_EQ(storedText(1, "PLZ"), "");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

TEST_F(DataDialogTest, AChangeCommittedWhileTheSaveWaitsForTheLockIsShownInsteadOfOverwritten) {
    openForm();
    auto station = commitLater(secondArea(), "LIEFNAME", "Other");
    typeInto(plz, "999");

    EXPECT_FALSE(dialog->writeData());
    ASSERT_TRUE(station->synchronize());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(boxes[0].title, "Access");
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Other");
    EXPECT_EQ(storedText(1, "PLZ"), "");
    EXPECT_EQ(shown(name), "Other");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

TEST_F(DataDialogTest, ALockHeldElsewhereRefusesTheSaveAndKeepsTheEdits) {
    openForm();
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(1));
    typeInto(name, "Zeta ");
    pausedSeconds();

    EXPECT_FALSE(dialog->writeData());
    EXPECT_EQ(pausedSeconds(), 11);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(shown(name), "Zeta");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());

    // Once the other holder lets go, the user saves again.
    host::db::area(other).unlockRecord(1);
    EXPECT_TRUE(dialog->writeData());
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Zeta");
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

TEST_F(DataDialogTest, ReadOnlyRefusesAppendAndDeleteAndSwitchingOffMakesTheFormEditableAgain) {
    openForm();
    EXPECT_FALSE(dialog->SetReadOnly(true));
    EXPECT_EQ(dialog->GetChangeState(), 5);
    EXPECT_FALSE(name->isEnabled());
    // Refusals answer false: nothing was created or deleted.
    EXPECT_FALSE(dialog->appendData());
    EXPECT_FALSE(dialog->deleteData(false));
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    EXPECT_FALSE(dialog->IsAppendMode());

    EXPECT_TRUE(dialog->SetReadOnly(false));
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(name->isEnabled());
    typeInto(name, "Zeta");
    EXPECT_EQ(dialog->GetChangeState(), 2);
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

}  // namespace
