/*
 * Checks the message table and the language switch that goes with it. Texts and button captions
 * are looked up by id and language, SETSYSMSG swaps single entries, and SETLANGUAGE sets the
 * language used when none is passed and also picks the date pattern in host::settings. The fixture
 * starts each test in language 1 with fresh settings. A replaced text outlives a language change,
 * so tests that store one write back the old value SETSYSMSG returned.
 */
#include "library/base/messages.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/settings.h"

namespace {

using host::Value;

// A value that is no array gives an empty vector, just like an empty list. Where that difference
// matters, the caller has to check isArray() first.
std::vector<std::string> texts(const Value& v) {
    std::vector<std::string> out;
    if (v.isArray())
        for (const Value& item : *v.array())
            out.push_back(item.text());
    return out;
}

// The language, the date format and replaced messages are process-wide: put them back.
class MessageTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because SETLANGUAGE reads the century setting when it picks the
        // date pattern; a century left on by an earlier test would otherwise give a four-digit
        // year.
        host::settings::reset();
        SETLANGUAGE(1);
    }
    void TearDown() override {
        // Reverse order to SetUp: SETLANGUAGE writes the date format, so the reset has to run last
        // to leave the settings at their defaults.
        SETLANGUAGE(1);
        host::settings::reset();
    }
};

TEST_F(MessageTable, LanguageOneBeforeAnySetLanguage) {
    // The first test to run may see the table before any SETLANGUAGE; either way language 1.
    EXPECT_EQ(GETRESMSG(1), Value("Do you really want to close the application ?"));
    EXPECT_EQ(GETRESMSG(2), Value("Close"));
}

TEST_F(MessageTable, GermanTextsInCodePage850) {
    SETLANGUAGE(4);
    // The umlauts are single bytes: \x84 is ä, \x94 is ö and \x81 is ü. A hex escape takes in all
    // hex digits that follow, so message 14 is split into two literals; written in one piece, the
    // two f of "ffnen" would become part of the escape.
    struct Case {
        int id;
        std::string text;
    } cases[] = {
        {1, "Applikation wirklich beenden?"},
        {5, "Neuen Satz anh\x84ngen?"},
        {6, "Append"},
        {7, "Kann Satzsperre nicht durchf\x81hren!"},
        {9, "Satz wirklich l\x94schen?"},
        {10, "L\x94schen"},
        {11, "Kann Satzsperre nicht durchf\x81hren! Nochmals versuchen?"},
        {14,
         "Kann Datei nicht \x94"
         "ffnen!"},
        {16, "LOF: Letzter Datensatz"},
        {19, "ung\x81ltiges Datum"},
        {20, "Wert darf nicht leer sein!"},
        {21, "Suche: "},
        {22, "Satzinhalt wurde zwischenzeitlich ge\x84ndert!\rSatz wird neu eingelesen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GETRESMSG(c.id), Value(c.text)) << "id " << c.id;
}

TEST_F(MessageTable, CaptionArraysPerLanguage) {
    using List = std::vector<std::string>;
    // One English list per id is enough, since the six languages other than 4 are expected to
    // share the captions. An ampersand belongs to the stored text and is compared with it.
    struct Case {
        int id;
        List german;
        List english;
    } cases[] = {
        {23, {"&Ok"}, {"&Ok"}},
        {24, {"&Ok", "&Abbrechen"}, {"&Ok", "&Cancel"}},
        {25, {"&Wiederholen", "&Abbrechen"}, {"&Retry", "&Cancel"}},
        {26, {"&Abbrechen", "&Wiederholen", "&Ignorieren"}, {"&Abort", "&Retry", "&Ignore"}},
        {27, {"&Ja", "&Nein"}, {"&Yes", "&No"}},
        {28, {"&Ja", "&Nein", "&Abbrechen"}, {"&Yes", "&No", "&Cancel"}},
        {29, {"&Abbrechen"}, {"&Cancel"}},
        {30, {"&Ok"}, {"&Enter"}},
        {31, {"&Ok", "&Abbrechen"}, {"&Enter", "&Cancel"}},
        {32, {"Element nach oben verschieben"}, {"Move item up"}},
        {35, {"Element nach rechts verschieben"}, {"Move item to right"}},
    };
    for (const auto& c : cases) {
        // texts() would turn a plain text into an empty list and the comparison would only show a
        // missing caption, so the type is asserted first.
        ASSERT_TRUE(GETRESMSG(c.id, 4).isArray()) << c.id;
        EXPECT_EQ(texts(GETRESMSG(c.id, 4)), c.german) << c.id;
        for (int language : {1, 2, 3, 5, 6, 7})
            EXPECT_EQ(texts(GETRESMSG(c.id, language)), c.english) << c.id << " in " << language;
    }
}

TEST_F(MessageTable, LanguageOneHasItsOwnFirstSentenceOfMessage22) {
    EXPECT_EQ(GETRESMSG(22, 1), Value("Record was changed by another user!\rNew data will be read"));
    // Language 4 is left out because message 22 has a German text, checked with the other German
    // ones.
    for (int language : {2, 3, 5, 6, 7})
        EXPECT_EQ(GETRESMSG(22, language),
                  Value("Record has been changed by another user!\rNew data will be read"));
}

TEST_F(MessageTable, IdsOutsideTheFilledRangeGiveEmptyText) {
    for (int language = 1; language <= 7; ++language) {
        // Two kinds of id meet here: 36 is a cell that is merely empty and can be filled by
        // SETSYSMSG, while 101 lies past the table and is refused there. A lookup answers both
        // alike.
        EXPECT_EQ(GETRESMSG(36, language), Value(""));
        EXPECT_EQ(GETRESMSG(100, language), Value(""));
        EXPECT_EQ(GETRESMSG(101, language), Value(""));
    }
    // Ids below 1, fractional ids and languages outside 1-7 are no cells: "" instead of a fault.
    for (const Value& id : {Value(0), Value(-3), Value(1.5), Value("1"), Value()})
        EXPECT_EQ(GETRESMSG(id), Value("")) << id.typeLetter();
    // A numeric language that is out of range or fractional gives "" and does not fall back to the
    // current language, unlike a language that is no number at all.
    EXPECT_EQ(GETRESMSG(1, 0), Value(""));
    EXPECT_EQ(GETRESMSG(1, 8), Value(""));
    EXPECT_EQ(GETRESMSG(1, 4.5), Value(""));
    // Converting NaN or 1e300 to an integer is undefined in C++, so the range has to be decided on
    // the floating-point value before it is used as an index.
    EXPECT_EQ(GETRESMSG(std::nan(""), 4), Value(""));
    EXPECT_EQ(GETRESMSG(1e300), Value(""));
}

TEST_F(MessageTable, NonNumericLanguageMeansTheCurrentOne) {
    // Language 4 is made current so that the fallback can be told apart: the text "1" must give
    // the German sentence, the number 1 the English one.
    SETLANGUAGE(4);
    EXPECT_EQ(GETRESMSG(1, "1"), Value("Applikation wirklich beenden?"));
    EXPECT_EQ(GETRESMSG(1, Value()), Value("Applikation wirklich beenden?"));
    EXPECT_EQ(GETRESMSG(1, 1), Value("Do you really want to close the application ?"));
    // Without a language GETSYSMSG reads the current one, and with a language that one, just as
    // GETRESMSG does.
    EXPECT_EQ(GETSYSMSG(19), GETRESMSG(19));
    EXPECT_EQ(GETSYSMSG(2, 1), Value("Close"));
}

TEST_F(MessageTable, SetLanguageChoosesTheDateFormat) {
    // The last four cases are no valid languages. They are not ignored but select language 1:
    // after SETLANGUAGE(4), the text "4" leads to mm/dd/yyyy and "Close", not to the German values
    // that were current.
    struct Case {
        Value language;
        const char* century;
        const char* twoDigits;
        const char* message2;
    } cases[] = {
        {1, "mm/dd/yyyy", "mm/dd/yy", "Close"},   {2, "dd/mm/yyyy", "dd/mm/yy", "Close"},
        {3, "dd/mm/yyyy", "dd/mm/yy", "Close"},   {4, "dd.mm.yyyy", "dd.mm.yy", "Beenden"},
        {5, "dd-mm-yyyy", "dd-mm-yy", "Close"},   {6, "yyyy/mm/dd", "yy/mm/dd", "Close"},
        {7, "mm-dd-yyyy", "mm-dd-yy", "Close"},   {8, "mm/dd/yyyy", "mm/dd/yy", "Close"},
        {0, "mm/dd/yyyy", "mm/dd/yy", "Close"},   {4.5, "mm/dd/yyyy", "mm/dd/yy", "Close"},
        {"4", "mm/dd/yyyy", "mm/dd/yy", "Close"},
    };
    for (const auto& c : cases) {
        SETLANGUAGE(4);  // something else first, so each case must set its own
        // The century has to be set before SETLANGUAGE, which reads it only at the moment of the
        // call. That is why the two-digit half below calls SETLANGUAGE a second time instead of
        // just switching the century off.
        host::settings::setCentury(true);
        SETLANGUAGE(c.language);
        EXPECT_EQ(host::settings::dateFormat(), c.century);
        EXPECT_EQ(GETRESMSG(2), Value(c.message2));
        host::settings::setCentury(false);
        SETLANGUAGE(c.language);
        EXPECT_EQ(host::settings::dateFormat(), c.twoDigits);
    }
}

TEST_F(MessageTable, LaterCenturyChangeDoesNotReselectThePattern) {
    // An arbitrary year, set only to be found again at the end.
    host::settings::setEpoch(1960);
    SETLANGUAGE(4);
    // The short year shows that the reset in SetUp leaves the century off.
    EXPECT_EQ(host::settings::dateFormat(), "dd.mm.yy");
    host::settings::setCentury(true);
    EXPECT_EQ(host::settings::dateFormat(), "dd.mm.yy");
    EXPECT_TRUE(host::settings::century());
    EXPECT_EQ(host::settings::epoch(), 1960);  // untouched by SETLANGUAGE
}

TEST_F(MessageTable, SetSysMsgReplacesOneLanguageOnly) {
    SETLANGUAGE(4);
    // Without a language argument the current language is written, and the text it held before
    // comes back.
    Value old = SETSYSMSG(20, "Pflichtfeld!");
    EXPECT_EQ(old, Value("Wert darf nicht leer sein!"));
    EXPECT_EQ(GETRESMSG(20), Value("Pflichtfeld!"));
    for (int language : {1, 2, 3, 5, 6, 7})
        EXPECT_EQ(GETRESMSG(20, language), Value("Value is required!"));
    SETLANGUAGE(1);
    SETLANGUAGE(4);
    EXPECT_EQ(GETRESMSG(20), Value("Pflichtfeld!"));  // a language change restores nothing
    // Puts the original text back for later tests and checks at the same time that the replacement
    // is what gets returned.
    EXPECT_EQ(SETSYSMSG(20, old), Value("Pflichtfeld!"));

    // The third argument picks the language to write, here 2 while 4 is current. The cell was
    // empty, so the old value is "".
    EXPECT_EQ(SETSYSMSG(36, "frei", 2), Value(""));
    EXPECT_EQ(GETRESMSG(36, 2), Value("frei"));
    // Empties the cell again; the test of unfilled ids expects "" for 36 in whatever order the
    // tests run.
    EXPECT_EQ(SETSYSMSG(36, "", 2), Value("frei"));
}

TEST_F(MessageTable, SetSysMsgOutsideTheTableChangesNothing) {
    for (const Value& id : {Value(0), Value(101), Value(-1)})
        EXPECT_EQ(SETSYSMSG(id, "x"), Value(""));
    EXPECT_EQ(SETSYSMSG(1, "x", 9), Value(""));
    // Had an id such as 0 or -1 been moved up to 1, or language 9 replaced by the current one,
    // message 1 would now read "x".
    EXPECT_EQ(GETRESMSG(1), Value("Do you really want to close the application ?"));
}

TEST_F(MessageTable, CaptionListsCannotBeChangedThroughALookup) {
    Value first = GETRESMSG(24);
    // Changes the returned array in place. If the lookup handed out the table's own array, the
    // next GETRESMSG(24) would show "&Weg" and a third caption.
    first.array()->push_back(Value("&Help"));
    (*first.array())[0] = Value("&Weg");
    EXPECT_EQ(texts(GETRESMSG(24)), (std::vector<std::string>{"&Ok", "&Cancel"}));

    // A list stored by SETSYSMSG is the table's own copy too.
    Value mine = Value::array({"&Yes", "&No", "&Maybe"});
    Value old = SETSYSMSG(27, mine);
    // Emptied only after the list was stored: were the elements shared, message 27 would lose its
    // three captions here.
    mine.array()->clear();
    EXPECT_EQ(texts(GETRESMSG(27)), (std::vector<std::string>{"&Yes", "&No", "&Maybe"}));
    SETSYSMSG(27, old);
    EXPECT_EQ(texts(GETRESMSG(27)), (std::vector<std::string>{"&Yes", "&No"}));
}

}  // namespace
