/*
 * Implements the behaviour shared by text entries on top of EntryControl: the frame that marks a
 * required entry, two optional callables and a table of messages by name. lRequired steers the
 * frame, which is painted only while the focus frame is switched on. bCutPaste is run through
 * runCutPaste, and bFieldHolds is asked through fieldHolds. Messages are looked up in this table
 * first and then in EntryControl.
 */
#include "library/controls/text_entry.h"
#include "platform/core/swap_setting.h"

namespace {

// The entry font (the platform's national text for entry fields).
constexpr const char* kEntryFont = "8.Arial";

}  // namespace

void TextEntry::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                     const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // A copy: one parameter array is often handed to every control of a form, and the font added
    // to it would pile up there with each entry.
    host::Array rows = aPP.isArray() ? *aPP.array() : host::Array();
    // Without an array in aPP this is the only row.
    rows.push_back(host::Value::array({host::kPPFont, kEntryFont}));
    EntryControl::Init(oParent, oOwner, aPos, aSize, host::Value::array(std::move(rows)), lVisible);
}

void TextEntry::Enable() {
    part().enable();
    // An entry that is not required gets no frame painted here, whereas Disable paints colour 15
    // for both kinds.
    if (IsFocusFrame() && lRequired)
        PaintFocusFrame(frameColor(2));
}

void TextEntry::Disable() {
    part().disable();
    if (IsFocusFrame())
        PaintFocusFrame(15);
}

void TextEntry::SetRequiredFrame() {
    // A disabled entry keeps the frame Disable gave it.
    if (part().isEnabled() && lRequired && IsFocusFrame())
        PaintFocusFrame(frameColor(2));
}

bool TextEntry::SetRequired(std::optional<bool> lOn) {
    // Only the switch changes; painting is left to SetRequiredFrame or Enable.
    return host::swapSetting(lRequired, lOn);
}

std::shared_ptr<host::Window> TextEntry::setParent(const host::Value& oParent) {
    // Read before the move, or the new parent would be answered. An argument that is no window
    // moves nothing, so a call without one just asks.
    std::shared_ptr<host::Window> previous = part().parent();
    if (auto window = asPart(oParent))
        part().setParent(window);
    return previous;
}

host::Block TextEntry::OnCutPaste(std::optional<host::Block> bBlock) {
    // An empty callable is handed on as if no argument had been given.
    return host::swapSetting(bCutPaste, bBlock && *bBlock ? bBlock : std::nullopt);
}

void TextEntry::runCutPaste() {
    // The callable gets two nil arguments and then the entry itself.
    if (bCutPaste)
        bCutPaste(host::Value(), host::Value(), self());
}

host::Block TextEntry::FieldHolds(std::optional<host::Block> bCheck) {
    return host::swapSetting(bFieldHolds, bCheck);
}

bool TextEntry::fieldHolds(const std::string& text) const {
    if (!bFieldHolds)
        return true;
    const host::Value answer = bFieldHolds(text);
    // Only a logical false refuses the text; an answer of another type, such as nil, lets it
    // through.
    return !answer.isLogical() || answer.logical();
}

const MessageTable<TextEntry>& TextEntry::entryMessages() {
    using A = const host::Args&;
    // The lambdas below capture this by copy because the static table outlives the call that
    // builds it.
    auto done = [](TextEntry& e) { return host::Value(e.self()); };
    static const MessageTable<TextEntry> kTable{
        {"Changed", [](TextEntry& e, A) { return host::Value(e.Changed()); }},
        {"SetRequired",
         [](TextEntry& e, A a) {
             host::Value lOn = host::arg(a, 0);
             // An argument that is missing or not logical is passed on as none.
             return host::Value(e.SetRequired(lOn.isLogical() ? std::optional(lOn.logical()) : std::nullopt));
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

bool TextEntry::hasMessage(std::string_view name) const {
    // Must ask the same two places as sendMessage, so that a name reported here is also answered
    // there.
    return entryMessages().find(name) || EntryControl::hasMessage(name);
}

host::Value TextEntry::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = entryMessages().find(name))
        return (*method)(*this, args);
    return EntryControl::sendMessage(name, args);
}
