#pragma once
// A group box that gathers the controls placed inside it into one tab stop of its dialog.

#include <optional>
#include <string>
#include <vector>

#include "library/dialogs/control_group.h"
#include "library/dialogs/control_host.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/vkTooltip.h"

// Towards the dialog the group is one edit control: it passes data, validation and change questions
// on to its members, keeps the current member, draws its members' focus frames, finds members by
// their Alt keys and moves between them from the keyboard. Members join by themselves in their
// Create. The group holds its members strongly (they are also its host children); positions are
// 1-based as the runtime counts. GUI thread only.
class vkGroup : public vkStatic,
                public vkTooltip,
                public ChangeTracked,
                public DataControl,
                public Focusable,
                public Validatable,
                public Requirable,
                public FocusFramePainter,
                public ControlHost,
                public ControlGroup {
public:
    vkGroup(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
            const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    void Keyboard(int key) override;
    // An object, a position, or nothing for every member and the box. When no member stays enabled
    // and the focus was inside the group, the focus moves on to the dialog's next tab stop.
    void Disable(const host::Value& xItem = {});
    void Enable(const host::Value& xItem = {});
    void enableControl(bool lOn) override { lOn ? Enable() : Disable(); }
    void SetFocus();
    void focusControl() override { SetFocus(); }
    void Hide(const host::Value& lKeepFlag = {}) override;
    void Show() override;
    virtual host::Value GetItem(const host::Value& nItem = {});
    virtual int GetCurrentPos() { return nCurrent; }
    virtual host::Value GetCurrentItem();
    // A position or a member: made current and given the focus; anything else changes nothing.
    void SetFocusTo(const host::Value& xItem);
    void SetLastFocusCtrl(const host::ObjectRef& oCtrl);
    // The plain group focuses the member and answers itself; the setting group selects it.
    virtual host::Value SelectItem(const host::Value& xItem, const host::Value& xState = {});
    void PaintFocusFrame(const host::ObjectRef& oCtrl, const host::Value& nColor) override;
    // The member's position (0 for none); a member becomes current.
    int SetCurrent(const host::ObjectRef& oItem);
    // One control, or an array that replaces all members.
    virtual void AddItem(const host::Value& xItem);
    bool Changed() override;
    // Passed on to the logical parent with the arguments as received.
    void SetChangeState(const host::Args& args);

    // The host of its members: their change reports go on to the group's parent, the member that
    // takes the focus becomes current.
    void reportChangeState(const host::Value& nState, const host::Value& lForce,
                           const host::Value& xCargo) override {
        SetChangeState({nState, lForce, xCargo});
    }
    void rememberFocus(const host::ObjectRef& oCtrl) override { SetLastFocusCtrl(oCtrl); }
    bool rememberTabFocus(const host::ObjectRef& oCtrl) override { return SetLastFocusCtrl(oCtrl), true; }
    void takeCurrent(const host::ObjectRef& oCtrl) override { SetCurrent(oCtrl); }

    // The group the dialog core walks.
    void addGroupMember(const host::ObjectRef& oCtrl) override { AddItem(host::Value(oCtrl)); }
    host::Value currentGroupMember() override { return GetCurrentItem(); }
    host::Value nextGroupMember() override { return GetNextItem(); }
    host::Value previousGroupMember() override { return GetPrevItem(); }
    void selectGroupMember(const host::Value& xItem) override { SelectItem(xItem); }
    void focusGroupMember(const host::Value& xItem) override { SetFocusTo(xItem); }
    virtual host::Value SetData(const host::Value& nItem = {}, const host::Value& xValue = {});
    virtual host::Value GetData(const host::Value& nItem = {});
    // A group inside a form or another group: SetData(xValue) and GetData() as their messages take
    // them (the value stands where the member's position would).
    host::Value setControlData(const host::Value& xValue) final { return SetData(xValue, host::Value()); }
    host::Value getControlData() final { return GetData(host::Value()); }
    bool Validate(bool lReport) override;
    // Whether a member requires a value: the form then validates the group on every save, as it
    // would validate that member standing alone. The group itself takes no setting.
    bool SetRequired(std::optional<bool> lOn = {}) override;
    void Center();
    void centerGroup() override { Center(); }

    host::Value GetNextItem();
    host::Value GetPrevItem();
    host::Value GetNextItemEx(const host::Value& x = {});
    host::Value GetPrevItemEx(const host::Value& x = {});
    host::Value GetFirstItem();
    host::Value GetLastItem();
    int GetLastItemPos();
    int GetFirstItemPos();

    bool TabHandle(std::optional<bool> lSwitch = {});
    host::Value XKeyboard(std::optional<host::Value> bBlock = {});

    int GetItemCount() const { return int(aItem.size()); }
    const std::vector<host::ObjectRef>& Items() const { return aItem; }
    const host::Array& Hotkeys() const { return aHotkey; }

    host::Block Selected;

protected:
    host::Value GetShortCut(const host::Value& xCtrl);
    int SeekHotkey(int nKey);
    int positionOf(const host::ObjectRef& o) const;
    host::ObjectRef member(int pos) const { return aItem[std::size_t(pos - 1)]; }
    bool validPos(const host::Value& n) const;
    bool memberEnabled(int pos) const;
    void focusMember(int pos);
    void addOne(const host::ObjectRef& control);
    // A member's GetData (the write through its field binding); a browse or tree view writes nothing.
    host::Value getMember(const host::ObjectRef& m);
    // True only for a member that tells it holds no change of the user's and is not to be written
    // whether changed or not.
    static bool memberUnchanged(const host::ObjectRef& m);

    std::vector<host::ObjectRef> aItem;
    host::Block bXKeyboard;
    bool lBuild = false;
    bool lCenter = false;
    bool lTabHandle = true;
    int nCurrent = 1;
    host::Array aHotkey;
    host::Value nLastHotkey = 0;
};

const host::Class& VKGROUP();
