// The record cycle the record dialog and the data view share, run on each: read, save under the
// record lock, undo, a new record, delete, validation, read-only, and another user's change, lock or
// deletion.

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "library/base/messages.h"
#include "platform/db/db_file.h"
#include "platform/gui/focus.h"
#include "tests/library/data/record_form_fixture.h"

namespace {

using record_form::DialogForm;
using record_form::FormTest;
using record_form::ViewForm;

template <class Form>
class RecordCycleTest : public FormTest<Form> {
protected:
    // Where the two forms answer apart, the case asserts what it asserted on its own form.
    static constexpr bool kView = std::is_same_v<Form, ViewForm>;
};

struct FormNames {
    template <class Form>
    static std::string GetName(int) {
        return Form::kName;
    }
};

using Forms = ::testing::Types<DialogForm, ViewForm>;
TYPED_TEST_SUITE(RecordCycleTest, Forms, FormNames);

TYPED_TEST(RecordCycleTest, SavingWritesTheFileUnlocksAndRenewsTheReadBuffer) {
    auto& form = this->form;
    this->openForm();
    this->typeInto(form.name, "Zeta ");
    EXPECT_EQ(form.changeState(), 2);
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Alpha");

    ASSERT_TRUE(form.write());
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Zeta");
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    EXPECT_FALSE(host::db::area(1).notificationsSuspended());
    EXPECT_TRUE(this->boxes.empty());
    if (!this->kView) {
        EXPECT_FALSE(form.name->Changed());
    }

    // The read buffer follows the saved record: a second save is not taken for another user's change.
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(form.name));
    this->typeInto(form.plz, "4711");
    ASSERT_TRUE(form.write());
    EXPECT_TRUE(this->boxes.empty());
    EXPECT_EQ(this->storedText(1, "PLZ"), "4711");
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Zeta");
}

TYPED_TEST(RecordCycleTest, SavingLeavesTheCallersSelectionAndNotificationsAsTheyWere) {
    auto& form = this->form;
    this->openForm();
    int other = this->secondArea();
    host::db::select(other);
    this->typeInto(form.name, "Omega");
    ASSERT_TRUE(form.write());
    EXPECT_EQ(host::db::selected(), other);
    EXPECT_FALSE(host::db::area(1).notificationsSuspended());
}

TYPED_TEST(RecordCycleTest, UndoReadsTheRecordAgain) {
    auto& form = this->form;
    this->openForm();
    this->typeInto(form.name, "Zeta");
    form.undo();
    EXPECT_EQ(this->shown(form.name), "Alpha");
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Alpha");
}

TYPED_TEST(RecordCycleTest, AppendingShowsAnEmptyRecordThatIsStoredOnlyBySaving) {
    auto& form = this->form;
    this->openForm();
    ASSERT_TRUE(form.append());
    EXPECT_TRUE(form.appendMode());
    EXPECT_EQ(form.changeState(), 3);
    EXPECT_EQ(this->shown(form.name), "");
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    if (this->kView) {
        EXPECT_FALSE(form.append());  // already on a new record
    }

    this->typeInto(form.name, "Delta");
    EXPECT_EQ(form.changeState(), 4);
    ASSERT_TRUE(form.write());
    EXPECT_EQ(host::db::area(1).lastRec(), 4u);
    EXPECT_EQ(this->storedText(4, "LIEFNAME"), "Delta");
    EXPECT_FALSE(form.appendMode());
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_EQ(host::db::area(1).recno(), 4u);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    // The saved new record can be saved again.
    this->typeInto(form.plz, "1");
    EXPECT_TRUE(form.write());
    EXPECT_TRUE(this->boxes.empty());
}

// A move to the new-record position that fails (here a skip the form's skip callable refuses)
// leaves the form on its record, read again in that record's state: announced as new, the record
// would take the next save, meant as a new record, written over it.
TYPED_TEST(RecordCycleTest, AnAppendThatCannotReachTheNewRecordPositionLeavesTheRecordAsItIs) {
    auto& form = this->form;
    this->openForm();
    form.navigator().SkipBlock(host::Value(host::Block([](const host::Args& a) {
        return host::arg(a, 1) == host::Value(4) && host::arg(a, 2).number() > 0 ? host::Value(false)
                                                                                : host::Value();
    })));
    this->states.clear();
    EXPECT_FALSE(form.append());
    EXPECT_FALSE(form.appendMode());
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_EQ(std::count(this->states.begin(), this->states.end(), 3), 0);
    EXPECT_EQ(this->shown(form.name), "Alpha");
    EXPECT_EQ(host::db::area(1).recno(), 1u);

    this->typeInto(form.plz, "4711");
    EXPECT_EQ(form.changeState(), 2);
    ASSERT_TRUE(form.write());
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Alpha");
    EXPECT_EQ(this->storedText(1, "PLZ"), "4711");
}

TYPED_TEST(RecordCycleTest, AppendQuestionAnsweredNoChangesNothing) {
    auto& form = this->form;
    this->openForm();
    this->answers = {data_box::kNo};
    EXPECT_FALSE(form.appendAsking());
    ASSERT_EQ(this->boxes.size(), 1u);
    EXPECT_EQ(this->boxes[0].text, GETRESMSG(3).text());
    EXPECT_EQ(this->boxes[0].title, GETRESMSG(4).text());
    if (this->kView) {
        EXPECT_EQ(this->boxes[0].owner.object(), form.object());
    }
    EXPECT_FALSE(form.appendMode());
    EXPECT_EQ(form.changeState(), 0);
}

TYPED_TEST(RecordCycleTest, UndoOnANewRecordEmptiesItThenGoesBackToTheRecordBefore) {
    auto& form = this->form;
    this->openForm();
    form.next();
    ASSERT_EQ(this->shown(form.name), "Beta");
    form.append();
    this->typeInto(form.name, "Delta");
    ASSERT_EQ(form.changeState(), 4);

    form.undo();
    EXPECT_EQ(this->shown(form.name), "");
    EXPECT_EQ(form.changeState(), 3);
    EXPECT_TRUE(form.appendMode());

    form.undo();
    EXPECT_EQ(this->shown(form.name), "Beta");
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_FALSE(form.appendMode());
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
}

TYPED_TEST(RecordCycleTest, DeletingMovesToTheNeighbourAndTheOnlyRecordLeavesANewOne) {
    auto& form = this->form;
    this->openForm({"Alpha", "Beta"});
    ASSERT_TRUE(form.remove());
    EXPECT_TRUE(this->stored(1, "LIEFNAME").isText());
    EXPECT_EQ(this->shown(form.name), "Beta");
    EXPECT_EQ(form.changeState(), 0);
    {
        int before = host::db::selected();
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTo(1);
        EXPECT_TRUE(host::db::area().isDeleted());
        host::db::close();
        host::db::select(before);
    }
    ASSERT_TRUE(form.remove());
    EXPECT_TRUE(form.appendMode());
    EXPECT_EQ(form.changeState(), 3);
    EXPECT_EQ(this->shown(form.name), "");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

TYPED_TEST(RecordCycleTest, ARequiredEmptyFieldStopsTheSaveAndTakesTheFocus) {
    auto& form = this->form;
    this->openForm({"", "Beta"});
    ASSERT_EQ(this->shown(form.name), "");
    form.name->SetRequired(true);
    this->typeInto(form.plz, "123");
    ASSERT_EQ(form.changeState(), 2);
    ASSERT_EQ(host::SetAppFocus(), host::ObjectRef(form.plz));

    EXPECT_FALSE(form.write());
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(form.name));
    EXPECT_EQ(form.changeState(), 2);
    EXPECT_EQ(this->shown(form.plz), "123");
    EXPECT_EQ(this->storedText(1, "PLZ"), "");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    EXPECT_FALSE(host::db::area(1).notificationsSuspended());

    // Without validation the same save goes through.
    EXPECT_TRUE(form.write(false));
    EXPECT_EQ(this->storedText(1, "PLZ"), "123");
}

TYPED_TEST(RecordCycleTest, AnotherUsersChangeIsShownInsteadOfSaved) {
    auto& form = this->form;
    this->openForm();
    this->commitNow(this->otherStation(), [](host::db::WorkArea& theirs) {
        return theirs.fieldPut("LIEFNAME", host::Value("Other"));
    });

    this->typeInto(form.plz, "999");
    EXPECT_FALSE(form.write());
    ASSERT_EQ(this->boxes.size(), 1u);
    EXPECT_EQ(this->boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(this->boxes[0].title, "Access");
    EXPECT_EQ(this->shown(form.name), "Other");
    EXPECT_EQ(this->shown(form.plz), "");
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_EQ(this->storedText(1, "PLZ"), "");
    // The re-read renewed the buffer: saving now goes through.
    this->typeInto(form.plz, "999");
    EXPECT_TRUE(form.write());
    EXPECT_EQ(this->storedText(1, "PLZ"), "999");
}

// A record another station deleted while it was edited here takes no save: written, the edits would
// vanish with the deleted record while the save reported success.
TYPED_TEST(RecordCycleTest, AnotherUsersDeletionIsShownInsteadOfSavedIntoTheDeletedRecord) {
    auto& form = this->form;
    this->openForm();
    this->commitNow(this->otherStation(), [](host::db::WorkArea& theirs) { return theirs.deleteMark(); });

    this->typeInto(form.plz, "999");
    EXPECT_FALSE(form.write());
    ASSERT_EQ(this->boxes.size(), 1u);
    EXPECT_EQ(this->boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(this->boxes[0].title, "Access");
    EXPECT_EQ(this->storedText(1, "PLZ"), "");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

// With deleted records hidden, as the program has them, the read after that box shows the deleted
// record as the form's own: saved again, the edits would vanish with it all the same while the save
// reported success. Each save is refused with the box.
TYPED_TEST(RecordCycleTest, AnotherUsersDeletionTakesNoSaveAlsoAfterTheDeletedRecordIsReadAgain) {
    host::settings::setDeleted(true);
    auto& form = this->form;
    this->openForm();
    this->commitNow(this->otherStation(), [](host::db::WorkArea& theirs) { return theirs.deleteMark(); });

    for (const char* plz : {"999", "888"}) {
        SCOPED_TRACE(plz);
        this->boxes.clear();
        this->typeInto(form.plz, plz);
        EXPECT_FALSE(form.write());
        // The one box of a changed record; nothing written, nothing left locked.
        ASSERT_EQ(this->boxes.size(), 1u);
        EXPECT_EQ(this->boxes[0].title + "|" + this->boxes[0].text, "Access|" + GETRESMSG(22).text());
        EXPECT_EQ(this->storedText(1, "PLZ"), "");
        EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    }
}

TYPED_TEST(RecordCycleTest, AChangeCommittedWhileTheSaveWaitsForTheLockIsShownInsteadOfOverwritten) {
    auto& form = this->form;
    this->openForm();
    auto station = this->commitLater(this->otherStation(), "LIEFNAME", "Other");
    this->typeInto(form.plz, "999");

    EXPECT_FALSE(form.write());
    ASSERT_TRUE(station->synchronize());
    ASSERT_EQ(this->boxes.size(), 1u);
    EXPECT_EQ(this->boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(this->boxes[0].title, "Access");
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Other");
    EXPECT_EQ(this->storedText(1, "PLZ"), "");
    EXPECT_EQ(this->shown(form.name), "Other");
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

// A value a field cannot hold ends the whole save: the fields written before it are not stored
// either, the edits and the change state stay, the user is told which field, and the program's
// error handler (which ends the program) never hears of it. Once the value fits, the same save
// goes through.
TYPED_TEST(RecordCycleTest, AFieldRefusingItsValueFailsTheWholeSaveAndKeepsTheEdits) {
    auto& form = this->form;
    this->openForm();
    // The price entry's binding stores its value times `scale` in PREIS (N 9.2: at most 999999.99),
    // so that a value the entry shows can be one the field cannot hold.
    double scale = 1e7;
    host::Block preis = host::db::fieldBlock("PREIS", 1);
    auto price = form.addEntry(host::Block([&](const host::Args& a) {
        return a.empty() ? preis() : preis(host::Value(host::arg(a, 0).number() * scale));
    }));
    std::vector<std::string> handled;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        handled.push_back(error.description);
        return false;
    });
    auto liveNames = [&] {
        std::string names;
        int before = host::db::selected();
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setAlias("CHECK")));
        for (host::db::area().goTop(); !host::db::area().eof(); host::db::area().skip())
            names += this->trimmed(host::db::area().fieldGet("LIEFNAME").text()) + ",";
        host::db::close();
        host::db::select(before);
        return names;
    };

    struct Case {
        const char* what;
        bool newRecord;
        int stateKept;
    };
    for (const Case& c : {Case{"a stored record", false, 2}, Case{"a new record", true, 4}}) {
        SCOPED_TRACE(c.what);
        this->boxes.clear();
        if (c.newRecord) {
            ASSERT_TRUE(form.append());
        }
        std::string before = liveNames();
        this->typeInto(form.name, "Zeta ");
        scale = 1e7;
        price->SetData(host::Value(12.5));
        EXPECT_FALSE(form.write());
        EXPECT_TRUE(handled.empty()) << handled.front();
        ASSERT_EQ(this->boxes.size(), 1u);
        EXPECT_NE(this->boxes[0].text.find("PREIS"), std::string::npos) << this->boxes[0].text;
        EXPECT_EQ(this->boxes[0].title, GETRESMSG(13).text());
        EXPECT_EQ(liveNames(), before);
        EXPECT_EQ(this->shown(form.name), "Zeta");
        EXPECT_EQ(form.changeState(), c.stateKept);
        EXPECT_EQ(form.appendMode(), c.newRecord);
        EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
        EXPECT_FALSE(host::db::area(1).notificationsSuspended());
        host::test::settle();
        EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(price));

        scale = 1;
        ASSERT_TRUE(form.write());
        EXPECT_EQ(this->storedText(host::db::area(1).recno(), "LIEFNAME"), "Zeta");
        EXPECT_EQ(this->stored(host::db::area(1).recno(), "PREIS").number(), 12.5);
        EXPECT_EQ(form.changeState(), 0);
    }
    EXPECT_EQ(liveNames(), "Zeta,Beta,Gamma,Zeta,");
    host::setErrorHandler(previous);
}

TYPED_TEST(RecordCycleTest, ALockHeldElsewhereRefusesTheSaveAndKeepsTheEdits) {
    auto& form = this->form;
    this->openForm();
    int other = this->secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(1));
    this->typeInto(form.name, "Zeta ");
    this->pausedSeconds();

    EXPECT_FALSE(form.write());
    EXPECT_EQ(this->pausedSeconds(), 11);
    ASSERT_EQ(this->boxes.size(), 1u);
    EXPECT_EQ(this->shown(form.name), "Zeta");
    EXPECT_EQ(form.changeState(), 2);
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Alpha");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());

    // Once the other holder lets go, the user saves again.
    host::db::area(other).unlockRecord(1);
    EXPECT_TRUE(form.write());
    EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Zeta");
}

// Another station holds the table's header lock past the engine's wait (a long unit, a machine too
// busy to let it run): the save fails with nothing written, also later, the form keeps its edits,
// the user is told to try again, and nothing reaches the program's error handler, which would end
// the program. Once the station lets go, the same save goes through.
TYPED_TEST(RecordCycleTest, AWaitForAnotherStationsLockThatRunsOutFailsTheSaveAndKeepsTheEdits) {
    auto& form = this->form;
    this->openForm();
    auto keptLimit = host::db::setLockWaitLimit(std::chrono::milliseconds(100));
    std::vector<host::Error> reachedProgram;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        reachedProgram.push_back(error);
        return false;
    });
    struct Case {
        const char* what;
        bool newRecord;
        int stateKept;
    };
    for (const Case& c : {Case{"a stored record", false, 2}, Case{"a new record", true, 4}}) {
        SCOPED_TRACE(c.what);
        this->boxes.clear();
        if (c.newRecord) {
            ASSERT_TRUE(form.append());
        }
        uint32_t count = host::db::area(1).lastRec();
        // The name is the index's key, the postcode none: either would go its own way at the unlock.
        this->typeInto(form.name, "Zeta ");
        this->typeInto(form.plz, "12345");
        {
            data_test::LockHolder station(data_test::byteLock(host::db::area(1).fileName(), 1'000'000'000));
            ASSERT_TRUE(station.holding());
            EXPECT_FALSE(form.write());
        }
        for (const host::Error& e : reachedProgram)
            ADD_FAILURE() << "reached the program's handler: " << e.description;
        ASSERT_EQ(this->boxes.size(), 1u);
        EXPECT_EQ(this->boxes[0].title, GETRESMSG(8).text());
        EXPECT_EQ(this->boxes[0].text.rfind(GETRESMSG(7).text(), 0), 0u) << this->boxes[0].text;
        EXPECT_NE(this->boxes[0].text.find("andere Station"), std::string::npos) << this->boxes[0].text;
        EXPECT_EQ(this->shown(form.name), "Zeta");
        EXPECT_EQ(this->shown(form.plz), "12345");
        EXPECT_EQ(form.changeState(), c.stateKept);
        EXPECT_EQ(form.appendMode(), c.newRecord);
        EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
        EXPECT_FALSE(host::db::area(1).fileLocked());
        // Nothing of the failed save is written afterwards either, by the area's next unit.
        host::db::area(1).commit();
        EXPECT_EQ(host::db::area(1).lastRec(), count);
        if (!c.newRecord) {
            EXPECT_EQ(this->storedText(1, "LIEFNAME"), "Alpha");
            EXPECT_EQ(this->storedText(1, "PLZ"), "");
        }

        ASSERT_TRUE(form.write());
        uint32_t saved = host::db::area(1).recno();
        EXPECT_EQ(this->storedText(saved, "LIEFNAME"), "Zeta");
        EXPECT_EQ(this->storedText(saved, "PLZ"), "12345");
        EXPECT_EQ(form.changeState(), 0);
        EXPECT_EQ(host::db::area(1).lastRec(), count + (c.newRecord ? 1 : 0));
    }
    host::setErrorHandler(previous);
    host::db::setLockWaitLimit(keptLimit);
}

TYPED_TEST(RecordCycleTest, ReadOnlyRefusesAppendAndDeleteAndSwitchingOffMakesTheFormEditableAgain) {
    auto& form = this->form;
    this->openForm();
    EXPECT_FALSE(form.setReadOnly(true));
    EXPECT_EQ(form.changeState(), 5);
    EXPECT_FALSE(form.name->isEnabled());
    // Refusals answer false: nothing was created or deleted.
    EXPECT_FALSE(form.append());
    EXPECT_FALSE(form.remove());
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    EXPECT_FALSE(form.appendMode());

    EXPECT_TRUE(form.setReadOnly(false));
    EXPECT_EQ(form.changeState(), 0);
    EXPECT_TRUE(form.name->isEnabled());
    this->typeInto(form.name, "Zeta");
    EXPECT_EQ(form.changeState(), 2);
}

}  // namespace
