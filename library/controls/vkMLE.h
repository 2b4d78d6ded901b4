#pragma once
// The library's data-bound multi-line entry: the host multi-line entry with the edit-control
// protocol. Its value is the host part's text; the text of the last transfer (the host part's undo
// buffer) is what Changed and the change checks compare with. Editing is the host part's: every key
// reaches it after the control's own handling, which forwards the dialog's keys, posts Tab to a
// control group and checks for a change before and after the key.
//
// A text field read through the binding arrives at the field's full width; the entry takes no
// typed or pasted text that would make its text (without trailing blanks) wider, since the field
// would cut it silently when written. GUI thread only.

#include <memory>
#include <optional>
#include <string>

#include "library/controls/text_entry.h"
#include "library/dialogs/make_initialized.h"
#include "platform/gui/mle.h"

class vkMLE : public EditPart<host::Mle, TextEntry>, public MadeWithNew<vkMLE> {
public:
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Init: the entries' Init, then the entry's own settings start afresh.
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
    // Create: nothing when created already; joins a vkGroup parent, creates the host part and takes
    // the resize anchor from the logical parent's size.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;

    void Keyboard(int nKey) override;

    // --- Value transfer ---
    // SetData(): reads through the binding; SetData(v): shows v. After the first transfer each one
    // with a value runs the change check unless lCheck is false. Answers the value transferred
    // (nothing when there was none); before Create answers the control and transfers nothing. Never
    // writes the binding.
    host::Value SetData(const host::Value& xValue = {}) override { return SetData(xValue, {}); }
    host::Value SetData(const host::Value& xValue, const host::Value& lCheck);
    // GetData: the text, written through the binding unless lWrite is false.
    host::Value GetData() override { return GetData({}); }
    host::Value GetData(const host::Value& lWrite);
    // Undo: the text of the last transfer shown again.
    host::Value Undo() override;
    // Changed: a clipboard edit or a reported change since the last transfer, or a text that differs
    // from the last transfer beyond trailing blanks.
    bool Changed() override;
    // Validate: the required check (message 20), then the post-validation callable. lAll true shows
    // no message.
    bool Validate(bool lAll) override;

    // --- Clipboard: each sets the changed flag and runs the cut/paste callable ---
    void CopyMarked() override { copyMarked(); }
    void CutMarked() override;
    void PasteMarked() override;
    void DeleteMarked() override;

    // --- Settings ---
    // Answers the entry's insert mode before the call; a different mode given switches the
    // program's mode too. The host part always inserts; the mode is shared with the single-line
    // entries.
    bool SetInsertMode(std::optional<bool> lMode = {});

    host::Value cBuffer;

protected:
    bool controlEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;
    // Reports a text on screen that differs from the last transfer to the dialog.
    void CheckChangeState();

    bool lSetData = false;
    bool lChanged = false;
    bool lInsert = false;

private:
    // Whether the text with the marking replaced by cText stays within the field's width.
    bool fits(const std::string& cText) const;
    // The text a key would put in place of the marking; nothing for a key that adds no text.
    std::optional<std::string> insertedBy(int nKey) const;
    // The longest beginning of cText that fits in place of the marking, never ending inside a line end.
    std::string fittingPart(const std::string& cText) const;
    // Puts what fits of the clipboard's text in place of the marking; the tone when that is not all.
    void pasteFitting();

    // The width of the bound text field, learnt from the text read through the binding; 0 while
    // unknown (no limit).
    int nFieldWidth = 0;
};

const host::Class& VKMLE();
