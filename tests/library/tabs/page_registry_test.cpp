// A tab page's control registry: the walk over its drawing area, the edit and append-only lists,
// removal, validation, the changed controls, and the change state passed on to the dialog.

#include <gtest/gtest.h>

#include "library/controls/vkGroup.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkScrollBar.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

// An entry the program can hide on its own account.
class MarkedEntry : public TestEntry {
public:
    // The test sets this flag directly, apart from the window's own visibility: an entry on a
    // background page is off screen while this stays false.
    bool hidden = false;
    bool IsHidden() override { return hidden; }
};

Value obj(const std::shared_ptr<host::Object>& o) {
    return Value(o);
}

// Reads both list shapes the page returns: plain controls, or rows whose first element is the
// control. Rows {plain, true}, {forced, false} give {plain, forced}. The value must hold an array,
// and a row must not be empty, because element 0 is read unchecked.
std::vector<host::ObjectRef> objects(const Value& list) {
    std::vector<host::ObjectRef> result;
    for (const Value& v : *list.array())
        result.push_back(v.isArray() ? (*v.array())[0].object() : v.object());
    return result;
}

class PageRegistryTest : public TabTest {
protected:
    // Showing the tabs displays page 0 while its drawing area is still empty. Entries a test
    // places there later have to be registered by hand, while page 1 collects its own when its
    // rider is first clicked.
    void SetUp() override {
        makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
        showTabs();
    }
    std::shared_ptr<MarkedEntry> entryOn(size_t page, double y) {
        return place<MarkedEntry>(pages[page]->drawingArea(), 10, y, 100, 20);
    }
};

// Members follow their group in the order they were created. In the edit list the group stands for
// them, and the push button is missing there because it holds no data.
TEST_F(PageRegistryTest, TheWalkListsAGroupBeforeItsMembersAndOnlyTheGroupHoldsData) {
    auto area = pages[1]->drawingArea();
    auto group = host::make<vkGroup>(obj(area), Value(), Value::array({10, 100}), Value::array({120, 80}));
    group->Create();
    auto first = place<TestEntry>(group, 5, 40, 100, 20);
    auto second = place<TestEntry>(group, 5, 10, 100, 20);
    auto entry = place<TestEntry>(area, 10, 60, 100, 20);
    auto ok = host::make<vkPushButton>(obj(area), Value(), Value::array({10, 20}), Value::array({80, 28}));
    ok->SetDefault(true);
    ok->Create();

    // The first display starts the walk, so the controls must be in place before this click.
    clickRider(1);
    ASSERT_TRUE(pages[1]->IsBuild());
    std::vector<host::ObjectRef> walked{group, first, second, entry, ok};
    EXPECT_EQ(objects(pages[1]->GetAllControls()), walked);
    std::vector<host::ObjectRef> edits{group, entry};
    EXPECT_EQ(objects(pages[1]->GetEditControls()), edits);
    EXPECT_TRUE(same(pages[1]->DefaultButton(), ok));

    // Collected again, nothing stands twice.
    pages[1]->RegisterControl();
    EXPECT_EQ(objects(pages[1]->GetAllControls()), walked);
    EXPECT_EQ(objects(pages[1]->GetEditControls()), edits);
}

TEST_F(PageRegistryTest, AppendOnlyControlsAreMarkedWhetherRegisteredBeforeOrAfterTheWalk) {
    auto before = entryOn(1, 10);
    auto after = entryOn(1, 40);
    // An array registers several controls at once. The text and the empty value in it are skipped,
    // which leaves only the first entry.
    pages[1]->RegisterAppendControl(Value::array({obj(before), Value("text"), Value()}));
    clickRider(1);
    EXPECT_EQ(objects(pages[1]->GetEditControls()), std::vector<host::ObjectRef>{after});
    // Marking an entry after the walk also takes it out of the edit list that was already
    // collected.
    pages[1]->RegisterAppendControl(obj(after));
    EXPECT_TRUE(pages[1]->GetEditControls().array()->empty());

    Value live = pages[1]->GetAppendControls();
    EXPECT_EQ(objects(live), (std::vector<host::ObjectRef>{before, after}));
    // The append-only list is the page's own, the control list a copy.
    live.array()->clear();
    EXPECT_TRUE(pages[1]->GetAppendControls().array()->empty());
    Value copy = pages[1]->GetAllControls();
    copy.array()->clear();
    EXPECT_EQ(pages[1]->GetAllControls().array()->size(), 2u);
}

TEST_F(PageRegistryTest, RegisteringIgnoresScrollBarsAndTakesAControlOnce) {
    auto bar = place<vkScrollBar>(pages[0]->drawingArea(), 200, 10, 16, 100);
    // Page 0 was displayed before the bar existed, so this explicit call is what offers it to the
    // registry.
    pages[0]->RegisterControl(obj(bar));
    EXPECT_TRUE(pages[0]->GetAllControls().array()->empty());
    auto entry = entryOn(0, 100);
    pages[0]->RegisterControl(obj(entry));
    pages[0]->RegisterControl(obj(entry));
    EXPECT_EQ(objects(pages[0]->GetAllControls()), std::vector<host::ObjectRef>{entry});
    EXPECT_EQ(objects(pages[0]->GetEditControls()), std::vector<host::ObjectRef>{entry});
}

// The controls are children of the drawing area: removed only from the page they would stay on
// screen and come back with the next collection.
TEST_F(PageRegistryTest, ARemovedControlLeavesTheDrawingAreaAndDoesNotComeBack) {
    auto keep = entryOn(1, 10);
    auto gone = entryOn(1, 40);
    pages[1]->RegisterAppendControl(obj(gone));
    clickRider(1);
    // One call has to hide the control, detach it from the drawing area and drop it from the
    // append-only list; the new walk below would find it again if it were still a child.
    pages[1]->UnregisterControl(obj(gone));
    EXPECT_FALSE(gone->isVisible());
    auto children = pages[1]->drawingArea()->childList();
    EXPECT_EQ(std::count(children.begin(), children.end(), gone), 0);
    EXPECT_TRUE(pages[1]->GetAppendControls().array()->empty());
    pages[1]->RegisterControl();
    EXPECT_EQ(objects(pages[1]->GetAllControls()), std::vector<host::ObjectRef>{keep});

    // Without a control every one goes, and a control never created is passed over.
    auto never = host::make<MarkedEntry>();
    // This entry has no parent and was never created, yet it is in the registry when the page is
    // emptied. It must not stop the removal of the others.
    pages[1]->RegisterControl(obj(never));
    pages[1]->DelChild();
    EXPECT_TRUE(pages[1]->drawingArea()->childList().empty());
    EXPECT_TRUE(pages[1]->GetAppendControls().array()->empty());
}

TEST_F(PageRegistryTest, ValidationVisitsTheControlsThatTakePartAndStopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        bool enabled, hidden, changed, required, valid;
        bool validated, passes;
    };
    // A control is validated when it is enabled, not hidden by the program, and either changed or
    // required. The disabled row is invalid and still passes because it is never visited; the last
    // row is unchanged but required, so it is visited and fails.
    const Case cases[] = {
        {"changed", true, false, true, false, true, true, true},
        {"changed, invalid", true, false, true, false, false, true, false},
        {"disabled", false, false, true, false, false, false, true},
        {"hidden by the program", true, true, true, false, false, false, true},
        {"unchanged", true, false, false, false, false, false, true},
        {"unchanged but required", true, false, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = entryOn(0, 150);
        pages[0]->RegisterControl(obj(entry));
        entry->changed = c.changed;
        entry->required = c.required;
        entry->valid = c.valid;
        entry->hidden = c.hidden;
        if (!c.enabled)
            entry->disable();
        // Declared anew in each round, so a passing case can be checked by the reference still
        // being null.
        host::ObjectRef failed;
        EXPECT_EQ(pages[0]->ValidateAll(&failed, Value::array({obj(entry)})), c.passes);
        EXPECT_EQ(entry->validations, c.validated ? 1 : 0);
        EXPECT_EQ(failed, c.passes ? host::ObjectRef() : host::ObjectRef(entry));
        // Removing the entry leaves the page empty for the next case, which places a new one at
        // the same spot with its own validation count.
        pages[0]->DelChild(obj(entry));
    }
}

TEST_F(PageRegistryTest, ValidationOfAListFollowsItsOrderAndCountsPagesInTheBackground) {
    auto a = entryOn(1, 10);
    auto b = entryOn(1, 40);
    auto c = entryOn(1, 70);
    clickRider(1);
    clickRider(0);
    for (auto& e : {a, b, c}) {
        e->changed = true;
        e->valid = false;
    }
    // Page 2 is in the background, so its controls are hidden for the time being: they still take
    // part.
    ASSERT_FALSE(a->isVisible());
    host::ObjectRef failed;
    // The list puts c before a, so c fails first and a is not reached; b is not in the list.
    EXPECT_FALSE(pages[1]->ValidateAll(&failed, Value::array({obj(c), obj(a)})));
    EXPECT_EQ(failed, host::ObjectRef(c));
    EXPECT_EQ(c->validations, 1);
    EXPECT_EQ(a->validations + b->validations, 0);
    // Without a list the page goes by creation order, not position: a has the smallest y and is
    // still checked first, which leaves b untouched.
    EXPECT_FALSE(pages[1]->ValidateAll(&failed));
    EXPECT_EQ(failed, host::ObjectRef(a));
    EXPECT_EQ(b->validations, 0);
    EXPECT_TRUE(pages[2]->ValidateAll(&failed));
}

TEST_F(PageRegistryTest, TheChangedControlsAreThoseTheUserChangedAndTheProgramLetsWrite) {
    auto plain = entryOn(1, 10);
    auto forced = entryOn(1, 40);
    auto forcedUnchanged = entryOn(1, 70);
    auto disabled = entryOn(1, 100);
    auto hidden = entryOn(1, 130);
    pages[1]->RegisterAppendControl(obj(plain));
    // Page 1 is never displayed in this test, so the walk is started by hand.
    pages[1]->RegisterControl();
    for (auto& e : {plain, forced, disabled, hidden})
        e->changed = true;
    for (auto& e : {forced, forcedUnchanged, disabled})
        e->disable();
    // Forced writing makes up for being disabled, but not for being unchanged: forced is listed,
    // forcedUnchanged is not.
    forced->ForceWrite(true);
    forcedUnchanged->ForceWrite(true);
    hidden->hidden = true;

    // Each row holds the control and then a flag telling whether it is append-only.
    Value changed = pages[1]->GetChangedCtrl();
    EXPECT_EQ(objects(changed), (std::vector<host::ObjectRef>{plain, forced}));
    EXPECT_TRUE((*(*changed.array())[0].array())[1].logical());   // append-only
    EXPECT_FALSE((*(*changed.array())[1].array())[1].logical());  // not append-only
}

TEST_F(PageRegistryTest, ChangeReportsReachTheDialogWhileNotificationIsOn) {
    ASSERT_EQ(dialog->GetChangeState(), 0);
    ::sendMessage(Value(pages[1]), "SetChangeState", {Value(1)});
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(pages[1]->GetChangeState(), 2);
    // Back to 0 while reports still pass, so the 0 expected from the dialog at the end shows that
    // the suspended report did not get through.
    pages[1]->SetChangeState(Value(0));
    pages[1]->SuspendChangeState();
    pages[1]->SetChangeState(Value(1));
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

}  // namespace
