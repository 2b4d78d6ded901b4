#pragma once
// The library's data-bound single-line entry. All editing is done by a hidden editor (oGet, an
// InvisibleGet over the field binding) that holds the buffer, the picture, the cursor and the start
// value; the host entry part only shows the editor's buffer (or, in a secret entry, a row of "*")
// and the marking. Keys reach Keyboard, which edits through the editor and reports a change to the
// dialog whenever the text shown changes.
//
// Markings are {start, end}, 1-based, end exclusive. GUI thread only.

#include <memory>
#include <optional>
#include <string>

#include "library/controls/InvisibleGet.h"
#include "library/controls/text_entry.h"
#include "library/dialogs/make_initialized.h"
#include "platform/gui/sle.h"

class vkSLE : public EditPart<host::Sle, TextEntry>, public MadeWithNew<vkSLE> {
public:
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // --- Structure and value transfer ---
    // Init: the entries' Init, then the entry's own settings start afresh.
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
    // Create: nothing when created already. A field without a callable binding gets one over
    // uBuffer (100 blanks when empty) and is loaded at once; a bound field waits for SetData().
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // SetData(): reads through the binding; SetData(v): shows v and, when lCheck is not false,
    // reports a text that differs from the one shown as a change. Answers the editor's buffer;
    // before Create stores v in uBuffer and answers the field. Never writes the binding.
    host::Value SetData(const host::Value& xValue = {}) override { return SetData(xValue, {}); }
    host::Value SetData(const host::Value& xValue, const host::Value& lCheck);
    // GetData: the edited value in the bound value's type, written through the binding unless
    // lWrite is false.
    host::Value GetData() override { return GetData({}); }
    host::Value GetData(const host::Value& lWrite);
    // GetValue: the edited value, never written.
    host::Value GetValue();
    bool Changed() override;
    // Undo: the start value shown again; no change report.
    host::Value Undo() override;
    void Clear();
    void UpdateBuffer() { CheckChangeState(); }
    // SetEditBuffer: shows the text (a row of "*" in a secret entry).
    void SetEditBuffer(const std::string& cText);
    // Answers the field's insert mode before the call; a different mode given switches the
    // program's mode too.
    bool SetInsertMode(std::optional<bool> lMode = {});
    // Notify: evaluates the notify callable with the three values and the field.
    void Notify(const host::Value& x1, const host::Value& x2, const host::Value& x3);
    // ReConfigure: a new picture (else one derived from the bound value) and binding; the editor is
    // made again over them.
    void ReConfigure(const host::Value& cPicture = {}, const host::Value& bLink = {});

    // Properties: Picture and Secret answer the value after the call, the callables the one before.
    std::string Picture(std::optional<std::string> cPicture = {});
    bool Secret(std::optional<bool> lOn = {});
    host::Block NotifyBlock(std::optional<host::Block> bBlock = {});

    // --- Keyboard, marking and clipboard ---
    void Keyboard(int nKey) override;
    // {start, end} with start <= end.
    std::array<int, 2> QueryMarked() const;
    void CopyMarked() override;
    void CutMarked() override;
    void PasteMarked() override;
    void DeleteMarked() override;

    // --- Focus, events and validation ---
    // Validate: the date check (message 19), the required check (message 20), then the
    // post-validation callable. lAll true shows no message.
    bool Validate(bool lAll) override;

    std::shared_ptr<InvisibleGet> oGet;
    host::Value uBuffer;

protected:
    bool controlEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;
    void focusGained() override;
    void focusLost() override;
    void CheckChangeState();
    void CreatePicture();

    std::string cPicture;
    host::Block bNotifyBlock;
    bool lSecret = false;
    bool lSetData = false;
    bool lChanged = false;
    bool lInsert = false;
    bool lKey = false;

private:
    // The editor, made over the binding in place when there is none yet.
    InvisibleGet& editor();
    void makeEditor();
    // The buffer text the entry shows: a secret entry shows stars, so the change tests compare with
    // the buffer last handed to the display instead of the stars.
    std::string shownBuffer() const { return lSecret ? cShownBuffer : text(); }
    std::string formatted(const host::Value& xValue) const;
    // A number pasted as the entry's notation writes it, in the entry's form ("    725,00");
    // empty for a text in another notation or an amount the picture cannot show.
    std::string pastedNumber(const std::string& text);
    void setCursorShape();
    // The phases of Keyboard; each answers whether the key was its own.
    bool markingKey(int nKey);
    bool cursorKey(int nKey);
    bool editingKey(int nKey);
    bool characterKey(int nKey);
    void switchTabPage(int nKey);
    void typeCharacter(int nKey);
    void deleteAtCursor(bool backwards);
    void placeCursor();
    bool onAmount(int pos);
    void numberFromItsStart();
    void setCursorAt(int pos);
    void markWord(const host::Value& mp1);
    host::Value editedValue();

    std::string cShownBuffer;
};

const host::Class& VKSLE();
