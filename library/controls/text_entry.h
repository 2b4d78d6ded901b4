#pragma once
// What the single- and multi-line entries share: the required switch and its frame, the
// clipboard operations with their cut-and-paste callable, moving to another host parent, and the
// messages by name for these. GUI thread only.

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

    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // The marked text to the clipboard; cut, paste and delete run the cut-and-paste callable.
    virtual void DeleteMarked() = 0;

protected:
    int restingFrame() const override { return lRequired ? 2 : 3; }

    void runCutPaste();

    host::Block bCutPaste;
    bool lRequired = false;

private:
    static const MessageTable<TextEntry>& entryMessages();
};
