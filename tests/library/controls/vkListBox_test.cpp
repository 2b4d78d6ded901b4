// The list box in a real dialog over a real table: rows and their forms, loading and writing a field,
// the change state after clicks, the keys it keeps or hands to the dialog, and its context menu.

#include "library/controls/vkListBox.h"
#include "library/bars/dialog_bars.h"
#include "library/bars/vkContextMenu.h"
#include "platform/core/dates.h"
#include "platform/gui/menu.h"
#include "tests/library/controls/controls_fixture.h"

namespace {

using host::Value;

// Fixture for the list box tests. listOf builds a box with its rows but leaves Create() to the
// test, so a data link, default marks or a menu can be set first. Two lists made by listOf in one
// dialog share the same place, so a test that has to click two boxes makes the second one itself
// at x 250.
class ListBoxTest : public ControlsTest {
protected:
    // Runs before each test body as a member initializer, and keeps the bars installed until then
    // so that the destructor can put them back.
    DialogBars previousBars = InstallDialogBars();
    std::vector<int> dialogKeys;

    // Open menus are global state: one left open would be counted by openMenus() in a later test.
    // They are closed before the bars go back to the previous ones.
    ~ListBoxTest() override {
        host::Menu::closeAll();
        SetDialogBars(previousBars);
    }

    // Passes each element to AddItem on its own, so an element that is an array may add several
    // rows. The box has no window until the caller runs Create().
    std::shared_ptr<vkListBox> listOf(std::initializer_list<Value> rows, int markMode = host::kMarkSingle) {
        auto box = make<vkListBox>(80, 100, 150, 120);
        box->markMode(markMode);
        for (const Value& row : rows)
            box->AddItem(row);
        return box;
    }
    // Records every key the dialog's own keyboard handling sees.
    void recordDialogKeys() {
        // The block captures this and appends to dialogKeys, so a test that checks single keys
        // clears the vector before each one.
        dialog->XKeyboard(host::Block([this](const host::Args& a) {
            dialogKeys.push_back(int(host::arg(a, 0).number()));
            return Value();
        }));
    }
    // Finds a click position by asking the box itself: y runs from the height minus 1 downwards in
    // steps of 1, at x 10, and the first hit on the row is returned. This needs no knowledge of
    // the row height. A row that is not in view records a failure, but the test goes on with a
    // default point.
    static host::PointF rowPoint(const std::shared_ptr<vkListBox>& box, int row) {
        for (double y = box->currentSize().height - 1; y > 0; y -= 1)
            if (box->rowAt({10, y}) == row)
                return {10, y};
        ADD_FAILURE() << "no row " << row;
        return {};
    }
    // The parentheses of the call protect the commas of a braced list, which a macro such as
    // EXPECT_EQ would otherwise split into separate arguments.
    static std::vector<int> rows(std::initializer_list<int> r) { return r; }
};

// Arrays compare by identity, so their contents are compared as text.
std::string show(const Value& v) {
    // Nested arrays are shown recursively with a comma after every element, so the array of "A"
    // and "B" becomes {"A","B",}.
    if (v.isArray()) {
        std::string out = "{";
        for (const Value& e : *v.array())
            out += show(e) + ",";
        return out + "}";
    }
    // The quotes keep the text "1" apart from the number 1.
    if (v.isText())
        return "\"" + v.text() + "\"";
    if (v.isNumber())
        return std::to_string(v.number());
    // Other kinds show only their type letter, so two different values of such a kind look equal
    // here.
    return std::string(1, v.typeLetter());
}

// Follows one value from the table to the box and back: load, click, write, commit, undo. The name
// field is ten characters wide, so "Müller" is stored with four trailing blanks and "Schmidt" with
// three.
TEST_F(ListBoxTest, ReadsTheFieldMarksItsRowAndAClickIsWrittenOnlyByGetData) {
    openSuppliers("Müller"_cp, 1, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto box = listOf({"Kern", "müller"_cp, "Schmidt"});
    box->dataLink(host::db::fieldBlock("LIEFNAME"));
    box->Create();
    finishDialog();
    // The padded, differently cased field finds its row.
    EXPECT_EQ(box->SetData(), Value("MÜLLER"_cp));
    EXPECT_EQ(box->GetSelected(), rows({2}));
    EXPECT_FALSE(box->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 0);

    // The click changes only the marks and the change state. The table still holds the old name
    // until GetData() writes the field and commit() stores it.
    host::input::click(box, rowPoint(box, 3));
    drain();
    EXPECT_EQ(box->GetSelected(), rows({3}));
    EXPECT_TRUE(box->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(stateCalls, std::vector<int>{2});
    EXPECT_EQ(reread("LIEFNAME").text(), "Müller    "_cp);
    EXPECT_EQ(dialog->GetChangedCtrl().array()->size(), 1u);
    EXPECT_EQ(box->GetData(), Value("Schmidt"));
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("LIEFNAME").text(), "Schmidt   ");
    // Writing the field did not move the baseline: Undo goes back to row 2, the one loaded by
    // SetData, and not to the written row 3.
    box->Undo();
    EXPECT_EQ(box->GetSelected(), rows({2}));
}

TEST_F(ListBoxTest, LoadingTheNextRecordReplacesTheMarksAndTheBaseline) {
    showDialog();
    auto box = listOf({"Kern", "Müller"_cp, "Schmidt"}, host::kMarkExtended);
    // A mark set before Create is a default mark and becomes visible once the window exists.
    box->SelectItem(1);
    box->Create();
    finishDialog();
    EXPECT_EQ(box->GetSelected(), rows({1}));
    // In extended mode an array marks the row of each of its values, here rows 1 and 3.
    box->SetData(Value::array({"Kern", "Schmidt"}));
    EXPECT_EQ(box->GetSelected(), rows({1, 3}));
    EXPECT_FALSE(box->Changed());
    // The second record's value alone is marked; the first record's rows do not stay behind.
    box->SetData("Müller"_cp);
    EXPECT_EQ(box->GetSelected(), rows({2}));
    EXPECT_FALSE(box->Changed());
    // Marking by position is a change, whereas loading through SetData sets a new baseline. Undo
    // therefore returns to "Müller" in row 2.
    box->SelectItem(Value::array({1, 3}));
    EXPECT_TRUE(box->Changed());
    box->Undo();
    EXPECT_EQ(box->GetSelected(), rows({2}));
    // An extended box answers an array even when a single row is marked.
    EXPECT_EQ(show(box->GetData()), show(Value::array({"Müller"_cp})));
}

// The type of the bound field decides what is transferred: PREIS is numeric and holds a row
// number, LIEFNAME is text and holds the row's text. The loaded 2 marks "zweite", and a click on
// the third row writes 3.
TEST_F(ListBoxTest, ANumericFieldGetsTheRowNumberAndNoMarkWritesAnEmptyValue) {
    openSuppliers("Kern", 2, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto byRow = listOf({"erste", "zweite", "dritte"});
    byRow->dataLink(host::db::fieldBlock("PREIS"));
    byRow->Create();
    auto byName = make<vkListBox>(250, 100, 100, 120);
    byName->AddItem(Value::array({"Kern", "Lang"}));
    byName->dataLink(host::db::fieldBlock("LIEFNAME"));
    byName->Create();
    finishDialog();
    byRow->SetData();
    EXPECT_EQ(byRow->GetSelected(), rows({2}));
    host::input::click(byRow, rowPoint(byRow, 3));
    drain();
    EXPECT_EQ(byRow->GetData().number(), 3);
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("PREIS").number(), 3);

    byName->SetData();
    EXPECT_EQ(byName->GetSelected(), rows({1}));
    // With the marks removed, GetData must still overwrite the fields: the name becomes ten blanks
    // and the number 0, so that no earlier choice stays in the record.
    byName->SelectItem(1, false);
    byRow->SelectItem(3, false);
    EXPECT_EQ(byName->GetData(), Value(""));
    EXPECT_EQ(byRow->GetData(), Value(0));
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("LIEFNAME").text(), "          ");
    EXPECT_EQ(reread("PREIS").number(), 0);
}

TEST_F(ListBoxTest, RowFormsAndPositions) {
    showDialog();
    auto box = listOf({});
    struct Case {
        const char* what;
        Value item;
        std::vector<std::string> display;
        std::vector<Value> data;
    };
    // A nested pair gives the displayed text and a separate value, while a plain text serves as
    // both. A single pair has to be wrapped in an outer array to count as one row. An empty list
    // and a bare number add nothing.
    const Case cases[] = {
        {"pairs", Value::array({Value::array({"A", 10}), Value::array({"B", 20})}), {"A", "B"}, {10, 20}},
        {"texts", Value::array({"A", "B"}), {"A", "B"}, {"A", "B"}},
        {"one pair", Value::array({Value::array({"A", 10})}), {"A"}, {10}},
        {"empty list", Value::array({}), {}, {}},
        {"number", Value(5), {}, {}},
    };
    for (const Case& c : cases) {
        box->Clear();
        box->AddItem(c.item);
        Value all = box->GetAllData();
        ASSERT_EQ(all.array()->size(), c.display.size()) << c.what;
        for (std::size_t i = 0; i < c.display.size(); ++i) {
            EXPECT_EQ(box->GetItem(int(i + 1)), c.display[i]) << c.what;
            EXPECT_EQ(box->GetItemData(int(i + 1)), c.data[i]) << c.what;
        }
    }
    box->Clear();
    // In an empty list position 0 is accepted and the new row gets position 1. With one row
    // present, position 2 is refused with 0.
    EXPECT_EQ(box->InsItem(0, "X"), 1);
    EXPECT_EQ(box->InsItem(2, "Y"), 0);  // one past the last row
    // Nothing inserted or replaced answers failure, not a position or success.
    EXPECT_EQ(box->InsItem(1, 5), 0);
    EXPECT_EQ(box->SetItem(1, Value::array({"Z"})), Value(false));
    // Replacing a row accepts the number that adding and inserting turn down: 7 is shown as the
    // text "7" and kept as the number 7.
    EXPECT_EQ(box->SetItem(1, 7), Value(true));
    EXPECT_EQ(box->GetItem(1), "7");
    EXPECT_EQ(box->GetItemData(1), Value(7));
    // Positions outside the list are answered, not treated as errors: 0 gives no text and 9 gives
    // nil.
    EXPECT_EQ(box->GetItem(0), "");
    EXPECT_TRUE(box->GetItemData(9).isNil());
    // TransferType answers the setting in force before the call. 3 is not accepted, which shows in
    // the next call still answering 1; 2 is taken, as the last call confirms.
    EXPECT_EQ(box->TransferType(3), 1);
    EXPECT_EQ(box->TransferType(2), 1);
    EXPECT_EQ(box->TransferType(), 2);
}

TEST_F(ListBoxTest, RowsAndDefaultMarksGivenBeforeCreateReachTheWindow) {
    showDialog();
    auto box = listOf({"A", "B", "C"}, host::kMarkExtended);
    // The order of the positions does not matter and 9 is dropped, since there are only three
    // rows: after Create rows 1 and 3 are marked. Until then GetSelected answers an empty list.
    box->SelectItem(Value::array({3, 1, 9}));
    EXPECT_TRUE(box->GetSelected().empty());
    box->Create();
    finishDialog();
    EXPECT_EQ(box->numItems(), 3);
    EXPECT_EQ(box->getItem(2), "B");
    EXPECT_EQ(box->GetSelected(), rows({1, 3}));
    // Default marks count as the baseline, so the box is unchanged until row 2 is marked in
    // addition.
    EXPECT_FALSE(box->Changed());
    box->SelectItem(2);
    EXPECT_TRUE(box->Changed());
    EXPECT_EQ(
        show(box->GetSelectedEx()),
        show(Value::array({Value::array({"A", "A"}), Value::array({"B", "B"}), Value::array({"C", "C"})})));
}

TEST_F(ListBoxTest, DeletingTheOnlyMarkedRowMarksItsNeighbour) {
    showDialog();
    auto box = listOf({"A", "B", "C", "D"}, host::kMarkExtended);
    box->Create();
    finishDialog();
    struct Case {
        std::vector<int> marked;
        int deleted;
        std::vector<int> after;
    };
    // Traced on four rows: deleting the marked row 1 marks the row that moves up into its place;
    // deleting row 3 marks row 2 before it; with 2 and 3 marked the remaining mark is enough;
    // deleting row 2 shifts the mark of row 4 to 3.
    const Case cases[] = {{{1}, 1, {1}}, {{3}, 3, {2}}, {{2, 3}, 3, {2}}, {{4}, 2, {3}}};
    for (const Case& c : cases) {
        box->Clear();
        box->AddItem(Value::array({"A", "B", "C", "D"}));
        box->SelectItem(Value::array(host::Array(c.marked.begin(), c.marked.end())));
        box->DelItem(c.deleted);
        EXPECT_EQ(box->GetSelected(), c.after) << "deleted " << c.deleted;
        EXPECT_EQ(box->numItems(), 3);
    }
    // Without a position DelItem removes all rows, here the three left by the last case.
    EXPECT_EQ(box->DelItem(), Value(0));
    EXPECT_EQ(box->numItems(), 0);
    EXPECT_TRUE(box->GetAllData().array()->empty());
}

TEST_F(ListBoxTest, TextLookupIsTrimmedAndCaseBlindButWholeAndValueLookupUsesTheRowValues) {
    showDialog();
    auto box = listOf({"abcd", "Abc  ", "ABC"});
    box->Create();
    finishDialog();
    // "abcd" is passed over because the whole text must match. Rows 2 and 3 both match once
    // trimmed and compared without case, and the first of them is marked.
    EXPECT_EQ(box->SetData("abc  "), Value("ABC"));
    EXPECT_EQ(box->GetSelected(), rows({2}));
    box->TransferType(2);
    box->Clear();
    box->AddItem(Value::array({Value::array({"Tonne", 1000}), Value::array({"Kilo", 1})}));
    // With transfer type 2 the 1 is looked up among the row values, so it finds "Kilo" in row 2
    // and is not read as row number 1.
    box->SetData(1);
    EXPECT_EQ(box->GetSelected(), rows({2}));
    EXPECT_EQ(box->GetData(), Value(1));
    // A value no row carries leaves nothing marked.
    box->SetData(5);
    EXPECT_TRUE(box->GetSelected().empty());
    EXPECT_TRUE(box->SetData().isNil());
}

TEST_F(ListBoxTest, TheDialogGetsItsKeysOnceAndTheBoxKeepsItsOwn) {
    showDialog();
    auto box = listOf({"A", "B", "C"});
    box->Create();
    finishDialog();
    recordDialogKeys();
    std::vector<int> hooked;
    // The box's own hook must see each key exactly once, whether or not the key goes on to the
    // dialog.
    box->XKeyboard(host::Block([&](const host::Args& a) {
        hooked.push_back(int(host::arg(a, 0).number()));
        return Value();
    }));
    struct Case {
        int key;
        int toDialog;
    };
    // The arrow keys 0x10028 and 0x10026 and the space bar work inside the list and stay there.
    // The other keys, a plain letter included, must reach the dialog exactly once.
    const Case cases[] = {
        {2, 1},       {8, 1},       {26, 1},      {0x90039, 1}, {0x9003A, 1}, {0x9007B, 1},
        {0x9007C, 1}, {0x10028, 0}, {0x10026, 0}, {32, 0},      {'x', 1},
    };
    for (const Case& c : cases) {
        // The focus is set again for each case, since a key handled by the dialog may have moved
        // it.
        box->SetFocus();
        drain();
        dialogKeys.clear();
        hooked.clear();
        host::input::key(c.key);
        drain();
        EXPECT_EQ(std::count(dialogKeys.begin(), dialogKeys.end(), c.key), c.toDialog) << std::hex << c.key;
        EXPECT_EQ(hooked, std::vector<int>{c.key}) << std::hex << c.key;
    }
}

TEST_F(ListBoxTest, SpaceAndMarkingReportAChangeAndSelectionReportsOnlyAChangedSet) {
    showDialog();
    auto box = listOf({"A", "B", "C"}, host::kMarkExtended);
    box->Create();
    finishDialog();
    box->SetData(Value::array({"A", "B"}));
    box->SetFocus();
    drain();
    host::input::key(32);
    drain();
    EXPECT_EQ(dialog->GetChangeState(), 2);

    // Loading sets the marks and the reference but leaves the dialog's change state alone, so the
    // state is put back by hand.
    box->SetData(Value::array({"A", "B"}));
    dialog->SetChangeState(0);
    // Row 1 is unmarked and marked again, which leaves the set at {1, 2}. The event is then sent
    // directly, so that only the comparison with the loaded rows decides about a report.
    box->SelectItem(1, false);
    box->SelectItem(1);
    // Same rows as loaded: no report.
    box->handleEvent(host::event::kItemSelected, {}, {});
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // As many rows, one different: a report, and the loaded rows stay the reference.
    box->SelectItem(2, false);
    box->SelectItem(3);
    box->handleEvent(host::event::kItemSelected, {}, {});
    EXPECT_EQ(dialog->GetChangeState(), 2);
    dialog->SetChangeState(0);
    // Back from {1, 3} to {1, 2}: no report now, which proves that the earlier report did not make
    // {1, 3} the new reference.
    box->SelectItem(3, false);
    box->SelectItem(2);
    box->handleEvent(host::event::kItemSelected, {}, {});
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // With reports suspended nothing reaches the dialog.
    box->SuspendChangeState();
    box->handleEvent(host::event::kItemMarked, {}, {});
    box->handleEvent(host::event::kLeftDown, Value::array({0, 0}), {});
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

TEST_F(ListBoxTest, ARightClickWithoutAMenuGoesToTheDialogShiftedIntoItsCoordinates) {
    showDialog();
    auto box = listOf({"A"});
    box->Create();
    finishDialog();
    std::vector<Value> seen;
    // Arrays are shared by reference, so the hook keeps a deep copy of the position as it was at
    // the time of the call.
    asWindow(dialog->ClientArea())->setSlot(host::Slot::rbDown, host::Block([&](const host::Args& a) {
                                                seen.push_back(host::arg(a, 0).deepCopy());
                                                return Value();
                                            }));
    // The box stands at {80, 100}, so {3, 4} inside it has to arrive as {83, 104}. The shift must
    // be made on a copy, because the caller still holds this array.
    Value pos = Value::array({3, 4});
    box->handleEvent(host::event::kRightDown, pos, {});
    // The box's own copy of the position stays where the click was.
    EXPECT_EQ(show(pos), show(Value::array({3, 4})));
    drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(show(seen[0]), show(Value::array({83, 104})));
}

TEST_F(ListBoxTest, TheRightButtonOpensOneMenuTheBoxsOwnOrElseTheDialogs) {
    auto context = std::dynamic_pointer_cast<vkContextMenu>(dialog->CreateContextMenu("Satz"));
    context->AddItem(Value(), 1001, "~Kopieren");
    showDialog();
    // One box without a menu and one with its own stand side by side, so the same right click
    // shows both choices.
    auto plain = listOf({"A"});
    plain->Create();
    auto own = make<vkListBox>(250, 100, 100, 120);
    own->AddItem("B");
    own->Create();
    auto menu = std::dynamic_pointer_cast<vkContextMenu>(own->CreateContextMenu(5));
    ASSERT_TRUE(menu);
    EXPECT_EQ(own->Menu(), host::ObjectRef(menu));
    EXPECT_EQ(menu->Title(), "");
    menu->AddItem(Value(), 2001, "~Drucken");
    finishDialog();

    host::input::click(plain, {20, 20}, host::input::Button::right);
    drain();
    EXPECT_TRUE(context->GetMenuBar()->isOpen());
    // The click was not handed on to the client area as well, which would open the menu twice.
    EXPECT_EQ(host::Menu::openMenus().size(), 1u);
    // Closed here so that the count after the second click covers that click alone.
    host::Menu::closeAll();

    host::input::click(own, {20, 20}, host::input::Button::right);
    drain();
    EXPECT_TRUE(menu->GetMenuBar()->isOpen());
    EXPECT_FALSE(context->GetMenuBar()->isOpen());
    EXPECT_EQ(host::Menu::openMenus().size(), 1u);
}

TEST_F(ListBoxTest, FocusBookkeepingAndEventsBeforeCreate) {
    showDialog();
    auto box = listOf({"A"});
    // Before Create there is no window: SetFocus answers an empty reference, and the mark event
    // sent next must not reach the dialog's change state.
    EXPECT_EQ(box->SetFocus(), host::ObjectRef());
    box->handleEvent(host::event::kItemMarked, {}, {});
    box->Create();
    auto other = listOf({"B"});
    other->Create();
    finishDialog();
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // The focus goes to the other box first, so that the SetFocus below is a real change of focus.
    other->SetFocus();
    drain();
    std::vector<std::string> order;
    box->PreValidate(host::Block([&](const host::Args&) {
        order.push_back("pre");
        return Value();
    }));
    box->PostValidate(host::Block([&](const host::Args& a) {
        // The second argument tells a validation of all controls from one caused by leaving a
        // single control. Leaving must give "post".
        order.push_back(host::arg(a, 1).logical() ? "post all" : "post");
        return Value(false);
    }));
    EXPECT_EQ(box->SetFocus(), host::ObjectRef(box));
    drain();
    EXPECT_EQ(dialog->GetLastFocusCtrl(), host::ObjectRef(box));
    // Leaving the box runs the pre-validation and then the post-validation, once each. The latter
    // answers false.
    other->SetFocus();
    drain();
    // A failing validation does not hold the focus.
    EXPECT_EQ(host::SetAppFocus(), other);
    EXPECT_EQ(order, (std::vector<std::string>{"pre", "post"}));
    EXPECT_TRUE(host::isDerivedFrom(*box, "vkListBox"));
    EXPECT_TRUE(host::isDerivedFrom(*box, "vkEdit"));
    // Repeated calls must answer the same object, so the addresses are compared.
    EXPECT_EQ(&VKLISTBOX(), &VKLISTBOX());
}

}  // namespace
