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

    bool hasMessage(std::string_view name) const override {
        return entryMessages().find(name) || Base::hasMessage(name);
    }
    host::Value sendMessage(std::string_view name, const host::Args& args) override {
        if (const auto* method = entryMessages().find(name))
            return (*method)(*this, args);
        return Base::sendMessage(name, args);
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

    host::Block bCutPaste;
    bool lRequired = false;

private:
    static const MessageTable<TextEntry>& entryMessages() {
        using A = const host::Args&;
        auto done = [](TextEntry& e) { return host::Value(e.self()); };
        static const MessageTable<TextEntry> kTable{
            {"Changed", [](TextEntry& e, A) { return host::Value(e.Changed()); }},
            {"SetRequired",
             [](TextEntry& e, A a) {
                 host::Value lOn = host::arg(a, 0);
                 return host::Value(
                     e.SetRequired(lOn.isLogical() ? std::optional(lOn.logical()) : std::nullopt));
             }},
            {"CopyMarked",
             [=](TextEntry& e, A) {
                 e.CopyMarked();
                 return done(e);
             }},
            {"CutMarked",
             [=](TextEntry& e, A) {
                 e.CutMarked();
                 return done(e);
             }},
            {"PasteMarked",
             [=](TextEntry& e, A) {
                 e.PasteMarked();
                 return done(e);
             }},
            {"SetRequiredFrame",
             [=](TextEntry& e, A) {
                 e.SetRequiredFrame();
                 return done(e);
             }},
        };
        return kTable;
    }
};
