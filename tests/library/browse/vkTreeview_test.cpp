// The library's tree view: a tree built, expanded, collapsed, searched by the data of its items and
// walked by keyboard, and the context menu it chooses.

#include "library/browse/vkTreeview.h"

#include "library/bars/dialog_bars.h"
#include "library/bars/vkContextMenu.h"
#include "platform/gui/menu.h"
#include "tests/library/browse/browse_fixture.h"

namespace {

using Item = vkTreeview::Item;

// The tree is initialised for each test but not created, because some tests depend on what happens
// before Create. Those that need items call build().
class TreeviewTest : public BrowseTest {
protected:
    // Held for the whole test and handed back in the destructor, so that tests after this one find
    // the bars they had before.
    DialogBars previousBars = InstallDialogBars();
    ~TreeviewTest() override {
        // A failed test may leave a menu open; it is closed before the bars are exchanged.
        host::Menu::closeAll();
        SetDialogBars(previousBars);
    }
    void SetUp() override {
        tree = host::make<vkTreeview>();
        tree->Init(area(), host::Value(), host::Value::array({10, 10}), host::Value::array({200, 250}));
    }
    // Root data "R"; A (A1 with child A1x, A2) and B (B1), data the captions.
    void build() {
        auto root = tree->rootItem();
        root->setData(host::Value("R"));
        a = add(root, "A");
        a1 = add(a, "A1");
        a1x = add(a1, "A1x");
        a2 = add(a, "A2");
        b = add(root, "B");
        b1 = add(b, "B1");
    }
    static Item add(const Item& parent, const std::string& caption) {
        Item item = parent->addItem(caption);
        item->setData(host::Value(caption));
        return item;
    }
    // Answers "-" for no item, so a wrong selection shows up as a failed comparison instead of a
    // null access.
    static std::string name(const Item& item) { return item ? item->caption() : "-"; }

    std::shared_ptr<vkTreeview> tree;
    Item a, a1, a1x, a2, b, b1;
};

TEST_F(TreeviewTest, FindDataComparesTypeAndValueExactly) {
    build();
    a2->setData(host::Value(5));
    // "AB" is the beginning of this text and "AB " has a blank more; neither may match, just as
    // the number 5 is not the text "5".
    b1->setData(host::Value("ABC"));
    EXPECT_EQ(tree->FindData(host::Value(5)), a2);
    EXPECT_EQ(tree->FindData(host::Value("5")), nullptr);
    EXPECT_EQ(tree->FindData(host::Value("AB")), nullptr);
    EXPECT_EQ(tree->FindData(host::Value("AB ")), nullptr);
    EXPECT_EQ(tree->FindData(host::Value()), nullptr);
    EXPECT_EQ(tree->FindData(host::Value("R")), tree->rootItem());
    EXPECT_EQ(tree->FindData(host::Value("A1x")), a1x);
}

// The second argument is where the search starts, the third a child whose subtree has been
// searched already. With A and A1 the rest of A comes first, then the search climbs, which reaches
// both B1 and the root's own data.
TEST_F(TreeviewTest, FindDataWithAnItemToSkipClimbsButNeverSearchesItAgain) {
    build();
    EXPECT_EQ(tree->FindData(host::Value("A1x"), a, a1), nullptr);  // A1's subtree is skipped
    EXPECT_EQ(tree->FindData(host::Value("A2"), a, a1), a2);
    EXPECT_EQ(tree->FindData(host::Value("B1"), a, a1), b1);  // climbs to the root and on to B
    EXPECT_EQ(tree->FindData(host::Value("R"), a, a1), tree->rootItem());
    EXPECT_EQ(tree->FindData(host::Value("B1"), a), nullptr);  // without one: A's subtree only
}

TEST_F(TreeviewTest, DelTreeRemovesEveryDescendantDeepestFirst) {
    build();
    tree->DelTree(b1);
    // B1 has no children, so nothing goes: DelTree empties an item but leaves the item itself in
    // place.
    EXPECT_EQ(b->GetChildItems().size(), 1u);
    tree->DelTree(a);
    EXPECT_TRUE(a->GetChildItems().empty());
    // The test still holds A1, so the object lives on, but it no longer has a parent.
    EXPECT_EQ(a1->getParentItem(), nullptr);
    tree->DelTree(tree->rootItem());
    EXPECT_TRUE(tree->rootItem()->GetChildItems().empty());
    tree->AddComplete(tree->rootItem());
    tree->InsComplete(tree->rootItem(), 1);
    EXPECT_TRUE(tree->rootItem()->GetChildItems().empty());
}

TEST_F(TreeviewTest, ExpandAllAndCollapseAllRunTheirBlockForTheFirstLevel) {
    build();
    showDialog();
    tree->Create();
    std::string seen;
    // The block runs for A and B but not for A1, which is expanded as well. The comma expression
    // appends the caption and then answers an empty value.
    tree->ExpandAll({}, host::Block([&](const host::Args& args) {
                        return seen += args[0].objectAs<host::TreeItem>()->caption() + " ", host::Value();
                    }));
    EXPECT_EQ(seen, "A B ");
    // In the outline "-" marks an open item, "+" a closed one and a blank one without children;
    // each level is indented by two more places.
    EXPECT_EQ(tree->outline(), "-A\n  -A1\n     A1x\n   A2\n-B\n   B1\n");
    seen.clear();
    tree->CollapseAll({}, host::Block([&](const host::Args& args) {
                          auto item = args[0].objectAs<host::TreeItem>();
                          // Checks the state at the moment the block runs: a child of the item
                          // still open then would add "!" to the text. A1 has to be closed before
                          // the block sees A.
                          bool subtreeClosed = true;
                          for (auto& child : item->GetChildItems())
                              subtreeClosed = subtreeClosed && !child->isExpanded();
                          return seen += item->caption() + (subtreeClosed ? " " : "! "), host::Value();
                      }));
    EXPECT_EQ(seen, "A B ");
    EXPECT_EQ(tree->outline(), "+A\n+B\n");
    // With an item given just its own subtree opens, so B stays closed.
    tree->ExpandAll(a);
    EXPECT_EQ(tree->outline(), "-A\n  -A1\n     A1x\n   A2\n+B\n");
}

TEST_F(TreeviewTest, FoundItemsAreSelectedAndWalkedByKeyboard) {
    build();
    showDialog();
    tree->Create();
    tree->Show();
    finishDialog();
    // The keys go to the window with the focus, so the tree needs it before the first press.
    host::SetAppFocus(tree);
    drain();
    // Selecting an item deep in the tree opens the items above it, here A and A1, while B stays
    // closed.
    tree->selectItem(tree->FindData(host::Value("A1x")));
    drain();
    EXPECT_EQ(tree->outline(), "-A\n  -A1\n     A1x\n   A2\n+B\n");
    press(host::key::kDown);
    EXPECT_EQ(name(tree->selectedItem()), "A2");
    // Down moves from A2 to B. The first Right opens B and the second steps into B1; in the same
    // way the first Left goes back to B and the second closes it.
    press(host::key::kDown);
    press(host::key::kRight);
    press(host::key::kRight);
    EXPECT_EQ(name(tree->selectedItem()), "B1");
    press(host::key::kLeft);
    press(host::key::kLeft);
    EXPECT_EQ(tree->outline(), "-A\n  -A1\n     A1x\n   A2\n+B\n");
    press(host::key::kHome);
    EXPECT_EQ(name(tree->selectedItem()), "A");
}

TEST_F(TreeviewTest, TheRightButtonOpensTheDialogsMenuUntilTheViewHasItsOwn) {
    auto context = std::dynamic_pointer_cast<vkContextMenu>(dialog->CreateContextMenu("Satz"));
    context->AddItem(host::Value(), 1001, "~Kopieren");
    build();
    showDialog();
    tree->Create();
    tree->Show();
    finishDialog();
    host::input::click(tree, {20, 20}, host::input::Button::right);
    drain();
    EXPECT_TRUE(context->GetMenuBar()->isOpen());
    // Closed before the next click, so that an open menu seen afterwards can come from that click
    // alone.
    host::Menu::closeAll();
    // Made after Create: Show gives it its host menu before it can pop up.
    auto own = std::dynamic_pointer_cast<vkContextMenu>(tree->CreateContextMenu("Baum"));
    own->AddItem(host::Value(), 2001, "~Neu");
    // The view already answers its own menu here, although the click that follows still opens the
    // dialog's.
    EXPECT_EQ(tree->Menu(), host::ObjectRef(own));
    host::input::click(tree, {20, 20}, host::input::Button::right);
    drain();
    EXPECT_TRUE(context->GetMenuBar()->isOpen());  // still the dialog's until the next Show
    host::Menu::closeAll();
    tree->Show();
    // Status 1 tells that Show has created the menu; from now on it takes the place of the
    // dialog's.
    EXPECT_EQ(own->Status(), 1);
    host::input::click(tree, {20, 20}, host::input::Button::right);
    drain();
    EXPECT_TRUE(own->GetMenuBar()->isOpen());
    EXPECT_FALSE(context->GetMenuBar()->isOpen());
    host::Menu::closeAll();
}

// Create alone is enough for a menu that exists by then: its status goes from 0 to 1 without a
// Show.
TEST_F(TreeviewTest, AMenuMadeBeforeCreateIsCreatedWithTheView) {
    auto own = std::dynamic_pointer_cast<vkContextMenu>(tree->CreateContextMenu());
    EXPECT_EQ(own->Status(), 0);
    showDialog();
    tree->Create();
    EXPECT_EQ(own->Status(), 1);
}

TEST_F(TreeviewTest, WithoutAnyMenuTheRightButtonKeepsItsSlot) {
    build();
    std::string seen;
    // Neither the view nor the dialog has a menu here, so the click has to reach this block, and
    // exactly once.
    tree->setSlot(host::Slot::rbDown,
                  host::Block([&](const host::Args&) { return seen += "own ", host::Value(); }));
    showDialog();
    tree->Create();
    tree->Show();
    finishDialog();
    host::input::click(tree, {20, 20}, host::input::Button::right);
    drain();
    EXPECT_EQ(seen, "own ");
}

}  // namespace
