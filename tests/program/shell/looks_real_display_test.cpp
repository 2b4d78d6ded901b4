// How the real program looks at a real X server, driven through xdotool: a menu item tells its
// purpose on the status bar while the user moves onto it, a drop-down list lies over the controls
// below it, a button that cannot be pressed looks so, a record window wider than a narrow main
// window opens with its title and its buttons where the user can reach them, and the captions of
// check boxes and radio buttons show whole.

#include <algorithm>
#include <cstdlib>

#include "clerk_day_fixture.h"
#include "xbase_files.h"

namespace {

using LooksTest = ClerkDayTest;

TEST_F(LooksTest, AMenuItemShowsItsStatusTextWhileTheUserMovesOntoIt) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    p.key({"F10"});
    ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
    // The text stays a second; each is asked for at once after the key that marks the item.
    EXPECT_EQ(p.askUntil("message", "User bearbeiten"), "User bearbeiten");
    p.key({"Down"});
    EXPECT_EQ(p.askUntil("message", "Lieferanten bearbeiten"), "Lieferanten bearbeiten");
    p.key({"Down"});
    p.key({"Down"});
    EXPECT_EQ(p.askUntil("message", "Vorovozn bearbeiten"), "Vorovozn bearbeiten");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    p.key({"Escape"});
    p.key({"Escape"});
}

TEST_F(LooksTest, TheSalutationsListOpensOverThePhoneEntryAndGoesWhenChosenWithDownAndEnter) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "u");
    ASSERT_EQ(waitActive(p, "User [neu]")["active"], "User [neu]");
    p.ask("forms");
    display_test::ScreenRect box = p.where("User [neu]/cbAnrede");
    display_test::ScreenRect phone = p.where("User [neu]/Telefon");
    ASSERT_TRUE(box.valid() && phone.valid());
    // The list below the box's strip lies where the phone entry is.
    ASSERT_LT(phone.y, box.y + box.height);
    // The window gives the name entry the focus as it comes up; a later move would close the list.
    p.waitUntil([](const display_test::State& s) { return s["focus"] == "User [neu]/Name"; });
    ASSERT_TRUE(p.waitInput("User [neu]/cbAnrede"));
    p.clickAt(box.x + box.width - 8, box.y + 12);
    // The window's title may already say the record is edited.
    p.waitUntil([](const display_test::State& s) { return s["focus"].ends_with("/cbAnrede"); });
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    // The list's second row, "Frau", lies over the phone entry's field: a click there chooses it.
    p.clickAt(phone.x + 10, box.y + 24 + 20);
    EXPECT_EQ(p.waitUntil([](const display_test::State& s) {
        return s["focus"].ends_with("/cbAnrede") && s["active"] == "User [neu geändert]";
    })["active"],
              "User [neu geändert]")
        << "the click went through the list";
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    // Opened again and a choice made with the keys: nothing of the list stays on the screen, and
    // the phone entry takes clicks again.
    p.key({"alt+Down"});
    p.key({"Up"});
    p.key({"Return"});
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    p.clickAt(phone.x + 10, phone.y + 10);
    EXPECT_EQ(
        p.waitUntil([](const display_test::State& s) { return s["focus"].ends_with("/Telefon"); })["focus"],
        "User [neu geändert]/Telefon");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
}

TEST_F(LooksTest, ADisabledButtonShowsItsCaptionGreyed) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "o");
    ASSERT_EQ(waitModal(p, "Systemeinstellungen")["modal"], "Systemeinstellungen");
    p.ask("forms");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    // Both buttons have a frame in the caption's blue; only the enabled one has blue letters.
    auto blue = [&](const std::string& button) {
        return std::atoi(p.ask("bluish Systemeinstellungen/" + button).c_str());
    };
    // The buttons repaint their caption over a fresh face now and then: the most seen counts.
    auto mostBlue = [&](const std::string& button) {
        int most = 0;
        for (int look = 0; look < 8; ++look)
            most = std::max(most, blue(button));
        return most;
    };
    int disabled = mostBlue("PbSave"), enabled = mostBlue("PbCancel");
    EXPECT_GT(enabled - disabled, 100) << "Sichern, not yet allowed, looks like Abbrechen: " << disabled
                                       << " and " << enabled << " blue pixels";
    // Once there is something to save, its caption is as blue as the other's.
    ASSERT_TRUE(p.click("Systemeinstellungen/maxstart", 6, 12));
    ASSERT_EQ(waitModal(p, "Systemeinstellungen [geändert]")["modal"], "Systemeinstellungen [geändert]");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    EXPECT_LT(std::abs(mostBlue("PbCancel") - mostBlue("PbSave")), 100);
    p.key({"alt+b"});
}

TEST_F(LooksTest, ARecordWindowWiderThanANarrowMainWindowOpensWithItsTitleAndSaveButtonInside) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    ASSERT_NE(p.ask("names"), "0");
    // A main window 520 pixels wide: the request window is wider.
    ASSERT_EQ(p.ask("place 40 60 520 900"), "placed");
    fileMenu(p, "v");
    ASSERT_EQ(p.askUntil("record", "Vorovozn [neu]"), "Vorovozn [neu]");
    p.ask("forms");
    display_test::ScreenRect main = p.where("main"), record = p.where("Vorovozn [neu]");
    display_test::ScreenRect save = p.where("Vorovozn [neu]/PBSave");
    ASSERT_TRUE(main.valid() && record.valid() && save.valid());
    // Made as narrow as the main window's room, its form scrolls sideways.
    EXPECT_LE(record.x + record.width, main.x + main.width) << "the window reaches past the main window";
    EXPECT_EQ(p.ask("scrollbars Vorovozn [neu]"), "2");
    EXPECT_GE(record.x, main.x) << "the window's title begins left of the main window";
    EXPECT_GE(save.x, main.x) << "Sichern lies left of the main window";
    EXPECT_LE(save.x + save.width, main.x + main.width) << "Sichern lies right of the main window";
    EXPECT_LE(save.y + save.height, main.y + main.height) << "Sichern lies below the main window";
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    // It can be saved from there: once there is something to save (Sichern takes no click before),
    // a click on it reaches it, and the request, its date missing, is refused with the cursor put
    // in the date.
    const std::string edited = "Vorovozn [neu geändert]";
    EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Matnr", "M-1", "M-1", edited), "M-1");
    ASSERT_TRUE(p.waitInput(edited + "/PBSave"));
    p.clickAt(save.x + save.width / 2, save.y + save.height / 2);
    auto refused = [&](const display_test::State& s) { return s["focus"] == edited + "/Datum"; };
    display_test::State s = p.waitUntil(refused);
    EXPECT_EQ(s["focus"], edited + "/Datum");
    EXPECT_EQ(s["active"], edited);
}

// Every dialog with check boxes or radio buttons: the settings, the list options of each record
// window and the search. No caption is cut off at its part's right edge.
TEST_F(LooksTest, CheckBoxesAndRadioButtonsShowTheirWholeCaptions) {
    // A record in each table the list options are asked for from (the request is typed below).
    xbase::writeTable(dir + "/data/USER.DBF",
                      {"NAME C 20", "ANREDE C 4", "TELEFON C 20", "TELEFAX C 20", "EMAIL C 30"},
                      {{"MEIER", "Herr", "", "", ""}});
    xbase::writeTable(
        dir + "/data/LIEF.DBF",
        {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30", "LKZ C 3", "PLZ C 5", "ORT C 20"},
        {{"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"}});
    xbase::writeTable(dir + "/data/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                      {{"G1", "Gussteile", ""}});
    xbase::writeTable(
        dir + "/data/ANGEBOT.DBF",
        {"ANFRNR C 6", "MATNR C 10", "BEN C 40", "MENGE_VGL N 10", "LIEFNAME C 10", "DATUM D 8",
         "PREIS N 9 2", "MENGE N 10", "WKZKOST N 10 2", "WKZFACH N 3", "BEDZAHL C 10", "BEDLIEF C 10",
         "TERMIN D 8", "BEM C 40"},
        {{"", "M-4711", "Deckel", "1000", "ALPHA", "20261214", "12.5", "5000", "0", "0", "", "", "", ""}});
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    auto captionsWhole = [&](const std::string& dialog, const std::vector<std::string>& toggles) {
        SCOPED_TRACE(dialog);
        p.ask("forms");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        for (const std::string& toggle : toggles)
            EXPECT_EQ(p.ask("edge " + dialog + "/" + toggle), "0") << toggle << " is cut off";
    };
    auto noModal = [](const display_test::State& s) { return s["modal"].empty(); };

    fileMenu(p, "o");
    ASSERT_EQ(waitModal(p, "Systemeinstellungen")["modal"], "Systemeinstellungen");
    captionsWhole("Systemeinstellungen",
                  {"ton", "tooltip", "suche", "maxstart", "maximal", "focusframe", "Close", "druckersetup"});
    ASSERT_TRUE(p.click("Systemeinstellungen/PbCancel", 5, 5));
    ASSERT_EQ(p.waitUntil(noModal)["modal"], "");

    struct ListOptions {
        const char* menuKey;
        const char* window;
        std::vector<std::string> toggles;
    };
    const ListOptions lists[] = {
        {"u", "User", {"Radiobutton1"}},
        {"l", "Lieferanten", {"Radiobutton1"}},
        {"g", "Lieferantengruppen", {"Radiobutton1", "cbmitLief"}},
        {"b", "Angebote", {"rbAnfrnr", "rbMatnr", "rbKomplett"}},
        {"v", "Vorovozn", {"rbLieferanten", "rbKomplett"}},
    };
    for (const ListOptions& list : lists) {
        if (std::string(list.window) == "Vorovozn") {
            saveNewRequest(p, "M-4711");
        } else {
            fileMenu(p, list.menuKey);
            ASSERT_EQ(waitActive(p, list.window)["active"], list.window);
        }
        // The user window gives the salutation box the focus, which takes F4 to open its list.
        if (std::string(list.window) == "User") {
            p.ask("forms");
            ASSERT_TRUE(p.click("User/Telefon", 4, 4));
            p.waitUntil([](const display_test::State& s) { return s["focus"] == "User/Telefon"; });
        }
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, list.window)["modal"], list.window);
        captionsWhole(list.window, list.toggles);
        EXPECT_TRUE(leaveListDialog(p));
        closeWindow(p, list.window);
    }

    fileMenu(p, "u");
    ASSERT_EQ(waitActive(p, "User")["active"], "User");
    p.key({"alt+Up"});
    ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
    captionsWhole("Suche", {"volltext"});
    p.key({"alt+b"});
    ASSERT_EQ(p.waitUntil(noModal)["modal"], "");
}

TEST_F(LooksTest, TwoCopiesAtADeskWithAWindowManagerLeaveTheActiveTitleToIt) {
    using display_test::Desk;
    if (auto missing = display_test::missingTools(Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    display_test::Program a({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_TRUE(a.ready());
    display_test::Program b({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_TRUE(b.ready());
    for (auto* p : {&a, &b})
        ASSERT_NE(p->ask("names"), "0");
    // The window manager frames each main window: its frame stands above the window. Only a window
    // it manages stays where the program places it: it places a new one by its own rules.
    for (auto* p : {&a, &b}) {
        std::string frame;
        p->waitUntil([&](const display_test::State&) {
            frame = p->ask("wmframe main");
            return frame.rfind("frame=", 0) == 0 && frame.rfind("frame=0 ", 0) != 0;
        });
        ASSERT_EQ(frame.rfind("frame=", 0), 0u) << frame;
        EXPECT_GT(std::atoi(frame.c_str() + 6), 0) << "no window manager's frame: " << frame;
    }
    ASSERT_EQ(a.ask("place 20 100 560 700"), "placed");
    ASSERT_EQ(b.ask("place 660 100 560 700"), "placed");
    // The window manager moves a window some time after the program asks: until X shows both where
    // their models stand, a click meant for one can land on the other.
    for (auto* p : {&a, &b})
        ASSERT_EQ(p->waitScreenMatches(), "same") << p->probeDirectory();
    // A click into one copy makes it the active one for the window manager, and only it.
    auto clickInto = [](display_test::Program& p) {
        display_test::ScreenRect main = p.where("main");
        p.clickAt(main.x + main.width / 2, main.y + main.height / 2);
    };
    auto active = [](display_test::Program& p) {
        std::string frame = p.ask("wmframe main");
        return frame.substr(frame.find(' ') + 1);
    };
    for (auto order : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        display_test::Program* first = order.first;
        display_test::Program* second = order.second;
        clickInto(*first);
        first->waitUntil([&](const display_test::State&) { return active(*first) == "active=1"; });
        EXPECT_EQ(active(*first), "active=1");
        // The other copy hears of it through its own connection, a moment later.
        second->waitUntil([&](const display_test::State&) { return active(*second) == "active=0"; });
        EXPECT_EQ(active(*second), "active=0");
    }
    // Neither copy draws a title bar of its own, lit or not (the title's dark blue or dark grey),
    // and each shows what its model renders inside its frame.
    for (auto* p : {&a, &b}) {
        EXPECT_EQ(p->ask("pixels 9 main"), "0") << "a title bar drawn lit by the program itself";
        EXPECT_EQ(p->waitScreenMatches(), "same") << p->probeDirectory();
    }
}

}  // namespace
