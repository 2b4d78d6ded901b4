// VKSETFOCUS on each kind of control: the library's controls take the focus through their own
// focus operation, a plain window as a window; an object that is no window changes nothing.

#include <map>
#include <string>

#include <gmock/gmock.h>

#include "library/base/Null.h"
#include "library/controls/vkCheckBox.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/app_functions.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using host::Value;

Value obj(const std::shared_ptr<host::Object>& o) {
    return Value(o);
}

class FocusTargetTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();

    void SetUp() override {
        dialog->EnableAutoScroll(false);
        dialog->Create(Value(), Value(), Value::array({10, 10}), Value::array({400, 300}));
    }
    ~FocusTargetTest() override {
        // The focus must not stay on a window of this dialog for the tests after it.
        if (dialog->status() == 1)
            dialog->Destroy();
        drain();
    }
    Value area() { return obj(dialog->drawingArea()); }
};

TEST_F(FocusTargetTest, EachKindOfControlTakesTheFocusAndAnswersTheOneThatHadIt) {
    auto entry = vkSLE::New(area(), {}, Value::array({10, 250}), Value::array({100, 20}));
    entry->Create();
    auto button = host::make<vkPushButton>(area(), Value(), Value::array({10, 210}), Value::array({80, 24}));
    button->SetCaption(Value("Weiter"));
    button->Create();
    auto box = vkCheckBox::New(area(), {}, Value::array({10, 180}), Value::array({100, 20}));
    box->setCaption("Eilig");
    box->Create();
    auto plain = place<TestEntry>(dialog->drawingArea(), 10, 150, 100, 20);
    auto group = host::make<vkGroup>(area(), Value(), Value::array({150, 100}), Value::array({200, 90}));
    group->Create();
    auto member = vkSLE::New(obj(group), {}, Value::array({10, 30}), Value::array({100, 20}));
    member->Create();
    dialog->Show();
    drain();
    std::map<host::ObjectRef, std::string> names{{entry, "entry"},   {button, "push button"},
                                                 {box, "check box"}, {plain, "plain window"},
                                                 {group, "group"},   {member, "member"}};
    auto name = [&](const host::ObjectRef& o) { return names.count(o) ? names[o] : std::string("other"); };
    struct Case {
        host::ObjectRef target;
        const char* focused;
    };
    std::string before = name(focus());
    // The group hands the focus on to its current member.
    for (const Case& c : {Case{entry, "entry"}, Case{button, "push button"}, Case{box, "check box"},
                          Case{plain, "plain window"}, Case{group, "member"}}) {
        EXPECT_EQ(name(VKSETFOCUS(c.target)), before) << name(c.target);
        drain();
        EXPECT_EQ(name(focus()), c.focused) << name(c.target);
        before = name(focus());
    }
}

// The groups hand out the null object for "no member" so that every caller may pass it on: like
// nothing and a control not made yet, it changes nothing and the answer is the focus window.
TEST_F(FocusTargetTest, WhatCannotTakeTheFocusChangesNothingAndAnswersTheFocusWindow) {
    auto entry = vkSLE::New(area(), {}, Value::array({10, 250}), Value::array({100, 20}));
    entry->Create();
    auto empty = host::make<vkGroup>(area(), Value(), Value::array({150, 100}), Value::array({200, 90}));
    empty->Create();
    dialog->Show();
    drain();
    VKSETFOCUS(entry);
    drain();
    ASSERT_TRUE(focus() == entry);
    struct Case {
        const char* name;
        host::ObjectRef target;
    } cases[] = {
        {"the null object", NULLOBJECT()},
        {"an empty group's current member", empty->GetCurrentItem().object()},
        {"an empty group's next member", empty->GetNextItem().object()},
        {"an empty group's last member", empty->GetLastItem().object()},
        {"a control not created yet",
         vkSLE::New(area(), {}, Value::array({10, 200}), Value::array({100, 20}))},
        {"nothing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(VKSETFOCUS(c.target) == entry);
        drain();
        EXPECT_TRUE(focus() == entry);
    }
}

}  // namespace
