// The bars of a dialog through stand-ins installed as the dialog's bar factories (menu, context menu,
// tool bar, status bar, window-list menu), moving a dialog by Shift-dragging it, and a form of real
// host parts: single-line entries, a check box and the dialog's own host menu bar.

#include <algorithm>

#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/gui/check_box.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu_bar.h"
#include "platform/gui/sle.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

host::Value pair(double a, double b) {
    return host::Value::array({a, b});
}

// A bar or menu window, not created until the dialog creates it; records what it was asked by the
// message names of the operations. A host menu bar is no more than this.
class TestBar : public host::Window {
public:
    std::string kind;
    host::ObjectRef menu;  // the tool bar's menu
    std::vector<std::string> received;
    host::Value title;
    static constexpr double kHeight = 30;

    explicit TestBar(std::string k = "") : kind(std::move(k)) {}
};

// A menu bar or context menu of the library's bars.
class TestMenu : public TestBar, public role::DialogMenu {
public:
    using TestBar::TestBar;
    void createMenu() override {
        received.push_back("CREATE");
        create();
    }
    void menuTitle(const host::Value& cTitle) override {
        received.push_back("TITLE");
        title = cTitle;
    }
};

// A tool or status bar, which the dialog keeps out of its registry.
class TestDialogBar : public TestBar, public role::DialogBar, public Showable {
public:
    using TestBar::TestBar;
    void createBar() override {
        received.push_back("CREATE");
        create();
    }
    double barHeight() const override { return kHeight; }
    // Lowers the position and adds the height in place, and answers the height.
    double growDialog(const host::Value& pos, const host::Value& size) override {
        received.push_back("CALCDLGSIZE");
        (*pos.array())[1] = (*pos.array())[1].number() - kHeight;
        (*size.array())[1] = (*size.array())[1].number() + kHeight;
        return kHeight;
    }
    void Show() override {
        received.push_back("SHOW");
        show();
    }
    void Hide(const host::Value& = {}) override {
        received.push_back("HIDE");
        hide();
    }
};

// The process's window-list menu: one entry a window, numbered after one normal item.
class TestWinMenu : public host::Object, public role::WindowList {
public:
    std::vector<std::weak_ptr<host::Object>> windows;
    int checked = 0;

    const host::Class& classObject() const override {
        static const host::Class kClass("vkDynamicWinMenu");
        return kClass;
    }
    int number(const host::Value& w) const {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (w.isObject() && windows[i].lock() == w.object())
                return int(i) + 2;
        return 0;
    }
    void addWindow(const host::ObjectRef& window) override { windows.push_back(window); }
    void markWindow(const host::ObjectRef& window) override {
        if (int n = number(host::Value(window)); n > 0)
            checked = n;
    }
    void removeWindow(const host::ObjectRef& window) override {
        int n = number(host::Value(window));
        if (n == 0)
            return;
        windows.erase(windows.begin() + (n - 2));
        if (checked == n)
            checked = 0;
        else if (checked > n)
            --checked;
    }
    host::ObjectRef checkedWindow() const {
        return checked >= 2 && checked - 2 < int(windows.size()) ? windows[checked - 2].lock() : nullptr;
    }
};

class BarsTest : public DialogTest {
protected:
    std::vector<std::shared_ptr<TestBar>> made;
    std::shared_ptr<TestWinMenu> winMenu;
    std::vector<std::pair<host::ObjectRef, host::Value>> popups;
    DialogBars previous;

    BarsTest() {
        auto bar = [this](const std::string& kind, const host::ObjectRef& dialog) {
            std::shared_ptr<TestBar> b;
            if (kind == "tool" || kind == "status")
                b = host::make<TestDialogBar>(kind);
            else if (kind == "menu" || kind == "context")
                b = host::make<TestMenu>(kind);
            else
                b = host::make<TestBar>(kind);
            b->init(std::dynamic_pointer_cast<host::Window>(dialog), {}, {0, 0}, {100, 20});
            made.push_back(b);
            return b;
        };
        DialogBars bars;
        bars.menu = [bar](const host::ObjectRef& d, const host::Value&) { return bar("menu", d); };
        bars.hostMenuBar = [bar](const host::ObjectRef& d) { return bar("host", d); };
        bars.contextMenu = [bar](const host::ObjectRef& d) { return bar("context", d); };
        bars.toolBar = [bar](const host::ObjectRef& d, const host::ObjectRef& m) {
            auto t = bar("tool", d);
            t->menu = m;
            return t;
        };
        bars.statusBar = [bar](const host::ObjectRef& d) { return bar("status", d); };
        bars.dynamicWinMenu = [this]() -> host::ObjectRef { return winMenu; };
        bars.callContext = [this](const host::ObjectRef& m, const host::Value& at) {
            popups.emplace_back(m, at.deepCopy());
        };
        previous = SetDialogBars(bars);
    }
    ~BarsTest() override { SetDialogBars(previous); }

    static std::shared_ptr<vkDialog> dialog(bool scroll = false) {
        auto d = host::make<vkDialog>(host::Value(), host::Value(), pair(20, 300), pair(300, 200));
        d->EnableAutoScroll(scroll);
        return d;
    }
};

TEST_F(BarsTest, WhichMenuTheDialogHoldsAndWhichMenuItsToolBarTakes) {
    auto d = dialog();
    host::ObjectRef bar = d->CreateMenu(host::Value::array({"Datei"}));
    EXPECT_EQ(made.back()->kind, "menu");
    EXPECT_FALSE(d->HasContextMenu());
    host::ObjectRef context = d->CreateContextMenu(host::Value(5));
    EXPECT_EQ(d->Menu(), context);
    EXPECT_NE(context, bar);
    EXPECT_TRUE(d->HasContextMenu());
    EXPECT_TRUE(made.back()->title == host::Value(""));  // a title that is no text becomes empty
    auto tool = std::dynamic_pointer_cast<TestBar>(d->CreateToolbar());
    EXPECT_EQ(tool->menu, context);
    EXPECT_EQ(d->Toolbar(), host::ObjectRef(tool));

    // Without an array the dialog takes its host window's own menu bar; the context mark stays.
    d->CreateMenu();
    EXPECT_EQ(made.back()->kind, "host");
    EXPECT_TRUE(d->HasContextMenu());

    // Only application windows have a status bar.
    EXPECT_EQ(d->CreateStatusbar(), nullptr);
    EXPECT_EQ(d->Statusbar(), nullptr);
    auto app = dialog();
    app->AppMode(2);
    EXPECT_NE(app->CreateStatusbar(), nullptr);
    EXPECT_EQ(made.back()->kind, "status");
}

TEST_F(BarsTest, CreateMakesMenuAndToolBarAndGrowsTheDialogByTheBarsHeight) {
    auto plain = dialog();
    plain->Create();
    auto d = dialog();
    auto menu = std::dynamic_pointer_cast<TestBar>(d->CreateMenu(host::Value::array({})));
    auto tool = std::dynamic_pointer_cast<TestBar>(d->CreateToolbar());
    d->Create();
    EXPECT_EQ(menu->status(), 1);
    EXPECT_EQ(tool->status(), 1);
    EXPECT_EQ(tool->received, (std::vector<std::string>{"CALCDLGSIZE", "CREATE", "SHOW"}));
    EXPECT_EQ(d->currentSize().height, plain->currentSize().height + TestBar::kHeight);
    EXPECT_EQ(d->currentPos().y, plain->currentPos().y - TestBar::kHeight);
    // The drawing area gives the bar its room: it is as high as the plain dialog's.
    EXPECT_EQ(d->drawingArea()->currentSize().height, plain->drawingArea()->currentSize().height);

    // Once built, every resize lays the tool bar directly above the drawing area, as wide as it
    // and from its left edge, inside the dialog's border.
    d->Show();
    drain();
    host::input::resize(d, {360, 260});
    drain();
    host::PointF areaPos = d->drawingArea()->currentPos();
    host::SizeF area = d->drawingArea()->currentSize();
    EXPECT_GT(areaPos.x, 0);
    EXPECT_EQ(tool->currentPos().x, areaPos.x);
    EXPECT_EQ(tool->currentPos().y, areaPos.y + area.height);
    EXPECT_EQ(tool->currentSize().width, area.width);
    EXPECT_EQ(tool->currentSize().height, TestBar::kHeight);
    d->Destroy();
    plain->Destroy();
}

TEST_F(BarsTest, WindowListEntriesAndTheirCheckMark) {
    auto lonely = dialog();
    lonely->Create();
    lonely->Show();
    EXPECT_EQ(lonely->DynamicWinMenu(), nullptr);  // no window list in the process

    winMenu = host::make<TestWinMenu>();
    auto first = dialog(), second = dialog(), child = dialog();
    for (const auto& d : {first, second})
        d->Create();
    first->Show();
    EXPECT_EQ(winMenu->checkedWindow(), host::ObjectRef(first));
    second->Show();
    drain();
    EXPECT_EQ(winMenu->windows.size(), 2u);
    EXPECT_EQ(winMenu->checkedWindow(), host::ObjectRef(second));

    // Gaining the focus marks an ordinary dialog's entry again.
    first->SetFocus();
    drain();
    EXPECT_EQ(winMenu->checkedWindow(), host::ObjectRef(first));

    // A dialog tied to a lifetime parent stays out of the list; tying a listed one takes it out.
    child->LifetimeParent(first);
    child->Create();
    child->Show();
    EXPECT_EQ(winMenu->number(host::Value(child)), 0);
    first->RegisterChildDialog(second);
    EXPECT_EQ(winMenu->number(host::Value(second)), 0);
    EXPECT_EQ(first->GetChildDialogs(), (std::vector<std::shared_ptr<vkDialog>>{child, second}));

    // Destroy takes the entry out; its children go with it.
    first->Destroy();
    EXPECT_TRUE(winMenu->windows.empty());
    EXPECT_EQ(child->status(), 0);
    EXPECT_EQ(second->status(), 0);
    lonely->Destroy();
}

TEST_F(BarsTest, ARightClickPopsUpTheContextMenuAtTheClickPosition) {
    auto d = dialog(true);
    host::ObjectRef menu = d->CreateContextMenu("Aktionen");
    d->Create();
    place<TestEntry>(d->drawingArea(), 10, 10, 100, 20);
    d->Show();
    drain();
    host::input::click(std::dynamic_pointer_cast<host::Window>(d->ClientArea()), {150, 100},
                       host::input::Button::right);
    drain();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].first, menu);
    EXPECT_EQ(popups[0].second.array()->at(0).number(), 150);
    EXPECT_EQ(popups[0].second.array()->at(1).number(), 100);
    d->Destroy();
}

// ---------------------------------------------------------------- drag move

class MoveTest : public DialogTest {
protected:
    ~MoveTest() override { host::input::setModifiers(false, false); }

    std::vector<host::ObjectRef> before;

    // Host dialogs that came beside the moved one in its parent since the test began: the ghost frame
    // while a move is on.
    std::vector<host::ObjectRef> ghosts(const std::shared_ptr<vkDialog>& d) const {
        std::vector<host::ObjectRef> out;
        for (const host::ObjectRef& w : hostChildren(hostParent(d)))
            if (w != host::ObjectRef(d) && isHostDialog(w) && windowStatus(w) == 1 &&
                std::ranges::find(before, w) == before.end())
                out.push_back(w);
        return out;
    }
};

TEST_F(MoveTest, ShiftDragMovesAGhostFrameAndTheDialogFollowsOnRelease) {
    auto d = host::make<vkDialog>(host::Value(), host::Value(), pair(100, 200), pair(300, 200));
    d->EnableAutoScroll(false);
    d->Create();
    d->Show();
    drain();
    before = hostChildren(hostParent(d));
    auto area = d->drawingArea();
    host::PointF start = d->currentPos();

    // Without Shift a press starts nothing, and motion without a move does nothing.
    host::input::press(area, {50, 40});
    host::input::move(area, {60, 30});
    host::input::release(area, {60, 30});
    drain();
    EXPECT_TRUE(ghosts(d).empty());
    EXPECT_EQ(d->currentPos().x, start.x);

    host::input::setModifiers(true, false);
    host::input::press(area, {50, 40});
    drain();
    auto frames = ghosts(d);
    ASSERT_EQ(frames.size(), 1u);
    host::Window* ghost = asWindow(frames[0]);
    EXPECT_EQ(ghost->currentPos().x, start.x);
    EXPECT_EQ(ghost->currentSize().width, d->currentSize().width);

    // A second press while moving is ignored; motion moves only the ghost.
    host::input::press(area, {10, 10});
    host::input::move(area, {70, 30});
    drain();
    EXPECT_EQ(ghosts(d).size(), 1u);
    EXPECT_EQ(ghost->currentPos().x, start.x + 20);
    EXPECT_EQ(ghost->currentPos().y, start.y - 10);
    EXPECT_EQ(d->currentPos().x, start.x);

    host::input::release(area, {80, 20});
    drain();
    EXPECT_TRUE(ghosts(d).empty());
    EXPECT_EQ(d->currentPos().x, start.x + 30);
    EXPECT_EQ(d->currentPos().y, start.y - 20);
    d->Destroy();
}

// ---------------------------------------------------------------- real host parts

TEST_F(DialogTest, AFormOfHostPartsWithTheDialogsOwnMenuBar) {
    DialogBars bars;
    bars.hostMenuBar = [](const host::ObjectRef& d) -> host::ObjectRef {
        return host::MenuBar::of(std::dynamic_pointer_cast<host::Dialog>(d));
    };
    DialogBars previous = SetDialogBars(bars);

    auto d = host::make<vkDialog>(host::Value(), host::Value(), pair(20, 300), pair(400, 300));
    d->EnableAutoScroll(false);
    auto menuBar = std::dynamic_pointer_cast<host::MenuBar>(d->CreateMenu());
    ASSERT_TRUE(menuBar);
    int chosen = 0;
    auto file = host::make<host::Menu>();
    file->title("~Datei");
    file->addItem(host::Value::array({"~Neu", host::Block([&](const host::Args&) {
                                          ++chosen;
                                          return host::Value();
                                      })}));
    menuBar->addItem(
        host::Value::array({host::Value(std::static_pointer_cast<host::Object>(file)), host::Value()}));
    d->Create();
    EXPECT_EQ(menuBar->status(), 1);

    auto area = d->drawingArea();
    label(area, "&Name:", 10, 200);
    auto name = place<host::Sle>(area, 80, 200, 120, 20);
    auto active = place<host::CheckBox>(area, 80, 170, 120, 20);
    active->setCaption("&Aktiv");
    label(area, "&Ort:", 10, 140);
    auto city = place<host::Sle>(area, 80, 140, 120, 20);
    int enterKeys = 0;
    d->AddEventKey(13, host::Block([&](const host::Args&) {
                       ++enterKeys;
                       return host::Value();
                   }));
    d->Show();
    drain();
    ASSERT_EQ(focus(), host::ObjectRef(name));
    EXPECT_EQ(*d->GetEditControls().array(), (host::Array{name, active, city}));

    // Typing stays in the entry; Enter in an entry and in a check box moves on instead of running the
    // key bound to Enter; Alt keys come from the labels.
    for (char c : std::string("Horn"))
        press(c);
    EXPECT_EQ(name->text(), "Horn");
    press(13);
    EXPECT_EQ(focus(), host::ObjectRef(active));
    press(13);
    EXPECT_EQ(focus(), host::ObjectRef(city));
    EXPECT_EQ(enterKeys, 0);
    press(0x5004E);  // Alt+N
    EXPECT_EQ(focus(), host::ObjectRef(name));
    press(0x5004F);  // Alt+O
    EXPECT_EQ(focus(), host::ObjectRef(city));
    // A check box's own caption gives it its key, as a button's does.
    press(0x50041);
    EXPECT_EQ(focus(), host::ObjectRef(active));
    press(0x5004E);
    EXPECT_EQ(focus(), host::ObjectRef(name));

    // A key no control and no shortcut uses reaches the host dialog: Alt+D opens the menu bar's prompt.
    press(0x50044);
    press(13);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(focus(), host::ObjectRef(name));
    d->Destroy();
    SetDialogBars(previous);
}

}  // namespace
