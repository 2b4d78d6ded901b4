// The multi-line entry: its structure, the transfer of the text to and from the binding, the change
// checks, validation and the clipboard.

#include "library/controls/vkMLE.h"

#include <algorithm>

#include "library/base/messages.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/vkDialog.h"
#include "platform/core/text.h"
#include "platform/events/key_codes.h"
#include "platform/gui/clipboard.h"

const host::Class& VKMLE() {
    static const host::Class kClass("vkMLE", editControlBases<host::Mle>());
    return kClass;
}

const host::Class& vkMLE::classObject() const {
    return VKMLE();
}

namespace {

const MessageTable<vkMLE>& mleMessages() {
    static const MessageTable<vkMLE> kTable{
        {"DeleteMarked",
         [](vkMLE& e, const host::Args&) {
             e.DeleteMarked();
             return host::Value(e.shared_from_this());
         }},
    };
    return kTable;
}

}  // namespace

bool vkMLE::hasMessage(std::string_view name) const {
    return mleMessages().find(name) || TextEntry::hasMessage(name);
}

host::Value vkMLE::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = mleMessages().find(name))
        return (*method)(*this, args);
    return TextEntry::sendMessage(name, args);
}

void vkMLE::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                 const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    TextEntry::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    lRequired = lSetData = lChanged = false;
    lInsert = SETINSERTMODE();
    lHidden = false;
    lCanResize = false;
}

void vkMLE::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                   const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    joinGroup(oParent, GetParent(), self());
    group(4);
    createPart(oParent, oOwner, aPos, aSize, aPP, lVisible);
    takeDialogFrame();
    // The logical parent is known only now; a group takes a control once, so asking again is safe.
    joinGroup(host::Value(), GetParent(), self());
    eventMask(3);
    takeParentDistances();
}

host::Value vkMLE::SetData(const host::Value& xValue, const host::Value& lCheck) {
    if (status() != 1)
        return host::Value(self());
    host::Value value = xValue;
    if (value.isNil() && dataLink()) {
        value = dataLink()();
        if (value.isText()) {
            nFieldWidth = int(value.text().size());
            // A character field comes padded to its width; the padding is no text of the user's.
            // Shown, it would put the end of the text behind invisible blanks and what is typed
            // there after them; left out, the text on screen is the text the field holds.
            value = host::text::trimRight(value.text());
        }
    }
    if (!value.isNil()) {
        bool check = lCheck.isLogical() ? lCheck.logical() : true;
        host::Mle::setData(value);
        if (lSetData && check)
            CheckChangeState();
    }
    lSetData = true;
    lChanged = false;
    return value;
}

host::Value vkMLE::GetData(const host::Value& lWrite) {
    // The host part's getData never writes, so the field is written once, and only when asked.
    host::Value value = host::Mle::getData();
    bool write = lWrite.isLogical() ? lWrite.logical() : true;
    if (write && dataLink())
        dataLink()(value);
    return value;
}

host::Value vkMLE::Undo() {
    return SetData(host::Value(undoBuffer()));
}

bool vkMLE::Changed() {
    if (lChanged)
        return true;
    std::string shown = host::text::trimRight(text());
    std::string start = host::text::trimRight(undoBuffer());
    return shown.size() != start.size() || shown != start;
}

void vkMLE::CheckChangeState() {
    if (text() == undoBuffer())
        return;
    tellParentOfChange();
    lChanged = true;
}

bool vkMLE::Validate(bool lAll) {
    bool result = true;
    std::string message;
    if (lRequired && host::Value(text()).isEmpty()) {
        message = GETRESMSG(20).text();
        result = false;
    }
    if (host::Block post = validate(); result && post) {
        host::Value answer = post(self(), lAll);
        result = answer.isLogical() && answer.logical();
    }
    if (!result && !message.empty() && !lAll) {
        host::ObjectRef bar;
        if (auto* dialog = dynamic_cast<vkDialog*>(GETAPP().get()))
            bar = dialog->Statusbar();
        showControlMessage(message, bar);
    }
    return result;
}

bool vkMLE::fits(const std::string& cText) const {
    if (nFieldWidth <= 0)
        return true;
    std::array<int, 2> marked = queryMarked();
    auto start = std::size_t(std::min(marked[0], marked[1]) - 1);
    auto end = std::size_t(std::max(marked[0], marked[1]) - 1);
    std::string result = text().substr(0, start) + cText + text().substr(end);
    return int(host::text::trimRight(result).size()) <= nFieldWidth;
}

std::optional<std::string> vkMLE::insertedBy(int nKey) const {
    if (nKey >= 32 && nKey <= 255)
        return std::string(1, char(nKey));
    if (nKey == host::key::kEnter)
        return std::string("\r\n");
    return std::nullopt;
}

std::string vkMLE::fittingPart(const std::string& cText) const {
    if (fits(cText))
        return cText;
    std::array<int, 2> marked = queryMarked();
    std::size_t before = std::size_t(std::min(marked[0], marked[1]) - 1);
    std::string after = host::text::trimRight(text().substr(std::size_t(std::max(marked[0], marked[1]) - 1)));
    std::size_t used = before + after.size();
    std::size_t room = int(used) < nFieldWidth ? std::size_t(nFieldWidth) - used : 0;
    std::string part = cText.substr(0, std::min(room, cText.size()));
    // A line end is two characters: half of one would show as a stray character.
    if (!part.empty() && part.back() == '\r')
        part.pop_back();
    while (!part.empty() && !fits(part))
        part.pop_back();
    return part;
}

void vkMLE::pasteFitting() {
    host::Clipboard clipboard;
    clipboard.open();
    host::Value data = clipboard.getBuffer(host::kClipboardText);
    // Told from the clipboard's own text: converted, a character no code page here has reads as a
    // "?" that every field stores.
    const bool lost = clipboard.textLosesCharacters();
    clipboard.close();
    std::string clip = host::withCrLfLineEnds(data.isText() ? data.text() : std::string());
    // A text with a character the field cannot store is not pasted at all: pasted without it, it
    // would be another text than the one copied.
    if (lost || !fieldHolds(clip)) {
        controlTone(880);
        return;
    }
    std::string part = fittingPart(clip);
    replaceMarked(part);
    followCaret();
    if (part.size() < clip.size())
        controlTone(880);
}

void vkMLE::PasteMarked() {
    // A read-only entry takes no text; of a text longer than the field can hold it takes what fits
    // and sounds the tone, rather than the rest being cut silently when the record is written.
    if (editable())
        pasteFitting();
    lChanged = true;
    runCutPaste();
}

void vkMLE::DeleteMarked() {
    if (editable())
        deleteMarked();
    lChanged = true;
    runCutPaste();
}

void vkMLE::CutMarked() {
    copyMarked();
    DeleteMarked();
}

bool vkMLE::SetInsertMode(std::optional<bool> lMode) {
    bool previous = lInsert;
    if (lMode && *lMode != lInsert) {
        SETINSERTMODE(*lMode);
        lInsert = *lMode;
    }
    return previous;
}
