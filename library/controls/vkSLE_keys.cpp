// The single-line entry's keyboard editing, marking and clipboard.

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "library/controls/edit_reports.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/control_host.h"
#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/picture.h"
#include "platform/core/settings.h"
#include "platform/events/key_codes.h"
#include "platform/gui/clipboard.h"

namespace {

constexpr int kCtrlF1 = 0x90070;
constexpr int kShiftRight = 0x30027, kShiftLeft = 0x30025, kShiftEnd = 0x30023, kShiftHome = 0x30024;
constexpr int kRight = 0x10027, kLeft = 0x10025, kCtrlRight = 0x90027, kCtrlLeft = 0x90025;
constexpr int kHome = 0x10024, kEnd = 0x10023, kInsert = 0x1002D, kShiftInsert = 0x3002D;
constexpr int kCtrlInsert = 0x9002D, kDelete = 0x1002E, kShiftDelete = 0x3002E;
constexpr int kCtrlC = 3, kCtrlT = 20, kCtrlU = 21, kCtrlV = 22, kCtrlX = 24, kCtrlY = 25, kCtrlZ = 26;
constexpr int kBackspace = 8, kCtrlBackspace = 127;

bool isShiftMarking(int key) {
    return key == kShiftRight || key == kShiftLeft || key == kShiftEnd || key == kShiftHome;
}

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a text is a number as the notation writes it, with at most `decimals` decimals: blanks
// around it, a "-" before it, digits (grouped by three with the thousands separator, or not) and
// the decimals after the decimal separator.
bool writtenAsNumber(std::string_view text, int decimals) {
    const bool german = host::settings::notation() == host::Notation::German;
    const char thousands = german ? '.' : ',', point = german ? ',' : '.';
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    std::string_view whole = text, fraction;
    if (std::size_t at = text.find(point); at != std::string_view::npos) {
        whole = text.substr(0, at);
        fraction = text.substr(at + 1);
        if (fraction.empty() || int(fraction.size()) > decimals || !allDigits(fraction))
            return false;
    }
    if (whole.empty())
        return !fraction.empty();
    if (whole.find(thousands) == std::string_view::npos)
        return allDigits(whole);
    std::size_t first = whole.find(thousands);
    if (first == 0 || first > 3 || !allDigits(whole.substr(0, first)))
        return false;
    for (std::size_t at = first; at < whole.size(); at += 4)
        if (whole[at] != thousands || at + 4 > whole.size() || !allDigits(whole.substr(at + 1, 3)))
            return false;
    return true;
}

// The clipboard's text as one line: a line break between two lines, or a tab, becomes one blank,
// so that the words on either side stay apart ("Hauptstr. 5" and "12345 Berlin" do not run into
// "512345"); line breaks before the first line and after the last, and other control characters,
// are dropped.
std::string oneLine(std::string_view text) {
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    while (!text.empty() && isBreak(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBreak(text.back()))
        text.remove_suffix(1);
    std::string line;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (isBreak(c)) {
            while (at + 1 < text.size() && isBreak(text[at + 1]))
                ++at;
            line += ' ';
        } else if (c == '\t') {
            line += ' ';
        } else if (static_cast<unsigned char>(c) >= 32) {
            line += c;
        }
    }
    return line;
}

// A date pasted as the entry writes dates, answered in the entry's form ("14.12.26" for "14.12.26",
// "14.12.2026", "1.12.26" or "141226"); empty for a text in another notation ("2026-12-14",
// "12/14/26") or no date at all. Put into the buffer as it stands, such a text left a date entry
// showing "2026-12-" or "14/12/26", or a year cut to "20", stored as another date or none.
std::string pastedDate(std::string_view text, std::size_t width) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const std::string format = host::settings::dateFormat();
    std::string letters;  // d, m and y in the format's order, once each
    char separator = 0;
    for (char c : format) {
        const char letter = char(std::tolower(static_cast<unsigned char>(c)));
        if (letter == 'd' || letter == 'm' || letter == 'y') {
            if (letters.empty() || letters.back() != letter)
                letters += letter;
        } else if (separator == 0) {
            separator = c;
        }
    }
    const std::string written = [&] {
        std::vector<std::string_view> parts;
        if (allDigits(text)) {
            // Digits alone only as many as the entry's form has, read as it lays them out.
            if (text.size() + std::count(format.begin(), format.end(), separator) != format.size())
                return std::string();
        } else {
            for (std::size_t at = 0;;) {
                const std::size_t next = text.find(separator, at);
                parts.push_back(text.substr(at, next == std::string_view::npos ? next : next - at));
                if (next == std::string_view::npos)
                    break;
                at = next + 1;
            }
            if (separator == 0 || parts.size() != letters.size())
                return std::string();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const std::size_t n = parts[i].size();
                const bool fits = letters[i] == 'y' ? n == 2 || n == 4 : n == 1 || n == 2;
                if (!fits || !allDigits(parts[i]))
                    return std::string();
            }
        }
        const host::Date date = host::textToDate(text);
        if (date.isEmpty())
            return std::string();
        // A year the entry's form cannot write (a four-digit one outside the century its two
        // digits read in) would be stored as another year.
        std::string shown = host::dateToText(date);
        return host::textToDate(shown) == date ? shown : std::string();
    }();
    return written.size() == width ? written : std::string();
}

// How many of the positions from `from` up to `to` (exclusive) the user can edit: the picture's
// own characters and a number's separators do not count.
int editablePositions(const host::Get& get, int from, int to) {
    const host::BufferLayout layout = host::bufferLayout(get.original(), get.picture());
    int count = 0;
    for (int p = from; p < to; ++p)
        if (layout.slots.empty() || layout.isEditable(p))
            ++count;
    return count;
}

// The decimals the number the entry edits has: those its picture lays out.
int decimalsOf(const host::Get& get) {
    host::BufferLayout layout = host::bufferLayout(get.original(), get.picture());
    return layout.decimalPos > 0 ? layout.length() - layout.decimalPos : 0;
}

}  // namespace

std::array<int, 2> vkSLE::QueryMarked() const {
    std::array<int, 2> marked = queryMarked();
    if (marked[1] < marked[0])
        std::swap(marked[0], marked[1]);
    return marked;
}

void vkSLE::Keyboard(int nKey) {
    SetInsertMode(SETINSERTMODE());
    editor();
    const bool handled = markingKey(nKey) || cursorKey(nKey) || editingKey(nKey) || characterKey(nKey);
    CheckChangeState();
    if (!isShiftMarking(nKey))
        setCursorShape();
    if (!handled)
        host::Sle::Keyboard(nKey);
    runKeyboardHook(nKey);
}

// Shift with an arrow, Home or End widens the marking from the cursor.
bool vkSLE::markingKey(int nKey) {
    if (!isShiftMarking(nKey))
        return false;
    std::array<int, 2> marked = QueryMarked();
    InvisibleGet& get = editor();
    switch (nKey) {
        case kShiftRight:
            get.setPos(get.pos() + 1);
            marked[1] = get.pos();
            break;
        case kShiftLeft:
            get.setPos(get.pos() - 1);
            marked[0] = get.pos();
            break;
        case kShiftEnd:
            marked[1] = bufferLength() + 1;
            get.setPos(bufferLength());
            break;
        default:  // Shift+Home
            get.setPos(1);
            marked[0] = 1;
            break;
    }
    setMarked(marked[0], marked[1]);
    return true;
}

// The keys that move the cursor, turn the tab page or switch the insert mode.
bool vkSLE::cursorKey(int nKey) {
    InvisibleGet& get = editor();
    switch (nKey) {
        case kRight:
            get.right();
            return true;
        case kLeft:
            get.left();
            return true;
        case kCtrlRight:
        case kCtrlLeft:
            switchTabPage(nKey);
            return true;
        case kHome:
            get.home();
            setFirstChar(1);
            return true;
        case kEnd:
            get.end();
            return true;
        case kInsert:
            SETINSERTMODE(!SETINSERTMODE());
            SetInsertMode(SETINSERTMODE());
            return true;
        default:
            return false;
    }
}

// Undo, the clipboard and the deleting keys; those that change the text only in an editable entry.
bool vkSLE::editingKey(int nKey) {
    InvisibleGet& get = editor();
    const bool canEdit = editable();
    switch (nKey) {
        case kCtrlU:
        case kCtrlZ:
            Undo();
            return true;
        case kShiftInsert:
        case kCtrlV:
            if (canEdit)
                PasteMarked();
            return true;
        case kCtrlInsert:
        case kCtrlC:
            CopyMarked();
            return true;
        case kBackspace:
        case kDelete:
            if (canEdit)
                deleteAtCursor(nKey == kBackspace);
            return true;
        case kShiftDelete:
        case kCtrlX:
            if (canEdit)
                CutMarked();
            return true;
        case kCtrlT:
            if (canEdit)
                get.delWordRight();
            return true;
        case kCtrlY:
            if (canEdit)
                get.delEnd();
            return true;
        case kCtrlBackspace:
            if (canEdit)
                get.delWordLeft();
            return true;
        default:
            return false;
    }
}

// A typed character, and Ctrl+F1 for the help link; every other key is the host part's.
bool vkSLE::characterKey(int nKey) {
    if (nKey == kCtrlF1 && vkHelpLink.isObject()) {
        ::sendMessage(vkHelpLink, "ShowHelpLink");
        return true;
    }
    if (nKey >= 32 && nKey <= 255) {
        typeCharacter(nKey);
        return true;
    }
    // A character the display could not give in code page 850 is refused as one the field cannot
    // store.
    if (nKey == host::key::kUnmappedCharacter) {
        if (editable())
            controlTone(880);
        return true;
    }
    return false;
}

void vkSLE::setCursorShape() {
    int pos = editor().pos();
    if (SetInsertMode())
        setMarked(pos, pos);
    else
        setMarked(pos, pos + 1);
}

// Backspace and Delete: a marking made by the user goes; with nothing marked (in overstrike mode
// the one-character block is the cursor, not a marking) the character left of or under the cursor.
void vkSLE::deleteAtCursor(bool backwards) {
    std::array<int, 2> marked = QueryMarked();
    int length = marked[1] - marked[0];
    bool userMarking = SetInsertMode() ? length > 0 : length > 1;
    if (userMarking)
        DeleteMarked();
    else if (backwards)
        editor().backSpace();
    else
        editor().deleteChar();
}

void vkSLE::typeCharacter(int nKey) {
    char c = char(nKey);
    // A character the field cannot store is refused before it changes anything, the marking
    // included: taken here, the user would learn only at the save that the record was not saved.
    if (editable() && !fieldHolds(std::string(1, c))) {
        controlTone(880);
        return;
    }
    if (lSecret && c == ' ')
        c = 31;
    if (editable())
        DeleteMarked();
    InvisibleGet& get = editor();
    bool taken = false;
    if (get.type() == 'N' && (c == '.' || c == ','))
        taken = get.toDecPos();
    else if (!editable())
        return;
    else
        taken = SetInsertMode() ? get.insert(c) : get.overstrike(c);
    // A key the picture or the field's length cannot take is refused audibly: dropped in silence it
    // would leave the buyer believing "12,5" or a last letter had been taken.
    if (!taken && editable())
        controlTone(880);
}

void vkSLE::switchTabPage(int nKey) {
    host::ObjectRef parent = GetParent();
    if (auto* group = dynamic_cast<vkGroup*>(parent.get()))
        parent = group->GetParent();
    if (ControlHost* host = controlHost(parent))
        host->turnPage(nKey);
}

void vkSLE::CopyMarked() {
    // A secret entry never hands its text out.
    if (lSecret)
        return;
    std::array<int, 2> marked = QueryMarked();
    const std::string& buffer = editor().buffer();
    std::string text;
    if (marked[0] >= 1 && marked[0] <= int(buffer.size()))
        text = buffer.substr(std::size_t(marked[0] - 1), std::size_t(marked[1] - marked[0]));
    host::Clipboard clipboard;
    if (clipboard.open()) {
        clipboard.setBuffer(text);
        clipboard.close();
    }
}

void vkSLE::DeleteMarked() {
    std::array<int, 2> marked = QueryMarked();
    InvisibleGet& get = editor();
    if (marked[0] != marked[1]) {
        int end = marked[1];
        if (!SetInsertMode())
            --end;
        // One BackSpace for each marked character the user can edit: the template's own
        // characters and a number's separators are not removed, and a BackSpace for each of them
        // took a character before the marking with it ("2-3" marked in "12-34" left "4 -  ").
        int count = editablePositions(get, marked[0], end);
        // Each BackSpace starts where the one before left the cursor: in a number, whose integer
        // part closes up to the right after every change, that is not simply one position less.
        if (end > marked[0])
            get.setPos(end);
        for (; count > 0; --count)
            get.backSpace();
    }
    UpdateBuffer();
    runCutPaste();
}

void vkSLE::CutMarked() {
    if (lSecret)
        return;
    // In overstrike mode the last marked character is the cursor and stays: copy only what goes.
    if (!SetInsertMode()) {
        std::array<int, 2> marked = QueryMarked();
        if (marked[1] - marked[0] > 1)
            setMarked(marked[0], marked[1] - 1);
        CopyMarked();
        setMarked(marked[0], marked[1]);
    } else {
        CopyMarked();
    }
    DeleteMarked();
}

std::string vkSLE::pastedNumber(const std::string& text) {
    InvisibleGet& get = editor();
    if (!writtenAsNumber(text, decimalsOf(get)))
        return {};
    const std::size_t first = text.find_first_not_of(' ');
    const std::string written = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    const host::Value value = host::untransform(written, get.picture(), 'N');
    if (!value.isNumber())
        return {};
    // An amount the picture cannot show comes out as stars, or as another amount.
    const std::string shown = formatted(value);
    const host::Value again = host::untransform(shown, get.picture(), 'N');
    if (shown.size() != get.buffer().size() || !again.isNumber() || again.number() != value.number())
        return {};
    return shown;
}

void vkSLE::PasteMarked() {
    std::array<int, 2> marked = QueryMarked();
    host::Clipboard clipboard;
    clipboard.open();
    host::Value data = clipboard.getBuffer(host::kClipboardText);
    // Told from the clipboard's own text: converted, a character no code page here has reads as a
    // "?" that every field stores.
    const bool lost = clipboard.textLosesCharacters();
    clipboard.close();
    const std::string text = oneLine(data.isText() ? data.text() : std::string());
    InvisibleGet& get = editor();
    // A date is one value: taken whole, in place of the one shown, or not at all.
    if (get.type() == 'D') {
        const std::string date = lost ? std::string() : pastedDate(text, get.buffer().size());
        if (date.empty() || !fieldHolds(date)) {
            controlTone(880);
        } else {
            get.setBuffer(date);
            get.setPos(1);
        }
        UpdateBuffer();
        runCutPaste();
        return;
    }
    // A number is one value too: the amount pasted takes the place of the one shown, or nothing
    // changes. It is pasted only as it is written in the entry's notation ("1.234,56"): put into
    // the buffer as it stands, "1234.56", "12,5" in a field of whole numbers or a word would be
    // read as another amount (123.456,00, 13, 0) without a word, where typed, each key that does
    // not fit is refused with the tone. Its characters put in at the caret joined the old
    // amount's: "7,25" pasted over a marked "12,50" gave 725,00, the old digits stood on behind
    // one pasted after a Tab, and an amount longer than the picture kept what fitted of it
    // (12.345.678.901 came in as 1.234.567.890).
    if (get.type() == 'N' && text.find_first_not_of(' ') != std::string::npos) {
        const std::string amount = lost ? std::string() : pastedNumber(text);
        if (amount.empty() || !fieldHolds(amount)) {
            controlTone(880);
        } else {
            get.setBuffer(amount);
            get.end();
        }
        UpdateBuffer();
        runCutPaste();
        return;
    }
    // A text with a character the field cannot store is not pasted at all: pasted without it, it
    // would be another text than the one copied.
    if (lost || !fieldHolds(text)) {
        controlTone(880);
        UpdateBuffer();
        runCutPaste();
        return;
    }
    get.setPos(marked[0]);
    // Over a marking the text takes the marked places the user can edit, and no more: counted
    // with the template's own characters, it ran on over the first character after the marking.
    int count = marked[1] - marked[0] <= 1
                    ? 0
                    : std::min(int(text.size()), editablePositions(get, marked[0], marked[1]));
    // Whatever of the text, or of the field's own text pushed on by it, the field cannot hold is
    // cut; the tone says so, as for a key that no longer fits.
    bool whole = true;
    const host::BufferLayout layout = host::bufferLayout(get.original(), get.picture());
    const bool freeText = std::all_of(layout.slots.begin(), layout.slots.end(), [](host::PictureSlot slot) {
        return slot == host::PictureSlot::Any || slot == host::PictureSlot::Upper;
    });
    if (count == 0 && !freeText) {
        // A template ("99-99", "!!!", "L") is pasted as it is typed, character by character: laid
        // into the buffer as it stands, the text slid over the template's own characters ("1234"
        // into "  -  " came in as "1234 ") and put letters where only digits belong.
        const bool insert = host::settings::insertMode();
        for (char c : text)
            whole = (insert ? get.insert(c) : get.overstrike(c)) && whole;
        get.setPos(marked[0]);
    } else if (count == 0) {
        const std::string& buffer = get.buffer();
        const std::size_t room = buffer.size();
        std::size_t start = std::size_t(std::max(1, marked[0]) - 1);
        std::size_t rest = host::settings::insertMode() ? start : start + text.size();
        std::string result = buffer.substr(0, std::min(start, buffer.size())) + text;
        if (rest < buffer.size())
            result += buffer.substr(rest);
        whole = result.size() <= room || result.find_first_not_of(' ', room) == std::string::npos;
        // Under "@!" the pasted letters come in as capitals, as typed ones do.
        for (std::size_t at = start; at < start + text.size() && at < result.size(); ++at)
            if (layout.at(int(at) + 1) == host::PictureSlot::Upper)
                result[at] = char(host::cp850::toUpper(static_cast<unsigned char>(result[at])));
        get.setBuffer(result);
        get.setPos(marked[0]);
    } else {
        whole = count == int(text.size());
        for (int i = 0; i < count; ++i)
            whole = get.overstrike(text[std::size_t(i)]) && whole;
        // The marking is replaced: what of it a shorter text did not cover goes too, or "Kern"
        // pasted over a marked "Müller" left "Kernler".
        if (int rest = editablePositions(get, marked[0], marked[1]) - count; rest > 0) {
            get.setPos(marked[1]);
            for (; rest > 0; --rest)
                get.backSpace();
            get.setPos(marked[0] + count);
        }
    }
    if (!whole)
        controlTone(880);
    UpdateBuffer();
    runCutPaste();
}
