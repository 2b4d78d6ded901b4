// A program that only calls the library's documented functions gets the library's own parts: real
// bars for its dialogs, the confirmation box for the close question and the record functions, and
// the tone for the edit controls, with nothing installed first.

#include <gtest/gtest.h>

#include "library/base/tones.h"
#include "library/controls/edit_reports.h"
#include "library/data/data_messages.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/window_access.h"
#include "platform/core/literal.h"
#include "platform/core/object.h"
#include "platform/events/event_queue.h"
#include "tests/library/application/confirm_box_fixture.h"

namespace {

class LibraryPartsTest : public BoxTest {
protected:
    std::vector<std::shared_ptr<vkDialog>> made;
    ~LibraryPartsTest() override {
        for (auto& d : made)
            d->Destroy();
        drain();
    }
    std::shared_ptr<vkDialog> appWindow() {
        auto d = host::make<vkDialog>(host::Value(), host::Value(), host::Value::array({20, 100}),
                                      host::Value::array({600, 400}));
        d->AppMode(2);
        d->Create();
        made.push_back(d);
        return d;
    }
};

TEST_F(LibraryPartsTest, DialogsGetTheRealBars) {
    auto d = appWindow();
    struct Case {
        const char* part;
        host::ObjectRef made;
        const char* className;
    } cases[] = {
        {"menu", d->CreateMenu(host::Value::array({})), "vkMenu"},
        {"tool bar", d->CreateToolbar(), "vkToolBar"},
        {"status bar", d->CreateStatusbar(), "vkStatusBar"},
        {"context menu", d->CreateContextMenu(host::Value("Liste")), "vkContextMenu"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.made) << c.part;
        EXPECT_TRUE(host::isDerivedFrom(*c.made, c.className)) << c.part;
    }
}

TEST_F(LibraryPartsTest, TheCloseQuestionAndTheRecordBoxesAskWithTheConfirmationBox) {
    auto d = appWindow();
    // "Nein" keeps the window, "Ja" closes it.
    keys({'n'});
    EXPECT_EQ(d->AppQueryClose(), host::Value(false));
    EXPECT_EQ(d->status(), 1);
    keys({'j'});
    EXPECT_EQ(d->AppQueryClose(), host::Value(true));
    EXPECT_EQ(d->status(), 0);

    keys({'n'});
    EXPECT_EQ(
        DataConfirmBox({}, "Satz löschen?"_cp, "Löschen"_cp, data_box::kStyleYesNo, data_box::kIconQuestion),
        data_box::kNo);
    EXPECT_TRUE(steps.empty());
}

TEST_F(LibraryPartsTest, AControlsToneSoundsThroughTheLibrarysTone) {
    std::vector<double> tones;
    ToneSink previous = SetToneSink([&tones](double frequency, double) { tones.push_back(frequency); });
    controlTone(880);
    SetToneSink(previous);
    EXPECT_EQ(tones, std::vector<double>{880});
}

// A program that shows its dialogs without making an application window still ends its main loop
// when a window is closed.
TEST_F(LibraryPartsTest, WithoutAnApplicationWindowTheMainLoopEndsAtAClose) {
    host::ObjectRef app = GETAPP();
    ASSERT_TRUE(isDesktop(app) || windowStatus(app) == 0) << "an earlier test left its application window";
    auto d = host::make<vkDialog>(host::Value(), host::Value(), host::Value::array({20, 100}),
                                  host::Value::array({300, 200}));
    d->Create();
    made.push_back(d);
    host::input::close(d);
    APPEXEC();
    EXPECT_EQ(host::NextAppEvent(), 0);
}

}  // namespace
