#pragma once
// The real program at the display tests' X server as a clerk drives it: the main menu by its hot
// keys, typing into a form's controls, waiting for a window or a box, and reading back what was
// stored (Perl's XBase) and printed (pdftotext).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/program_run.h"
#include "tests/program/program_under_x.h"

class ClerkDayTest : public ProgramUnderX {
protected:
    // The printer "PDF" writes into the home directory: the test's own, for the program it starts.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    void SetUp() override {
        ProgramUnderX::SetUp();
        ::setenv("HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("HOME", home.c_str(), 1);
        ProgramUnderX::TearDown();
    }

    // The visible records of a table, one line per record with the fields joined by "|", trailing
    // blanks cut, in UTF-8 from the table's code page (Perl's name for it).
    std::string readTable(const std::string& table, const std::string& fields,
                          const std::string& codePage = "cp850") {
        static const char kScript[] = R"PERL(
use strict; use XBase; use Encode;
binmode STDOUT;
my ($page, $file, @fields) = @ARGV;
my $t = XBase->new($file) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my $r = $t->get_record_as_hash($i);
    next if $r->{_DELETED};
    my @f = map { my $v = $r->{$_}; $v = '' unless defined $v; $v =~ s/ +$//; $v =~ s/\r\n/\//g; $v } @fields;
    print encode('UTF-8', decode($page, join('|', @f))), "\n";
}
)PERL";
        std::vector<std::string> args{"perl", "-e", kScript, codePage, dir + "/data/" + table};
        for (std::size_t start = 0; start <= fields.size();) {
            std::size_t end = fields.find(' ', start);
            args.push_back(fields.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? fields.size() + 1 : end + 1;
        }
        host::ProgramResult r = host::runProgram(args);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }

    // Each printout on the printer "PDF" is a new file in the documents folder of the test's home.
    std::string documents() const { return dir + "/Dokumente"; }
    std::vector<std::string> printedFiles() const {
        std::vector<std::string> files;
        if (std::filesystem::exists(documents()))
            for (const auto& e : std::filesystem::directory_iterator(documents()))
                if (e.path().extension() == ".pdf")
                    files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Waits (bounded) until a printout has been written.
    void waitPrinted(display_test::Program& p) {
        p.waitUntil([&](const display_test::State&) { return !printedFiles().empty(); });
    }
    std::string pdfText(const std::string& file) {
        host::ProgramResult r = host::runProgram({"pdftotext", "-layout", file, "-"});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }
    // The text of the one printout there is, which is then removed.
    std::string pdfText() {
        std::vector<std::string> files = printedFiles();
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        std::string text = pdfText(files[0]);
        std::filesystem::remove(files[0]);
        return text;
    }

    // Starts the program on the data directory and ends it at once: the start builds the indexes of
    // the tables written beforehand and makes the tables that are missing.
    static void startAndEnd() {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
    // Ends the program by "~Ende" of the file menu and its question; answers its exit status (-2
    // where the question did not come).
    static int endFromTheMenu(display_test::Program& p) {
        fileMenu(p, "e");
        if (waitModal(p, "Beenden")["modal"] != "Beenden")
            return -2;
        return confirmUntilExit(p);
    }

    static display_test::State waitActive(display_test::Program& p, const std::string& title) {
        return p.waitUntil([&](const display_test::State& s) { return s["active"] == title; });
    }
    static display_test::State waitModal(display_test::Program& p, const std::string& title) {
        return p.waitUntil([&](const display_test::State& s) { return s["modal"] == title; });
    }

    // A main-menu item of "~Datei" by its hot key.
    static void fileMenu(display_test::Program& p, const std::string& letter) {
        p.key({"F10"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
        p.key({letter});
    }

    // The group window's supplier choice opened by its button, its controls known.
    static void openSupplierChoice(display_test::Program& p) {
        ASSERT_TRUE(p.click("Lieferantengruppen/PBLief", 10, 10));
        ASSERT_EQ(waitModal(p, "Lieferantenauswahl")["modal"], "Lieferantenauswahl");
        p.ask("forms");
    }

    // The request list's dialog opened from the file menu with F4, and its "Editor" button pressed by
    // Tab and Return.
    static void pressListEditor(display_test::Program& p) {
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
        p.ask("forms");
        for (int tabs = 0; tabs < 12 && p.state()["focus"] != "Vorovozn/PBEdit"; ++tabs)
            p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], "Vorovozn/PBEdit");
        p.key({"Return"});
    }

    // Clicks into a control ("title/name") near its top-left corner and waits until it has the focus
    // with nothing left to handle: a focus the program moves on its own meanwhile (a window just
    // opened puts it on its first control) discards the keys typed ahead of the move, as a Tab does.
    static void clickInto(display_test::Program& p, const std::string& control) {
        p.ask("forms");
        EXPECT_TRUE(p.click(control, 4, 4)) << control;
        EXPECT_EQ(p.waitUntil([&](const display_test::State& s) { return s["focus"] == control; })["focus"],
                  control);
    }
    // Clicks into a control of the form of that title and types there; answers the control's text
    // once it is the one expected (the text typed unless given), in the form as titled after the
    // typing (the same unless given).
    static std::string typeInto(display_test::Program& p, const std::string& form, const std::string& control,
                                const std::string& text, std::string expected = {},
                                std::string formAfter = {}) {
        clickInto(p, form + "/" + control);
        p.type(text);
        return p.askUntil("text " + (formAfter.empty() ? form : formAfter) + "/" + control,
                          expected.empty() ? text : expected);
    }

    // Closes the record window in front (no question: the settings say so) and waits until it is gone.
    static void closeWindow(display_test::Program& p, const std::string& title) {
        p.key({"ctrl+F4"});
        p.waitUntil([&](const display_test::State& s) { return s["active"] != title; });
    }

    // A request opened from the file menu, dated 12.12.26 and due 08.01.27, for 1.000 pieces of the
    // material, and saved; the window stands unedited afterwards.
    static void saveNewRequest(display_test::Program& p, const std::string& material) {
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Datum", "121226", "12.12.26", "Vorovozn [neu geändert]"),
                  "12.12.26");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Termin", "080127", "08.01.27"), "08.01.27");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Matnr", material), material);
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Menge_vgl", "1000", "1.000"), "1.000");
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    }

    // Opens the settings dialog from the file menu, changes a switch and saves while the settings
    // file cannot be written: atTheBox sees the error box, whose OK leaves the dialog with the
    // change, which is then cancelled.
    static void saveSettingsRefused(display_test::Program& p, const std::function<void()>& atTheBox) {
        fileMenu(p, "o");
        ASSERT_EQ(waitModal(p, "Systemeinstellungen")["modal"], "Systemeinstellungen");
        p.ask("forms");
        ASSERT_TRUE(p.click("Systemeinstellungen/maxstart", 6, 12));
        ASSERT_EQ(waitModal(p, "Systemeinstellungen [geändert]")["modal"], "Systemeinstellungen [geändert]");
        p.key({"alt+s"});
        ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
        atTheBox();
        p.key({"Return"});
        EXPECT_EQ(waitModal(p, "Systemeinstellungen [geändert]")["modal"], "Systemeinstellungen [geändert]");
        p.key({"alt+b"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    }

    // Asks until the answer holds the text.
    static std::string askUntilHolding(display_test::Program& p, const std::string& command,
                                       const std::string& part) {
        return p.askUntil(command,
                          [&](const std::string& answer) { return answer.find(part) != std::string::npos; });
    }

    // Leaves a list option dialog with its cancel key. While an output runs its buttons are
    // disabled and the key does nothing, so it is pressed once the cancel button takes input.
    static bool leaveListDialog(display_test::Program& p) {
        std::string dialog = p.state()["modal"];
        p.ask("forms");
        EXPECT_EQ(p.askUntil("enabled " + dialog + "/PBCancel", "1"), "1") << dialog;
        p.key({"alt+b"});
        return p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"].empty();
    }
};

// The clerk's day at a desk whose window manager frames the program's windows (skipped where the
// manager is not installed).
class ClerkDayAtAManagedDeskTest : public ClerkDayTest {
protected:
    void SetUp() override {
        ClerkDayTest::SetUp();
        if (IsSkipped())
            return;
        if (auto missing = display_test::missingTools(display_test::Desk::windowManager); !missing.empty())
            GTEST_SKIP() << "missing: " << missing;
    }
};
