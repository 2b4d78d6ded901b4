// Typing into a number: the integer part is entered from the right, as on a calculator, and the
// decimals are a row of fixed width.

#include "platform/core/get.h"

namespace host {

bool Get::putNumber(char c, Fit fit) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '-')
        return false;
    const int size = int(buffer_.size());
    const int end = integerEnd();
    auto moveOn = [&] {
        int next = nextEditable(pos_);
        pos_ = next ? next : size + 1;
    };
    if (pos_ > end) {
        if (!digit || !layout_.isEditable(pos_))
            return false;
        buffer_[pos_ - 1] = c;
        moveOn();
        edited();
        return true;
    }
    const std::vector<int> slots = integerSlots();
    if (slots.empty())
        return false;
    if (beginsNumber()) {
        // Zero as the picture shows it brings back a decimal point an overflow covered.
        int decimals = 0;
        for (int p = end + 1; p <= size; ++p)
            decimals += layout_.isEditable(p);
        std::string zero = transform(Value(Number{0, decimals}), picture_);
        zero.resize(buffer_.size(), ' ');
        buffer_ = zero;
        for (int p : slots)
            buffer_[p - 1] = ' ';
        buffer_[slots.back() - 1] = c;
        pos_ = end;
        edited();
        return true;
    }
    if (!digit)
        return false;
    if (pos_ == end) {
        const bool loneZero = buffer_[slots.back() - 1] == '0' &&
                              (slots.size() == 1 || buffer_[slots[slots.size() - 2] - 1] == ' ');
        if (!loneZero)
            return shiftIntoInteger(slots.back(), c);
        buffer_[slots.back() - 1] = c;
        edited();
        return true;
    }
    if (fit == Fit::Replace) {
        buffer_[pos_ - 1] = c;
        moveOn();
        edited();
        return true;
    }
    // Nothing goes between a sign and the digits it belongs to.
    if (buffer_[pos_ - 1] == '-')
        return false;
    return shiftIntoInteger(previousEditable(pos_), c);
}

bool Get::beginsNumber() const {
    if (pos_ == firstEditable())
        return true;
    for (int p : integerSlots())
        if (p <= pos_ && buffer_[p - 1] != ' ')
            return false;
    return true;
}

bool Get::shiftIntoInteger(int last, char c) {
    const std::vector<int> slots = integerSlots();
    if (buffer_[slots.front() - 1] != ' ')
        return false;  // the integer part is full: a digit more would not fit the picture
    for (std::size_t i = 0; i + 1 < slots.size() && slots[i] < last; ++i)
        buffer_[slots[i] - 1] = buffer_[slots[i + 1] - 1];
    buffer_[last - 1] = c;
    edited();
    return true;
}

void Get::alignInteger() {
    const std::vector<int> slots = integerSlots();
    std::string shown;
    std::size_t atOrAfterCursor = 0;
    for (int p : slots) {
        if (buffer_[p - 1] == ' ')
            continue;
        shown += buffer_[p - 1];
        if (p >= pos_)
            ++atOrAfterCursor;
    }
    const std::size_t blanks = slots.size() - shown.size();
    for (std::size_t i = 0; i < slots.size(); ++i)
        buffer_[slots[i] - 1] = i < blanks ? ' ' : shown[i - blanks];
    // The cursor stays in front of the same characters.
    if (pos_ <= integerEnd())
        pos_ = atOrAfterCursor ? slots[slots.size() - atOrAfterCursor] : integerEnd();
    showSeparators();
}

int Get::integerEnd() const {
    return layout_.decimalPos ? layout_.decimalPos : int(buffer_.size()) + 1;
}

std::vector<int> Get::integerSlots() const {
    std::vector<int> slots;
    for (int p = 1; p < integerEnd(); ++p)
        if (layout_.isEditable(p))
            slots.push_back(p);
    return slots;
}

}  // namespace host
