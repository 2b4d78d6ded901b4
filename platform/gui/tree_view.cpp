/*
 * Shows a tree of items as a flat list of rows, rebuilt from the tree by lines() whenever it is
 * needed. Drawing, hit testing and keys all work on indexes into that list, with top_ as the index
 * of the first row in view. Items hold a weak link to their view and ask it to repaint when they
 * change. User selections pass through userSelect, which queues an event, while selectItem changes
 * the selection silently.
 */
#include "platform/gui/tree_view.h"

#include <algorithm>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/font.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {
constexpr int kPad = 2;
constexpr int kIndent = 16;
constexpr int kBox = 9;
}  // namespace

// --- Items ----------------------------------------------------------------------------------------

const Class& TreeItem::classObject() const {
    static const Class c("HostTreeViewItem", {&objectClass()});
    return c;
}

std::shared_ptr<TreeItem> TreeItem::makeChild(const std::string& caption) {
    auto item = make<TreeItem>();
    // The child takes over the parent's view link, so an item made below it later reaches the same
    // view.
    item->view_ = view_;
    item->parent_ = std::static_pointer_cast<TreeItem>(shared_from_this());
    item->caption_ = caption;
    return item;
}

std::shared_ptr<TreeItem> TreeItem::addItem(const std::string& caption) {
    return insItem(int(children_.size()) + 1, caption);
}

std::shared_ptr<TreeItem> TreeItem::insItem(int pos, const std::string& caption) {
    auto item = makeChild(caption);
    // With three children, position 9 becomes 4, which appends, and 0 becomes 1.
    pos = std::clamp(pos, 1, int(children_.size()) + 1);
    children_.insert(children_.begin() + (pos - 1), item);
    changed();
    return item;
}

bool TreeItem::delItem(const std::shared_ptr<TreeItem>& child) {
    // Only direct children are searched; an item deeper in the tree answers false.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return false;
    // The child's own children stay attached to it.
    child->parent_.reset();
    children_.erase(it);
    changed();
    return true;
}

Value TreeItem::setData(Value data) {
    // After the swap the parameter holds the former value, which is what the caller gets.
    std::swap(data, data_);
    return data;
}

void TreeItem::setCaption(std::string caption) {
    caption_ = std::move(caption);
    changed();
}

void TreeItem::expand(bool on) {
    if (expanded_ == on)
        return;
    expanded_ = on;
    changed();
}

void TreeItem::changed() const {
    // An item whose view is gone can still be changed; there is just nothing to repaint.
    if (auto view = view_.lock())
        view->invalidateRect();
}

// --- The view -------------------------------------------------------------------------------------

TreeView::TreeView() {
    tabStop(true);
    setColorBG(kFieldColor);
}

const Class& TreeView::classObject() const {
    static const Class c("HostTreeView", {&Window::classObject()});
    return c;
}

std::shared_ptr<TreeItem> TreeView::rootItem() {
    // Made on first use, because shared_from_this can't work in the view's constructor, before a
    // shared pointer owns the view.
    if (!root_) {
        root_ = make<TreeItem>();
        root_->view_ = std::static_pointer_cast<TreeView>(shared_from_this());
        root_->expanded_ = true;
    }
    return root_;
}

std::vector<TreeView::Line> TreeView::lines() {
    std::vector<Line> out;
    // Depth first, children of expanded items only; the root itself is not shown.
    std::vector<Line> stack;
    auto children = rootItem()->GetChildItems();
    // Pushed in reverse so that the first child is popped first. With A expanded over A1 and
    // followed by B, the order is A, A1, B at levels 0, 1, 0.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        stack.push_back({*it, 0});
    while (!stack.empty()) {
        Line line = stack.back();
        stack.pop_back();
        out.push_back(line);
        if (!line.item->isExpanded())
            continue;
        const auto& kids = line.item->children_;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back({*it, line.level + 1});
    }
    return out;
}

std::vector<std::shared_ptr<TreeItem>> TreeView::shownItems() {
    std::vector<std::shared_ptr<TreeItem>> items;
    for (const Line& line : lines())
        items.push_back(line.item);
    return items;
}

std::string TreeView::outline() {
    std::string s;
    for (const Line& line : lines()) {
        const TreeItem& item = *line.item;
        // A childless item gets a blank mark even when its expanded flag is set.
        char mark = item.children_.empty() ? ' ' : item.isExpanded() ? '-' : '+';
        s += std::string(std::size_t(2 * line.level), ' ') + mark + item.caption() + "\n";
    }
    return s;
}

int TreeView::rowHeight() const {
    // At least 1, since the row calculations divide by it.
    return std::max(1, textExtent(fontCompoundName(), "Ag").height + 2);
}

int TreeView::boxLeft(int level) const {
    // Level 0 starts at 2 + 3 = 5, level 2 at 37.
    return kPad + 3 + level * kIndent;
}

std::shared_ptr<TreeItem> TreeView::itemAt(PointF local) {
    // Coordinates grow upwards, so the distance is taken from the top edge. In a view 100 high
    // with rows of 18, y 97 gives 0, the first row in view, and y 75 gives 22, the second.
    int fromTop = roundCoordinate(currentSize().height) - 1 - kPad - int(local.y);
    if (fromTop < 0)
        return nullptr;
    auto shown = lines();
    std::size_t i = std::size_t(top_ + fromTop / rowHeight());
    return i < shown.size() ? shown[i].item : nullptr;
}

void TreeView::selectItem(const std::shared_ptr<TreeItem>& item) {
    // The ancestors are opened before lines() runs below; otherwise the item would be absent from
    // the list and could not be scrolled to.
    for (auto p = item ? item->getParentItem() : nullptr; p; p = p->getParentItem())
        p->expand(true);
    selected_ = item;
    keepSelectionVisible(lines());
    invalidateRect();
}

void TreeView::userSelect(const std::shared_ptr<TreeItem>& item) {
    // Choosing the selected item again queues no event, so a key pressed at either end of the list
    // stays silent.
    if (!item || item == selectedItem())
        return;
    selectItem(item);
    PostAppEvent(event::kItemMarked, Value(item), Value(), selfWindow());
}

void TreeView::keepSelectionVisible(const std::vector<Line>& shown) {
    auto sel = selectedItem();
    // A height of 100 with rows of 18 holds 96 / 18 = 5 whole rows.
    int rows = std::max(1, (roundCoordinate(currentSize().height) - 2 * kPad) / rowHeight());
    for (int i = 0; i < int(shown.size()); ++i) {
        if (shown[std::size_t(i)].item != sel)
            continue;
        // Scrolls as little as possible: with five rows and top_ 0, selecting index 7 sets top_ to
        // 3, so rows 3 to 7 show.
        if (i < top_)
            top_ = i;
        else if (i >= top_ + rows)
            top_ = i - rows + 1;
    }
    // Collapsing or deleting items can leave top_ past the end of the list; an empty list gives 0.
    top_ = std::clamp(top_, 0, std::max(0, int(shown.size()) - 1));
}

bool TreeView::useKey(int key) {
    auto shown = lines();
    auto sel = selectedItem();
    // Stays -1 when nothing is selected or the selected item lies in a collapsed branch; Down and
    // Up then both go to the first row.
    int at = -1;
    for (int i = 0; i < int(shown.size()); ++i)
        if (shown[std::size_t(i)].item == sel)
            at = i;
    // Indexes beyond the list are clamped to its ends, so the callers needn't check them.
    auto go = [&](int i) {
        if (!shown.empty())
            userSelect(shown[std::size_t(std::clamp(i, 0, int(shown.size()) - 1))].item);
    };
    switch (key) {
        case key::kDown:
            go(at + 1);
            return true;
        case key::kUp:
            go(at < 0 ? 0 : at - 1);
            return true;
        case key::kHome:
            go(0);
            return true;
        case key::kEnd:
            go(int(shown.size()) - 1);
            return true;
        case key::kRight:
            // The first press opens a closed item, the next one moves to its first child.
            if (sel && !sel->children_.empty()) {
                if (sel->isExpanded())
                    userSelect(sel->children_.front());
                else
                    sel->expand(true);
            }
            return true;
        case key::kLeft:
            // An open item closes first; a closed or childless one passes the selection to its
            // parent. The root is left out because it has no row.
            if (sel && sel->isExpanded() && !sel->children_.empty())
                sel->expand(false);
            else if (auto p = sel ? sel->getParentItem() : nullptr; p && p != root_)
                userSelect(p);
            return true;
        case '+':
        case '-':
            // The flag is set on a childless item too, so children added to it later show at once.
            if (sel)
                sel->expand(key == '+');
            return true;
        case key::kEnter:
            if (sel)
                PostAppEvent(event::kItemSelected, Value(sel), Value(), selfWindow());
            return true;
        default:
            return false;
    }
}

bool TreeView::nativeMouse(MouseAction action, int button, PointF local) {
    if (button != 1 || (action != MouseAction::down && action != MouseAction::doubleClick))
        return false;
    auto shown = lines();
    // The same mapping from point to row as in itemAt, kept apart here because the row's level is
    // needed as well.
    int fromTop = roundCoordinate(currentSize().height) - 1 - kPad - int(local.y);
    if (fromTop < 0)
        return false;
    std::size_t i = std::size_t(top_ + fromTop / rowHeight());
    if (i >= shown.size())
        return false;
    const Line& line = shown[i];
    if (action == MouseAction::doubleClick) {
        // A double click toggles the item wherever in the row it falls, even on the box, and
        // reports it as Enter does.
        line.item->expand(!line.item->isExpanded());
        PostAppEvent(event::kItemSelected, Value(line.item), Value(), selfWindow());
        return false;
    }
    int box = boxLeft(line.level);
    // A click on the box, x 5 to 13 at level 0, opens or closes the item without selecting it.
    // Childless items have no box, so the same spot selects them.
    if (!line.item->children_.empty() && local.x >= box && local.x < box + kBox)
        line.item->expand(!line.item->isExpanded());
    else
        userSelect(line.item);
    return false;
}

void TreeView::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (code == event::kFocusGained || code == event::kFocusLost)
        invalidateRect();
    Window::handleEvent(code, mp1, mp2);
}

void TreeView::drawLook(PS& ps) {
    Size size = ps.size();
    drawSunkenField(ps, size, colorBG());
    usePartFont(ps, *this);
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    auto shown = lines();
    // Repeated at each paint because the size or the list may have changed since the selection was
    // made; top_ has to be settled before the loop starts from it.
    keepSelectionVisible(shown);
    auto sel = selectedItem();
    bool focus = hasInputFocus();
    int rh = rowHeight();
    for (int i = top_; i < int(shown.size()); ++i) {
        // In a view 100 high with rows of 18, the first row covers y 80 to 97 and the fifth 8 to
        // 25. A sixth would start at -10, so the loop stops: partial rows aren't drawn.
        int y2 = size.height - 1 - kPad - (i - top_) * rh, y1 = y2 - rh + 1;
        if (y1 < kPad)
            break;
        const Line& line = shown[std::size_t(i)];
        int box = boxLeft(line.level);
        int mid = (y1 + y2) / 2;
        if (!line.item->children_.empty()) {
            ps.setLineColor(kColorDarkGray);
            ps.box({double(box), double(mid - kBox / 2)}, {double(box + kBox - 1), double(mid + kBox / 2)});
            ps.setLineColor(kColorNeutral);
            ps.drawLine(PointF{double(box + 2), double(mid)}, PointF{double(box + kBox - 3), double(mid)});
            // The upright stroke turns the minus of an open item into a plus.
            if (!line.item->isExpanded())
                ps.drawLine(PointF{double(box + kBox / 2), double(mid - 2)},
                            PointF{double(box + kBox / 2), double(mid + 2)});
        }
        int tx = box + kBox + 4;
        int tw = textWidth(ps, line.item->caption());
        bool marked = line.item == sel;
        if (marked) {
            // Without the focus the selected row keeps a pale background and the normal text
            // colour, so it can still be found.
            ps.setAreaColor(focus ? kMarkColor : kColorPaleGray);
            ps.box({double(tx - 2), double(y1)}, {double(tx + tw + 1), double(y2)}, kBoxFill);
        }
        ps.setTextColor(marked && focus ? kMarkTextColor : colorFG());
        ps.drawText(PointF{double(tx), double(y1 + 1 + descent(ps))}, line.item->caption());
        if (marked && focus)
            drawFocusRect(ps, {tx - 2, y1, tx + tw + 1, y2});
    }
}

}  // namespace host
