// The print dialog of the supplier list and of the request list, and the printer's setup window
// opened from it, with a printer whose name is as long as a department's print server makes it,
// on 800 x 600, with a task bar at the side, and on the smaller of two monitors of different sizes.
// Each window lies whole, its frame and title bar included, in the part of the monitor its owner
// stands on that the bars leave free; the print system's printer is the one chosen; the setup
// window's buttons lie whole inside it, the first has the focus and Tab reaches the other.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using display_test::Desk;
using display_test::ScreenRect;

struct Screen {
    const char* what;
    Desk desk;
    ScreenRect freePart;  // of the monitor the main window stands on, in root coordinates
    const char* place;    // where the main window is put ("" leaves it where the program opens it)
};

const Screen kScreens[] = {
    {"800 x 600", Desk::small, {0, 0, 800, 600}, ""},
    {"800 x 600, a task bar at the left",
     Desk::smallWithSidePanel,
     {display_test::kPanelHeight, 0, 800 - display_test::kPanelHeight, 600},
     ""},
    // Desktop coordinates count up from the primary monitor's foot: the small monitor's top edge
    // is the screen's, its foot 168 pixels above the screen's.
    {"the smaller of two monitors", Desk::unequalMonitors, {1024, 0, 800, 600}, "1044 188 760 560"},
};

// 64 characters, as a print server names a queue after its place and model.
const std::string kPrinter = "Einkauf_Werk_Sued_2_OG_Raum_214_Farblaser_Duplex_A4_Fach2_Queue7";

std::string describe(const ScreenRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

class PrinterSetupOnScreens : public ClerkDayTest, public ::testing::WithParamInterface<int> {
protected:
    // The print system names one printer, the default: its lpstat first on the program's PATH.
    std::vector<std::string> printSystem() const {
        std::filesystem::create_directories(dir + "/bin");
        std::ofstream(dir + "/bin/lpstat")
            << "#!/bin/sh\nif [ \"$1\" = -e ]; then echo '" << kPrinter << "'; exit 0; fi\n"
            << "echo 'system default destination: " << kPrinter << "'\n";
        std::filesystem::permissions(dir + "/bin/lpstat", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        return {"PATH=" + dir + "/bin:" + (path ? path : "")};
    }

    // The window of that title, its frame included, whole in the screen's free part.
    static void seeWhole(display_test::Program& p, const Screen& s, const std::string& title) {
        ScreenRect box;
        p.askUntil("where " + title, [&](const std::string& answer) {
            box = display_test::shownWithFrame(s.desk, title);
            return answer != "none" && box.valid();
        });
        const ScreenRect& room = s.freePart;
        std::string where = title + " at " + describe(box) + ", the free part " + describe(room);
        EXPECT_TRUE(box.valid()) << title;
        EXPECT_GE(box.x, room.x) << where;
        EXPECT_GE(box.y, room.y) << where;
        EXPECT_LE(box.x + box.width, room.x + room.width) << where;
        EXPECT_LE(box.y + box.height, room.y + room.height) << where;
    }
};

TEST_P(PrinterSetupOnScreens, ThePrintDialogAndThePrintersSetupLieOnTheirOwnersMonitorAndAnswerKeys) {
    const Screen& s = kScreens[GetParam()];
    SCOPED_TRACE(s.what);
    if (auto missing = display_test::missingTools(s.desk); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    std::filesystem::create_directories(dir + "/data");
    xbase::writeTable(dir + "/data/LIEF.DBF", xbase::kSupplierFields,
                      {{"ABEL", "Abel KG", "", "Hauptstr. 1", "D", "52062", "Aachen"}});
    xbase::writeTable(
        dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
        {{"000001", "20261212", "ABEL", "", "20270108", "M-4711", "Deckel", "", "", "1000", "G1", ""}});
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nDRUCKERSETUP=ON\r\n";
    ASSERT_NO_FATAL_FAILURE(startAndEnd());

    display_test::Program p({VOROVOZ_PROBED}, printSystem(), s.desk);
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    if (*s.place) {
        EXPECT_EQ(p.ask("place " + std::string(s.place)), "placed");
    }
    // The supplier list and the request list, each from its record window.
    for (const auto& [letter, list] :
         {std::pair<std::string, std::string>{"l", "Lieferanten"}, {"v", "Vorovozn"}}) {
        SCOPED_TRACE(list);
        fileMenu(p, letter);
        waitActive(p, list);
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, list)["modal"], list);
        p.key({"alt+d"});
        ASSERT_EQ(waitModal(p, "Drucken")["modal"], "Drucken");
        ASSERT_NO_FATAL_FAILURE(seeWhole(p, s, "Drucken"));
        p.ask("forms");
        EXPECT_EQ(p.ask("text Drucken/ComboBox"), kPrinter);
        EXPECT_EQ(p.state()["focus"], "Drucken/PBOk");
        for (int i = 0; i < 4 && p.state()["focus"] != "Drucken/PBDrucker"; ++i)
            p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], "Drucken/PBDrucker");
        p.key({"Return"});

        const std::string setup = "Eigenschaften: " + kPrinter;
        ASSERT_EQ(waitModal(p, setup)["modal"], setup);
        ASSERT_NO_FATAL_FAILURE(seeWhole(p, s, setup));
        EXPECT_EQ(p.ask("boxbuttons"), "OK*|Abbrechen");
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.ask("boxbuttons"), "OK|Abbrechen*");
        p.key({"Escape"});
        ASSERT_EQ(waitModal(p, "Drucken")["modal"], "Drucken");
        p.key({"Escape"});
        ASSERT_EQ(waitModal(p, list)["modal"], list);
        EXPECT_TRUE(leaveListDialog(p));
        closeWindow(p, list);
    }
    EXPECT_EQ(endFromTheMenu(p), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PrinterSetupOnScreens, ::testing::Range(0, int(std::size(kScreens))));

}  // namespace
