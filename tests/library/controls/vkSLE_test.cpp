// The single-line entry in a real dialog, bound to a real table: loading, typing, change state,
// pictures in German notation, validation, marking and the clipboard.

#include "library/controls/vkSLE.h"
#include "library/base/messages.h"
#include "platform/core/dates.h"
#include "platform/events/key_codes.h"
#include "tests/library/controls/controls_fixture.h"

namespace {

constexpr int kBackspace = 8, kDelete = 0x1002E, kInsert = 0x1002D, kHome = 0x10024, kEnd = 0x10023;
constexpr int kRight = 0x10027;
constexpr int kShiftRight = 0x30027, kCtrlC = 3, kCtrlV = 22, kCtrlX = 24, kCtrlZ = 26, kTab = 9;

class SleTest : public ControlsTest {
protected:
    std::shared_ptr<vkSLE> name, price, date;

    void buildSupplierForm() {
        openSuppliers("Müller"_cp, 1234.5, host::makeDate(2024, 3, 15), true);
        host::settings::setDateFormat("dd.mm.yyyy");
        showDialog();
        name = make<vkSLE>(80, 200);
        name->dataLink(host::db::fieldBlock("LIEFNAME"));
        name->Create();
        price = make<vkSLE>(80, 170);
        price->dataLink(host::db::fieldBlock("PREIS"));
        price->Picture("@K 99999.99");
        price->Create();
        date = make<vkSLE>(80, 140);
        date->dataLink(host::db::fieldBlock("DATUM"));
        date->Create();
        finishDialog();
        for (auto& field : {name, price, date})
            field->SetData();
    }
};

// The tables of typed keys: a shown dialog with an entry to leave to, and for each case a fresh
// entry above it.
class SleCasesTest : public SleTest {
protected:
    std::shared_ptr<vkSLE> field, next;

    void SetUp() override {
        SleTest::SetUp();
        showDialog();
        next = make<vkSLE>(80, 170);
        next->Create();
        finishDialog();
    }
    // Makes the entry at {80, 200} afresh, with the picture and the value, and gives it the focus in
    // the insert mode given.
    void remake(const char* picture, const host::Value& value, bool insert) {
        SETINSERTMODE(insert);
        if (field)
            field->destroy();
        field = make<vkSLE>(80, 200);
        field->Picture(picture);
        field->SetData(value);
        field->Create();
        field->SetFocus();
        drain();
    }
};

TEST_F(SleTest, ReadsTheRecordThroughItsPicturesInGermanNotation) {
    buildSupplierForm();
    EXPECT_EQ(name->text(), "Müller    "_cp);
    EXPECT_EQ(price->text(), " 1234,50");
    EXPECT_EQ(date->text(), "15.03.2024");
    EXPECT_EQ(date->Picture(), "@D");
    EXPECT_EQ(price->align(), host::kSleAlignRight);
    // Reading reports nothing to the dialog.
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_FALSE(name->Changed());
}

TEST_F(SleTest, TypingEditsTheBufferMovesTheDialogToEditedAndGetDataWritesTheTable) {
    buildSupplierForm();
    name->SetFocus();
    drain();
    host::input::key(kEnd);
    type("-Al");
    EXPECT_EQ(name->text(), "Müller-Al "_cp);
    EXPECT_TRUE(name->Changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(stateCalls, std::vector<int>{2});
    // The table is untouched until the record is written.
    EXPECT_EQ(reread("LIEFNAME").text(), "Müller    "_cp);

    host::Value changed = dialog->GetChangedCtrl();
    ASSERT_EQ(changed.array()->size(), 1u);
    EXPECT_EQ((*(*changed.array())[0].array())[0].object(), host::ObjectRef(name));
    EXPECT_EQ(textOf(name->GetData()), "Müller-Al "_cp);
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("LIEFNAME").text(), "Müller-Al "_cp);
}

TEST_F(SleTest, TheFirstKeyReplacesAKPictureAndLeavingReformatsTheNumber) {
    buildSupplierForm();
    price->SetFocus();
    drain();
    type("77,5");
    EXPECT_EQ(price->text(), "   77,50");
    host::input::key(kTab);
    drain();
    EXPECT_EQ(price->text(), "   77,50");
    EXPECT_EQ(price->GetData().number(), 77.5);
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(reread("PREIS").number(), 77.5);
}

// How a buyer types an amount into a price or quantity entry (pictures without "@K"), key by key
// through the input layer, in insert mode (the default) and in overstrike mode. In the keys "<" is
// Backspace, "|" Home, "$" End, ">" Right, "#" Delete; every other character is typed as it stands.
TEST_F(SleCasesTest, TypingANumberGivesTheValueTheBuyerMeant) {
    struct Case {
        host::Number start;
        const char* picture;
        const char* keys;
        bool insert;
        const char* shown;
        double value;
    } cases[] = {
        {{0, 2}, "999,999.99", "12,5", true, "     12,50", 12.5},
        {{0, 2}, "999,999.99", "19,95", true, "     19,95", 19.95},
        {{17.5, 2}, "999,999.99", "20", true, "     20,00", 20},
        {{0, 2}, "999,999.99", "500", true, "    500,00", 500},
        {{0, 2}, "999,999.99", "1234,5", true, "  1.234,50", 1234.5},
        {{0, 2}, "999,999.99", "12.5", true, "     12,50", 12.5},  // the point is a decimal key too
        {{17.5, 2}, "999,999.99", "20", false, "     20,00", 20},
        {{17.5, 2}, "999,999.99", "125<3,1", false, "    123,10", 123.1},
        {{0, 2}, "999,999.99", "-8,25", true, "     -8,25", -8.25},
        {{0, 0}, "9,999,999,999", "2500", true, "        2.500", 2500},
        {{0, 0}, "9,999,999,999", "1234567", true, "    1.234.567", 1234567},
        {{40, 0}, "9,999,999,999", "$5", true, "          405", 405},    // End, then one digit more
        {{40, 0}, "9,999,999,999", "$<5", true, "           45", 45},    // End, Backspace, a digit
        {{1234.5, 2}, "999,999.99", "|>>#", true, "    234,50", 234.5},  // Delete on the "1"
        {{1234.5, 2}, "999,999.99", "$<<<7", true, "  1.237,  ", 1237},  // End, BackSpace over "4,50"
        {{17.5, 2}, "999,999.99", ",9", true, "     17,90", 17.9},       // only the decimals
    };
    for (const Case& c : cases) {
        remake(c.picture, host::Value(c.start), c.insert);
        for (const char* k = c.keys; *k; ++k) {
            switch (*k) {
                case '<':
                    host::input::key(kBackspace);
                    break;
                case '|':
                    host::input::key(kHome);
                    break;
                case '$':
                    host::input::key(kEnd);
                    break;
                case '>':
                    host::input::key(kRight);
                    break;
                case '#':
                    host::input::key(kDelete);
                    break;
                default:
                    host::input::key(static_cast<unsigned char>(*k));
            }
        }
        drain();
        const std::string what =
            std::string(c.picture) + (c.insert ? " inserting " : " overstriking ") + c.keys;
        EXPECT_EQ(field->text(), c.shown) << what;
        EXPECT_DOUBLE_EQ(field->GetValue().number(), c.value) << what;
        EXPECT_TRUE(field->Changed()) << what;
        host::input::key(kTab);
        drain();
        EXPECT_DOUBLE_EQ(field->GetValue().number(), c.value) << what << ", after leaving";
    }
}

// What the entry does not take it refuses with the tone, key by key: a letter that no longer fits
// a full field (inserting pushes nothing out), a decimal key where the picture has no decimals or
// has had its decimal point, a digit past the decimals or past the year. Tabbing in and typing
// inserts before the text, as the picture has no "@K".
TEST_F(SleCasesTest, AKeyTheFieldCannotTakeIsRefusedWithTheTone) {
    struct Case {
        host::Value start;
        const char* picture;
        const char* keys;
        bool insert;
        const char* shown;
        std::size_t tones;
    } cases[] = {
        {host::Value("D  "), "@!", "che", true, "CHD", 1},
        {host::Value("P-4711    "), "", "ABC", true, "ABCP-4711 ", 0},
        {host::Value("P-4711"), "", "ABC", false, "ABC711", 0},
        {host::Value("     "), "99999", "531119", true, "53111", 1},
        {host::Value(host::Number{0, 0}), "9,999,999,999", "12,5", true, "          125", 1},
        {host::Value(host::Number{0, 2}), "999,999.99", "1,2,3", true, "      1,23", 1},
        {host::Value(host::Number{0, 2}), "999,999.99", "12,345", true, "     12,34", 1},
        {host::Value(host::Number{0, 2}), "999,999.99", "12,345", false, "     12,34", 1},
        {host::Value(host::Number{0, 2}), "999,999.99", "12,5", true, "     12,50", 0},
        {host::Value(host::Date{}), "@D", "13122026", true, "13.12.20", 2},
        {host::Value(host::Date{}), "@D", "13.12.26", true, "13.12.26", 0},
    };
    host::settings::setDateFormat("dd.mm.yy");
    for (const Case& c : cases) {
        remake(c.picture, c.start, c.insert);
        tones.clear();
        type(c.keys);
        const std::string what =
            std::string(c.picture) + (c.insert ? " inserting " : " overstriking ") + c.keys;
        EXPECT_EQ(field->text(), c.shown) << what;
        EXPECT_EQ(tones, std::vector<int>(c.tones, 880)) << what;
    }
    // A field that may not be edited refuses in silence: it changes nothing anyway.
    field->editable(false);
    tones.clear();
    type("9");
    EXPECT_TRUE(tones.empty());
}

// A click into the blanks that pad the text to the field's length puts the cursor just after the
// text, as a click into an empty field puts it on the first position: what is typed then joins the
// text instead of beginning with blanks or running off the field's end.
TEST_F(SleTest, AClickPastTheTextPutsTheCursorJustAfterIt) {
    showDialog();
    auto name = make<vkSLE>(80, 200, 300, 24);
    name->SetData(host::Value("BRAU      "));
    name->Create();
    auto empty = make<vkSLE>(80, 160, 300, 24);
    empty->SetData(host::Value("          "));
    empty->Create();
    finishDialog();

    host::input::click(name, {290, 12});
    drain();
    EXPECT_EQ(name->oGet->pos(), 5);
    EXPECT_EQ(name->QueryMarked(), (std::array<int, 2>{5, 5}));
    type("N");
    EXPECT_EQ(name->text(), "BRAUN     ");
    // Within the text the click stays where it fell.
    double x = 0;
    while (name->positionAt(x) < 3)
        ++x;
    host::input::click(name, {x, 12});
    drain();
    EXPECT_EQ(name->oGet->pos(), 3);

    // A field emptied by the keys: the first position, whatever was clicked.
    host::input::click(empty, {10, 12});
    drain();
    type("X");
    host::input::key(kBackspace);
    drain();
    host::input::click(empty, {290, 12});
    drain();
    EXPECT_EQ(empty->oGet->pos(), 1);

    // In overstrike mode the block cursor stands just after the text.
    SETINSERTMODE(false);
    host::input::click(name, {290, 12});
    drain();
    EXPECT_EQ(name->QueryMarked(), (std::array<int, 2>{6, 7}));
}

// A click off a number's amount, on the blanks left of it or behind its decimals, and a click
// anywhere in a zero, leaves it ready for an amount typed from its start, as a Tab into it does: a
// click behind the decimals left the caret where no digit is taken, and a price typed there came
// out as a cent or not at all.
TEST_F(SleCasesTest, AClickOffTheAmountOfANumberTakesAnAmountTypedFromItsStart) {
    struct Case {
        host::Number start;
        const char* picture;
        const char* keys;
        const char* shown;
        std::size_t tones;
    } cases[] = {
        {{0, 2}, "999,999.99", "12,345", "     12,34", 1},
        {{0, 2}, "9,999,999.99", "1500,50", "    1.500,50", 0},
        {{0, 2}, "999,999.99", "0,5", "      0,50", 0},
        {{1234.5, 2}, "999,999.99", "20", "     20,00", 0},
        {{40, 0}, "9,999,999,999", "2500", "        2.500", 0},
    };
    for (const Case& c : cases) {
        for (bool insert : {true, false}) {
            remake(c.picture, host::Value(c.start), insert);
            const int width = int(field->text().size());
            const int first = int(field->text().find_first_not_of(' ')) + 1;
            std::vector<int> offTheAmount{1, first - 1, width + 1};
            if (c.start.value == 0)
                offTheAmount.insert(offTheAmount.end(), {first, width});
            for (int at : offTheAmount) {
                field->SetData(host::Value(c.start), false);
                double x = 0;
                while (field->positionAt(x) < at && x < 300)
                    ++x;
                host::input::click(field, {x, 10});
                drain();
                tones.clear();
                type(c.keys);
                const std::string what = std::string(c.picture) + " clicked at " + std::to_string(at) +
                                         (insert ? " inserting " : " overstriking ") + c.keys;
                EXPECT_EQ(field->text(), c.shown) << what;
                EXPECT_EQ(tones.size(), c.tones) << what;
            }
        }
    }
}

// A click on a digit of an amount puts the cursor on that digit, as the host part reports the
// click, so that the digit can be corrected there: inserting puts the key before it, overstriking
// replaces it; a decimal is replaced in either mode. A click on a separator goes to the digit after it.
TEST_F(SleCasesTest, AClickOnADigitOfAnAmountPutsTheCursorThere) {
    struct Case {
        int at;  // the position clicked
        bool insert;
        int pos;  // the cursor after the click
        const char* keys;
        const char* shown;
    } cases[] = {
        {5, true, 5, "9", " 19.234,50"},  {5, false, 5, "9", "  1.934,50"},
        {3, false, 3, "7", "  7.234,50"}, {4, false, 5, "9", "  1.934,50"},
        {9, true, 9, "7", "  1.234,70"},  {10, false, 10, "7", "  1.234,57"},
    };
    for (const Case& c : cases) {
        remake("999,999.99", host::Value(host::Number{1234.5, 2}), c.insert);
        ASSERT_EQ(field->text(), "  1.234,50");
        double x = 0;
        while (field->positionAt(x) < c.at && x < 300)
            ++x;
        host::input::click(field, {x, 10});
        drain();
        const std::string what =
            "clicked at " + std::to_string(c.at) + (c.insert ? " inserting " : " overstriking ");
        EXPECT_EQ(field->oGet->pos(), c.pos) << what;
        tones.clear();
        type(c.keys);
        EXPECT_EQ(field->text(), c.shown) << what << c.keys;
        EXPECT_TRUE(tones.empty()) << what << c.keys;
    }
}

// A double click into the blanks left of a right-aligned amount does what a click there does: the
// amount typed replaces the old one. Marked and typed over, the blanks took the digits into the
// middle of the old amount ("12,345" over "7,25" came out as 127,34). A double click on the
// amount marks it, and the amount typed replaces it.
TEST_F(SleCasesTest, ADoubleClickInANumberLeavesItForTheAmountTyped) {
    struct Case {
        int at;
        bool insert;
    } cases[] = {{1, true}, {1, false}, {4, true}, {4, false}, {8, true}, {8, false}, {11, true}};
    for (const Case& c : cases) {
        remake("999,999.99", host::Value(host::Number{7.25, 2}), c.insert);
        ASSERT_EQ(field->text(), "      7,25");
        double x = 0;
        while (field->positionAt(x) < c.at && x < 300)
            ++x;
        host::input::doubleClick(field, {x, 10});
        drain();
        tones.clear();
        type("12,345");
        const std::string what =
            "double-clicked at " + std::to_string(c.at) + (c.insert ? " inserting" : " overstriking");
        EXPECT_EQ(field->text(), "     12,34") << what;
        EXPECT_EQ(tones, std::vector<int>{880}) << what;
    }
}

// A number typed, left and typed again is replaced, as one read from the record is: the entry gained
// kept the cursor where the typing had left it, at the end of the integer part, where a digit goes
// in after the amount as on a calculator, so that a corrected price or quantity grew (12, then
// 7,25 gave 127,25 without a tone; 30000, then 40000 gave 3.000.040.000), and one left behind its
// decimals refused the amount. Left by Tab and gained by Shift+Tab, by the program (a save refused
// puts the focus back), by a click off the amount, or by a press there that slips off the entry
// before the release (whose cursor was left to a release that went to the entry below); in insert
// and overstrike mode.
TEST_F(SleCasesTest, ANumberTypedLeftAndTypedAgainIsReplaced) {
    enum class Back { shiftTab, program, clickOff, slippedClick };
    struct Case {
        const char* picture;
        host::Number start;
        const char* first;
        const char* again;
        const char* shown;
        std::size_t tones;
    } cases[] = {
        {"999,999.99", {0, 2}, "12", "7,25", "      7,25", 0},
        {"9,999,999,999", {0, 0}, "30000", "40000", "       40.000", 0},
        {"9,999,999.99", {0, 2}, "800", "5", "        5,00", 0},
        {"999,999.99", {17.5, 2}, "7,25", "8", "      8,00", 0},
        {"999,999.99", {0, 2}, "1,5", "12,345", "     12,34", 1},
        {"@K 99999.99", {0, 2}, "12", "7,25", "    7,25", 0},
    };
    for (const Case& c : cases) {
        for (Back back : {Back::shiftTab, Back::program, Back::clickOff, Back::slippedClick}) {
            // A click into an "@K" entry marks from the editor's cursor on, as its focus gain does.
            if ((back == Back::clickOff || back == Back::slippedClick) && std::string(c.picture).starts_with("@K"))
                continue;
            for (bool insert : {true, false}) {
                const std::string what = std::string(c.picture) + " " + c.first + ", back " +
                                         std::to_string(int(back)) + (insert ? " inserting " : " overstriking ") +
                                         c.again;
                if (field)
                    dialog->UnregisterControl(field);
                remake(c.picture, host::Value(c.start), insert);
                // In the dialog's tab order after the entry made with it.
                dialog->RegisterControl(field);
                type(c.first);
                host::input::key(kTab);
                drain();
                ASSERT_TRUE(next->hasInputFocus()) << what;
                switch (back) {
                    case Back::shiftTab:
                        host::input::key(host::key::kShiftTab);
                        break;
                    case Back::program:
                        field->SetFocus();
                        break;
                    case Back::clickOff:
                        host::input::click(field, {2, 10});
                        break;
                    case Back::slippedClick:
                        host::input::press(field, {2, 10});
                        host::input::move(next, {2, 10});
                        host::input::release(next, {2, 10});
                        break;
                }
                drain();
                ASSERT_TRUE(field->hasInputFocus()) << what;
                tones.clear();
                type(c.again);
                EXPECT_EQ(field->text(), c.shown) << what;
                EXPECT_EQ(tones.size(), c.tones) << what;
                host::input::key(kTab);
                drain();
                EXPECT_EQ(field->text(), c.shown) << what << ", after leaving";
            }
        }
    }
}

// A click that gives a number the focus puts the cursor on the digit clicked, as a click into the
// number holding the focus does, so that one digit can be corrected where it stands. So does a press
// on the digit that slips off the number, down onto the entry below, before the release: the release
// ends the press where it began.
TEST_F(SleCasesTest, AClickOnADigitOfANumberNotFocusedPutsTheCursorThere) {
    for (bool slipped : {false, true}) {
        for (bool insert : {true, false}) {
            remake("999,999.99", host::Value(host::Number{1234.5, 2}), insert);
            next->SetFocus();
            drain();
            ASSERT_EQ(field->text(), "  1.234,50");
            double x = 0;
            while (field->positionAt(x) < 5 && x < 300)
                ++x;
            if (slipped) {
                host::input::press(field, {x, 10});
                host::input::move(next, {x, 10});
                host::input::release(next, {x, 10});
            } else {
                host::input::click(field, {x, 10});
            }
            drain();
            ASSERT_TRUE(field->hasInputFocus());
            EXPECT_EQ(field->oGet->pos(), 5) << insert << slipped;
            type("9");
            EXPECT_EQ(field->text(), insert ? " 19.234,50" : "  1.934,50") << insert << slipped;
            EXPECT_EQ(next->text().find('9'), std::string::npos) << insert << slipped;
        }
    }
}

// A number entry without a picture takes as many digits as the width its form gives it, the bound
// field's, with the field's decimals; the default conversion's ten positions would take digits the
// field cannot store. Without a width the default conversion stands.
TEST_F(SleCasesTest, ANumberWithoutAPictureTakesNoMoreDigitsThanItsFieldHolds) {
    struct Case {
        int width;
        host::Number start;
        const char* picture;
        const char* keys;
        const char* shown;
        std::size_t tones;
    } cases[] = {
        {3, {0, 0}, "999", "1234", "123", 1},
        {9, {0, 2}, "999999.99", "1234567,5", "123456,50", 1},
        {0, {0, 0}, "9999999999", "1234", "      1234", 0},
    };
    for (const Case& c : cases) {
        if (field)
            field->destroy();
        field = make<vkSLE>(80, 200);
        if (c.width > 0)
            field->bufferLength(c.width);
        field->SetData(host::Value(c.start));
        field->Create();
        field->SetFocus();
        drain();
        const std::string what = std::to_string(c.width) + " positions, " + c.keys;
        EXPECT_EQ(field->Picture(), c.picture) << what;
        tones.clear();
        type(c.keys);
        EXPECT_EQ(field->text(), c.shown) << what;
        EXPECT_EQ(tones.size(), c.tones) << what;
    }
}

TEST_F(SleTest, ThousandsPictureShowsGermanGroupsAndReadsBackTheNumber) {
    showDialog();
    auto total = make<vkSLE>(80, 200);
    total->Picture("9,999,999.99");
    total->SetData(host::Value(host::Number{1234567.89, 2}));
    total->Create();
    finishDialog();
    EXPECT_EQ(total->text(), "1.234.567,89");
    EXPECT_EQ(total->GetValue().number(), 1234567.89);
}

TEST_F(SleTest, AnUnboundFieldEditsOneHundredBlanksOrTheValueGivenBeforeCreate) {
    showDialog();
    auto free = make<vkSLE>(80, 200);
    free->Create();
    auto day = make<vkSLE>(80, 170);
    day->SetData(host::makeDate(2024, 1, 2));
    day->Create();
    auto flag = make<vkSLE>(80, 140);
    flag->SetData(true);
    flag->Create();
    finishDialog();
    EXPECT_EQ(free->bufferLength(), 100);
    EXPECT_EQ(free->GetData().text(), std::string(100, ' '));
    EXPECT_EQ(day->Picture(), "@D");
    EXPECT_EQ(day->GetValue(), host::Value(host::makeDate(2024, 1, 2)));
    EXPECT_EQ(flag->Picture(), "L");
    EXPECT_EQ(flag->text(), "T");
}

TEST_F(SleTest, SetDataWithAValueReportsADifferentTextUnlessTheCheckIsOff) {
    buildSupplierForm();
    name->SetData("Meier", false);
    EXPECT_EQ(dialog->GetChangeState(), 0);
    name->SetData("Schulz");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    // No key was typed, yet the text differs from the record: the dialog writes it.
    EXPECT_TRUE(name->Changed());
    // Not written until GetData.
    EXPECT_EQ(reread("LIEFNAME").text(), "Müller    "_cp);
}

TEST_F(SleTest, UndoShowsTheStartValueWithoutAReport) {
    buildSupplierForm();
    name->SetFocus();
    drain();
    type("X");
    ASSERT_EQ(dialog->GetChangeState(), 2);
    host::input::key(kCtrlZ);
    drain();
    EXPECT_EQ(name->text(), "Müller    "_cp);
    EXPECT_FALSE(name->Changed());
    EXPECT_EQ(stateCalls.size(), 1u);
}

TEST_F(SleTest, TheNextRecordIsTheNewBaselineOfChanged) {
    buildSupplierForm();
    host::db::WorkArea& work = host::db::area();
    ASSERT_TRUE(work.appendBlank());
    work.fieldPut("LIEFNAME", host::Value("Zander"));
    ASSERT_TRUE(work.commit());
    name->SetData();
    EXPECT_EQ(name->text(), "Zander    ");
    EXPECT_FALSE(name->Changed());
    name->Undo();
    EXPECT_EQ(name->text(), "Zander    ");
}

TEST_F(SleTest, BadDateAndEmptyRequiredValueFailWithTheirMessagesOrSilentlyForAll) {
    buildSupplierForm();
    date->SetFocus();
    drain();
    type("31022023");
    EXPECT_EQ(date->text(), "31.02.2023");
    EXPECT_FALSE(date->Validate(true));
    EXPECT_TRUE(tones.empty());
    EXPECT_FALSE(date->Validate(false));
    EXPECT_EQ(tones, std::vector<int>{880});

    host::ObjectRef failed;
    EXPECT_FALSE(dialog->ValidateAll(&failed));
    EXPECT_EQ(failed, host::ObjectRef(date));

    price->SetRequired(true);
    price->SetData(0);
    EXPECT_FALSE(price->Validate(true));
    EXPECT_FALSE(price->Validate(false));
    EXPECT_EQ(tones, (std::vector<int>{880, 880}));
}

// The focus passed through an empty required entry and back before its events are handled, as a
// form does while it is made or reads a new record, is no user leaving it: no tone. Leaving it for
// good is.
TEST_F(SleTest, AnEmptyRequiredEntryComplainsOnlyWhenTheFocusHasLeftIt) {
    buildSupplierForm();
    name->SetRequired(true);
    name->SetData(host::Value("          "));
    name->SetFocus();
    drain();
    tones.clear();
    date->SetFocus();
    name->SetFocus();
    drain();
    EXPECT_TRUE(tones.empty());
    EXPECT_TRUE(name->hasInputFocus());
    date->SetFocus();
    drain();
    EXPECT_EQ(tones, std::vector<int>{880});
}

TEST_F(SleTest, ThePostValidationCallableRunsOnceAndCountsOnlyAfterTheChecks) {
    buildSupplierForm();
    int calls = 0;
    bool answer = false;
    name->PostValidate(host::Block([&](const host::Args& a) {
        ++calls;
        EXPECT_TRUE(host::arg(a, 1).logical());
        return host::Value(answer);
    }));
    EXPECT_FALSE(name->Validate(true));
    answer = true;
    EXPECT_TRUE(name->Validate(true));
    name->SetRequired(true);
    name->SetData("   ");
    EXPECT_FALSE(name->Validate(true));
    EXPECT_EQ(calls, 3);
}

TEST_F(SleTest, ShiftMarkingBackspaceAndOverstrikeEditing) {
    showDialog();
    auto field = make<vkSLE>(80, 200);
    field->SetData("abcdef");
    field->Create();
    finishDialog();
    field->SetFocus();
    drain();
    host::input::key(kHome);
    host::input::key(kShiftRight);
    host::input::key(kShiftRight);
    drain();
    EXPECT_EQ(field->QueryMarked(), (std::array<int, 2>{1, 3}));
    host::input::key(kBackspace);
    drain();
    EXPECT_EQ(field->text(), "cdef  ");
    EXPECT_EQ(field->oGet->pos(), 1);

    // Overstrike: the block cursor is no marking, so Backspace and Delete still delete.
    host::input::key(kInsert);
    drain();
    EXPECT_FALSE(SETINSERTMODE());
    host::input::key(kDelete);
    drain();
    EXPECT_EQ(field->text(), "def   ");
    type("X");
    EXPECT_EQ(field->text(), "Xef   ");
    host::input::key(kBackspace);
    drain();
    EXPECT_EQ(field->text(), "ef    ");
}

TEST_F(SleTest, ClipboardCopyCutAndPasteThroughTheKeys) {
    showDialog();
    auto field = make<vkSLE>(80, 200);
    field->SetData("Hallo Welt");
    field->Create();
    finishDialog();
    field->SetFocus();
    drain();
    host::input::key(kHome);
    for (int i = 0; i < 5; ++i)
        host::input::key(kShiftRight);
    host::input::key(kCtrlC);
    drain();
    EXPECT_EQ(host::pasteText().value_or("?"), "Hallo");
    // After a copy the marking is the cursor again.
    EXPECT_EQ(field->QueryMarked()[0], field->QueryMarked()[1]);

    host::input::key(kHome);
    for (int i = 0; i < 6; ++i)
        host::input::key(kShiftRight);
    host::input::key(kCtrlX);
    drain();
    EXPECT_EQ(field->text(), "Welt      ");

    // A pasted line break never reaches the one-line buffer: the lines are kept apart by a blank,
    // and the buffer keeps its length.
    host::copyText("ab\r\ncd");
    host::input::key(kEnd);
    host::input::key(kCtrlV);
    drain();
    EXPECT_EQ(field->text(), "Weltab cd ");
    EXPECT_TRUE(tones.empty());
}

// A paste takes what the field can hold; when it cannot hold the whole text, or its own text would
// be pushed out, the tone says that something was left out.
TEST_F(SleCasesTest, APasteTheFieldCannotHoldWhollySoundsTheTone) {
    struct Case {
        const char* start;
        const char* picture;
        int from, to;  // the marking before the paste: {from, to}
        bool insert;
        const char* clip;
        const char* shown;
        std::size_t tones;
    } cases[] = {
        {"          ", "", 1, 1, true, "M-4711", "M-4711    ", 0},
        {"          ", "", 1, 1, true, "Braun Armaturen", "Braun Arma", 1},
        {"P-4711    ", "", 1, 1, true, "AB-", "AB-P-4711 ", 0},
        {"P-4711    ", "", 1, 1, true, "ABCDE", "ABCDEP-471", 1},
        {"P-4711    ", "", 7, 7, false, "-XYZW", "P-4711-XYZ", 1},
        {"P-4711    ", "", 1, 4, true, "ABC", "ABC711    ", 0},
        {"P-4711    ", "", 1, 4, true, "ABCD", "ABC711    ", 1},
        {"     ", "99999", 1, 4, true, "12a", "12   ", 1},
        // A shorter text takes the marking's place whole, in either mode.
        {"M\x81ller Bau", "", 1, 7, true, "Kern", "Kern Bau  ", 0},
        {"M\x81ller Bau", "", 1, 7, false, "Kern", "Kern Bau  ", 0},
        {"12-34", "99-99", 1, 6, true, "5", "5 -  ", 0},
    };
    for (const Case& c : cases) {
        remake(c.picture, host::Value(c.start), c.insert);
        field->setMarked(c.from, c.to);
        host::copyText(c.clip);
        tones.clear();
        host::input::key(kCtrlV);
        drain();
        const std::string what = std::string(c.start) + " pasting " + c.clip;
        EXPECT_EQ(field->text(), c.shown) << what;
        EXPECT_EQ(tones, std::vector<int>(c.tones, 880)) << what;
    }
}

// A text pasted into an entry with a template takes the template as typed keys do: digits only
// where "9" stands, capitals where "!" (or "@!") asks for them, the template's own characters kept
// in their places, and a key that does not fit refused with the tone. Laid into the buffer as it
// stood, "1234" pasted into "  -  " came in as "1234 " and letters stood where only digits belong.
TEST_F(SleCasesTest, APasteIntoATemplateTakesItAsTypedKeysDo) {
    struct Case {
        std::string start;
        const char* picture;
        int from, to;  // the marking before the paste: {from, to}
        bool insert;
        std::string clip;
        std::string shown;
        std::size_t tones;
    } cases[] = {
        {"  -  ", "99-99", 1, 1, true, "1234", "12-34", 0},
        {"  -  ", "99-99", 1, 1, true, "12-34", "12-34", 0},
        {"  -  ", "99-99", 1, 1, false, "1234", "12-34", 0},
        {"12-34", "99-99", 1, 1, false, "56", "56-34", 0},
        {"12-34", "99-99", 1, 1, true, "5", "12-34", 1},
        {"     ", "99999", 1, 1, true, "12a", "12   ", 1},
        {"      ", "!!!!!!", 1, 1, true, "ab-\x84x", "AB-\x8eX ", 0},
        {"      ", "@!", 1, 1, true, "m\x81ller", "M\x9aLLER", 0},
        {"Rohr  ", "@!", 1, 1, true, "st", "STROHR", 0},
        // Over a marking the text takes the marked digits alone, not the one after the dash.
        {"12-34", "99-99", 2, 5, true, "789", "17-84", 1},
        {"12-34", "99-99", 2, 5, false, "78", "17-84", 0},
    };
    for (const Case& c : cases) {
        remake(c.picture, host::Value(c.start), c.insert);
        field->setMarked(c.from, c.to);
        host::copyText(c.clip);
        tones.clear();
        host::input::key(kCtrlV);
        drain();
        const std::string what = c.start + " under " + c.picture + " pasting " + c.clip;
        EXPECT_EQ(field->text(), c.shown) << what;
        EXPECT_EQ(tones, std::vector<int>(c.tones, 880)) << what;
    }
}

// A marking that spans a template's own characters, a date's points or a number's separators
// loses its marked characters only: one BackSpace for each marked position, the fixed ones
// included, also took the character before the marking ("2-3" marked in "12-34" left "4 -  ",
// "234." marked in 1.234.567,89 left 567,89) or a day's digit before a marked month.
TEST_F(SleCasesTest, DeletingAMarkingOverFixedCharactersRemovesTheMarkedOnes) {
    host::settings::setDateFormat("dd.mm.yyyy");
    const host::Value million(host::Number{1234567.89, 2});
    const host::Value march(host::makeDate(2024, 3, 15));
    struct Case {
        const char* picture;
        host::Value start;
        int from, to;  // the marking: {from, to}
        bool insert;
        const char* shown;
    } cases[] = {
        {"99-99", host::Value("12-34"), 2, 5, true, "14-  "},
        {"99-99", host::Value("12-34"), 2, 5, false, "13-4 "},
        {"99-99", host::Value("12-34"), 1, 6, true, "  -  "},
        {"99-99", host::Value("12-34"), 4, 6, true, "12-  "},
        {"9,999,999.99", million, 1, 4, true, "   34.567,89"},
        {"9,999,999.99", million, 3, 7, true, "    1.567,89"},
        {"9,999,999.99", million, 8, 11, true, "   12.345,89"},
        {"", march, 4, 9, true, "15.  .  24"},
    };
    for (const Case& c : cases) {
        remake(c.picture, c.start, c.insert);
        field->setMarked(c.from, c.to);
        const std::string what = std::string(c.picture) + " " + field->text() + " marked from " +
                                 std::to_string(c.from) + " to " + std::to_string(c.to) +
                                 (c.insert ? " inserting" : " overstriking");
        host::input::key(kDelete);
        drain();
        EXPECT_EQ(field->text(), c.shown) << what;
    }
}

// A number pasted into a number entry is taken only as the entry's notation writes it (German:
// "." between thousands, "," before the decimals). Put into the buffer as it stands, a price copied
// in another notation ("1234.56"), more decimals than the field holds, a decimal part in a field of
// whole numbers or a word would be read as another amount (123.456,00, a rounded one, 0) without a
// word, where typed, each key that does not fit sounds the tone: such a text is not pasted at all,
// and the tone says so.
TEST_F(SleCasesTest, ANumberIsPastedOnlyAsItsNotationWritesIt) {
    struct Case {
        const char* picture;
        const char* clip;
        double value;  // what the entry reads afterwards
        std::size_t tones;
    } cases[] = {
        {"999,999.99", "1.234,56", 1234.56, 0},
        {"999,999.99", "1234,56", 1234.56, 0},
        {"999,999.99", "0,49", 0.49, 0},
        {"999,999.99", " -5 ", -5, 0},
        {"999,999.99", "1234.56", 0, 1},
        {"999,999.99", "12,345", 0, 1},
        {"999,999.99", "1.23,5", 0, 1},
        {"999,999.99", "abc", 0, 1},
        {"999,999.99", "12abc", 0, 1},
        {"9,999,999,999", "1.000", 1000, 0},
        {"9,999,999,999", "12,5", 0, 1},
        {"9,999,999,999", "1e3", 0, 1},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.picture) + " pasting " + c.clip;
        remake(c.picture, host::Value(0.0), false);
        host::copyText(c.clip);
        tones.clear();
        host::input::key(kCtrlV);
        drain();
        EXPECT_EQ(field->GetData(host::Value(false)), host::Value(c.value)) << what << ": " << field->text();
        EXPECT_EQ(tones, std::vector<int>(c.tones, 880)) << what;
    }
}

// An amount pasted takes the place of the one the entry shows, whole, wherever the caret stands
// and whatever is marked, in either mode; one the picture cannot show is refused with the tone and
// the amount stays. Put in at the caret, "7,25" over a marked "12,50" came in as 725,00, the old
// digits stood on behind an amount pasted after a Tab ("7,25     1") with the tone, and an amount
// longer than the picture kept what fitted of it (12.345.678.901 as 1.234.567.890).
TEST_F(SleCasesTest, AnAmountPastedTakesThePlaceOfTheOneShownOrIsRefused) {
    struct Case {
        const char* picture;
        double start;
        bool wholeMarked;  // else the caret where the focus put it
        const char* clip;
        const char* shown;
        std::size_t tones;
    } cases[] = {
        {"999,999.99", 12.5, false, "7,25", "      7,25", 0},
        {"999,999.99", 12.5, true, "7,25", "      7,25", 0},
        {"999,999.99", 0, false, " 12,50 ", "     12,50", 0},
        {"999,999.99", 0, false, "-5", "     -5,00", 0},
        {"999,999.99", 0, false, "999.999,99", "999.999,99", 0},
        {"999,999.99", 12.5, false, "1.234.567,00", "     12,50", 1},
        {"9,999,999,999", 1000, false, "12.345.678.901", "        1.000", 1},
        {"9,999,999,999", 1000, true, "12.345.678.901", "        1.000", 1},
        {"9,999,999,999", 0, false, "10.000", "       10.000", 0},
        {"999", 0, false, "4", "  4", 0},
        {"9,999,999.99", 0, false, "1.500", "    1.500,00", 0},
    };
    for (bool insert : {true, false})
        for (const Case& c : cases) {
            const std::string what = std::string(insert ? "insert, " : "overstrike, ") + c.picture +
                                     (c.wholeMarked ? " marked, pasting " : " pasting ") + c.clip;
            remake(c.picture, host::Value(c.start), insert);
            if (c.wholeMarked)
                field->setMarked(1, int(field->text().size()) + 1);
            host::copyText(c.clip);
            tones.clear();
            host::input::key(kCtrlV);
            drain();
            EXPECT_EQ(field->text(), c.shown) << what;
            EXPECT_EQ(tones, std::vector<int>(c.tones, 880)) << what;
        }
}

// An entry whose field cannot store some characters (a table in code page 437 has no "Ø" and no
// "§") refuses them where they are typed or pasted, with the tone of a key the picture refuses:
// nothing of the text changes, a marking included, and a text pasted with one of them is not
// pasted at all. Without the field's check every character is taken.
TEST_F(SleCasesTest, ACharacterTheFieldCannotStoreIsRefusedWhereItIsTypedOrPasted) {
    const std::string lacking = "Ø§"_cp;
    host::Block noOslashOrSection([lacking](const host::Args& args) {
        return host::Value(host::arg(args, 0).text().find_first_of(lacking) == std::string::npos);
    });
    struct Case {
        bool checked;
        const char* start;
        int from, to;  // the marking before the action: {from, to}
        bool paste;
        std::string input;  // typed, or the clipboard's text
        std::string shown;
        std::size_t tones;
    } cases[] = {
        {true, "          ", 1, 1, false, "SÄØ§R"_cp, "SÄR       "_cp, 2},
        {true, "Rohr      ", 1, 5, false, "Ø"_cp, "Rohr      ", 1},
        {true, "Rohr      ", 1, 5, false, "Ä"_cp, "Ä         "_cp, 0},
        {true, "-Rohr     ", 1, 1, true, "Ø 12"_cp, "-Rohr     ", 1},
        {true, "-Rohr     ", 1, 1, true, "Ä 12"_cp, "Ä 12-Rohr "_cp, 0},
        {false, "          ", 1, 1, false, "SÄØ§R"_cp, "SÄØ§R     "_cp, 0},
        {false, "-Rohr     ", 1, 1, true, "Ø 12"_cp, "Ø 12-Rohr "_cp, 0},
    };
    for (const Case& c : cases) {
        remake("", host::Value(c.start), true);
        field->FieldHolds(c.checked ? noOslashOrSection : host::Block());
        field->setMarked(c.from, c.to);
        tones.clear();
        if (c.paste) {
            host::copyText(c.input);
            host::input::key(kCtrlV);
            drain();
        } else {
            type(c.input);
        }
        const std::string what = std::string(c.start) + (c.paste ? " pasting " : " typing ") + c.input;
        EXPECT_EQ(field->text(), c.shown) << what;
        EXPECT_EQ(tones, std::vector<int>(c.tones, 880)) << what;
    }
}

// A text on the clipboard with a character that code page 850 lacks ("€", "Ł", as another program
// puts it there) is refused whole, with the tone, as one the field cannot store: converted first,
// each such character read as a "?" that every field stores. A key typed for such a character is
// refused the same way, and takes nothing; in an entry that cannot be edited it is silent.
TEST_F(SleCasesTest, AForeignCharacterPastedOrTypedIsRefusedWithTheTone) {
    struct Case {
        bool paste;
        bool editable;
        const char* input;  // the clipboard's text, UTF-8
        const char* shown;
        std::size_t tones;
    } cases[] = {
        {true, true, "Preis 5 \u20ac netto", "Rohr                ", 1},
        {true, true, "\u0141\u00f3d\u017a Werk", "Rohr                ", 1},
        {true, true, "5 St\u00fcck",
         "5 St\x81"
         "ckRohr         ",
         0},
        {false, true, nullptr, "Rohr                ", 1},
        {false, false, nullptr, "Rohr                ", 0},
    };
    for (const Case& c : cases) {
        remake("", host::Value("Rohr                "), true);
        field->editable(c.editable);
        field->setMarked(1, 1);
        tones.clear();
        if (c.paste) {
            clipboard->setText(c.input);
            host::input::key(kCtrlV);
        } else {
            host::input::key(host::key::kUnmappedCharacter);
        }
        drain();
        const std::string what = c.paste ? std::string("pasting ") + c.input : std::string("typing");
        EXPECT_EQ(field->text(), c.shown) << what;
        EXPECT_EQ(tones, std::vector<int>(c.tones, 880)) << what;
    }
}

TEST_F(SleTest, ASecretEntryShowsStarsReportsOnlyRealEditsAndNeverCopies) {
    showDialog();
    auto password = make<vkSLE>(80, 200);
    password->SetData("geheim    ");
    password->Secret(true);
    password->Create();
    finishDialog();
    EXPECT_EQ(password->text(), "******");
    password->SetFocus();
    drain();
    host::input::key(kEnd);
    drain();
    // A cursor key changes nothing: the stars are not the buffer.
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_FALSE(password->Changed());
    type(" x");
    EXPECT_EQ(password->text(), "********");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(password->GetValue().text(), "geheim x  ");

    host::copyText("vorher");
    host::input::key(kHome);
    for (int i = 0; i < 6; ++i)
        host::input::key(kShiftRight);
    host::input::key(kCtrlC);
    host::input::key(kCtrlX);
    drain();
    EXPECT_EQ(host::pasteText().value_or("?"), "vorher");
    EXPECT_EQ(password->GetValue().text(), "geheim x  ");
}

TEST_F(SleTest, TheKeyboardSlotBecomesTheHookAndRunsAfterTheEntryForEveryKey) {
    showDialog();
    auto field = make<vkSLE>(80, 200);
    field->Create();
    finishDialog();
    std::vector<int> keys;
    field->setSlot(host::Slot::keyboard, host::Block([&](const host::Args& a) {
                       keys.push_back(int(host::arg(a, 0).number()));
                       EXPECT_TRUE(host::arg(a, 1).isNil());
                       return host::Value();
                   }));
    field->SetFocus();
    drain();
    type("a");
    host::input::key(0x10070);  // F1: not the entry's
    drain();
    EXPECT_EQ(keys, (std::vector<int>{'a', 0x10070}));
    EXPECT_FALSE(bool(field->slot(host::Slot::keyboard)));
    EXPECT_EQ(field->text().substr(0, 1), "a");
}

TEST_F(SleTest, EventsBeforeCreateAreIgnoredAndGiveNoFocus) {
    showDialog();
    auto field = make<vkSLE>(80, 200);
    field->handleEvent(host::event::kKeyboard, 'x', {});
    EXPECT_EQ(field->SetFocus(), host::ObjectRef());
    EXPECT_EQ(field->SetData("abc"), host::Value(std::static_pointer_cast<host::Object>(field)));
    EXPECT_EQ(field->uBuffer.text(), "abc");
    EXPECT_FALSE(field->oGet);
}

TEST_F(SleTest, ADoubleClickMarksTheWordUnderThePointerAndIsNotPassedOn) {
    showDialog();
    auto field = make<vkSLE>(80, 200, 200, 20);
    field->SetData("eins zwei drei");
    field->Create();
    finishDialog();
    field->SetFocus();
    drain();
    double x = 0;
    while (field->positionAt(x) < 7)
        ++x;
    field->handleEvent(host::event::kLeftDoubleClick, host::Value::array({x, 5}), {});
    EXPECT_EQ(field->QueryMarked(), (std::array<int, 2>{6, 10}));
    // Far beyond the text: the last run, never outside the buffer.
    field->handleEvent(host::event::kLeftDoubleClick, host::Value::array({190, 5}), {});
    EXPECT_EQ(field->QueryMarked()[1], 15);
}

TEST_F(SleTest, ARightClickReachesTheClientAreaInItsCoordinates) {
    showDialog();
    auto field = make<vkSLE>(100, 50);
    field->Create();
    finishDialog();
    host::Value seen;
    dialog->ClientArea();
    auto client = std::dynamic_pointer_cast<host::Window>(dialog->ClientArea());
    ASSERT_TRUE(client);
    client->setSlot(host::Slot::rbDown, host::Block([&](const host::Args& a) {
                        seen = host::arg(a, 0);
                        return host::Value();
                    }));
    field->handleEvent(host::event::kRightDown, host::Value::array({3, 4}), {});
    drain();
    ASSERT_TRUE(seen.isArray());
    EXPECT_EQ((*seen.array())[0].number(), 103);
    EXPECT_EQ((*seen.array())[1].number(), 54);
}

}  // namespace
