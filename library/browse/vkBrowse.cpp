// The data browse as a control: creation, the outer rectangle, hiding and showing, the focus frame,
// the routing of events, the right-click route and the re-anchoring on a parent's resize.

#include "library/browse/vkBrowse.h"

#include "library/browse/vkSearchWin.h"
#include "library/controls/edit_control.h"
#include "library/controls/vkGroup.h"
#include "library/data/area_bracket.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/make_initialized.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/db/database.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"

namespace {

constexpr int kMinimised = 1;
constexpr int kGroupMember = 4;

// Reads element i as a number; a value that is no array, or one too short, counts as 0, so {5}
// taken as a position means x 5 and y 0.
double at(const host::Value& array, std::size_t i) {
    return array.isArray() && array.array()->size() > i ? (*array.array())[i].number() : 0;
}

}  // namespace

const host::Class& VKBROWSE() {
    static const host::Class kClass("vkBrowse", {&hostPartClass<host::Browse>(), &VKPARENT(), &VKEDIT()});
    return kClass;
}

const host::Class& vkBrowse::classObject() const {
    return VKBROWSE();
}

std::shared_ptr<vkBrowse> vkBrowse::New(const host::Value& oParent, const host::Value& oOwner,
                                        const host::Value& aPos, const host::Value& aSize,
                                        const host::Value& aPP, const host::Value& lVisible) {
    return makeInitialized<vkBrowse>(oParent, oOwner, aPos, aSize, aPP, lVisible);
}

void vkBrowse::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                    const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    initWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
    vkParent::ParentCreate(oParent, oOwner);
    tabStop(true);
    nDBF = 0;
    lBuild = false;
    lEnableSearch = false;
    // Stays 0 until Create builds the search strip, so before that the outer rectangle equals the
    // grid's own.
    nSeekHeight = 0;
    aData = host::Value::array({});
    nRecno = 1;
    nLastRec = 1;
    lEnableAppend = false;
    lAppendMode = false;
    lPrepare = true;
    clipParent(true);
    clipSiblings(true);
    nMode = 0;
    aColProperty = host::Value::array({});
    cPreSearch.clear();
    lHidden = false;
    lChanged = false;
    lCellEdit = false;
    // The callable gets the browse as an argument instead of capturing it, so the stored function
    // holds no reference back to its owner.
    bSearchBlock = [](vkBrowse& browse, std::string& cText) {
        return host::Value(browse.DefaultSearch(cText));
    };
}

void vkBrowse::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                      const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // Without this guard a second call would join the group again and shrink the grid for another
    // search strip.
    if (status() == 1)
        return;
    joinGroup(oParent, GetParent(), self());
    group(kGroupMember);
    createWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
    // With no parent passed and none known yet, the parent is read from the window itself, so this
    // step has to follow createWindow.
    if (!oParent.isObject() && !GetParent())
        ParentCreate(host::Value(std::static_pointer_cast<host::Object>(parent())), oOwner);
    else
        ParentCreate(oParent, oOwner);
    // A forced frame keeps its own setting; otherwise the parent's answer replaces lFocusFrame,
    // and a parent without an answer leaves it alone.
    if (!lForceFrame)
        if (std::optional<bool> on = parentFocusFrame(GetParent()))
            lFocusFrame = *on;
    // The strip is cut from the bottom of the grid, with y counted upwards, so the outer rectangle
    // stays as requested. A grid at y 10 with height 200 becomes y 33 with height 177; the search
    // line takes y 10 with height 22, which leaves one pixel free between them. nSeekHeight must
    // be set here because currentPos and currentSize, read further down, add the strip back.
    if (lEnableSearch) {
        nSeekHeight = kSeekStrip;
        host::PointF p = host::Browse::currentPos();
        host::SizeF s = host::Browse::currentSize();
        // Not repainted yet: the size change that follows paints the grid once in its final place.
        host::Browse::setPos({p.x, p.y + kSeekStrip}, host::Repaint::no);
        host::Browse::setSize({s.width, s.height - kSeekStrip}, host::Repaint::yes);
        oSearchWin = vkSearchWin::New(self(), host::Value(), host::Value::array({p.x, p.y}),
                                      host::Value::array({s.width, kSeekStrip - 1}));
        oSearchWin->Create();
        // A Hide before Create had no search window to act on, so the hidden state is carried over
        // to the new one.
        if (lHidden)
            oSearchWin->Hide();
    }
    host::Value pos = currentPos(), size = currentSize();
    host::ObjectRef parentObject = GetParent();
    host::Value ps = windowSize(parentObject);
    // The distances from the parent's left, bottom, right and top edges, in that order, which
    // vkDoResize works from. A browse at {10, 20} sized {300, 200} in a parent of {400, 300} gives
    // {10, 20, 90, 80}.
    aOrgDist = host::Value::array({at(pos, 0), at(pos, 1), at(ps, 0) - (at(pos, 0) + at(size, 0)),
                                   at(ps, 1) - (at(pos, 1) + at(size, 1))});
    if (auto* group = dynamic_cast<vkGroup*>(parentObject.get()))
        group->AddItem(host::Value(self()));
    takeOverDialog();
    SetColumnProperty();
}

// --- The outer rectangle ------------------------------------------------------------------------

host::Value vkBrowse::currentPos() const {
    // The grid's corner lies nSeekHeight above the outer one, so the strip is taken off y here and
    // added to the height in currentSize.
    host::PointF p = host::Browse::currentPos();
    return host::Value::array({p.x, p.y - nSeekHeight});
}

host::Value vkBrowse::currentSize() const {
    host::SizeF s = host::Browse::currentSize();
    return host::Value::array({s.width, s.height + nSeekHeight});
}

std::array<double, 4> vkBrowse::outerRectangle() const {
    host::PointF p = host::Browse::currentPos();
    host::SizeF s = host::Browse::currentSize();
    return {p.x, p.y - nSeekHeight, s.width, s.height + nSeekHeight};
}

// The inverse of currentPos: the grid goes nSeekHeight above the requested corner and the search
// line onto the corner itself. The answer reports the grid's move only.
bool vkBrowse::setPos(const host::Value& aPos, const host::Value& lRepaint) {
    if (!aPos.isArray())
        return false;
    // Only an explicit .F. suppresses the repaint; a missing or non-logical argument repaints.
    host::Repaint repaint =
        lRepaint.isLogical() && !lRepaint.logical() ? host::Repaint::no : host::Repaint::yes;
    bool done = host::Browse::setPos({at(aPos, 0), at(aPos, 1) + nSeekHeight}, repaint);
    if (oSearchWin)
        oSearchWin->host::Static::setPos({at(aPos, 0), at(aPos, 1)}, repaint);
    return done;
}

bool vkBrowse::setSize(const host::Value& aSize, const host::Value& lRepaint) {
    if (!aSize.isArray())
        return false;
    host::Repaint repaint =
        lRepaint.isLogical() && !lRepaint.logical() ? host::Repaint::no : host::Repaint::yes;
    // An outer height of 200 with a strip of 23 leaves 177 for the grid and 22 for the search
    // line; without a strip the grid gets the full height.
    bool done = host::Browse::setSize({at(aSize, 0), at(aSize, 1) - nSeekHeight}, repaint);
    if (oSearchWin)
        oSearchWin->SetSize(host::Value::array({at(aSize, 0), nSeekHeight - 1}),
                            host::Value(repaint == host::Repaint::yes));
    return done;
}

// --- Hide and show, colour, focus frame ----------------------------------------------------------

void vkBrowse::Hide(const host::Value& lTemporary) {
    // A temporary hide leaves lHidden as it was, so IsHidden still tells a container whether the
    // application itself hid the browse.
    if (!(lTemporary.isLogical() && lTemporary.logical()))
        lHidden = true;
    hide();
    if (oSearchWin)
        oSearchWin->Hide();
}

void vkBrowse::Show() {
    lHidden = false;
    show();
    if (oSearchWin)
        oSearchWin->Show();
}

int vkBrowse::SetColorBG(const host::Value& nColor) {
    int before = colorBG();
    if (nColor.isNumber())
        setColorBG(int(nColor.number()));
    return before;
}

void vkBrowse::ShowFocusFrame(bool lFocus) {
    // The first element of aFocusFrame describes the frame with focus, the third the one without;
    // when there is no array, or no third element, an empty value is passed on instead.
    PaintFocusFrame(lFocus ? (aFocusFrame.isArray() ? (*aFocusFrame.array())[0] : host::Value())
                           : (aFocusFrame.isArray() && aFocusFrame.array()->size() >= 3
                                  ? (*aFocusFrame.array())[2]
                                  : host::Value()));
}

// --- Events --------------------------------------------------------------------------------------

void vkBrowse::handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    switch (nEvent) {
        case host::event::kKeyboard:
            // A block assigned to the grid's keyboard slot is moved into bXKeyboard at the next
            // key, replacing an earlier hook. The slot is emptied before the base class sees the
            // event, so the block is not found in both places.
            if (host::Block slot = this->slot(host::Slot::keyboard)) {
                bXKeyboard = slot;
                setSlot(host::Slot::keyboard, host::Block());
            }
            break;
        case host::event::kPaint:
            // The frame only: moving the focus from a paint would let a repaint change the focus.
            ShowFocusFrame(hasInputFocus());
            break;
        case host::event::kFocusGained: {
            host::ObjectRef parentObject = GetParent();
            tellFocused(parentObject, self());
            ShowFocusFrame(true);
            break;
        }
        case host::event::kFocusLost:
            ShowFocusFrame(false);
            break;
        case kSearchEnterEvent:
            Keyboard(kSearchEnterEvent);
            break;
        case kItemRbDownEvent:
            // The position was already moved into the parent's coordinates by ItemRbDown, so it is
            // passed on unchanged. The return keeps this event from the base class.
            postEvent(host::event::kRightDown, mp1, host::Value(), contextTarget(GetParent()));
            return;
        default:
            break;
    }
    host::Browse::handleEvent(nEvent, mp1, mp2);
}

void vkBrowse::itemRbDown(const host::Value& pos, const host::Value& value) {
    // The grid reports the click in its own corner; the outer rectangle starts nSeekHeight lower.
    ItemRbDown(host::Value::array({at(pos, 0), at(pos, 1) + nSeekHeight}), value);
}

// Posts to the browse itself, so the click comes back through handleEvent later. With a strip of
// 23 and the outer corner at {10, 10}, a grid click at {5, 8} arrives here as {5, 31} and is
// posted as {15, 41}.
void vkBrowse::ItemRbDown(const host::Value& aPos, const host::Value& xValue) {
    host::Value pos = currentPos();
    host::Value moved = host::Value::array({at(aPos, 0) + at(pos, 0), at(aPos, 1) + at(pos, 1)});
    postEvent(kItemRbDownEvent, moved, xValue, self());
}

// Works from the parent's present size and the distances stored by Create, not from the two
// arguments, so a skipped resize, as with a minimised parent, adds no error to the next one.
void vkBrowse::vkDoResize(const host::Value& aOldSize, const host::Value& aNewSize) {
    host::ObjectRef parentObject = GetParent();
    if (!parentObject || frameState(parentObject) == kMinimised)
        return;
    host::Value p = windowSize(parentObject);
    const host::Value& d = aOrgDist;
    // Sized before it is placed, because the anchoring below uses the size actually reached. With
    // distances {10, 20, 90, 80}, a parent grown to {500, 360} gives {400, 260}.
    if (lCanResize)
        setSize(host::Value::array({at(p, 0) - at(d, 2) - at(d, 0), at(p, 1) - at(d, 3) - at(d, 1)}));
    (void)aOldSize;
    (void)aNewSize;
    host::Value pos = currentPos(), size = currentSize();
    // The platform keeps the grid below the top edge; stretched, it keeps its bottom too.
    double x = at(pos, 0), y = lCanResize ? at(d, 1) : at(pos, 1);
    // Values 2 and 4 keep the right distance, 3 and 4 the top one. An unstretched browse of {300,
    // 200} with value 4 moves to {110, 80} in that parent of {500, 360}.
    if (nResPos == 2 || nResPos == 4)
        x = at(p, 0) - at(d, 2) - at(size, 0);
    if (nResPos == 3 || nResPos == 4)
        y = at(p, 1) - at(d, 3) - at(size, 1);
    setPos(host::Value::array({x, y}));
}

// --- Properties ----------------------------------------------------------------------------------

host::Block vkBrowse::SkipblockEx(std::optional<host::Block> bBlock) {
    // An empty block is treated like a missing argument, so it cannot remove the skipper.
    return host::swapSetting(bSkipperEx, bBlock && *bBlock ? bBlock : std::nullopt);
}

vkBrowse::SearchFunction vkBrowse::SearchBlock(std::optional<SearchFunction> bBlock) {
    // An empty function counts as no argument too, which keeps a search callable in place.
    return host::swapSetting(bSearchBlock, bBlock && *bBlock ? bBlock : std::nullopt);
}

bool vkBrowse::EnableSearch(std::optional<bool> lOn) {
    // Create reads this flag when it builds the strip, so it has to be on by then.
    return host::swapSetting(lEnableSearch, lOn);
}

bool vkBrowse::EnableAppend(std::optional<bool> lOn) {
    return host::swapSetting(lEnableAppend, lOn);
}

bool vkBrowse::IsAppendMode(std::optional<bool> lOn) {
    return host::swapSetting(lAppendMode, lOn);
}

std::string vkBrowse::PreSearch(std::optional<std::string> cText) {
    return host::swapSetting(cPreSearch, cText);
}

bool vkBrowse::EnableCellEdit(std::optional<bool> lOn) {
    return host::swapSetting(lCellEdit, lOn);
}

bool vkBrowse::Changed(bool lOn) {
    return std::exchange(lChanged, lOn);
}

host::Block vkBrowse::XKeyboard(const host::Block& bBlock) {
    // An empty block only asks for the present hook; removing it takes the Clear overload.
    return host::swapSetting(bXKeyboard, bool(bBlock), bBlock);
}

host::Block vkBrowse::XKeyboard(Clear) {
    return std::exchange(bXKeyboard, host::Block());
}

// --- Messages by name ----------------------------------------------------------------------------

namespace {
using A = const host::Args&;
// One table serves both hasMessage and sendMessage, so a new entry becomes known and callable
// together. Handlers of methods without a result answer an empty value.
const MessageTable<vkBrowse>& browseMessages() {
    static const MessageTable<vkBrowse> kTable{
        {"Show", [](vkBrowse& b, A) { return b.Show(), host::Value(); }},
        {"Hide", [](vkBrowse& b, A a) { return b.Hide(host::arg(a, 0)), host::Value(); }},
        {"IsHidden", [](vkBrowse& b, A) { return host::Value(b.IsHidden()); }},
        {"RefreshAll", [](vkBrowse& b, A) { return b.RefreshAll(), host::Value(); }},
        {"Changed", [](vkBrowse& b, A) { return host::Value(b.Changed()); }},
        {"Enable", [](vkBrowse& b, A) { return host::Value(b.enable()); }},
        {"Disable", [](vkBrowse& b, A) { return host::Value(b.disable()); }},
        {"vkDoResize",
         [](vkBrowse& b, A a) { return b.vkDoResize(host::arg(a, 0), host::arg(a, 1)), host::Value(); }},
        {"currentPos", [](vkBrowse& b, A) { return b.currentPos(); }},
        {"currentSize", [](vkBrowse& b, A) { return b.currentSize(); }},
        {"ShowFocusFrame",
         [](vkBrowse& b, A a) { return b.ShowFocusFrame(host::arg(a, 0).logical()), host::Value(); }},
        {"dbSelect", [](vkBrowse& b, A) { return host::Value(b.dbSelect()); }},
    };
    return kTable;
}
}  // namespace

bool vkBrowse::hasMessage(std::string_view name) const {
    return browseMessages().find(name) != nullptr;
}

host::Value vkBrowse::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = browseMessages().find(name);
    // An unknown name also answers an empty value, so only hasMessage can tell it from a method
    // without a result.
    return method ? (*method)(*this, args) : host::Value();
}
