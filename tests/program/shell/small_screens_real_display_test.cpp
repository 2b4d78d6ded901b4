// Every window the menus reach, on small screens as users still have them (800 x 600 and 1,024 x 768,
// with a window manager, also with a task bar that reserves a strip along the bottom), the program
// started with its own settings and with "Applikation maximiert öffnen". For each window: it lies
// within the part of the screen the bar leaves free, as the X server shows it; Tab reaches every
// field and its buttons, each in sight as it takes the focus (a record window scrolls it into
// sight); and it is closed, its work saved where it has any.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/record_window_view.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using display_test::Desk;
using display_test::ScreenRect;
using namespace record_window_view;

const std::vector<std::string> kUserFields = {"NAME C 20", "ANREDE C 4", "TELEFON C 20", "TELEFAX C 20",
                                              "EMAIL C 30"};
const std::vector<std::string> kGroupFields = {"CODE C 4", "BEN1 C 30", "BEN2 C 30"};

struct Screen {
    const char* what;
    Desk desk;
    bool panel;      // a task bar along the bottom reserves its strip
    bool maximised;  // "Applikation maximiert öffnen"
};

// A window the user opens: how, what it is titled once open, the controls Tab must reach (the
// default button among them), and how it is left.
struct Window {
    const char* what;
    std::function<void(display_test::Program&)> open;
    std::string title;
    std::vector<std::string> reached;
    std::function<void(display_test::Program&)> leave;
    bool recordWindow = false;
};

class SmallScreensTest : public ClerkDayAtAManagedDeskTest {
protected:
    // The suppliers, a group, a user and a request the lists and the search work on.
    void someRecords() {
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::create_directory(dir + "/data");
        xbase::writeTable(dir + "/data/LIEF.DBF", xbase::kSupplierFields,
                          {{"ABEL", "Abel KG", "", "Hauptstr. 1", "D", "52062", "Aachen"},
                           {"BAUER", "Bauer GmbH", "", "Weg 2", "D", "53111", "Bonn"}});
        xbase::writeTable(dir + "/data/LIEFGRP1.DBF", kGroupFields, {{"G1", "Schrauben", ""}});
        xbase::writeTable(dir + "/data/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"}, {});
        xbase::writeTable(dir + "/data/USER.DBF", kUserFields, {{"ABEL", "Herr", "0711 4711", "", ""}});
        xbase::writeTable(
            dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
            {{"000001", "20261212", "ABEL", "", "20270108", "M-4711", "Deckel", "", "", "1000", "G1", ""}});
    }

    void writeSettings(const Screen& s, const std::string& editor) {
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
            << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nDRUCKERSETUP=ON\r\n"
            << (s.maximised ? "MAXIMALSTART=ON\r\n" : "") << "[EXE]\r\nEDITOR=" << editor << "\r\n";
    }

    static ScreenRect freePart(const Screen& s) {
        return {0, 0, display_test::screenWidth(s.desk),
                display_test::screenHeight(s.desk) - (s.panel ? display_test::kPanelHeight : 0)};
    }

    // The top-level window of that title as the X server shows it, once it does.
    static ScreenRect shown(display_test::Program& p, Desk desk, const std::string& title) {
        ScreenRect r;
        p.askUntil("where " + title, [&](const std::string& answer) {
            r = display_test::shownWindow(desk, title);
            return answer != "none" && r.valid();
        });
        return r;
    }

    // Whether the view shows the control whole, or as much of it as it can where the control is
    // larger than the view (the list of a group's suppliers is wider than a small screen's room).
    static bool inSight(const ScreenRect& control, const ScreenRect& view) {
        auto shownAlong = [](int from, int length, int viewFrom, int viewLength) {
            return from >= viewFrom && (from + length <= viewFrom + viewLength ||
                                        (length > viewLength && from < viewFrom + viewLength));
        };
        return control.valid() && shownAlong(control.x, control.width, view.x, view.width) &&
               shownAlong(control.y, control.height, view.y, view.height);
    }

    // Presses Tab from the control that has the focus until it comes back there; answers the
    // controls (their names in the form) that took the focus, each of which must be in sight then.
    static std::vector<std::string> tabRound(display_test::Program& p, const std::string& title,
                                             const ScreenRect& window, const ScreenRect& free, bool record) {
        std::vector<std::string> visited;
        p.ask("forms");
        const std::string first = p.state()["focus"];
        EXPECT_EQ(first.rfind(title + "/", 0), 0u) << "the focus at " << first;
        for (std::string focus = first;;) {
            if (focus.rfind(title + "/", 0) != 0)
                break;
            std::string control = focus.substr(title.size() + 1);
            visited.push_back(control);
            if (record) {
                EXPECT_TRUE(inSight(p.where(focus), formView(p, title))) << whereSeen(p, title, control);
            } else {
                ScreenRect r = p.where(focus);
                EXPECT_TRUE(inside(r, window)) << control << " at " << text(r) << ", the window " << text(window);
            }
            ScreenRect r = p.where(focus);
            EXPECT_TRUE(inside(r, free)) << control << " at " << text(r) << ", the screen's free part " << text(free);
            if (visited.size() > 40) {
                ADD_FAILURE() << "Tab never came back to " << first;
                break;
            }
            p.keyMovingFocus({"Tab"});
            EXPECT_EQ(p.ask("idle"), "idle");
            focus = p.state()["focus"];
            if (focus == first)
                break;
        }
        return visited;
    }

    // One window: open, where it lies, what Tab reaches, and leaving it.
    void measure(display_test::Program& p, const Screen& s, const Window& w) {
        SCOPED_TRACE(w.what);
        ASSERT_NO_FATAL_FAILURE(w.open(p));
        EXPECT_EQ(p.ask("idle"), "idle");
        const ScreenRect free = freePart(s);
        ScreenRect window;
        if (w.recordWindow) {
            ASSERT_EQ(waitActive(p, w.title)["active"], w.title);
            p.ask("names");
            window = p.where(w.title);
            const ScreenRect room = p.where("appframe");
            EXPECT_TRUE(inside(window, room)) << "the window at " << text(window) << ", the room " << text(room);
            ScreenRect main = shown(p, s.desk, "Quorvant V. 1.1");
            EXPECT_TRUE(inside(main, free)) << "the main window at " << text(main) << ", the free part "
                                            << text(free);
        } else {
            ASSERT_EQ(waitModal(p, w.title)["modal"], w.title);
            window = shown(p, s.desk, w.title);
            EXPECT_TRUE(inside(window, free)) << "at " << text(window) << ", the free part " << text(free);
        }
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        if (!w.reached.empty()) {
            std::vector<std::string> visited = tabRound(p, w.title, window, free, w.recordWindow);
            std::string all;
            for (const std::string& v : visited)
                all += v + " ";
            for (const std::string& control : w.reached)
                EXPECT_NE(std::find(visited.begin(), visited.end(), control), visited.end())
                    << control << " not reached by Tab; reached: " << all;
        }
        ASSERT_NO_FATAL_FAILURE(w.leave(p));
    }

    static void leaveModal(display_test::Program& p, const std::vector<std::string>& keys) {
        std::string before = p.state()["modal"];
        p.key(keys);
        p.waitUntil([&](const display_test::State& st) { return st["modal"] != before; });
    }

    // A Tab at a time until the control has the focus.
    static void tabTo(display_test::Program& p, const std::string& focus) {
        p.ask("forms");
        for (int tabs = 0; tabs < 30 && p.state()["focus"] != focus; ++tabs)
            p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], focus);
    }

    static void helpMenu(display_test::Program& p, const std::string& letter) {
        p.key({"F10"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
        p.key({"Right"});
        p.key({"Right"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Hilfe"), "1 ~Hilfe");
        p.key({letter});
    }

    // Closes the record window in front, its edits given up when it asks.
    static void closeRecordWindow(display_test::Program& p) {
        std::string before = p.state()["active"];
        p.key({"ctrl+F4"});
        display_test::State after = p.waitUntil([&](const display_test::State& st) {
            return st["modal"] == "Fenster schließen" || st["active"] != before;
        });
        if (after["modal"] == "Fenster schließen") {
            p.key({"n"});
            p.waitUntil([&](const display_test::State& st) { return st["active"] != before; });
        }
    }

    void walkEverything(const Screen& s) {
        SCOPED_TRACE(s.what);
        someRecords();
        // The editor the settings name lies deep in folders and is not there: its box names it.
        std::string deep = dir;
        for (int i = 0; i < 3; ++i)
            deep += "/einkauf_abteilung_archiv_" + std::to_string(2020 + i) + "_lieferanten_und_angebot";
        writeSettings(s, deep + "/bin/editor.exe");
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
        display_test::Program p({VOROVOZ_PROBED}, {}, s.desk);
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        p.ask("names");
        const std::vector<std::string> listButtons = {"PBDrucken", "PBCB", "PBEdit", "PBCancel"};
        auto withButtons = [&](std::vector<std::string> v) {
            v.insert(v.end(), listButtons.begin(), listButtons.end());
            return v;
        };
        auto cancelList = [](display_test::Program& q) { ASSERT_TRUE(leaveListDialog(q)); };
        auto escape = [](display_test::Program& q) { leaveModal(q, {"Escape"}); };
        const std::vector<Window> windows = {
            {"the settings, a switch changed and saved",
             [](display_test::Program& q) {
                 fileMenu(q, "o");
                 ASSERT_EQ(waitModal(q, "Systemeinstellungen")["modal"], "Systemeinstellungen");
                 q.ask("forms");
                 ASSERT_EQ(q.state()["focus"], "Systemeinstellungen/ton");
                 q.key({"space"});
             },
             "Systemeinstellungen [geändert]",
             {"ton", "tooltip", "suche", "maxstart", "maximal", "focusframe", "Close", "druckersetup", "SLEBem",
              "PbSave", "PbCancel"},
             [this](display_test::Program& q) {
                 ASSERT_NO_FATAL_FAILURE(tabTo(q, "Systemeinstellungen [geändert]/PbSave"));
                 leaveModal(q, {"Return"});
                 std::ifstream in(dir + "/VOROVOZ.INI");
                 std::string ini((std::istreambuf_iterator<char>(in)), {});
                 EXPECT_NE(ini.find("SOUND=OFF"), std::string::npos) << ini;
             }},
            {"the about box", [](display_test::Program& q) { helpMenu(q, "i"); }, "Info", {},
             [](display_test::Program& q) { leaveModal(q, {"Return"}); }},
            {"the supplier window", [](display_test::Program& q) { fileMenu(q, "l"); }, "Lieferanten",
             {"Name1", "Name2", "Strasse", "Lkz", "Plz", "Ort", "PBCancel"}, [](display_test::Program&) {},
             true},
            {"the search of the supplier window, a key typed",
             [](display_test::Program& q) {
                 q.key({"alt+Up"});
                 ASSERT_EQ(waitModal(q, "Suche")["modal"], "Suche");
                 q.ask("forms");
                 ASSERT_EQ(q.state()["focus"], "Suche/sleSeek");
                 q.type("B");
                 ASSERT_EQ(q.askUntil("enabled Suche/PBSeek", "1"), "1");
             },
             "Suche", {"sleSeek", "ListBox", "ComboBox", "PBSeek", "PBCancel"}, escape},
            {"the supplier list", [](display_test::Program& q) { q.key({"F4"}); }, "Lieferanten",
             withButtons({"Radiobutton1"}), cancelList},
            {"the print dialog of the supplier list",
             [](display_test::Program& q) {
                 q.key({"F4"});
                 ASSERT_EQ(waitModal(q, "Lieferanten")["modal"], "Lieferanten");
                 q.key({"alt+d"});
             },
             "Drucken", {"PBOk", "PBCancel", "PBDrucker"}, [](display_test::Program&) {}},
            {"the printer's properties",
             [](display_test::Program& q) {
                 ASSERT_NO_FATAL_FAILURE(tabTo(q, "Drucken/PBDrucker"));
                 q.key({"Return"});
             },
             "Eigenschaften: PDF", {},
             [](display_test::Program& q) {
                 leaveModal(q, {"Escape"});
                 leaveModal(q, {"Escape"});
                 ASSERT_TRUE(leaveListDialog(q));
                 closeRecordWindow(q);
             }},
            {"the user window", [](display_test::Program& q) { fileMenu(q, "u"); }, "User",
             {"cbAnrede", "Telefon", "Telefax", "Email", "PBCancel"}, [](display_test::Program&) {}, true},
            {"the user list",
             [](display_test::Program& q) {
                 // F4 in the salutation's drop-down list opens that list.
                 ASSERT_NO_FATAL_FAILURE(tabTo(q, "User/Telefon"));
                 q.key({"F4"});
             },
             "User", withButtons({"Radiobutton1"}),
             [](display_test::Program& q) {
                 ASSERT_TRUE(leaveListDialog(q));
                 closeRecordWindow(q);
             }},
            {"the group window", [](display_test::Program& q) { fileMenu(q, "g"); }, "Lieferantengruppen",
             {"Ben1", "Ben2", "mleLief", "PBCancel"}, [](display_test::Program&) {}, true},
            // "Bearbeiten" is no Tab stop: its hot key reaches it.
            {"the group's supplier choice, a supplier added by the mouse and saved",
             [](display_test::Program& q) {
                 q.key({"alt+e"});
                 ASSERT_EQ(waitModal(q, "Lieferantenauswahl")["modal"], "Lieferantenauswahl");
                 q.ask("forms");
                 ASSERT_TRUE(q.click("Lieferantenauswahl/lbRest", 20, 8));  // the first: ABEL
                 ASSERT_TRUE(q.click("Lieferantenauswahl/PBHinz", 10, 10));
                 ASSERT_EQ(q.askUntil("rows Lieferantenauswahl/lbWahl",
                                      [](const std::string& rows) { return rows.rfind("1|ABEL", 0) == 0; })
                               .substr(0, 6),
                           "1|ABEL");
             },
             "Lieferantenauswahl", {"lbWahl", "lbRest", "PBHinz", "PBEntf", "PBSave", "PBCancel"},
             [this](display_test::Program& q) {
                 ASSERT_NO_FATAL_FAILURE(tabTo(q, "Lieferantenauswahl/PBSave"));
                 leaveModal(q, {"Return"});
                 EXPECT_EQ(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"), "G1|ABEL\n");
             }},
            {"the group list", [](display_test::Program& q) { q.key({"F4"}); }, "Lieferantengruppen",
             withButtons({"Radiobutton1", "cbmitLief"}),
             [](display_test::Program& q) {
                 ASSERT_TRUE(leaveListDialog(q));
                 closeRecordWindow(q);
             }},
            {"the request window", [](display_test::Program& q) { fileMenu(q, "v"); }, "Vorovozn",
             {"Datum", "Projekt", "Matnr", "PBCancel"}, [](display_test::Program&) {}, true},
            {"the request list", [](display_test::Program& q) { q.key({"F4"}); }, "Vorovozn",
             withButtons({}), cancelList},
            {"the error box of the list's editor",
             [](display_test::Program& q) {
                 q.key({"F4"});
                 ASSERT_EQ(waitModal(q, "Vorovozn")["modal"], "Vorovozn");
                 ASSERT_NO_FATAL_FAILURE(tabTo(q, "Vorovozn/PBEdit"));
                 q.key({"Return"});
             },
             "Error", {},
             [](display_test::Program& q) {
                 leaveModal(q, {"Return"});
                 ASSERT_TRUE(leaveListDialog(q));
             }},
            {"the offer window", [](display_test::Program& q) { fileMenu(q, "b"); }, "Angebote [neu]",
             {"Matnr", "Liefname", "Preis", "PBCancel"},
             [](display_test::Program& q) {
                 closeRecordWindow(q);
                 closeRecordWindow(q);
             },
             true},
        };
        for (const Window& w : windows)
            ASSERT_NO_FATAL_FAILURE(measure(p, s, w));
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
};

// The vertical slider of a record window: its position and the end of its range.
struct Slider {
    double position = -1, end = -1;
};

Slider slider(display_test::Program& p, const std::string& title) {
    Slider s;
    std::istringstream(p.ask("slider " + title)) >> s.position >> s.end;
    return s;
}

// A record window shows its form from the top, the slider at the start of its range, in the room of
// a screen of 800 x 600: made smaller to fit as it opens, and arranged in columns ("Vertikal
// nebeneinander"), where the supplier's form fits the column's height and only the horizontal
// bar's strip is left to scroll. Scrolled down to its buttons and back up by the top arrow, the form
// stands where it opened, no blank strip above it. The windows opened with their top in sight but
// the slider 15 down its range (at its end where only the strip was to scroll), and the top arrow
// then lowered the form under a blank strip.
TEST_F(SmallScreensTest, ARecordWindowShowsItsTopWithTheSliderAtTheStartOfItsRange) {
    const Screen screen{"800 x 600, the program's own settings", Desk::small, false, false};
    someRecords();
    writeSettings(screen, "editor.exe");
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED}, {}, screen.desk);
    ASSERT_TRUE(p.ready());
    p.ask("names");

    // Clicks an arrow of the window's vertical bar until the slider stands at that end of its range,
    // each click moving the form.
    auto toTheEnd = [&](const std::string& title, bool down) {
        auto atEnd = [&] {
            Slider s = slider(p, title);
            return s.position == (down ? s.end : 0);
        };
        for (int clicks = 0; !atEnd(); ++clicks) {
            ASSERT_LT(clicks, 100);
            const ScreenRect bar = p.where(title + "/vscroll"), before = p.where(title + "/Static1");
            ASSERT_TRUE(p.click(title + "/vscroll", bar.width / 2,
                                down ? bar.height - bar.width / 2 : bar.width / 2));
            p.waitUntil(
                [&](const display_test::State&) { return p.where(title + "/Static1").y != before.y; });
        }
    };
    auto showsItsTop = [&](const std::string& title) {
        SCOPED_TRACE(title);
        p.ask("forms");
        ASSERT_EQ(p.ask("scrollbars " + title), "2");
        Slider opened = slider(p, title);
        EXPECT_EQ(opened.position, 0)
            << "the slider at " << opened.position << " of {0, " << opened.end << "}";
        const ScreenRect frame = p.where(title + "/Static1"), view = formView(p, title);
        EXPECT_GE(frame.y, view.y) << "the form's first frame at " << text(frame) << ", the form seen at "
                                   << text(view);
        ASSERT_NO_FATAL_FAILURE(toTheEnd(title, true));
        EXPECT_TRUE(seen(p, title, "PBSave")) << whereSeen(p, title, "PBSave");
        ASSERT_NO_FATAL_FAILURE(toTheEnd(title, false));
        EXPECT_EQ(p.where(title + "/Static1").y, frame.y) << "back at the start of the range";
    };

    fileMenu(p, "g");
    ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
    EXPECT_EQ(p.ask("idle"), "idle");
    showsItsTop("Lieferantengruppen");
    fileMenu(p, "v");
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    EXPECT_EQ(p.ask("idle"), "idle");
    showsItsTop("Vorovozn");
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(p.ask("idle"), "idle");
    ASSERT_EQ(p.ask("scrollbars Lieferanten"), "0");

    // "Vertikal nebeneinander" of the menu "Fenster".
    p.key({"F10"});
    ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
    p.key({"Right"});
    ASSERT_EQ(p.askUntil("menus", "1 ~Fenster"), "1 ~Fenster");
    p.key({"v"});
    ASSERT_EQ(p.askUntil("scrollbars Lieferanten", "2"), "2");
    EXPECT_EQ(p.ask("idle"), "idle");
    for (const char* title : {"Lieferanten", "Lieferantengruppen", "Vorovozn"})
        showsItsTop(title);
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(endFromTheMenu(p), 0);
}

TEST_F(SmallScreensTest, EveryWindowFitsTheFreePartAndTabReachesItsFieldsAndButtons) {
    const Screen screens[] = {
        {"800 x 600, the program's own settings", Desk::small, false, false},
        {"800 x 600 with a task bar, the main window maximised", Desk::smallWithPanel, true, true},
        {"800 x 600 with a task bar, the program's own settings", Desk::smallWithPanel, true, false},
        {"1,024 x 768 with a task bar, the main window maximised", Desk::mediumWithPanel, true, true},
    };
    for (const Screen& s : screens)
        walkEverything(s);
}

}  // namespace
