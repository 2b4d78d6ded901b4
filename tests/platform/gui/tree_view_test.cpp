/*
 * Drives a tree of two top items, A with children A1 and A2 and B with child B1, by calls, keys
 * and mouse clicks. Each test reads the result back through selectedItem(), through outline(),
 * which lists the shown items with + for closed and - for open, or through the event trace. Input
 * is only queued, so run() has to deliver it before a mouse test checks anything.
 */
#include "platform/gui/tree_view.h"

#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

class TreeViewTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        d = dialog("d", {100, 100}, {300, 300});
        tree = make<Traced<TreeView>>("tree", &trace);
        tree->init(d->drawingArea(), {}, {10, 10}, {200, 250});
        tree->create();
        // The root itself is not shown: outline() starts with A and B, its children.
        auto root = tree->rootItem();
        a = root->addItem("A");
        a1 = a->addItem("A1");
        a2 = a->addItem("A2");
        b = root->addItem("B");
        b1 = b->addItem("B1");
        // Keys go to the part with the focus, so without this the tree would not get them.
        SetAppFocus(tree);
        run();
    }
    std::string selected() { return tree->selectedItem() ? tree->selectedItem()->caption() : "-"; }
    // Finds a point on an item's row by asking the tree itself, so no row height is built into the
    // tests. y counts upwards, so the scan from 249 meets the row's top pixel first, and 3 less
    // lies inside the row. An item that is not shown gives {0,0}.
    PointF itemPoint(const std::shared_ptr<TreeItem>& item, double x = 60) {
        for (int y = 249; y >= 0; --y)
            if (tree->itemAt({x, double(y)}) == item)
                return {x, double(y) - 3};
        return {};
    }

    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<TreeView>> tree;
    std::shared_ptr<TreeItem> a, a1, a2, b, b1;
};

TEST_F(TreeViewTest, ItemsKeepOrderParentsAndData) {
    auto root = tree->rootItem();
    EXPECT_EQ(root->getParentItem(), nullptr);
    EXPECT_EQ(a1->getParentItem(), a);
    // Places count from 1: with A1 and A2 there, place 2 puts A1b between them. Place 0 below goes
    // before A1.
    auto inserted = a->insItem(2, "A1b");
    auto first = a->insItem(0, "A0");  // before the first
    std::string order;
    for (auto& item : a->GetChildItems())
        order += item->caption() + " ";
    EXPECT_EQ(order, "A0 A1 A1b A2 ");
    EXPECT_TRUE(a->delItem(inserted));
    EXPECT_FALSE(a->delItem(b1));  // not a child of a
    EXPECT_EQ(a1->setData(Value(5)), Value());
    EXPECT_EQ(a1->getData(), Value(5));
    (void)first;
}

TEST_F(TreeViewTest, ExpansionDecidesWhatIsShown) {
    EXPECT_EQ(tree->outline(), "+A\n+B\n");
    a->expand(true);
    EXPECT_EQ(tree->outline(), "-A\n   A1\n   A2\n+B\n");
    a->expand(false);
    EXPECT_EQ(tree->outline(), "+A\n+B\n");
}

TEST_F(TreeViewTest, KeysWalkTheShownItemsAndExpandAndCollapse) {
    std::string marked;
    tree->setSlot(Slot::itemMarked, Block([&](const Args& args) {
                      return marked += args[0].objectAs<TreeItem>()->caption() + " ", Value();
                  }));
    press(key::kDown);
    EXPECT_EQ(selected(), "A");
    press(key::kRight);  // expands
    EXPECT_EQ(tree->outline(), "-A\n   A1\n   A2\n+B\n");
    press(key::kRight);  // to the first child
    EXPECT_EQ(selected(), "A1");
    press(key::kDown);
    press(key::kDown);
    EXPECT_EQ(selected(), "B");
    // Opens B without moving the selection, so that End finds B1 as the last shown item.
    press('+');
    press(key::kEnd);
    EXPECT_EQ(selected(), "B1");
    press(key::kLeft);  // a leaf goes to its parent
    EXPECT_EQ(selected(), "B");
    press(key::kLeft);  // an expanded item collapses
    EXPECT_EQ(tree->outline(), "-A\n   A1\n   A2\n+B\n");
    press(key::kHome);
    // Only moves of the selection are reported. The Right that opened A, the '+' and the Left that
    // closed B add no entry.
    EXPECT_EQ(marked, "A A1 A2 B B1 B A ");
    // take() also empties the trace, so the next one holds nothing but what Enter caused.
    trace.take();
    press(key::kEnter);
    EXPECT_EQ(trace.take(), "key(tree 13) 1048848(tree)");
    press(key::kTab);  // not used: to the parent
    EXPECT_EQ(trace.take(), "key(tree 9) key(d 9)");
}

TEST_F(TreeViewTest, MouseSelectsExpandsByTheBoxAndPassesTheRightButtonOn) {
    input::click(tree, itemPoint(b));
    run();
    EXPECT_EQ(selected(), "B");
    EXPECT_EQ(tree->outline(), "+A\n+B\n");
    input::click(tree, itemPoint(a, 8));  // on the box of A
    run();
    EXPECT_EQ(tree->outline(), "-A\n   A1\n   A2\n+B\n");
    EXPECT_EQ(selected(), "B");
    // The point is looked up afresh, because opening A has pushed B two rows down.
    input::doubleClick(tree, itemPoint(b));
    run();
    EXPECT_EQ(tree->outline(), "-A\n   A1\n   A2\n-B\n   B1\n");
    std::string rb;
    tree->setSlot(Slot::rbDown, Block([&](const Args& args) { return rb = valueText(args[0]), Value(); }));
    input::click(tree, {30, 40}, input::Button::right);
    run();
    EXPECT_EQ(rb, "{30,40}");
}

TEST_F(TreeViewTest, SelectingAnItemOpensItsAncestors) {
    tree->selectItem(b1);
    EXPECT_TRUE(b->isExpanded());
    EXPECT_EQ(tree->outline(), "+A\n-B\n   B1\n");
}

}  // namespace
}  // namespace host::testing
