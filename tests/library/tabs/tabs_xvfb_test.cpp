// A record dialog with a tab control of two rider rows at a real X server: a person's clicks and keys
// go through the server, each step's screen is compared with the window model's own render, the
// riders' places on the screen follow the rows, and the edits typed on two pages are saved in one
// write that an independent reader finds in the file. The test executable starts itself again as
// the program under test.

#include <gtest/gtest.h>

#include <filesystem>

#include "library/controls/vkPushButton.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/vkDialog.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/qt/display.h"
#include "platform/threads/host_lock.h"
#include "tests/display/driver/display_session.h"
#include "tests/display/probe/display_probe.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/sys/scratch_dir.h"

namespace {

using host::Value;

constexpr const char* kChildVariable = "VOROVOZ_TABS_CHILD";

// The program under test: a modal dialog "Kunde" on KUNDE.DBF (NAME, ORT) with a tab control of
// five pages whose riders, 100 pixels each, fill one row of four and a second row of one. Page 1
// holds the entry "name", page 2 "ort", page 5 "lager" (all bound to the first customer), the dialog
// a button "ok" after the control; typing overwrites. Probe commands: "rows" (each rider's row),
// "text <name>" (an entry's text, trimmed), "save" (the tab control's write of all pages), "end".
TEST(TabsUnderXChild, ChildRun) {
    const char* dir = std::getenv(kChildVariable);
    if (!dir)
        GTEST_SKIP() << "started by TabsUnderX.RidersPagesAndOneWriteOfTwoPages";
    host::HostLockGuard lock;
    host::settings::setDefaultPath(dir);
    SETINSERTMODE();
    SETINSERTMODE(false);  // typing overwrites
    ASSERT_TRUE(host::db::createTable("KUNDE", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}));
    ASSERT_TRUE(host::db::open("KUNDE"));
    host::db::WorkArea& table = host::db::area();
    for (auto [name, town] : {std::pair{"Alpha", "Aachen"}, std::pair{"Beta", "Bremen"}}) {
        table.appendBlank();
        table.fieldPut("NAME", Value(name));
        table.fieldPut("ORT", Value(town));
    }
    table.commit();
    table.unlockAll();
    table.goTop();

    host::qt::startDisplay();
    ASSERT_TRUE(display_probe::start());
    auto form = host::make<vkDialog>(Value(), Value(), Value::array({100, 200}), Value::array({440, 330}));
    form->title("Kunde");
    form->SetModal();
    form->EnableAutoScroll(false);
    form->Create();
    Value area(std::static_pointer_cast<host::Object>(form->drawingArea()));
    auto tabs = host::make<vkTabControl>(area, Value(), Value::array({10, 40}), Value::array({410, 250}));
    tabs->RiderHeight(Value(22));
    std::vector<std::shared_ptr<vkTabPage>> pages;
    for (const char* caption : {"&Name", "&Ort", "&Preise", "&Konten", "&Lager"}) {
        auto page =
            host::make<vkTabPage>(Value(tabs), Value(), Value::array({0, 0}), Value::array({380, 200}));
        page->SetCaption(Value(caption));
        page->FixWidth(Value(100));
        page->ConnectDB(Value(host::db::selected()));
        tabs->AddPage(Value(page));
        pages.push_back(page);
    }
    tabs->Create();
    std::map<std::string, std::shared_ptr<vkSLE>> entries;
    for (auto [place, name, field] :
         {std::tuple{0, "name", "NAME"}, {1, "ort", "ORT"}, {4, "lager", "ORT"}}) {
        Value parent(std::static_pointer_cast<host::Object>(pages[place]->drawingArea()));
        auto entry = vkSLE::New(parent, {}, Value::array({20, 150}), Value::array({200, 22}));
        entry->dataLink(host::db::fieldBlock(field, host::db::selected()));
        entry->Create();
        display_probe::name(entry, name);
        entries[name] = entry;
    }
    auto ok = host::make<vkPushButton>(area, Value(), Value::array({10, 8}), Value::array({90, 24}));
    ok->SetCaption(Value("OK"));
    ok->Create();
    display_probe::name(ok, "ok");
    for (std::size_t i = 0; i < pages.size(); ++i)
        display_probe::name(tabs->GetPageRider(Value(pages[i])).objectAs<vkTabRider>(),
                            "rider" + std::to_string(i + 1));
    display_probe::addCommand("rows", [tabs, pages](const std::string&) {
        std::string rows;
        for (const auto& page : pages)
            rows += std::to_string(tabs->GetPageRider(Value(page)).objectAs<vkTabRider>()->RowPos());
        return rows;
    });
    display_probe::addCommand("text", [entries](const std::string& name) {
        auto it = entries.find(name);
        if (it == entries.end())
            return std::string("?");
        std::string text = it->second->text();
        return text.substr(0, text.find_last_not_of(' ') + 1);
    });
    display_probe::addCommand(
        "save", [tabs](const std::string&) { return std::string(tabs->WriteData() ? "saved" : "refused"); });
    // The program moves on to the next customer, as a browse beside the pages would.
    display_probe::addCommand("next", [](const std::string&) {
        host::db::area().goTo(2);
        return std::string("ok");
    });
    display_probe::addCommand("end", [form](const std::string&) {
        form->EndDialog();
        return std::string("ok");
    });
    form->ShowModal();
    host::qt::stopDisplay();
    host::db::closeAll();
}

class TabsUnderX : public testing::Test {
protected:
    std::unique_ptr<display_test::Program> program;

    std::string focusOn(const std::string& name) {
        return program->waitUntil(
            [&](const display_test::State& s) { return s["focus"] == "Kunde/" + name; })["focus"];
    }
    // The file as python3-dbf reads it: the first customer's fields, trimmed, joined by "|".
    static std::string firstCustomer(const std::string& dir) { return customer(dir, 0); }
    // The same of customer n, counted from 0.
    static std::string customer(const std::string& dir, int n) {
        static const char* kDump = R"(
import dbf, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
print("|".join(str(v).rstrip() for v in t[int(sys.argv[2])]))
)";
        std::string file;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().stem() == "KUNDE" &&
                (entry.path().extension() == ".dbf" || entry.path().extension() == ".DBF"))
                file = entry.path().string();
        std::string out = host::db::test::runProgram({"/usr/bin/python3", "-c", kDump, file, std::to_string(n)});
        return out.substr(0, out.find_last_not_of('\n') + 1);
    }
};

TEST_F(TabsUnderX, RidersPagesAndOneWriteOfTwoPages) {
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child run";
    if (auto missing = display_test::missingTools(); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    testing_files::ScratchDir dir("tabs-xvfb");
    ASSERT_FALSE(dir.path().empty());
    program =
        display_test::startSelf("TabsUnderXChild.ChildRun", {std::string(kChildVariable) + "=" + dir.path()});
    ASSERT_TRUE(program->ready());
    ASSERT_EQ(program->waitUntil([](const display_test::State& s) { return s["modal"] == "Kunde"; })["modal"],
              "Kunde");
    ASSERT_EQ(focusOn("name"), "Kunde/name") << "the first page's entry";
    EXPECT_EQ(program->ask("rows"), "11112") << "four riders in the front row, the fifth behind";
    EXPECT_EQ(program->waitScreenMatches(), "same") << program->probeDirectory();

    // A click on the back row's rider brings its row to the page; on the screen the former front
    // row now stands above it, and the active rider stands out by two pixels.
    ASSERT_TRUE(program->click("rider5", 50, 8));
    EXPECT_EQ(focusOn("lager"), "Kunde/lager");
    EXPECT_EQ(program->ask("rows"), "22221");
    display_test::ScreenRect active = program->where("rider5"), back = program->where("rider1");
    ASSERT_TRUE(active.valid() && back.valid());
    EXPECT_EQ(back.y + back.height, active.y + active.height - 22) << "one rider height higher";
    EXPECT_EQ(active.height, back.height + 2);
    EXPECT_EQ(active.x, back.x) << "the rows keep their columns";
    EXPECT_EQ(program->waitScreenMatches(), "same") << program->probeDirectory();

    // Ctrl+Tab goes on past the last rider to the first; its row comes forward again.
    program->key({"ctrl+Tab"});
    EXPECT_EQ(focusOn("name"), "Kunde/name");
    EXPECT_EQ(program->askUntil("rows", "11112"), "11112");
    program->key({"Home"});
    program->type("Zeta");
    EXPECT_EQ(program->askUntil("text name", "Zetaa"), "Zetaa");
    program->key({"alt+o"});
    EXPECT_EQ(focusOn("ort"), "Kunde/ort") << "the hot key of the second page";
    program->key({"Home"});
    program->type("Xanten");
    EXPECT_EQ(program->askUntil("text ort", "Xanten"), "Xanten");
    EXPECT_EQ(program->waitScreenMatches(), "same") << program->probeDirectory();
    EXPECT_EQ(firstCustomer(dir.path()), "Alpha|Aachen") << "nothing is written before the save";

    EXPECT_EQ(program->ask("save"), "saved");
    EXPECT_EQ(firstCustomer(dir.path()), "Zetaa|Xanten") << "both pages in one write";

    // The name is edited; the program moves on to the next customer, whose town the second page
    // shows when it comes to the front. One save puts each edit into the customer it was made on.
    program->key({"alt+n"});
    EXPECT_EQ(focusOn("name"), "Kunde/name");
    program->key({"Home"});
    program->type("Yps");
    EXPECT_EQ(program->askUntil("text name", "Ypsaa"), "Ypsaa");
    EXPECT_EQ(program->ask("next"), "ok");
    ASSERT_TRUE(program->click("rider2", 50, 8));
    EXPECT_EQ(focusOn("ort"), "Kunde/ort");
    EXPECT_EQ(program->askUntil("text ort", "Bremen"), "Bremen");
    program->key({"Home"});
    program->type("Zell");
    EXPECT_EQ(program->askUntil("text ort", "Zellen"), "Zellen");
    EXPECT_EQ(program->ask("save"), "saved");
    EXPECT_EQ(customer(dir.path(), 0), "Ypsaa|Xanten");
    EXPECT_EQ(customer(dir.path(), 1), "Beta|Zellen");
    EXPECT_EQ(program->askUntil("text name", "Ypsaa"), "Ypsaa") << "the first page keeps its customer";
    EXPECT_EQ(program->ask("end"), "ok");
    EXPECT_EQ(program->waitExit(), 0);
}

}  // namespace
