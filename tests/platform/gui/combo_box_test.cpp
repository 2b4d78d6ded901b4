#include "platform/gui/combo_box.h"

#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

class ComboBoxTest : public PartTest {
protected:
    std::shared_ptr<Traced<ComboBox>> combo(int type) {
        d = dialog("d", {100, 100}, {300, 300});
        auto c = make<Traced<ComboBox>>("combo", &trace);
        c->type(type);
        c->init(d->drawingArea(), {}, {10, 100}, {150, 120});
        for (const char* s : {"Herr", "Frau", "Firma"})
            c->addItem(s);
        c->create();
        SetAppFocus(c);
        run();
        return c;
    }
    std::shared_ptr<TracedDialog> d;
};

TEST_F(ComboBoxTest, ArrowsMarkARowTheEntryShowsItAndTheBoxIsTold) {
    auto c = combo(kComboDropDownList);
    press(key::kDown);
    press(key::kDown);
    EXPECT_EQ(c->entry()->text(), "Frau");
    EXPECT_EQ(valueText(c->list()->getData()), "{2}");
    std::string t = run();
    EXPECT_EQ(t, "key(combo 65576) 1048850(combo) key(combo 65576) 1048850(combo)");
    // A drop-down list takes no typed text, and Esc goes on to the dialog while the list is shut.
    input::key('x');
    input::key(key::kEsc);
    EXPECT_EQ(run(), "key(combo 120) key(d 120) key(combo 27) key(d 27)");
    EXPECT_EQ(c->entry()->text(), "Frau");
}

TEST_F(ComboBoxTest, ADropDownListJumpsToTheNextRowATypedLetterBegins) {
    auto c = combo(kComboDropDownList);
    c->addItem("Ärztin"_cp);
    run();
    struct Step {
        std::string typed;
        std::string shown;
        const char* events;
    };
    const Step steps[] = {
        {"f", "Frau", "key(combo 102) 1048850(combo)"},
        {"F", "Firma", "key(combo 70) 1048850(combo)"},
        {"f", "Frau", "key(combo 102) 1048850(combo)"},  // round past the end
        {"h", "Herr", "key(combo 104) 1048850(combo)"},
        {"ä"_cp, "Ärztin"_cp, "key(combo 132) 1048850(combo)"},  // either case, umlauts too
        {"x", "Ärztin"_cp, "key(combo 120) key(d 120)"},         // no row: the dialog gets the key
    };
    for (const Step& s : steps) {
        type(s.typed);
        EXPECT_EQ(c->entry()->text(), s.shown) << s.typed;
        EXPECT_EQ(run(), s.events) << s.typed;
    }
    // An open list stays open while letters move in it.
    press(key::f(4));
    type("f");
    EXPECT_TRUE(c->isListOpen());
    EXPECT_EQ(valueText(c->list()->getData()), "{2}");
}

TEST_F(ComboBoxTest, DropDownOpensByKeyAndMouseAndClosesOnAPick) {
    auto c = combo(kComboDropDown);
    EXPECT_FALSE(c->isListOpen());
    EXPECT_TRUE(c->mouseTransparent());  // the closed list's area belongs to what lies beneath
    press(key::altKey(key::kDown));
    EXPECT_TRUE(c->isListOpen());
    trace.take();
    press(key::kEsc);  // closes the list and stays with the box
    EXPECT_FALSE(c->isListOpen());
    EXPECT_EQ(trace.take(), "key(combo 27)");
    press(key::f(4));
    auto list = c->list();
    input::click(list, {20, list->currentSize().height - 2 - list->rowHeight() * 2.5});
    run();
    EXPECT_EQ(c->entry()->text(), "Firma");
    EXPECT_FALSE(c->isListOpen());
    EXPECT_EQ(SetAppFocus(), c);  // clicks on the parts keep the focus on the box
}

TEST_F(ComboBoxTest, TheDropDownEntryTakesTypedText) {
    auto c = combo(kComboDropDown);
    type("Dr.");
    EXPECT_EQ(c->entry()->text(), "Dr.");
    EXPECT_EQ(c->editBuffer(), Value("Dr."));
    c->setData(Value("Herr"));
    EXPECT_EQ(c->entry()->text(), "Herr");
}

}  // namespace
}  // namespace host::testing
