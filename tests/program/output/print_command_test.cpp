// The print command with and without its dialog, and the list option dialogs, on the headless
// window model: the modal dialogs are answered from inside their loops through the input layer.

#include "output_fixture.h"
#include "platform/gui/desktop.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/sle.h"
#include "platform/threads/settle.h"
#include "program/output/drucken_dialog.h"
#include "program/output/list_dialogs.h"
#include "program/output/list_frame.h"
#include "program/output/output_functions.h"
#include "program/services/action_registry.h"
#include "tests/platform/print/print_test_support.h"

namespace vorovoz::testing {
namespace {

using ::testing::HasSubstr;

// Whatever the idle hook should do while a modal dialog waits; the hook stays for the process.
std::function<void()>& idleAction() {
    // A function-local static is built on the first call, so the reference is valid whether a test
    // or the idle hook asks for it first.
    static std::function<void()> action;
    return action;
}

// Returns the first desktop child that is a T with status 1. A dialog that is in the list with
// another status is passed over, so nullptr means none is showing, not that none exists.
template <class T>
std::shared_ptr<T> shownDialog() {
    for (auto& w : host::Desktop::instance()->childList())
        if (auto d = std::dynamic_pointer_cast<T>(w); d && d->status() == 1)
            return d;
    return nullptr;
}

class PrintCommandTest : public OutputTest {
protected:
    // The hook is installed anew for each test, but it holds no state of its own: it looks up
    // idleAction() at every call.
    void SetUp() override {
        OutputTest::SetUp();
        system.emplace();
        host::test::setIdleHook([] {
            // The action is taken out before it runs, so it runs once even if its own clicks make
            // the program idle again.
            if (auto action = std::exchange(idleAction(), nullptr))
                action();
        });
        add("USER", {{{"NAME", "Müller"_cp}}});
        openTable("USER");
    }
    // The pending action goes first: the hook outlives the test, and the actions capture the
    // test's locals by reference.
    void TearDown() override {
        idleAction() = nullptr;
        for (auto& w : host::Desktop::instance()->childList())
            w->destroy();
        system.reset();
        OutputTest::TearDown();
    }

    // The name must be an action that yields a ListDialog, since the cast is unchecked. The dialog
    // comes back created but not shown; a test that clicks in it calls Show() itself.
    std::shared_ptr<ListDialog> listDialog(const std::string& className) {
        auto d = std::static_pointer_cast<ListDialog>(
            runAction(className, {host::Value(), host::Value(), host::Value::array({50, 50})}).object());
        d->dataDialog(nullptr);
        d->create();
        return d;
    }
    // Also true for a dialog without output buttons, so a test that relies on it should check that
    // there are some.
    bool buttonsEnabled(const ListDialog& d) {
        for (auto& b : d.outputButtons())
            if (!std::static_pointer_cast<host::Window>(b)->isEnabled())
                return false;
        return true;
    }

    // Optional so that the fake begins after the base fixture's SetUp and ends before its
    // TearDown.
    std::optional<host::testing::FakePrintSystem> system;
};

TEST_F(PrintCommandTest, WithoutTheSettingAListGoesStraightToTheDefaultPrinter) {
    auto list = listDialog("USLISTE");
    EXPECT_EQ(list->className(), "USLISTE");
    DRUCKE("Liste", list);
    EXPECT_THAT(pageText(), HasSubstr("Komplettliste User"));
    EXPECT_THAT(pageText(), HasSubstr("Müller"));
    EXPECT_TRUE(buttonsEnabled(*list));
    EXPECT_EQ(shownDialog<DRUCKEN>(), nullptr);  // never shown, gone again
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PrintCommandTest, WithTheSettingOnTheDialogChoosesThePrinterAndOkPrints) {
    system->setPrinters({"Kyocera"}, "Kyocera");
    writeIni("[OPTIONS]\r\nDRUCKERSETUP=ON\r\n");
    auto list = listDialog("USLISTE");
    std::string title, chosen;
    bool focusOnOk = false;
    // Set before DRUCKE, which returns only once the modal dialog is closed. What the test wants
    // to know is copied into locals, because the dialog is gone by then.
    idleAction() = [&] {
        auto d = shownDialog<DRUCKEN>();
        // A failure here leaves only the lambda, not the test.
        ASSERT_TRUE(d);
        title = d->shownTitle();
        chosen = d->chosenPrinter();
        focusOnOk = host::SetAppFocus() == std::static_pointer_cast<host::Window>(d->button("PBOk"));
        // Differs from the preselected Kyocera, so the page text below proves that the dialog's
        // choice was used and not the default.
        d->choosePrinter("PDF");
        host::input::click(std::static_pointer_cast<host::Window>(d->button("PBOk")), {5, 5});
    };
    DRUCKE("Liste", list);
    EXPECT_EQ(title, "Drucken");
    EXPECT_EQ(chosen, "Kyocera");
    EXPECT_TRUE(focusOnOk);
    EXPECT_THAT(pageText(), HasSubstr("Komplettliste User"));
    EXPECT_TRUE(system->lpArguments().empty());  // nothing went to the other printer
    EXPECT_EQ(shownDialog<DRUCKEN>(), nullptr);
}

// No idle action is set, so a dialog that did appear would find nobody to answer it.
TEST_F(PrintCommandTest, OnlyExactlyOnShowsTheDialog) {
    writeIni("[OPTIONS]\r\nDRUCKERSETUP=on\r\n");
    DRUCKE("Liste", listDialog("USLISTE"));
    EXPECT_THAT(pageText(), HasSubstr("Komplettliste User"));
}

TEST_F(PrintCommandTest, CancelPrintsNothing) {
    writeIni("[OPTIONS]\r\nDRUCKERSETUP=ON\r\n");
    idleAction() = [] {
        auto d = shownDialog<DRUCKEN>();
        host::input::click(std::static_pointer_cast<host::Window>(d->button("PBCancel")), {5, 5});
    };
    DRUCKE("Liste", listDialog("USLISTE"));
    EXPECT_FALSE(std::filesystem::exists(pdf()));
}

// The first offer has quantity 500 and no request number, the second has request 000001 and no
// quantity.
TEST_F(PrintCommandTest, TheOfferDialogComparesByMaterialWhenTheOfferHasNoRequest) {
    add("ANGEBOT", {{{"MATNR", "4711"}, {"MENGE_VGL", 500}}, {{"MATNR", "4712"}, {"ANFRNR", "000001"}}});
    openTable("ANGEBOT");
    host::db::area().goTop();
    auto d = listDialog("AGLISTE");
    EXPECT_EQ(d->shownTitle(), "Angebote");
    output::OutputChoice c = d->choice();
    EXPECT_FALSE(c.byRequest);
    EXPECT_TRUE(c.byMaterial);
    EXPECT_FALSE(std::static_pointer_cast<host::Window>(d->control("rbAnfrnr"))->isEnabled());
    EXPECT_EQ(output::comparisonQuantity(c.quantity), 500);

    // The choice follows the record current when a dialog is made, so the second offer needs a
    // dialog of its own.
    host::db::area().skip(1);
    auto second = listDialog("AGLISTE");
    EXPECT_TRUE(second->choice().byRequest);
    EXPECT_TRUE(std::static_pointer_cast<host::Window>(second->control("rbAnfrnr"))->isEnabled());
}

TEST_F(PrintCommandTest, TheGroupDialogOpensWithMembersTickedAndTheRequestDialogWithTheLetter) {
    EXPECT_TRUE(listDialog("LGLISTE")->choice().withMembers);
    EXPECT_TRUE(listDialog("AFLISTE")->choice().supplierLetter);
    EXPECT_EQ(listDialog("LILISTE")->shownTitle(), "Lieferanten");
}

TEST_F(PrintCommandTest, TheClipboardButtonPutsTheListOnTheClipboardAndTheDialogStays) {
    auto list = listDialog("USLISTE");
    list->Show();
    // Settling before the click lets the window finish showing; settling after it lets the click
    // take effect before the clipboard is read.
    host::test::settle();
    host::input::click(std::static_pointer_cast<host::Window>(list->button("PBCB")), {5, 5});
    host::test::settle();
    EXPECT_THAT(clipboardUtf8(), HasSubstr("Komplettliste User\r\n"));
    EXPECT_THAT(clipboardUtf8(), HasSubstr("Müller"));
    EXPECT_EQ(list->status(), 1);
    EXPECT_TRUE(buttonsEnabled(*list));
}

// The list is printed on the GUI thread, so what the user sees meanwhile is watched from each
// record's step: the buttons that could start another output blocked, the message with the record's
// share of the table.
TEST_F(PrintCommandTest, WhileAListPrintsItsButtonsAreBlockedAndEachRecordShowsItsShare) {
    // SetUp left USER open with one record; three more make the four messages expected below.
    host::db::close(host::db::selected());
    add("USER", {{{"NAME", "Meier"}}, {{"NAME", "Schulz"}}, {{"NAME", "Weber"}}});
    openTable("USER");
    auto list = listDialog("USLISTE");
    std::vector<std::string> messages;
    int enabledDuring = 0;
    // The buttons still enabled are summed over all records, so a total of 0 means that none was
    // enabled at any step.
    auto previous = output::watchRecords([&](const std::string& message) {
        messages.push_back(message);
        for (auto& b : list->outputButtons())
            enabledDuring += std::static_pointer_cast<host::Window>(b)->isEnabled() ? 1 : 0;
    });
    DRUCKE("Liste", list);
    // The earlier watcher is put back because this one refers to the test's locals.
    output::watchRecords(previous);
    // Stops the test on a wrong count, so messages.back() below never meets an empty vector.
    ASSERT_EQ(messages.size(), 4u);  // one a user
    // Shares may be padded with blanks: both "( 25 %)" and "(100 %)" match.
    const std::regex shown(R"(Liste wird gedruckt \( *\d{1,3} %\))");
    for (const auto& m : messages)
        EXPECT_TRUE(std::regex_match(m, shown)) << m;
    EXPECT_EQ(messages.back(), "Liste wird gedruckt (100 %)");
    EXPECT_EQ(enabledDuring, 0);
    // Without buttons, the zero above and the check below would hold without proving anything.
    EXPECT_FALSE(list->outputButtons().empty());
    EXPECT_TRUE(buttonsEnabled(*list));  // and enabled again afterwards
}

}  // namespace
}  // namespace vorovoz::testing
