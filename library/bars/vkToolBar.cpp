/*
 * Keeps a row for each tool bar item and lays the buttons out from those rows. A row holds, from
 * index 0, the id, the button, the callable, the bitmap number, the tooltip and the switch mode;
 * the button cell stays empty until BuildPbItem fills it. Create makes the bar's window and line
 * and then calls BuildItems; later layouts go through Resize, which hides everything, moves the
 * buttons in range and shows them. wLeftVisible and wRightVisible bound that range, counted from
 * 1. When the rows do not fit, two scroll buttons step through them.
 */
#include "library/bars/vkToolBar.h"

#include "library/bars/vkMenu.h"
#include "library/bars/vkTbButton.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_window.h"
#include "library/dialogs/bar_places.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/gui/dialog.h"

namespace {

using host::Value;

// Reads a cell that is missing, or a row that is no array, as an empty value, so callers need no
// size test. The result refers into the row and is good only while the row stays.
const Value& at(const Value& row, std::size_t i) {
    static const Value none;
    return row.isArray() && i < row.array()->size() ? (*row.array())[i] : none;
}

// Both numbers mark a separator: AddItem and InsItem store -2, and BuildPbItem turns it into 2024
// when it makes the button.
bool isSeparatorBitmap(const Value& bitmap) {
    return bitmap.isNumber() && (bitmap.number() == -2 || bitmap.number() == 2024);
}

// Ids that are not numbers match nothing, not even each other.
bool sameId(const Value& a, const Value& b) {
    return a.isNumber() && b.isNumber() && a.number() == b.number();
}

// Null for a row whose button has not been built.
std::shared_ptr<vkTbButton> buttonOf(const Value& row) {
    const Value& b = at(row, 1);
    return b.isObject() ? std::dynamic_pointer_cast<vkTbButton>(b.object()) : nullptr;
}

bool isSwitchMode(const Value& v) {
    return v.isNumber() && v.number() >= 0 && v.number() <= 2;
}

// Lets the callers loop in one way over a single id and an array of ids.
Value idList(const Value& ids) {
    return ids.isArray() ? ids : Value::array({ids});
}

}  // namespace

const host::Class& VKTOOLBAR() {
    static const host::Class kClass("vkToolBar", {&VKSTATIC(), &VKCONTAINER()});
    return kClass;
}

const host::Class& vkToolBar::classObject() const {
    return VKTOOLBAR();
}

vkToolBar::vkToolBar(const Value& oParent, const Value& menu)
    : vkStatic(oParent.isObject() ? oParent : Value(GETAPP()), Value(), Value(), Value(),
               Value::array({Value::array({4, 15})}), false),
      aTbButton(std::make_shared<host::Array>()) {
    if (menu.isObject())
        oMenu = menu.object();
}

double vkToolBar::bw() const {
    return at(aButtonSize, 0).number();
}

double vkToolBar::bh() const {
    return at(aButtonSize, 1).number();
}

double vkToolBar::Height() const {
    // A button height of 22 gives a bar 29 high.
    return bh() + 7;
}

Value vkToolBar::GapSize(const Value& n) {
    return host::swapSetting(wGapSize, n.isNumber(), n.number());
}

Value vkToolBar::SeparatorSize(const Value& n) {
    return host::swapSetting(wSeparatorSize, n.isNumber(), n.number());
}

// Takes only an array that starts with two numbers, because bw and bh read both cells without a
// test.
Value vkToolBar::ButtonSize(const Value& a) {
    return host::swapSetting(
        aButtonSize, a.isArray() && a.array()->size() >= 2 && at(a, 0).isNumber() && at(a, 1).isNumber(), a);
}

void vkToolBar::Create(const Value&, const Value&, const Value&, const Value&, const Value&, const Value&) {
    if (status() == 1)
        return;
    Value self(shared_from_this());
    // The menu learns of its bar before the buttons are built.
    if (auto* menu = dynamic_cast<vkMenu*>(oMenu.get()))
        menu->_Toolbar_(self);
    host::ObjectRef parent = GetParent();
    double height = Height();
    // The line is a child of the bar, so it can be made only after the bar's own vkStatic::Create.
    auto line = [&](Value pos, Value lineSize) {
        oLine = host::make<vkStatic>(self, Value(), pos, lineSize);
        oLine->type(host::kStaticRecessedLine);
        oLine->Create();
    };
    auto* window = dynamic_cast<host::Dialog*>(parent.get());
    if (isInstance<AppWindow>(parent) && window) {
        BarPlace at = appToolBarPlace(*window, height);
        vkStatic::Create(Value(), Value(), Value::array({at.pos.x, at.pos.y}),
                         Value::array({at.size.width, at.size.height}));
        line(Value::array({0, height}), Value::array({at.size.width, 0}));
    } else if (isInstance<vkDialog>(parent) && window) {
        // Must be set before BuildItems, which places the buttons differently in a dialog.
        lDlgWin = true;
        // The dialog has already taken the bar's height from its drawing area: the bar sits on it.
        BarPlace at = dialogToolBarPlace(*window, height);
        vkStatic::Create(Value(parent), Value(), Value::array({at.pos.x, at.pos.y}),
                         Value::array({at.size.width, at.size.height}));
        line(Value::array({0, 2}), Value::array({at.size.width, 2}));
    }
    BuildItems();
}

// Makes room for the bar by changing the given arrays in place: with a height of 29, a y of 100
// becomes 71 and a height of 200 becomes 229. Each array is changed without regard to the other,
// and a second call on the same arrays would add the height again.
double vkToolBar::CalcDlgSize(const Value& aPos, const Value& aSize) {
    double height = Height();
    if (aPos.isArray() && aPos.array()->size() >= 2)
        (*aPos.array())[1] = at(aPos, 1).number() - height;
    if (aSize.isArray() && aSize.array()->size() >= 2)
        (*aSize.array())[1] = at(aSize, 1).number() + height;
    return height;
}

void vkToolBar::BuildItems() {
    lBuild = true;
    host::SizeF size = currentSize();
    double W = size.width, H = size.height;
    std::size_t n = aTbButton->size();
    // Centres the buttons: a bar 29 high with buttons 22 high gives (29 - 2 - 22) / 2 = 2.5, cut
    // to 2. In a dialog 2 or 4 is added, depending on the border.
    wYPos = int((H - 2 - bh()) / 2);
    if (lDlgWin) {
        auto* dialog = dynamic_cast<host::Dialog*>(GetParent().get());
        wYPos += dialog && dialog->border() == 2 ? 2 : 4;
    }
    wLeftVisible = 1;
    double x = 2;
    // Places the rows from left to right until the next button and the two scroll buttons would no
    // longer fit. With buttons 24 wide and a gap of 4 that takes 24 + 8 + 48 = 80, so a bar 300
    // wide starts to scroll once x reaches 220. The last row is not tested, as no button follows
    // it.
    for (std::size_t i = 1; i <= n; ++i) {
        // Stops following the loop once lScroll is set, so it stays at the last row that is shown.
        if (!lScroll)
            wRightVisible = int(i);
        const Value& bitmap = at((*aTbButton)[i - 1], 3);
        if (isSeparatorBitmap(bitmap)) {
            // A separator takes its own width and no gap before it.
            BuildPbItem(i, x);
            x += wSeparatorSize;
        } else if (bitmap.isNumber()) {
            x += wGapSize;
            BuildPbItem(i, x);
            x += bw();
        } else {
            continue;
        }
        // The rest of the rows still get their buttons, hidden, for scrolling.
        if (!lScroll && i < n && x + bw() + 2 * wGapSize + 2 * bw() >= W)
            lScroll = true;
    }
    wItemWidth = x;
    Value self(shared_from_this());
    auto scroll = [&](int i, double sx) {
        // The ids become 249 and 250, which vkTbButton::Activate passes to Repaint and Resize
        // takes as scroll steps.
        aTbScroll[i] = host::make<vkTbButton>(self, Value(249 + i), Value::array({sx, wYPos}),
                                              Value::array({bw(), bh()}),
                                              Value(i == 0 ? "Scroll left" : "Scroll right"));
        aTbScroll[i]->SetCaption(Value(2020 + i));
        aTbScroll[i]->Create();
    };
    if (lScroll) {
        // The pair sits at the right end: with a width of 300, buttons of 24 and a gap of 4 they
        // start at 248 and 272 and end at 296.
        x = W - wGapSize - 2 * bw();
        scroll(0, x);
        scroll(1, x + bw());
        wItemWidth = W;
    } else {
        // The scroll buttons are made even when all rows fit, because Resize needs them to exist
        // and may have to place them later. Until then they stand at x 2000, and being disabled
        // they are passed over by Show.
        for (int i = 0; i < 2; ++i) {
            scroll(i, 2000);
            aTbScroll[i]->disable();
            aTbScroll[i]->Hide();
        }
    }
}

// Makes the button for one row, counted from 1, and stores it in the row. BuildItems gives the
// real x; AddItem and InsItem give a provisional one. The cells are indexed directly, so the row
// must have all six.
void vkToolBar::BuildPbItem(std::size_t nRow, double x) {
    if (nRow < 1 || nRow > aTbButton->size())
        return;
    host::Array& row = *(*aTbButton)[nRow - 1].array();
    Value self(shared_from_this());
    std::shared_ptr<vkTbButton> button;
    if (isSeparatorBitmap(row[3])) {
        row[3] = 2024;
        button = host::make<vkTbButton>(self, row[0], Value::array({x, wYPos}),
                                        Value::array({wSeparatorSize, bh()}), Value(""), Value(true));
        button->SetCaption(Value(2024));
        button->Create();
    } else if (row[3].isNumber()) {
        // The row's own tooltip comes first; if it is empty, the text is taken from the menu item
        // with the same id.
        Value tooltip = row[4].isText() && !row[4].text().empty() ? row[4] : Value("");
        auto* menu = dynamic_cast<vkMenu*>(oMenu.get());
        if (tooltip.text().empty() && menu) {
            Value item = menu->GetItemEx(row[0]);
            if (at(item, 4).isText())
                tooltip = at(item, 4);
        }
        button = host::make<vkTbButton>(self, row[0], Value::array({x, wYPos}), Value::array({bw(), bh()}),
                                        tooltip);
        button->SetCaption(row[3]);
        // Set before Create, which paints the starting frame of a switch.
        button->SwitchMode(row[5]);
        button->Create();
        // While the bar scrolls a new button starts hidden; Show brings it up if its row is in the
        // visible range.
        if (lScroll)
            button->Hide();
    } else {
        // A row without a bitmap number has nothing to show; it takes no button and no room.
        return;
    }
    // The row owns the button, while the button holds the bar weakly, so the two do not keep each
    // other alive.
    row[1] = Value(std::static_pointer_cast<host::Object>(button));
}

void vkToolBar::Resize(const Value& nMode, const Value&) {
    // Before the buttons exist there is nothing to lay out, and marking the bar built here would
    // make a later layout address scroll buttons that were never made.
    if (!lBuild || !aTbScroll[0])
        return;
    // Mode 1, also used for anything that is no number, lays out from the first row; 249 and 250
    // move the first visible row by one to the left or right. Any other mode, or a step past
    // either end, returns with nothing hidden or moved.
    int mode = nMode.isNumber() ? int(nMode.number()) : 1;
    double W = currentSize().width;
    int n = int(aTbButton->size());
    int start;
    if (mode == 1) {
        // Hide also disables the scroll buttons. Only placeScrollButtons enables them again, so
        // Show leaves them out when the rows turn out to fit.
        Hide();
        start = wLeftVisible = 1;
    } else if (mode == 249 && wLeftVisible > 1) {
        Hide();
        start = --wLeftVisible;
    } else if (mode == 250 && wRightVisible < n) {
        Hide();
        start = ++wLeftVisible;
    } else {
        return;
    }
    lScroll = false;
    double x = 0;
    for (int i = start; i <= n; ++i) {
        // Counts skipped rows too, so the range may end on a row without a button; Show passes
        // over such rows.
        wRightVisible = i;
        const Value& row = (*aTbButton)[std::size_t(i - 1)];
        auto button = buttonOf(row);
        if (button && (sameId(at(row, 0), Value(-2)) || button->lSeparator)) {
            button->setPos({x, wYPos});
            x += wSeparatorSize;
        } else if (button && at(row, 3).isNumber()) {
            x += wGapSize;
            button->setPos({x, wYPos});
            x += bw();
        } else {
            continue;
        }
        // The same test for room as in BuildItems, here ending the layout; the rows after it stay
        // hidden.
        if (i < n && x + bw() + 2 * wGapSize + 2 * bw() >= W) {
            lScroll = true;
            break;
        }
    }
    wItemWidth = x;
    // With the first rows scrolled away the scroll buttons stay even if the rest fits, or there
    // would be no way back to the left.
    if (lScroll || wLeftVisible > 1) {
        lScroll = true;
        placeScrollButtons(W);
    }
    host::SizeF size = currentSize();
    // Outside a dialog the line is taken down and made anew at the bar's present width; in a
    // dialog the existing line is only moved and resized.
    if (!lDlgWin && oLine) {
        oLine->Hide();
        oLine->Destroy();
        oLine = host::make<vkStatic>(Value(shared_from_this()), Value(), Value::array({2, size.height}),
                                     Value::array({size.width - 4, 0}));
        oLine->type(host::kStaticRecessedLine);
        oLine->Create();
        oLine->Show();
        Show();
    } else if (oLine) {
        Show();
        oLine->setPosAndSize({0, 2}, {size.width, 2});
        oLine->Show();
    } else {
        Show();
    }
}

void vkToolBar::placeScrollButtons(double W) {
    double x = W - wGapSize - 2 * bw();
    for (auto& button : aTbScroll) {
        button->setPos({x, wYPos});
        // Enabling is what makes Show include the button.
        button->enable();
        x += bw();
    }
    wItemWidth = W;
}

void vkToolBar::Refresh() {
    // Before BuildItems there is nothing to lay out, so the call does nothing.
    if (lBuild)
        Repaint();
}

void vkToolBar::Show() {
    vkStatic::Show();
    int n = int(aTbButton->size());
    // The range is held within the rows there are, since the list may have changed since the last
    // layout.
    for (int i = std::max(wLeftVisible, 1); i <= std::min(wRightVisible, n); ++i)
        if (auto button = buttonOf((*aTbButton)[std::size_t(i - 1)]))
            button->Show();
    // A disabled scroll button is one that the present layout does not need.
    for (auto& button : aTbScroll)
        if (button && button->isEnabled())
            button->Show();
    if (oLine)
        oLine->Show();
}

void vkToolBar::Hide(const Value&) {
    vkStatic::Hide();
    // Goes through all rows and not just the visible range, because Resize moves the range right
    // after hiding.
    for (const Value& row : *aTbButton)
        if (auto button = buttonOf(row))
            button->Hide();
    for (auto& button : aTbScroll)
        if (button) {
            button->disable();
            button->Hide();
        }
    if (oLine)
        oLine->Hide();
}

void vkToolBar::Destroy() {
    vkStatic::Destroy();
    ContainerDestroy();
    // The buttons went with the window; a later layout must not move what is gone.
    aTbScroll[0].reset();
    aTbScroll[1].reset();
    oLine.reset();
    // From here on Resize and Refresh do nothing, and AddItem and InsItem only store their rows,
    // until BuildItems runs again.
    lBuild = false;
}

void vkToolBar::AddItem(const Value& wID, const Value& nBitmap, const Value& bBlock, const Value& cTooltip,
                        const Value& nSwitchMode) {
    // The id -2 makes a separator whatever bitmap is given. Any other item without a bitmap number
    // is not added.
    Value bitmap = sameId(wID, Value(-2)) ? Value(-2) : nBitmap;
    if (!bitmap.isNumber())
        return;
    Value id = wID;
    // An item without a numeric id gets the next number of the bar's own counter.
    if (!id.isNumber())
        id = ++wPCnt;
    aTbButton->push_back(Value::array(
        {id, Value(), bBlock, bitmap, cTooltip, nSwitchMode.isNumber() ? nSwitchMode : Value(0)}));
    // On a built bar the button is made at once at a provisional x of 10; the next Resize gives it
    // its place.
    if (lBuild)
        BuildPbItem(aTbButton->size(), 10);
}

void vkToolBar::InsItem(const Value& wID, const Value& nPos, const Value& nBitmap, const Value& bBlock,
                        const Value& cTooltip, const Value& nSwitchMode) {
    // Unlike AddItem, a row without a bitmap number is still stored; BuildPbItem then gives it no
    // button.
    Value bitmap = sameId(wID, Value(-2)) ? Value(-2) : nBitmap;
    Value id = wID;
    if (id.isNil())
        id = ++wPCnt;
    Value row = Value::array(
        {id, Value(), bBlock, bitmap, cTooltip, nSwitchMode.isNumber() ? nSwitchMode : Value(0)});
    // The local name hides the helper of the same name, hence the :: in the search below. Without
    // a usable position the row goes to the end.
    std::size_t n = aTbButton->size(), at = n;
    // A position within the list counts from 1 and a larger number is taken as an id. With 5 rows,
    // 2 inserts at index 1, while 100 inserts before the row with id 100, or at the end if there
    // is none.
    if (nPos.isNumber() && nPos.number() >= 1 && nPos.number() <= double(n)) {
        at = std::size_t(nPos.number()) - 1;
    } else if (nPos.isNumber() && nPos.number() > double(n)) {
        for (std::size_t i = 0; i < n; ++i)
            if (sameId(::at((*aTbButton)[i], 0), nPos)) {
                at = i;
                break;
            }
    }
    aTbButton->insert(aTbButton->begin() + std::ptrdiff_t(at), row);
    if (lBuild)
        BuildPbItem(at + 1, 10);
}

void vkToolBar::DelItem(const Value& ids) {
    Value list = idList(ids);
    for (const Value& id : *list.array()) {
        for (std::size_t i = 0; i < aTbButton->size(); ++i) {
            if (!sameId(at((*aTbButton)[i], 0), id))
                continue;
            if (auto button = buttonOf((*aTbButton)[i])) {
                // The button's window is taken down before the row that owns the button is erased;
                // the local pointer keeps the button until then.
                button->Hide();
                button->Destroy();
                aTbButton->erase(aTbButton->begin() + std::ptrdiff_t(i));
            }
            // Each id in the list removes at most one row, the first that carries it.
            break;
        }
    }
    if (lBuild) {
        // The old range may reach past the shortened list, so it is set to all rows; the remaining
        // buttons keep their places until the next Resize.
        wLeftVisible = 1;
        wRightVisible = int(aTbButton->size());
    }
}

// The first row with the id decides: if it is a separator or has no button yet the answer is null,
// and later rows with the same id are not looked at.
std::shared_ptr<vkTbButton> vkToolBar::commandButton(const Value& wID) const {
    for (const Value& row : *aTbButton)
        if (sameId(at(row, 0), wID)) {
            auto button = buttonOf(row);
            return button && !button->lSeparator ? button : nullptr;
        }
    return nullptr;
}

void vkToolBar::enable(const Value& ids, bool on) {
    // Ids without a command button are passed over silently.
    Value list = idList(ids);
    for (const Value& id : *list.array())
        if (auto button = commandButton(id))
            switchButton(*button, on);
}

void vkToolBar::switchButton(vkTbButton& button, bool on) {
    if (on) {
        button.enable();
        // The same pointer as vkTbButton::Create sets, so a button enabled again looks as it did
        // at the start.
        button.setPointer("", 2500, 1);
    } else {
        button.disable();
        button.setPointer("", 1, 2);
    }
}

// Every row's own button: a row whose id an earlier row has too is switched as well.
void vkToolBar::enableAll(bool on) {
    for (const Value& row : *aTbButton)
        if (auto button = buttonOf(row); button && !button->lSeparator)
            switchButton(*button, on);
}

void vkToolBar::EnableItem(const Value& ids) {
    enable(ids, true);
}

void vkToolBar::DisableItem(const Value& ids) {
    enable(ids, false);
}

void vkToolBar::EnableAllItem() {
    enableAll(true);
}

void vkToolBar::DisableAllItem() {
    enableAll(false);
}

// Sends the bar a message once for each id in a group, with the id as first argument: DisableItem
// for a group of 10 and 11 calls DisableItem(10) and then DisableItem(11). The answers are
// dropped; the result tells only whether anything was sent, so an empty group gives false.
bool vkToolBar::SendCtrlGroup(const Value& nGroupID, const Value& cMessage, const Value& a1, const Value& a2,
                              const Value& a3) {
    if (!nGroupID.isNumber() || !cMessage.isText() || cMessage.text().empty())
        return false;
    Value members = GetCtrlGroup(nGroupID);
    bool sent = false;
    if (!hasMessage(cMessage.text()))
        return false;
    for (const Value& id : *members.array()) {
        sendMessage(cMessage.text(), {id, a1, a2, a3});
        sent = true;
    }
    return sent;
}

void vkToolBar::SetProperty(const Value& wID, const Value& nBitmap, const Value& bBlock,
                            const Value& cTooltip, const Value& nSwitchMode) {
    // A separator, an unknown id or a row whose button is not built yet is left as it is.
    auto button = commandButton(wID);
    if (!button)
        return;
    for (const Value& row : *aTbButton) {
        if (!sameId(at(row, 0), wID))
            continue;
        // Row and button are changed together, because the getters read the row while painting
        // reads the button. An argument of the wrong kind leaves its property alone.
        host::Array& r = *row.array();
        if (nBitmap.isNumber()) {
            r[3] = nBitmap;
            button->SetCaption(nBitmap);
        }
        if (bBlock.isBlock())
            r[2] = bBlock;
        if (cTooltip.isText()) {
            r[4] = cTooltip;
            button->SetTooltip(cTooltip);
        }
        if (isSwitchMode(nSwitchMode)) {
            r[5] = nSwitchMode;
            button->SwitchMode(nSwitchMode);
        }
        return;
    }
}

// Zero stands for an unknown id, a separator and a row without a button alike.
double vkToolBar::GetBitmap(const Value& wID) const {
    for (const Value& row : *aTbButton)
        if (sameId(at(row, 0), wID))
            return commandButton(wID) ? at(row, 3).number() : 0;
    return 0;
}

std::string vkToolBar::GetToolTip(const Value& wID) const {
    for (const Value& row : *aTbButton)
        if (sameId(at(row, 0), wID))
            return commandButton(wID) && at(row, 4).isText() ? at(row, 4).text() : std::string();
    return {};
}

Value vkToolBar::GetActivate(const Value& wID) const {
    for (const Value& row : *aTbButton)
        if (sameId(at(row, 0), wID) && commandButton(wID))
            return at(row, 2);
    // For an id without a command button the caller gets a callable that does nothing, so the
    // answer can still be evaluated.
    return Value(host::Block([](const host::Args&) { return Value(); }));
}

// Answers the mode before the call and sets a new one only from 0 to 2. The mode is read from the
// button, so a row without one gives 0.
int vkToolBar::ItemSwitchMode(const Value& nPromptID, const Value& nMode) {
    for (const Value& row : *aTbButton) {
        if (!sameId(at(row, 0), nPromptID))
            continue;
        auto button = buttonOf(row);
        if (!button)
            return 0;
        int previous = button->SwitchMode();
        if (isSwitchMode(nMode))
            button->SwitchMode(nMode);
        return previous;
    }
    return 0;
}

namespace {

const MessageTable<vkToolBar>& toolBarTable() {
    using host::arg;
    using T = vkToolBar;
    // Messages with no result of their own answer the bar, so calls can be chained.
    auto done = [](T& t) { return Value(t.shared_from_this()); };
    static const MessageTable<vkToolBar> table{
        {"Menu", [](T& t, const host::Args&) { return Value(t.Menu()); }},
        {"Height", [](T& t, const host::Args&) { return Value(t.Height()); }},
        {"GapSize", [](T& t, const host::Args& a) { return t.GapSize(arg(a, 0)); }},
        {"SeparatorSize", [](T& t, const host::Args& a) { return t.SeparatorSize(arg(a, 0)); }},
        {"ButtonSize", [](T& t, const host::Args& a) { return t.ButtonSize(arg(a, 0)); }},
        {"ItemSwitchMode",
         [](T& t, const host::Args& a) { return Value(t.ItemSwitchMode(arg(a, 0), arg(a, 1))); }},
        {"Create",
         [=](T& t, const host::Args&) {
             t.Create();
             return done(t);
         }},
        {"Resize",
         [=](T& t, const host::Args& a) {
             t.Resize(arg(a, 0));
             return done(t);
         }},
        {"Hide",
         [=](T& t, const host::Args&) {
             t.Hide();
             return done(t);
         }},
        {"Show",
         [=](T& t, const host::Args&) {
             t.Show();
             return done(t);
         }},
        {"Refresh",
         [=](T& t, const host::Args&) {
             t.Refresh();
             return done(t);
         }},
        {"AddItem",
         [=](T& t, const host::Args& a) {
             t.AddItem(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4));
             return done(t);
         }},
        {"BuildItems",
         [=](T& t, const host::Args&) {
             t.BuildItems();
             return done(t);
         }},
        {"Repaint",
         [=](T& t, const host::Args& a) {
             t.Repaint(arg(a, 0));
             return done(t);
         }},
        {"EnableItem",
         [=](T& t, const host::Args& a) {
             t.EnableItem(arg(a, 0));
             return done(t);
         }},
        {"DisableItem",
         [=](T& t, const host::Args& a) {
             t.DisableItem(arg(a, 0));
             return done(t);
         }},
        {"DelItem",
         [=](T& t, const host::Args& a) {
             t.DelItem(arg(a, 0));
             return done(t);
         }},
        {"InsItem",
         [=](T& t, const host::Args& a) {
             t.InsItem(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5));
             return done(t);
         }},
        {"DisableAllItem",
         [=](T& t, const host::Args&) {
             t.DisableAllItem();
             return done(t);
         }},
        {"EnableAllItem",
         [=](T& t, const host::Args&) {
             t.EnableAllItem();
             return done(t);
         }},
        {"SendCtrlGroup",
         [](T& t, const host::Args& a) {
             return Value(t.SendCtrlGroup(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)));
         }},
        {"SetProperty",
         [=](T& t, const host::Args& a) {
             t.SetProperty(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4));
             return done(t);
         }},
        {"GetBitmap", [](T& t, const host::Args& a) { return Value(t.GetBitmap(arg(a, 0))); }},
        {"GetToolTip", [](T& t, const host::Args& a) { return Value(t.GetToolTip(arg(a, 0))); }},
        {"GetActivate", [](T& t, const host::Args& a) { return t.GetActivate(arg(a, 0)); }},
        {"CalcDlgSize", [](T& t, const host::Args& a) { return Value(t.CalcDlgSize(arg(a, 0), arg(a, 1))); }},
        {"AddCtrlGroup",
         [](T& t, const host::Args& a) { return Value(t.AddCtrlGroup(arg(a, 0), arg(a, 1))); }},
        {"aTbButton", [](T& t, const host::Args&) { return Value(t.aTbButton); }},
    };
    return table;
}

}  // namespace

bool vkToolBar::hasMessage(std::string_view name) const {
    // SendCtrlGroup relies on this test before it sends, so a method missing from both tables
    // cannot be sent to a group.
    return toolBarTable().find(name) || vkStatic::hasMessage(name);
}

Value vkToolBar::sendMessage(std::string_view name, const host::Args& args) {
    if (auto* method = toolBarTable().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}
