// A skeptical clerk's second day with the real program on a real X server, by real input through
// xdotool, going where the first day did not: a request duplicated, the duplicate deleted after the
// question and an edit undone, with the window title and the record tool bar after each step; four
// windows arranged by the window menu and walked with Ctrl+F6; a window closed with unsaved edits
// answered Cancel, No and Yes; two stations on one data directory, one deleting the supplier the
// other edits, both saving a request; an offer's price changed after its comparison was printed,
// the comparison printed again (read back by pdftotext); every record sheet to the clipboard and a
// list to the editor; the settings saved while the settings file cannot be written.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "tests/program/shell/clerk_day_fixture.h"

namespace {

class SecondDayTest : public ClerkDayTest {
protected:
    // The menu of the window prompt, the second of the bar, then the item by its hot key.
    static void windowMenu(display_test::Program& p, const std::string& letter) {
        p.key({"F10"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
        p.key({"Right"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Fenster"), "1 ~Fenster");
        p.key({letter});
    }

    static std::string tools(display_test::Program& p, const std::string& expected) {
        return p.askUntil("tools", expected);
    }
};

// The tool bar of a record window in state 0 (browsing), and while a record is edited or new (moving,
// appending, duplicating, deleting, searching and sorting off; undo in item 1015).
constexpr char kToolsBrowsing[] =
    "1009 1001 1002 1003 1004 1030 1031 1032 1033 1034 1020 1021 1022 1005 1006 1015|Aktuellen Datensatz "
    "löschen [Alt+Entf]";
constexpr char kToolsEdited[] =
    "1009 1001- 1002- 1003- 1004- 1030- 1031- 1032- 1033- 1034- 1020 1021 1022 1005- 1006- 1015|Alle "
    "Änderungen "
    "zurücknehmen";

TEST_F(SecondDayTest, ARequestIsDuplicatedDeletedAndUndoneAndFourWindowsAreArrangedAndClosed) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");

    fileMenu(p, "u");
    ASSERT_EQ(waitActive(p, "User [neu]")["active"], "User [neu]");
    EXPECT_EQ(typeInto(p, "User [neu]", "Name", "Groß", {}, "User [neu geändert]"), "Groß");
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "User")["active"], "User");

    ASSERT_NO_FATAL_FAILURE(saveNewRequest(p, "M-4711"));
    EXPECT_EQ(p.askUntil("text Vorovozn/Anfrnr", "000001"), "000001");
    EXPECT_EQ(tools(p, kToolsBrowsing), kToolsBrowsing);

    // Duplicated by the tool bar: a new record holding the copied values, not yet saveable.
    ASSERT_TRUE(p.click("rtool 1006", 6, 6));
    ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Vorovozn [neu]/Matnr", "M-4711"), "M-4711");
    const std::string toolsNew =
        "1009 1001- 1002- 1003- 1004- 1030- 1031- 1032- 1033- 1034- 1020 1021 1022 1005- 1006- "
        "1015|Anfügemodus abbrechen";
    EXPECT_EQ(tools(p, toolsNew), toolsNew);
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Matnr", "2-", "2-M-4711", "Vorovozn [neu geändert]"),
              "2-M-4711");
    EXPECT_EQ(tools(p, kToolsEdited), kToolsEdited);
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    EXPECT_EQ(p.askUntil("text Vorovozn/Anfrnr", "000002"), "000002");
    EXPECT_EQ(tools(p, kToolsBrowsing), kToolsBrowsing);

    // The duplicate deleted after the question: the window shows the request that is left.
    p.key({"alt+Delete"});
    ASSERT_EQ(waitModal(p, "Löschen")["modal"], "Löschen");
    p.key({"Return"});
    ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    EXPECT_EQ(p.askUntil("text Vorovozn/Anfrnr", "000001"), "000001");
    EXPECT_EQ(p.askUntil("text Vorovozn/Matnr", "M-4711"), "M-4711");
    EXPECT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    EXPECT_EQ(tools(p, kToolsBrowsing), kToolsBrowsing);

    // An edit undone by the cancel button: the record as stored, the title and tool bar as before.
    // Clicked off the spot of the last click: the toolkit takes two clicks at one spot in quick
    // succession for a double click, which marks the word, whatever keys came between.
    p.ask("forms");
    ASSERT_TRUE(p.click("Vorovozn/Matnr", 4, 16));
    p.type("X");
    EXPECT_EQ(p.askUntil("text Vorovozn [geändert]/Matnr", "XM-4711"), "XM-4711");
    EXPECT_EQ(tools(p, kToolsEdited), kToolsEdited);
    p.key({"alt+r"});
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    EXPECT_EQ(p.askUntil("text Vorovozn/Matnr", "M-4711"), "M-4711");
    EXPECT_EQ(tools(p, kToolsBrowsing), kToolsBrowsing);
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

    // Four windows: cascaded, tiled side by side, walked with Ctrl+F6.
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
    fileMenu(p, "b");
    ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
    const std::vector<std::string> titles{"User", "Vorovozn", "Lieferanten [neu]", "Angebote [neu]"};
    auto places = [&] {
        std::vector<display_test::ScreenRect> rects;
        for (const std::string& t : titles)
            rects.push_back(p.where(t));
        return rects;
    };
    // The arrangement is asked for until it holds (within the driver's bounded wait, not a number of
    // tries, which a slow program outlasts): the menu's key may still be on its way.
    auto placesWhen = [&](const std::function<bool(const std::vector<display_test::ScreenRect>&)>& holds) {
        std::vector<display_test::ScreenRect> rects;
        p.waitUntil([&](const display_test::State&) {
            rects = places();
            return holds(rects);
        });
        return rects;
    };
    auto apart = [](const display_test::ScreenRect& a, const display_test::ScreenRect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    };
    auto allApart = [&](const std::vector<display_test::ScreenRect>& rects) {
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (!apart(rects[i], rects[j]))
                    return false;
        return true;
    };
    windowMenu(p, "l");
    std::vector<display_test::ScreenRect> cascaded = placesWhen([](const auto& rects) {
        std::set<int> lefts;
        for (const auto& r : rects)
            lefts.insert(r.x);
        return lefts.size() == rects.size();
    });
    std::set<int> lefts, tops;
    for (const auto& r : cascaded) {
        ASSERT_TRUE(r.valid());
        lefts.insert(r.x);
        tops.insert(r.y);
    }
    EXPECT_EQ(lefts.size(), 4u) << "each window set off from the one below";
    EXPECT_EQ(tops.size(), 4u);
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

    windowMenu(p, "v");
    std::vector<display_test::ScreenRect> tiled = placesWhen(allApart);
    for (std::size_t i = 0; i < tiled.size(); ++i)
        for (std::size_t j = i + 1; j < tiled.size(); ++j)
            EXPECT_TRUE(apart(tiled[i], tiled[j])) << titles[i] << " overlaps " << titles[j];
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

    std::string first = p.state()["active"];
    std::set<std::string> visited{first};
    for (int press = 0; press < 3; ++press) {
        std::string before = p.state()["active"];
        p.key({"ctrl+F6"});
        std::string now =
            p.waitUntil([&](const display_test::State& s) { return s["active"] != before; })["active"];
        visited.insert(now);
    }
    EXPECT_EQ(visited, std::set<std::string>(titles.begin(), titles.end()));
    p.key({"ctrl+F6"});
    EXPECT_EQ(waitActive(p, first)["active"], first) << "the fourth press comes back round";

    // Closing with unsaved edits: Cancel keeps the window and the edit, No drops it, Yes saves.
    auto toFront = [&](const std::string& title) {
        for (int press = 0; press < 4 && p.state()["active"] != title; ++press) {
            std::string before = p.state()["active"];
            p.key({"ctrl+F6"});
            p.waitUntil([&](const display_test::State& s) { return s["active"] != before; });
        }
        ASSERT_EQ(p.state()["active"], title);
    };
    toFront("User");
    EXPECT_EQ(typeInto(p, "User", "Telefon", "089 1", {}, "User [geändert]"), "089 1");
    p.key({"ctrl+F4"});
    ASSERT_EQ(waitModal(p, "Fenster schließen")["modal"], "Fenster schließen");
    p.key({"Escape"});
    ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    EXPECT_EQ(waitActive(p, "User [geändert]")["active"], "User [geändert]");
    EXPECT_EQ(p.askUntil("text User [geändert]/Telefon", "089 1"), "089 1");
    p.key({"ctrl+F4"});
    ASSERT_EQ(waitModal(p, "Fenster schließen")["modal"], "Fenster schließen");
    p.key({"alt+n"});
    EXPECT_EQ(p.waitUntil([](const display_test::State& s) {
        return s["modal"].empty() && s["active"].rfind("User", 0) != 0;
    })["modal"],
              "");
    EXPECT_EQ(readTable("USER.DBF", "NAME TELEFON"), "Groß|\n");

    toFront("Vorovozn");
    EXPECT_EQ(typeInto(p, "Vorovozn", "Matnr", "A-", "A-M-4711", "Vorovozn [geändert]"), "A-M-4711");
    p.key({"ctrl+F4"});
    ASSERT_EQ(waitModal(p, "Fenster schließen")["modal"], "Fenster schließen");
    p.key({"alt+j"});
    p.waitUntil([](const display_test::State& s) {
        return s["modal"].empty() && s["active"].rfind("Vorovozn", 0) != 0;
    });
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR"), "000001|A-M-4711\n");

    // The end with a new supplier typed but not saved: the window asks first; Cancel keeps the
    // program running, Yes saves the supplier and the end question follows.
    toFront("Lieferanten [neu]");
    EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", "ÖZKAN", {}, "Lieferanten [neu geändert]"),
              "ÖZKAN");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Fenster schließen")["modal"], "Fenster schließen");
    p.key({"Escape"});
    ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    EXPECT_EQ(waitActive(p, "Lieferanten [neu geändert]")["active"], "Lieferanten [neu geändert]");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Fenster schließen")["modal"], "Fenster schließen");
    p.key({"alt+j"});
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "ÖZKAN\n");
}

// Two stations on one data directory, one above the other on the screen: while the lower one edits a
// supplier the upper one tries to delete it, then both save a request at the same time.
TEST_F(SecondDayTest, ASupplierDeletedWhileEditedElsewhereTakesNoSaveAndTwoStationsDrawDistinctNumbers) {
    auto start = [](const char* place) {
        auto p = std::make_unique<display_test::Program>(std::vector<std::string>{VOROVOZ_PROBED});
        EXPECT_TRUE(p->ready());
        EXPECT_EQ(p->ask(std::string("place ") + place), "placed");
        p->ask("names");
        return p;
    };
    // The keyboard goes to the station last clicked.
    auto focus = [](display_test::Program& p) {
        ASSERT_TRUE(p.click("statusbar", 20, 5));
        p.ask("idle");
    };
    auto lower = start("0 0 1280 500");
    focus(*lower);
    fileMenu(*lower, "l");
    ASSERT_EQ(waitActive(*lower, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
    EXPECT_EQ(typeInto(*lower, "Lieferanten [neu]", "Liefname", "MÜLLER", {}, "Lieferanten [neu geändert]"),
              "MÜLLER");
    lower->key({"Tab"});
    lower->type("Müller & Söhne GmbH");
    EXPECT_EQ(lower->askUntil("text Lieferanten [neu geändert]/Name1", "Müller & Söhne GmbH"),
              "Müller & Söhne GmbH");
    lower->key({"alt+s"});
    ASSERT_EQ(waitActive(*lower, "Lieferanten")["active"], "Lieferanten");

    auto upper = start("0 524 1280 500");
    focus(*upper);
    fileMenu(*upper, "l");
    ASSERT_EQ(waitActive(*upper, "Lieferanten")["active"], "Lieferanten");
    upper->ask("forms");
    EXPECT_EQ(upper->askUntil("text Lieferanten/Liefname", "MÜLLER"), "MÜLLER");

    // The lower station edits the supplier, which holds no lock until the save: the upper one
    // deletes it meanwhile. The lower one's save is told, and writes nothing into the deleted record.
    EXPECT_EQ(typeInto(*lower, "Lieferanten", "Name1", "X", "XMüller & Söhne GmbH", "Lieferanten [geändert]"),
              "XMüller & Söhne GmbH");
    focus(*upper);
    upper->key({"alt+Delete"});
    ASSERT_EQ(waitModal(*upper, "Löschen")["modal"], "Löschen");
    upper->key({"Return"});
    EXPECT_EQ(upper->waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1"), "");
    focus(*lower);
    lower->key({"alt+s"});
    ASSERT_EQ(waitModal(*lower, "Access")["modal"], "Access");
    lower->key({"Return"});
    EXPECT_EQ(lower->waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1"), "");

    // Both enter a request; both save.
    for (display_test::Program* p : {lower.get(), upper.get()}) {
        focus(*p);
        fileMenu(*p, "v");
        ASSERT_EQ(waitActive(*p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
        typeInto(*p, "Vorovozn [neu]", "Datum", "131226", "13.12.26", "Vorovozn [neu geändert]");
        typeInto(*p, "Vorovozn [neu geändert]", "Termin", "080127", "08.01.27");
        typeInto(*p, "Vorovozn [neu geändert]", "Matnr", p == lower.get() ? "L-1" : "R-2");
        typeInto(*p, "Vorovozn [neu geändert]", "Menge_vgl", "10", "10");
        p->key({"Tab"});
    }
    for (display_test::Program* p : {lower.get(), upper.get()}) {
        focus(*p);
        p->key({"alt+s"});
        EXPECT_EQ(waitActive(*p, "Vorovozn")["active"], "Vorovozn");
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR"), "000001|L-1\n000002|R-2\n");
    for (display_test::Program* p : {lower.get(), upper.get()}) {
        focus(*p);
        fileMenu(*p, "e");
        ASSERT_EQ(waitModal(*p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(*p), 0);
    }
}

// Every record sheet to the clipboard, a list to the editor the settings name (a path with a blank,
// started with an argument vector), while the settings file cannot be written: the records are
// stored, the settings dialog tells of the failed save and keeps the change, the file stays whole.
TEST_F(SecondDayTest, SheetsGoToTheClipboardAListToTheEditorAndAnUnwritableSettingsFileIsReported) {
    const std::string editor = dir + "/mein editor.sh";
    // The list is taken out of the temporary folder, and edited.txt appears whole, by a rename.
    std::ofstream(editor) << "#!/bin/sh\ncp \"$1\" \"" << dir << "/edited.part\" && rm \"$1\" && mv \"" << dir
                          << "/edited.part\" \"" << dir << "/edited.txt\"\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::app) << "[EXE]\r\nEDITOR=" << editor << "\r\n";
    std::ifstream before(dir + "/VOROVOZ.INI", std::ios::binary);
    const std::string settings((std::istreambuf_iterator<char>(before)), {});
    // Root writes a read-only file all the same: the file is made immutable, where the file system
    // allows it, and set back before the directory goes.
    ::chmod((dir + "/VOROVOZ.INI").c_str(), 0444);
    bool immutable = host::runProgram({"chattr", "+i", dir + "/VOROVOZ.INI"}).exitCode == 0;
    struct Writable {
        std::string file;
        bool immutable;
        ~Writable() {
            if (immutable)
                host::runProgram({"chattr", "-i", file});
        }
    } writable{dir + "/VOROVOZ.INI", immutable};
    if (!immutable && ::access((dir + "/VOROVOZ.INI").c_str(), W_OK) == 0)
        GTEST_SKIP() << "the settings file cannot be made unwritable here";

    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");

    // One record in each window, its sheet copied with F2.
    auto copied = [&](const std::string& part) {
        p.key({"F2"});
        return askUntilHolding(p, "clipboard", part);
    };
    fileMenu(p, "u");
    ASSERT_EQ(waitActive(p, "User [neu]")["active"], "User [neu]");
    typeInto(p, "User [neu]", "Name", "Groß", {}, "User [neu geändert]");
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "User")["active"], "User");
    EXPECT_NE(copied("Groß").find("Groß"), std::string::npos);

    // A new record in the window of the file menu's letter: its key typed into the control, the
    // text after a Tab, saved.
    auto saveKeyAndText = [&](const std::string& letter, const std::string& title, const std::string& control,
                              const std::string& key, const std::string& text) {
        fileMenu(p, letter);
        ASSERT_EQ(waitActive(p, title + " [neu]")["active"], title + " [neu]");
        typeInto(p, title + " [neu]", control, key, {}, title + " [neu geändert]");
        p.keyMovingFocus({"Tab"});
        p.type(text);
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, title)["active"], title);
    };
    ASSERT_NO_FATAL_FAILURE(saveKeyAndText("l", "Lieferanten", "Liefname", "MÜLLER", "Müller & Söhne GmbH"));
    EXPECT_NE(copied("Müller & Söhne GmbH").find("MÜLLER"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(saveKeyAndText("g", "Lieferantengruppen", "Code", "SÜD", "Zulieferer Süd"));
    EXPECT_NE(copied("Zulieferer Süd").find("SÜD"), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(saveNewRequest(p, "M-4711"));
    EXPECT_NE(copied("M-4711").find("000001"), std::string::npos);

    fileMenu(p, "b");
    ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
    typeInto(p, "Angebote [neu]", "Anfrnr", "000001", {}, "Angebote [neu geändert]");
    p.keyMovingFocus({"Tab"});
    EXPECT_EQ(p.askUntil("text Angebote [neu geändert]/Matnr", "M-4711"), "M-4711");
    typeInto(p, "Angebote [neu geändert]", "Liefname", "MÜLLER");
    typeInto(p, "Angebote [neu geändert]", "Datum", "141226", "14.12.26");
    typeInto(p, "Angebote [neu geändert]", "Preis", "12,50", "12,50");
    typeInto(p, "Angebote [neu geändert]", "Menge", "5000", "5.000");
    p.keyMovingFocus({"Tab"});
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
    // The offer's sheet shows the price in its picture's own form, with a decimal point.
    std::string offerSheet = copied("Preis pro 100:");
    EXPECT_NE(offerSheet.find("MÜLLER"), std::string::npos);
    EXPECT_NE(offerSheet.find("12.50"), std::string::npos);

    // The price comparison printed, the offer's price changed, the comparison printed again: it
    // holds the new price and cost (1000 pieces at the price per 100), not the old ones.
    auto comparison = [&] {
        p.key({"F4"});
        EXPECT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
        p.key({"alt+d"});
        waitPrinted(p);
        EXPECT_TRUE(leaveListDialog(p));
        return pdfText();
    };
    std::string printed = comparison();
    EXPECT_NE(printed.find("12.50"), std::string::npos) << printed;
    EXPECT_NE(printed.find("125"), std::string::npos) << printed;
    p.ask("forms");
    ASSERT_TRUE(p.click("Angebote/Preis", 4, 16));
    p.key({"Home", "shift+End"});
    p.type("20");
    EXPECT_EQ(p.askUntil("text Angebote [geändert]/Preis", "20,00"), "20,00");
    p.keyMovingFocus({"Tab"});
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
    printed = comparison();
    EXPECT_NE(printed.find("20.00"), std::string::npos) << printed;
    EXPECT_NE(printed.find("200"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("12.50"), std::string::npos) << printed;

    // The offer list to the editor: the script gets the list file as its one argument. A focus
    // move clears the keys typed ahead, so the key waits for the focus's way back from the printing.
    display_test::State back =
        p.waitUntil([](const display_test::State& s) { return s["focus"].starts_with("Angebote/"); });
    EXPECT_TRUE(back["focus"].starts_with("Angebote/")) << back.line;
    p.key({"F4"});
    ASSERT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
    p.ask("forms");
    // The record window bears the same title: the button is found by its name alone.
    ASSERT_TRUE(p.click("PBEdit", 10, 10));
    p.waitUntil([&](const display_test::State&) { return std::filesystem::exists(dir + "/edited.txt"); });
    ASSERT_TRUE(leaveListDialog(p));
    std::ifstream listFile(dir + "/edited.txt", std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(listFile)), {});
    EXPECT_NE(list.find("MÜLLER"), std::string::npos) << list;
    EXPECT_NE(list.find("M-4711"), std::string::npos) << list;

    // The settings: the failed save is told, the dialog stays with the change.
    ASSERT_NO_FATAL_FAILURE(
        saveSettingsRefused(p, [&] { EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory(); }));

    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);

    std::ifstream after(dir + "/VOROVOZ.INI", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), settings);
    EXPECT_EQ(readTable("USER.DBF", "NAME"), "Groß\n");
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS MENGE"), "000001|MÜLLER|20|5000\n");
}

}  // namespace

namespace {

// The request and offer windows tiled side by side and cascaded again show their forms from the
// top, at the place the top row had before, not scrolled to the bottom of the room the tall strips
// gave them.
TEST_F(SecondDayTest, WindowsTiledAndCascadedAgainShowTheirFormsFromTheTop) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "v");
    ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
    fileMenu(p, "b");
    ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
    p.ask("forms");
    const std::vector<std::string> titles{"Vorovozn [neu]", "Angebote [neu]"};
    auto size = [&](const std::string& title) {
        display_test::ScreenRect r = p.where(title);
        return std::to_string(r.width) + "x" + std::to_string(r.height);
    };
    // Where the top row's field stands below its window's top-left corner.
    auto topRow = [&](const std::string& title) {
        display_test::ScreenRect window = p.where(title), field = p.where(title + "/Anfrnr");
        return std::to_string(field.x - window.x) + "," + std::to_string(field.y - window.y);
    };
    std::map<std::string, std::string> sizes, rows;
    for (const std::string& t : titles) {
        sizes[t] = size(t);
        rows[t] = topRow(t);
    }
    windowMenu(p, "v");
    p.waitUntil([&](const display_test::State&) { return size(titles[0]) != sizes[titles[0]]; });
    ASSERT_NE(size(titles[0]), sizes[titles[0]]) << "not tiled";
    windowMenu(p, "l");
    p.waitUntil([&](const display_test::State&) { return size(titles[0]) == sizes[titles[0]]; });
    EXPECT_EQ(p.ask("idle"), "idle");
    for (const std::string& t : titles) {
        EXPECT_EQ(size(t), sizes[t]) << t;
        EXPECT_EQ(topRow(t), rows[t]) << t;
    }
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
}

}  // namespace
