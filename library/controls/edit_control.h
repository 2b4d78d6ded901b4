#pragma once
// The edit-control protocol that every data-bound control of the library answers (check box,
// three-state box, radio button, entries, combo box, list box, spin button): the mix-ins vkParent,
// vkTooltip and vkEdit over a host part. Dialogs, groups, pages and views read, validate, track and
// write their controls through it without knowing the control's class.
//
// EditControl holds the protocol; it reaches its host part through part() and binding(), which
// EditPart<Part> answers when it joins the protocol with a host part. A control is made with New
// (make + Init) and gets its window with Create. Until the host part is created, events are
// ignored and SetFocus gives no focus. GUI thread only.

#include <optional>
#include <string>
#include <vector>

#include "library/controls/edit_reports.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkParent.h"
#include "library/dialogs/vkTooltip.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/data_binding.h"
#include "platform/gui/focus.h"
#include "platform/gui/window.h"

class EditControl : public vkParent,
                    public vkTooltip,
                    public vkEdit,
                    public Validatable,
                    public HideQuery,
                    public Showable,
                    public Switchable,
                    public DataControl,
                    public Focusable,
                    public MessageReceiver {
public:
    // Marks an explicit "nothing" for XKeyboard, which then removes the hook.
    enum class Clear { Hook };

    // Init: the host part's six creation arguments; the mix-ins take the parent and owner, the
    // process-wide frame settings and an empty tooltip; the control is a tab stop.
    virtual void Init(const host::Value& oParent = {}, const host::Value& oOwner = {},
                      const host::Value& aPos = {}, const host::Value& aSize = {},
                      const host::Value& aPP = {}, const host::Value& lVisible = {});

    // Create: joins a vkGroup parent before the window exists, creates the host part, resolves the
    // logical parent and takes the dialog's frame switch unless the control's own was set.
    virtual void Create(const host::Value& oParent = {}, const host::Value& oOwner = {},
                        const host::Value& aPos = {}, const host::Value& aSize = {},
                        const host::Value& aPP = {}, const host::Value& lVisible = {});

    // SetData(): reads through a callable dataLink and shows the value (without one: answers the
    // value shown and changes nothing). SetData(v): clears the changed flag and shows v.
    virtual host::Value SetData(const host::Value& xValue = {});
    // GetData: the value shown, written through a callable dataLink.
    virtual host::Value GetData() { return binding().getData(); }
    virtual host::Value Undo() { return binding().undo(); }
    host::Value setControlData(const host::Value& xValue) final { return SetData(xValue); }
    host::Value getControlData() final { return GetData(); }

    // Validate: true without a post-validation callable, else the callable's answer for
    // (control, lAll).
    bool Validate(bool lAll) override;

    // PreValidate answers the callable after the call; PostValidate the one before.
    host::Block PreValidate(std::optional<host::Block> bBlock = {});
    host::Block PostValidate(std::optional<host::Block> bBlock = {});
    // XKeyboard answers the hook before the call: a callable replaces it, Clear::Hook removes it.
    host::Block XKeyboard() const { return bXKeyboard; }
    host::Block XKeyboard(const host::Block& bBlock);
    host::Block XKeyboard(Clear) { return std::exchange(bXKeyboard, host::Block()); }

    // Hide(): hidden for good (IsHidden true); Hide(true): hidden until the container shows it.
    void Hide(const host::Value& lTemporary = {}) override;
    void Show() override;
    bool IsHidden() override { return lHidden; }
    virtual void Enable();
    virtual void Disable();
    void enableControl(bool lOn) final { lOn ? Enable() : Disable(); }
    // SetFocus: the input focus through the host once the control is created; answers the control,
    // or nothing before creation.
    virtual host::ObjectRef SetFocus();
    void focusControl() final { SetFocus(); }

    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    host::Value Cargo;
    host::Value vkHelpLink;

protected:
    // The host part the protocol drives: the control itself, seen as a window and as a data
    // binding.
    virtual host::Window& part() = 0;
    virtual const host::Window& part() const = 0;
    virtual host::DataBinding& binding() = 0;

    // The protocol's handling of an event before the host part's own; false keeps the event from
    // the host part.
    bool protocolEvent(int nEvent, const host::Value& mp1, const host::Value& mp2);

    host::ObjectRef self() { return part().shared_from_this(); }

    static std::shared_ptr<host::Window> asPart(const host::Value& v);

    // The host part's create with the arguments given (the rest keep their Init values), then the
    // logical parent resolved to the dialog, page or group that holds the control.
    void createPart(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                    const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible);
    void takeDialogFrame();
    // The distances to the logical parent's edges as the control stands now: the control keeps
    // them when the parent is resized.
    void takeParentDistances();
    host::Value frameColor(int n) const;

    // A callable the application hung into the host part's keyboard slot becomes the hook, so the
    // host never evaluates it and it runs after the control's own key handling.
    void takeKeyboardSlot();
    void runKeyboardHook(int nKey);

    // The change told to the parent alone, when it takes change notices: a control that answers the
    // registries through Changed sets no changed flag and posts nothing to a group.
    void tellParentOfChange();
    // The control change report: the changed flag, the dialog's change state, and the value posted
    // to a group. The posted value is the one shown; the field is written only by the record cycle.
    void reportChange();
    // The value posted to a group with a selection, and whether a selection is reported at all.
    virtual host::Value groupValue() { return binding().editBuffer(); }
    virtual bool reportsSelection() { return true; }

    // The events a control handles beyond the protocol's, before them; false keeps the event from
    // the protocol and the host part.
    virtual bool controlEvent(int, const host::Value&, const host::Value&) { return true; }
    virtual void focusGained();
    virtual void focusLost();
    virtual void rightDown(const host::Value& mp1) { forwardRightClick(mp1); }
    // The focus frame's colour number while the control has no focus.
    virtual int restingFrame() const { return 3; }

    // The context click forward: a copy of the position, moved into the parent's coordinates, goes
    // to the parent's client area; the host part keeps the position it was given.
    void forwardRightClick(const host::Value& mp1);

    bool lHidden = false;
    host::Block bXKeyboard;
    host::Block bPreBlock;

private:
    static const MessageTable<EditControl>& controlMessages();
};

// The entries, lists and the spin button: they report their changes themselves, not through a
// selection; the parent learns of the focus before the pre-validation runs, and losing the focus
// clears the status bar's message (it may belong to the control).
class EntryControl : public EditControl {
protected:
    // The Ctrl keys a box leaves to its dialog: Ctrl+A to Ctrl+Z (Tab, which is Ctrl+I, stays with
    // the box), Ctrl+0 to Ctrl+9 and Ctrl+F1 to Ctrl+F12.
    static bool isDialogCtrlKey(int nKey);
    // The key to the dialog's key handling, through the logical parent.
    void handKeyToParent(int nKey);

    bool reportsSelection() override { return false; }
    void focusGained() override;
    void focusLost() override;
};

// The check box, three-state box and radio button: Init also hands them to a vkSettingGroup parent,
// which keeps a member once, so the second hand-over in Create changes nothing.
class SettingControl : public EditControl {
public:
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
};

// A control: the host part joined with the protocol (EditControl or one of its kinds). The
// protocol sees the events and keys around the host part's own handling.
template <class Part, class Protocol = EditControl>
class EditPart : public Part, public Protocol {
public:
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override {
        if (Protocol::protocolEvent(nEvent, mp1, mp2))
            Part::handleEvent(nEvent, mp1, mp2);
    }
    // The host part's key handling first; the hook sees the key afterwards.
    void Keyboard(int nKey) override {
        Part::Keyboard(nKey);
        Protocol::runKeyboardHook(nKey);
    }

protected:
    host::Window& part() override { return *this; }
    const host::Window& part() const override { return *this; }
    host::DataBinding& binding() override { return *this; }
};

// The descriptor of a host part's class, read from a throwaway part (the host names its classes
// only through its objects).
template <class Part>
const host::Class& hostPartClass() {
    static const host::Class& kClass = host::make<Part>()->classObject();
    return kClass;
}

// The bases of an edit control's descriptor: its host part's class and the mix-ins'.
template <class Part>
std::vector<const host::Class*> editControlBases() {
    return {&hostPartClass<Part>(), &VKPARENT(), &VKTOOLTIP(), &VKEDIT()};
}
