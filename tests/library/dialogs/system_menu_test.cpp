// The system menu of a modal dialog: switched on by the dialog's own switch when it is created, and
// by the modal state whatever that switch says; its close command ends the dialog.

#include "platform/core/literal.h"
#include "platform/events/event_codes.h"
#include "platform/events/key_codes.h"
#include "platform/gui/input.h"
#include "platform/gui/menu.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

// A dialog whose system-menu switch is set as a subclass sets it, after Init.
class SwitchedDialog : public vkDialog {
public:
    explicit SwitchedDialog(bool sysMenu) { lSysMenu = sysMenu; }
};

using SystemMenuTest = DialogTest;

TEST_F(SystemMenuTest, AModalDialogOffersItsSystemMenuWhileItRunsWhateverItsSwitch) {
    for (bool sysMenu : {true, false}) {
        SCOPED_TRACE(sysMenu ? "switched on" : "switched off");
        auto box = host::make<SwitchedDialog>(sysMenu);
        box->SetModal();
        box->EnableAutoScroll(false);
        box->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                    host::Value::array({200, 100}));
        EXPECT_EQ(!box->systemIconRect().isEmpty(), sysMenu) << "as created";
        std::string items;
        int step = 0;
        host::test::setIdleHook([&] {
            switch (step++) {
                case 0:
                    host::SetAppFocus(box);
                    host::input::key(host::key::alt(' '));
                    break;
                case 1: {
                    auto open = host::Menu::openMenus();
                    if (auto menu =
                            open.empty() ? nullptr : std::dynamic_pointer_cast<host::Menu>(open.back()))
                        for (int i = 1; i <= menu->numItems(); ++i)
                            if (!menu->item(i)->isSeparator() && menu->isItemEnabled(i))
                                items += menu->item(i)->caption + " ";
                    host::input::key('s');
                    break;
                }
                default:
                    // The menu did not end the dialog: the test does, with a result that says so.
                    box->EndDialog(2);
                    host::PostAppEvent(host::event::kUser + 99, {}, {}, box);
            }
        });
        host::Value result = box->ShowModal();
        host::test::setIdleHook({});
        EXPECT_EQ(items, "~Verschieben ~Schließen "_cp);
        EXPECT_TRUE(result.isNil()) << "ended by the test, not by the menu";
        EXPECT_EQ(box->status(), 0);
    }
}

}  // namespace
