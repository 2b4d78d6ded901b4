// The main window the start-up builds: geometry, title, splash picture, status items, menu and tool
// bar as tables, and the window maximised by the settings.

#include "app_fixture.h"
#include "library/bars/vkMenu.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "library/bars/vkTimeItem.h"
#include "library/bars/vkToolBar.h"
#include "platform/core/literal.h"
#include "platform/gui/static.h"

namespace {

using Lines = std::vector<std::string>;

// The expected numbers follow from a 1000 by 800 area, the size the maximised window takes in a
// later test. Nine tenths of it are 900 by 720, and halving what is left over gives the position:
// (1000 - 900) / 2 = 50 and (800 - 720) / 2 = 40.
TEST_F(ProgramTest, TheMainWindowIsCentredAtNineTenthsWithTitleIconAndSplashPicture) {
    auto app = startWindow();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->status(), 1);
    EXPECT_TRUE(app->isVisible());
    EXPECT_EQ(xy(app->currentSize()), std::vector<double>({900, 720}));
    EXPECT_EQ(xy(app->currentPos()), std::vector<double>({50, 40}));
    EXPECT_EQ(app->getFrameState(), host::kFrameNormal);
    EXPECT_EQ(app->shownTitle(), "Quorvant V. 1.1");
    EXPECT_EQ(app->icon(), 1);
    // The picture stands in a raised frame.
    auto frame = std::dynamic_pointer_cast<host::Static>(app->Splash());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    // Asserted, not just expected, because the next line reads the first child and an empty list
    // would have none.
    ASSERT_EQ(frame->childList().size(), 1u);
    auto picture = std::dynamic_pointer_cast<host::Static>(frame->childList()[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->type(), host::kStaticBitmap);
    EXPECT_EQ(picture->caption().number(), 2102);
}

TEST_F(ProgramTest, TheStatusBarHoldsSortCaptionProgressAndClockInThatOrder) {
    auto app = startWindow();
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(app->Statusbar());
    ASSERT_TRUE(bar);
    auto text = std::dynamic_pointer_cast<vkTextItem>(bar->GetItem("TextMsg"));
    auto progress = std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar"));
    ASSERT_TRUE(text);
    ASSERT_TRUE(progress);
    const host::Array& items = bar->Items();
    // The places below are counted from the end, so items put in front of these three do not
    // matter. With fewer than three, the unsigned size() - 3 would wrap round to a huge index,
    // hence the assertion.
    ASSERT_GE(items.size(), 3u);
    // The clock is fetched by its place as the last item, as its SymName is expected to be empty,
    // while the two others are looked up by name.
    auto clock = std::dynamic_pointer_cast<vkTimeItem>(items.back().object());
    ASSERT_TRUE(clock);
    EXPECT_EQ(items[items.size() - 3].object(), text);
    EXPECT_EQ(items[items.size() - 2].object(), progress);

    EXPECT_EQ(text->Width(), 100);
    EXPECT_EQ(text->Style(), 3);
    EXPECT_EQ(text->Color(), 2);
    EXPECT_EQ(text->Tooltip(), "Sortierung");
    // The progress item's getters return a value object that number() unwraps, whereas those of
    // the text item compare directly.
    EXPECT_EQ(progress->Width().number(), 200);
    EXPECT_EQ(progress->Style().number(), 3);
    EXPECT_EQ(progress->Color().number(), 9);
    EXPECT_EQ(progress->Tooltip(), "Fortschrittsleiste");
    EXPECT_EQ(clock->Width(), 60);
    EXPECT_EQ(clock->Style(), 3);
    EXPECT_EQ(clock->SetTextColor(2), 2);
    EXPECT_EQ(clock->TimeFormat(), "hh:mm:ss");
    EXPECT_EQ(clock->SymName(), "");
}

TEST_F(ProgramTest, OnlyTheExactTextOnMaximisesTheMainWindow) {
    struct Case {
        Lines ini;
        int frameState;
    };
    // A key of a similar name (MAXIMAL) has no say in either direction, and lower case "on" does
    // not count, but blanks after ON are ignored. The last case mixes broken lines with the right
    // key lacking its "=": the start must survive it and leave the window normal.
    const Case cases[] = {
        {{}, host::kFrameNormal},
        {{"[OPTIONS]", "MAXIMALSTART=ON", "MAXIMAL=OFF"}, host::kFrameMaximized},
        {{"[OPTIONS]", "MAXIMAL=ON"}, host::kFrameNormal},
        {{"[OPTIONS]", "MAXIMALSTART=on"}, host::kFrameNormal},
        {{"[OPTIONS]", "MAXIMALSTART=ON   "}, host::kFrameMaximized},
        {{"garbage without a section", "[OPTIONS", "=", "[OPTIONS]", "MAXIMALSTART"}, host::kFrameNormal},
    };
    for (const Case& c : cases) {
        // The last settings line names the failing case. The first case has no lines, and back()
        // on an empty vector is undefined, so it gets a name of its own.
        SCOPED_TRACE(c.ini.empty() ? "no file" : c.ini.back());
        writeIni(c.ini);
        auto app = startWindow();
        EXPECT_EQ(app->getFrameState(), c.frameState);
        if (c.frameState == host::kFrameMaximized) {
            EXPECT_EQ(xy(app->currentSize()), std::vector<double>({1000, 800}));
        }
        // Each pass closes its application before the next one writes new settings and starts
        // another.
        app->AppClose();
    }
}

// The menu as built: each prompt's title, then its items as "id caption | status text" and
// separators as "-".
Lines menuLines(vkMenu& menu) {
    Lines out;
    auto bar = menu.GetMenuBar();
    for (const host::Value& row : *menu.GetMenuItems()) {
        // Cells used here: 0 the id, 1 the submenu, 2 the item's position in that submenu, 3 a
        // number that is 0 for a prompt, 5 the status text. The last may be absent, and such a row
        // gives an empty text after the bar.
        const host::Array& r = *row.array();
        auto sub = r[1].objectAs<host::Menu>();
        const host::Menu::Item* item = sub ? sub->item(int(r[2].number())) : nullptr;
        // A row whose submenu or item cannot be found adds no line, so it shows up as a missing
        // entry when the caller compares the whole list.
        if (!item)
            continue;
        if (r[3].number() == 0)
            out.push_back("prompt " + item->caption);
        else if (item->isSeparator())
            out.push_back("-");
        else
            out.push_back(std::to_string(int(r[0].number())) + " " + item->caption + " | " +
                          (r.size() > 5 ? r[5].text() : ""));
    }
    return out;
}

TEST_F(ProgramTest, TheMenuHasEveryItemWithItsStatusTextAndTheWindowListUnderFenster) {
    auto app = startWindow();
    auto menu = std::dynamic_pointer_cast<vkMenu>(app->Menu());
    ASSERT_TRUE(menu);
    Lines expected = {
        "1001 ~Userverwaltung | User bearbeiten"_cp,
        "1002 ~Lieferanten | Lieferanten bearbeiten"_cp,
        "1003 Lieferanten~gruppen | Lieferantengruppen bearbeiten"_cp,
        "1004 ~Vorovozn | Vorovozn bearbeiten"_cp,
        "1005 Ange~bote | Angebote bearbeiten"_cp,
        "-"_cp,
        "1009 ~Optionen | Systemeinstellungen ändern"_cp,
        "-"_cp,
        "1010 ~Ende | Applikation beenden"_cp,
        "2001 Über~lappend | Alle Fenster anordnen"_cp,
        "2002 ~Symbole anorden | Alle Fenster minimieren"_cp,
        "2003 ~Normal anzeigen | Alle Fenster normal anzeigen"_cp,
        "2004 ~Horizontal übereinander | Alle Fenster horizontal anordnen"_cp,
        "2005 ~Vertikal nebeneinander | Alle Fenster vertikal anordnen"_cp,
        "-"_cp,
        "2006 ~Fenster schließen | Aktuelles Fenster schließen"_cp,
        "2007 ~Alle schließen | Alle Fenster schließen"_cp,
        "3001 ~Produktinformation | Information über diese Applikation"_cp,
        "-"_cp,
        "3002 ~Info | Allgemeine Information"_cp,
    };
    Lines items;
    // Prompt rows are left out here because the titles are checked on the menu bar itself further
    // down. Searching backwards from position 0 can only match at the start, so this is a test for
    // the prefix.
    for (const std::string& line : menuLines(*menu))
        if (line.rfind("prompt ", 0) != 0)
            items.push_back(line);
    EXPECT_EQ(items, expected);
    auto bar = menu->GetMenuBar();
    // Positions in a menu count from 1, so the three prompts are items 1 to 3 and the last item of
    // a menu is item(numItems()).
    ASSERT_EQ(bar->numItems(), 3);
    Lines prompts;
    for (int i = 1; i <= 3; ++i)
        prompts.push_back(bar->item(i)->subMenu ? bar->item(i)->subMenu->title() : "?");
    EXPECT_EQ(prompts, Lines({"~Datei", "~Fenster", "~Hilfe"}));

    // A child window is listed below the items of "~Fenster", after a separator. (The list is the
    // process's one window-list menu, which an earlier application of the same test process may
    // have filled too: only its end is looked at.)
    auto sub = bar->item(2)->subMenu;
    auto child = AppTest::child();
    drain();
    int n = sub->numItems();
    // "~Fenster" has eight entries of its own, seven commands and one separator; the separator
    // before the window list and one child make ten.
    ASSERT_GE(n, 10);
    EXPECT_TRUE(sub->item(n - 1)->isSeparator());
    // Only the start of the caption is compared: the number 1 with its shortcut mark.
    EXPECT_EQ(sub->item(n)->caption.substr(0, 2), "~1");
}

TEST_F(ProgramTest, TheToolBarRepeatsTheMenuWithBitmapsAndTooltips) {
    auto app = startWindow();
    auto bar = std::dynamic_pointer_cast<vkToolBar>(app->Toolbar());
    ASSERT_TRUE(bar);
    struct Row {
        int id, bitmap;
        const char* tooltip;
        bool ownAction;
    };
    // Tooltips equal the status texts the menu test expects for the same ids, for example 1010
    // with "Applikation beenden". The ids 4001 to 4003 are not in that menu list, and they alone
    // are expected to carry a code block as their action.
    const Row rows[] = {
        {1010, 2029, "Applikation beenden", false},
        {1001, 2103, "User bearbeiten", false},
        {1002, 2104, "Lieferanten bearbeiten", false},
        {1003, 2105, "Lieferantengruppen bearbeiten", false},
        {1004, 2106, "Vorovozn bearbeiten", false},
        {1005, 2107, "Angebote bearbeiten", false},
        {2001, 2028, "Alle Fenster anordnen", false},
        {2002, 2027, "Alle Fenster minimieren", false},
        {2003, 2041, "Alle Fenster normal anzeigen", false},
        {2004, 2025, "Alle Fenster horizontal anordnen", false},
        {2005, 2026, "Alle Fenster vertikal anordnen", false},
        {4001, 2112, "Rechner starten", true},
        {4002, 2113, "Explorer starten", true},
        {4003, 2114, "Textverarbeitung starten", true},
        {3002, 2038, "Allgemeine Information", false},
    };
    // Buttons are looked up by id, so neither their order on the bar nor further buttons are
    // checked.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(bar->GetBitmap(r.id), r.bitmap);
        EXPECT_EQ(bar->GetToolTip(r.id), r.tooltip);
        EXPECT_EQ(bar->GetActivate(r.id).isBlock(), r.ownAction);
    }
}

}  // namespace
