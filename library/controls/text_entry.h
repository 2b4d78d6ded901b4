#pragma once
// What the single- and multi-line entries share: the required switch and its frame, the
// clipboard operations with their cut-and-paste callable, moving to another host parent, and the
// messages by name for these. GUI thread only.

#include <optional>
#include <string>

#include "library/controls/edit_control.h"

template <class Part>
class TextEntry : public EntryControl<Part>, public ChangeTracked, public Requirable {
public:
    using Base = EntryControl<Part>;

    void Enable() override {
        Part::enable();
        if (this->IsFocusFrame() && lRequired)
            this->PaintFocusFrame(this->frameColor(2));
    }
    void Disable() override {
        Part::disable();
        if (this->IsFocusFrame())
            this->PaintFocusFrame(15);
    }
    void SetRequiredFrame() {
        if (Part::isEnabled() && lRequired && this->IsFocusFrame())
            this->PaintFocusFrame(this->frameColor(2));
    }
    bool SetRequired(std::optional<bool> lOn = {}) override {
        bool previous = lRequired;
        if (lOn)
            lRequired = *lOn;
        return previous;
    }
    // setParent: answers the host parent before the call; a window given becomes the new one.
    std::shared_ptr<host::Window> setParent(const host::Value& oParent = {}) {
        std::shared_ptr<host::Window> previous = Part::parent();
        if (auto window = Base::asPart(oParent))
            Part::setParent(window);
        return previous;
    }
    // OnCutPaste answers the callable before the call.
    host::Block OnCutPaste(std::optional<host::Block> bBlock = {}) {
        host::Block previous = bCutPaste;
        if (bBlock && *bBlock)
            bCutPaste = *bBlock;
        return previous;
    }

    // The marked text to the clipboard; cut, paste and delete run the cut-and-paste callable.
    virtual void CopyMarked() = 0;
    virtual void CutMarked() = 0;
    virtual void PasteMarked() = 0;
    virtual void DeleteMarked() = 0;

protected:
    int restingFrame() const override { return lRequired ? 2 : 3; }

    void runCutPaste() {
        if (bCutPaste)
            bCutPaste(host::Value(), host::Value(), this->self());
    }

    bool hasMessageExtra(std::string_view name) const override {
        std::string upper = host::cp850::upper(name);
        return upper == "CHANGED" || upper == "SETREQUIRED" || upper == "COPYMARKED" ||
               upper == "CUTMARKED" || upper == "PASTEMARKED" || upper == "SETREQUIREDFRAME" ||
               hasEntryMessage(upper);
    }
    host::Value messageExtra(std::string_view name, const host::Args& args) override {
        std::string upper = host::cp850::upper(name);
        host::Value a0 = host::arg(args, 0);
        if (upper == "CHANGED")
            return this->Changed();
        if (upper == "SETREQUIRED")
            return SetRequired(a0.isLogical() ? std::optional(a0.logical()) : std::nullopt);
        if (upper == "COPYMARKED")
            CopyMarked();
        else if (upper == "CUTMARKED")
            CutMarked();
        else if (upper == "PASTEMARKED")
            PasteMarked();
        else if (upper == "SETREQUIREDFRAME")
            SetRequiredFrame();
        else if (hasEntryMessage(upper))
            return entryMessage(upper, args);
        return host::Value(this->self());
    }
    // The messages one kind of entry answers beyond these, by upper-case name.
    virtual bool hasEntryMessage(const std::string&) const { return false; }
    virtual host::Value entryMessage(const std::string&, const host::Args&) {
        return host::Value(this->self());
    }

    host::Block bCutPaste;
    bool lRequired = false;
};
