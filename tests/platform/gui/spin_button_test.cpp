#include "platform/gui/spin_button.h"

#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

using SpinButtonTest = PartTest;

TEST_F(SpinButtonTest, ArrowsStayInsideTheLimitsAndReportAfterTheChange) {
    auto d = dialog("d");
    auto spin = make<Traced<SpinButton>>("spin", &trace);
    spin->init(d->drawingArea(), {}, {10, 10}, {80, 22});
    spin->create();
    spin->setNumLimits(5, 7);
    EXPECT_EQ(spin->value(), 5);
    std::string seen;
    spin->setSlot(Slot::keyboard, {});
    SetAppFocus(spin);
    run();
    trace.take();
    press(key::kUp);
    press(key::kUp);
    press(key::kUp);  // at the limit: no change, no event
    press(key::kDown);
    EXPECT_EQ(trace.take(),
              "key(spin 65574) 1048928(spin) key(spin 65574) 1048928(spin) key(spin 65574) "
              "key(spin 65576) 1048929(spin)");
    EXPECT_EQ(spin->getData(), Value(6));
    press(key::kBackspace);
    type("7");
    EXPECT_EQ(spin->text(), "7");
    press(key::kTab);
    EXPECT_EQ(trace.take().find("key(d 9)") != std::string::npos, true);
    input::click(spin, {75, 5});  // the lower arrow
    run();
    EXPECT_EQ(spin->value(), 6);
    spin->setData(Value(99));
    EXPECT_EQ(spin->getData(), Value(7));  // held inside the limits
    // The edit buffer is the text the user edits, comparable with the text of a value.
    EXPECT_EQ(spin->editBuffer(), Value("7"));
    press(key::kBackspace);
    EXPECT_EQ(spin->editBuffer(), Value(""));
    EXPECT_EQ(spin->getData(), Value(5));  // an empty field counts as the lower limit
}

}  // namespace
}  // namespace host::testing
