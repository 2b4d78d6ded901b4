// Placeholder pages: the real page built by the init callable when the rider first shows it, what it
// takes over from the placeholder, and results that are refused.

#include <gtest/gtest.h>

#include <filesystem>

#include "library/tabs/object_lists.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "tests/library/tabs/tab_fixture.h"
#include "tests/platform/sys/scratch_dir.h"

namespace {

using host::Value;

class DynamicPageTest : public TabTest {
protected:
    // Counts runs of the init callable; `real` and `realEntry` stay null until its first run, so a
    // test must bring up the page before it uses them.
    int inits = 0;
    std::shared_ptr<vkTabPage> placeholder, real;
    std::shared_ptr<TestEntry> realEntry;

    // A control with an ordinary first page and a placeholder second page whose init callable builds
    // a page with one entry; `make` adjusts the real page before it is handed back.
    void makeTabsWithPlaceholder(const std::function<void(vkTabPage&)>& make = {}) {
        makeTabs({"&Adresse"});
        place<TestEntry>(pages[0]->drawingArea(), 10, 150, 100, 20);
        placeholder = CREATEDYNAMICPAGE(Value(tabs));
        placeholder->SetCaption(Value("&Preise"));
        placeholder->PageID(Value(20));
        // `make` is captured by value because the callable runs later, on activation or a rider
        // click, when this function and its parameter are gone.
        placeholder->PageInitBlock(Value(host::Block([this, make](const host::Args& a) {
            ++inits;
            EXPECT_TRUE(same(host::arg(a, 0), tabs));
            EXPECT_TRUE(entryAt(tabs->TabPages(), 2).isNil()) << "the placeholder's slot is empty meanwhile";
            real =
                host::make<vkTabPage>(Value(tabs), Value(), Value::array({0, 0}), Value::array({300, 200}));
            realEntry = place<TestEntry>(real->drawingArea(), 10, 150, 100, 20);
            if (make)
                make(*real);
            return Value(real);
        })));
        tabs->AddPage(Value(placeholder));
        pages.push_back(placeholder);
    }
};

TEST_F(DynamicPageTest, TheRealPageTakesThePlaceholdersPlaceOnItsFirstDisplayOnly) {
    makeTabsWithPlaceholder();
    showTabs();
    EXPECT_EQ(inits, 0) << "nothing is built before the rider shows the page";
    // Fetched before the click so that the checks below can tell that the same rider object was
    // handed on and no new one made.
    auto riderOfPlaceholder = rider(1);
    clickRider(1);
    ASSERT_EQ(inits, 1);
    // entryAt counts from 1 while pages and rider count from 0, so slot 2 here is the page of
    // rider 1.
    EXPECT_TRUE(same(entryAt(tabs->TabPages(), 2), real));
    EXPECT_EQ(riderOfPlaceholder->TabPage(), real);
    EXPECT_TRUE(same(real->PageRider(), riderOfPlaceholder));
    EXPECT_NE(placeholder->status(), 1) << "the placeholder is destroyed";
    EXPECT_TRUE(real->IsBuild() && real->isVisible());
    EXPECT_EQ(focus(), realEntry);
    EXPECT_EQ(real->GetCaption(), "&Preise");
    // No caption or hot key was set on the real page, so both come from the placeholder; the
    // letter marked in "&Preise" gives 327680 + 80 = 327760.
    EXPECT_EQ(real->Hotkey(), 327680 + 'P');
    EXPECT_EQ(real->PageID(), Value(20));
    pages[1] = real;
    clickRider(0);
    clickRider(1);
    EXPECT_EQ(inits, 1) << "the second switch runs no callable";
    EXPECT_EQ(focus(), realEntry);
}

TEST_F(DynamicPageTest, APlaceholderActivatedAtCreationIsReplacedBeforeTheFirstDisplay) {
    makeTabsWithPlaceholder();
    // Names the page by its PageID, 20, not by its position, 2. The count is checked after
    // showTabs, so either of the two calls may run the callable.
    tabs->Activate(Value(20));
    showTabs();
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(same(tabs->ActivePage(), real));
    EXPECT_TRUE(real->isVisible());
    EXPECT_EQ(focus(), realEntry);
}

TEST_F(DynamicPageTest, ThePlaceholdersSettingsWinAndTheConfigCallableHasTheLastWord) {
    makeTabsWithPlaceholder([](vkTabPage& page) {
        page.SetCaption(Value("&Kosten"));
        page.PageID(Value(99));
        page.SetBitmap(Value(7));
    });
    // The nested array tells a deep copy from a shallow one: with a shallow copy the inner array
    // would be shared, and the 5 written below would appear in the placeholder too.
    placeholder->Cargo = Value::array({1, Value::array({2})});
    placeholder->SetBitmap(Value(3));
    Value seenId;
    placeholder->PageConfigBlock(Value(host::Block([&](const host::Args& a) {
        auto page = host::arg(a, 1).objectAs<vkTabPage>();
        // Read inside the callable, because the order matters: the page's own 99 must already have
        // become 20 when configuration starts.
        seenId = page->PageID();
        page->Hotkey(Value(327680 + 'Z'));
        return Value();
    })));
    showTabs();
    clickRider(1);
    EXPECT_EQ(real->GetCaption(), "&Kosten") << "a caption of its own stays";
    EXPECT_EQ(real->SetBitmap(), 7) << "a bitmap of its own stays";
    EXPECT_EQ(seenId, Value(20)) << "the placeholder's PageID replaced the page's own before configuration";
    EXPECT_EQ(real->Hotkey(), 327680 + 'Z') << "what the config callable sets stays";
    ASSERT_TRUE(real->Cargo.isArray());
    (*(*real->Cargo.array())[1].array())[0] = Value(5);
    EXPECT_EQ((*(*placeholder->Cargo.array())[1].array())[0], Value(2)) << "an independent copy";
}

TEST_F(DynamicPageTest, AnInitResultThatIsNoNewPageIsRefused) {
    struct Case {
        const char* name;
        std::function<Value()> result;
    };
    // Each result is a callable and not a ready value, since placeholder and pages[0] are created
    // anew in every round of the loop, after this table is built.
    const Case cases[] = {
        {"nothing", [] { return Value(); }},
        {"a number", [] { return Value(5); }},
        {"the placeholder itself", [this] { return Value(placeholder); }},
        {"a page of the control", [this] { return Value(pages[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeTabs({"&Adresse"});
        placeholder = CREATEDYNAMICPAGE(Value(tabs));
        placeholder->SetCaption(Value("&Preise"));
        placeholder->PageInitBlock(Value(host::Block([&](const host::Args&) { return c.result(); })));
        tabs->AddPage(Value(placeholder));
        pages.push_back(placeholder);
        showTabs();
        clickRider(1);
        EXPECT_TRUE(same(entryAt(tabs->TabPages(), 2), placeholder)) << "the placeholder keeps its place";
        EXPECT_TRUE(same(tabs->ActivePage(), placeholder));
        EXPECT_TRUE(placeholder->isVisible()) << "shown as the empty page it is";
        EXPECT_EQ(lengthOf(tabs->TabPages()), 2);
        tabs->Destroy();
        // Starts the next round with an empty list, so pages[0] in the last case is a page of that
        // round's control.
        pages.clear();
    }
}

// The placeholder bound to a table that it would close when destroyed: the real page takes the
// table over and it stays open.
class DynamicPageTableTest : public DynamicPageTest {
protected:
    testing_files::ScratchDir dir{"tabtable"};
    void SetUp() override {
        // The table is created and opened by bare name, so the default path has to point at the
        // scratch directory first.
        host::settings::setDefaultPath(dir.path());
        ASSERT_TRUE(host::db::createTable("PREISE", {{"ARTIKEL", 'C', 10, 0}}));
        // Selecting area 1 and then opening without a new area puts the table in area 1, the
        // number the test passes to ConnectDB and used.
        host::db::select(1);
        ASSERT_TRUE(host::db::open("PREISE", host::db::OpenOptions().setNewArea(false)));
    }
    void TearDown() override {
        host::db::closeAll();
        host::settings::reset();
    }
};

TEST_F(DynamicPageTableTest, TheRealPageKeepsThePlaceholdersTableOpen) {
    makeTabsWithPlaceholder();
    ASSERT_EQ(placeholder->ConnectDB(Value(1)), 1);
    placeholder->DbAutoClose(Value(true));
    showTabs();
    clickRider(1);
    ASSERT_EQ(inits, 1);
    EXPECT_TRUE(host::db::used(1)) << "destroying the placeholder closed the real page's table";
    EXPECT_EQ(real->DbSelect(), 1);
    EXPECT_TRUE(real->DbAutoClose()) << "closing it is the real page's duty now";
    // The other half of the handover: a table merely left open would pass the check of the area
    // above, but it is closed here only if the real page took over that duty.
    real->Destroy();
    EXPECT_FALSE(host::db::used(1));
}

}  // namespace
