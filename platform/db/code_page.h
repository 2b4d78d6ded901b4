#pragma once
// The code page a table's text is stored in, named by the mark in its header (byte 29). Text inside
// the system is code page 850; a table marked for another code page is read and written in that
// one, converted at its character fields, its keys and its seeks, so that the tool that made it
// goes on reading it and no file ever holds text of two code pages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::db {

class CodePage {
public:
    // The code page a header's mark names; 0, not stated, is 850. Null for a mark the engine does
    // not serve: only 437, 850 and 1252 are.
    static const CodePage* ofMark(uint8_t mark);
    static const CodePage& cp850();

    int number() const { return number_; }
    bool is850() const { return number_ == 850; }

    // A byte of the table's text as code page 850, and back. The characters both pages have map to
    // each other; those only one of them has are paired with those only the other has, in byte
    // order, so that every text reads back and is written back byte for byte.
    uint8_t to850(uint8_t byte) const { return to850_[byte]; }
    uint8_t from850(uint8_t byte) const { return from850_[byte]; }
    // Whether the page has the character a byte of code page 850 stands for. One it lacks is
    // still written, as the character it is paired with, but stands for another character there:
    // every other tool reads it so.
    bool holds(uint8_t byte850) const { return holds_[byte850]; }
    std::string to850(std::string_view text) const;
    void from850(char* text, size_t n) const;
    void from850(std::string& text) const { from850(text.data(), text.size()); }

    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

private:
    CodePage(int number, const char32_t* highHalf);

    int number_;
    uint8_t to850_[256];
    uint8_t from850_[256];
    bool holds_[256];
};

}  // namespace host::db
