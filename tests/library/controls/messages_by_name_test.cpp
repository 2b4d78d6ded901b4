// The messages the edit controls answer by a name that arrives as data (a group message, an action
// given as a method name): which names each class answers, in any case, which it does not, and that
// a message sent by name reaches the control's own method.

#include <functional>

#include "library/controls/vkCheckBox.h"
#include "library/controls/vkComboBox.h"
#include "library/controls/vkListBox.h"
#include "library/controls/vkMLE.h"
#include "library/controls/vkSLE.h"
#include "library/controls/vkScrollBar.h"
#include "library/controls/vkSpinButton.h"
#include "tests/library/controls/controls_fixture.h"

namespace {

using host::Value;

// Checks by-name dispatch in two steps. A table pairs a factory for each kind of control with
// names it must and must not know, and a loop puts them to hasMessage without running the known
// ones. The second test creates four controls in a dialog, sends them messages and checks the
// answers, some against the state an earlier message left behind.
class MessagesByNameTest : public ControlsTest {};

struct ClassMessages {
    const char* name;
    // Deferred so that each control is made inside the loop, not while the table is being built.
    std::function<host::ObjectRef()> make;
    std::vector<const char*> answered;
    // Includes names that other rows do answer, such as GetValue, which the single-line entry
    // knows and the multi-line one does not.
    std::vector<const char*> notAnswered;
};

TEST_F(MessagesByNameTest, EachClassAnswersItsOwnNamesInAnyCaseAndNoOthers) {
    showDialog();
    const ClassMessages classes[] = {
        {"single-line entry",
         [this] { return make<vkSLE>(10, 10); },
         {"show", "HIDE", "IsHidden", "SetFocus", "getdata", "Undo", "GetValue", "changed", "SetRequired",
          "COPYMARKED", "CutMarked", "PasteMarked", "setrequiredframe"},
         {"DeleteMarked", "AddItem", "SetNumLimits", "Destroy"}},
        {"multi-line entry",
         [this] { return make<vkMLE>(10, 40, 120, 60); },
         {"Validate", "deletemarked", "Changed", "CopyMarked", "SetRequiredFrame"},
         {"GetValue", "GetSelected"}},
        {"list box",
         [this] { return make<vkListBox>(150, 10, 100, 80); },
         {"additem", "DelItem", "InsItem", "SetItem", "Clear", "GetItem", "GetItemData", "SelectItem",
          "GetSelected", "GetSelectedString", "GetSelectedData", "GetAllData", "GetSelectedEx",
          "TransferType", "Changed", "Menu", "CreateContextMenu", "SetData"},
         {"GetSelectedPos", "SetRequired", "GetValue"}},
        {"combo box",
         [this] { return make<vkComboBox>(150, 100, 100, 80); },
         {"AddItem", "GETSELECTEDPOS", "TransferType", "Changed", "Enable", "Disable"},
         {"GetAllData", "Menu", "CreateContextMenu", "CopyMarked"}},
        {"spin button",
         [this] { return make<vkSpinButton>(10, 120); },
         {"SetNumLimits", "changed", "SetData", "Undo"},
         {"AddItem", "GetValue"}},
        {"check box",
         [this] { return make<vkCheckBox>(10, 150); },
         {"SetData", "GetData", "Show", "IsHidden"},
         {"Changed", "SetRequired"}},
        {"scroll bar",
         [] { return host::make<vkScrollBar>(); },
         {"Show", "hide", "IsHidden"},
         {"SetData", "Enable"}},
    };
    for (const ClassMessages& c : classes) {
        SCOPED_TRACE(c.name);
        Value control(c.make());
        for (const char* name : c.answered)
            EXPECT_TRUE(hasMessage(control, name)) << name;
        for (const char* name : c.notAnswered) {
            EXPECT_FALSE(hasMessage(control, name)) << name;
            // An unknown name is no error for the sender: the answer is simply nil.
            EXPECT_TRUE(sendMessage(control, name).isNil()) << name;
        }
    }
}

TEST_F(MessagesByNameTest, AMessageByNameReachesTheControlsOwnMethod) {
    showDialog();
    auto list = make<vkListBox>(150, 10, 100, 80);
    auto combo = make<vkComboBox>(150, 100, 100, 80);
    auto entry = make<vkSLE>(10, 10);
    auto check = make<vkCheckBox>(10, 150);
    list->Create();
    combo->Create();
    entry->Create();
    check->Create();
    finishDialog();

    // One array argument adds three rows, numbered from 1, so getitem with 2 gives "Lang" and
    // SelectItem with 3 marks "Roth".
    sendMessage(Value(list), "AddItem", {Value::array({"Kern", "Lang", "Roth"})});
    EXPECT_EQ(sendMessage(Value(list), "getitem", {2}), Value("Lang"));
    sendMessage(Value(list), "SelectItem", {3});
    // The direct call shows that the message changed the control itself. Asked by name, the same
    // method gives its vector {3} back as an array Value with one element.
    EXPECT_EQ(list->GetSelected(), std::vector<int>{3});
    Value marked = sendMessage(Value(list), "GetSelected");
    ASSERT_TRUE(marked.isArray());
    ASSERT_EQ(marked.array()->size(), 1u);
    EXPECT_EQ((*marked.array())[0], Value(3));

    // Adding rows answers the combo box itself. It now has two rows, which is why SetItem with row
    // 9 fails below.
    EXPECT_EQ(sendMessage(Value(combo), "AddItem", {Value::array({"eins", "zwei"})}).object(), combo);
    sendMessage(Value(combo), "SelectItem", {2});
    EXPECT_EQ(sendMessage(Value(combo), "GetSelectedPos"), Value(2));
    // A row that cannot be set answers 0, not the box.
    EXPECT_EQ(sendMessage(Value(combo), "SetItem", {9, "neun"}), Value(0));

    EXPECT_EQ(sendMessage(Value(entry), "Hide").object(), entry);
    EXPECT_EQ(sendMessage(Value(entry), "IsHidden"), Value(true));
    sendMessage(Value(entry), "Show");
    EXPECT_EQ(sendMessage(Value(entry), "ISHIDDEN"), Value(false));
    // Setting answers the value that was replaced, false here; the call without an argument then
    // reads the true just set.
    EXPECT_EQ(sendMessage(Value(entry), "SetRequired", {true}), Value(false));
    EXPECT_EQ(sendMessage(Value(entry), "SetRequired"), Value(true));

    sendMessage(Value(check), "SetData", {true});
    EXPECT_EQ(sendMessage(Value(check), "GetData"), Value(true));
    // Validate answers true although false is passed in, so the result is not an echo of the
    // argument.
    EXPECT_EQ(sendMessage(Value(check), "Validate", {false}), Value(true));
}

}  // namespace
