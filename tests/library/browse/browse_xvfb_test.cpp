// The data browse and the tree view at a real X server: a person's keys (page down, the typed
// search with an umlaut, the tree's arrows) and clicks go through the server, and what X shows is
// compared with the window model's own render at each step. The test executable starts itself
// again as the program under test.

#include <gtest/gtest.h>

#include <filesystem>

#include "library/browse/vkBrowse.h"
#include "library/browse/vkSearchWin.h"
#include "library/browse/vkTreeview.h"
#include "library/dialogs/vkDialog.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "platform/qt/display.h"
#include "platform/threads/host_lock.h"
#include "tests/display/driver/display_session.h"
#include "tests/display/probe/display_probe.h"
#include "tests/platform/sys/scratch_dir.h"

namespace {

constexpr const char* kChildVariable = "VOROVOZ_BROWSE_CHILD";

// The program under test: a modal form "Namen" with a browse over NAMEN.DBF (ordered by NAME) and
// a tree view. Probe commands: "row" (the browse's cursor row and search text), "item" (the tree's
// selected item), "end" (ends the form).
TEST(BrowseUnderXChild, ChildRun) {
    const char* dir = std::getenv(kChildVariable);
    if (!dir)
        GTEST_SKIP() << "started by BrowseUnderX.PagesSearchesAndWalksTheTree";
    host::HostLockGuard lock;
    host::settings::setDefaultPath(dir);
    host::settings::setDeleted(true);
    ASSERT_TRUE(host::db::createTable("NAMEN", {{"NAME", 'C', 20, 0}}));
    ASSERT_TRUE(host::db::open("NAMEN"));
    host::db::WorkArea& area = host::db::area();
    std::vector<std::string> names = {"Adler",  "Bäcker",  "Becker", "Möbius",   "Moser",
                                      "Müller", "Mueller", "Straße", "Strasser", "Zander"};
    for (int i = 1; i <= 40; ++i)
        names.push_back("Kunde " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    for (const std::string& n : names) {
        area.appendBlank();
        area.fieldPut("NAME", host::Value(host::cp850::fromUtf8(n)));
    }
    area.commit();
    area.unlockAll();
    ASSERT_TRUE(area.createIndex("NAMEN1", "", "NAME"));
    area.goTop();

    host::qt::startDisplay();
    ASSERT_TRUE(display_probe::start());
    auto form = host::make<vkDialog>(host::Value(), host::Value(), host::Value::array({100, 200}),
                                     host::Value::array({560, 360}));
    form->title("Namen");
    form->SetModal();
    form->Create();
    host::Value drawing(std::static_pointer_cast<host::Object>(form->drawingArea()));
    auto browse =
        vkBrowse::New(drawing, host::Value(), host::Value::array({10, 10}), host::Value::array({320, 300}));
    browse->EnableSearch(true);
    browse->ConnectDB(host::db::selected());
    browse->AddColumnDB();
    browse->Create();
    browse->Show();
    auto tree = host::make<vkTreeview>();
    tree->Init(drawing, host::Value(), host::Value::array({350, 10}), host::Value::array({180, 300}));
    tree->Create();
    auto groups = tree->rootItem()->addItem("Gruppen");
    groups->addItem("Elektro");
    groups->addItem("Federn");
    tree->rootItem()->addItem("Lieferanten")->addItem("Müller KG"_cp);
    tree->Show();
    display_probe::name(browse, "browse");
    display_probe::name(tree, "tree");
    display_probe::addCommand("row", [browse](const std::string&) {
        return host::cp850::toUtf8(host::text::trimRight(browse->cell(browse->cursorRow(), 1).text())) + "|" +
               host::cp850::toUtf8(browse->SeekExp());
    });
    display_probe::addCommand("item", [tree](const std::string&) {
        auto item = tree->selectedItem();
        return item ? host::cp850::toUtf8(item->caption()) : std::string("-");
    });
    display_probe::addCommand("end", [form](const std::string&) {
        form->EndDialog();
        return std::string("ok");
    });
    form->ShowModal();
    host::qt::stopDisplay();
    host::db::closeAll();
}

TEST(BrowseUnderX, PagesSearchesAndWalksTheTree) {
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child run";
    if (auto missing = display_test::missingTools(); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    testing_files::ScratchDir dir("browse-xvfb");
    ASSERT_FALSE(dir.path().empty());
    auto started = display_test::startSelf("BrowseUnderXChild.ChildRun",
                                           {std::string(kChildVariable) + "=" + dir.path()});
    display_test::Program& program = *started;
    ASSERT_TRUE(program.ready());
    ASSERT_EQ(program.waitUntil([](const display_test::State& s) { return s["modal"] == "Namen"; })["modal"],
              "Namen");
    ASSERT_TRUE(program.click("browse", 40, 40));  // the second row: the click gives the focus too
    EXPECT_EQ(
        program.waitUntil([](const display_test::State& s) { return s["focus"] == "Namen/browse"; })["focus"],
        "Namen/browse");
    EXPECT_EQ(program.ask("row"), "Bäcker|");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    program.key({"Next"});
    // The key reaches the program through the X server, after a command sent at once: ask until the
    // cursor has moved, within the driver's usual bound.
    EXPECT_NE(program.askUntil("row", [](const std::string& row) { return row != "Bäcker|"; }), "Bäcker|");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    program.type("Mü");
    // The keys reach the program through the X server, after a command sent at once.
    EXPECT_EQ(program.askUntil("row", "Müller|Mü"), "Müller|Mü");
    program.type("x");  // nothing begins with Müx: dropped
    EXPECT_EQ(program.ask("row"), "Müller|Mü");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    ASSERT_TRUE(program.click("tree", 60, 8));  // Gruppen
    EXPECT_EQ(program.askUntil("item", "Gruppen"), "Gruppen");
    program.key({"Right", "Right", "Down"});
    EXPECT_EQ(program.askUntil("item", "Federn"), "Federn");
    EXPECT_EQ(program.waitScreenMatches(), "same") << program.probeDirectory();
    EXPECT_EQ(program.ask("end"), "ok");
    EXPECT_EQ(program.waitExit(), 0);
}

}  // namespace
