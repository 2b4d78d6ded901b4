// The combo box in a real dialog over a real table: rows and default rows, loading and writing a
// field by display text, row value or row number, typing into a free entry field, the change state,
// the keys each combo type keeps or hands to the dialog, and the right click.

#include "library/controls/vkComboBox.h"
#include "platform/core/dates.h"
#include "platform/events/key_codes.h"
#include "tests/library/controls/controls_fixture.h"

namespace {

using host::Value;

// Shows the remembered default row and entry text that Changed and Undo work from.
class ProbeCombo : public vkComboBox {
public:
    using vkComboBox::cSleData;
    using vkComboBox::nDefSelect;
};

class ComboBoxTest : public ControlsTest {
protected:
    std::vector<int> dialogKeys;

    std::shared_ptr<ProbeCombo> combo(int type, std::initializer_list<Value> rows = {}, double x = 80) {
        auto box = host::make<ProbeCombo>();
        box->Init(area(), {}, Value::array({x, 60}), Value::array({150, 160}));
        box->type(type);
        for (const Value& row : rows)
            box->AddItem(row);
        return box;
    }
    // A table LIEF with one record whose LIEFNAME, a text field of the given width, holds the name.
    void openNames(int width, const std::string& name) {
        ASSERT_TRUE(host::db::createTable("LIEF", {{"LIEFNAME", 'C', uint32_t(width), 0}}));
        ASSERT_TRUE(host::db::open("LIEF"));
        ASSERT_TRUE(host::db::area().appendBlank());
        host::db::area().fieldPut("LIEFNAME", Value(name));
        ASSERT_TRUE(host::db::area().commit());
    }
    void recordDialogKeys() {
        dialog->XKeyboard(host::Block([this](const host::Args& a) {
            dialogKeys.push_back(int(host::arg(a, 0).number()));
            return Value();
        }));
    }
};

TEST_F(ComboBoxTest, ReadsTheFieldAndAKeyMarkingAnotherRowIsWrittenOnlyByGetData) {
    openSuppliers("Frau", 1, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto box = combo(host::kComboDropDownList, {"Herr", "Frau"});
    box->dataLink(host::db::fieldBlock("LIEFNAME"));
    box->Create();
    finishDialog();
    EXPECT_FALSE(box->dataLink());
    EXPECT_EQ(box->SetData(), Value("FRAU"));
    EXPECT_EQ(box->GetSelected(), 2);
    EXPECT_EQ(box->entry()->text(), "Frau");
    EXPECT_FALSE(box->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 0);

    box->SetFocus();
    drain();
    host::input::key(host::key::kUp);
    drain();
    EXPECT_EQ(box->GetSelected(), 1);
    EXPECT_EQ(box->GetSelectedPos(), 1);
    EXPECT_TRUE(box->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(reread("LIEFNAME").text(), "Frau      ");
    EXPECT_EQ(box->GetData(false), Value("Herr"));
    EXPECT_EQ(reread("LIEFNAME").text(), "Frau      ");
    EXPECT_EQ(box->GetData(), Value("Herr"));
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("LIEFNAME").text(), "Herr      ");
    box->Undo();
    EXPECT_EQ(box->GetSelected(), 2);
    EXPECT_FALSE(box->Changed());
}

// A record whose field is empty, or holds a value that is no row, read after a record whose value
// is a row: the box shows the field as it is, the empty one with no row (not the first row, which
// a save would not store), marks no row, and counts as unchanged, so a save of another edit writes
// neither the first row nor the row the record before left marked, and the value written back
// unchanged stays. A row the user marks himself is a change, the first row too.
TEST_F(ComboBoxTest, AFieldWithoutARowOfItsOwnIsUnchangedUntilTheUserMarksARow) {
    openSuppliers("Maier", 1, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto box = combo(host::kComboDropDownList, {"Huber", "Maier"});
    box->dataLink(host::db::fieldBlock("LIEFNAME"));
    box->Create();
    finishDialog();
    struct Case {
        const char* value;
        int marked;
        const char* shown;
        const char* afterUp;
    } cases[] = {
        {"", 0, "", "Huber"},
        {"Schulz", 0, "Schulz", "Huber"},
    };
    host::db::WorkArea& area = host::db::area();
    for (const Case& c : cases) {
        area.fieldPut("LIEFNAME", Value("Maier"));
        box->SetData();
        ASSERT_EQ(box->GetSelected(), 2);
        area.fieldPut("LIEFNAME", Value(c.value));
        box->SetData();
        EXPECT_EQ(box->GetSelected(), c.marked) << c.value;
        EXPECT_EQ(box->entry()->text(), c.shown) << c.value;
        EXPECT_FALSE(box->Changed()) << c.value;
        EXPECT_EQ(textOf(box->GetData(false)), c.marked ? "Huber" : c.value) << c.value;

        box->SetFocus();
        drain();
        host::input::key(host::key::kDown);
        host::input::key(host::key::kUp);
        drain();
        EXPECT_EQ(box->entry()->text(), c.afterUp) << c.value;
        EXPECT_TRUE(box->Changed()) << c.value;
        EXPECT_EQ(textOf(box->GetData(false)), c.afterUp) << c.value;
        box->Undo();
        EXPECT_FALSE(box->Changed()) << c.value;
        EXPECT_EQ(box->entry()->text(), c.shown) << c.value;
    }
    // Written back unchanged, a value that is no row stays as it was.
    box->SetData();
    box->GetData();
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("LIEFNAME").text(), "Schulz    ");
}

// The lookups of a simple combo box and of a drop-down list; they differ in the empty value only,
// which a drop-down list shows empty with no row marked.
TEST_F(ComboBoxTest, LooksUpTextsByTheirBeginningAndRowNumbers) {
    showDialog();
    auto simple = combo(host::kComboSimple, {"Herr", "Frau"});
    simple->Create();
    auto list = combo(host::kComboDropDownList, {"Herr", "Frau"}, 250);
    list->Create();
    finishDialog();
    struct Case {
        Value given;
        Value answer;
        int marked;
        int defaultRow;
        std::string entry;
        int markedInList;  // where a drop-down list differs
        std::string entryOfList;
    };
    const Case cases[] = {
        {"he", "HE", 1, 1, "Herr", 1, "Herr"},
        // An empty field shows the first row; a drop-down list shows it empty.
        {"   ", "", 1, 1, "Herr", 0, ""},
        {2, 2, 2, 2, "Frau", 2, "Frau"},
        // No row: the text goes to the entry field as given, and no row stays marked.
        {"Firma  ", "FIRMA", 0, 0, "Firma", 0, "Firma"},
    };
    for (const auto& box : {simple, list}) {
        const bool isList = box == list;
        for (const Case& c : cases) {
            const std::string what = c.entry + (isList ? " in a drop-down list" : " in a simple box");
            EXPECT_EQ(box->SetData(c.given), c.answer) << what;
            EXPECT_EQ(box->GetSelected(), isList ? c.markedInList : c.marked) << what;
            EXPECT_EQ(box->nDefSelect, isList ? c.markedInList : c.defaultRow) << what;
            EXPECT_EQ(box->entry()->text(), isList ? c.entryOfList : c.entry) << what;
            EXPECT_EQ(box->cSleData, isList ? c.entryOfList : c.entry) << what;
        }
    }
    // A drop-down list showing a text that is no row is unchanged until a row is marked.
    EXPECT_FALSE(list->Changed());
    list->SetData(1);
    list->SetData(3);
    EXPECT_EQ(list->nDefSelect, 1);
    EXPECT_EQ(list->GetSelected(), 1);
}

TEST_F(ComboBoxTest, RowValuesAreFoundByTheirBeginningAndAMissShowsTheValueAsText) {
    showDialog();
    auto box = combo(host::kComboDropDown, {});
    box->AddItem(Value::array({Value::array({"Beta", "AB"}), Value::array({"Alpha", "A"})}));
    box->TransferType(2);
    box->Create();
    finishDialog();
    // "A" is the second row's value whole; the first row's only begins with it.
    box->SetData("A");
    EXPECT_EQ(box->GetSelected(), 2);
    EXPECT_EQ(box->GetData(), Value("A"));
    // Where no row has the value whole, the first that begins with it is found.
    box->SetData("");
    EXPECT_EQ(box->GetSelected(), 1);
    EXPECT_EQ(box->GetData(), Value("AB"));
    box->list()->setData(Value::array({1}), false);
    box->SetData(5.25);
    EXPECT_EQ(box->nDefSelect, 0);
    EXPECT_EQ(box->entry()->text(), "5.25");
    // Read back from the entry field, as the type it was given.
    EXPECT_EQ(box->GetData().number(), 5.25);
}

// Row values read from a text field of the table, two records in turn: the field holds its code
// padded to its width, and the row carrying that code whole is found before a row whose code
// merely begins with it. Compared as they came, no row was found ("1         " begins no row's
// code), and the drop-down list showed the padded code where "Eins" belonged; taken by their
// beginning alone, "1" found the row "10".
TEST_F(ComboBoxTest, ARowValueIsFoundWholeInAPaddedFieldBeforeARowItBegins) {
    openSuppliers("1", 1, host::makeDate(2024, 1, 1), false);
    host::db::WorkArea& table = host::db::area();
    ASSERT_TRUE(table.appendBlank());
    table.fieldPut("LIEFNAME", Value("10"));
    ASSERT_TRUE(table.commit());
    ASSERT_TRUE(table.goTop());
    showDialog();
    auto box = combo(host::kComboDropDownList, {});
    box->AddItem(Value::array({Value::array({"Zehn", "10"}), Value::array({"Eins", "1"})}));
    box->TransferType(2);
    box->dataLink(host::db::fieldBlock("LIEFNAME"));
    box->Create();
    finishDialog();

    box->SetData();
    EXPECT_EQ(box->GetSelected(), 2);
    EXPECT_EQ(box->entry()->text(), "Eins");
    EXPECT_FALSE(box->Changed());
    EXPECT_EQ(box->GetData(false), Value("1"));

    ASSERT_TRUE(table.skip(1));
    box->SetData();
    EXPECT_EQ(box->GetSelected(), 1);
    EXPECT_EQ(box->entry()->text(), "Zehn");
    EXPECT_FALSE(box->Changed());

    // The user's other row is the change, and its code is what is written.
    box->SelectItem(2);
    EXPECT_TRUE(box->Changed());
    EXPECT_EQ(box->GetData(), Value("1"));
    ASSERT_TRUE(table.commit());
    EXPECT_EQ(table.fieldGet("LIEFNAME"), Value("1         "));
}

TEST_F(ComboBoxTest, ANumericFieldLoadedWithARowNumberGetsARowNumberBack) {
    openSuppliers("Kern", 2, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto box = combo(host::kComboDropDownList, {"Lieferung", "Abholung", "Post"});
    box->dataLink(host::db::fieldBlock("PREIS"));
    box->Create();
    finishDialog();
    box->SetData();
    EXPECT_EQ(box->entry()->text(), "Abholung");
    box->SelectItem(3);
    EXPECT_EQ(box->GetData().number(), 3);
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("PREIS").number(), 3);
}

TEST_F(ComboBoxTest, TypingInAFreeEntryFieldReportsEachKeyAndAnyDifferentTextIsAChange) {
    openNames(20, "Lieferant");
    showDialog();
    auto box = combo(host::kComboDropDown, {"Kunde", "Spedition"});
    box->dataLink(host::db::fieldBlock("LIEFNAME"));
    box->Create();
    finishDialog();
    box->SetData();
    EXPECT_EQ(box->entry()->text(), "Lieferant");
    EXPECT_FALSE(box->Changed());
    box->SetFocus();
    drain();
    host::input::key(host::key::kEnd);
    type("en");
    EXPECT_EQ(box->entry()->text(), "Lieferanten");
    EXPECT_TRUE(box->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(box->GetData(), Value("Lieferanten"));
    // Shortened or emptied text is a change too, or the user's edit would never be saved.
    for (int i = 0; i < 5; ++i)
        host::input::key(host::key::kBackspace);
    drain();
    EXPECT_EQ(box->entry()->text(), "Liefer");
    EXPECT_TRUE(box->Changed());
    box->entry()->setText("");
    EXPECT_TRUE(box->Changed());
    ASSERT_TRUE(host::db::area().commit());
    box->GetData();
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("LIEFNAME").text(), std::string(20, ' '));
}

// A free entry field bound to a text field of the table takes no more characters than the field
// holds, record after record, so that what the user sees is what the save stores. It took any
// length: "Lieferanten" showed in a field of ten, and the save stored "Lieferante".
TEST_F(ComboBoxTest, AFreeEntryFieldTakesNoMoreThanItsFieldHolds) {
    openNames(10, "Lieferant");
    host::db::WorkArea& table = host::db::area();
    ASSERT_TRUE(table.appendBlank());
    table.fieldPut("LIEFNAME", Value("Spedition"));
    ASSERT_TRUE(table.commit());
    ASSERT_TRUE(table.goTop());
    showDialog();
    auto box = combo(host::kComboDropDown, {"Kunde"});
    box->dataLink(host::db::fieldBlock("LIEFNAME"));
    box->Create();
    finishDialog();
    for (const char* typed : {"en", "sfirma"}) {
        box->SetData();
        box->SetFocus();
        drain();
        host::input::key(host::key::kEnd);
        type(typed);
        const std::string shown = box->entry()->text();
        EXPECT_EQ(shown.size(), 10u) << shown;
        EXPECT_TRUE(box->Changed()) << shown;
        ASSERT_TRUE(table.lockRecord());
        EXPECT_EQ(box->GetData(), Value(shown));
        ASSERT_TRUE(table.commit());
        EXPECT_EQ(table.fieldGet("LIEFNAME"), Value(shown));
        table.skip(1);
    }
}

// A free entry field loaded with a row's value: what the user types there is the new value, for
// either transfer type, and Undo brings the row back.
TEST_F(ComboBoxTest, TextTypedOverAMatchedRowIsTheChangedValue) {
    showDialog();
    finishDialog();
    for (int transfer : {1, 2}) {
        auto box = combo(host::kComboDropDown);
        box->AddItem(Value::array({Value::array({"Spedition", "S"}), Value::array({"Kunde", "K"})}));
        box->TransferType(transfer);
        box->Create();
        box->SetData(transfer == 1 ? Value("Kunde") : Value("K"));
        ASSERT_EQ(box->GetSelected(), 2);
        box->SetFocus();
        drain();
        host::input::key(host::key::kEnd);
        type("nwagen");
        EXPECT_EQ(box->entry()->text(), "Kundenwagen");
        EXPECT_TRUE(box->Changed()) << "transfer type " << transfer;
        EXPECT_EQ(box->GetData(false), Value("Kundenwagen")) << "transfer type " << transfer;
        box->Undo();
        EXPECT_EQ(box->entry()->text(), "Kunde");
        EXPECT_FALSE(box->Changed());
        box->destroy();
    }
}

TEST_F(ComboBoxTest, RowFormsPositionsAndDeletion) {
    showDialog();
    auto box = combo(host::kComboDropDownList, {});
    box->AddItem(Value::array({"A", 10}));  // a bare pair is two rows
    EXPECT_EQ(box->GetItem(2), "10");
    box->Clear();
    box->AddItem(Value::array({}));
    box->AddItem(5);
    EXPECT_EQ(box->GetItem(1), "");
    EXPECT_TRUE(box->InsItem(0, "X"));
    EXPECT_FALSE(box->InsItem(2, "Y"));
    EXPECT_TRUE(box->InsItem(1, Value::array({"W", 1})));
    EXPECT_EQ(box->GetItem(1), "W");
    EXPECT_EQ(box->GetItemData(1), Value(1));
    EXPECT_FALSE(box->SetItem(2, Value::array({"Z"})));
    EXPECT_TRUE(box->SetItem(2, 7));
    EXPECT_EQ(box->GetItem(2), "7");
    EXPECT_TRUE(box->GetItemData(0).isNil());
    EXPECT_EQ(box->TransferType(3), 1);
    EXPECT_EQ(box->TransferType(2), 1);

    box->Clear();
    box->AddItem(Value::array({"A", "B", "C", "D"}));
    box->Create();
    finishDialog();
    box->TransferType(1);
    box->SetData("C");
    // Removing a row above the marked one keeps the same row marked and remembered.
    box->DelItem(2);
    EXPECT_EQ(box->GetSelected(), 2);
    EXPECT_EQ(box->GetItem(2), "C");
    EXPECT_FALSE(box->Changed());
    box->DelItem(2);
    EXPECT_EQ(box->GetSelected(), 1);
    box->DelItem();
    EXPECT_EQ(box->list()->numItems(), 0);
}

TEST_F(ComboBoxTest, RowsAndTheDefaultRowGivenBeforeCreateReachTheWindow) {
    showDialog();
    auto list = combo(host::kComboDropDownList, {"A", "B"});
    auto chosen = combo(host::kComboDropDown, {"A", "B"}, 250);
    chosen->SelectItem(2);
    auto empty = combo(host::kComboDropDownList, {}, 250);
    EXPECT_EQ(list->SetFocus(), host::ObjectRef());
    list->handleEvent(host::event::kItemMarked, {}, {});
    list->Create();
    chosen->Create();
    empty->Create();
    finishDialog();
    EXPECT_EQ(list->nDefSelect, 1);
    EXPECT_EQ(list->entry()->text(), "A");
    EXPECT_EQ(empty->nDefSelect, 1);
    EXPECT_EQ(chosen->entry()->text(), "B");
    EXPECT_EQ(chosen->GetSelected(), 0);
    EXPECT_EQ(chosen->list()->numItems(), 2);
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // Without a marked row only the free entry field has a text to give.
    chosen->entry()->setText("frei");
    list->entry()->setText("frei");
    EXPECT_EQ(chosen->GetSelectedString(), Value("frei"));
    EXPECT_EQ(list->GetSelectedString(), Value(""));
    EXPECT_TRUE(chosen->GetSelectedData().isNil());
    EXPECT_TRUE(host::isDerivedFrom(*list, "vkComboBox"));
    EXPECT_EQ(&VKCOMBOBOX(), &VKCOMBOBOX());
}

TEST_F(ComboBoxTest, ADropDownListLeavesTheDialogsKeysToTheDialogAlone) {
    showDialog();
    auto list = combo(host::kComboDropDownList, {"A", "B"});
    list->Create();
    auto free = combo(host::kComboDropDown, {"A", "B"}, 250);
    free->Create();
    finishDialog();
    recordDialogKeys();
    std::vector<int> hooked;
    auto hook = host::Block([&](const host::Args& a) {
        hooked.push_back(int(host::arg(a, 0).number()));
        return Value();
    });
    list->XKeyboard(hook);
    free->XKeyboard(hook);
    struct Case {
        int key;
        bool parentOnly;
    };
    const Case cases[] = {{0x5005A, true}, {0x5005B, false}, {2, true},        {0x90039, true},
                          {0x9007B, true}, {0x50073, true},  {0x10028, false}, {'x', false}};
    for (const Case& c : cases) {
        for (auto& box : {list, free}) {
            box->SetFocus();
            drain();
            dialogKeys.clear();
            hooked.clear();
            host::input::key(c.key);
            drain();
            bool parentOnly = c.parentOnly && box == list;
            EXPECT_EQ(hooked.empty(), parentOnly) << std::hex << c.key << " type " << box->type();
            if (parentOnly) {
                EXPECT_EQ(dialogKeys, std::vector<int>{c.key}) << std::hex << c.key;
            }
        }
    }
}

TEST_F(ComboBoxTest, ARightClickGoesToTheDialogShiftedIntoItsCoordinates) {
    showDialog();
    auto box = combo(host::kComboDropDownList, {"A"});
    box->Create();
    finishDialog();
    std::vector<Value> seen;
    asWindow(dialog->ClientArea())->setSlot(host::Slot::rbDown, host::Block([&](const host::Args& a) {
                                                seen.push_back(host::arg(a, 0).deepCopy());
                                                return Value();
                                            }));
    box->handleEvent(host::event::kRightDown, Value::array({3, 4}), {});
    drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ((*seen[0].array())[0].number(), 83);
    EXPECT_EQ((*seen[0].array())[1].number(), 64);
}

}  // namespace
