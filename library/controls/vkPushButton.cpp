/*
 * Runs a push button from creation through mouse, keyboard and paint events to its activate block.
 * A left press captures the mouse, followPointer tracks the pointer, and a release inside posts
 * the activate event; Enter posts the same event, and the block runs when that event is handled.
 * Captions, bitmaps, fonts and keys may be set before Create, which lays them out and registers
 * the keys; a status of 1 marks a created button, and many methods only store their value until
 * then. A stand-alone button is a tab stop and joins a group, an item does neither.
 */
#include "library/controls/vkPushButton.h"

#include <algorithm>

#include "library/controls/edit_reports.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkPbInnerStatic.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/control_host.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/gui/focus.h"
#include "platform/gui/static.h"

namespace {

constexpr int kFace = 15, kEnter = 13;

// An item gets its fixed colours and font whatever the caller passed. Otherwise the caller's array
// is used as it is, and the default stands in only when no array was given.
host::Value buttonPP(const host::Value& aPP, bool item) {
    if (item)
        return host::Value::array({host::Value::array({4, 15}), host::Value::array({15, "7.Helvetica"})});
    if (!aPP.isArray())
        return host::Value::array({host::Value::array({4, 15}), host::Value::array({15, "8.Helvetica"})});
    return aPP;
}

// Only a logical true counts; nil, numbers and text are all false, so a left-out item flag means a
// stand-alone button.
bool isTrue(const host::Value& v) {
    return v.isLogical() && v.logical();
}

// A stand-alone button 24 high is made 28 high, in the caller's own array.
const host::Value& correctedSize(const host::Value& aSize, bool item) {
    // The test asks for exactly two elements. {80, 24} becomes {80, 28}, and a caller who reuses
    // the array for a second button passes the 28 already, which is left alone.
    if (!item && aSize.isArray() && aSize.array()->size() == 2 && (*aSize.array())[1].isNumber() &&
        (*aSize.array())[1].number() == 24)
        (*aSize.array())[1] = 28;
    return aSize;
}

// Null when there is no parent or the parent is no accelerator; callers must test the result
// before using it.
vkAccelerator* keyboardManager(const host::ObjectRef& o) {
    return dynamic_cast<vkAccelerator*>(o.get());
}

}  // namespace

vkPushButton::vkPushButton(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                           const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible,
                           const host::Value& lItemArg)
    : vkPushButton(false, oParent, oOwner, aPos, aSize, aPP, lVisible, lItemArg) {}

vkPushButton::vkPushButton(RiderTag, const host::Value& oParent, const host::Value& oOwner,
                           const host::Value& aPos, const host::Value& aSize, const host::Value& aPP,
                           const host::Value& lVisible, const host::Value& lItemArg)
    : vkPushButton(true, oParent, oOwner, aPos, aSize, aPP, lVisible, lItemArg) {}

// A rider keeps its caller's font unless it is passed the item flag, but is an item in every other
// respect.
vkPushButton::vkPushButton(bool rider, const host::Value& oParent, const host::Value& oOwner,
                           const host::Value& aPos, const host::Value& aSize, const host::Value& aPPArg,
                           const host::Value& lVisible, const host::Value& lItemArg)
    : vkStatic(oParent, oOwner, aPos, correctedSize(aSize, rider || isTrue(lItemArg)),
               buttonPP(aPPArg, isTrue(lItemArg)), lVisible),
      lItem(rider || isTrue(lItemArg)),
      lTabRider(rider),
      aPP(buttonPP(aPPArg, isTrue(lItemArg))) {
    // The focus frame switch of the program is read here, at construction, so changing it later
    // does not reach a button that already exists.
    if (!lItem) {
        type(host::kStaticPushButtonBase);
        tabStop(true);
        lFocusFrame = ENABLEBUTTONFOCUSFRAME();
    } else {
        tabStop(false);
        lFocusFrame = false;
    }
    setColorBG(kFace);
}

const host::Class& VKPUSHBUTTON() {
    static const host::Class kClass("vkPushButton", {&VKSTATIC(), &VKEDIT()});
    return kClass;
}

const host::Class& vkPushButton::classObject() const {
    return VKPUSHBUTTON();
}

// Only the first successful call builds the button. The group is joined before the host part is
// created, and everything that needs a created button, such as the focus and the layout, comes
// after the second status check.
void vkPushButton::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                          const host::Value& aSize, const host::Value& aPPArg, const host::Value& lVisible) {
    // A caption set on the host part rather than through SetCaption is taken over here, so that it
    // gets the same shortcut and line break handling. An own caption wins.
    if (cCaption.empty() && caption().isText())
        SetCaption(caption());
    if (status() == 1)
        return;
    if (!lItem)
        joinGroup(oParent, GetParent(), shared_from_this());
    vkStatic::Create(oParent, oOwner, aPos, aSize, aPPArg, lVisible);
    // When the host part could not be created, the waiting keys stay in aEvKey, so a later Create
    // can still register them.
    if (status() != 1)
        return;
    if (lItem)
        lFocusFrame = false;
    setColorBG(kFace);
    hStdBitmap = hBitmap;
    if (lPreSelect)
        host::SetAppFocus(std::static_pointer_cast<host::Window>(shared_from_this()));
    if (hBitmap > 0)
        CalcBmpPos();
    if (!cCaption.empty())
        CalcTxtPos();
    // The swap empties the waiting list before any key is registered, so the keys are handed over
    // once. Without an accelerator parent they are dropped.
    std::vector<int> keys;
    keys.swap(aEvKey);
    if (keyboardManager(GetParent()))
        for (int key : keys)
            registerKey(key);
}

// Answers false, with nothing changed, for a button that is not created. The areas are windows of
// their own and have to be disabled along with the button.
bool vkPushButton::Disable() {
    if (status() != 1)
        return false;
    disable();
    if (oBmpArea) {
        oBmpArea->disable();
        PaintBitmap();
    }
    if (oTxtArea)
        oTxtArea->disable();
    return true;
}

bool vkPushButton::Enable() {
    if (status() != 1)
        return false;
    enable();
    if (oBmpArea)
        oBmpArea->enable();
    if (oTxtArea)
        oTxtArea->enable();
    return true;
}

void vkPushButton::Destroy() {
    // The loop goes over the addresses of the members, because reset must clear the members
    // themselves. With copies they would go on pointing at destroyed areas, and the null checks in
    // the other methods would let calls through to them.
    for (auto* area : {&oBmpArea, &oTxtArea})
        if (*area) {
            (*area)->Destroy();
            area->reset();
        }
    vkStatic::Destroy();
}

// A call before Create has no effect; PreSelect is the setting that makes Create take the focus.
void vkPushButton::SetFocus() {
    if (status() == 1)
        host::SetAppFocus(std::static_pointer_cast<host::Window>(shared_from_this()));
}

// The frame, bitmap and caption are painted after the areas are shown, since the last two belong
// on those areas.
void vkPushButton::Show() {
    vkStatic::Show();
    for (auto& area : {oBmpArea, oTxtArea})
        if (area)
            area->Show();
    PaintFrame(false);
    PaintBitmap();
    PaintText();
}

void vkPushButton::Hide(const host::Value& lTemporary) {
    vkStatic::Hide(lTemporary);
    for (auto& area : {oBmpArea, oTxtArea})
        if (area)
            area->Hide();
}

// Works out both positions again from the current bitmap, caption and font. Before Create there is
// nothing to place, and Create does the first layout itself.
void vkPushButton::Refresh() {
    if (status() != 1)
        return;
    CalcBmpPos();
    CalcTxtPos();
}

void vkPushButton::Configure() {
    Refresh();
}

// Answers the font in use before the call; an argument that is not text makes the call a mere
// query. The caption is not placed again here, so a caller whose new font needs other room calls
// Configure afterwards.
std::string vkPushButton::SetFontCompoundName(const host::Value& cFontArg) {
    std::string previous = fontCompoundName();
    if (!cFontArg.isText())
        return previous;
    nFontHeight = 0;
    cFont = cFontArg.text();
    setFontCompoundName(cFont);
    if (oTxtArea)
        oTxtArea->setFontCompoundName(cFont);
    return previous;
}

// Needs both an accelerator parent and an activate block; if either is missing the key is passed
// over without a report.
void vkPushButton::registerKey(int nKey) {
    auto* manager = keyboardManager(GetParent());
    if (manager && bActivate)
        manager->AddEventKey(nKey, bActivate);
}

// A block given here becomes the activate block of the whole button, so a click and Enter run it
// too, not just this key.
void vkPushButton::SetActivateKey(int nKey, const host::Value& bBlock) {
    if (bBlock.isBlock())
        bActivate = bBlock.block();
    if (status() != 1)
        aEvKey.push_back(nKey);
    registerKey(nKey);
}

// The areas lie over the button and would show their own pointer, so those that exist get the same
// one.
void vkPushButton::SetPointer(const std::string& module, int id, int kind) {
    setPointer(module, id, kind);
    for (auto& area : {oTxtArea, oBmpArea})
        if (area)
            area->setPointer(module, id, kind);
}

// Mode 2 is on and 1 is off. Setting either makes the button a switch, since a left press flips
// only between these two values. The repaint is posted, not done at once.
void vkPushButton::SwitchOn() {
    nSwitchMode = 2;
    if (status() == 1)
        postEvent(host::event::kPaint, {}, {}, shared_from_this());
}

void vkPushButton::SwitchOff() {
    nSwitchMode = 1;
    if (status() == 1)
        postEvent(host::event::kPaint, {}, {}, shared_from_this());
}

void vkPushButton::SetCaption(const host::Value& cCaptionArg, const host::Value& lReconfigure) {
    if (!cCaptionArg.isText())
        return;
    bool reconfigure = lReconfigure.isLogical() ? lReconfigure.logical() : true;
    std::string text = cCaptionArg.text();
    // With automatic shortcuts each '~' becomes '&', and a caption without any mark gets one in
    // front: "~Save" and "Save" both end as "&Save". Without the setting the text is kept as
    // given.
    if (lAutoShortcut) {
        std::replace(text.begin(), text.end(), '~', '&');
        if (text.find('&') == std::string::npos)
            text.insert(text.begin(), '&');
    }
    bool marked = text.find('&') != std::string::npos;
    cCaption = text;
    // cCaption keeps the text with its semicolons, while cXCaption holds a carriage return for
    // each: "Save;all" becomes "Save", a return and "all". Both must be set together.
    cXCaption = text;
    std::replace(cXCaption.begin(), cXCaption.end(), ';', '\r');
    // The accelerator is told only once the button is created, and also when the new caption has
    // no mark, which the last argument tells it.
    if (auto* manager = keyboardManager(GetParent()); manager && status() == 1)
        manager->ChangeShortCut(shared_from_this(), host::Value(cCaption), host::Value(marked));
    if (status() == 1 && reconfigure)
        Configure();
}

// Answers the block in force before the call. Anything but a block, nil included, leaves it in
// place, so the activate block can be replaced but not removed here.
host::Value vkPushButton::Activate(const host::Value& bBlock) {
    host::Value previous = activateBlock();
    if (bBlock.isBlock())
        bActivate = bBlock.block();
    return previous;
}

host::Value vkPushButton::Bitmap(const host::Value& nId) {
    return host::swapSetting(hBitmap, nId.isNumber(), int(nId.number()));
}

host::Value vkPushButton::BitmapSize(const host::Value& aSize) {
    return host::swapSetting(aBmpSizeSet, aSize.isArray(), aSize);
}

// Takes effect only before Create. On a created button the value is ignored and the call just
// answers the current setting.
bool vkPushButton::SetDefault(std::optional<bool> lOn) {
    return host::swapSetting(lDefault, status() != 1 ? lOn : std::nullopt);
}

// The colour is kept in any case, but only an existing text area of a created button shows it at
// once.
host::Value vkPushButton::SetTextColor(const host::Value& nColor) {
    int previous = nTextColor;
    if (nColor.isNumber()) {
        nTextColor = int(nColor.number());
        if (status() == 1 && oTxtArea)
            oTxtArea->setColorFG(nTextColor);
    }
    return previous;
}

// Lays the button out again only when told to with a logical true, unlike SetCaption, which does
// so unless it is told not to. Several changes can thus be made before one Configure.
void vkPushButton::SetBitmap(const host::Value& nId, const host::Value& lReconfigure) {
    if (!nId.isNumber())
        return;
    hBitmap = int(nId.number());
    if (status() == 1 && lReconfigure.isLogical() && lReconfigure.logical())
        Configure();
}

bool vkPushButton::PreSelect(std::optional<bool> lOn) {
    return host::swapSetting(lPreSelect, lOn);
}

// An area copies the tooltip when it is built, so a later change has to be handed to the existing
// areas as well. An empty string is a value and replaces the text; no value only asks.
std::string vkPushButton::Tooltip(std::optional<std::string> cText) {
    std::string previous = cTooltip;
    if (cText) {
        cTooltip = *cText;
        for (auto& area : {oBmpArea, oTxtArea})
            if (area)
                area->Tooltip(cTooltip);
    }
    return previous;
}

bool vkPushButton::BitmapAutosize(std::optional<bool> lOn) {
    return host::swapSetting(lBmpAutoSize, lOn);
}

// No argument only asks, nil removes the block and a block replaces it; other values change
// nothing.
host::Value vkPushButton::XKeyboard(std::optional<host::Value> bBlock) {
    host::Value previous = bXKeyboard ? host::Value(bXKeyboard) : host::Value();
    if (bBlock) {
        if (bBlock->isBlock())
            bXKeyboard = bBlock->block();
        else if (bBlock->isNil())
            bXKeyboard = {};
    }
    return previous;
}

void vkPushButton::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    auto keep = shared_from_this();  // the activate block may destroy the button
    if (code == host::event::kKeyboard) {
        // A block put in the host's keyboard slot is moved to bXKeyboard and the slot emptied, so
        // that Keyboard runs it after the key's own handling. It replaces a block set through
        // XKeyboard.
        if (host::Block slotBlock = slot(host::Slot::keyboard)) {
            bXKeyboard = slotBlock;
            setSlot(host::Slot::keyboard, {});
        }
    }
    host::ObjectRef parent = GetParent();
    // True means the activate block has run. The button may be destroyed by then, so the event
    // goes no further.
    if (isPlain() && plainButtonEvent(code, mp1, keep, parent))
        return;
    if (code == host::event::kPaint && isShowing()) {
        // The host's own look lands first, then the button is drawn over it. The host part paints
        // synchronously here, so the button needs no pause for it to land: a pause of a hundredth
        // for every button made a record window with its buttons take a fifth of a second to paint.
        vkStatic::handleEvent(code, mp1, mp2);
        paintOverHostLook(keep, parent);
        return;
    }
    vkStatic::handleEvent(code, mp1, mp2);
}

// Answers true only when an activate block was run; after every other event the caller passes the
// event on to the static as well.
bool vkPushButton::plainButtonEvent(int code, const host::Value& mp1, const host::ObjectRef& keep,
                                    const host::ObjectRef& parent) {
    switch (code) {
        case host::event::kLeftDown:
            // The mode flips on the press, before the frame is painted. A button whose mode is
            // neither 1 nor 2 is no switch and keeps its mode.
            if (nSwitchMode == 2)
                nSwitchMode = 1;
            else if (nSwitchMode == 1)
                nSwitchMode = 2;
            host::SetAppFocus(std::static_pointer_cast<host::Window>(keep));
            lPressed = true;
            PaintFrame(true);
            PaintFocusFrame(true);
            // With the mouse captured, motion and the release reach the button even outside its
            // edges. Otherwise a release out there would leave lPressed set and the frame pressed.
            captureMouse(true);
            break;
        case host::event::kLeftUp:
        case host::event::kMotion:
            followPointer(code, mp1, keep);
            break;
        case host::event::kActivate:
            // The event was posted by a release or by Enter, so the block runs after that input
            // has been dealt with and the mouse capture has ended. The button passes itself as the
            // third argument.
            if (bActivate) {
                bActivate(host::Value(), host::Value(), host::Value(keep));
                return true;
            }
            break;
        case host::event::kFocusGained:
            tellLastFocus(parent, keep);
            PaintFocusFrame(true);
            if (ControlHost* host = controlHost(parent))
                host->takeCurrent(keep);
            break;
        case host::event::kFocusLost:
            PaintFocusFrame(false);
            break;
        default:
            break;
    }
    return false;
}

// Follows a press until the release. lPressed says that a press began on this button, and
// lOutOfSize that the pointer has since left it.
void vkPushButton::followPointer(int code, const host::Value& mp1, const host::ObjectRef& keep) {
    // A missing coordinate becomes -1, which counts as outside, so a release without a position
    // activates nothing.
    double x = mp1.isArray() && !mp1.array()->empty() ? (*mp1.array())[0].number() : -1;
    double y = mp1.isArray() && mp1.array()->size() > 1 ? (*mp1.array())[1].number() : -1;
    host::SizeF size = currentSize();
    // The edges themselves are not inside, and the test for motion below does not count them as
    // outside either. With a width of 80, a release at x 80 activates nothing, while motion to x
    // 80 leaves the frame as it was.
    bool inside = x > 0 && x < size.width && y > 0 && y < size.height;
    if (code == host::event::kLeftUp) {
        // A release whose press did not begin here, such as one dragged in from another control,
        // is ignored.
        if (!lPressed)
            return;
        lOutOfSize = false;
        lPressed = false;
        // The frame is restored and the capture given up before the activate event is posted, so
        // the block may open a window or destroy the button without a press still pending.
        PaintFrame(false);
        PaintFocusFrame(true);
        captureMouse(false);
        if (inside)
            postEvent(host::event::kActivate, {}, {}, keep);
        return;
    }
    if (x < 0 || x > size.width || y < 0 || y > size.height) {
        // The flag lets the frame be painted once for each crossing of the edge and not for every
        // motion event.
        if (!lOutOfSize) {
            lOutOfSize = true;
            PaintFrame(false);
        }
    } else if (inside && lOutOfSize) {
        // Coming back with the button still held shows the pressed frame again, and a release now
        // activates.
        lOutOfSize = false;
        PaintFrame(true);
    }
}

// Draws from the bottom up: frame, bitmap, caption and then the focus frame, which would be
// painted over if it came earlier.
void vkPushButton::paintOverHostLook(const host::ObjectRef& keep, const host::ObjectRef& parent) {
    PaintFrame(host::Value(), true);
    PaintBitmap();
    PaintText();
    if (hasInputFocus() && isPlain()) {
        // A plain button with the focus draws its own focus frame. In the other cases the parent
        // draws it, if it can and lFocusFrame is on, with the third element of aFocusFrame, so
        // that array needs at least three.
        PaintFocusFrame(true);
    } else if (auto* painter = dynamic_cast<FocusFramePainter*>(parent.get()); painter && lFocusFrame) {
        painter->PaintFocusFrame(keep, (*aFocusFrame.array())[2]);
    }
    lBuild = true;
}

void vkPushButton::Keyboard(int key) {
    // Enter is used up here: neither the static nor the keyboard block sees it. On a button that
    // is not plain it is handled like any other key.
    if (isPlain() && key == kEnter) {
        postEvent(host::event::kActivate, {}, {}, shared_from_this());
        return;
    }
    vkStatic::Keyboard(key);
    // The block runs after the static has handled the key, and gets the key first and the button
    // third.
    if (bXKeyboard)
        bXKeyboard(host::Value(key), host::Value(), host::Value(shared_from_this()));
}

namespace {

using A = const host::Args&;

// An argument that is missing or not logical becomes no value, which turns a setter into a query.
std::optional<bool> logicalArg(A a) {
    host::Value v = host::arg(a, 0);
    return v.isLogical() ? std::optional<bool>(v.logical()) : std::nullopt;
}

// Maps message names to methods for callers that reach the button by name. The table is built on
// the first call and shared by all buttons; methods without a result answer nil through the comma
// expressions.
const MessageTable<vkPushButton>& buttonMessages() {
    static const MessageTable<vkPushButton> kTable{
        {"SetDefault", [](vkPushButton& b, A a) { return host::Value(b.SetDefault(logicalArg(a))); }},
        {"GetCaption", [](vkPushButton& b, A) { return host::Value(b.GetCaption()); }},
        {"SetCaption",
         [](vkPushButton& b, A a) { return b.SetCaption(host::arg(a, 0), host::arg(a, 1)), host::Value(); }},
        {"SwitchMode", [](vkPushButton& b, A) { return host::Value(b.SwitchMode()); }},
        {"SwitchOn", [](vkPushButton& b, A) { return b.SwitchOn(), host::Value(); }},
        {"SwitchOff", [](vkPushButton& b, A) { return b.SwitchOff(), host::Value(); }},
        {"PaintFrame",
         [](vkPushButton& b, A a) { return b.PaintFrame(host::arg(a, 0), host::arg(a, 1)), host::Value(); }},
        {"Activate", [](vkPushButton& b, A a) { return b.Activate(host::arg(a, 0)); }},
        {"Bitmap", [](vkPushButton& b, A a) { return b.Bitmap(host::arg(a, 0)); }},
        {"SetBitmap",
         [](vkPushButton& b, A a) { return b.SetBitmap(host::arg(a, 0), host::arg(a, 1)), host::Value(); }},
        {"GetBitmap", [](vkPushButton& b, A) { return host::Value(b.GetBitmap()); }},
        {"Tooltip",
         [](vkPushButton& b, A a) {
             // Only text sets the tooltip; any other argument just asks for the current one.
             host::Value v = host::arg(a, 0);
             return host::Value(b.Tooltip(v.isText() ? std::optional<std::string>(v.text()) : std::nullopt));
         }},
        {"SetActivateKey",
         [](vkPushButton& b, A a) {
             // A key that is not a number is ignored, along with the block that came with it.
             if (host::arg(a, 0).isNumber())
                 b.SetActivateKey(int(host::arg(a, 0).number()), host::arg(a, 1));
             return host::Value();
         }},
        {"Show", [](vkPushButton& b, A) { return b.Show(), host::Value(); }},
        {"Hide", [](vkPushButton& b, A a) { return b.Hide(host::arg(a, 0)), host::Value(); }},
        {"IsHidden", [](vkPushButton& b, A) { return host::Value(b.IsHidden()); }},
        {"Enable", [](vkPushButton& b, A) { return host::Value(b.Enable()); }},
        {"Disable", [](vkPushButton& b, A) { return host::Value(b.Disable()); }},
        {"SetFocus", [](vkPushButton& b, A) { return b.SetFocus(), host::Value(); }},
        {"Configure", [](vkPushButton& b, A) { return b.Configure(), host::Value(); }},
        {"Refresh", [](vkPushButton& b, A) { return b.Refresh(), host::Value(); }},
    };
    return kTable;
}

}  // namespace

// Looks only in the button's own table; names known to a base class alone are not found here.
bool vkPushButton::hasMessage(std::string_view name) const {
    return buttonMessages().find(name) != nullptr;
}

// An unknown name answers nil, just as a method without a result does, so a caller who must tell
// them apart asks hasMessage first.
host::Value vkPushButton::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = buttonMessages().find(name);
    return method ? (*method)(*this, args) : host::Value();
}
