// The real program at the X server ended by the system (SIGTERM at a shutdown, SIGHUP when the
// session goes) while a record window holds an unsaved edit: it ends as "Ende" does without
// questions, the edit unsaved, every table closed cleanly, no log left beside a table.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/db/db_test_support.h"
#include "tests/program/shell/clerk_day_fixture.h"

namespace {

class EndOnSignalTest : public ClerkDayTest {
protected:
    // The logs that hold changes (a log the last close keeps for the next session holds none).
    std::vector<std::string> logsBesideTables() const {
        std::vector<std::string> logs;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/data")) {
            const std::string file = e.path().string();
            if (file.ends_with("-log") && !host::db::test::keptLog(file))
                logs.push_back(e.path().filename().string());
        }
        return logs;
    }
};

TEST_F(EndOnSignalTest, TermAndHangUpEndItWithTheEditUnsavedAndEveryTableClosed) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", "ALPHA", {}, "Lieferanten [neu geändert]"),
                  "ALPHA");
        EXPECT_EQ(typeInto(p, "Lieferanten [neu geändert]", "Name1", "Alpha GmbH"), "Alpha GmbH");
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        ASSERT_EQ(confirmUntilExit(p), 0);
    }
    ASSERT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1"), "ALPHA|Alpha GmbH\n");

    struct Case {
        int signal;
        const char* field;  // saved before the signal
        const char* value;
        const char* stored;  // LIEFNAME NAME1 NAME2 ORT afterwards
    };
    for (const Case& c : {Case{SIGTERM, "Name2", "Werk Süd", "ALPHA|Alpha GmbH|Werk Süd|\n"},
                          Case{SIGHUP, "Ort", "Köln", "ALPHA|Alpha GmbH|Werk Süd|Köln\n"}}) {
        SCOPED_TRACE(c.signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.ask("forms");
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
        // A saved change, which the engine logs until the table is closed,
        EXPECT_EQ(typeInto(p, "Lieferanten", c.field, c.value, {}, "Lieferanten [geändert]"), c.value);
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        ASSERT_FALSE(logsBesideTables().empty());
        // and an edit not saved.
        p.ask("forms");
        ASSERT_TRUE(p.click("Lieferanten/Name1", 4, 4));
        p.key({"End"});
        p.type(" AG");
        EXPECT_EQ(p.askUntil("text Lieferanten [geändert]/Name1", "Alpha GmbH AG"), "Alpha GmbH AG");

        ASSERT_EQ(::kill(p.pid(), c.signal), 0);
        EXPECT_EQ(p.waitExit(), 0);
        EXPECT_EQ(logsBesideTables(), std::vector<std::string>{});
        EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1 NAME2 ORT"), c.stored);
    }

    // The next start opens every table as it was left, without a word about any of them.
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    EXPECT_EQ(p.state()["modal"], "");
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Lieferanten/Name1", "Alpha GmbH"), "Alpha GmbH");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
}

}  // namespace
