// Keys typed in the same instant as the Return that closes a box go with the box, in the real
// program on a real X server: the window below, or the next box, waits for keys of its own.

#include <gtest/gtest.h>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

class KeysAsBoxesCloseTest : public ClerkDayTest {
protected:
    void SetUp() override {
        ClerkDayTest::SetUp();
        if (IsSkipped())
            return;
        // A record in each table whose list dialog is opened: the list command needs one shown.
        xbase::writeTable(
            dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
            {{"000001", "20261212", "", "", "20270108", "M-4711", "Deckel", "", "", "1000", "", ""}});
        xbase::writeTable(dir + "/data/ANGEBOT.DBF",
                          {"ANFRNR C 6", "MATNR C 10", "BEN C 40", "MENGE_VGL N 10", "LIEFNAME C 10",
                           "DATUM D 8", "PREIS N 9 2", "MENGE N 10", "WKZKOST N 10 2", "WKZFACH N 3",
                           "BEDZAHL C 10", "BEDLIEF C 10", "TERMIN D 8", "BEM C 40"},
                          {{"000001", "M-4711", "Deckel", "1000", "ALPHA", "20261214", "12.5", "5000", "0",
                            "0", "", "", "", ""}});
    }
};

// The list dialog's "Editor" with no editor in the settings tells in a box where the list went.
// Return closes the box, and Alt+B, typed with it and taken in by the program together with it
// (busy for a moment as they come), is dropped with the box: the list dialog stays until Alt+B is
// pressed on it. Alt+B reached the list dialog and left it, unseen by the user.
TEST_F(KeysAsBoxesCloseTest, AKeyTypedWithTheReturnClosingTheEditorBoxIsDroppedWithTheBox) {
    struct Case {
        const char* menuLetter;
        const char* window;  // the list dialog is titled as its record window
    };
    const Case cases[] = {{"v", "Vorovozn"}, {"b", "Angebote"}};
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    for (const Case& c : cases) {
        const std::string list = c.window;
        SCOPED_TRACE(list);
        fileMenu(p, c.menuLetter);
        ASSERT_EQ(waitActive(p, c.window)["active"], c.window);
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, list)["modal"], list);
        p.ask("forms");
        // The button has no hot key: Tab goes round the dialog's few controls to it.
        for (int tabs = 0; tabs < 12 && p.state()["focus"] != list + "/PBEdit"; ++tabs)
            p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], list + "/PBEdit");
        p.key({"Return"});
        ASSERT_EQ(waitModal(p, "Information")["modal"], "Information");
        EXPECT_NE(p.ask("boxtext").find("Kein Editor eingestellt"), std::string::npos);
        p.keyWhileBusy({"Return", "alt+b"});
        display_test::State s = waitModal(p, list);
        EXPECT_EQ(s["modal"], list) << "Alt+B typed with the Return left the list dialog";
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.state()["modal"], list) << "Alt+B typed with the Return left the list dialog";
        // Pressed on the list dialog itself, it leaves it.
        p.key({"alt+b"});
        s = p.waitUntil(
            [&](const display_test::State& s) { return s["modal"].empty() && s["active"] == c.window; });
        EXPECT_EQ(s["modal"], "");
        EXPECT_EQ(s["active"], c.window);
        closeWindow(p, c.window);
    }
}

}  // namespace
