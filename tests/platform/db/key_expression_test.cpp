/*
 * Checks how index key expressions are parsed and evaluated against a fixed list of fields and one
 * made-up record. KeyExpression::parse gets the expression text and the field list; evaluate then
 * fetches the values it needs through the callback field(), by position in that list. The tests
 * compare type, length and key bytes, check that a rejected expression throws an Error quoting its
 * text, and check the two field lists, joinedFields and fieldsRead, that let a caller avoid
 * evaluating.
 */
#include "platform/db/key_expression.h"

#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/error.h"
#include "platform/db/key_encoding.h"

namespace host::db {
namespace {

// The order matters: field() and the expected lists below name fields by their position here, so a
// field inserted in the middle shifts them all. The widths give the key lengths, as in LIEFNR +
// NAME: 6 + 10 = 16.
const std::vector<FieldInfo> kFields = {
    {"LIEFNR", 'C', 6, 0}, {"NAME", 'C', 10, 0}, {"PREIS", 'N', 9, 2},
    {"DATUM", 'D', 8, 0},  {"AKTIV", 'L', 1, 0}, {"MENGE", 'N', 5, 0},
};

// LIEFNR "A1", NAME "müller" (cp850), PREIS 12.5, DATUM 2024-03-09, MENGE -3.
Value field(int i) {
    // Position 4, AKTIV, falls to the default; no accepted expression below reads it. Text comes
    // padded to its field's width.
    switch (i) {
        case 0:
            return Value("A1    ");
        case 1:
            return Value(std::string("m\x81ller    "));
        case 2:
            return Value(Number{12.5, 2});
        case 3:
            return Value(makeDate(2024, 3, 9));
        case 5:
            return Value(Number{-3, 0});
        default:
            return Value(false);
    }
}

TEST(KeyExpression, EvaluatesTheFormsIndexFilesUse) {
    struct Case {
        const char* text;
        char type;
        int length;
        std::string key;
    };
    // The length is fixed by the expression, not by the record: TRIM(LIEFNR)+NAME stays 16 long,
    // so the 4 blanks trimmed from "A1" come back at the end. SUBSTR(NAME,8) without a count runs
    // to the field's end, 10 - 8 + 1 = 3. STR(PREIS) without a width gives 10 characters and no
    // decimals, so 12.5 becomes 13.
    const Case cases[] = {
        {"LIEFNR", 'C', 6, "A1    "},
        {"liefnr + name", 'C', 16, "A1    m\x81ller    "},
        {"LIEFNR+DTOS(DATUM)", 'C', 14, "A1    20240309"},
        {" dtos( datum ) + LiefNr ", 'C', 14, "20240309A1    "},
        {"UPPER(NAME)", 'C', 10, "M\x9ALLER    "},
        {"STR(PREIS, 9, 2)", 'C', 9, "    12.50"},
        {"STR(PREIS)", 'C', 10, "        13"},
        {"STR(MENGE,4)+LIEFNR", 'C', 10, "  -3A1    "},
        {"SUBSTR(NAME, 2, 3)", 'C', 3, "\x81ll"},
        {"SUBSTR(NAME,8)", 'C', 3, "   "},
        {"LEFT(LIEFNR, 2)", 'C', 2, "A1"},
        {"TRIM(LIEFNR)+NAME", 'C', 16, "A1m\x81ller        "},
        {"RTRIM(LIEFNR)+'-'", 'C', 7, "A1-    "},
        {"FIELD->LIEFNR", 'C', 6, "A1    "},
        {"PREIS", 'N', 9, "000012.50"},
        {"MENGE", 'N', 5, "/,,,)"},  // -3 as "-0003", each character c as 92 - c
        {"DATUM", 'D', 8, "20240309"},
        {"(LIEFNR)", 'C', 6, "A1    "},
    };
    for (const Case& c : cases) {
        KeyExpression e = KeyExpression::parse(c.text, kFields);
        EXPECT_EQ(e.type(), c.type) << c.text;
        EXPECT_EQ(e.length(), c.length) << c.text;
        EXPECT_EQ(e.evaluate(field), c.key) << c.text;
        // The text is kept exactly as given, outer blanks and letter case included.
        EXPECT_EQ(e.text(), c.text);
    }
    EXPECT_EQ(KeyExpression::parse("PREIS", kFields).decimals(), 2);
}

TEST(KeyExpression, UnknownFormsNameTheExpression) {
    const char* unknown[] = {
        "",
        "NOSUCHFIELD",
        "LIEFNR +",
        "LIEFNR + PREIS",  // a number joined to text needs str()
        "DATUM + LIEFNR",
        "AKTIV",
        "DTOS(LIEFNR)",
        "UPPER(PREIS)",
        "SOUNDEX(NAME)",
        "LIEFNR - NAME",
        "SUBSTR(NAME, 0)",
        "STR(PREIS, 3, 5)",
        "LEFT(NAME)",
        "NAME)",
        "'open",
        "IIF(AKTIV, NAME, LIEFNR)",
    };
    for (const char* text : unknown) {
        try {
            KeyExpression::parse(text, kFields);
            // Reached only where parse did not throw.
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const Error& e) {
            EXPECT_EQ(e.genCode, gen::kExpression) << text;
            EXPECT_NE(e.description.find(std::string("\"") + text + "\""), std::string::npos)
                << e.description;
        }
    }
}

TEST(KeyExpression, NamesTheFieldsAKeyOnlyJoins) {
    // Such keys are the fields' bytes one after the other, copied without evaluating.
    struct Case {
        const char* text;
        std::vector<int> fields;
    };
    // An empty list means the key must be evaluated, even for DTOS(DATUM), whose bytes equal the
    // stored date. A repeated field is listed each time, since its bytes occur twice in the key.
    const Case cases[] = {
        {"LIEFNR", {0}},
        {" liefnr + NAME ", {0, 1}},
        {"NAME+LIEFNR+NAME", {1, 0, 1}},
        {"DATUM", {3}},
        {"LIEFNR+DTOS(DATUM)", {}},
        {"UPPER(NAME)", {}},
        {"TRIM(NAME)+LIEFNR", {}},
        {"LEFT(NAME, 3)", {}},
        {"STR(MENGE,4)+LIEFNR", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyExpression e = KeyExpression::parse(c.text, kFields);
        EXPECT_EQ(e.joinedFields(), c.fields);
    }
}

TEST(KeyExpression, NamesEveryFieldAKeyIsMadeOf) {
    // Two records that agree in these fields are taken to give the same key without evaluating it:
    // a field read only deep inside a function, left out, would leave a changed key unchanged in its
    // index.
    struct Case {
        const char* text;
        std::vector<int> fields;
    };
    // Unlike joinedFields, each field appears once, in order of first use: NAME+LIEFNR+NAME gives
    // 1, 0.
    const Case cases[] = {
        {"LIEFNR", {0}},
        {"NAME+LIEFNR+NAME", {1, 0}},
        {"LIEFNR+DTOS(DATUM)", {0, 3}},
        {"SUBSTR(UPPER(TRIM(NAME)), 2, 3)", {1}},
        {"STR(MENGE,4)+LEFT(LIEFNR, 2)+STR(PREIS, 9, 2)", {5, 0, 2}},
        {"PREIS", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyExpression::parse(c.text, kFields).fieldsRead(), c.fields);
    }
}

}  // namespace
}  // namespace host::db
