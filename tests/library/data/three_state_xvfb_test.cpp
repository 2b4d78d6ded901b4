// A three-state box on a record form at a real X server: the form moves to a record whose number is
// no state of the box, and what X shows is compared with the window model's own render; then a
// person's click and Space through the server give that record a state, which the save stores. The
// test executable starts itself again as the program under test.

#include <gtest/gtest.h>

#include "library/controls/vk3State.h"
#include "library/controls/vkSLE.h"
#include "library/data/vkDataDialog.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/qt/display.h"
#include "platform/threads/host_lock.h"
#include "tests/display/driver/display_session.h"
#include "tests/display/probe/display_probe.h"
#include "tests/platform/sys/scratch_dir.h"

namespace {

constexpr const char* kChildVariable = "VOROVOZ_THREE_STATE_CHILD";

// The number record `recno` of KONTAKT holds, read through a work area of its own.
std::string storedStufe(uint32_t recno) {
    int before = host::db::selected();
    host::db::selectFree();
    if (!host::db::open("KONTAKT", host::db::OpenOptions().setAlias("CHECK")))
        return "not opened";
    host::db::area().goTo(recno);
    long stufe = long(host::db::area().fieldGet("STUFE").number());
    host::db::close();
    host::db::select(before);
    return std::to_string(stufe);
}

// The program under test: a modal record form "Kontakte" over KONTAKT (Alpha 1, Beta 7) with a
// three-state box bound to STUFE. Probe commands: "box" (state shown | value handed back), "next"
// (the form moves on a record), "save", "stored" (STUFE of record 2 in the file), "end".
TEST(ThreeStateUnderXChild, ChildRun) {
    const char* dir = std::getenv(kChildVariable);
    if (!dir)
        GTEST_SKIP() << "started by ThreeStateUnderX.ARecordWithoutAStateShowsUndeterminedAndTakesAClick";
    host::HostLockGuard lock;
    host::settings::setDefaultPath(dir);
    ASSERT_TRUE(host::db::createTable("KONTAKT", {{"NAME", 'C', 10, 0}, {"STUFE", 'N', 2, 0}}));
    host::db::select(1);
    ASSERT_TRUE(host::db::open("KONTAKT", host::db::OpenOptions().setNewArea(false)));
    for (auto [name, stufe] : {std::pair{"Alpha", 1}, std::pair{"Beta", 7}}) {
        ASSERT_TRUE(host::db::area().appendBlank());
        host::db::area().fieldPut("NAME", name);
        host::db::area().fieldPut("STUFE", host::Value(stufe));
    }
    host::db::area().commit();
    host::db::area().unlockAll();
    host::db::area().goTop();

    host::qt::startDisplay();
    ASSERT_TRUE(display_probe::start());
    auto form = host::make<vkDataDialog>(host::Value(), host::Value(), host::Value::array({100, 200}),
                                         host::Value::array({360, 200}));
    ASSERT_EQ(form->ConnectDB(host::Value(1)), 1);
    form->title("Kontakte");
    form->SetModal();
    form->Create();
    host::Value drawing(std::static_pointer_cast<host::Object>(form->drawingArea()));
    auto name = vkSLE::New(drawing, {}, host::Value::array({20, 120}), host::Value::array({150, 20}));
    name->dataLink(host::db::fieldBlock("NAME", 1));
    name->Create();
    auto box = vk3State::New(drawing, {}, host::Value::array({20, 80}), host::Value::array({150, 20}));
    box->setCaption("Dringend");
    box->dataLink(host::db::fieldBlock("STUFE", 1));
    box->Create();
    display_probe::name(box, "box");
    display_probe::addCommand("box", [box](const std::string&) {
        host::Value handed = box->editBuffer();
        return std::to_string(box->state()) + "|" +
               (handed.isNumber() ? std::to_string(long(handed.number())) : std::string("?"));
    });
    display_probe::addCommand(
        "next", [form](const std::string&) { return std::string(form->Skip(1) ? "ok" : "no"); });
    display_probe::addCommand(
        "save", [form](const std::string&) { return std::string(form->writeData() ? "saved" : "refused"); });
    display_probe::addCommand("stored", [](const std::string&) { return storedStufe(2); });
    display_probe::addCommand("end", [form](const std::string&) {
        form->EndDialog();
        return std::string("ok");
    });
    form->ShowModal();
    host::qt::stopDisplay();
    host::db::closeAll();
}

TEST(ThreeStateUnderX, ARecordWithoutAStateShowsUndeterminedAndTakesAClick) {
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child run";
    if (auto missing = display_test::missingTools(); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    testing_files::ScratchDir dir("three-state-xvfb");
    ASSERT_FALSE(dir.path().empty());
    auto started = display_test::startSelf("ThreeStateUnderXChild.ChildRun",
                                           {std::string(kChildVariable) + "=" + dir.path()});
    display_test::Program& program = *started;
    ASSERT_TRUE(program.ready());
    ASSERT_EQ(
        program.waitUntil([](const display_test::State& s) { return s["modal"] == "Kontakte"; })["modal"],
        "Kontakte");
    EXPECT_EQ(program.ask("box"), "1|1");
    EXPECT_EQ(program.ask("next"), "ok");
    // Beta's 7 is no state: undetermined on the screen, not Alpha's tick, and the 7 kept.
    EXPECT_EQ(program.ask("box"), "2|7");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    EXPECT_EQ(program.ask("save"), "saved");
    EXPECT_EQ(program.ask("stored"), "7");
    // A click through the server gives the record a state, and Space the next one.
    ASSERT_TRUE(program.click("box", 7, 10));
    EXPECT_EQ(program.askUntil("box", "0|0"), "0|0");
    program.key({"space"});
    EXPECT_EQ(program.askUntil("box", "1|1"), "1|1");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    EXPECT_EQ(program.ask("save"), "saved");
    EXPECT_EQ(program.ask("stored"), "1");
    EXPECT_EQ(program.ask("end"), "ok");
    EXPECT_EQ(program.waitExit(), 0);
}

}  // namespace
