// One tab page's own record cycle on real tables: read, write under the record lock, a new record,
// delete and undo, with the change state the dialog is told.

#include <cstdio>

#include "library/base/messages.h"
#include "tests/library/tabs/tab_record_fixture.h"

namespace {

using host::Value;

class PageRecordCycleTest : public TabRecordTest {
protected:
    const std::string kCustomers = "Alpha|Ahrensburg\nBeta|Bremen\n";
};

TEST_F(PageRecordCycleTest, APageWritesItsChangedControlUnderTheLockAndReleasesIt) {
    openForm();
    typeOn(0, "Zeta ");
    std::vector<Value> written;
    pages[0]->WriteBlock(Value(host::Block([&](const host::Args& a) {
        written = {host::arg(a, 0), host::arg(a, 1), host::arg(a, 2)};
        ::sendMessage(host::arg(a, 1), "GetData");
        return Value();
    })));
    ASSERT_TRUE(pages[0]->WriteData());
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].object(), host::ObjectRef(pages[0]));
    EXPECT_EQ(written[1].object(), host::ObjectRef(entries[0]));
    EXPECT_FALSE(written[2].logical());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

// A field refusing its value fails the page's save: the field written before it is not stored
// either, the edits stay and the user is told which field.
TEST_F(PageRecordCycleTest, AFieldRefusingItsValueFailsThePagesSaveAndKeepsTheEdits) {
    openForm();
    typeOn(0, "Zeta ");
    pages[0]->WriteBlock(Value(host::Block([](const host::Args& a) {
        ::sendMessage(host::arg(a, 1), "GetData");
        host::db::area().fieldPut("ORT", Value(5.0));
        return Value();
    })));
    EXPECT_FALSE(pages[0]->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("ORT"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(shown(0), "Zeta");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

TEST_F(PageRecordCycleTest, ANewRecordIsAppendedOnlyWhenItIsWritten) {
    openForm();
    EXPECT_TRUE(pages[0]->AppendData());
    EXPECT_FALSE(pages[0]->AppendData());  // already in append mode
    EXPECT_EQ(dialog->GetChangeState(), 3);
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
    typeOn(0, "Gamma");
    EXPECT_EQ(dialog->GetChangeState(), 4);
    ASSERT_TRUE(pages[0]->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers + "Gamma|\n");
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

// Whoever holds the page as a record navigator and asks it for a new record gets the page's own
// new record, not a bare move of the record pointer behind the page's back.
TEST_F(PageRecordCycleTest, ThePageAskedAsANavigatorForANewRecordStartsItsOwn) {
    openForm();
    vkNavigateDB& navigator = *pages[0];
    EXPECT_TRUE(navigator.Append());
    EXPECT_TRUE(pages[0]->IsAppendMode());
    EXPECT_EQ(dialog->GetChangeState(), 3);
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);
}

TEST_F(PageRecordCycleTest, TheNewRecordQuestionAnsweredNoStartsNothing) {
    openForm();
    answers.push_back(data_box::kNo);
    EXPECT_FALSE(pages[0]->AppendData(Value(true)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(3).text());
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(host::db::area(1).recno(), 1u);
}

// An append callable that leaves the table on a record has started no new record: the dialog must
// not be told there is one.
TEST_F(PageRecordCycleTest, AnAppendThatStaysOnARecordAnnouncesNoNewRecord) {
    openForm();
    pages[0]->AppendBlock(Value(host::Block([](const host::Args&) {
        host::db::area(1).goTo(2);
        return Value();
    })));
    EXPECT_TRUE(pages[0]->AppendData());
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(shown(0), "Beta");
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

TEST_F(PageRecordCycleTest, UndoOfAnUneditedNewRecordReturnsAndOfAnEditedOneStays) {
    openForm();
    host::db::area(1).goTo(2);
    pages[0]->ReadData();
    pages[0]->AppendData();
    pages[0]->UndoAll();
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(host::db::area(1).recno(), 2u);
    EXPECT_EQ(shown(0), "Beta");

    pages[0]->AppendData();
    typeOn(0, "Gamma");
    pages[0]->UndoAll();
    EXPECT_TRUE(pages[0]->IsAppendMode());
    EXPECT_EQ(shown(0), "");
    EXPECT_EQ(dialog->GetChangeState(), 3);
}

// The holder's state also counts the edits of the other pages: an edit there must not keep this
// page's untouched new record from being abandoned.
TEST_F(PageRecordCycleTest, UndoAbandonsAnUntouchedNewRecordWhileAnotherPageHoldsEdits) {
    openForm();
    pages[0]->AppendData();
    typeOn(2, "drei");
    ASSERT_EQ(dialog->GetChangeState(), 4);
    pages[0]->UndoAll();
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(shown(0), "Alpha");
    EXPECT_EQ(shown(2), "drei");
}

TEST_F(PageRecordCycleTest, AnotherUsersChangeIsReadInsteadOfOverwritten) {
    openForm();
    typeOn(1, "Zell      ");
    int other = secondArea("KUNDE");
    host::db::WorkArea& theirs = host::db::area(other);
    theirs.goTo(1);
    ASSERT_TRUE(theirs.lockRecord(1));
    ASSERT_TRUE(theirs.fieldPut("ORT", Value("Anklam")));
    ASSERT_TRUE(theirs.commit());
    theirs.unlockRecord(1);

    EXPECT_FALSE(pages[1]->WriteData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(shown(1), "Anklam");
    EXPECT_EQ(onDisk("KUNDE"), "Alpha|Anklam\nBeta|Bremen\n");
}

TEST_F(PageRecordCycleTest, ARecordHeldByAnotherProcessKeepsTheEditsForALaterSave) {
    openForm();
    typeOn(1, "Zell      ");
    data_test::LockHolder other(data_test::recordLock("KUNDE", 1));
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(pages[1]->WriteData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(7).text());
    EXPECT_EQ(shown(1), "Zell");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(onDisk("KUNDE"), kCustomers);

    other.release();
    ASSERT_TRUE(pages[1]->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), "Alpha|Zell\nBeta|Bremen\n");
}

// Another program puts a shorter copy of the customers in place while the page edits the last
// one: the save meets the file renamed over the page's, and every save after it is refused too,
// the edits kept in the page; the edit never becomes a new record of the copy.
TEST_F(PageRecordCycleTest, AnEditOfARecordTheShorterTableLacksIsNeverAppended) {
    openForm();
    host::db::test::ErrorLog log;
    host::setErrorHandler(log.handler());
    host::db::area(1).goTo(2);
    host::test::settle();
    typeOn(1, "Zell      ");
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
        EXPECT_FALSE(pages[1]->WriteData());
        EXPECT_EQ(shown(1), "Zell");
        EXPECT_EQ(dialog->GetChangeState(), 2);
        EXPECT_FALSE(pages[1]->IsAppendMode());
    }
    EXPECT_FALSE(log.errors.empty());
    EXPECT_EQ(onDisk("KUNDE"), "Alpha|Ahrensburg\n");
    host::setErrorHandler({});
}

TEST_F(PageRecordCycleTest, DeletingTheLastRecordShowsTheOneBefore) {
    openForm();
    host::db::area(1).goTo(2);
    pages[0]->ReadData();
    ASSERT_TRUE(pages[0]->DeleteData());
    EXPECT_EQ(host::db::area(1).recno(), 1u);
    EXPECT_EQ(shown(0), "Alpha");
    EXPECT_EQ(onDisk("KUNDE"), "Alpha|Ahrensburg\n*Beta|Bremen\n");
}

TEST_F(PageRecordCycleTest, APageNotShownYetReadsWithoutReporting) {
    openForm();
    states.clear();
    host::db::area(2).goBottom();
    host::db::area(2).skip(1);
    pages[2]->ReadData();
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(pages[2]->IsBuild());
}

// Taking a page down closes its work area only when the page was told to close it; a table other
// pages still read stays open.
TEST_F(PageRecordCycleTest, DestroyingAPageClosesItsWorkAreaOnlyWhenItIsToCloseIt) {
    openForm();
    pages[2]->DbAutoClose(Value(true));
    pages[0]->Destroy();
    EXPECT_TRUE(host::db::used(1)) << "the customers stay open for the second page";
    pages[2]->Destroy();
    EXPECT_FALSE(host::db::used(2)) << "the notes page closes the table it was to close";
    EXPECT_EQ(pages[2]->status(), 0);
    pages[2]->Destroy();
    EXPECT_FALSE(host::db::used(2)) << "a second take-down does nothing";
    EXPECT_TRUE(host::db::used(1));
}

// The program moved the customers on and the second page read the next one, while the first page
// kept its edit: the first page's own save goes into the customer it shows, not into the next one,
// and the table stays where the program put it.
TEST_F(PageRecordCycleTest, APageSavesIntoTheRecordItReadWhereverTheTableWasMoved) {
    openForm();
    typeOn(0, "Zeta ");
    host::db::area(1).goTo(2);
    typeOn(1, "Zell      ");
    ASSERT_TRUE(pages[0]->WriteData());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(host::db::area(1).recno(), 2u);
    EXPECT_EQ(shown(1), "Zell") << "the other page keeps its edit";
    ASSERT_TRUE(pages[1]->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Zell\n");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

// A new customer begun on the first page while the program moved the table onto a stored one: the
// page's own save appends it instead of writing over the stored customer.
TEST_F(PageRecordCycleTest, APagesNewRecordIsAppendedWhereverTheTableWasMoved) {
    openForm();
    ASSERT_TRUE(pages[0]->AppendData());
    host::test::settle();
    typeOn(0, "Gamma");
    host::db::area(1).goTo(2);
    ASSERT_TRUE(pages[0]->WriteData());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(onDisk("KUNDE"), kCustomers + "Gamma|\n");
    EXPECT_FALSE(pages[0]->IsAppendMode());
    EXPECT_EQ(host::db::area(1).recno(), 2u);
}

// Two pages saved one after the other, each on its own: once both are written no page holds an
// edit and the dialog is unchanged again.
TEST_F(PageRecordCycleTest, PagesSavedOneAfterTheOtherLeaveTheDialogUnchanged) {
    openForm();
    typeOn(0, "Zeta ");
    typeOn(2, "drei");
    ASSERT_TRUE(pages[0]->WriteData());
    EXPECT_TRUE(pages[0]->GetChangedCtrl().array()->empty()) << "the saved edit still counts";
    EXPECT_EQ(dialog->GetChangeState(), 2) << "the note is not saved yet";
    ASSERT_TRUE(pages[2]->WriteData());
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Ahrensburg\nBeta|Bremen\n");
    EXPECT_EQ(onDisk("NOTIZ"), "drei\nzwei\n");
    // The first page follows the program to the next customer when it comes back to the front.
    host::db::area(1).goTo(2);
    clickRider(0);
    EXPECT_EQ(shown(0), "Beta");
}

}  // namespace
