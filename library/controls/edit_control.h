#pragma once
// The edit-control protocol that every data-bound control of the library answers (check box,
// three-state box, radio button, entries, combo box, list box, spin button): a host part joined with
// the mix-ins vkParent, vkTooltip and vkEdit. Dialogs, groups, pages and views read, validate, track
// and write their controls through it without knowing the control's class.
//
// A control is made with New (make + Init) and gets its window with Create. Until the host part is
// created, events are ignored and SetFocus gives no focus. GUI thread only.

#include <optional>
#include <string>

#include "library/controls/edit_reports.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkParent.h"
#include "library/dialogs/vkTooltip.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/focus.h"
#include "platform/gui/window.h"

template <class Part>
class EditControl : public Part,
                    public vkParent,
                    public vkTooltip,
                    public vkEdit,
                    public Validatable,
                    public HideQuery,
                    public MessageReceiver {
public:
    // Marks an explicit "nothing" for XKeyboard, which then removes the hook.
    enum class Clear { Hook };

    // Init: the host part's six creation arguments; the mix-ins take the parent and owner, the
    // process-wide frame settings and an empty tooltip; the control is a tab stop.
    virtual void Init(const host::Value& oParent = {}, const host::Value& oOwner = {},
                      const host::Value& aPos = {}, const host::Value& aSize = {},
                      const host::Value& aPP = {}, const host::Value& lVisible = {}) {
        Part::init(asPart(oParent), asPart(oOwner), toPoint(aPos), toSize(aSize), aPP,
                   lVisible.isLogical() ? lVisible.logical() : true);
        vkParent::ParentCreate(oParent, oOwner);
        Part::tabStop(true);
        lHidden = false;
    }

    // Create: joins a vkGroup parent before the window exists, creates the host part, resolves the
    // logical parent and takes the dialog's frame switch unless the control's own was set.
    virtual void Create(const host::Value& oParent = {}, const host::Value& oOwner = {},
                        const host::Value& aPos = {}, const host::Value& aSize = {},
                        const host::Value& aPP = {}, const host::Value& lVisible = {}) {
        joinGroup(oParent, GetParent(), self());
        createPart(oParent, oOwner, aPos, aSize, aPP, lVisible);
        takeDialogFrame();
    }

    // HandleEvent: the control's own events, the protocol's reports, then the host part's own
    // handling.
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override {
        if (Part::status() != 1)
            return;
        if (!controlEvent(nEvent, mp1, mp2))
            return;
        switch (nEvent) {
            case host::event::kKeyboard:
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
                PaintFocusFrame(frameColor(Part::hasInputFocus() ? 1 : restingFrame()));
                break;
            case host::event::kRightDown:
                rightDown(mp1);
                break;
            default:
                break;
        }
        Part::handleEvent(nEvent, mp1, mp2);
    }

    // Keyboard: the host part's key handling first; the hook sees the key afterwards.
    void Keyboard(int nKey) override {
        Part::Keyboard(nKey);
        runKeyboardHook(nKey);
    }

    // SetData(): reads through a callable dataLink and shows the value (without one: answers the
    // value shown and changes nothing). SetData(v): clears the changed flag and shows v.
    virtual host::Value SetData(const host::Value& xValue = {}) {
        if (xValue.isNil()) {
            if (!Part::dataLink())
                return Part::editBuffer();
            return Part::setData();
        }
        Part::changed(false);
        return Part::setData(xValue);
    }
    // GetData: the value shown, written through a callable dataLink.
    virtual host::Value GetData() { return Part::getData(); }
    virtual host::Value Undo() { return Part::undo(); }

    // Validate: true without a post-validation callable, else the callable's answer for
    // (control, lAll).
    bool Validate(bool lAll) override {
        host::Block check = Part::validate();
        if (!check)
            return true;
        host::Value answer = check(self(), lAll);
        return answer.isLogical() && answer.logical();
    }

    // PreValidate answers the callable after the call; PostValidate the one before.
    host::Block PreValidate(std::optional<host::Block> bBlock = {}) {
        if (bBlock && *bBlock)
            bPreBlock = *bBlock;
        return bPreBlock;
    }
    host::Block PostValidate(std::optional<host::Block> bBlock = {}) {
        if (bBlock && *bBlock)
            return Part::validate(*bBlock);
        return Part::validate();
    }
    // XKeyboard answers the hook before the call: a callable replaces it, Clear::Hook removes it.
    host::Block XKeyboard() const { return bXKeyboard; }
    host::Block XKeyboard(const host::Block& bBlock) {
        host::Block previous = bXKeyboard;
        if (bBlock)
            bXKeyboard = bBlock;
        return previous;
    }
    host::Block XKeyboard(Clear) { return std::exchange(bXKeyboard, host::Block()); }

    // Hide(): hidden for good (IsHidden true); Hide(true): hidden until the container shows it.
    virtual void Hide(const host::Value& lTemporary = {}) {
        if (!(lTemporary.isLogical() && lTemporary.logical()))
            lHidden = true;
        Part::hide();
    }
    virtual void Show() {
        lHidden = false;
        Part::show();
    }
    bool IsHidden() override { return lHidden; }
    virtual void Enable() {
        Part::enable();
        if (IsFocusFrame())
            PaintFocusFrame(frameColor(3));
    }
    virtual void Disable() {
        Part::disable();
        if (IsFocusFrame())
            PaintFocusFrame(frameColor(3));
    }
    // SetFocus: the input focus through the host once the control is created; answers the control,
    // or nothing before creation.
    virtual host::ObjectRef SetFocus() {
        if (Part::status() != 1)
            return {};
        host::SetAppFocus(std::static_pointer_cast<host::Window>(self()));
        return self();
    }

    bool hasMessage(std::string_view name) const override { return controlMessages().find(name); }
    host::Value sendMessage(std::string_view name, const host::Args& args) override {
        const auto* method = controlMessages().find(name);
        return method ? (*method)(*this, args) : host::Value();
    }

    host::Value Cargo;
    host::Value vkHelpLink;

protected:
    host::ObjectRef self() { return this->shared_from_this(); }

    static std::shared_ptr<host::Window> asPart(const host::Value& v) {
        return std::dynamic_pointer_cast<host::Window>(v.isObject() ? v.object() : host::ObjectRef());
    }

    // The host part's create with the arguments given (the rest keep their Init values), then the
    // logical parent resolved to the dialog, page or group that holds the control.
    void createPart(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                    const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
        std::optional<std::shared_ptr<host::Window>> parent, owner;
        if (oParent.isObject())
            parent = asPart(oParent);
        if (oOwner.isObject())
            owner = asPart(oOwner);
        Part::create(parent, owner, aPos.isArray() ? std::optional(toPoint(aPos)) : std::nullopt,
                     aSize.isArray() ? std::optional(toSize(aSize)) : std::nullopt,
                     aPP.isArray() ? std::optional(aPP) : std::nullopt,
                     lVisible.isLogical() ? std::optional(lVisible.logical()) : std::nullopt);
        if (!oParent.isObject() && !GetParent())
            ParentCreate(host::Value(std::static_pointer_cast<host::Object>(Part::parent())), oOwner);
        else
            ParentCreate(oParent, oOwner);
    }

    void takeDialogFrame() {
        if (lForceFrame)
            return;
        if (std::optional<host::Value> on = tellParent(GetParent(), "EnableFocusFrame");
            on && on->isLogical())
            lFocusFrame = on->logical();
    }

    host::Value frameColor(int n) const {
        if (aFocusFrame.isArray() && int(aFocusFrame.array()->size()) >= n)
            return (*aFocusFrame.array())[n - 1];
        return {};
    }

    // A callable the application hung into the host part's keyboard slot becomes the hook, so the
    // host never evaluates it and it runs after the control's own key handling.
    void takeKeyboardSlot() {
        if (host::Block slot = Part::slot(host::Slot::keyboard)) {
            bXKeyboard = slot;
            Part::setSlot(host::Slot::keyboard, host::Block());
        }
    }

    void runKeyboardHook(int nKey) {
        if (bXKeyboard)
            bXKeyboard(nKey, host::Value(), self());
    }

    // The control change report: the changed flag, the dialog's change state, and the value posted
    // to a group. The posted value is the one shown; the field is written only by the record cycle.
    void reportChange() {
        Part::changed(true);
        host::ObjectRef parent = GetParent();
        if (lNotify)
            tellChanged(parent, self());
        if (isControlGroup(parent))
            postEvent(host::event::kSelection, groupValue(), host::Value(self()), parent);
    }
    // The value posted to a group with a selection, and whether a selection is reported at all.
    virtual host::Value groupValue() { return Part::editBuffer(); }
    virtual bool reportsSelection() { return true; }

    // The events a control handles beyond the protocol's, before them; false keeps the event from
    // the protocol and the host part.
    virtual bool controlEvent(int, const host::Value&, const host::Value&) { return true; }
    virtual void focusGained() {
        if (bPreBlock)
            bPreBlock(self());
        PaintFocusFrame(frameColor(1));
        tellFocused(GetParent(), self());
    }
    virtual void focusLost() {
        Validate(false);
        PaintFocusFrame(frameColor(3));
    }
    virtual void rightDown(const host::Value& mp1) { forwardRightClick(mp1); }
    // The focus frame's colour number while the control has no focus.
    virtual int restingFrame() const { return 3; }

    // The context click forward: a copy of the position, moved into the parent's coordinates, goes
    // to the parent's client area; the host part keeps the position it was given.
    void forwardRightClick(const host::Value& mp1) {
        host::Value pos = mp1.deepCopy();
        if (pos.isArray() && pos.array()->size() >= 2) {
            (*pos.array())[0] = (*pos.array())[0].number() + Part::currentPos().x;
            (*pos.array())[1] = (*pos.array())[1].number() + Part::currentPos().y;
        }
        postEvent(host::event::kRightDown, pos, host::Value(), contextTarget(GetParent()));
    }

    bool lHidden = false;
    host::Block bXKeyboard;
    host::Block bPreBlock;

private:
    static const MessageTable<EditControl>& controlMessages() {
        using A = const host::Args&;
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
};

// The entries, lists and the spin button: they report their changes themselves, not through a
// selection; the parent learns of the focus before the pre-validation runs, and losing the focus
// clears the status bar's message (it may belong to the control).
template <class Part>
class EntryControl : public EditControl<Part> {
protected:
    using Base = EditControl<Part>;

    bool reportsSelection() override { return false; }
    void focusGained() override {
        tellFocused(Base::GetParent(), Base::self());
        if (Base::bPreBlock)
            Base::bPreBlock(Base::self());
        Base::PaintFocusFrame(Base::frameColor(1));
    }
    void focusLost() override {
        clearStatusMessage();
        this->Validate(false);
        Base::PaintFocusFrame(Base::frameColor(this->restingFrame()));
    }
};

// The descriptor of a host part's class, read from a throwaway part (the host names its classes
// only through its objects).
template <class Part>
const host::Class& hostPartClass() {
    static const host::Class& kClass = host::make<Part>()->classObject();
    return kClass;
}
