// The spin button in a real dialog over a real table: limits and value handed over at creation,
// spinning and typing, the change state, and the value written back to the field.

#include "library/controls/vkSpinButton.h"
#include "platform/core/dates.h"
#include "platform/events/key_codes.h"
#include "tests/library/controls/controls_fixture.h"

namespace {

using host::Value;

// The tests keep one order: showDialog, then the spin buttons with their Create, then
// finishDialog. Keys are sent only after SetFocus and a drain, and are drained again before
// anything is checked. A test with several spin buttons passes its own y to keep them apart.
class SpinButtonTest : public ControlsTest {
protected:
    std::shared_ptr<vkSpinButton> spin(double y = 100) { return make<vkSpinButton>(80, y, 80, 22); }
};

TEST_F(SpinButtonTest, LimitsAndValueGivenBeforeCreateReachThePart) {
    showDialog();
    auto plain = spin(200);
    auto ranged = spin(160);
    ranged->SetNumLimits(5, 10);
    auto negative = spin(120);
    negative->SetNumLimits(-10, 0);
    auto ignored = spin(80);
    // A limit that is not a number voids the whole pair: the valid 9 is not taken either, and the
    // range stays 0 to 100.
    ignored->SetNumLimits("1", 9);
    // Before Create the lower limit already stands in as the value.
    EXPECT_EQ(ranged->GetData(), Value(5));
    for (auto& s : {plain, ranged, negative, ignored})
        s->Create();
    finishDialog();
    struct Case {
        std::shared_ptr<vkSpinButton> spin;
        long min, max, value;
    };
    // The starting value is the minimum, even where 0 would fit: the range -10 to 0 starts at -10.
    // Taking it over is not a change.
    const Case cases[] = {
        {plain, 0, 100, 0}, {ranged, 5, 10, 5}, {negative, -10, 0, -10}, {ignored, 0, 100, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.spin->minimum(), c.min);
        EXPECT_EQ(c.spin->maximum(), c.max);
        EXPECT_EQ(c.spin->value(), c.value);
        EXPECT_FALSE(c.spin->Changed());
    }
    // A second Create must leave the value alone.
    ranged->Create();
    EXPECT_EQ(ranged->value(), 5);
}

TEST_F(SpinButtonTest, SpinningIsAChangeAndGetDataWritesTheField) {
    openSuppliers("Kern", 7, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto box = spin();
    box->dataLink(host::db::fieldBlock("PREIS"));
    EXPECT_EQ(box->SetData(), Value("0"));  // the binding is read only once the spin button exists
    box->Create();
    finishDialog();
    // The same call now reads the field's 7 and makes it the value later changes are measured
    // against.
    EXPECT_EQ(box->SetData().number(), 7);
    EXPECT_EQ(box->text(), "7");
    EXPECT_FALSE(box->Changed());
    box->SetFocus();
    drain();
    host::input::key(host::key::kUp);
    drain();
    EXPECT_EQ(box->text(), "8");
    EXPECT_TRUE(box->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
    // Spinning alone leaves the table at 7. GetData puts the 8 into the field, and after the
    // commit the reread finds it.
    EXPECT_EQ(reread("PREIS").number(), 7);
    EXPECT_EQ(box->GetData(), Value(8));
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("PREIS").number(), 8);
}

TEST_F(SpinButtonTest, TheShownNumberIsComparedWithTheValueSetAsANumber) {
    showDialog();
    auto box = spin();
    box->Create();
    finishDialog();
    box->SetFocus();
    drain();
    struct Case {
        int set;
        std::vector<int> keys;
        bool changed;
    };
    // All cases share one spin button, as SetData starts each comparison afresh. Up then Down goes
    // 7, 8, 7 and ends unchanged, so the values count and not the keys pressed. The results stay
    // within the default limits of 0 to 100.
    const Case cases[] = {
        {7, {}, false},
        {7, {host::key::kUp}, true},
        {7, {'5'}, true},                     // 75
        {70, {host::key::kBackspace}, true},  // 7 is not 70
        {7, {host::key::kUp, host::key::kDown}, false},
    };
    for (const Case& c : cases) {
        box->SetData(c.set);
        for (int k : c.keys)
            host::input::key(k);
        drain();
        EXPECT_EQ(box->Changed(), c.changed) << c.set << " shows " << box->text();
    }
}

TEST_F(SpinButtonTest, WrongValuesAreIgnoredAndSuspendedReportsStaySilent) {
    showDialog();
    auto box = spin();
    // Without a created part there is nothing to focus, so the answer is an empty reference. The
    // spin event that follows must be harmless too: the value is still 0 afterwards.
    EXPECT_EQ(box->SetFocus(), host::ObjectRef());
    box->handleEvent(host::event::kSpinUp, {}, {});
    bool read = false;
    // The flag shows whether the block was run at all. Before Create, GetData answers 0 without
    // touching the binding.
    box->dataLink(host::Block([&](const host::Args&) {
        read = true;
        return Value(3);
    }));
    EXPECT_EQ(box->GetData(), Value(0));
    EXPECT_FALSE(read);
    box->Create();
    finishDialog();
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // The argument is handed back as it came, but the shown number stays 0.
    EXPECT_EQ(box->SetData("x"), Value("x"));
    EXPECT_EQ(box->value(), 0);
    // Suspending silences only the report to the form: the key still moves the value from 0 to 1.
    box->SuspendChangeState();
    box->SetFocus();
    drain();
    host::input::key(host::key::kUp);
    drain();
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(host::isDerivedFrom(*box, "vkSpinButton"));
    // Two calls must give the same class object, not a new one each time.
    EXPECT_EQ(&VKSPINBUTTON(), &VKSPINBUTTON());
}

TEST_F(SpinButtonTest, TypingANumberIsAChangeLikeSpinning) {
    openSuppliers("Kern", 7, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto box = spin();
    box->dataLink(host::db::fieldBlock("PREIS"));
    box->Create();
    finishDialog();
    // Loads the 7 from the field, so that the typed digit makes 75 and differs from it.
    box->SetData();
    box->SetFocus();
    drain();
    host::input::key('x');  // not a digit: the number stays, nothing is reported
    drain();
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    host::input::key('5');  // 75
    drain();
    EXPECT_TRUE(box->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
    // Typed digits reach the field by the same way as spinning: GetData writes 75, the commit
    // stores it.
    EXPECT_EQ(box->GetData(), Value(75));
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("PREIS").number(), 75);
}

}  // namespace
