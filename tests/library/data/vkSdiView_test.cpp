// The data view inside a host dialog's drawing area, on a real supplier table (DBF with an NTX index
// on the name) in a temporary data directory, with real single-line entries bound to the fields and
// driven through the input layer: read, edit, save, undo, append, delete, the change state, Tab
// order and focus, validation, another user's change, and the focus frame and geometry.

#include "library/data/vkSdiView.h"

#include <gtest/gtest.h>

#include "library/base/messages.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/settings.h"
#include "platform/gui/dialog.h"
#include "platform/gui/drawing_area.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/threads/settle.h"
#include "tests/library/data/data_test_support.h"

namespace {

constexpr int kHome = 0x10024;
constexpr int kTab = 9;
constexpr int kShiftTab = 0x20009;

class SdiViewTest : public data_test::DataTest {
protected:
    std::shared_ptr<host::Dialog> host_;
    std::shared_ptr<vkSdiView> view;
    std::shared_ptr<vkSLE> name, plz;
    std::vector<int> states;

    void SetUp() override {
        DataTest::SetUp();
        host::settings::setDeleted(true);
        // The first query of the process switches insert mode on; make that happen now, so that every
        // test types in overstrike mode whether it runs alone or after others.
        SETINSERTMODE();
        SETINSERTMODE(false);
        host_ = host::make<host::Dialog>();
        host_->init({}, {}, host::PointF{10, 10}, host::SizeF{400, 300}, {}, true);
        host_->create();
    }
    void TearDown() override {
        if (view)
            view->Destroy();
        if (host_)
            host_->destroy();
        host::test::settle();
        host::db::closeAll();
        DataTest::TearDown();
    }

    // A view on the host dialog, not yet created.
    void makeView(const host::Value& aSize = {}) {
        view = host::make<vkSdiView>(host::Value(host_), host::Value(), host::Value(), aSize);
    }

    std::shared_ptr<vkSLE> entry(double y, const std::string& field) {
        auto sle = vkSLE::New(host::Value(std::static_pointer_cast<host::Object>(view)), {},
                              host::Value::array({80, y}), host::Value::array({120, 20}));
        sle->dataLink(host::db::fieldBlock(field, 1));
        sle->Create();
        return sle;
    }

    // Suppliers indexed by name, a view connected to their work area with an entry for the name and
    // one for the postcode, shown; each change state from then on is recorded.
    void openView(const std::vector<std::string>& names = {"Alpha", "Beta", "Gamma"}) {
        makeSuppliers(names);
        ASSERT_TRUE(host::db::area().createIndex("LIEFNAME", "", "LIEFNAME"));
        host::db::area().goTop();
        makeView();
        ASSERT_EQ(view->ConnectDb(host::Value("LIEF")), 1);
        view->Create(host::Value(host_));
        name = entry(200, "LIEFNAME");
        plz = entry(170, "PLZ");
        view->ChangeState(host::Block([this](const host::Args& a) {
            states.push_back(int(host::arg(a, 1).number()));
            return host::Value();
        }));
        view->Show();
        host::test::settle();
    }

    // Types over the start of the entry, after the events the last operation queued (as the event
    // loop would handle them before the user's next key).
    static void typeInto(const std::shared_ptr<vkSLE>& sle, const std::string& text) {
        host::test::settle();
        sle->SetFocus();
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
    std::string shown(const std::shared_ptr<vkSLE>& sle) { return trimmed(sle->text()); }
    std::string storedText(uint32_t recno, const std::string& field) {
        return trimmed(stored(recno, field).text());
    }
};

// --- Structure and display --------------------------------------------------------------------------

TEST_F(SdiViewTest, LiesInTheDialogsDrawingAreaAtTheOriginWithItsSize) {
    makeView();
    EXPECT_TRUE(host::isDerivedFrom(*view, "vkNavigateDB"));
    EXPECT_EQ(view->GetDialog(), host::ObjectRef(host_));
    view->Create(host::Value(host_), {}, host::Value::array({33, 44}), {});
    EXPECT_EQ(view->status(), 1);
    EXPECT_EQ(view->parent(), host_->drawingArea());
    EXPECT_EQ(view->currentPos().x, 0);
    EXPECT_EQ(view->currentPos().y, 0);
    EXPECT_EQ(view->currentSize().width, host_->drawingArea()->currentSize().width);
    EXPECT_EQ(view->currentSize().height, host_->drawingArea()->currentSize().height);
    // Created hidden: the first Show displays it.
    EXPECT_FALSE(view->isVisible());
    view->Show();
    EXPECT_TRUE(view->isVisible());

    // Given the drawing area itself, the dialog that owns it is the view's dialog.
    auto second =
        host::make<vkSdiView>(host::Value(std::static_pointer_cast<host::Object>(host_->drawingArea())));
    EXPECT_EQ(second->GetDialog(), host::ObjectRef(host_));
}

TEST_F(SdiViewTest, PropertiesFilterTheirArguments) {
    makeView();
    EXPECT_TRUE(view->ViewID(7).isNil());
    view->Create(host::Value(host_));
    EXPECT_EQ(view->ViewID(9).number(), 7);  // fixed once created
    EXPECT_EQ(view->ViewID().number(), 7);
    EXPECT_FALSE(view->Center(host::Value("yes")));
    EXPECT_FALSE(view->Center(true));
    EXPECT_TRUE(view->Center());
    EXPECT_FALSE(view->TaskList(true));
    EXPECT_EQ(view->Title("x"), "");
    host::Block block([](const host::Args&) { return host::Value(); });
    view->XKeyboard(host::Value(block));
    EXPECT_TRUE(view->XKeyboard(host::Value(5)).isBlock());  // ignored
    EXPECT_TRUE(view->XKeyboard(host::Value()).isBlock());   // cleared
    EXPECT_TRUE(view->XKeyboard().isNil());
}

TEST_F(SdiViewTest, FirstShowReadsTheRecordFocusesTheFirstEntryAndAnnouncesTheState) {
    openView();
    EXPECT_EQ(shown(name), "Alpha");
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_EQ(states, std::vector<int>{0});
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    EXPECT_EQ(view->GetLastFocusCtrl(), host::ObjectRef(name));
    host::Value edits = view->GetEditControls();
    ASSERT_EQ(edits.array()->size(), 2u);
    EXPECT_EQ((*edits.array())[0].object(), host::ObjectRef(name));
}

TEST_F(SdiViewTest, TheActivateCallableRunsTwiceAtTheFirstShowAndCanSuppressTheReading) {
    makeSuppliers({"Alpha"});
    makeView();
    view->ConnectDb(host::Value(1));
    view->Create(host::Value(host_));
    name = entry(200, "LIEFNAME");
    int calls = 0;
    view->ActivateBlock(host::Value(host::Block([&](const host::Args&) {
        ++calls;
        return host::Value(false);
    })));
    view->Show();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(shown(name), "");
    view->Show();
    EXPECT_EQ(calls, 3);
}

TEST_F(SdiViewTest, AnEmptyTableShowsANewRecordAndTheFirstShowAnnouncesIt) {
    // Mended: the first display announced state 0 for the new record at the end of the table.
    makeSuppliers({});
    makeView();
    view->ConnectDb(host::Value(1));
    view->Create(host::Value(host_));
    name = entry(200, "LIEFNAME");
    view->ChangeState(host::Block([this](const host::Args& a) {
        states.push_back(int(host::arg(a, 1).number()));
        return host::Value();
    }));
    view->Show();
    EXPECT_TRUE(view->IsAppendMode());
    EXPECT_EQ(view->GetChangeState(), 3);
    EXPECT_EQ(states, std::vector<int>{3});
    typeInto(name, "Erster");
    EXPECT_EQ(view->GetChangeState(), 4);
    ASSERT_TRUE(view->WriteData());
    EXPECT_EQ(host::db::area(1).lastRec(), 1u);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Erster");
    EXPECT_FALSE(view->IsAppendMode());
    EXPECT_EQ(view->GetChangeState(), 0);
}

TEST_F(SdiViewTest, ShowingAgainKeepsUnsavedEditsButReadsAnUnchangedRecord) {
    // Mended: every later Show read the record again and silently threw the user's edits away.
    openView();
    typeInto(plz, "123");
    ASSERT_EQ(view->GetChangeState(), 2);
    view->Hide();
    EXPECT_FALSE(plz->isVisible());
    view->Show();
    EXPECT_TRUE(plz->isVisible());
    EXPECT_EQ(shown(plz), "123");
    EXPECT_EQ(view->GetChangeState(), 2);

    view->UndoAll();
    host::db::area(1).skip(1);  // the application moves, then shows the view again
    view->Show();
    EXPECT_EQ(shown(name), "Beta");
}

TEST_F(SdiViewTest, HideKeepsControlsTheApplicationHidHiddenAndRefreshShowsThem) {
    openView();
    plz->Hide();
    view->Hide();
    view->Show();
    EXPECT_TRUE(name->isVisible());
    EXPECT_FALSE(plz->isVisible());
    view->Refresh();
    EXPECT_TRUE(plz->isVisible());
}

// --- Keys and focus ---------------------------------------------------------------------------------

TEST_F(SdiViewTest, TabAndShiftTabMoveAlongTheEntriesAndTheViewRemembersTheLastOne) {
    openView();
    ASSERT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    host::input::key(kTab);
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(plz));
    EXPECT_EQ(view->GetLastFocusCtrl(), host::ObjectRef(plz));
    host::input::key(kShiftTab);
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));

    // Focus given to the view passes on to the remembered control.
    host::input::key(kTab);
    host::test::settle();
    view->SetFocus();
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(plz));
    // A number selects the first focus control; false remembers without moving the focus.
    view->SetFocusTo(3);
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    view->SetFocusTo(host::Value(std::static_pointer_cast<host::Object>(plz)), false);
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    EXPECT_EQ(view->GetLastFocusCtrl(), host::ObjectRef(plz));
}

TEST_F(SdiViewTest, KeysTheManagerDoesNotUseReachTheKeyboardCallable) {
    openView();
    std::vector<int> keys;
    view->XKeyboard(host::Value(host::Block([&](const host::Args& a) {
        keys.push_back(int(host::arg(a, 0).number()));
        return host::Value();
    })));
    view->Keyboard(kTab);  // taken by the keyboard manager
    view->Keyboard(0x10070);
    EXPECT_EQ(keys, std::vector<int>{0x10070});
    view->EnableAccelerator(false);
    view->Keyboard(kTab);
    EXPECT_EQ(keys, (std::vector<int>{0x10070, kTab}));
}

TEST_F(SdiViewTest, ADestroyedLastFocusControlGivesTheViewItself) {
    openView();
    typeInto(plz, "1");
    view->DelChild(plz);
    EXPECT_EQ(view->GetLastFocusCtrl(), host::ObjectRef(view));
    host::Value edits = view->GetEditControls();
    EXPECT_EQ(edits.array()->size(), 1u);
    plz.reset();
}

// --- Change state -----------------------------------------------------------------------------------

TEST_F(SdiViewTest, ChangeStateRequests) {
    struct Case {
        int from;
        bool readOnly, suspended;
        int request;
        bool force;
        int expected;
        bool handlerCalled;
    };
    const Case cases[] = {
        {0, false, false, 1, false, 2, true},  {3, false, false, 1, false, 4, true},
        {2, false, false, 1, false, 2, false}, {4, false, false, 1, true, 4, false},
        {2, false, false, 2, false, 2, false}, {2, false, false, 2, true, 2, true},
        {4, false, false, 0, false, 0, true},  {0, true, false, 1, false, 5, true},
        {5, true, false, 0, false, 5, false},  {5, true, false, 0, true, 5, true},
        {2, false, true, 0, true, 2, false},
    };
    makeView();
    std::vector<host::Args> calls;
    view->ChangeState(host::Value(host::Block([&](const host::Args& a) {
        calls.push_back(a);
        return host::Value();
    })));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " request " << c.request);
        view->SetReadOnly(false);
        view->ResetChangeState();
        view->SetChangeState(c.from);
        view->SetReadOnly(c.readOnly);
        if (c.suspended)
            view->SuspendChangeState();
        calls.clear();
        EXPECT_EQ(view->SetChangeState(c.request, c.force, "cargo"), c.from);
        EXPECT_EQ(view->GetChangeState(), c.expected);
        ASSERT_EQ(calls.size(), c.handlerCalled ? 1u : 0u);
        if (c.handlerCalled) {
            EXPECT_EQ(host::arg(calls[0], 0).object(), host::ObjectRef(view));
            EXPECT_EQ(host::arg(calls[0], 1).number(), c.expected);
            EXPECT_EQ(host::arg(calls[0], 2).text(), "cargo");
        }
    }
}

// --- Record cycle -----------------------------------------------------------------------------------

TEST_F(SdiViewTest, SavingWritesTheFileAndASecondSaveIsNotTakenForAnotherUsersChange) {
    openView();
    typeInto(name, "Zeta ");
    EXPECT_EQ(view->GetChangeState(), 2);
    ASSERT_TRUE(view->WriteData());
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Zeta");
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    EXPECT_FALSE(host::db::area(1).notificationsSuspended());

    // Mended: the read buffer kept the record as first read, so this save was refused (message 22)
    // and the new edit thrown away.
    typeInto(plz, "4711");
    ASSERT_TRUE(view->WriteData());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(storedText(1, "PLZ"), "4711");
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Zeta");
}

TEST_F(SdiViewTest, SavingLeavesTheCallersSelectionAsItWas) {
    openView();
    int other = secondArea();
    host::db::select(other);
    typeInto(name, "Omega");
    ASSERT_TRUE(view->WriteData());
    EXPECT_EQ(host::db::selected(), other);
}

TEST_F(SdiViewTest, UndoReadsTheStoredValuesAgain) {
    openView();
    typeInto(name, "Zeta");
    view->UndoAll();
    EXPECT_EQ(shown(name), "Alpha");
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
}

TEST_F(SdiViewTest, AppendingShowsAnEmptyRecordStoredOnlyBySaving) {
    openView();
    ASSERT_TRUE(view->AppendData());
    EXPECT_TRUE(view->IsAppendMode());
    EXPECT_EQ(view->GetChangeState(), 3);
    EXPECT_EQ(shown(name), "");
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    EXPECT_FALSE(view->AppendData());  // already on a new record

    typeInto(name, "Delta");
    EXPECT_EQ(view->GetChangeState(), 4);
    ASSERT_TRUE(view->WriteData());
    EXPECT_EQ(host::db::area(1).lastRec(), 4u);
    EXPECT_EQ(storedText(4, "LIEFNAME"), "Delta");
    EXPECT_FALSE(view->IsAppendMode());
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    // The saved new record can be saved again.
    typeInto(plz, "1");
    EXPECT_TRUE(view->WriteData());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SdiViewTest, AppendQuestionAnsweredNoChangesNothing) {
    openView();
    answers = {data_box::kNo};
    EXPECT_FALSE(view->Append(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(3).text());
    EXPECT_EQ(boxes[0].title, GETRESMSG(4).text());
    EXPECT_EQ(boxes[0].owner.object(), host::ObjectRef(view));
    EXPECT_FALSE(view->IsAppendMode());
    EXPECT_EQ(view->GetChangeState(), 0);
}

TEST_F(SdiViewTest, UndoOnANewRecordEmptiesItThenGoesBackToTheRecordBefore) {
    openView();
    view->Skip(1);
    view->ReadData();
    ASSERT_EQ(shown(name), "Beta");
    view->AppendData();
    typeInto(name, "Delta");
    ASSERT_EQ(view->GetChangeState(), 4);

    view->UndoAll();
    EXPECT_EQ(shown(name), "");
    EXPECT_EQ(view->GetChangeState(), 3);
    EXPECT_TRUE(view->IsAppendMode());

    view->UndoAll();
    EXPECT_EQ(shown(name), "Beta");
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_FALSE(view->IsAppendMode());
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
}

TEST_F(SdiViewTest, DeletingMovesToTheNeighbourAndTheOnlyRecordLeavesANewOne) {
    openView({"Alpha", "Beta"});
    ASSERT_TRUE(view->DeleteData(false));
    EXPECT_EQ(shown(name), "Beta");
    EXPECT_EQ(view->GetChangeState(), 0);
    ASSERT_TRUE(view->DeleteData(false));
    EXPECT_TRUE(view->IsAppendMode());
    EXPECT_EQ(view->GetChangeState(), 3);
    EXPECT_EQ(shown(name), "");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

TEST_F(SdiViewTest, ARequiredEmptyFieldStopsTheSaveAndTakesTheFocus) {
    openView({"", "Beta"});
    ASSERT_EQ(shown(name), "");
    name->SetRequired(true);
    typeInto(plz, "123");
    ASSERT_EQ(view->GetChangeState(), 2);
    ASSERT_EQ(host::SetAppFocus(), host::ObjectRef(plz));

    EXPECT_FALSE(view->WriteData());
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(name));
    EXPECT_EQ(view->GetChangeState(), 2);
    EXPECT_EQ(storedText(1, "PLZ"), "");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    EXPECT_FALSE(host::db::area(1).notificationsSuspended());

    EXPECT_TRUE(view->WriteData(false));
    EXPECT_EQ(storedText(1, "PLZ"), "123");
}

// The single-document application sends its view commands by name to its current view.
TEST_F(SdiViewTest, TheApplicationsViewCommandsMoveTheView) {
    openView({"Alpha", "Beta", "Gamma", "Delta"});
    struct Case {
        const char* command;
        host::Value argument;
        const char* shown;
    } cases[] = {
        {"Goto", 3, "Gamma"},      {"GoTop", {}, "Alpha"}, {"Skip", 2, "Delta"},
        {"GoBottom", {}, "Gamma"}, {"Goto", 2, "Beta"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(::hasMessage(host::Value(view), c.command)) << c.command;
        ::sendMessage(host::Value(view), c.command,
                      c.argument.isNil() ? host::Args{} : host::Args{c.argument});
        ::sendMessage(host::Value(view), "ReadData");
        EXPECT_EQ(shown(name), c.shown) << c.command;
    }
}

// Enter in a member of a group on the view presses the view's default button, as it does on a dialog.
TEST_F(SdiViewTest, EnterInAGroupPressesTheViewsDefaultButton) {
    openView();
    host::Value me(std::static_pointer_cast<host::Object>(view));
    auto group =
        host::make<vkGroup>(me, host::Value(), host::Value::array({250, 150}), host::Value::array({120, 80}));
    group->Create();
    auto inner = vkSLE::New(host::Value(std::static_pointer_cast<host::Object>(group)), {},
                            host::Value::array({5, 40}), host::Value::array({100, 20}));
    inner->Create();
    group->AddItem(host::Value(std::static_pointer_cast<host::Object>(inner)));
    int pressed = 0;
    auto ok = host::make<vkPushButton>(me, host::Value(), host::Value::array({250, 20}),
                                       host::Value::array({80, 28}));
    ok->Activate(host::Value(host::Block([&pressed](const host::Args&) {
        ++pressed;
        return host::Value();
    })));
    ok->Create();
    view->DefaultButton(ok);
    inner->SetFocus();
    host::test::settle();
    host::input::key(13);
    host::test::settle();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(inner));
}

TEST_F(SdiViewTest, AnotherUsersChangeIsShownInsteadOfSaved) {
    openView();
    commitNow(secondArea(),
              [](host::db::WorkArea& theirs) { return theirs.fieldPut("LIEFNAME", host::Value("Other")); });

    typeInto(plz, "999");
    EXPECT_FALSE(view->WriteData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(shown(name), "Other");
    EXPECT_EQ(shown(plz), "");
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_EQ(storedText(1, "PLZ"), "");
    typeInto(plz, "999");
    EXPECT_TRUE(view->WriteData());
    EXPECT_EQ(storedText(1, "PLZ"), "999");
}

TEST_F(SdiViewTest, AChangeCommittedWhileTheSaveWaitsForTheLockIsShownInsteadOfOverwritten) {
    openView();
    auto station = commitLater(secondArea(), "LIEFNAME", "Other");
    typeInto(plz, "999");

    EXPECT_FALSE(view->WriteData());
    ASSERT_TRUE(station->synchronize());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GETRESMSG(22).text());
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Other");
    EXPECT_EQ(storedText(1, "PLZ"), "");
    EXPECT_EQ(shown(name), "Other");
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

TEST_F(SdiViewTest, ALockHeldElsewhereRefusesTheSaveAndKeepsTheEdits) {
    openView();
    int other = secondArea();
    ASSERT_TRUE(host::db::area(other).lockRecord(1));
    typeInto(name, "Zeta ");
    EXPECT_FALSE(view->WriteData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(shown(name), "Zeta");
    EXPECT_EQ(view->GetChangeState(), 2);
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
    host::db::area(other).unlockRecord(1);
    EXPECT_TRUE(view->WriteData());
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Zeta");
}

TEST_F(SdiViewTest, ReadOnlyRefusesAppendAndDeleteAndSwitchingOffMakesTheViewEditableAgain) {
    openView();
    EXPECT_FALSE(view->SetReadOnly(true));
    EXPECT_EQ(view->GetChangeState(), 5);
    EXPECT_FALSE(name->isEnabled());
    // Mended: both answered true although nothing was created or deleted.
    EXPECT_FALSE(view->AppendData());
    EXPECT_FALSE(view->DeleteData(false));
    EXPECT_EQ(host::db::area(1).lastRec(), 3u);
    EXPECT_FALSE(view->IsAppendMode());

    EXPECT_TRUE(view->SetReadOnly(false));
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_TRUE(name->isEnabled());
    typeInto(name, "Zeta");
    EXPECT_EQ(view->GetChangeState(), 2);
}

TEST_F(SdiViewTest, AViewWithoutEditControlsOrWorkAreaRefusesWhatItCannotDo) {
    makeSuppliers({"Alpha"});
    makeView();
    view->Create(host::Value(host_));
    view->Show();
    EXPECT_TRUE(view->WriteData());
    EXPECT_FALSE(view->AppendData());
    EXPECT_FALSE(view->DeleteData());
    EXPECT_EQ(view->ConnectDb(), 0);
    EXPECT_EQ(view->ConnectDb(host::Value(1)), 1);
    EXPECT_EQ(view->ConnectDb(host::Value(2)), 1);  // bound once
    EXPECT_EQ(storedText(1, "LIEFNAME"), "Alpha");
}

// --- Focus frame and geometry -----------------------------------------------------------------------

TEST_F(SdiViewTest, TheFirstDisplayGrowsAViewMadeWithoutASizeToItsControls) {
    makeView();
    view->Create(host::Value(host_));
    host::SizeF size = view->currentSize();
    // One control ends exactly on the top edge (fits), one a pixel beyond the right edge.
    auto top = vkSLE::New(host::Value(std::static_pointer_cast<host::Object>(view)), {},
                          host::Value::array({10, size.height - 20}), host::Value::array({50, 20}));
    top->Create();
    auto wide = vkSLE::New(host::Value(std::static_pointer_cast<host::Object>(view)), {},
                           host::Value::array({size.width - 50, 10}), host::Value::array({51, 20}));
    wide->Create();
    view->Show();
    EXPECT_EQ(view->currentSize().width, size.width + 5);
    EXPECT_EQ(view->currentSize().height, size.height);
}

TEST_F(SdiViewTest, AViewWithASizeIsNotGrown) {
    makeView(host::Value::array({100, 100}));
    view->Create();
    auto wide = vkSLE::New(host::Value(std::static_pointer_cast<host::Object>(view)), {},
                           host::Value::array({60, 10}), host::Value::array({80, 20}));
    wide->Create();
    view->Show();
    EXPECT_EQ(view->currentSize().width, 100);
}

}  // namespace
