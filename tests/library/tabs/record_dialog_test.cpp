// One record dialog with a tab control of three pages on real tables, used as a person would through
// the input layer: riders chosen by mouse, by the page keys and by hot keys, pages built when first
// shown, Tab along a page and on to the dialog, a placeholder page made real on its first display
// whose controls scroll into view, and edits on two pages undone and then saved in one write that an
// independent reader finds on disk.

#include "library/controls/vkScrollBar.h"
#include "library/tabs/object_lists.h"
#include "tests/library/tabs/tab_record_fixture.h"

namespace {

using host::Value;

constexpr int kTab = 9, kShiftTab = 0x20009;
constexpr int kCtrlLeft = 589861, kCtrlRight = 589863, kCtrlTab = 589833;

int alt(char letter) {
    return 327680 + letter;
}

class RecordDialogTest : public TabRecordTest {
protected:
    // Page 1 "Name": NAME and VORNAME of KUNDE (area 1). Page 2 "Notiz": a placeholder bound to NOTIZ
    // (area 2) whose real page is taller than the page area, TEXT at its top and INFO at its bottom.
    // Page 3 "Ort": ORT of KUNDE. After the tab control the dialog has an entry of its own.
    std::shared_ptr<vkSLE> name, firstName, town, text, info, after;
    std::shared_ptr<vkTabPage> placeholder, real;
    int inits = 0;

    std::shared_ptr<vkSLE> entry(const std::shared_ptr<vkTabPage>& page, double x, double y,
                                 const char* field, int area) {
        host::Value parent(std::static_pointer_cast<host::Object>(page->drawingArea()));
        auto e = vkSLE::New(parent, {}, Value::array({x, y}), Value::array({120, 20}));
        e->dataLink(host::db::fieldBlock(field, area));
        e->Create();
        return e;
    }

    void openDialog() {
        makeTable("NOTIZ", 2, {{"TEXT", 'C', 10, 0}, {"INFO", 'C', 10, 0}}, {{"eins", ""}, {"zwei", ""}});
        makeTable("KUNDE", 1, {{"NAME", 'C', 10, 0}, {"VORNAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}},
                  {{"Alpha", "Anna", "Ahrensburg"}, {"Beta", "Bert", "Bremen"}});
        dialog = host::make<vkDialog>();
        dialog->EnableAutoScroll(false);
        dialog->Create(Value(), Value(), Value::array({10, 10}), Value::array({400, 320}));
        Value holder(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
        tabs = host::make<vkTabControl>(holder, Value(), Value::array({10, 40}), Value::array({380, 260}));

        auto first =
            host::make<vkTabPage>(Value(tabs), Value(), Value::array({0, 0}), Value::array({300, 200}));
        first->SetCaption(Value("&Name"));
        first->PageID(Value(10));
        first->ConnectDB(Value(1));

        placeholder = CREATEDYNAMICPAGE(Value(tabs));
        placeholder->SetCaption(Value("No&tiz"));
        placeholder->PageID(Value(20));
        placeholder->ConnectDB(Value(2));
        placeholder->PageInitBlock(Value(host::Block([this](const host::Args&) {
            ++inits;
            real =
                host::make<vkTabPage>(Value(tabs), Value(), Value::array({0, 0}), Value::array({380, 420}));
            text = entry(real, 20, 380, "TEXT", 2);
            info = entry(real, 20, 10, "INFO", 2);
            return Value(real);
        })));

        auto third =
            host::make<vkTabPage>(Value(tabs), Value(), Value::array({0, 0}), Value::array({300, 200}));
        third->SetCaption(Value("&Ort"));
        third->PageID(Value(30));
        third->ConnectDB(Value(1));

        for (const auto& page : {first, placeholder, third}) {
            tabs->AddPage(Value(page));
            pages.push_back(page);
        }
        tabs->Create();
        name = entry(first, 80, 150, "NAME", 1);
        firstName = entry(first, 80, 120, "VORNAME", 1);
        town = entry(third, 80, 150, "ORT", 1);
        after = vkSLE::New(holder, {}, Value::array({10, 10}), Value::array({100, 20}));
        after->Create();
        dialog->Show();
        host::test::settle();
    }

    static void press(int key) {
        host::input::key(key);
        host::test::settle();
    }
    static void type(const std::string& s) {
        press(kHome);
        for (char c : s)
            press(static_cast<unsigned char>(c));
    }
    static host::ObjectRef focus() { return host::SetAppFocus(); }
    static std::string textOf(const std::shared_ptr<vkSLE>& e) { return trimmed(e->text()); }

    // The page in the control's list at place i (the real page once it replaced the placeholder).
    std::shared_ptr<vkTabPage> pageAt(int i) const {
        return entryAt(tabs->TabPages(), i + 1).objectAs<vkTabPage>();
    }
    // Which place of the list shows: -1 for none, -2 when more than one page shows.
    int shownPlace() const {
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (auto p = pageAt(i); p && p->isVisible())
                shown = shown == -1 ? i : -2;
        return shown;
    }
    void clickRider(int i) {
        auto rider = tabs->GetPageRider(Value(pageAt(i))).objectAs<vkTabRider>();
        host::input::click(rider, {rider->currentSize().width / 2, rider->currentSize().height / 2});
        host::test::settle();
    }
    // Where a control of the real page stands in the page, y measured from the page's bottom edge.
    double yInPage(const std::shared_ptr<vkSLE>& e) const {
        return real->drawingArea()->currentPos().y + e->currentPos().y;
    }
};

TEST_F(RecordDialogTest, RidersSwitchByMouseByPageKeysAndByHotKeysAndPagesAreBuiltWhenFirstShown) {
    openDialog();
    ASSERT_EQ(shownPlace(), 0);
    EXPECT_EQ(focus(), host::ObjectRef(name));
    EXPECT_EQ(textOf(name), "Alpha");
    EXPECT_TRUE(pageAt(0)->IsBuild());
    EXPECT_FALSE(pageAt(2)->IsBuild()) << "a page not shown yet is not built";
    EXPECT_EQ(textOf(town), "") << "nor has it read its record";
    EXPECT_EQ(inits, 0) << "nor is a placeholder made real";

    struct Step {
        const char* how;
        std::function<void()> act;
        int place;
        std::function<std::shared_ptr<vkSLE>()> focused;
    } steps[] = {
        {"a click on the third rider", [&] { clickRider(2); }, 2, [&] { return town; }},
        {"Ctrl+Left typed in the entry", [] { press(kCtrlLeft); }, 1, [&] { return text; }},
        {"Ctrl+Tab", [] { press(kCtrlTab); }, 2, [&] { return town; }},
        {"the hot key Alt+N", [] { press(alt('N')); }, 0, [&] { return name; }},
        {"Ctrl+Right", [] { press(kCtrlRight); }, 1, [&] { return text; }},
        {"the hot key Alt+O", [] { press(alt('O')); }, 2, [&] { return town; }},
        {"Ctrl+Right past the last rider", [] { press(kCtrlRight); }, 0, [&] { return name; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        step.act();
        EXPECT_EQ(shownPlace(), step.place);
        EXPECT_EQ(tabs->GetActivePage().object(), host::ObjectRef(pageAt(step.place)));
        EXPECT_EQ(focus(), host::ObjectRef(step.focused()));
    }
    EXPECT_TRUE(pageAt(2)->IsBuild());
    EXPECT_EQ(textOf(town), "Ahrensburg") << "the first display read the record";
    EXPECT_EQ(inits, 1) << "the placeholder was made real once";
    EXPECT_EQ(textOf(text), "eins");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RecordDialogTest, TabWalksThePageAndGoesOnToTheDialogsNextControlAndBack) {
    openDialog();
    ASSERT_EQ(focus(), host::ObjectRef(name));
    press(kTab);
    EXPECT_EQ(focus(), host::ObjectRef(firstName));
    press(kTab);
    EXPECT_EQ(focus(), host::ObjectRef(after)) << "past the page's last control, the dialog's next one";
    EXPECT_EQ(shownPlace(), 0);
    press(kShiftTab);
    EXPECT_EQ(focus(), host::ObjectRef(firstName)) << "back into the page shown, at its last control";
    press(kShiftTab);
    EXPECT_EQ(focus(), host::ObjectRef(name));
}

// The placeholder's real page stands on the same open table, scrolls a control that Tab reaches into
// view, and its edit is undone and then saved together with one on the first page.
TEST_F(RecordDialogTest, ARealPageReplacesItsPlaceholderScrollsAndItsEditsAreSavedWithAnotherPages) {
    openDialog();
    clickRider(1);
    ASSERT_EQ(inits, 1);
    ASSERT_EQ(pageAt(1), real);
    EXPECT_NE(placeholder->status(), 1) << "the placeholder is gone";
    EXPECT_EQ(real->DbSelect(), 2) << "bound to the placeholder's table";
    EXPECT_TRUE(host::db::used(2));
    EXPECT_EQ(textOf(text), "eins");
    EXPECT_EQ(focus(), host::ObjectRef(text));

    ASSERT_TRUE(real->IsScrollMode()) << "the real page is taller than the page area";
    EXPECT_LT(yInPage(info), 0) << "the bottom entry starts out of view";
    press(kTab);
    ASSERT_EQ(focus(), host::ObjectRef(info));
    EXPECT_EQ(yInPage(info), 25) << "brought into view 25 pixels above the page's bottom edge";
    auto bar = real->VerticalScrollBar();
    EXPECT_EQ(bar->getData(), bar->range()[1] + real->drawingArea()->currentPos().y - 15)
        << "the slider shows where the content stands";

    type("neu");
    clickRider(0);
    type("Zeta ");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    tabs->UndoAll();
    host::test::settle();
    EXPECT_EQ(textOf(name), "Alpha");
    EXPECT_EQ(textOf(info), "");
    EXPECT_EQ(dialog->GetChangeState(), 0);

    type("Zeta ");
    clickRider(1);
    info->SetFocus();
    host::test::settle();
    type("neu");
    ASSERT_TRUE(tabs->WriteData());
    EXPECT_EQ(onDisk("KUNDE"), "Zeta|Anna|Ahrensburg\nBeta|Bert|Bremen\n");
    EXPECT_EQ(onDisk("NOTIZ"), "eins|neu\nzwei|\n");
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_TRUE(host::db::area(1).lockedRecords().empty() && host::db::area(2).lockedRecords().empty());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
