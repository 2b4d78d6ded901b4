// The shared record-window functions inside the main window: the sort caption and the key message
// in its status bar, and the list option dialog opened modal over it.

#include "app_fixture.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "platform/gui/input.h"
#include "platform/threads/sleep.h"
#include "program/services/action_registry.h"
#include "program/services/list_option_dialog.h"
#include "program/services/record_window_functions.h"
#include "program/services/search_definitions.h"
#include "program/shell/check_index.h"

namespace {

// Checks the shared record-window functions against a running main window and a real user table.
// The fixture starts the window, picks up its status bar and fills the table with two names, so
// that each test can call a function and read its effect from the bar or from the dialog it
// opened. One small window class supplies the class name and search rows the functions read, and a
// dialog class records which window it was given and when. The timed test moves a manual clock,
// and the modal test acts through a step queued before the call.
class UserWindow : public vkDialog, public vorovoz::SearchDefinitions {
public:
    UserWindow() : class_("USER") {}
    const host::Class& classObject() const override { return class_; }
    // One search row, its caption first and its order number second: "Name" is the text the sort
    // caption test expects for order 1.
    host::ArrayRef aSuchen() const override {
        return host::Value::array(
                   {host::Value::array({"Name", 1, {}, host::Value::array({"NAME"}), "Name  suchen"})})
            .array();
    }

private:
    host::Class class_;
};

// A list option dialog as the output subsystem registers it.
class UserList : public vkDialog, public vorovoz::ListOptionDialog {
public:
    using vkDialog::vkDialog;
    void dataDialog(const host::ObjectRef& oWindow) override { shown = oWindow; }
    // Copies what dataDialog has stored by now, so createdWith stays null if the dialog is created
    // before it receives its window.
    void create() override {
        Create();
        createdWith = shown;
    }
    host::ObjectRef shown, createdWith;
};

class SharedFunctionsTest : public ProgramTest {
protected:
    std::shared_ptr<vkApp> app = startWindow();
    // Must stay declared after app: members are initialised in declaration order, and this one
    // reads app.
    std::shared_ptr<vkStatusBar> bar = std::dynamic_pointer_cast<vkStatusBar>(app->Statusbar());

    SharedFunctionsTest() {
        host::settings::setDefaultPath(dir + "/DATA/");
        host::settings::setDeleted(true);
        vorovoz::CHECKINDEX();
        EXPECT_TRUE(host::db::open("USER"));
        EXPECT_TRUE(host::db::area().addIndex("USER1"));
        for (const char* name : {"MEIER", "ADAM"}) {
            host::db::area().appendBlank();
            host::db::area().fieldPut("NAME", name);
        }
        host::db::area().unlockAll();
        host::db::area().goTop();
    }
    std::string sortCaption() {
        auto item = std::dynamic_pointer_cast<vkTextItem>(bar->GetItem("TextMsg"));
        // "?" keeps a missing text item apart from one whose caption is empty.
        return item ? item->ItemCaption() : "?";
    }
};

TEST_F(SharedFunctionsTest, TheSortCaptionShowsInTheStatusBar) {
    auto window = host::make<UserWindow>();
    EXPECT_EQ(sortCaption(), "");
    vorovoz::SORTIERUNG(window);
    EXPECT_EQ(sortCaption(), "Name");
}

TEST_F(SharedFunctionsTest, ATakenKeyShowsItsMessageForFourSeconds) {
    std::string standing = bar->CurrentMessage().text();
    // Keys are padded to 20 characters, here 6 letters and 14 blanks.
    EXPECT_TRUE(vorovoz::ISINDEXUNIQUE(1, "BECKER              "));
    EXPECT_EQ(bar->CurrentMessage().text(), standing);
    EXPECT_FALSE(vorovoz::ISINDEXUNIQUE(1, "MEIER               "));
    EXPECT_EQ(bar->CurrentMessage().text(), " Kennung bereits vorhanden!");
    // On the manual clock the message's end is exact: shown a millisecond before, gone at it.
    auto shownAt = clock->elapsed();
    // Sleep counts in hundredths of a second: 399.9 gives 3999 ms, and the 0.1 below adds the last
    // one.
    host::Sleep(399.9);
    ASSERT_EQ(clock->elapsed() - shownAt, std::chrono::milliseconds(3999));
    EXPECT_EQ(bar->CurrentMessage().text(), " Kennung bereits vorhanden!");
    host::Sleep(0.1);
    ASSERT_EQ(clock->elapsed() - shownAt, std::chrono::milliseconds(4000));
    EXPECT_EQ(bar->CurrentMessage().text(), standing);
}

TEST_F(SharedFunctionsTest, TheListDialogOfTheWindowRunsModalOverTheMainWindow) {
    std::shared_ptr<UserList> made;
    host::Args madeWith;
    vorovoz::registerAction(
        "USLISTE", host::Block([&](const host::Args& args) {
            madeWith = args;
            made = host::make<UserList>(args[0], args[1], args[2], host::Value::array({300, 200}));
            return host::Value(made);
        }));
    auto window = host::make<UserWindow>();
    bool sawIt = false;
    // Queued before LISTE because it has to run while that call is still in progress; it closes
    // the dialog as its last act.
    idleSteps.push_back([&] {
        ASSERT_TRUE(made);
        sawIt = true;
        EXPECT_EQ(made->status(), 1);
        EXPECT_EQ(made->border(), 2);
        EXPECT_EQ(made->getModalState(), 2);
        EXPECT_EQ(made->shown, host::ObjectRef(window));
        EXPECT_EQ(made->createdWith, host::ObjectRef(window));  // its own create, after the window
        host::input::close(made);
    });
    vorovoz::LISTE(window);
    EXPECT_TRUE(sawIt);
    ASSERT_EQ(madeWith.size(), 3u);
    EXPECT_EQ(madeWith[0].object(), app->drawingArea());
    EXPECT_TRUE(madeWith[1].isNil());
    EXPECT_EQ(xy(madeWith[2]), std::vector<double>({50, 50}));

    // A window of a class without a list opens nothing.
    made.reset();
    // The action is still registered and made was cleared, so a dialog found here could come only
    // from this call.
    vorovoz::LISTE(host::make<vkDialog>());
    EXPECT_FALSE(made);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
