// The data view inside a host dialog's drawing area, on a real supplier table (DBF with an NTX index
// on the name) in a temporary data directory, with real single-line entries bound to the fields and
// driven through the input layer: display, the change state, Tab order and focus, the application's
// commands, and the focus frame and geometry; the record cycle it shares with the record dialog is
// tested in record_cycle_test.cpp.

#include "library/data/vkSdiView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/base/messages.h"
#include "library/browse/vkBrowse.h"
#include "library/browse/vkSearchWin.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkRadiobutton.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/settings.h"
#include "platform/events/event_codes.h"
#include "platform/gui/dialog.h"
#include "platform/gui/drawing_area.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/threads/settle.h"
#include "tests/library/data/record_form_fixture.h"

namespace {

constexpr int kTab = 9;
constexpr int kShiftTab = 0x20009;

class SdiViewTest : public record_form::FormTest<record_form::ViewForm> {
protected:
    std::shared_ptr<host::Dialog>& host_ = form.host;
    std::shared_ptr<vkSdiView>& view = form.view;
    std::shared_ptr<vkSLE>& name = form.name;
    std::shared_ptr<vkSLE>& plz = form.plz;

    void makeView(const host::Value& aSize = {}) { form.make(aSize); }
    std::shared_ptr<vkSLE> entry(double y, const std::string& field) { return form.entry(y, field); }
    void openView(const std::vector<std::string>& names = {"Alpha", "Beta", "Gamma"}) { openForm(names); }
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

// A browse with its search line on the view: hidden with the view for the time being, both come
// back with it; hidden by the application, both stay hidden until it shows the browse again.
TEST_F(SdiViewTest, ABrowseAndItsSearchLineComeBackWithTheViewUnlessTheApplicationHidThem) {
    openView();
    auto browse = vkBrowse::New(host::Value(std::static_pointer_cast<host::Object>(view)), host::Value(),
                                host::Value::array({220, 20}), host::Value::array({150, 120}));
    browse->EnableSearch(true);
    browse->ConnectArray(host::Value::array({host::Value::array({"ABEL"}), host::Value::array({"BACH"})}));
    browse->AddColumnA("C", 1, 100, "Name", {}, {}, 10, {}, {});
    browse->Create();
    browse->Show();
    view->RegisterControl();
    auto line = browse->SearchWin();
    ASSERT_TRUE(line);
    view->Hide();
    EXPECT_FALSE(browse->isVisible());
    EXPECT_FALSE(line->isVisible());
    view->Show();
    EXPECT_TRUE(browse->isVisible());
    EXPECT_TRUE(line->isVisible());

    browse->Hide();
    view->Hide();
    view->Show();
    EXPECT_FALSE(browse->isVisible());
    EXPECT_FALSE(line->isVisible());
    browse->Show();
    EXPECT_TRUE(browse->isVisible() && line->isVisible());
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

// A click on the view beside its controls keeps the focus in the control that had it, and a key
// callable the host part was given is the view's keyboard callable from the next key on.
TEST_F(SdiViewTest, AClickBesideTheControlsKeepsTheFocusAndTheHostsKeyCallableHearsTheKeys) {
    openView();
    host::input::key(kTab);
    host::test::settle();
    ASSERT_EQ(host::SetAppFocus(), host::ObjectRef(plz));
    host::input::click(view, {300, 20});
    host::test::settle();
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(plz));
    EXPECT_EQ(view->GetLastFocusCtrl(), host::ObjectRef(plz));

    std::vector<int> keys;
    view->setSlot(host::Slot::keyboard, host::Block([&](const host::Args& a) {
                      keys.push_back(int(host::arg(a, 0).number()));
                      return host::Value();
                  }));
    host::SetAppFocus(view);
    host::test::settle();
    view->handleEvent(host::event::kKeyboard, 0x10070, {});
    EXPECT_EQ(keys, std::vector<int>{0x10070});
    EXPECT_TRUE(view->XKeyboard().isBlock());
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

// --- Commands (the record cycle it shares with the record dialog: record_cycle_test.cpp) -------------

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

// The registry the first display collects: a group's members before the group, which alone is an
// edit control; the default button the walk met last; a control for new records passed over while a
// stored record shows; removal of one control, of a control never created, and of all.
TEST_F(SdiViewTest, TheFirstDisplayRegistersGroupsButtonsAndControlsForNewRecords) {
    makeSuppliers({"Alpha", "Beta"});
    makeView();
    ASSERT_EQ(view->ConnectDb(host::Value(1)), 1);
    view->Create(host::Value(host_));
    host::Value me(std::static_pointer_cast<host::Object>(view));
    name = form.entry(200, "LIEFNAME");
    plz = form.entry(170, "PLZ");
    auto group =
        host::make<vkGroup>(me, host::Value(), host::Value::array({250, 100}), host::Value::array({120, 90}));
    group->Create();
    host::Value inGroup(std::static_pointer_cast<host::Object>(group));
    std::vector<std::shared_ptr<vkRadiobutton>> radios;
    for (double y : {5, 30, 55}) {
        radios.push_back(
            vkRadiobutton::New(inGroup, {}, host::Value::array({5, y}), host::Value::array({100, 20})));
        radios.back()->setCaption("&" + std::to_string(int(y)));
        radios.back()->Create();
    }
    std::vector<std::shared_ptr<vkPushButton>> buttons;
    for (double x : {10, 100}) {
        buttons.push_back(host::make<vkPushButton>(me, host::Value(), host::Value::array({x, 20}),
                                                   host::Value::array({80, 28})));
        buttons.back()->SetDefault(true);
        buttons.back()->Create();
    }
    view->RegisterAppendControl(host::Value(std::static_pointer_cast<host::Object>(name)));
    ASSERT_EQ(view->GetAppendControls().array()->size(), 1u);
    view->Show();
    host::test::settle();

    auto objects = [](const host::Value& list) {
        std::vector<host::ObjectRef> out;
        for (const host::Value& v : *list.array())
            out.push_back(v.object());
        return out;
    };
    std::vector<host::ObjectRef> all = objects(view->GetAllControls());
    auto at = [&](const host::ObjectRef& o) { return std::find(all.begin(), all.end(), o) - all.begin(); };
    ASSERT_EQ(all.size(), 8u);
    for (auto& radio : radios)
        EXPECT_LT(at(radio), at(group));
    EXPECT_EQ(objects(view->GetEditControls()), (std::vector<host::ObjectRef>{plz, group}))
        << "the name is for new records only, the buttons are no edit controls";
    EXPECT_EQ(view->DefaultButton(), host::ObjectRef(buttons[1]));
    EXPECT_EQ(view->GetFirstEditCtrl(), host::ObjectRef(plz));
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(plz));
    view->SetLastFocusCtrl(radios[1]);
    EXPECT_EQ(view->GetLastFocusCtrl(), host::ObjectRef(group));
    EXPECT_FALSE(name->isEnabled());
    ASSERT_TRUE(view->AppendData());
    EXPECT_TRUE(view->IsAppendMode());
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(view->GetFirstEditCtrl(), host::ObjectRef(name));
    view->GoTop();
    view->ReadData();
    EXPECT_FALSE(name->isEnabled());

    // A control not created stays registered; a created one leaves the view and every list.
    auto uncreated = vkSLE::New(me, {}, host::Value::array({80, 140}), host::Value::array({120, 20}));
    view->RegisterControl(uncreated);
    view->DelChild(uncreated);
    EXPECT_EQ(view->GetAllControls().array()->size(), 9u);
    view->DelChild(name);
    EXPECT_TRUE(view->GetAppendControls().array()->empty());
    EXPECT_EQ(view->GetAllControls().array()->size(), 8u);
    view->UnregisterControl();
    EXPECT_TRUE(view->GetAllControls().array()->empty());
    EXPECT_TRUE(view->GetEditControls().array()->empty());
    name.reset();
    plz.reset();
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

// Centred at its first display: on each axis on which it fits its parent, and only there.
TEST_F(SdiViewTest, TheFirstDisplayCentresTheViewOnTheAxesItFits) {
    host::SizeF parent = host_->drawingArea()->currentSize();
    struct Case {
        double width, height;
        double x, y;  // -1: the coordinate it was created at
    } const cases[] = {
        {100, 100, double(int((parent.width - 100) / 2)), double(int((parent.height - 100) / 2))},
        {parent.width + 50, 101, -1, double(int((parent.height - 101) / 2))},
        {99, parent.height + 1, double(int((parent.width - 99) / 2)), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        makeView(host::Value::array({c.width, c.height}));
        view->Center(true);
        view->Create();
        host::PointF created = view->currentPos();
        view->Show();
        EXPECT_EQ(view->currentPos().x, c.x < 0 ? created.x : c.x);
        EXPECT_EQ(view->currentPos().y, c.y < 0 ? created.y : c.y);
        EXPECT_EQ(view->currentSize().width, c.width);
        view->Destroy();
    }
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

namespace {

// Something else on the view's work area moves its record pointer (a browse beside the view, as
// the view follows no notification): the user's edit goes into the record shown, whether the
// record the pointer reached holds the same values, others, or is the new-record position.
class MovedAreaTest : public SdiViewTest, public testing::WithParamInterface<int> {};

TEST_P(MovedAreaTest, AnEditSavedAfterAnotherMoveOfTheWorkAreaGoesIntoTheRecordShown) {
    openView({"Alpha", "Alpha", "Gamma"});
    ASSERT_EQ(shown(name), "Alpha");
    ASSERT_EQ(host::db::area(1).recno(), 1u);
    host::db::area(1).goTo(uint32_t(GetParam()));
    typeInto(plz, "999");
    EXPECT_TRUE(view->WriteData());
    host::test::settle();
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(storedText(1, "PLZ"), "999");
    EXPECT_EQ(storedText(2, "PLZ"), "") << "the edit of record 1 was saved into record 2";
    EXPECT_EQ(storedText(3, "PLZ"), "");
    EXPECT_EQ(host::db::area(1).lastRec(), 3u) << "the edit of record 1 was saved as a new record";
    EXPECT_EQ(shown(name), "Alpha");
    EXPECT_EQ(shown(plz), "999");
    EXPECT_EQ(view->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty());
}

// Record 2 holds the values record 1 held, record 3 others, 0 the new-record position.
INSTANTIATE_TEST_SUITE_P(Moves, MovedAreaTest, testing::Values(2, 3, 0));

}  // namespace
