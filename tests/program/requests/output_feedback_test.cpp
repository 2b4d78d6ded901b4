// What the status line says after an output of a record window: the printout's file by its name
// with the folder after it, and a copy to the clipboard (F2, the list dialog's "Ablage") by what
// was copied, in place of whatever the line showed before.

#include "platform/core/cp850.h"
#include "platform/gui/clipboard.h"
#include "platform/print/printer.h"
#include "program/output/output_functions.h"
#include "program/requests/request_window.h"
#include "tests/platform/print/print_test_support.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using namespace requests_test;

constexpr int kF2 = 65649, kF3 = 65650;

class OutputFeedbackTest : public RecordWindowTest {
protected:
    void SetUp() override {
        addRecord("VOROVOZ.DBF",
                  {{"ANFRNR", "000001"}, {"MATNR", "M-4711"}, {"BEN", "Welle"}, {"MENGE_VGL", 100}});
    }
};

TEST_F(OutputFeedbackTest, EachOutputSaysWhatItDidAndWhere) {
    host::testing::FakePrintSystem printers;
    const std::string pdf = dir + "/Ausdrucke/Satz Vorovoz 000001.pdf";
    std::filesystem::create_directories(dir + "/Ausdrucke");
    host::setDefaultPdfFile(pdf);
    auto w = openWindow<vorovoz::VOROVOZ>("VOROVOZDLG");
    ASSERT_TRUE(w);
    host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(w->GetFirstEditCtrl()));
    host::test::settle();
    host::ScopedMemoryClipboard clipboard;

    key(kF3);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(host::cp850::toUtf8(statusMessage()),
              "Gedruckt: Satz Vorovoz 000001.pdf im Ordner " + dir + "/Ausdrucke");

    key(kF2);
    std::string copied = (*clipboard).text().value_or("");
    ASSERT_NE(copied.find("M-4711"), std::string::npos);
    std::size_t lines = std::count(copied.begin(), copied.end(), '\n');
    EXPECT_EQ(statusMessage(),
              "Datensatz Vorovozn in die Zwischenablage kopiert (" + std::to_string(lines) + " Zeilen)");

    key(kF3);
    vorovoz::CBEDITOR(nullptr, "C");
    EXPECT_EQ(statusMessage(), "Liste in die Zwischenablage kopiert (4 Zeilen)");
    host::setDefaultPdfFile({});
    w->EndDialog();
    host::test::settle();
}

}  // namespace
