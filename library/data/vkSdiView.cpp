// The data view's window: where it lies, its creation, display, focus and keys.

#include "library/data/vkSdiView.h"

#include "library/data/view_holder.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/object_tests.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/db/database.h"
#include "platform/events/event_codes.h"

namespace {

// The window the view lies in, for Init: a dialog's drawing area, a drawing area as it is, else the
// application object's drawing area (or the application window itself when it has none).
host::Value resolvedParent(const host::Value& oParent) {
    host::ObjectRef parent = oParent.isObject() ? oParent.object() : host::ObjectRef();
    if (isHostDialog(parent))
        return host::Value(drawingAreaOf(parent));
    if (isDrawingArea(parent))
        return oParent;
    host::ObjectRef app = GETAPP();
    host::ObjectRef area = drawingAreaOf(app);
    return host::Value(area ? area : app);
}

// Goes through the same tests as resolvedParent, so the two answers belong together: a dialog
// gives its drawing area there and itself here, a drawing area gives itself there and its parent
// here.
host::ObjectRef resolvedDialog(const host::Value& oParent) {
    host::ObjectRef parent = oParent.isObject() ? oParent.object() : host::ObjectRef();
    if (isHostDialog(parent))
        return parent;
    if (isDrawingArea(parent))
        return hostParent(parent);
    return GETAPP();
}

// Without a size array the view takes the size of the window it lies in.
host::Value initialSize(const host::Value& aSize, const host::Value& parent) {
    if (aSize.isArray())
        return aSize;
    return windowSize(parent.isObject() ? parent.object() : host::ObjectRef());
}

}  // namespace

// The unnamed third argument, the position, is not used: a view constructed here starts at {0, 0}
// of its parent.
vkSdiView::vkSdiView(const host::Value& oParent, const host::Value& oOwner, const host::Value&,
                     const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkStatic(resolvedParent(oParent), oOwner, host::Value::array({0, 0}),
               initialSize(aSize, resolvedParent(oParent)), aPP, lVisible) {
    oSdiDlg = resolvedDialog(oParent);
    // Only a view without a size of its own goes through CheckSize at its first Show.
    lCheckSize = !aSize.isArray();
    clipSiblings(true);
    setCaption("");
    lFormKeys = true;
    lAccelerator = true;
}

const host::Class& VKSDIVIEW() {
    static const host::Class kClass(
        "vkSdiView", {&VKSTATIC(), &VKACCELERATOR(), &VKNAVIGATEDB(), &VKCONTAINER(), &VKEDIT()});
    return kClass;
}

const host::Class& vkSdiView::classObject() const {
    return VKSDIVIEW();
}

std::shared_ptr<vkSdiView> vkSdiView::self() {
    // Unchecked casts are enough, as the pointer comes from this very object. It must be owned by
    // a shared_ptr already, so this cannot be called from the constructor.
    return std::static_pointer_cast<vkSdiView>(std::static_pointer_cast<vkStatic>(shared_from_this()));
}

// --- Window life ----------------------------------------------------------------------------------

void vkSdiView::Create(const host::Value& oParentArg, const host::Value& oOwner, const host::Value& aPosArg,
                       const host::Value& aSizeArg, const host::Value& aPP, const host::Value& lVisibleArg) {
    // Status 1 stands for a window that exists; a second Create changes nothing.
    if (status() == 1)
        return;
    // Hidden until the first Show has built it, unless the caller asks otherwise.
    host::Value lVisible = lVisibleArg.isLogical() ? lVisibleArg : host::Value(false);
    tabStop(false);
    setCaption("");
    // A size given here has the same effect as one given to the constructor: the first Show leaves
    // CheckSize out.
    if (aSizeArg.isArray())
        lCheckSize = false;
    host::Value oParent = oParentArg, aPos = aPosArg, aSize = aSizeArg;
    host::ObjectRef given = oParentArg.isObject() ? oParentArg.object() : host::ObjectRef();
    // For a dialog or drawing area the view fills the whole area, so the position and size passed
    // in are replaced. Any other parent goes to vkStatic::Create with the caller's values
    // unchanged.
    if (isHostDialog(given) || isDrawingArea(given)) {
        oParent = resolvedParent(oParentArg);
        oSdiDlg = resolvedDialog(oParentArg);
        aPos = host::Value::array({0, 0});
        aSize = windowSize(oParent.object());
    }
    vkStatic::Create(oParent, oOwner, aPos, aSize, aPP, lVisible);
    ContainerCreate();
    if (auto* app = dynamic_cast<ViewHolder*>(GetParent().get()))
        app->AddView(host::Value(shared_from_this()));
}

void vkSdiView::Destroy() {
    if (status() != 1)
        return;
    // Has to happen before vkNavigateDB::Destroy, which may close the work area. The used() test
    // covers an area that was closed elsewhere in the meantime.
    if (nDbSelect > 0 && host::db::used(nDbSelect))
        host::db::area(nDbSelect).deregisterClient(client());
    // Needs the window: Hide returns without doing anything once the status is no longer 1, so it
    // comes before vkStatic::Destroy.
    Hide();
    if (auto* app = dynamic_cast<ViewHolder*>(GetDialog().get()))
        app->RemoveView(host::Value(shared_from_this()));
    vkStatic::Destroy();
    vkNavigateDB::Destroy();
    ContainerDestroy();
}

void vkSdiView::resetShortcuts() {
    if (lAccelerator)
        Reset();
}

// ScatterChilds collects into aTmpControls, which is why that list is emptied before and after;
// aControls is replaced as a whole, so controls removed since the last run drop out.
void vkSdiView::collectControls() {
    aTmpControls.clear();
    ScatterChilds(shared_from_this(), true, true, lAccelerator);
    aControls = aTmpControls;
    aTmpControls.clear();
}

void vkSdiView::showControls(bool lAll) {
    // Walks a copy, so that a change to aControls while the controls are being shown does not
    // invalidate the loop.
    for (const host::ObjectRef& control : std::vector<host::ObjectRef>(aControls)) {
        // A control that does not implement HideQuery counts as not hidden. With lAll the hidden
        // marks are passed over and each control is shown.
        auto* hidden = dynamic_cast<HideQuery*>(control.get());
        if (!lAll && hidden && hidden->IsHidden())
            continue;
        showControl(control);
    }
}

// Answers whether the caller should read the record. A missing block and an answer that is not a
// logical both mean yes; false holds back only the reading, and the view is shown all the same.
bool vkSdiView::activate() {
    if (!bActivate.isBlock())
        return true;
    host::Value answer = bActivate.block()(host::Value(shared_from_this()));
    return answer.isLogical() ? answer.logical() : true;
}

// The first call builds the view: it collects the controls, settles size and position, reads the
// record, creates the accelerator and announces the state. Later calls find lBuild set and only
// display the window and controls again, reading anew unless there are unsaved edits.
void vkSdiView::Show() {
    if (status() != 1)
        return;
    if (!isEnabled())
        enable();
    if (!lBuild) {
        if (!lScatterEditCtrl) {
            collectControls();
            lScatterEditCtrl = true;
        }
        if (lCheckSize)
            CheckSize();
        if (lCenter)
            CenterView();
        bool read = activate();
        if (read)
            ReadData();
        lBuild = true;
        if (lAccelerator && AcceleratorStatus() != 1)
            AcceleratorCreate();
        // The state the reading found is announced: a table at its end shows a new record, and the
        // state handler must not enable the commands of a stored record for it.
        SetChangeState(read ? nReadState : nChangeState, true);
        showControls(false);
        vkStatic::Show();
        // On the first Show the block runs a second time, now with the window displayed, and its
        // answer is not used. Later calls of Show run it once.
        if (bActivate.isBlock())
            bActivate.block()(host::Value(shared_from_this()));
        SetFocus(host::Value(GetFirstFocusCtrl()));
        return;
    }
    vkStatic::Show();
    if (aControls.empty())
        collectControls();
    showControls(false);
    // A view shown again must not throw away what the user typed and has not saved yet.
    bool edited = nChangeState == change_state::kEdited || nChangeState == change_state::kNewRecordEdited;
    // activate() stands first on purpose of order: the block then runs even when edits keep the
    // record from being read again.
    if (activate() && !edited)
        ReadData();
    SetFocus(host::Value(GetFirstFocusCtrl()));
}

void vkSdiView::Hide(const host::Value&) {
    if (status() != 1)
        return;
    // Also reached when the view is hidden before its first Show. That does not set
    // lScatterEditCtrl, so the first Show can still collect the controls afresh.
    if (aControls.empty())
        collectControls();
    vkStatic::Hide();
    // Hidden for the time being only: the controls keep their own hidden marks, so the next Show
    // displays them again while those the application hid stay hidden.
    for (const host::ObjectRef& control : std::vector<host::ObjectRef>(aControls))
        hideControl(control, true);
}

// Unlike Show, this also displays controls that carry a hidden mark, because it passes true to
// showControls. It answers the view itself so that calls can be chained.
vkSdiView& vkSdiView::Refresh() {
    RegisterControl();
    showControls(true);
    SetFocus();
    return *this;
}

// --- Accessors --------------------------------------------------------------------------------------

int vkSdiView::ColorBG(const host::Value& nColor) {
    int previous = colorBG();
    if (nColor.isNumber())
        setColorBG(int(nColor.number()));
    return previous;
}

host::Value vkSdiView::ViewID(const host::Value& nID) {
    host::Value previous = nViewID;
    // The application keeps the view under this number from Create on.
    if (nID.isNumber() && status() != 1)
        nViewID = nID;
    return previous;
}

// Anything but a block clears the setting, unlike the navigator's accessors, which keep theirs.
// ActivateBlock with nil answers the block held so far and leaves the view without one.
host::Value vkSdiView::ActivateBlock(const host::Value& bBlock) {
    host::Value previous = bActivate;
    bActivate = bBlock.isBlock() ? bBlock : host::Value();
    return previous;
}

host::Value vkSdiView::XKeyboard(const host::Value& bBlock) {
    // A block replaces the handler and nil removes it; a value of another type only reads it.
    return host::swapSetting(bXKeyboard, bBlock.isBlock() || bBlock.isNil(), bBlock);
}

bool vkSdiView::SetReadOnly(const host::Value& lReadOnly) {
    // Taken before the switch, as the answer is the earlier setting.
    bool before = lDlgReadOnly;
    // lBuild tells switchReadOnly whether the view has been built, and its answer decides whether
    // the record is read again.
    if (switchReadOnly(lReadOnly, lBuild))
        ReadData();
    return before;
}

// --- Focus and keys ---------------------------------------------------------------------------------

void vkSdiView::SetFocus(const host::Value& oCtrl) {
    if (status() != 1)
        return;
    // Focus goes to the view first and from there to the control that SetFocusTo picks.
    setFocusWindow(shared_from_this());
    SetFocusTo(oCtrl, true);
}

// An object other than the view is the target as it is. Otherwise a number, or a view not built
// yet, picks the first focus control, and anything else the one that had the focus last. On a
// built view whose last control was B, SetFocusTo(1) goes to the first control and SetFocusTo with
// nil goes back to B.
void vkSdiView::SetFocusTo(const host::Value& xCtrl, const host::Value& lSetFocus) {
    if (status() != 1)
        return;
    host::ObjectRef me = shared_from_this();
    host::ObjectRef target = xCtrl.isObject() ? xCtrl.object() : host::ObjectRef();
    if (!target || target == me) {
        if (!lBuild || xCtrl.isNumber())
            target = GetFirstFocusCtrl();
        if (!target || target == me) {
            target = GetLastFocusCtrl();
            // The view can itself be recorded as the last focus holder; the first control is then
            // taken instead.
            if (target == me)
                target = GetFirstFocusCtrl();
        }
    }
    // With false the target is only remembered as the last focus control, and the keyboard focus
    // stays where it is.
    bool lSet = lSetFocus.isLogical() ? lSetFocus.logical() : true;
    if (isLive(target)) {
        SetLastFocusCtrl(target);
        // The view is left out because its own focus event calls this method again.
        if (target != me && lSet)
            setFocusWindow(target);
    }
}

void vkSdiView::Keyboard(int nKey) {
    // The accelerator has the first say: a key it takes reaches neither vkStatic nor the
    // bXKeyboard block.
    if (lAccelerator && AcceleratorKeyboard(nKey))
        return;
    vkStatic::Keyboard(nKey);
    if (bXKeyboard.isBlock())
        bXKeyboard.block()(nKey, host::Value(), host::Value(shared_from_this()));
}

void vkSdiView::handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    // Makes up for an accelerator that does not exist yet, whichever event arrives first after
    // Create.
    if (lAccelerator && AcceleratorStatus() != 1)
        AcceleratorCreate();
    switch (nEvent) {
        case host::event::kKeyboard:
            // A handler the application put into the keyboard slot is moved to bXKeyboard, where
            // Keyboard runs it after the view's own handling. The slot is emptied, so the move
            // happens once for each handler set, and a newer one replaces the older.
            if (host::Block hook = slot(host::Slot::keyboard)) {
                bXKeyboard = hook;
                setSlot(host::Slot::keyboard, {});
            }
            break;
        case host::event::kLeftDown:
            // A click on the view itself brings the focus to it, and the focus event below then
            // passes it on to a control.
            setFocusWindow(shared_from_this());
            break;
        case host::event::kFocusGained: {
            if (ControlHost* host = controlHost(GetParent()))
                host->rememberFocus(shared_from_this());
            // The empty target means the control that had the focus last, so returning to the view
            // resumes where the user left it.
            SetFocusTo({}, true);
            break;
        }
        default:
            break;
    }
    // Events handled above still go on to the base class, so the cases add to its handling and do
    // not replace it.
    vkStatic::handleEvent(nEvent, mp1, mp2);
}

// --- Messages by name -------------------------------------------------------------------------------

namespace {

// Maps message names to method calls for callers that know a method only by its name. Entries for
// methods without a result use the comma operator to call first and then answer nil.
const MessageTable<vkSdiView>& viewMessages() {
    using A = const host::Args&;
    using V = vkSdiView;
    // Turns an argument that is not an object into an empty reference, so the methods taking a
    // control need not test the value's type.
    auto object = [](const host::Args& a) {
        host::Value v = host::arg(a, 0);
        return v.isObject() ? v.object() : host::ObjectRef();
    };
    static const MessageTable<vkSdiView> kTable{
        {"Show", [](V& v, A) { return v.Show(), host::Value(); }},
        {"Hide", [](V& v, A) { return v.Hide(), host::Value(); }},
        {"Destroy", [](V& v, A) { return v.Destroy(), host::Value(); }},
        {"Refresh", [](V& v, A) { return v.Refresh(), host::Value(); }},
        {"DefaultButton", [object](V& v, A a) { return host::Value(v.DefaultButton(object(a))); }},
        {"drawingArea", [](V& v, A) { return host::Value(v.drawingArea()); }},
        {"ClientArea", [](V& v, A) { return host::Value(v.ClientArea()); }},
        {"GetDialog", [](V& v, A) { return host::Value(v.GetDialog()); }},
        {"ViewID", [](V& v, A a) { return v.ViewID(host::arg(a, 0)); }},
        {"IsAppendMode", [](V& v, A) { return host::Value(v.IsAppendMode()); }},
        {"EnableFocusFrame", [](V& v, A) { return host::Value(v.EnableFocusFrame()); }},
        {"SetChangeState",
         [](V& v, A a) {
             return host::Value(v.SetChangeState(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2)));
         }},
        {"GetChangeState", [](V& v, A) { return host::Value(v.GetChangeState()); }},
        {"SetLastFocusCtrl", [object](V& v, A a) { return v.SetLastFocusCtrl(object(a)), host::Value(); }},
        {"GetLastFocusCtrl", [](V& v, A) { return host::Value(v.GetLastFocusCtrl()); }},
        {"SetFocus", [](V& v, A a) { return v.SetFocus(host::arg(a, 0)), host::Value(); }},
        {"SetFocusTo",
         [](V& v, A a) { return v.SetFocusTo(host::arg(a, 0), host::arg(a, 1)), host::Value(); }},
        {"ReadData", [](V& v, A a) { return v.ReadData(host::arg(a, 0)), host::Value(); }},
        {"WriteData",
         [](V& v, A a) {
             return host::Value(v.WriteData(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2)));
         }},
        {"AppendData", [](V& v, A a) { return host::Value(v.AppendData(host::arg(a, 0))); }},
        {"Append", [](V& v, A a) { return host::Value(v.Append(host::arg(a, 0))); }},
        {"DeleteData", [](V& v, A a) { return host::Value(v.DeleteData(host::arg(a, 0), host::arg(a, 1))); }},
        {"UndoAll", [](V& v, A) { return v.UndoAll(), host::Value(); }},
        {"CopyMarked", [](V& v, A) { return v.CopyMarked(), host::Value(); }},
        {"CutMarked", [](V& v, A) { return v.CutMarked(), host::Value(); }},
        {"PasteMarked", [](V& v, A) { return v.PasteMarked(), host::Value(); }},
        {"Skip", [](V& v, A a) { return host::Value(v.Skip(host::arg(a, 0))); }},
        {"Goto", [](V& v, A a) { return v.Goto(host::arg(a, 0)), host::Value(); }},
        {"GoTop", [](V& v, A) { return v.GoTop(), host::Value(); }},
        {"GoBottom", [](V& v, A) { return v.GoBottom(), host::Value(); }},
    };
    return kTable;
}

}  // namespace

// Looks in the same table and then the same base class as sendMessage, so a name reported here is
// one that sendMessage can pass on.
bool vkSdiView::hasMessage(std::string_view name) const {
    return viewMessages().find(name) != nullptr || vkStatic::hasMessage(name);
}

host::Value vkSdiView::sendMessage(std::string_view name, const host::Args& args) {
    // The view's own table comes first, so a name listed there hides the message of the same name
    // in vkStatic.
    if (const auto* method = viewMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}
