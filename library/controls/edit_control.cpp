/*
 * Runs a data-bound control around a host part that it reaches only through part() and binding().
 * Init prepares the part; Create makes its window and settles the logical parent, on which the
 * frame setting, change notices and forwarded clicks depend. After that protocolEvent sees events
 * before the host part and turns focus, selection, paint and right clicks into validation, frame
 * painting and notices. Values pass through the binding, whose changed flag is set by reportChange
 * and cleared by SetData when it loads a value. Entries and setting controls vary the focus
 * handling and the group registration.
 */
#include "library/controls/edit_control.h"

#include "library/controls/vkSettingGroup.h"
#include "platform/core/swap_setting.h"
#include "platform/events/key_codes.h"

void EditControl::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                       const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // A visibility that is not a logical counts as visible.
    part().init(asPart(oParent), asPart(oOwner), toPoint(aPos), toSize(aSize), aPP,
                lVisible.isLogical() ? lVisible.logical() : true);
    vkParent::ParentCreate(oParent, oOwner);
    part().tabStop(true);
    lHidden = false;
}

void EditControl::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                         const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    joinGroup(oParent, GetParent(), self());
    createPart(oParent, oOwner, aPos, aSize, aPP, lVisible);
    // Must follow createPart, because GetParent() may name the final logical parent only from then
    // on.
    takeDialogFrame();
}

bool EditControl::protocolEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) {
    if (part().status() != 1)
        return false;
    // The control's own handler comes first; its false ends the event for the protocol and the
    // host part alike.
    if (!controlEvent(nEvent, mp1, mp2))
        return false;
    switch (nEvent) {
        case host::event::kKeyboard:
            // This happens before the host part sees the key, so it finds its slot already empty.
            takeKeyboardSlot();
            break;
        case host::event::kFocusLost:
            focusLost();
            break;
        case host::event::kFocusGained:
            focusGained();
            break;
        case host::event::kSelection:
            if (reportsSelection())
                reportChange();
            break;
        case host::event::kPaint:
            // Colour 1 marks the focus; otherwise restingFrame() gives the number, which a derived
            // control may override.
            PaintFocusFrame(frameColor(part().hasInputFocus() ? 1 : restingFrame()));
            break;
        case host::event::kRightDown:
            rightDown(mp1);
            break;
        default:
            break;
    }
    return true;
}

host::Value EditControl::SetData(const host::Value& xValue) {
    if (xValue.isNil()) {
        if (!binding().dataLink())
            return binding().editBuffer();
        // The field read again is what the control shows now: a change the user made to the value
        // before is gone with it, and must not be saved as one, nor keep its form edited.
        binding().changed(false);
        return binding().setData();
    }
    binding().changed(false);
    return binding().setData(xValue);
}

bool EditControl::Validate(bool lAll) {
    host::Block check = binding().validate();
    if (!check)
        return true;
    host::Value answer = check(self(), lAll);
    // Only a logical true passes: a block that answers nothing, or a value of another type, fails
    // the check.
    return answer.isLogical() && answer.logical();
}

host::Block EditControl::PreValidate(std::optional<host::Block> bBlock) {
    // An empty block counts as no argument, so this call can set or replace the hook but not
    // remove it.
    if (bBlock && *bBlock)
        bPreBlock = *bBlock;
    return bPreBlock;
}

host::Block EditControl::PostValidate(std::optional<host::Block> bBlock) {
    if (bBlock && *bBlock)
        return binding().validate(*bBlock);
    return binding().validate();
}

host::Block EditControl::XKeyboard(const host::Block& bBlock) {
    return host::swapSetting(bXKeyboard, bool(bBlock), bBlock);
}

void EditControl::Hide(const host::Value& lTemporary) {
    // Only a logical true is temporary; no argument or any other value marks the control as hidden
    // for good.
    if (!(lTemporary.isLogical() && lTemporary.logical()))
        lHidden = true;
    part().hide();
}

void EditControl::Show() {
    lHidden = false;
    part().show();
}

void EditControl::Enable() {
    part().enable();
    if (IsFocusFrame())
        PaintFocusFrame(frameColor(3));
}

void EditControl::Disable() {
    part().disable();
    if (IsFocusFrame())
        PaintFocusFrame(frameColor(3));
}

host::ObjectRef EditControl::SetFocus() {
    if (part().status() != 1)
        return {};
    host::SetAppFocus(std::static_pointer_cast<host::Window>(self()));
    return self();
}

const MessageTable<EditControl>& EditControl::controlMessages() {
    using A = const host::Args&;
    // Methods without a result answer the control itself, so calls can be chained. The table is
    // static and outlives this local, which is why its entries capture by copy.
    auto done = [](EditControl& c) { return host::Value(c.self()); };
    static const MessageTable<EditControl> kTable{
        {"Show",
         [=](EditControl& c, A) {
             c.Show();
             return done(c);
         }},
        {"Hide",
         [=](EditControl& c, A a) {
             c.Hide(host::arg(a, 0));
             return done(c);
         }},
        {"IsHidden", [](EditControl& c, A) { return host::Value(c.IsHidden()); }},
        {"Enable",
         [=](EditControl& c, A) {
             c.Enable();
             return done(c);
         }},
        {"Disable",
         [=](EditControl& c, A) {
             c.Disable();
             return done(c);
         }},
        {"SetFocus", [](EditControl& c, A) { return host::Value(c.SetFocus()); }},
        {"SetData", [](EditControl& c, A a) { return c.SetData(host::arg(a, 0)); }},
        {"GetData", [](EditControl& c, A) { return c.GetData(); }},
        {"Validate",
         [](EditControl& c, A a) {
             host::Value lAll = host::arg(a, 0);
             return host::Value(c.Validate(lAll.isLogical() && lAll.logical()));
         }},
        {"Undo", [](EditControl& c, A) { return c.Undo(); }},
    };
    return kTable;
}

bool EditControl::hasMessage(std::string_view name) const {
    return controlMessages().find(name);
}

host::Value EditControl::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = controlMessages().find(name);
    return method ? (*method)(*this, args) : host::Value();
}

std::shared_ptr<host::Window> EditControl::asPart(const host::Value& v) {
    return std::dynamic_pointer_cast<host::Window>(v.isObject() ? v.object() : host::ObjectRef());
}

void EditControl::createPart(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                             const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // The outer optional tells whether an argument was given. An object that is not a window gives
    // a set optional holding null, which is not the same as an absent one.
    std::optional<std::shared_ptr<host::Window>> parent, owner;
    if (oParent.isObject())
        parent = asPart(oParent);
    if (oOwner.isObject())
        owner = asPart(oOwner);
    part().create(parent, owner, aPos.isArray() ? std::optional(toPoint(aPos)) : std::nullopt,
                  aSize.isArray() ? std::optional(toSize(aSize)) : std::nullopt,
                  aPP.isArray() ? std::optional(aPP) : std::nullopt,
                  lVisible.isLogical() ? std::optional(lVisible.logical()) : std::nullopt);
    if (!oParent.isObject() && !GetParent())
        ParentCreate(host::Value(std::static_pointer_cast<host::Object>(part().parent())), oOwner);
    else
        ParentCreate(oParent, oOwner);
}

void EditControl::takeDialogFrame() {
    if (lForceFrame)
        return;
    // A parent that gives no answer leaves lFocusFrame as it was.
    if (std::optional<bool> on = parentFocusFrame(GetParent()))
        lFocusFrame = *on;
}

void EditControl::takeParentDistances() {
    host::PointF pos = part().currentPos();
    host::SizeF size = part().currentSize();
    host::Value parentSize = windowSize(GetParent());
    if (parentSize.isArray() && parentSize.array()->size() >= 2) {
        double w = (*parentSize.array())[0].number(), h = (*parentSize.array())[1].number();
        // The order is left, top, right, bottom. A control at (10, 20) sized 100 by 30 in a parent
        // of 300 by 200 gets 10, 20, 300 - 110 = 190 and 200 - 50 = 150.
        OrgDistance(host::Value::array({pos.x, pos.y, w - (pos.x + size.width), h - (pos.y + size.height)}));
    }
}

host::Value EditControl::frameColor(int n) const {
    // Colour numbers count from 1. A list of two colours answers nothing for number 3, as does a
    // setting that is not an array.
    if (aFocusFrame.isArray() && int(aFocusFrame.array()->size()) >= n)
        return (*aFocusFrame.array())[n - 1];
    return {};
}

void EditControl::takeKeyboardSlot() {
    // An empty slot leaves the present hook in place, so a hook taken over on an earlier key goes
    // on working.
    if (host::Block slot = part().slot(host::Slot::keyboard)) {
        bXKeyboard = slot;
        part().setSlot(host::Slot::keyboard, host::Block());
    }
}

void EditControl::runKeyboardHook(int nKey) {
    if (bXKeyboard)
        bXKeyboard(nKey, host::Value(), self());
}

void EditControl::tellParentOfChange() {
    if (lNotify)
        tellChanged(GetParent(), self());
}

void EditControl::reportChange() {
    // The flag is set before the parent is told, so whatever the parent does on the notice already
    // finds the control changed.
    binding().changed(true);
    tellParentOfChange();
    host::ObjectRef parent = GetParent();
    // The group's value is read now, not when the group comes to handle the posted event.
    if (isControlGroup(parent))
        postEvent(host::event::kSelection, groupValue(), host::Value(self()), parent);
}

void EditControl::focusGained() {
    if (bPreBlock)
        bPreBlock(self());
    PaintFocusFrame(frameColor(1));
    tellFocused(GetParent(), self());
}

void EditControl::focusLost() {
    // The answer is dropped, so a failed check stops nothing here; only what the block itself does
    // has an effect.
    Validate(false);
    PaintFocusFrame(frameColor(3));
}

void EditControl::forwardRightClick(const host::Value& mp1) {
    // The array is copied because the host part still gets the original position. A click at (5,
    // 7) in a control at (10, 20) goes to the parent as (15, 27).
    host::Value pos = mp1.deepCopy();
    if (pos.isArray() && pos.array()->size() >= 2) {
        (*pos.array())[0] = (*pos.array())[0].number() + part().currentPos().x;
        (*pos.array())[1] = (*pos.array())[1].number() + part().currentPos().y;
    }
    postEvent(host::event::kRightDown, pos, host::Value(), contextTarget(GetParent()));
}

void SettingControl::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                          const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    EditControl::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    // Only the parent passed in this call is looked at. The group receives self(), so the control
    // must already be held by a shared_ptr when Init runs.
    if (auto* group = dynamic_cast<vkSettingGroup*>(oParent.isObject() ? oParent.object().get() : nullptr))
        group->AddItem(host::Value(self()));
}

bool EntryControl::isDialogCtrlKey(int nKey) {
    namespace key = host::key;
    // The codes 1 to 26 stand for the Ctrl letters: Ctrl+A is 1 and answers true, while Tab is
    // taken out.
    if (nKey >= 1 && nKey <= 26)
        return nKey != key::kTab;
    return (nKey >= key::ctrl(key::kVirtual + '0') && nKey <= key::ctrl(key::kVirtual + '9')) ||
           (nKey >= key::ctrl(key::f(1)) && nKey <= key::ctrl(key::f(12)));
}

void EntryControl::handKeyToParent(int nKey) {
    // The key is dropped when the logical parent is not a window.
    if (host::Window* parent = asWindow(GetParent()))
        parent->Keyboard(nKey);
}

void EntryControl::focusGained() {
    tellFocused(GetParent(), self());
    if (bPreBlock)
        bPreBlock(self());
    PaintFocusFrame(frameColor(1));
}

void EntryControl::focusLost() {
    // Cleared before the validation, so a message that the validation block puts up is not wiped
    // at once.
    clearStatusMessage();
    Validate(false);
    // Uses the same number as the paint event without focus, so a derived control's resting colour
    // survives a repaint.
    PaintFocusFrame(frameColor(restingFrame()));
}
