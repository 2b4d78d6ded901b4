#include "platform/core/get.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"

namespace host {
namespace {

// A variable as a field binding sees it: read without argument, written with one; writes counted.
struct Variable {
    Value value;
    int writes = 0;

    Block block() {
        return Block([this](const Args& args) {
            if (args.empty())
                return value;
            value = args[0];
            ++writes;
            return value;
        });
    }
};

class GetTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::reset();
        settings::setDateFormat("dd.mm.yy");
        settings::setEpoch(1960);
        settings::setNotation(Notation::German);
    }
    void TearDown() override { settings::reset(); }

    // A focused editor over `var` with the picture, as the single-line entry makes one.
    std::shared_ptr<Get> edit(Value value, std::string picture = "") {
        var.value = std::move(value);
        auto get = make<Get>(var.block(), "", std::move(picture));
        get->setFocus();
        return get;
    }

    static void type(Get& get, std::string_view keys, bool insert = true) {
        for (char c : keys)
            insert ? get.insert(c) : get.overstrike(c);
    }

    Variable var;
};

TEST_F(GetTest, LoadsTheVariableThroughThePicture) {
    auto get = edit(Value(Number{12.5, 2}), "@K 99999.99");
    EXPECT_EQ(get->buffer(), "   12,50");
    EXPECT_EQ(get->type(), 'N');
    EXPECT_EQ(get->original(), Value(12.5));
    EXPECT_EQ(get->pos(), 1);
    EXPECT_EQ(get->length(), 9);  // {pos, length} marks the whole text for "@K"
    EXPECT_TRUE(get->hasFocus());
    EXPECT_FALSE(get->changed());
    EXPECT_TRUE(isDerivedFrom(*get, "get"));

    struct Case {
        Value value;
        const char* picture;
        const char* buffer;
        char type;
    } cases[] = {
        {std::string(100, ' '), "", "", 'C'},
        {makeDate(2024, 3, 5), "@D", "05.03.24", 'D'},
        {Date{}, "@D", "  .  .  ", 'D'},
        {true, "L", "T", 'L'},
        {Value(), "", "", 'U'},
    };
    for (const Case& c : cases) {
        auto g = edit(c.value, c.picture);
        EXPECT_EQ(g->buffer(), c.value.isText() ? c.value.text() : std::string(c.buffer)) << c.picture;
        EXPECT_EQ(g->type(), c.type) << c.picture;
    }
    // The buffer has its full length right after construction, before setFocus.
    var.value = "abc       ";
    Get unfocused(var.block(), "", "");
    EXPECT_EQ(unfocused.buffer(), "abc       ");
    EXPECT_FALSE(unfocused.hasFocus());
}

TEST_F(GetTest, InsertAndOverstrikeAsTheUserTypes) {
    auto get = edit("abcde     ");
    type(*get, "XY");
    EXPECT_EQ(get->buffer(), "XYabcde   ");
    EXPECT_EQ(get->pos(), 3);
    type(*get, "12", false);
    EXPECT_EQ(get->buffer(), "XY12cde   ");
    EXPECT_EQ(get->pos(), 5);
    EXPECT_TRUE(get->changed());
    EXPECT_EQ(var.writes, 0);
    EXPECT_EQ(get->untransform(), Value("XY12cde   "));

    // Typing at the last position leaves the cursor just after the text.
    get->setPos(10);
    EXPECT_TRUE(get->overstrike('!'));
    EXPECT_EQ(get->pos(), 11);
    EXPECT_FALSE(get->overstrike('?'));
    EXPECT_EQ(get->buffer(), "XY12cde  !");
}

TEST_F(GetTest, InsertNeverPushesACharacterOut) {
    auto get = edit("abc");
    EXPECT_FALSE(get->insert('X'));
    EXPECT_EQ(get->buffer(), "abc");
    EXPECT_EQ(get->pos(), 1);

    // A full section still takes a blank under the cursor.
    get = edit("a c");
    get->setPos(2);
    EXPECT_TRUE(get->insert('b'));
    EXPECT_EQ(get->buffer(), "abc");
}

// What a buyer types, key by key as the single-line entry hands it on ("." and "," into a number
// are the decimal key): every key is either taken, so that the buffer shows it, or refused, so
// that the entry can sound the tone. Nothing is dropped or moved without a refusal.
TEST_F(GetTest, EveryKeyThePictureOrTheLengthCannotTakeIsRefused) {
    struct Case {
        Value value;
        const char* picture;
        const char* keys;
        bool insert;
        const char* buffer;
        const char* refused;  // the keys answered with false, in order
    } cases[] = {
        // Inserting into a full field pushes nothing out: the key that no longer fits is refused.
        {"D  ", "@!", "CHE", true, "CHD", "E"},
        {"P-4711", "", "ABC", true, "P-4711", "ABC"},
        {"P-4711    ", "", "ABC", true, "ABCP-4711 ", ""},
        {"abc", "", "xyzw", false, "xyz", "w"},
        {"     ", "99999", "531119", true, "53111", "9"},
        {"     ", "99999", "53a11", true, "5311 ", "a"},
        // A separator where the picture has no decimals, a second one, a digit past the decimals.
        {Number{0, 0}, "9,999,999,999", "12,5", true, "          125", ","},
        {Number{0, 0}, "9,999,999,999", "1.000", true, "        1.000", "."},
        {Number{0, 2}, "999,999.99", "1,2,3", true, "      1,23", ","},
        {Number{0, 2}, "999,999.99", "12,345", true, "     12,34", "5"},
        {Number{0, 2}, "999,999.99", "12,5", true, "     12,50", ""},
        {Number{0, 2}, "999,999.99", "12.5", true, "     12,50", ""},
        {Number{0, 2}, "999,999.99", "1234567", true, "123.456,00", "7"},
        // A date takes the digits of its format; a digit past the year is refused, the separators
        // typed where the date shows them are taken as typed over.
        {Date{}, "@D", "13122026", true, "13.12.20", "26"},
        {Date{}, "@D", "13122026", false, "13.12.20", "26"},
        {Date{}, "@D", "13.12.26", true, "13.12.26", ""},
        {Date{}, "@D", "1.", true, "1 .  .  ", "."},
        {Date{}, "@D", "13/12", true, "13.12.  ", "/"},
        {"      ", "99-999", "12-3456", false, "12-345", "6"},
    };
    for (const Case& c : cases) {
        auto get = edit(c.value, c.picture);
        std::string refused;
        for (const char* k = c.keys; *k; ++k) {
            bool taken = get->type() == 'N' && (*k == '.' || *k == ',') ? get->toDecPos()
                         : c.insert                                     ? get->insert(*k)
                                                                        : get->overstrike(*k);
            if (!taken)
                refused += *k;
        }
        const std::string what =
            std::string(c.picture) + (c.insert ? " inserting " : " overstriking ") + c.keys;
        EXPECT_EQ(get->buffer(), c.buffer) << what;
        EXPECT_EQ(refused, c.refused) << what;
    }

    // With the century shown the date takes the whole year.
    settings::setDateFormat("dd.mm.yyyy");
    auto date = edit(Date{}, "@D");
    type(*date, "13.12.2026");
    EXPECT_EQ(date->buffer(), "13.12.2026");
    EXPECT_EQ(date->untransform(), Value(makeDate(2026, 12, 13)));
    EXPECT_FALSE(date->insert('7'));
}

// A number is typed as on a calculator. In the keys "," is the decimal key (ToDecPos) and "<"
// BackSpace; `start` 0 leaves the cursor where focusing put it (the field's start), -1 is End.
TEST_F(GetTest, ANumberIsTypedAsOnACalculator) {
    struct Case {
        Number value;
        const char* picture;
        int start;
        const char* keys;
        bool insert;
        const char* buffer;
        int pos;
        double result;
    } cases[] = {
        // The first digit at the field's start replaces the old number.
        {{0, 2}, "999,999.99", 0, "12,5", true, "     12,50", 10, 12.5},
        {{0, 2}, "999,999.99", 0, "19,95", true, "     19,95", 11, 19.95},
        {{17.5, 2}, "999,999.99", 0, "20", true, "     20,00", 8, 20},
        {{0, 2}, "999,999.99", 0, "500", true, "    500,00", 8, 500},
        {{0, 2}, "999,999.99", 0, "500", false, "    500,00", 8, 500},
        {{0, 0}, "9,999,999,999", 0, "1234567", true, "    1.234.567", 14, 1234567},
        {{0, 2}, "999.99", 0, "07", true, "  7,00", 4, 7},  // a lone 0 is replaced
        {{0, 0}, "9999", 0, "-5", false, "  -5", 5, -5},
        {{1234567, 0}, "999.99", 0, "5", true, "  5,00", 4, 5},   // over a number too wide
        {{12.5, 2}, "99999.99", 2, "7", true, "    7,00", 6, 7},  // on a blank left of the digits
        // Typed at the end of the integer part, digits come in from the right.
        {{12, 0}, "99999", -1, "3", true, "  123", 6, 123},
        {{12, 0}, "99999", -1, "3456", true, "12345", 6, 12345},  // full: the last digit is refused
        {{0, 2}, "999,999.99", 0, "125<3", true, "    123,00", 8, 123},
        {{0, 2}, "999,999.99", 0, "12<<7", true, "      7,00", 8, 7},
        // On a digit: inserting puts the digit before it, overstriking replaces it.
        {{12, 0}, "99999", 4, "3", true, "  312", 4, 312},
        {{12.5, 2}, "999.99", 2, "4", true, "412,50", 2, 412.5},
        {{12.5, 2}, "999.99", 2, "4", false, " 42,50", 3, 42.5},
        {{123.5, 2}, "999.99", 2, "4", true, "123,50", 2, 123.5},  // no room left
        {{-5, 0}, "9999", 3, "1", true, "  -5", 3, -5},            // nothing between sign and digits
        // The decimals have a fixed width: a digit replaces, "-" is refused.
        {{12.5, 2}, "999.99", 0, ",7-", true, " 12,70", 6, 12.7},
        {{12.5, 2}, "999.99", 0, ",789", true, " 12,78", 7, 12.78},
    };
    for (const Case& c : cases) {
        auto get = edit(Value(c.value), c.picture);
        if (c.start > 0)
            get->setPos(c.start);
        else if (c.start < 0)
            get->end();
        for (const char* k = c.keys; *k; ++k) {
            if (*k == ',')
                get->toDecPos();
            else if (*k == '<')
                get->backSpace();
            else
                c.insert ? get->insert(*k) : get->overstrike(*k);
        }
        const std::string what = std::string(c.picture) + " typing " + c.keys;
        EXPECT_EQ(get->buffer(), c.buffer) << what;
        EXPECT_EQ(get->pos(), c.pos) << what;
        EXPECT_DOUBLE_EQ(get->untransform().number(), c.result) << what;
    }

    // A quantity field: End, BackSpace over the 0, then the new amount.
    auto get = edit(Value(0), "9,999,999,999");
    get->end();
    get->backSpace();
    type(*get, "1234");
    EXPECT_EQ(get->buffer(), "        1.234");
    EXPECT_EQ(get->untransform(), Value(1234));
}

TEST_F(GetTest, ThePictureDecidesWhatMayBeTyped) {
    struct Case {
        Value value;
        const char* picture;
        std::string keys;
        bool insert;
        std::string buffer;
    } cases[] = {
        {"     ", "99999", "12a3b45", true, "12345"},  // a postal code takes digits only
        {"a  ", "@!", "xy", true, "XYA"},
        {"   ", "@!", "xäy"_cp, true, "XÄY"_cp},  // upper case, umlauts included
        {"   ", "!XX", "abc", false, "Abc"},
        {true, "L", "n", true, "F"},
        {false, "L", "j", false, "T"},
        {false, "L", "x", false, "F"},
        {Number{0, 0}, "9999", "-5", false, "  -5"},  // "-" is a number's character
        {"    ", "9999", "-", false, "    "},         // but not a text's
        {Date{}, "@D", "050324", true, "05.03.24"},   // separators are skipped
        {Date{}, "@D", "05x0324", false, "05.03.24"},
    };
    for (const Case& c : cases) {
        auto get = edit(c.value, c.picture);
        type(*get, c.keys, c.insert);
        EXPECT_EQ(get->buffer(), c.buffer) << c.picture << " typing " << c.keys;
    }
}

TEST_F(GetTest, CursorMovesOverPictureLiterals) {
    auto get = edit("1234", "99-99");
    EXPECT_EQ(get->buffer(), "12-4 ");
    get->right();
    get->right();
    EXPECT_EQ(get->pos(), 4);  // over the "-"
    get->left();
    EXPECT_EQ(get->pos(), 2);
    get->setPos(3);
    EXPECT_EQ(get->pos(), 4);  // an assigned position on a literal moves on
    type(*get, "56", false);
    EXPECT_EQ(get->buffer(), "12-56");

    auto number = edit(Value(Number{1234.5, 2}), "999,999.99");
    EXPECT_EQ(number->buffer(), "  1.234,50");
    number->setPos(3);
    number->right();
    EXPECT_EQ(number->pos(), 5);  // over the thousands separator
    number->setPos(7);
    number->right();
    EXPECT_EQ(number->pos(), 9);  // over the decimal point

    struct Case {
        const char* text;
        int start;
        void (Get::*move)();
        int expected;
    } moves[] = {
        {"abc   ", 5, &Get::home, 1},  {"abc   ", 1, &Get::end, 4},
        {"      ", 3, &Get::end, 1},  // blank text: home
        {"abcdef", 1, &Get::end, 7},  // full text: after it
        {"abcdef", 6, &Get::right, 7}, {"abcdef", 7, &Get::right, 7},
        {"abcdef", 7, &Get::left, 6},  {"abcdef", 1, &Get::left, 1},
    };
    for (const Case& m : moves) {
        auto g = edit(m.text);
        g->setPos(m.start);
        ((*g).*m.move)();
        EXPECT_EQ(g->pos(), m.expected) << m.text << " from " << m.start;
    }
    auto g = edit("abc");
    g->setPos(0);
    EXPECT_EQ(g->pos(), 1);
    g->setPos(99);
    EXPECT_EQ(g->pos(), 4);
}

TEST_F(GetTest, DeletesByCharacterAndByWord) {
    struct Case {
        const char* text;
        int start;
        void (Get::*remove)();
        const char* buffer;
        int pos;
    } cases[] = {
        {"hello big world     ", 7, &Get::delWordRight, "hello world         ", 7},
        {"hello big world     ", 8, &Get::delWordRight, "hello bworld        ", 8},
        {"hello big world     ", 6, &Get::delWordRight, "hellobig world      ", 6},
        {"hello big world     ", 16, &Get::delWordLeft, "hello big           ", 11},
        {"hello big world     ", 9, &Get::delWordLeft, "hello g world       ", 7},
        {"hello big world     ", 11, &Get::delWordLeft, "hello world         ", 7},
        {"hello big world     ", 1, &Get::delWordLeft, "hello big world     ", 1},
        {"hello big world     ", 7, &Get::delEnd, "hello               ", 7},
        {"hello", 3, &Get::backSpace, "hllo ", 2},
        {"hello", 1, &Get::backSpace, "hello", 1},
        {"hello", 6, &Get::backSpace, "hell ", 5},
        {"hello", 3, &Get::deleteChar, "helo ", 3},
        {"hello", 6, &Get::deleteChar, "hello", 6},
    };
    for (const Case& c : cases) {
        auto get = edit(c.text);
        get->setPos(c.start);
        ((*get).*c.remove)();
        EXPECT_EQ(get->buffer(), c.buffer) << c.text << " at " << c.start;
        EXPECT_EQ(get->pos(), c.pos) << c.text << " at " << c.start;
    }
}

// How the single-line entry removes a marking {start, end}: BackSpace end - start times from the
// end, each where the one before left the cursor. The integer part closes up to the right after
// each, so the cursor waits at its end and a new number begins there.
TEST_F(GetTest, BackSpacesFromTheEndClearAWholeNumber) {
    auto get = edit(Value(Number{12.5, 2}), "@K 99999.99");
    get->setPos(get->length());
    for (int count = get->length() - 1; count > 0; --count)
        get->backSpace();
    EXPECT_EQ(get->buffer(), "     ,  ");
    EXPECT_EQ(get->pos(), 6);
    type(*get, "3");
    EXPECT_EQ(get->buffer(), "    3,00");

    // Part of the integer part: the digits marked go, those around them close up.
    get = edit(Value(Number{123456, 0}), "999,999");
    get->setPos(7);  // marking {5, 7}: "45"
    get->backSpace();
    get->backSpace();
    EXPECT_EQ(get->buffer(), "  1.236");
    EXPECT_EQ(get->pos(), 7);
}

TEST_F(GetTest, DecimalPointInANumber) {
    auto get = edit(Value(Number{12.5, 2}), "99999.99");
    get->delEnd();
    EXPECT_EQ(get->buffer(), "     ,  ");
    type(*get, "12");
    EXPECT_EQ(get->buffer(), "   12,00");
    EXPECT_TRUE(get->toDecPos());
    EXPECT_EQ(get->pos(), 7);
    type(*get, "75");
    EXPECT_EQ(get->buffer(), "   12,75");
    // Behind the decimal point a second one is refused, the cursor staying where it is.
    EXPECT_FALSE(get->toDecPos());
    EXPECT_EQ(get->pos(), 9);
    EXPECT_EQ(get->untransform(), Value(Number{12.75, 2}));

    // Digits typed into the integer part never slide into the decimals.
    get = edit(Value(Number{123.45, 2}), "999.99");
    get->home();
    get->deleteChar();
    EXPECT_EQ(get->buffer(), " 23,45");
    EXPECT_EQ(get->untransform(), Value(23.45));

    // Without a decimal point ToDecPos leaves everything alone.
    get = edit(Value(12), "99999");
    EXPECT_FALSE(get->toDecPos());
    EXPECT_EQ(get->buffer(), "   12");
    EXPECT_EQ(get->pos(), 1);
    EXPECT_FALSE(get->changed());

    auto text = edit("12,5");
    EXPECT_FALSE(text->toDecPos());
    EXPECT_EQ(text->pos(), 1);
}

TEST_F(GetTest, ThousandsSeparatorsFollowTheDigits) {
    auto get = edit(Value(Number{1234.5, 2}), "999,999.99");
    get->setPos(3);
    get->deleteChar();
    EXPECT_EQ(get->buffer(), "    234,50");
    EXPECT_EQ(get->pos(), 5);  // on the "2" that followed
    EXPECT_EQ(get->untransform(), Value(234.5));
    get->home();
    get->delEnd();
    EXPECT_EQ(get->buffer(), "       ,  ");  // no digit left: no separator
}

TEST_F(GetTest, AssignedBufferKeepsItsLength) {
    auto get = edit("abcde");
    get->setBuffer("a pasted text longer than the field");
    EXPECT_EQ(get->buffer(), "a pas");
    get->setBuffer("");
    EXPECT_EQ(get->buffer(), "     ");
    EXPECT_TRUE(get->changed());
    EXPECT_EQ(var.writes, 0);
}

TEST_F(GetTest, UndoRestoresTheBufferWithoutWriting) {
    auto get = edit("abc  ");
    type(*get, "XY", false);
    get->undo();
    EXPECT_EQ(get->buffer(), "abc  ");
    EXPECT_EQ(get->pos(), 1);
    EXPECT_FALSE(get->changed());
    EXPECT_EQ(var.writes, 0);
    EXPECT_EQ(var.value, Value("abc  "));

    type(*get, "Z", false);
    get->assign();
    EXPECT_EQ(var.writes, 1);
    EXPECT_EQ(var.value, Value("Zbc  "));
}

TEST_F(GetTest, ReloadingTakesANewOriginal) {
    auto get = edit(Value(Number{1, 2}), "999.99");
    var.value = Number{2, 2};  // the dialog moved to the next record
    get->updateBuffer();
    EXPECT_EQ(get->buffer(), "  2,00");
    EXPECT_EQ(get->original(), Value(2));
    type(*get, "9", false);
    get->undo();
    EXPECT_EQ(get->buffer(), "  2,00");  // back to this record's value, not the first one's

    // A variable of another type brings its own layout.
    var.value = makeDate(2024, 12, 24);
    get->updateBuffer();
    EXPECT_EQ(get->type(), 'D');
    EXPECT_EQ(get->buffer(), "24.12.24");
}

TEST_F(GetTest, AnUneditedBufferReadsBackAsTheOriginal) {
    // Too wide for its picture: the asterisks must not turn the stored value into 0.
    auto get = edit(Value(Number{1234567, 0}), "999.99");
    EXPECT_EQ(get->buffer(), "******");
    EXPECT_EQ(get->untransform(), Value(1234567));
    EXPECT_EQ(get->untransform(get->buffer()), Value(1234567));
    get->assign();
    EXPECT_EQ(var.value, Value(1234567));

    // Rounded for display: the stored decimals stay until the user edits.
    get = edit(Value(Number{2.675, 3}), "9.99");
    EXPECT_EQ(get->buffer(), "2,68");
    EXPECT_EQ(get->untransform(), Value(2.675));
    get->setPos(4);
    get->overstrike('9');
    EXPECT_EQ(get->untransform(), Value(2.69));
}

TEST_F(GetTest, BadDates) {
    struct Case {
        const char* format;
        const char* keys;
        bool bad;
    } cases[] = {
        {"dd.mm.yy", "", false},  // blank is the empty date
        {"dd.mm.yy", "050324", false},     {"dd.mm.yy", "310224", true},
        {"dd.mm.yy", "2902", true},  // no year
        {"dd.mm.yy", "290224", false},     {"dd.mm.yyyy", "29021900", true},
        {"dd.mm.yyyy", "29022000", false}, {"mm/dd/yy", "022924", false},
        {"mm/dd/yy", "130124", true},
    };
    for (const Case& c : cases) {
        settings::setDateFormat(c.format);
        auto get = edit(Date{}, "@D");
        type(*get, c.keys, false);
        EXPECT_EQ(get->badDate(), c.bad) << c.format << " " << get->buffer();
    }
    EXPECT_FALSE(edit("31.02.24")->badDate());  // only dates are tested
}

TEST_F(GetTest, DatesKeepTheirForm) {
    auto get = edit(makeDate(2024, 3, 5), "@D");
    get->setPos(4);
    get->backSpace();
    EXPECT_EQ(get->buffer(), "0 .03.24");
    EXPECT_EQ(get->pos(), 2);
    EXPECT_TRUE(get->badDate());
    EXPECT_TRUE(get->insert('6'));
    EXPECT_EQ(get->buffer(), "06.03.24");
    EXPECT_EQ(get->pos(), 4);
    get->deleteChar();
    EXPECT_EQ(get->buffer(), "06. 3.24");
}

TEST_F(GetTest, EditingANothingVariableDoesNothing) {
    auto get = edit(Value());
    EXPECT_EQ(get->length(), 1);
    EXPECT_FALSE(get->insert('a'));
    get->backSpace();
    get->delWordLeft();
    get->delWordRight();
    get->toDecPos();
    EXPECT_EQ(get->buffer(), "");
    EXPECT_EQ(get->untransform(), Value());
}

// The display hook runs after each change, so a text-mode Get can draw.
TEST_F(GetTest, DisplayRunsAfterEveryChange) {
    struct Counting : Get {
        using Get::Get;
        void display() override { ++shown; }
        int shown = 0;
    };
    var.value = "ab ";
    Counting get(var.block(), "", "");
    get.setFocus();
    int before = get.shown;
    get.insert('x');
    get.right();
    get.backSpace();
    get.undo();
    EXPECT_EQ(get.shown - before, 4);
}

}  // namespace
}  // namespace host
