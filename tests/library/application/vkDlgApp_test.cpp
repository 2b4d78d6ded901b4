// The dialog application: its placeholder, the handover of the application to a dialog, and its
// own event-dispatch thread.

#include "library/application/vkDlgApp.h"

#include "library/dialogs/vkEventDispatch.h"
#include "library/dialogs/window_access.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "tests/library/application/app_test_support.h"

namespace {

using DlgApp = AppTest;

// Hands back a dialog that is not created yet, so each test can hand it over first and call Create
// afterwards.
std::shared_ptr<vkDialog> topDialog() {
    auto d = host::make<vkDialog>(host::Value(), host::Value(), host::Value::array({10, 10}),
                                  host::Value::array({300, 200}));
    return d;
}

TEST_F(DlgApp, ThePlaceholderStandsForTheApplicationUntilADialogIsHandedOver) {
    INITDLGAPP();
    auto app = DLGAPP();
    ASSERT_TRUE(app);
    // Keeping this pointer lets the test read the placeholder's status after the handover, when
    // GETAPP() answers the dialog instead.
    auto placeholder = std::dynamic_pointer_cast<host::Dialog>(GETAPP());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->status(), 1);
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(xy(placeholder->currentSize()), std::vector<double>({0, 0}));
    EXPECT_FALSE(APPSTATUSBAR());
    // With the application's thread already running, STARTDISPATCH answers that same thread
    // object.
    EXPECT_EQ(app->Dispatch(), STARTDISPATCH());
    EXPECT_TRUE(app->Dispatch()->active());

    auto first = topDialog();
    SETAPPDIALOG(host::Value(first));
    EXPECT_EQ(GETAPP(), host::ObjectRef(first));
    EXPECT_EQ(first->AppMode(), 1);
    EXPECT_TRUE(first->taskList());
    EXPECT_EQ(placeholder->status(), 0);
    EXPECT_EQ(app->AppDialog(), host::ObjectRef(first));  // reading changes nothing
    EXPECT_EQ(GETAPP(), host::ObjectRef(first));

    // A second handover destroys the first dialog but keeps the application's thread running.
    first->Create();
    auto second = topDialog();
    // Called with a dialog, AppDialog answers the one it replaces, hence first and not second.
    EXPECT_EQ(app->AppDialog(host::Value(second)), host::ObjectRef(first));
    EXPECT_EQ(first->status(), 0);
    EXPECT_TRUE(app->Dispatch()->active());
    EXPECT_FALSE(app->Dispatch()->StopExecute());

    // Destroying the dialog of the application ends the thread.
    second->Create();
    second->Destroy();
    EXPECT_FALSE(app->Dispatch()->active());
    CLOSEDLGAPP();
    // Closing again is allowed: the thread had already ended with second's Destroy, and neither
    // call changes that.
    CLOSEDLGAPP();
    EXPECT_FALSE(app->Dispatch()->active());
}

TEST_F(DlgApp, ASecondDialogApplicationStopsTheThreadOfTheFirst) {
    INITDLGAPP();
    // Held here because DLGAPP() answers the newer application once INITDLGAPP has run again.
    auto first = DLGAPP();
    INITDLGAPP();
    auto second = DLGAPP();
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->Dispatch()->active());
    EXPECT_TRUE(second->Dispatch()->active());
    EXPECT_EQ(STARTDISPATCH(), second->Dispatch());
    CLOSEDLGAPP();
    EXPECT_FALSE(second->Dispatch()->active());
}

TEST_F(DlgApp, TheMainLoopFollowsTheHandedOverDialogsCloseFlag) {
    INITDLGAPP();
    auto d = topDialog();
    SETAPPDIALOG(host::Value(d));
    d->Create();
    d->Show();
    // The block passes the question on to its first argument as AppQueryClose; the count in
    // questions shows it was asked once.
    d->SetQueryClose(
        host::Block([](const host::Args& a) { return ::sendMessage(host::arg(a, 0), "AppQueryClose"); }));
    answers = {6};
    // The close request must come before APPEXEC, whose loop returns only once the dialog's close
    // flag is set.
    host::input::close(d);
    APPEXEC();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(d->WantToClose());
    // Leaving the loop has destroyed the dialog and ended the thread, with no CLOSEDLGAPP call
    // here.
    EXPECT_EQ(d->status(), 0);
    EXPECT_FALSE(DLGAPP()->Dispatch()->active());
}

}  // namespace
