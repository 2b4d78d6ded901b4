// The printer object against a print system of scripts and real PDF files read back with poppler.

#include "platform/print/printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/literal.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font_object.h"
#include "platform/gfx/ps.h"
#include "platform/gui/input.h"
#include "platform/gui/input_state.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/sle.h"
#include "platform/print/printer_setup_window.h"
#include "tests/platform/events/ui_test_support.h"
#include "tests/platform/print/print_test_support.h"

namespace host::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fixture whose system_ is built before SetUp() runs, so PATH already leads to the script lpstat
// and lp when a test makes its first Printer. It is destroyed after TearDown(), which is when the
// old PATH comes back.
class PrinterTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pdf_ = (system_.dir() / "out.pdf").string();
        setDefaultPdfFile(pdf_);
    }
    void TearDown() override {
        // The default file is set through a free function and so is not tied to a Printer object.
        // It is cleared here because TearDown() also runs after a failed ASSERT, and the next test
        // must not inherit the path.
        setDefaultPdfFile({});
        UiTest::TearDown();
    }

    // Prints one text per page on the printer.
    bool printPages(Printer& printer, const std::vector<std::string>& pages) {
        if (!printer.startDoc("Testdruck"))
            return false;
        auto ps = printer.presentationSpace();
        auto font = make<FontObject>(ps);
        font->create("12.Courier New");
        ps->setFont(font);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // startDoc() already gives the first page, so newPage() is called only before the
            // second and later texts: three texts make two calls and a document of three pages.
            if (i > 0 && !printer.newPage())
                return false;
            // Coordinates are tenths of a millimetre, so this is 20 mm across and 250 mm along the
            // height. That lies within portrait A4 (2970) and letter (2794) but beyond the height
            // of a landscape sheet (2100 or 2159), which is why landscape printouts are checked by
            // page size and not by their text.
            ps->drawText(PointF{200, 2500}, pages[i]);
            ps->drawLine(PointF{50, 2400}, {2000, 2400});
        }
        return printer.endDoc();
    }

    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        // Looks only at the output file's own folder. A name must begin with a dot to count, so
        // the finished out.pdf is not a leftover while a temporary file such as ".out.pdf.x"
        // beside it is.
        for (auto& e : std::filesystem::directory_iterator(system_.dir()))
            if (e.path().filename().string().starts_with(".out.pdf"))
                names.push_back(e.path().filename().string());
        return names;
    }

    FakePrintSystem system_;
    std::string pdf_;
};

TEST_F(PrinterTest, ThePrintSystemsPrintersComeFirstThenPdf) {
    system_.setPrinters({"Kyocera", "HP_Laser"}, "HP_Laser");
    // The names keep the order in which lpstat lists them, not an alphabetical one, and "PDF" is
    // added at the end.
    EXPECT_THAT(printerList(), ElementsAre("Kyocera", "HP_Laser", "PDF"));
    EXPECT_EQ(defaultPrinterName(), "HP_Laser");
    EXPECT_EQ(Printer().devName(), "HP_Laser");
    EXPECT_EQ(Printer("Kyocera").devName(), "Kyocera");
}

TEST_F(PrinterTest, WithoutAUsableDefaultThePdfPrinterIsTheDefault) {
    struct Case {
        std::vector<std::string> printers;
        std::string defaultName;
    };
    // The three cases are no printer at all, a printer but no default, and a default ("Gone") that
    // is not among the listed printers. The last shows that the name given by lpstat -d is checked
    // against the list before it is used.
    for (const Case& c : {Case{{}, ""}, Case{{"Kyocera"}, ""}, Case{{"Kyocera"}, "Gone"}}) {
        system_.setPrinters(c.printers, c.defaultName);
        EXPECT_EQ(defaultPrinterName(), "PDF") << c.defaultName;
        EXPECT_EQ(printerList().back(), "PDF");
    }
    system_.stop();
    EXPECT_THAT(printerList(), ElementsAre("PDF"));
    EXPECT_EQ(Printer().devName(), "PDF");
}

TEST_F(PrinterTest, PaperSizesAreInTenthsOfAMillimetreWithFiveMillimetreMargins) {
    struct Case {
        Paper paper;
        Orientation orientation;
        // Width, height, then the printable area as its two corners: for portrait A4 the far
        // corner is 2100 - 50 = 2050 and 2970 - 50 = 2920. Landscape swaps width and height first
        // and then takes off the same margins.
        std::array<int, 6> size;
    };
    for (const Case& c : {Case{Paper::a4, Orientation::portrait, {2100, 2970, 50, 50, 2050, 2920}},
                          Case{Paper::a4, Orientation::landscape, {2970, 2100, 50, 50, 2920, 2050}},
                          Case{Paper::letter, Orientation::portrait, {2159, 2794, 50, 50, 2109, 2744}}}) {
        Printer p("PDF");
        p.setSettings({c.paper, c.orientation, ""});
        EXPECT_EQ(p.paperSize(), c.size);
        // The presentation space is asked for without startDoc(), so it must have the size of the
        // chosen paper even before a document is open.
        EXPECT_EQ(p.presentationSpace()->size(), (Size{c.size[0], c.size[1]}));
        EXPECT_EQ(p.presentationSpace()->units(), PageUnits::tenthMillimetre);
    }
}

TEST_F(PrinterTest, ThePdfPrinterWritesEveryPageToItsFile) {
    Printer p("PDF");
    ASSERT_TRUE(printPages(p, {"Seite eins für Müller"_cp, "Seite zwei", "Seite drei"})) << p.lastError();
    EXPECT_EQ(p.lastOutput(), pdf_);
    EXPECT_EQ(pdfInfo(pdf_, "Pages"), "3");
    EXPECT_THAT(pdfInfo(pdf_, "Page size"), HasSubstr("(A4)"));
    // -f and -l limit pdftotext to one page, so each text is proved to be on its own page and not
    // merely somewhere in the file; "-" sends the result to stdout, where poppler() picks it up.
    EXPECT_THAT(poppler({"pdftotext", "-f", "1", "-l", "1", pdf_, "-"}), HasSubstr("Seite eins für Müller"));
    EXPECT_THAT(poppler({"pdftotext", "-f", "3", "-l", "3", pdf_, "-"}), HasSubstr("Seite drei"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(PrinterTest, LetterAndLandscapeGiveTheirPageSizes) {
    Printer p("PDF");
    p.setSettings({Paper::letter, Orientation::portrait, ""});
    ASSERT_TRUE(printPages(p, {"Letter"}));
    // pdfinfo answers in points, 72 to the inch: 2159 tenths of a millimetre are 8.5 inches or 612
    // points, and 2794 are 11 inches or 792. A4 landscape below comes to 841.9 by 595.3, expected
    // as whole points.
    EXPECT_THAT(pdfInfo(pdf_, "Page size"), HasSubstr("612 x 792"));
    p.setSettings({Paper::a4, Orientation::landscape, ""});
    ASSERT_TRUE(printPages(p, {"quer"}));
    EXPECT_THAT(pdfInfo(pdf_, "Page size"), HasSubstr("842 x 595"));
}

TEST_F(PrinterTest, AnUnwritableOutputFileFailsAtTheStartAndLeavesNothing) {
    Printer p("PDF");
    // The folder "missing" is never made, so the file cannot be created. startDoc() has to notice
    // this itself, and the last check makes sure that it did not create the folder to get round
    // it.
    p.setSettings({Paper::a4, Orientation::portrait, (system_.dir() / "missing" / "x.pdf").string()});
    EXPECT_FALSE(p.startDoc());
    EXPECT_THAT(p.lastError(), HasSubstr("kann nicht geschrieben werden"));
    EXPECT_FALSE(p.printing());
    // After a failed start no document is open, and both calls must answer false instead of
    // working on one that does not exist.
    EXPECT_FALSE(p.newPage());
    EXPECT_FALSE(p.endDoc());
    EXPECT_FALSE(std::filesystem::exists(system_.dir() / "missing"));
}

TEST_F(PrinterTest, AnAbandonedDocumentKeepsTheEarlierFile) {
    Printer p("PDF");
    ASSERT_TRUE(printPages(p, {"erster Druck"}));
    auto before = std::filesystem::file_size(pdf_);
    ASSERT_TRUE(p.startDoc());
    p.presentationSpace()->drawText(PointF{100, 100}, "abgebrochen");
    p.abortDoc();
    {
        // The second way to abandon a document: q goes out of scope with its document still open,
        // and its destructor must discard the output just as abortDoc() does.
        Printer q("PDF");
        ASSERT_TRUE(q.startDoc());
    }  // ended without endDoc
    EXPECT_EQ(std::filesystem::file_size(pdf_), before);
    EXPECT_THAT(poppler({"pdftotext", pdf_, "-"}), HasSubstr("erster Druck"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(PrinterTest, ARealPrinterGetsTheFinishedPdfThroughLpWithAnArgumentVector) {
    // A name with spaces and a semicolon would fall apart in a shell. The lp script writes one
    // argument per line, so finding the name whole on its line proves that it travelled as a
    // single argument.
    system_.setPrinters({"HP Laser; rm -rf x"}, "");
    Printer p("HP Laser; rm -rf x");
    ASSERT_TRUE(printPages(p, {"an den Drucker", "zweite"})) << p.lastError();
    auto args = system_.lpArguments();
    // Fatal on purpose, as the lines below index up to args[5], the path of the PDF handed to lp.
    ASSERT_EQ(args.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(args.begin(), args.begin() + 5),
                ElementsAre("-d", "HP Laser; rm -rf x", "-t", "Testdruck", "--"));
    EXPECT_FALSE(std::filesystem::exists(args[5]));  // the temporary file is gone
    // The printer's temporary file is already gone, so the pages are counted in the copy the lp
    // script made while it ran.
    EXPECT_EQ(pdfInfo(system_.lpCopy(), "Pages"), "2");
    EXPECT_EQ(p.lastOutput(), "HP Laser; rm -rf x");
    EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(PrinterTest, APrinterThatRefusesTheJobIsReported) {
    // The script records its arguments and copies the file before it exits with 1, so
    // lpArguments() still tells below which temporary file has to be gone after a refusal too.
    system_.setLp(1, "lp: The printer or class does not exist.");
    Printer p("Weg");
    EXPECT_FALSE(printPages(p, {"nie gedruckt"}));
    EXPECT_THAT(p.lastError(), HasSubstr("Der Drucker Weg nimmt den Druck nicht an"));
    EXPECT_THAT(p.lastError(), HasSubstr("does not exist"));
    EXPECT_FALSE(std::filesystem::exists(system_.lpArguments().back()));
}

TEST_F(PrinterTest, TheSetupDialogKeepsTheChoicesOnOkOnly) {
    Printer p("PDF");
    std::string other = (system_.dir() / "anders.pdf").string();
    // setupDialog() returns only once the dialog is closed, so the test acts from the idle hook,
    // which runs inside the dialog's loop. The hook may also run while there is no window, hence
    // the null check.
    test::setIdleHook([&] {
        auto w = PrinterSetupWindow::current();
        if (!w)
            return;
        EXPECT_TRUE(w->a4->selection());
        input::click(w->letter, {5, 5});
        input::click(w->landscape, {5, 5});
        w->file->setText(other);
        input::click(w->ok, {5, 5});
    });
    EXPECT_TRUE(p.setupDialog());
    EXPECT_EQ(p.settings(), (PrinterSettings{Paper::letter, Orientation::landscape, other}));
    EXPECT_EQ(p.paperSize()[0], 2794);

    // Replaces the first hook. A4 is clicked before Esc so that there is a changed choice to throw
    // away; without it, finding letter afterwards would prove nothing.
    test::setIdleHook([&] {
        if (auto w = PrinterSetupWindow::current()) {
            input::click(w->a4, {5, 5});
            input::key(key::kEsc);
        }
    });
    EXPECT_FALSE(p.setupDialog());
    EXPECT_EQ(p.settings().paper, Paper::letter);
    test::setIdleHook({});

    ASSERT_TRUE(printPages(p, {"in die andere Datei"}));
    EXPECT_THAT(pdfInfo(other, "Page size"), HasSubstr("792 x 612"));
}

// Without a mouse: Tab goes round every control in reading order, Shift+Tab back; Space picks the
// focused choice, and Enter on "Abbrechen" cancels.
TEST_F(PrinterTest, TheSetupDialogIsWorkedByTheKeyboardAlone) {
    Printer p("PDF");
    auto control = [](PrinterSetupWindow& w, const std::string& name) -> std::shared_ptr<Window> {
        if (name == "a4")
            return w.a4;
        if (name == "letter")
            return w.letter;
        if (name == "portrait")
            return w.portrait;
        if (name == "landscape")
            return w.landscape;
        if (name == "file")
            return w.file;
        return name == "ok" ? std::shared_ptr<Window>(w.ok) : std::shared_ptr<Window>(w.cancel);
    };
    struct Step {
        int key;
        std::string focus;  // where the focus is once the key is handled
    };
    // The focus starts on "ok", so the first Tab reaches "cancel" and the second wraps round to
    // "a4". Every radio button is a stop of its own, and Space picks "landscape" without moving
    // the focus.
    const std::vector<Step> steps = {
        {key::kTab, "cancel"},      {key::kTab, "a4"},        {key::kTab, "letter"},
        {key::kTab, "portrait"},    {key::kTab, "landscape"}, {key::kTab, "file"},
        {key::kTab, "ok"},          {key::kShiftTab, "file"}, {key::kShiftTab, "landscape"},
        {key::kSpace, "landscape"}, {key::kTab, "file"},      {key::kTab, "ok"},
        {key::kTab, "cancel"},
    };
    std::size_t next = 0;
    bool landscapePicked = false;
    test::setIdleHook([&] {
        auto w = PrinterSetupWindow::current();
        // Once Enter has been sent, next is steps.size() + 1 and the hook does nothing more, even
        // if it runs again before the window has closed.
        if (!w || w->status() != 1 || next > steps.size())
            return;
        auto focus = SetAppFocus();
        if (next == 0)
            EXPECT_EQ(focus, w->ok) << "the focus at the start";
        else
            EXPECT_EQ(focus, control(*w, steps[next - 1].focus)) << "after key " << next;
        if (next == steps.size()) {
            // Read while the window still exists, because cancelling drops the choice. Together
            // with the portrait setting checked at the end, it shows that Space did pick landscape
            // and that the cancel discarded it.
            landscapePicked = w->landscape->selection();
            ++next;
            input::key(key::kEnter);  // on "Abbrechen"
            return;
        }
        input::key(steps[next++].key);
    });
    EXPECT_FALSE(p.setupDialog());
    test::setIdleHook({});
    EXPECT_EQ(next, steps.size() + 1);
    EXPECT_TRUE(landscapePicked);
    EXPECT_EQ(p.settings().orientation, Orientation::portrait);
}

// A setup window taken down from outside was cancelled: its loop ends, the choices stay as they were
// and the application is not left locked out.
TEST_F(PrinterTest, ASetupDialogDestroyedFromOutsideKeepsTheChoicesAndLeavesNoModalWindow) {
    struct Waker : EventTarget {
        void handleEvent(int, const Value&, const Value&) override {}
    };
    auto waker = make<Waker>();
    Printer p("PDF");
    PrinterSettings before = p.settings();
    bool modalInside = false;
    test::setIdleHook([&] {
        auto w = PrinterSetupWindow::current();
        if (!w || w->status() != 1)
            return;
        input::click(w->letter, {5, 5});
        // Noted before the window is destroyed. Otherwise the final check for no modal window
        // would also pass if the dialog had never been modal.
        modalInside = detail::modalWindow() == w;
        w->destroy();
        // Gives the loop an event to handle after the window is gone, so that it comes round and
        // can see that it has to end. The target ignores the event, so nothing else changes.
        PostAppEvent(event::kUser + 1, Value(), Value(), waker);
    });
    EXPECT_FALSE(p.setupDialog());
    test::setIdleHook({});
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(p.settings(), before);
    EXPECT_EQ(detail::modalWindow(), nullptr);
}

}  // namespace
}  // namespace host::testing

namespace host::testing {
namespace {

// Without an output file set, each document of the printer "PDF" is a new file of its own in the
// documents folder, named by its title and start time; nothing else is left there.
TEST_F(PrinterTest, WithoutAnOutputFileEachDocumentIsANewFileInTheDocumentsFolder) {
    setDefaultPdfFile({});
    const std::filesystem::path home = system_.dir() / "home";
    std::filesystem::create_directories(home);
    const char* oldHome = std::getenv("HOME");
    // Copied at once, since the pointer from getenv() need not stay valid after setenv() changes
    // the same variable.
    std::string keptHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string keptConfig = oldConfig ? oldConfig : "";
    ::unsetenv("XDG_CONFIG_HOME");

    Printer printer("PDF");
    std::vector<std::string> told;
    // Both documents have the same title and may start within the same second, so the name alone
    // could clash. The second must then get another name, the optional " (2)" in the pattern
    // below, instead of replacing the first.
    for (const char* page : {"erster Druck", "zweiter Druck"}) {
        ASSERT_TRUE(printer.startDoc("Preisvergleich Material A/4711"));
        auto ps = printer.presentationSpace();
        ps->drawText(PointF{200, 2500}, page);
        ASSERT_TRUE(printer.endDoc()) << printer.lastError();
        told.push_back(printer.lastOutput());
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home / "Dokumente"))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no particular order; sorting keeps the printed
    // list steady when the count is wrong.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
    for (const std::string& name : names)
        EXPECT_THAT(name, ::testing::MatchesRegex(
                              R"(Preisvergleich Material A_4711 [0-9-]{10} [0-9-]{8}( \(2\))?\.pdf)"));
    EXPECT_NE(told[0], told[1]);
    EXPECT_THAT(poppler({"pdftotext", told[0], "-"}), HasSubstr("erster Druck"));
    EXPECT_THAT(poppler({"pdftotext", told[1], "-"}), HasSubstr("zweiter Druck"));
    // rfind() with position 0 can match only at the very start, so this tests that the path begins
    // with the documents folder.
    EXPECT_EQ(told[0].rfind((home / "Dokumente").string() + "/", 0), 0u) << told[0];

    ::setenv("HOME", keptHome.c_str(), 1);
    // oldConfig serves only to tell whether the variable was set; the value comes from the copy.
    // If it was not set before, it stays unset.
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
}

}  // namespace
}  // namespace host::testing
