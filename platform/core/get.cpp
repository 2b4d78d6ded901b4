/*
 * Edits the text of one variable in place. load() reads the variable through its callable and
 * derives type, layout and buffer from that single value; cursor moves and edits then touch only
 * the buffer and the cursor, with the layout deciding which positions may change. Deletes and
 * accepted characters end in edited(), which realigns numbers, sets the changed flag and calls
 * display(). The variable is written only by varPut() and by assign(), which converts the buffer
 * back first.
 */
#include "platform/core/get.h"

#include <algorithm>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/dates.h"

namespace host {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string fitted(std::string_view text, std::size_t length) {
    std::string out(text.substr(0, length));
    out.resize(length, ' ');
    return out;
}

}  // namespace

// Built on the first call, so objectClass() is ready when its address is taken; later calls return
// the same object.
const Class& getClass() {
    static const Class c("Get", {&objectClass()});
    return c;
}

// The callable must already be usable, since load() calls it here. display() is not called: a
// derived class's override could not be reached from this constructor.
Get::Get(Block variable, std::string name, std::string picture)
    : variable_(std::move(variable)), name_(std::move(name)), picture_(std::move(picture)) {
    load();
    pos_ = firstEditable();
}

const Class& Get::classObject() const {
    return getClass();
}

Value Get::varGet() const {
    return variable_.call({});
}

void Get::varPut(const Value& value) {
    variable_.call({value});
}

void Get::setFocus() {
    hasFocus_ = true;
    load();
    pos_ = firstEditable();
    display();
}

void Get::killFocus() {
    hasFocus_ = false;
    display();
}

// The comparison comes after fitting, so text that differs only in trailing blanks or in an
// overlong tail does not count as a change: with five positions holding "abcde", assigning
// "abcdefg" leaves the flag alone.
void Get::setBuffer(std::string_view text) {
    std::string next = fitted(text, buffer_.size());
    if (next != buffer_)
        changed_ = true;
    buffer_ = std::move(next);
    display();
}

void Get::setPos(int pos) {
    const int size = int(buffer_.size());
    pos = std::clamp(pos, 1, size + 1);
    // The position just after the text skips this test, because it is a valid place for the cursor
    // without being editable. In a "dd.mm.yyyy" date, position 3 moves on to 4.
    if (pos <= size && !layout_.isEditable(pos)) {
        if (int next = nextEditable(pos))
            pos = next;
        else if (int previous = previousEditable(pos))
            pos = previous;
    }
    pos_ = pos;
    display();
}

void Get::home() {
    pos_ = firstEditable();
    display();
}

void Get::end() {
    int last = 0;
    for (int p = 1; p <= int(buffer_.size()); ++p)
        if (layout_.isEditable(p) && buffer_[p - 1] != ' ')
            last = p;
    if (last == 0) {
        home();
        return;
    }
    // A date reading "12.03." and then blanks has its last filled position at 5, so the cursor
    // skips the separator and lands on 7.
    int next = nextEditable(last);
    pos_ = next ? next : int(buffer_.size()) + 1;
    display();
}

void Get::right() {
    if (pos_ > int(buffer_.size()))
        return;
    int next = nextEditable(pos_);
    pos_ = next ? next : int(buffer_.size()) + 1;
    display();
}

void Get::left() {
    if (int previous = previousEditable(pos_)) {
        pos_ = previous;
        display();
    }
}

void Get::backSpace() {
    int previous = previousEditable(pos_);
    if (previous == 0)
        return;
    removeAt(previous);
    // The cursor is set before edited(), which realigns a number and displays the result.
    pos_ = previous;
    edited();
}

void Get::deleteChar() {
    if (!layout_.isEditable(pos_))
        return;
    removeAt(pos_);
    edited();
}

void Get::delWordRight() {
    if (!layout_.isEditable(pos_))
        return;
    // The characters are counted before anything is removed, because each removal pulls the rest
    // of the section under the cursor. In the text "ab cd" with the cursor on 1, the count is 3
    // and "cd" remains at the front.
    const int last = sectionEnd(pos_);
    int count = 0;
    int p = pos_;
    for (; p && p <= last && buffer_[p - 1] != ' '; p = nextEditable(p))
        ++count;
    for (; p && p <= last && buffer_[p - 1] == ' '; p = nextEditable(p))
        ++count;
    for (int i = 0; i < count; ++i)
        removeAt(pos_);
    edited();
}

void Get::delWordLeft() {
    const int end = previousEditable(pos_);
    if (end == 0)
        return;
    const int first = sectionStart(end);
    int start = end;
    int count = 0;
    int p = end;
    // Blanks next to the cursor go first, then the word before them. In "ab cd" with the cursor on
    // 4, one blank and two letters are counted, start becomes 1 and "cd" moves to the front.
    for (; p && p >= first && buffer_[p - 1] == ' '; p = previousEditable(p))
        start = p, ++count;
    for (; p && p >= first && buffer_[p - 1] != ' '; p = previousEditable(p))
        start = p, ++count;
    for (int i = 0; i < count; ++i)
        removeAt(start);
    pos_ = start;
    edited();
}

void Get::delEnd() {
    // Not confined to the cursor's section: from inside a number's integer part, the decimals are
    // blanked too. Nothing shifts, so literals keep their places.
    for (int p = pos_; p <= int(buffer_.size()); ++p)
        if (layout_.isEditable(p))
            buffer_[p - 1] = ' ';
    edited();
}

bool Get::toDecPos() {
    if (type_ != 'N' || layout_.decimalPos == 0 || pos_ > layout_.decimalPos)
        return false;
    // Digits typed from the left ("12      ,  ") belong right before the decimal point.
    const std::string before = buffer_;
    alignInteger();
    // Only a real shift of digits counts as an edit; moving the cursor alone leaves the flag as it
    // was.
    if (buffer_ != before)
        changed_ = true;
    int next = nextEditable(layout_.decimalPos);
    pos_ = next ? next : int(buffer_.size()) + 1;
    display();
    return true;
}

bool Get::insert(char c) {
    return put(c, Fit::Insert);
}

bool Get::overstrike(char c) {
    return put(c, Fit::Replace);
}

void Get::updateBuffer() {
    load();
    // The freshly loaded text may be shorter than the old one, so the cursor is held to at most
    // one past its end.
    pos_ = std::min(pos_, int(buffer_.size()) + 1);
    display();
}

// Does not reload, so original() and changed() still describe the state before the write.
void Get::assign() {
    varPut(untransform());
}

Value Get::untransform() const {
    return untransform(buffer_);
}

Value Get::untransform(std::string_view text) const {
    if (text == transform(original_, picture_))
        return original_;
    return host::untransform(text, picture_, type_);
}

// Works from the stored original without reading the variable again, so type, layout and buffer
// length stay as last loaded.
void Get::undo() {
    buffer_ = fitted(transform(original_, picture_), buffer_.size());
    changed_ = false;
    pos_ = firstEditable();
    display();
}

bool Get::badDate() const {
    if (type_ != 'D')
        return false;
    // Blankness is judged on editable positions only, since an empty date still shows its
    // separators. Other text is read in the current date format.
    bool blank = true;
    for (int p = 1; p <= int(buffer_.size()); ++p)
        if (layout_.isEditable(p) && buffer_[p - 1] != ' ')
            blank = false;
    return !blank && textToDate(buffer_).isEmpty();
}

bool Get::put(char c, Fit fit) {
    if (type_ == 'N')
        return putNumber(c, fit);
    char stored = c;
    // The slot gets the first chance at the character; only a refused one is checked against the
    // literal on the left. After the day of "dd.mm.yyyy" the cursor has already jumped from 2 to
    // 4, so a typed "." matches position 3 and is accepted without changing anything.
    if (!layout_.isEditable(pos_) || !accepts(pos_, c, stored))
        return typedOverLiteral(c);
    // Dates and logicals have a fixed form: typing over them replaces, in either mode.
    if (fit == Fit::Insert && type_ != 'D' && type_ != 'L') {
        const int last = sectionEnd(pos_);
        if (buffer_[last - 1] == ' ') {
            // Copies from the right end towards the cursor, so each character is moved before its
            // place is overwritten. The blank at the end is what gets lost: "ab  " with "x" typed
            // at 1 becomes "xab ".
            for (int p = last, q = previousEditable(p); p > pos_; p = q, q = previousEditable(q))
                buffer_[p - 1] = buffer_[q - 1];
        } else if (buffer_[pos_ - 1] != ' ') {
            return false;  // a full section would lose its last character
        }
    }
    buffer_[pos_ - 1] = stored;
    int next = nextEditable(pos_);
    pos_ = next ? next : int(buffer_.size()) + 1;
    edited();
    return true;
}

bool Get::typedOverLiteral(char c) const {
    return pos_ > 1 && layout_.at(pos_ - 1) == PictureSlot::Literal && buffer_[std::size_t(pos_ - 2)] == c;
}

bool Get::accepts(int pos, char c, char& stored) const {
    stored = c;
    switch (layout_.at(pos)) {
        case PictureSlot::Digit:
            return isDigit(c) || (type_ == 'N' && c == '-');
        case PictureSlot::Any:
            return true;
        case PictureSlot::Upper:
            // The cast keeps characters above 127 from turning negative where char is signed.
            stored = char(cp850::toUpper(static_cast<unsigned char>(c)));
            return true;
        case PictureSlot::Logical:
            switch (cp850::toUpper(static_cast<unsigned char>(c))) {
                case 'T':
                case 'Y':
                case 'J':
                    stored = 'T';
                    return true;
                case 'F':
                case 'N':
                    stored = 'F';
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// Falls back to 1 when the picture has no editable position, so the cursor never becomes 0.
int Get::firstEditable() const {
    int first = nextEditable(0);
    return first ? first : 1;
}

int Get::nextEditable(int pos) const {
    for (int p = pos + 1; p <= int(buffer_.size()); ++p)
        if (layout_.isEditable(p))
            return p;
    return 0;
}

int Get::previousEditable(int pos) const {
    for (int p = std::min(pos, int(buffer_.size()) + 1) - 1; p >= 1; --p)
        if (layout_.isEditable(p))
            return p;
    return 0;
}

// Without a decimal point the whole buffer is one section. With the point at 5, as in "1234.56",
// position 2 gives 4 and position 6 gives 7. If nothing editable follows within the section, pos
// itself is returned.
int Get::sectionEnd(int pos) const {
    int limit = int(buffer_.size());
    if (layout_.decimalPos && pos < layout_.decimalPos)
        limit = layout_.decimalPos - 1;
    for (int p = limit; p > pos; --p)
        if (layout_.isEditable(p))
            return p;
    return pos;
}

int Get::sectionStart(int pos) const {
    int limit = 1;
    if (layout_.decimalPos && pos > layout_.decimalPos)
        limit = layout_.decimalPos + 1;
    for (int p = limit; p < pos; ++p)
        if (layout_.isEditable(p))
            return p;
    return pos;
}

void Get::removeAt(int pos) {
    if (type_ == 'D' || type_ == 'L') {
        buffer_[pos - 1] = ' ';  // shifting would move the day into the month
        return;
    }
    // Closes the gap by hopping between editable positions, so separators in between are not
    // moved, and blanks the section's last position: "abcd" without its second character becomes
    // "acd ".
    const int last = sectionEnd(pos);
    int p = pos;
    for (int q = nextEditable(p); q && q <= last; p = q, q = nextEditable(q))
        buffer_[p - 1] = buffer_[q - 1];
    buffer_[last - 1] = ' ';
}

void Get::showSeparators() {
    const char group = settings::notation() == Notation::German ? '.' : ',';
    // A minus sign is not a digit, so a separator directly after it stays blank until a digit has
    // appeared.
    bool digitOnLeft = false;
    for (int p = 1; p <= int(buffer_.size()); ++p) {
        if (layout_.at(p) == PictureSlot::Separator)
            buffer_[p - 1] = digitOnLeft ? group : ' ';
        else if (layout_.isEditable(p) && isDigit(buffer_[p - 1]))
            digitOnLeft = true;
    }
}

void Get::edited() {
    // A number's integer part stands right-aligned after every change, so that what is typed next
    // joins the digits shown and no gap is read as part of the number.
    if (type_ == 'N')
        alignInteger();
    changed_ = true;
    display();
}

void Get::load() {
    Value value = varGet();
    type_ = value.typeLetter();
    original_ = value;
    // The layout must come before the buffer, whose length it sets. Both use the one value read
    // above, so they agree with original_ and type_.
    layout_ = bufferLayout(value, picture_);
    buffer_ = fitted(transform(value, picture_), std::size_t(layout_.length()));
    changed_ = false;
}

}  // namespace host
