#pragma once
// The runtime's Get editing object: an edit buffer over a variable, shown through an edit picture,
// with a cursor, typing that respects the picture, deletes, undo and the conversion back.
//
// It has no window. Whoever shows it (the library's single-line entry through its InvisibleGet,
// a text-mode Get) reads buffer() and pos() after each operation; display() is the hook the
// editing operations call, and does nothing here.
//
// Positions count from 1. The cursor stands on a position the picture lets the user edit, or just
// after the last character (length of the buffer + 1), where the caret of a full text sits. The
// buffer has the length its last load from the variable gave it (the picture's width, or the
// length of the value's text); every assignment is cut or padded to it.
//
// Editing works in sections: a number's integer part and its decimals are two, a text is one.
// Inserting and deleting shift the characters of the cursor's section only, over the positions the
// picture lets change; literals (the decimal point, a template's own characters) stay put, and a
// number's thousands separators are shown again after every change, blank until a digit stands
// on their left. Dates and logicals have a fixed form: typing replaces and deleting blanks, so a
// day never slides into the month.
//
// An entry drives it like this: make it over the field binding and the picture, take
// buffer().size() as the number of characters the entry accepts, setFocus(); after each key call
// the editing operation the key stands for, then show buffer() and place the caret at pos(). A
// picture with "@K" asks for the marking {pos(), length()}, so the first key replaces the text.
// The entry reads the value back with untransform() and writes it itself; only assign() and
// varPut() write the variable.
//
// Not thread-safe: one thread (the GUI thread) uses a Get.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/picture.h"
#include "platform/core/value.h"

namespace host {

// The class descriptor "Get", the base of the library's InvisibleGet.
const Class& getClass();

class Get : public Object {
public:
    // The runtime's new(row, col, block, name, picture); row and column mean nothing without a
    // screen. `variable` is called with no argument to read the edited variable and with one to
    // write it; the Get keeps it as long as it lives. The variable is read at once: buffer(),
    // type() and original() are valid from here on (setFocus() loads them again).
    Get(Block variable, std::string name, std::string picture);

    const Class& classObject() const override;

    // block: the variable's callable. name: the variable's name, kept only.
    const Block& block() const { return variable_; }
    const std::string& name() const { return name_; }
    // varGet, varPut: read and write the variable through its callable.
    Value varGet() const;
    void varPut(const Value& value);

    // setFocus: starts editing: loads the buffer from the variable and puts the cursor home.
    void setFocus();
    // killFocus: ends editing; buffer and variable stay as they are.
    void killFocus();
    // hasFocus
    bool hasFocus() const { return hasFocus_; }

    // buffer: the edit text.
    const std::string& buffer() const { return buffer_; }
    // buffer assigned: cut or padded with blanks to the buffer's length, so a paste longer than
    // the field never makes the field longer.
    void setBuffer(std::string_view text);
    // Picture (read only)
    const std::string& picture() const { return picture_; }
    // Type: "C", "N", "D", "L" of the value last loaded ("M" counts as "C"); "U" for nothing.
    char type() const { return type_; }
    // Original: the variable's value when the buffer was last loaded (construction, setFocus,
    // updateBuffer): the baseline of undo() and of the entry's change test.
    const Value& original() const { return original_; }
    // changed: the buffer was edited since it was last loaded or undone.
    bool changed() const { return changed_; }

    // Pos read: the 1-based cursor position.
    int pos() const { return pos_; }
    // Pos assigned: clamped to 1 .. length of the buffer + 1; a position the picture does not let
    // the user edit (a separator) moves on to the next editable one, else back to the previous.
    void setPos(int pos);
    // Length: the end (exclusive) of the "@K" marking {pos(), length()}, which runs from the
    // cursor over the rest of the text: the buffer's length + 1.
    int length() const { return int(buffer_.size()) + 1; }

    // home: the first editable position.
    void home();
    // _End: just after the last non-blank editable character (on the next editable position when
    // there is one, else after the text); home when the text is blank.
    void end();
    // Right, Left: to the next or previous editable position; Right from the last one goes just
    // after the text.
    void right();
    void left();

    // BackSpace: removes the editable character left of the cursor; the cursor takes its place.
    void backSpace();
    // Delete: removes the character under the cursor; the rest of its section moves left.
    void deleteChar();
    // DelWordRight: removes from the cursor the rest of the word and the blanks after it.
    void delWordRight();
    // DelWordLeft: removes the word left of the cursor (and the blanks between), back to its start.
    void delWordLeft();
    // DelEnd: blanks every editable position from the cursor to the end.
    void delEnd();
    // ToDecPos: for a number whose picture has a decimal point, right-aligns the integer part and
    // puts the cursor on the first decimal. Answers false, and changes nothing, where that cannot
    // be: the picture has no decimal point, or the cursor already stands behind it (the number
    // has its decimal point, and a second one would move the cursor back over what was typed).
    bool toDecPos();

    // Insert, Overstrike: put c at the cursor when the picture allows it there (a digit at "9",
    // upper case at "!", T/F/Y/N/J at "L"), inserting or replacing, and move the cursor on.
    // Inserting never pushes a character out of the section: when the section is full it only
    // takes a blank under the cursor. Dates and logicals have a fixed form, so inserting there
    // replaces. A literal of the picture typed right behind itself ("." after the day of a date)
    // is taken as typed over: the cursor stands behind it already. Answers false, and changes
    // nothing, when c was refused: the caller tells the user.
    //
    // A number is typed as on a calculator, in either mode:
    //   - a digit or "-" typed at the field's start, or on a blank left of every digit, begins a
    //     new number: the old one goes, the decimals become zeros, the character stands at the
    //     right end of the integer part and the cursor waits just after it (on the decimal point,
    //     or after the text when there is none);
    //   - a digit typed there, at the end of the integer part, comes in from the right and moves
    //     the digits before it left (a lone 0 is replaced); a full integer part refuses it;
    //   - on a digit of the integer part, inserting puts c before it the same way (the cursor
    //     stays), overstriking replaces it and moves on;
    //   - the decimals have a fixed width: a digit typed there replaces, and "-" is refused.
    // "-" is taken only where it begins a new number. After every change, deletes included, the
    // integer part stands right-aligned again, the cursor in front of the same characters.
    bool insert(char c);
    bool overstrike(char c);

    // updateBuffer: loads the buffer afresh from the variable; Original and Type with it.
    void updateBuffer();
    // assign: writes the buffer's value to the variable.
    void assign();
    // untransform: the value the buffer (or the given text) stands for, of type Type. The text
    // that Original gives under the picture stands for Original itself, so a value that was
    // rounded or too wide for the picture is not lost by reading an unedited buffer back.
    Value untransform() const;
    Value untransform(std::string_view text) const;
    // undo: the buffer shows Original again and the cursor goes home. The variable is never
    // written: undoing is the screen's business until the caller stores the value.
    void undo();
    // badDate: the buffer of a date holds something that is no valid date. A blank date is valid.
    bool badDate() const;

    // display: called after every change of the buffer or the cursor; nothing to show here.
    virtual void display() {}

private:
    enum class Fit { Replace, Insert };

    bool put(char c, Fit fit);
    bool putNumber(char c, Fit fit);
    bool beginsNumber() const;
    bool shiftIntoInteger(int last, char c);
    void alignInteger();
    int integerEnd() const;                 // just after the integer part: the decimal point or the end
    std::vector<int> integerSlots() const;  // editable positions of a number's integer part
    bool accepts(int pos, char c, char& stored) const;
    bool typedOverLiteral(char c) const;  // c is the literal just left of the cursor
    int firstEditable() const;
    int nextEditable(int pos) const;      // after pos; 0 when none
    int previousEditable(int pos) const;  // before pos; 0 when none
    int sectionEnd(int pos) const;        // last editable position of pos's section
    int sectionStart(int pos) const;      // first editable position of pos's section
    void removeAt(int pos);
    void showSeparators();
    void edited();
    void load();

    Block variable_;
    std::string name_;
    std::string picture_;
    BufferLayout layout_;
    std::string buffer_;
    Value original_;
    char type_ = 'U';
    int pos_ = 1;
    bool hasFocus_ = false;
    bool changed_ = false;
};

}  // namespace host
