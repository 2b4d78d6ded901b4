// The print dialog at a real X server: the request letter's list dialog is shown, a person's
// clicks and keys go through the server, the PDF printer is chosen in the print dialog, and the
// letter comes out as a PDF. The test executable starts itself again as the program under test.

#include <filesystem>

#include "output_fixture.h"
#include "platform/gui/desktop.h"
#include "platform/qt/display.h"
#include "program/output/drucken_dialog.h"
#include "program/output/list_dialogs.h"
#include "program/services/action_registry.h"
#include "tests/display/driver/display_session.h"
#include "tests/display/probe/display_probe.h"
#include "tests/platform/print/print_test_support.h"

namespace vorovoz::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* kChildVariable = "VOROVOZ_PRINT_DIALOG_CHILD";

std::shared_ptr<DRUCKEN> shownPrintDialog() {
    for (auto& w : host::Desktop::instance()->childList())
        if (auto d = std::dynamic_pointer_cast<DRUCKEN>(w); d && d->status() == 1)
            return d;
    return nullptr;
}

// The program under test: the request list dialog over a request whose group has two suppliers.
class PrintDialogChild : public OutputTest {};

TEST_F(PrintDialogChild, ChildRun) {
    const char* result = std::getenv(kChildVariable);
    if (!result)
        GTEST_SKIP() << "started by PrintDialogUnderX.ChoosesThePdfPrinterAndPrintsTheLetter";
    host::testing::FakePrintSystem printers;
    printers.setPrinters({"Kyocera"}, "Kyocera");
    host::setDefaultPdfFile(result);
    writeIni("[OPTIONS]\r\nDRUCKERSETUP=ON\r\n");
    add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha Stanztechnik"}},
                 {{"LIEFNAME", "BETA"}, {"NAME1", "Beta Federn"}}});
    add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}}, {{"CODE", "G1"}, {"LIEFNAME", "BETA"}}});
    add("VOROVOZ", {{{"ANFRNR", "000042"}, {"CODE", "G1"}, {"BEN", "Kontaktfeder"}}});
    openTable("VOROVOZ");
    host::db::area().goTop();

    host::qt::startDisplay();
    ASSERT_TRUE(display_probe::start());
    display_probe::addCommand("printer", [](const std::string&) {
        auto d = shownPrintDialog();
        if (!d)
            return std::string("none");
        display_probe::name(std::static_pointer_cast<host::Window>(d->button("PBOk")), "ok");
        return d->chosenPrinter();
    });
    auto list = std::static_pointer_cast<ListDialog>(
        runAction("AFLISTE", {host::Value(), host::Value(), host::Value::array({100, 400})}).object());
    list->dataDialog(nullptr);
    list->SetModal();
    list->create();
    display_probe::name(std::static_pointer_cast<host::Window>(list->button("PBDrucken")), "drucken");
    display_probe::name(std::static_pointer_cast<host::Window>(list->button("PBCancel")), "abbrechen");
    list->ShowModal();
    host::qt::stopDisplay();
}

TEST(PrintDialogUnderX, ChoosesThePdfPrinterAndPrintsTheLetter) {
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child run";
    if (auto missing = display_test::missingTools(); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    std::string pdf = std::filesystem::path(TEST_BINARY_DIR) / "print_dialog_xvfb.pdf";
    std::filesystem::remove(pdf);
    auto started =
        display_test::startSelf("PrintDialogChild.ChildRun", {std::string(kChildVariable) + "=" + pdf});
    display_test::Program& program = *started;
    ASSERT_TRUE(program.ready());
    auto modal = [](const std::string& title) {
        return [title](const display_test::State& s) { return s["modal"] == title; };
    };
    ASSERT_EQ(program.waitUntil(modal("Vorovozn"))["modal"], "Vorovozn");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    ASSERT_TRUE(program.click("drucken", 10, 10));
    ASSERT_EQ(program.waitUntil(modal("Drucken"))["modal"], "Drucken");
    EXPECT_EQ(program.ask("printer"), "Kyocera");  // the default printer is chosen first
    program.keyMovingFocus({"shift+Tab"});         // from OK back to the printer list
    program.key({"Down"});
    // The key reaches the program through the server: asked at once, the list may not have it yet.
    ASSERT_EQ(program.askUntil("printer", "PDF"), "PDF");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    ASSERT_TRUE(program.click("ok", 10, 10));
    ASSERT_EQ(program.waitUntil(modal("Vorovozn"))["modal"], "Vorovozn");
    program.ask("idle");
    ASSERT_TRUE(program.click("abbrechen", 10, 10));
    EXPECT_EQ(program.waitExit(), 0);

    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::vector<std::string> pages;
    for (int page : {1, 2}) {
        host::ProgramResult r = host::runProgram(
            {"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
        pages.push_back(r.output);
    }
    EXPECT_THAT(pages[0], HasSubstr("Alpha Stanztechnik"));
    EXPECT_THAT(pages[1], HasSubstr("Beta Federn"));
    EXPECT_THAT(pages[1], HasSubstr("Kontaktfeder"));
    host::ProgramResult info = host::runProgram({"pdfinfo", pdf});
    EXPECT_THAT(info.output, ::testing::ContainsRegex("Pages: +2\n"));
}

}  // namespace
}  // namespace vorovoz::testing
