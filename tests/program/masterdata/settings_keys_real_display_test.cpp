// The hot keys of "Systemeinstellungen" typed at a real X server: Alt+B is the key of "Abbrechen",
// wherever the focus stands, with nothing changed or after a change; the dialog ends unsaved and
// the settings file stays as it was. The label "Bemerkung:" shows no letter of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/program/shell/clerk_day_fixture.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsKeysTest : public ClerkDayTest {};

TEST_F(SettingsKeysTest, AltBCancelsTheDialogWhereverTheFocusStands) {
    const std::string settings = "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\n[TEXT]\r\nBEM=Einkauf\r\n";
    struct Case {
        const char* what;
        // Where the focus goes, and what the user does there, before Alt+B.
        const char* control;
        std::function<void(display_test::Program&)> there;
        const char* title;  // the dialog's title then
    } cases[] = {
        {"as the dialog opens", "ton", [](display_test::Program&) {}, "Systemeinstellungen"},
        {"in the remark, typed into", "SLEBem",
         [](display_test::Program& p) {
             clickInto(p, "Systemeinstellungen/SLEBem");
             p.type("Rückruf ");
         },
         "Systemeinstellungen [geändert]"},
        {"on a switch, changed", "maxstart",
         [](display_test::Program& p) {
             p.keyMovingFocus({"Tab", "Tab", "Tab"});
             p.key({"space"});
         },
         "Systemeinstellungen [geändert]"},
    };
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary) << settings;
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fileMenu(p, "o");
        ASSERT_EQ(waitModal(p, "Systemeinstellungen")["modal"], "Systemeinstellungen");
        p.ask("forms");
        EXPECT_EQ(p.ask("text Systemeinstellungen/Static4"), "Bemerkung:");
        // The dialog opens with the focus on its first switch.
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) {
                      return s["focus"] == "Systemeinstellungen/ton";
                  })["focus"],
                  "Systemeinstellungen/ton");
        c.there(p);
        ASSERT_EQ(waitModal(p, c.title)["modal"], c.title);
        ASSERT_EQ(p.state()["focus"], std::string(c.title) + "/" + c.control);
        p.key({"alt+b"});
        display_test::State s = p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        EXPECT_EQ(s["modal"], "") << "focus " << s["focus"];
        EXPECT_EQ(fileText(dir + "/VOROVOZ.INI"), settings);
    }
    EXPECT_EQ(endFromTheMenu(p), 0);
}

}  // namespace
