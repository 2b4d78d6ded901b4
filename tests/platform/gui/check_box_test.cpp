#include "platform/gui/check_box.h"

#include "platform/gui/radio_button.h"
#include "platform/gui/three_state.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

// The state the selected slot sees, and the trace of events, show that the state changes first.
template <class T>
std::shared_ptr<Traced<T>> toggle(const std::string& name, Trace& trace,
                                  const std::shared_ptr<Window>& parent, double y, std::string& seen) {
    auto b = make<Traced<T>>(name, &trace);
    b->init(parent, {}, {10, y}, {120, 20});
    b->setCaption("~" + name);
    b->setSlot(Slot::selected, Block([&seen, name, raw = b.get()](const Args& a) {
                   seen += name + "(" + valueOf(arg(a, 0)) + "/" + valueOf(raw->editBuffer()) + ") ";
                   return Value();
               }));
    b->create();
    return b;
}

using ToggleTest = PartTest;

TEST_F(ToggleTest, CheckBoxTogglesOnClickAndSpaceThenReportsTheNewValue) {
    auto d = dialog("d");
    std::string seen;
    auto c = toggle<CheckBox>("c", trace, d->drawingArea(), 10, seen);
    bool written = false;
    c->dataLink(Block([&](const Args& a) {
        if (!a.empty())
            written = a[0].logical();
        return Value(written);
    }));
    input::click(c, {5, 5});
    EXPECT_TRUE(c->selection());  // changed before any event is dispatched
    run();
    EXPECT_EQ(seen, "c(T/T) ");
    SetAppFocus(c);
    run();
    trace.take();
    press(key::kSpace);
    EXPECT_FALSE(c->selection());
    press(key::kTab);
    EXPECT_EQ(trace.take().find("key(d 32)"), std::string::npos);  // Space is the box's own
    EXPECT_EQ(c->getData(), Value(false));
    EXPECT_FALSE(written);
    c->setData(Value(true));
    EXPECT_EQ(c->getData(), Value(true));  // getData writes through the binding
    EXPECT_TRUE(written);
    c->selection(false);
    EXPECT_EQ(c->undo(), Value(true));  // back to the value last set
}

TEST_F(ToggleTest, ThreeStateCyclesThroughUndetermined) {
    auto d = dialog("d");
    std::string seen;
    auto t = toggle<ThreeState>("t", trace, d->drawingArea(), 10, seen);
    for (int i = 0; i < 4; ++i) {
        input::click(t, {5, 5});
        run();
    }
    EXPECT_EQ(seen, "t(1/1) t(2/2) t(0/0) t(1/1) ");
}

// A value that is no state shows as undetermined, whatever the box showed before, and is what the
// box hands back until a state is set: by a key, by the program, or by the value last set.
TEST_F(ToggleTest, ThreeStateShownAValueThatIsNoStateShowsItUndeterminedAndKeepsIt) {
    auto d = dialog("d");
    std::string seen;
    auto t = toggle<ThreeState>("t", trace, d->drawingArea(), 10, seen);
    Value field;
    t->dataLink(Block([&](const Args& a) {
        if (!a.empty())
            field = a[0];
        return field;
    }));
    for (const Value& v : {Value(7), Value(-1), Value(2.5), Value("1")}) {
        SCOPED_TRACE(valueOf(v));
        t->setData(Value(1));
        field = v;
        t->setData();
        EXPECT_EQ(t->state(), 2);
        EXPECT_EQ(t->getData(), v);
        EXPECT_EQ(field, v);
        t->setData(Value(0));
        EXPECT_EQ(t->undo(), Value(0));
        t->setData(v);
        t->selection(1);  // the program's state replaces the value
        EXPECT_EQ(t->getData(), Value(1));
        EXPECT_EQ(t->undo(), v);
        EXPECT_EQ(t->state(), 2);
    }
    // The user's change starts from undetermined and is a state.
    SetAppFocus(t);
    run();
    press(key::kSpace);
    EXPECT_EQ(t->state(), 0);
    EXPECT_EQ(t->getData(), Value(0));
    EXPECT_EQ(seen, "t(0/0) ");
    // Nothing read shows undetermined too, and a write gives the field that state.
    t->setData(Value(1));
    field = Value();
    t->setData();
    EXPECT_EQ(t->state(), 2);
    EXPECT_EQ(t->getData(), Value(2));
}

TEST_F(ToggleTest, RadioButtonsOfAGroupAreExclusiveAndOnlyTheNewOneReports) {
    auto d = dialog("d", {100, 100}, {300, 300});
    std::string seen;
    auto area = d->drawingArea();
    auto a = toggle<RadioButton>("a", trace, area, 10, seen);
    auto b = toggle<RadioButton>("b", trace, area, 40, seen);
    auto c = toggle<RadioButton>("c", trace, area, 70, seen);
    a->group(1);
    b->group(3);
    c->group(1);  // a second group of one
    a->selection(true);
    c->selection(true);
    input::click(b, {5, 5});
    run();
    EXPECT_FALSE(a->selection());
    EXPECT_TRUE(b->selection());
    EXPECT_TRUE(c->selection());  // another group
    EXPECT_EQ(seen, "b(T/T) ");
    input::click(b, {5, 5});  // already selected: nothing happens
    run();
    EXPECT_EQ(seen, "b(T/T) ");
    // Without marks all radio siblings form one group.
    a->group(0), b->group(0), c->group(0);
    input::click(a, {5, 5});
    run();
    EXPECT_FALSE(b->selection());
    EXPECT_FALSE(c->selection());
}

}  // namespace
}  // namespace host::testing
