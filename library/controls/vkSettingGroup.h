#pragma once
// A group of radio buttons, check boxes or three-state boxes whose data is the selection.

#include <optional>
#include <string>

#include "library/controls/vkGroup.h"

// The first member fixes the kind; members of another kind are refused. Radio buttons are kept
// exclusive here, whatever the host groups them as. The first change of a created member remembers
// the selection before it, the target of Undo. GUI thread only.
class vkSettingGroup : public vkGroup {
public:
    vkSettingGroup(const host::Value& oParent = {}, const host::Value& oOwner = {},
                   const host::Value& aPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                   const host::Value& lVisible = {});

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    // The group's keys; a key that moved the selection (the arrows in a radio group) is a change
    // the group's parent is told of, as of a click on the member.
    void Keyboard(int key) override;
    // True unless the post-validation callable, evaluated with (group, lFlag), answers false.
    bool Validate(bool lFlag) override;
    host::Value GetItem(const host::Value& nItem = {}) override;
    // Sets the state of a member (a position or a member); answers the position last selected.
    host::Value SelectItem(const host::Value& xItem, const host::Value& xState = {}) override;
    // Ascending positions of the members whose data equals xTest (default: the group's test state).
    host::Value GetSelectedItems(const host::Value& xTest = {});
    host::Value GetCurrentItem() override { return GetItem(nCurrent); }
    int GetSelectedItem();
    // SetData() without arguments, a form's read: every member shows its own field again, and the
    // group counts as unchanged.
    host::Value SetData(const host::Value& nItem = {}, const host::Value& xValue = {}) override;
    // A form's save: every member writes its own field; answers the selected positions.
    host::Value GetData(const host::Value& = {}) override;
    void AddItem(const host::Value& xItem) override;
    bool Changed() override { return lChanged; }
    bool Changed(std::optional<bool> lOn);
    void SetItemCaption(const host::Value& xItem, const host::Value& cCaption = {});
    void Undo();
    // Answers the callable after the call.
    host::Value PreValidate(const host::Value& bBlock = {});
    // Answers the callable before the call.
    host::Value PostValidate(const host::Value& bBlock = {});

    const std::string& GroupType() const { return cGrpType; }

private:
    host::Value testState() const;
    bool accept(const host::ObjectRef& control);
    // What the member shows; nothing is written.
    host::Value memberData(int pos) const;
    void setMemberData(int pos, const host::Value& v);

    std::string cGrpType;
    int nSelected = 0;
    host::Array aStartSelected;
    host::Array aStartValues;  // every member's value at the first change (three-state groups)
    bool lChanged = false;
    bool lAssigned = false;
    host::Block bPreBlock;
    host::Block bPostBlock;
};

const host::Class& VKSETTINGGROUP();
