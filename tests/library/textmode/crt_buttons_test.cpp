// Text-mode push buttons and their matrices: geometry in cells, hot keys bound application-wide and
// given back, activation by key and by mouse, and the group's layout, hide and show records.

#include <cmath>

#include "library/textmode/vkCrt.h"
#include "library/textmode/vkCrtButtonGroup.h"
#include "library/textmode/vkCrtPushButton.h"
#include "platform/core/literal.h"
#include "platform/events/app_keys.h"
#include "platform/events/key_codes.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using host::Value;

// Drives push buttons and button groups in a console window and compares places, key bindings and
// states with values worked out from the window's own font and cell sizes. The fixture opens the
// window before a test and closes it afterwards, which also gives back the keys of buttons left in
// it. Key bindings belong to the whole application, so a test that binds a function key itself
// clears it before it ends. Counters are read after drain(), which lets the posted activation run.
// Group tests put buttons into slots named {column, row}, and Show or Configure does the layout.
class CrtButtons : public DialogTest {
protected:
    // The last argument opens the window without a modal state; rows and columns are left out,
    // which gives the 25 by 80 cells the tests calculate with.
    void SetUp() override { crt = OPENCRT("Knöpfe"_cp, &previous, {}, {}, {}, {}, false); }
    // Must bear a window that is already closed, since one test closes it itself.
    void TearDown() override { CLOSECRT(crtValue(), Value(previous)); }
    Value crtValue() const { return Value(std::static_pointer_cast<host::Object>(crt)); }
    // The block holds a reference to the counter, so it must not stay bound to a key after the
    // test's local variable is gone.
    host::Block counting(int& count) {
        return host::Block([&count](const host::Args&) {
            ++count;
            return Value();
        });
    }
    // The width is in columns, not pixels, and the caption is converted because the buttons take
    // code page 850 text.
    std::shared_ptr<vkCrtPushButton> button(const char* caption, double width, Value keys = {}) {
        return CRTPUSHBUTTON(crt, {}, {}, width, {}, Value(host::cp850::fromUtf8(caption)), {}, keys);
    }

    std::shared_ptr<vkCrt> crt;
    host::ObjectRef previous;
};

TEST_F(CrtButtons, ADefaultButtonStandsHalfARowAboveTheBottomAndBindsItsHotKey) {
    int pressed = 0;
    auto b = CRTPUSHBUTTON(crt, {}, {}, {}, {}, "~Ok", Value(counting(pressed)));
    double rh = crt->ySize() / 25, cw = crt->xSize() / 80, fh = crt->fontHeight();
    EXPECT_DOUBLE_EQ(b->currentPos().x, 0);
    EXPECT_DOUBLE_EQ(b->currentPos().y, std::trunc(0.5 * rh));
    // Three columns for "~Ok": the tilde counts as a character here.
    EXPECT_DOUBLE_EQ(b->currentSize().width, 3 * crt->fontWidth());
    // A font lower than the row gives one and a half rows; otherwise the font height plus 4 takes
    // the row's place, so a font of 15 in rows of 15 gives 1.5 * 19 = 28.5.
    EXPECT_DOUBLE_EQ(b->currentSize().height, 1.5 * (fh < rh ? rh : fh + 4));
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->tabStop());
    EXPECT_FALSE(b->pointerFocus());
    // The code is built from the capital letter: 327680 + 79 = 327759.
    EXPECT_EQ(b->Hotkey(), Value(327680 + 'O'));
    // Alt+O anywhere in the application activates it.
    host::input::key(327680 + 'O');
    drain();
    EXPECT_EQ(pressed, 1);
    // A button at row 3, column 10, 8 columns wide and 2 rows high.
    auto placed = CRTPUSHBUTTON(crt, 3, 10, 8, 2, "Zweiter");
    EXPECT_DOUBLE_EQ(placed->currentPos().x, std::trunc(10 * cw));
    // Rows count from the top but y grows upwards, so row 3 puts the button's lower edge 22 rows
    // above the bottom.
    EXPECT_DOUBLE_EQ(placed->currentPos().y, std::trunc((25 - 3) * rh));
    EXPECT_DOUBLE_EQ(placed->currentSize().width, 8 * crt->fontWidth());
    // A caption without a marker yields no hot key, and the value is then not a number.
    EXPECT_FALSE(placed->Hotkey().isNumber());
}

TEST_F(CrtButtons, TheShortcutOfTheCaption) {
    struct Case {
        const char* caption;
        Value key;
    } cases[] = {
        {"&Speichern ~Neu", 327680 + 'N'},  // "~" wins wherever it stands
        {"&Sichern", 327680 + 'S'},
        {"~1. Seite", 327680 + '1'},
        {"~über", Value()},  // the upper case of code page 850: Ü
        {"ohne", Value()},
        {"~x", 327680 + 'X'},
    };
    // Filled in here because the capital is found at run time; the index ties this line to the
    // order of the table. The cast matters: Ü is 154 in code page 850 and would be negative as a
    // signed char, where the expected key is 327680 + 154 = 327834.
    cases[3].key = Value(327680 + (unsigned char)host::cp850::upper("ü"_cp)[0]);
    for (const Case& c : cases) {
        auto b = CRTBUTTON(crt, host::cp850::fromUtf8(c.caption));
        EXPECT_EQ(b->GetShortCut(), c.key) << c.caption;
        // CRTBUTTON leaves the button hidden, unlike CRTPUSHBUTTON; a group shows it later.
        EXPECT_FALSE(b->isVisible()) << c.caption;
        b->Destroy();
    }
}

TEST_F(CrtButtons, DestroyingGivesEveryKeyBackToWhatItWasBoundTo) {
    const int k = host::key::f(5);
    int before = 0, pressed = 0;
    host::Block earlier = counting(before);
    host::SetAppEvent(k, Value(earlier));
    // The key is listed twice on purpose. When it is bound the second time it already holds the
    // button's own block, and giving that back last would leave the key on a dead button instead
    // of on the earlier block.
    auto b = CRTPUSHBUTTON(crt, {}, {}, {}, {}, "~Los", Value(counting(pressed)), Value::array({k, k}));
    EXPECT_EQ(b->boundKeys(), (std::vector<int>{327680 + 'L', k, k}));
    host::input::key(k);
    drain();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(before, 0);
    b->Destroy();
    // With one argument SetAppEvent only reads the binding, so the key press below still finds the
    // earlier block.
    EXPECT_TRUE(host::SetAppEvent(k).block().sameAs(earlier));
    EXPECT_TRUE(host::SetAppEvent(327680 + 'L').isNil());
    host::input::key(k);
    drain();
    EXPECT_EQ(before, 1);
    // The earlier block refers to a local counter and would outlive it in the application's
    // bindings.
    host::SetAppEvent(k, Value());
}

TEST_F(CrtButtons, ClosingTheConsoleWindowGivesTheKeysBackToo) {
    const int k = host::key::f(6);
    int before = 0;
    host::Block earlier = counting(before);
    host::SetAppEvent(k, Value(earlier));
    // A single key may be given as a number instead of an array. The returned pointer is dropped,
    // yet the binding stays until the window closes.
    CRTPUSHBUTTON(crt, {}, {}, {}, {}, "~Abbruch", {}, Value(k));
    EXPECT_FALSE(host::SetAppEvent(k).block().sameAs(earlier));
    CLOSECRT(crtValue(), Value(previous));
    EXPECT_TRUE(host::SetAppEvent(k).block().sameAs(earlier));
    EXPECT_TRUE(host::SetAppEvent(327680 + 'A').isNil());
    host::SetAppEvent(k, Value());
}

// Each button puts back what the key held when that button bound it, whoever holds it now. The key
// goes from nothing to a's block to b's; destroying a brings back nothing although b still lives,
// and destroying b brings back a's block.
TEST_F(CrtButtons, ASecondButtonOnTheSameKeyLosesItWhenTheFirstGoes) {
    const int k = host::key::f(7);
    int first = 0, second = 0;
    auto a = CRTPUSHBUTTON(crt, {}, {}, 4, {}, "Eins", Value(counting(first)), Value(k));
    auto b = CRTPUSHBUTTON(crt, {}, {}, 4, {}, "Zwei", Value(counting(second)), Value(k));
    host::input::key(k);
    drain();
    EXPECT_EQ(second, 1);
    a->Destroy();  // restores the binding from before both: none
    EXPECT_TRUE(host::SetAppEvent(k).isNil());
    b->Destroy();  // restores a's binding, which posts to a button that is gone
    host::input::key(k);
    drain();
    EXPECT_EQ(first, 0);
    host::SetAppEvent(k, Value());
}

TEST_F(CrtButtons, AClickActivatesTheButton) {
    int pressed = 0;
    auto b = CRTPUSHBUTTON(crt, 5, 2, 6, {}, "Klick", Value(counting(pressed)));
    host::input::click(b, {5, 5});
    drain();
    EXPECT_EQ(pressed, 1);
}

class CrtGroup : public CrtButtons {};

TEST_F(CrtGroup, MadeOverCellsCentredWithOneSlotByDefault) {
    EXPECT_EQ(CRTBUTTONGROUP(Value(3)), nullptr);
    EXPECT_EQ(CRTBUTTONGROUP(Value()), nullptr);
    auto dialog = host::make<vkDialog>();
    EXPECT_EQ(CRTBUTTONGROUP(Value(std::static_pointer_cast<host::Object>(dialog))), nullptr);
    auto g = CRTBUTTONGROUP(crtValue());
    ASSERT_TRUE(g);
    // Without a right column the group is 75 columns wide and centred; without rows it is two rows
    // high and stands at the bottom.
    double width = COL2X(*crt, 80 - 5);
    EXPECT_EQ(*g->Size().array(), (host::Array{width, ROW2X(*crt, 2)}));
    EXPECT_EQ(*g->Pos().array(), (host::Array{(crt->xSize() - width) / 2, 0}));
    EXPECT_EQ(g->Status(), 0);
    // nRight given: not centred, x is the pixel x of nLeft.
    auto left = CRTBUTTONGROUP(crtValue(), 20, 4, 22, 30);
    EXPECT_EQ(*left->Pos().array(), (host::Array{COL2X(*crt, 4), ROW2X(*crt, 25 - 22)}));
    // Columns 4 to 30 give 30 - 4 - 1 = 25 columns, while rows 20 to 22 count both ends and give
    // 3.
    EXPECT_EQ(*left->Size().array(), (host::Array{COL2X(*crt, 25), ROW2X(*crt, 3)}));
}

TEST_F(CrtGroup, SlotsSpreadOverTheRowByTypeAndPlacementMode) {
    // Type 1 keeps empty slots as spaces, type 0 closes the buttons up to the left. With slots of
    // 120 pixels the gap is (600 - 480) / 3 = 40, so the buttons in columns 2 and 4 stand at x 170
    // and 490 for type 1, and at 10 and 170 for type 0.
    for (int type : {1, 0}) {
        auto g = host::make<vkCrtButtonGroup>()->Init(crtValue(), {}, Value::array({600, 40}),
                                                      Value::array({10, 5}), Value::array({4, 2}), type);
        auto wide = button("Breiter", 120 / crt->fontWidth());
        auto other = button("B", 2);
        auto centred = button("C", 4);
        g->SetButton(Value::array({2, 1}), Value(wide));
        g->SetButton(Value::array({4, 1}), Value(other), 1);
        g->SetButton(Value::array({1, 2}), Value(centred), 3);
        g->Show();
        EXPECT_EQ(g->Status(), 1);
        double slot = wide->currentSize().width;  // the widest button of the whole group
        double gap = (600 - slot * 4) / 3;
        // Row 1 is the top row: 20 pixels up from the group's bottom, buttons 16 high.
        EXPECT_DOUBLE_EQ(wide->currentPos().x, 10 + (type ? 1 : 0) * (slot + gap)) << type;
        EXPECT_DOUBLE_EQ(wide->currentPos().y, 25);
        EXPECT_DOUBLE_EQ(wide->currentSize().height, 16);
        EXPECT_DOUBLE_EQ(wide->currentSize().width, slot);
        EXPECT_DOUBLE_EQ(other->currentPos().x, 10 + (type ? 3 : 1) * (slot + gap)) << type;
        EXPECT_DOUBLE_EQ(other->currentSize().width, 2 * crt->fontWidth());  // mode 1 keeps its width
        // Mode 3 keeps the button's own width too, but centres it in the slot.
        EXPECT_DOUBLE_EQ(centred->currentPos().x, 10 + (slot - 4 * crt->fontWidth()) / 2);
        EXPECT_DOUBLE_EQ(centred->currentPos().y, 5);
        // The group takes its buttons with it: their status falls to 0 and the slots read as
        // empty.
        g->Destroy();
        EXPECT_EQ(wide->status(), 0);
        EXPECT_FALSE(g->GetButton(Value::array({2, 1})));
    }
}

TEST_F(CrtGroup, SizesOfZeroAreFilledAtTheFirstLayoutButTheRowsKeepTheirs) {
    auto g = host::make<vkCrtButtonGroup>()->Init(crtValue(), {}, Value::array({0, 0}), Value::array({30, 7}),
                                                  Value::array({2, 3}));
    g->Configure();
    // The missing width leaves the x offset free on both sides, 2 * 30 = 60; the height is the
    // whole window's, whatever the y offset.
    EXPECT_EQ(*g->Size().array(), (host::Array{crt->xSize() - 60, crt->ySize()}));
    // A row holds its x and width as they were at Init, so it still says 0 after the group's width
    // was filled.
    EXPECT_EQ(*(*g->RowArea().array())[0].array(), (host::Array{30, 0}));
    auto h = host::make<vkCrtButtonGroup>()->Init(crtValue(), {}, Value::array({200, 0}), {},
                                                  Value::array({1, 3}));
    h->Configure();
    EXPECT_EQ(*h->Size().array(), (host::Array{200, 120}));
    // A row given its own extent in columns; without nRight it is centred.
    g->SetRowMatrix(2, 4, 20);
    // Rows are numbered from 1 but stored from 0. Columns 4 to 20 give 20 - 4 - 1 = 15 columns.
    EXPECT_EQ(*(*g->RowArea().array())[1].array(), (host::Array{COL2X(*crt, 4), COL2X(*crt, 15)}));
    g->SetRowMatrix(3, 4);
    double width = COL2X(*crt, 80 - 4 - 4 - 1);
    EXPECT_EQ(*(*g->RowArea().array())[2].array(), (host::Array{(crt->xSize() - width) / 2, width}));
    g->SetRowMatrix(4, 1, 2);  // no such row
    EXPECT_EQ(g->RowArea().array()->size(), 3u);
}

TEST_F(CrtGroup, ArraysShorterThanAPairReadAsZeroAndGrowWhereTheLayoutFillsThem) {
    // A matrix of columns alone has no rows; a size and a place of one or no number each.
    Value size = Value::array({}), pos = Value::array({5});
    auto g = host::make<vkCrtButtonGroup>()->Init(crtValue(), {}, size, pos, Value::array({3}));
    auto b = button("A", 4);
    g->SetButton(Value::array({1, 1}), Value(b));
    // With no rows even {1, 1} is out of range, so SetButton stored nothing.
    EXPECT_FALSE(g->GetButton(Value::array({1, 1})));
    g->Show();
    EXPECT_EQ(g->Status(), 1);
    // The caller's own array is filled in place: it grows from empty to a pair, with 2 * 5 taken
    // off the width.
    EXPECT_EQ(*size.array(), (host::Array{crt->xSize() - 10, crt->ySize()}));
    EXPECT_TRUE(g->RowArea().array()->empty());
}

TEST_F(CrtGroup, HideAndShowOfAllButtonsRestoreWhatEachWas) {
    auto g = host::make<vkCrtButtonGroup>()->Init(crtValue(), {}, Value::array({400, 40}), {},
                                                  Value::array({3, 1}));
    auto a = button("A", 4), b = button("B", 4), c = button("C", 4);
    g->SetButton(Value::array({1, 1}), Value(a));
    g->SetButton(Value::array({2, 1}), Value(b));
    g->SetButton(Value::array({3, 1}), Value(c));
    g->Show();
    b->hide();     // hidden before the group hides: stays hidden
    c->disable();  // disabled before: stays disabled
    g->Hide();
    // Hiding the group hides and disables every button, so what each was before has to be
    // remembered for Show.
    for (auto& x : {a, b, c}) {
        EXPECT_FALSE(x->isVisible());
        EXPECT_FALSE(x->isEnabled());
    }
    g->Show();
    EXPECT_TRUE(a->isVisible() && a->isEnabled());
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isEnabled());
    // One slot between a hide and a show: disabled comes back visible but disabled.
    g->Hide();
    // Disabling a slot while the group is hidden changes what Show will restore, not just the
    // button's present state.
    g->Disable(Value::array({1, 1}));
    g->Show();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->isEnabled());
    // Out of range after the first layout: nothing, no fall-back to every button.
    a->hide();
    g->Show(Value::array({9, 9}));
    EXPECT_FALSE(a->isVisible());
    // SetButton without a button destroys the slot's button.
    g->SetButton(Value::array({1, 1}));
    EXPECT_EQ(a->status(), 0);
    EXPECT_FALSE(g->GetButton(Value::array({1, 1})));
    EXPECT_EQ(g->GetButton(Value::array({2, 1})), b);
}

}  // namespace
