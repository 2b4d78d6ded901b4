// Saving the edits of all pages of a tab control as one write, and undoing them, on real tables:
// everything or nothing reaches the files, which an independent reader checks.

#include <cstdio>
#include <map>

#include "library/base/messages.h"
#include "library/controls/vkCheckBox.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkSettingGroup.h"
#include "tests/library/tabs/tab_record_fixture.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/perl_pack.h"

namespace {

using host::Value;

class WriteAllPagesTest : public TabRecordTest {
protected:
    const std::string kCustomers = "Alpha|Ahrensburg\nBeta|Bremen\n";
    const std::string kNotes = "eins\nzwei\n";

    bool noLocks() {
        return host::db::area(1).lockedRecords().empty() && host::db::area(2).lockedRecords().empty();
    }
    // The table as Perl's XBase reads it, in onDisk's form: one line per record, "*" before a
    // deleted one, the fields trimmed and separated by "|".
    std::string byXBase(const std::string& table) {
        static const char* kDump = R"(
use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($deleted, @fields) = $t->get_record($i);
    s/\s+$// for @fields;
    print(($deleted ? "*" : "") . join("|", @fields) . "\n");
}
)";
        return host::db::test::runProgram({"perl", "-e", kDump, file(table)});
    }
};

TEST_F(WriteAllPagesTest, EditsOnTwoPagesAreSavedInOneWrite) {
    openForm();
    typeOn(0, "Zeta ");
    typeOn(1, "Zell      ");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);

    std::vector<std::pair<host::ObjectRef, bool>> afterWrite;
    Value block(host::Block([&](const host::Args& a) {
        afterWrite.push_back({host::arg(a, 0).object(), host::arg(a, 1).logical()});
        return Value();
    }));
    ASSERT_TRUE(tabs->WriteData(Value(), Value(), Value(), block));
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Zell\nBeta|Bremen\n");
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(noLocks());
    EXPECT_TRUE(boxes.empty());
    // Every page was told, with or without changes, in page order.
    ASSERT_EQ(afterWrite.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(afterWrite[i].first, host::ObjectRef(pages[i]));
        EXPECT_FALSE(afterWrite[i].second);
    }
    // The pages read the stored record again: a second save finds nothing to write.
    EXPECT_TRUE(pages[0]->GetChangedCtrl().array()->empty());
    EXPECT_EQ(shown(1), "Zell");
    states.clear();
    EXPECT_TRUE(tabs->WriteData());
    EXPECT_TRUE(states.empty());
}

TEST_F(WriteAllPagesTest, UndoDiscardsTheEditsOfBothPages) {
    openForm();
    typeOn(0, "Zeta ");
    typeOn(2, "drei");
    ASSERT_EQ(dialog->GetChangeState(), 2);
    tabs->UndoAll();
    EXPECT_EQ(shown(0), "Alpha");
    EXPECT_EQ(shown(2), "eins");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
}

// The dialog must go on counting the edits of one page while another page reads its record.
TEST_F(WriteAllPagesTest, APageReadingItsRecordKeepsTheChangeOfAnotherPage) {
    openForm();
    typeOn(2, "drei");
    ASSERT_EQ(dialog->GetChangeState(), 2);
    pages[0]->ReadData();
    EXPECT_EQ(dialog->GetChangeState(), 2);
    // Coming back to the edited page keeps the edit.
    clickRider(0);
    clickRider(2);
    EXPECT_EQ(shown(2), "drei");
    pages[2]->UndoAll();
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

// A record lock the program held before the save is the program's own: the save writes under it and
// leaves it held, releasing only the locks it took itself.
TEST_F(WriteAllPagesTest, ALockTheProgramHeldBeforeTheSaveStaysHeld) {
    openForm();
    ASSERT_TRUE(host::db::area(1).lockRecord(1));
    typeOn(0, "Zeta ");
    typeOn(2, "drei");
    ASSERT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(onDisk("NOTIZ"), "drei\nzwei\n");
    EXPECT_EQ(host::db::area(1).lockedRecords(), std::vector<uint32_t>{1});
    EXPECT_TRUE(host::db::area(2).lockedRecords().empty()) << "the save's own lock is gone";
    host::db::area(1).unlockRecord(1);
}

TEST_F(WriteAllPagesTest, AFailedValidationShowsThePageWithTheControlAndWritesNothing) {
    openForm();
    entries[1]->PostValidate(host::Block([](const host::Args& a) {
        auto entry = host::arg(a, 0).objectAs<vkSLE>();
        return Value(entry->text().rfind('X', 0) != 0);
    }));
    typeOn(1, "Xanten");
    typeOn(0, "Zeta ");
    ASSERT_EQ(tabs->GetActivePage().object(), host::ObjectRef(pages[0]));

    EXPECT_FALSE(tabs->WriteData());
    host::test::settle();
    EXPECT_EQ(tabs->GetActivePage().object(), host::ObjectRef(pages[1]));
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(entries[1]));
    // Every page keeps its edits; nothing was written or locked.
    EXPECT_EQ(shown(0), "Zeta");
    EXPECT_EQ(shown(1), "Xantenburg");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_TRUE(noLocks());
}

// The same for an entry inside a group box on the page in the background: the group stands for it
// in the page's list, and is checked although its page is not the one shown.
TEST_F(WriteAllPagesTest, AFailedValidationInAGroupOnAPageBehindShowsItsPageAndWritesNothing) {
    openForm();
    host::Value area(std::static_pointer_cast<host::Object>(pages[1]->drawingArea()));
    auto group = host::make<vkGroup>(area, Value(), Value::array({10, 40}), Value::array({200, 60}));
    group->Create();
    std::string kept = "Nord";
    auto region = vkSLE::New(Value(std::static_pointer_cast<host::Object>(group)), {}, Value::array({10, 10}),
                             Value::array({120, 20}));
    region->dataLink(host::Block([&kept](const host::Args& a) {
        if (!a.empty())
            kept = a[0].text();
        return Value(kept);
    }));
    region->PostValidate(host::Block([](const host::Args& a) {
        auto entry = host::arg(a, 0).objectAs<vkSLE>();
        return Value(entry->text().rfind('X', 0) != 0);
    }));
    region->Create();
    pages[1]->RegisterControl(Value(std::static_pointer_cast<host::Object>(group)));
    pages[1]->ReadData();
    clickRider(1);
    typeInto(region, "X");
    ASSERT_TRUE(group->Changed());
    typeOn(0, "Zeta ");
    ASSERT_EQ(tabs->GetActivePage().object(), host::ObjectRef(pages[0]));

    EXPECT_FALSE(tabs->WriteData()) << "saved past the failing entry of the page behind";
    host::test::settle();
    EXPECT_EQ(tabs->GetActivePage().object(), host::ObjectRef(pages[1]));
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(region));
    EXPECT_EQ(kept, "Nord");
    EXPECT_EQ(shown(0), "Zeta");
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_TRUE(noLocks());
}

TEST_F(WriteAllPagesTest, AnotherUsersChangeIsShownAndNothingIsWritten) {
    openForm();
    typeOn(2, "drei");
    typeOn(1, "Zell      ");
    int other = secondArea("KUNDE");
    host::db::WorkArea& theirs = host::db::area(other);
    theirs.goTo(1);
    ASSERT_TRUE(theirs.lockRecord(1));
    ASSERT_TRUE(theirs.fieldPut("NAME", Value("Other")));
    ASSERT_TRUE(theirs.commit());
    theirs.unlockRecord(1);

    EXPECT_FALSE(tabs->WriteData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(onDisk("KUNDE"), "Other|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
    EXPECT_EQ(shown(2), "drei");
    EXPECT_TRUE(noLocks());
}

// A new record on page 1 and a note on page 3 whose record another process holds: no page is
// written, and no blank customer is left behind for page 1 to take for its own record later.
TEST_F(WriteAllPagesTest, ALockHeldByAnotherProcessWritesNothingAndLeavesNoBlankRecord) {
    openForm();
    tabs->AppendData(Value(10));
    host::test::settle();
    EXPECT_TRUE(pages[0]->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 3);
    typeOn(0, "Gamma");
    typeOn(2, "drei");
    EXPECT_EQ(dialog->GetChangeState(), 4);

    data_test::LockHolder other(data_test::recordLock("NOTIZ", 1));
    ASSERT_TRUE(other.holding());

    EXPECT_FALSE(tabs->WriteData());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, GETRESMSG(7).text());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
    EXPECT_TRUE(noLocks());
    EXPECT_EQ(shown(0), "Gamma");
    EXPECT_EQ(shown(2), "drei");
    EXPECT_EQ(dialog->GetChangeState(), 4);

    other.release();

    // Once the other process let go, the same edits are saved: the new customer is appended.
    ASSERT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers + "Gamma|\n");
    EXPECT_EQ(onDisk("NOTIZ"), "drei\nzwei\n");
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(noLocks());
}

// A new record's blank append, its fields and its keys are written under the table's file lock, so
// that they reach the files as one unit: a station killed between the append and the fields would
// otherwise leave a blank customer behind for every other station.
TEST_F(WriteAllPagesTest, ANewRecordIsWrittenUnderTheFileLockAndTheLockGoesWithTheWrite) {
    openForm();
    tabs->AppendData(Value(10));
    host::test::settle();
    typeOn(0, "Gamma");
    std::vector<bool> fileLockedWhileWriting;
    Value block(host::Block([&](const host::Args&) {
        fileLockedWhileWriting.push_back(host::db::area(1).fileLocked());
        return Value();
    }));
    ASSERT_TRUE(tabs->WriteData(Value(), Value(), Value(), block));
    ASSERT_FALSE(fileLockedWhileWriting.empty());
    EXPECT_TRUE(fileLockedWhileWriting.front());
    EXPECT_FALSE(host::db::area(1).fileLocked());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers + "Gamma|\n");
    EXPECT_TRUE(noLocks());
}

TEST_F(WriteAllPagesTest, AChangeCommittedWhileTheWriteWaitsForTheLockIsShownInsteadOfOverwritten) {
    openForm();
    typeOn(1, "Zell      ");
    auto station = commitLater(secondArea("KUNDE"), "NAME", "Other");
    EXPECT_FALSE(tabs->WriteData());
    ASSERT_TRUE(station->synchronize());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(onDisk("KUNDE"), "Other|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(shown(1), "Ahrensburg");
    EXPECT_TRUE(noLocks());
}

// A new record is checked whole: a required value the user never touched must not be stored empty.
TEST_F(WriteAllPagesTest, ANewRecordWithARequiredValueLeftEmptyIsNotStored) {
    openForm();
    host::Value area(std::static_pointer_cast<host::Object>(pages[0]->drawingArea()));
    auto town = vkSLE::New(area, {}, Value::array({80, 100}), Value::array({120, 20}));
    town->dataLink(host::db::fieldBlock("ORT", 1));
    town->SetRequired(true);
    town->Create();
    pages[0]->RegisterControl(Value(town));
    tabs->AppendData();
    typeOn(0, "Gamma");

    EXPECT_FALSE(tabs->WriteData());
    host::test::settle();
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(town));
    EXPECT_TRUE(pages[0]->IsAppendMode());
    EXPECT_EQ(shown(0), "Gamma");
}

TEST_F(WriteAllPagesTest, NothingChangedWritesNothingAndReportsNothing) {
    openForm();
    states.clear();
    EXPECT_TRUE(tabs->WriteData());
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
}

// A page taken out between RemovePage and SetPage leaves an empty slot at the front of the list.
TEST_F(WriteAllPagesTest, WritingAppendingAndUndoingPassOverMissingPages) {
    openForm();
    clickRider(1);
    ASSERT_EQ(shown(1), "Ahrensburg");
    typeOn(2, "drei");
    ASSERT_EQ(tabs->RemovePage(Value(pages[0])), 1);
    EXPECT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("NOTIZ"), "drei\nzwei\n");
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);

    tabs->AppendData();  // the first page there is: the second
    EXPECT_TRUE(pages[1]->IsAppendMode());
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(shown(1), "");
    tabs->UndoAll();
    EXPECT_FALSE(pages[1]->IsAppendMode());
    EXPECT_EQ(host::db::area(1).recno(), 1u);
    EXPECT_EQ(shown(1), "Ahrensburg");
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);

    tabs->SetPage(Value(1), Value(pages[0]));
    EXPECT_EQ(tabs->TabPages().array()->at(0).objectAs<vkTabPage>(), pages[0]);
}

TEST_F(WriteAllPagesTest, AppendingAddressesAPageByItsIdAndUndoReturnsToTheRecordBefore) {
    openForm();
    clickRider(2);
    host::db::area(2).goTo(2);
    pages[2]->ReadData();
    ASSERT_EQ(shown(2), "zwei");
    tabs->AppendData(Value(70));
    EXPECT_FALSE(pages[0]->IsAppendMode() || pages[2]->IsAppendMode());
    tabs->AppendData(Value(pages[2]));
    EXPECT_TRUE(pages[2]->IsAppendMode());
    EXPECT_EQ(shown(2), "");
    tabs->UndoAll();
    EXPECT_FALSE(pages[2]->IsAppendMode());
    EXPECT_EQ(host::db::area(2).recno(), 2u);
    EXPECT_EQ(shown(2), "zwei");
}

}  // namespace

namespace {

using host::Value;

// A page standing untouched on a new record takes no part in a save that fails on another page: it
// keeps its new record, and undo takes it back to the record it came from.
TEST_F(WriteAllPagesTest, AFailedSaveLeavesAnUntouchedNewRecordOfAnotherPageAsItWas) {
    openForm();
    tabs->AppendData(Value(10));
    host::test::settle();
    ASSERT_TRUE(pages[0]->IsAppendMode());
    ASSERT_EQ(shown(0), "");
    typeOn(2, "drei");
    data_test::LockHolder other(data_test::recordLock("NOTIZ", 1));
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(tabs->WriteData());
    EXPECT_TRUE(pages[0]->IsAppendMode()) << "the page without changes keeps its new record";
    other.release();
    tabs->UndoAll();
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(host::db::area(1).recno(), 1u);
    EXPECT_EQ(shown(0), "Alpha");
    EXPECT_EQ(shown(2), "eins");
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
}

// Two new records, the second refused its table's lock when the first was appended already: the
// first is taken back (marked deleted), its page stays on a new record with its edits, and the
// save tried again once the lock is free appends both, never writing into the record taken back.
TEST_F(WriteAllPagesTest, ASaveRefusedAtASecondAppendAndTriedAgainAppendsBothAnew) {
    openForm();
    tabs->AppendData(Value(10));
    tabs->AppendData(Value(30));
    host::test::settle();
    typeOn(0, "Gamma");
    typeOn(2, "drei");
    ASSERT_TRUE(pages[0]->IsAppendMode());
    ASSERT_TRUE(pages[2]->IsAppendMode());

    data_test::LockHolder other(data_test::recordLock("NOTIZ", 1));
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers + "*|\n");
    EXPECT_EQ(byXBase("KUNDE"), kCustomers + "*|\n");
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
    EXPECT_EQ(byXBase("NOTIZ"), kNotes);
    EXPECT_TRUE(noLocks());
    EXPECT_TRUE(pages[0]->IsAppendMode());
    EXPECT_TRUE(host::db::area(1).eof()) << "the page stands on record " << host::db::area(1).recno();
    EXPECT_EQ(shown(0), "Gamma");
    EXPECT_EQ(shown(2), "drei");
    EXPECT_EQ(dialog->GetChangeState(), 4);
    other.release();

    std::size_t asked = boxes.size();
    EXPECT_TRUE(tabs->WriteData());
    EXPECT_EQ(boxes.size(), asked) << boxes.back().text;
    EXPECT_EQ(onDisk("KUNDE"), kCustomers + "*|\nGamma|\n");
    EXPECT_EQ(byXBase("KUNDE"), kCustomers + "*|\nGamma|\n");
    EXPECT_EQ(onDisk("NOTIZ"), kNotes + "drei\n");
    EXPECT_EQ(byXBase("NOTIZ"), kNotes + "drei\n");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(noLocks());
}

// A field refusing its value on one page fails the save of all pages: what the earlier pages wrote
// is not stored either, every page keeps its edits, the refusing page comes to the front and the
// user is told which field.
TEST_F(WriteAllPagesTest, AFieldRefusingItsValueOnOnePageWritesNothingOnAnyPage) {
    openForm();
    typeOn(0, "Zeta ");
    typeOn(2, "drei");
    clickRider(0);
    // The note page's write puts a number into its character field: the engine refuses it.
    pages[2]->WriteBlock(Value(host::Block([](const host::Args&) {
        host::db::area().fieldPut("TEXT", Value(3.0));
        return Value();
    })));
    EXPECT_FALSE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("TEXT"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(shown(0), "Zeta");
    EXPECT_EQ(shown(2), "drei");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    host::test::settle();
    EXPECT_TRUE(pages[2]->IsActive());
    EXPECT_TRUE(noLocks());

    pages[2]->WriteBlock(Value(host::Block([](const host::Args& a) {
        ::sendMessage(host::arg(a, 1), "GetData");
        return Value();
    })));
    EXPECT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(onDisk("NOTIZ"), "drei\nzwei\n");
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

// A page standing untouched on a new record writes no record in a save of the other pages, and the
// after-write callable is told so.
TEST_F(WriteAllPagesTest, AnUntouchedPageOnANewRecordIsWrittenOutOfAppendMode) {
    openForm();
    tabs->AppendData(Value(10));
    host::test::settle();
    ASSERT_TRUE(pages[0]->IsAppendMode());
    typeOn(2, "drei");
    std::vector<bool> appendModes;
    Value block(host::Block([&](const host::Args& a) {
        appendModes.push_back(host::arg(a, 1).logical());
        return Value();
    }));
    ASSERT_TRUE(tabs->WriteData(Value(), Value(), Value(), block));
    EXPECT_EQ(appendModes, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    EXPECT_EQ(onDisk("NOTIZ"), "drei\nzwei\n");
}

// The commit of a later page failing (its table cut short by another program once everything was
// held) leaves that page's edits on the screen and its change standing, and the save false; the
// earlier page, committed, shows what it stored.
TEST_F(WriteAllPagesTest, APageWhoseCommitFailsKeepsItsEditsOnTheScreen) {
    openForm();
    typeOn(0, "Zeta ");
    typeOn(2, "drei");
    std::vector<std::string> errors;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        errors.push_back(error.description);
        return false;
    });
    Value cut(host::Block([&](const host::Args& a) {
        if (host::arg(a, 0).object() == host::ObjectRef(pages[2]))
            // Cut to the header of its one field as another program cuts it: the form holds the
            // table's lease.
            host::db::test::cutByAnotherProgram(file("NOTIZ"), 65);
        return Value();
    }));
    EXPECT_FALSE(tabs->WriteData(Value(), Value(), Value(), cut));
    host::setErrorHandler(previous);
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(shown(0), "Zeta");
    EXPECT_EQ(shown(2), "drei");
    EXPECT_FALSE(pages[2]->GetChangedCtrl().array()->empty());
    EXPECT_TRUE(pages[0]->GetChangedCtrl().array()->empty());
    EXPECT_NE(dialog->GetChangeState(), 0);
    EXPECT_TRUE(noLocks());
}

// Another program packs the customers while the Ort page shows Gamma, the record the pack replaces
// at its number by Delta: the write is refused with the engine's error, nothing is written on any
// page, and the page keeps the town typed over Gamma's instead of reading Delta in as its record.
TEST_F(WriteAllPagesTest, RecordsMovedUnderTheIndexesLeaveThePageWithItsEdits) {
    openForm();
    host::db::WorkArea& customers = host::db::area(1);
    ASSERT_TRUE(customers.lockFile());
    for (auto [name, town] : {std::pair{"Gamma", "Gera"}, std::pair{"Delta", "Dessau"}})
        ASSERT_TRUE(customers.appendBlank() && customers.fieldPut("NAME", Value(name)) &&
                    customers.fieldPut("ORT", Value(town)));
    ASSERT_TRUE(customers.commit());
    ASSERT_TRUE(customers.createIndex("KUNDNAME", "KUNDNAME", "NAME"));
    customers.unlockAll();
    pages[0]->Goto(Value(3));
    pages[0]->ReadData();
    pages[1]->ReadData();
    typeOn(1, "Zell");
    typeOn(2, "drei");
    ASSERT_EQ(shown(1), "Zell");
    host::db::test::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, file("KUNDE")});
    const std::string packed = "Alpha|Ahrensburg\nBeta|Bremen\nDelta|Dessau\nENDX|Ahrensburg\n";
    ASSERT_EQ(onDisk("KUNDE"), packed);

    std::vector<host::Error> errors;
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error& error) {
        errors.push_back(error);
        return false;
    });
    EXPECT_FALSE(tabs->WriteData());
    host::setErrorHandler(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].genCode, host::gen::kMovedUnderIndexes);
    EXPECT_TRUE(boxes.empty()) << "no box of a record another user changed";
    EXPECT_EQ(shown(1), "Zell");
    EXPECT_EQ(shown(2), "drei");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(onDisk("KUNDE"), packed);
    EXPECT_EQ(onDisk("NOTIZ"), kNotes);
    EXPECT_TRUE(noLocks());
}

// A page with a group of check boxes: once its choice is saved, or undone, the page holds no edit,
// and the window goes back to unchanged when the other pages read their records.
TEST_F(WriteAllPagesTest, ASavedOrUndoneChoiceOfAGroupLeavesThePageUnchanged) {
    openForm();
    bool fax = false;
    host::Value area(std::static_pointer_cast<host::Object>(pages[1]->drawingArea()));
    auto group = host::make<vkSettingGroup>(area, Value(), Value::array({10, 10}), Value::array({150, 60}));
    group->Create();
    auto box = vkCheckBox::New(Value(std::static_pointer_cast<host::Object>(group)), {},
                               Value::array({10, 10}), Value::array({100, 20}));
    box->setCaption("Fax");
    box->dataLink(host::Block([&fax](const host::Args& a) {
        if (!a.empty())
            fax = a[0].logical();
        return Value(fax);
    }));
    box->Create();
    clickRider(1);
    host::input::click(box, {5, 5});
    host::test::settle();
    ASSERT_EQ(dialog->GetChangeState(), 2);
    ASSERT_TRUE(tabs->WriteData());
    EXPECT_TRUE(fax);
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(pages[1]->GetChangedCtrl().array()->empty());

    typeOn(0, "Zeta ");
    ASSERT_EQ(dialog->GetChangeState(), 2);
    pages[0]->UndoAll();
    EXPECT_EQ(shown(0), "Alpha");
    EXPECT_EQ(dialog->GetChangeState(), 0) << "the group's saved choice still counted as an edit";

    // A choice undone before it is saved is gone as well.
    clickRider(1);
    host::input::click(box, {5, 5});
    host::test::settle();
    ASSERT_EQ(dialog->GetChangeState(), 2);
    tabs->UndoAll();
    EXPECT_TRUE(box->editBuffer().logical());
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(fax);
}

// A check box on a page, bound to a flag of each customer: once its tick is saved the page holds
// no edit, so it reads the next customer when it comes back to the front, and a save there keeps
// that customer's own flag.
TEST_F(WriteAllPagesTest, ASavedTickLeavesThePageFreeToReadTheNextRecord) {
    openForm();
    std::map<uint32_t, bool> flags{{1, false}, {2, false}};
    host::Value area(std::static_pointer_cast<host::Object>(pages[1]->drawingArea()));
    auto box = vkCheckBox::New(area, {}, Value::array({10, 10}), Value::array({100, 20}));
    box->setCaption("Fax");
    box->dataLink(host::Block([&flags](const host::Args& a) {
        uint32_t recno = host::db::area(1).recno();
        if (!a.empty())
            flags[recno] = a[0].logical();
        return Value(flags[recno]);
    }));
    box->Create();
    clickRider(1);
    host::input::click(box, {5, 5});
    host::test::settle();
    ASSERT_EQ(dialog->GetChangeState(), 2);
    ASSERT_TRUE(tabs->WriteData());
    EXPECT_TRUE(flags[1]);
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(pages[1]->GetChangedCtrl().array()->empty()) << "the saved tick still counts as an edit";

    clickRider(0);
    host::db::area(1).goTo(2);  // the program moves on and reads the page in front
    pages[0]->ReadData();
    EXPECT_EQ(shown(0), "Beta");
    clickRider(1);
    EXPECT_FALSE(box->editBuffer().logical()) << "the page shows Alpha's tick with Beta";
    typeOn(0, "Bert ");
    ASSERT_TRUE(tabs->WriteData());
    EXPECT_TRUE(flags[1]);
    EXPECT_FALSE(flags[2]);
    EXPECT_EQ(onDisk("KUNDE"), "Alpha|Ahrensburg\nBert|Bremen\n");
}

// Two pages on one table that read different customers: the program moved the table on and the
// page brought to the front read the next customer, while the first page kept its edit. Each
// page's edit goes into the customer that page shows, and each page shows its own customer again.
TEST_F(WriteAllPagesTest, PagesOnOneTableThatReadDifferentRecordsEachSaveIntoTheirOwn) {
    openForm();
    typeOn(0, "Zeta ");
    host::db::area(1).goTo(2);
    typeOn(1, "Zell      ");
    ASSERT_EQ(shown(0), "Zeta");

    ASSERT_TRUE(tabs->WriteData());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Zell\n");
    EXPECT_EQ(shown(0), "Zeta");
    EXPECT_EQ(shown(1), "Zell");
    EXPECT_EQ(host::db::area(1).recno(), 2u) << "the table stays where the program put it";
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(noLocks());
}

// The same where the customer the other page read holds what the first page read: the check of
// the record finds no change, and the first page's edit must still not go into the other customer.
TEST_F(WriteAllPagesTest, AnEditIsNotSavedIntoALikeRecordAnotherPageRead) {
    openForm();
    typeOn(0, "Zeta ");
    host::db::WorkArea& customers = host::db::area(1);
    customers.goTo(2);
    ASSERT_TRUE(customers.lockRecord(2));
    ASSERT_TRUE(customers.fieldPut("NAME", Value("Alpha")) && customers.fieldPut("ORT", Value("Ahrensburg")));
    ASSERT_TRUE(customers.commit());
    customers.unlockRecord(2);
    typeOn(1, "Zell      ");

    ASSERT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nAlpha|Zell\n");
    EXPECT_TRUE(noLocks());
}

// A new customer begun on the first page while the program moved the table back onto a stored
// customer for the second page: the new customer is appended, not written over the stored one.
TEST_F(WriteAllPagesTest, ANewRecordOfOnePageIsAppendedWhileAnotherPageShowsAStoredOne) {
    openForm();
    tabs->AppendData(Value(10));
    host::test::settle();
    ASSERT_TRUE(pages[0]->IsAppendMode());
    typeOn(0, "Gamma");
    host::db::area(1).goTo(2);
    typeOn(1, "Zell      ");
    ASSERT_EQ(shown(0), "Gamma");

    ASSERT_TRUE(tabs->WriteData());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(onDisk("KUNDE"), "Alpha|Ahrensburg\nBeta|Zell\nGamma|\n");
    EXPECT_EQ(shown(0), "Gamma");
    EXPECT_EQ(shown(1), "Zell");
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_TRUE(noLocks());
}

// Another user changed the customer the first page read: that page shows the customer as stored,
// the second page keeps its edit of the other customer, and nothing is written.
TEST_F(WriteAllPagesTest, AnotherUsersChangeIsShownOnThePageThatReadTheRecord) {
    openForm();
    typeOn(0, "Zeta ");
    host::db::area(1).goTo(2);
    typeOn(1, "Zell      ");
    host::db::WorkArea& theirs = host::db::area(secondArea("KUNDE"));
    theirs.goTo(1);
    ASSERT_TRUE(theirs.lockRecord(1));
    ASSERT_TRUE(theirs.fieldPut("NAME", Value("Other")));
    ASSERT_TRUE(theirs.commit());
    theirs.unlockRecord(1);

    EXPECT_FALSE(tabs->WriteData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(onDisk("KUNDE"), "Other|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(shown(0), "Other");
    EXPECT_EQ(shown(1), "Zell");
    EXPECT_EQ(host::db::area(1).recno(), 2u);
    EXPECT_TRUE(noLocks());

    // The first page now holds the stored customer: the second page's edit is saved on its own.
    ASSERT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), "Other|Ahrensburg\nBeta|Zell\n");
}

// Another program puts a shorter copy of the customers in place while the second page edits the
// last one and the program has moved the table back to the first: the edit is neither written into
// another customer nor appended to the copy; the page keeps it, and the engine's word is the only
// one the user gets.
TEST_F(WriteAllPagesTest, AnEditOfARecordTheShorterTableLacksIsKeptAndNotWritten) {
    openForm();
    host::db::test::ErrorLog log;
    host::setErrorHandler(log.handler());
    host::db::area(1).goTo(2);
    typeOn(1, "Zell      ");
    host::db::area(1).goTo(1);
    static const char* kMake = R"(
import dbf, sys
t = dbf.Table(sys.argv[1], 'NAME C(10); ORT C(10)', codepage='cp850')
t.open(dbf.READ_WRITE)
t.append(('Alpha', 'Ahrensburg'))
t.close()
)";
    host::db::test::runProgram({"/usr/bin/python3", "-c", kMake, path("COPY.DBF")});
    ASSERT_EQ(std::rename(path("COPY.DBF").c_str(), file("KUNDE").c_str()), 0);

    for (int save = 0; save < 2; ++save) {
        EXPECT_FALSE(tabs->WriteData());
        EXPECT_EQ(shown(1), "Zell");
        EXPECT_EQ(dialog->GetChangeState(), 2);
    }
    EXPECT_FALSE(log.errors.empty());
    EXPECT_TRUE(boxes.empty()) << "no box of a record another user changed";
    EXPECT_EQ(onDisk("KUNDE"), "Alpha|Ahrensburg\n");
    host::setErrorHandler({});
}

}  // namespace
