// What the status line says after an output of a record window: the printout's file by its name
// with the folder after it, and a copy to the clipboard (F2, the list dialog's "Ablage") by what
// was copied, in place of whatever the line showed before.

#include "platform/core/cp850.h"
#include "platform/gfx/font.h"
#include "platform/gfx/ps.h"
#include "platform/gui/clipboard.h"
#include "platform/print/printer.h"
#include "program/output/output_functions.h"
#include "program/output/printed_message.h"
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

// A printout deep in folders: the line names the file and ends with the folder that holds it, and
// it shows whole in the message field, not cut off after the first folders.
TEST_F(OutputFeedbackTest, AFolderTooLongForTheStatusLineKeepsItsEndInSight) {
    host::testing::FakePrintSystem printers;
    std::string folder = dir;
    for (int i = 0; i < 12; ++i)
        folder += "/Abteilung Einkauf Unterordner " + std::to_string(i);
    folder += "/Belege";
    std::filesystem::create_directories(folder);
    host::setDefaultPdfFile(folder + "/Satz Vorovoz 000001.pdf");
    auto w = openWindow<vorovoz::VOROVOZ>("VOROVOZDLG");
    ASSERT_TRUE(w);
    host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(w->GetFirstEditCtrl()));
    host::test::settle();

    key(kF3);
    std::string told = host::cp850::toUtf8(statusMessage());
    EXPECT_EQ(told.rfind("Gedruckt: Satz Vorovoz 000001.pdf im Ordner ...", 0), 0u) << told;
    EXPECT_EQ(told.substr(told.size() - 7), "/Belege") << told;
    // What the field shows, measured as it draws it.
    auto field = std::dynamic_pointer_cast<vkTextItem>(statusBar->oMsgItem)->TextStatic();
    auto ps = field->lockPS();
    ps->setFont(host::Font::fromCompoundName(field->fontCompoundName()).value_or(host::kDefaultFont));
    host::TextBox box = ps->queryTextBox(statusBar->CurrentMessage().text());
    field->unlockPS(ps);
    EXPECT_LE(box[2].x - box[0].x, field->currentSize().width) << told;
    host::setDefaultPdfFile({});
    w->EndDialog();
    host::test::settle();
}

}  // namespace
