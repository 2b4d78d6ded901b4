#pragma once
// What the single- and multi-line entries share: the required switch and its frame, the
// clipboard operations with their cut-and-paste callable, the bound field's check of the
// characters put in, moving to another host parent, and the messages by name for these. GUI thread
// only.

#include <optional>
#include <string>

#include "library/controls/edit_control.h"

class TextEntry : public EntryControl, public ChangeTracked, public Requirable, public MarkedText {
public:
    // Init takes the entry font after the presentation parameters given, so a font given first
    // still wins; the caller's array is left as it was.
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
    void Enable() override;
    void Disable() override;
    void SetRequiredFrame() override;
    bool SetRequired(std::optional<bool> lOn = {}) override;
    // setParent: answers the host parent before the call; a window given becomes the new one.
    std::shared_ptr<host::Window> setParent(const host::Value& oParent = {});
    // OnCutPaste answers the callable before the call.
    host::Block OnCutPaste(std::optional<host::Block> bBlock = {});
    // The bound field's check of a text, called with it: false when the field cannot store one of
    // its characters (its table's code page lacks it). A character typed or a text pasted that the
    // check refuses is not put in, with the tone of a key the entry cannot take. Answers the
    // callable held before; none checks nothing.
    host::Block FieldHolds(std::optional<host::Block> bCheck = {});

    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // The marked text to the clipboard; cut, paste and delete run the cut-and-paste callable.
    virtual void DeleteMarked() = 0;

protected:
    int restingFrame() const override { return lRequired ? 2 : 3; }

    void runCutPaste();
    // Whether the bound field can store every character of the text; true without a check.
    bool fieldHolds(const std::string& text) const;

    host::Block bCutPaste;
    host::Block bFieldHolds;
    bool lRequired = false;

private:
    static const MessageTable<TextEntry>& entryMessages();
};
