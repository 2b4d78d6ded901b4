// The single-line entry: its structure, picture and the transfer of values between the binding,
// the hidden editor and the screen.

#include "library/controls/vkSLE.h"

#include "library/base/native_functions.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/numbers.h"
#include "platform/core/picture.h"
#include "platform/core/settings.h"
#include "platform/core/swap_setting.h"

namespace {

// Moves one value between a data link, a hidden editor that holds it as text in its picture, and
// the text on the screen. SetData formats the link's value or a given one into the editor and
// shows it; GetData turns the editor's text back into a value and writes it to the link. The
// editor is made at first use from the link and picture of that moment, so ReConfigure discards it
// to bring in new ones. A secret field shows asterisks, while the real text stays in the editor
// and in cShownBuffer.
std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The picture of a number of `width` positions, `decimals` of them behind the point: the form a
// numeric field of a table stores its number in.
std::string numberPicture(int width, int decimals) {
    // At least one digit must fit before the point: width 8 with 2 decimals gives "99999.99", but
    // width 3 with 2 decimals gives "999".
    if (decimals > 0 && width > decimals + 1)
        return std::string(std::size_t(width - decimals - 1), '9') + "." +
               std::string(std::size_t(decimals), '9');
    return std::string(std::size_t(width), '9');
}

}  // namespace

const host::Class& VKSLE() {
    static const host::Class kClass("vkSLE", editControlBases<host::Sle>());
    return kClass;
}

const host::Class& vkSLE::classObject() const {
    return VKSLE();
}

namespace {

const MessageTable<vkSLE>& sleMessages() {
    static const MessageTable<vkSLE> kTable{
        {"GetValue", [](vkSLE& e, const host::Args&) { return e.GetValue(); }},
    };
    return kTable;
}

}  // namespace

// Looks in the same table as sendMessage, so a name reported here can also be sent.
bool vkSLE::hasMessage(std::string_view name) const {
    return sleMessages().find(name) || TextEntry::hasMessage(name);
}

host::Value vkSLE::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = sleMessages().find(name))
        return (*method)(*this, args);
    return TextEntry::sendMessage(name, args);
}

void vkSLE::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                 const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    TextEntry::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    // No length until a form gives the field's width: the number picture is derived from it.
    bufferLength(0);
    cPicture.clear();
    lSecret = lRequired = lSetData = lChanged = false;
    lInsert = SETINSERTMODE();
    lHidden = lKey = false;
}

// The order matters: the link must exist before CreatePicture reads its value, and lSecret must be
// settled before SetData shows the text. Only a field that got its own buffer here is loaded at
// once.
void vkSLE::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                   const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    autoKeyboard(false);
    joinGroup(oParent, GetParent(), self());
    createPart(oParent, oOwner, aPos, aSize, aPP, lVisible);
    eventMask(3);
    takeDialogFrame();
    bool load = false;
    if (!dataLink()) {
        if (uBuffer.isNil())
            uBuffer = std::string(100, ' ');
        std::weak_ptr<host::Object> weak = self();
        // The binding holds the field weakly: a callable on an object never keeps it alive.
        dataLink(host::Block([weak](const host::Args& args) -> host::Value {
            auto field = std::static_pointer_cast<vkSLE>(weak.lock());
            if (!field)
                return {};
            // A nil argument counts as a read, so nil can't be stored through this link.
            if (!args.empty() && !host::arg(args, 0).isNil())
                field->uBuffer = host::arg(args, 0);
            return field->uBuffer;
        }));
        load = true;
    }
    if (cPicture.empty())
        CreatePicture();
    if (unReadable())
        lSecret = true;
    if (load)
        SetData();
    SetInsertMode(SETINSERTMODE());
}

// A nil or text value leaves cPicture as it is.
void vkSLE::CreatePicture() {
    host::Value value = dataLink() ? dataLink()() : host::Value();
    if (value.isNumber()) {
        // The width the form gave is the bound field's: a picture as wide as the default
        // conversion would take more digits than the field can store.
        if (const int width = bufferLength(); width > 0) {
            cPicture = numberPicture(width, value.decimals());
        } else {
            // The decimals are what follows the point: in a text of 13 characters with the point
            // at position 11 there are 2.
            std::string text = host::str(host::Number{value.number(), value.decimals()});
            int n = int(text.size());
            int p = _RATNEXT(".", text, 1);
            cPicture = numberPicture(n, p > 0 ? n - p : 0);
        }
        align(host::kSleAlignRight);
    } else if (value.isDate()) {
        cPicture = "@D";
    } else if (value.isLogical()) {
        cPicture = "L";
    }
}

void vkSLE::makeEditor() {
    oGet = host::make<InvisibleGet>(host::Value(), host::Value(), dataLink(), "", cPicture);
    bufferLength(int(oGet->buffer().size()));
    oGet->setFocus();
    // Needed beside the alignment in CreatePicture, which does not run when a picture was given
    // before creation.
    if (oGet->type() == 'N')
        align(host::kSleAlignRight);
}

InvisibleGet& vkSLE::editor() {
    if (!oGet)
        makeEditor();
    return *oGet;
}

// Uses oGet directly, so the caller must have called editor() first.
std::string vkSLE::formatted(const host::Value& xValue) const {
    return host::transform(xValue, oGet->picture());
}

// Before creation a value is only stored in uBuffer and the field itself is returned; afterwards
// the formatted text is returned. A value read from the link is a load and not a change, so the
// parent isn't told of it.
host::Value vkSLE::SetData(const host::Value& xValue, const host::Value& lCheck) {
    if (status() != 1) {
        if (!xValue.isNil())
            uBuffer = xValue;
        return host::Value(self());
    }
    InvisibleGet& get = editor();
    host::Value value = xValue;
    if (value.isNil() && dataLink()) {
        value = dataLink()();
        if (!value.isNil())
            lSetData = false;
    } else {
        lSetData = true;
    }
    if (!value.isNil()) {
        bool check = lCheck.isLogical() ? lCheck.logical() : true;
        get.updateBuffer();
        get.setBuffer(formatted(value));
        // Has to run before SetEditBuffer below, because it finds a change by comparing the shown
        // text with the new one.
        if (lSetData && check)
            CheckChangeState();
    } else {
        get.updateBuffer();
    }
    std::string result = get.buffer();
    SetEditBuffer(get.buffer());
    get.home();
    setFirstChar(1);
    lChanged = false;
    SetInsertMode(SETINSERTMODE());
    int pos = get.pos();
    // In insert mode the mark is empty; otherwise it covers one character, which the next one
    // typed replaces.
    if (host::settings::insertMode())
        setMarked(pos, pos);
    else
        setMarked(pos, pos + 1);
    // Only a picture that begins with "@K" counts; the whole text is then marked, so that typing
    // replaces it.
    if (cPicture.rfind("@K", 0) == 0)
        setMarked(get.pos(), get.length());
    lSetData = true;
    return result;
}

// Trailing blanks get no asterisk: "abc" followed by five blanks shows as "***".
void vkSLE::SetEditBuffer(const std::string& cText) {
    cShownBuffer = cText;
    setText(lSecret ? std::string(trimRight(cText).size(), '*') : cText);
}

void vkSLE::CheckChangeState() {
    InvisibleGet& get = editor();
    if (shownBuffer() == get.buffer())
        return;
    SetEditBuffer(get.buffer());
    tellParentOfChange();
    lChanged = true;
}

// Without the flag the shown text is compared with the original value in the same picture. The
// lengths are compared first because a non-exact comparison can accept a text that merely begins
// with the other.
bool vkSLE::Changed() {
    if (lChanged)
        return true;
    InvisibleGet& get = editor();
    std::string shown = shownBuffer();
    std::string start = formatted(get.original());
    if (trimRight(shown).size() != trimRight(start).size())
        return true;
    return !host::nonExactEquals(host::Value(shown), host::Value(start));
}

// In a secret text each character with code 31 is turned into a blank before the value leaves the
// field.
host::Value vkSLE::editedValue() {
    host::Value value = editor().untransform();
    if (lSecret && value.isText()) {
        std::string text = value.text();
        for (char& c : text)
            if (c == 31)
                c = ' ';
        value = text;
    }
    return value;
}

// Writes to the link unless lWrite is a logical false; GetValue gives the same value without
// writing.
host::Value vkSLE::GetData(const host::Value& lWrite) {
    host::Value value = editedValue();
    bool write = lWrite.isLogical() ? lWrite.logical() : true;
    if (write && dataLink())
        dataLink()(value);
    return value;
}

host::Value vkSLE::GetValue() {
    return editedValue();
}

// Restores the editor and the screen only; the link is not written.
host::Value vkSLE::Undo() {
    InvisibleGet& get = editor();
    get.undo();
    get.setBuffer(formatted(get.original()));
    lChanged = false;
    SetEditBuffer(get.buffer());
    return host::Value(self());
}

// Neither writes the link nor sets lChanged; Changed notices the emptied text by its comparison.
void vkSLE::Clear() {
    InvisibleGet& get = editor();
    get.home();
    setFirstChar(1);
    clear();
    get.setBuffer("");
    SetEditBuffer(get.buffer());
}

void vkSLE::ReConfigure(const host::Value& xPicture, const host::Value& bLink) {
    // A picture given is kept: the caller asks for it by giving it.
    if (xPicture.isText())
        cPicture = xPicture.text();
    else
        CreatePicture();
    if (bLink.isBlock())
        dataLink(bLink.block());
    // The next editor() call builds a new editor, and SetData fills it from the link, so typed
    // text not yet written by GetData is lost.
    oGet.reset();
    SetData();
}

// A new mode is also set for the whole application, and lInsert remembers the last one seen here.
bool vkSLE::SetInsertMode(std::optional<bool> lMode) {
    bool previous = lInsert;
    if (lMode && *lMode != lInsert) {
        SETINSERTMODE(*lMode);
        lInsert = *lMode;
    }
    return previous;
}

void vkSLE::Notify(const host::Value& x1, const host::Value& x2, const host::Value& x3) {
    if (bNotifyBlock)
        bNotifyBlock(x1, x2, x3, self());
}

std::string vkSLE::Picture(std::optional<std::string> xPicture) {
    if (xPicture)
        cPicture = *xPicture;
    return cPicture;
}

// Repaints nothing: the new state shows when SetEditBuffer runs next.
bool vkSLE::Secret(std::optional<bool> lOn) {
    if (lOn)
        lSecret = *lOn;
    return lSecret;
}

// An empty block is treated like no argument, so it does not remove the one in place.
host::Block vkSLE::NotifyBlock(std::optional<host::Block> bBlock) {
    return host::swapSetting(bNotifyBlock, bBlock && *bBlock ? bBlock : std::nullopt);
}
