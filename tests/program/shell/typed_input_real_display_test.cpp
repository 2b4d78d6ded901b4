// What a buyer types arrives as typed, in the real program on a real X server, every key and click
// through xdotool: a click past a field's text continues the text, a key that no longer fits a
// field or that its picture cannot take is refused with the tone (the probe counts the tones the
// program sounds), numbers and dates keep what was typed, and a salutation chosen shows as chosen.
// What X shows is compared with the window model's render, and the tables are read back after the
// save by Perl's XBase. Tables another tool made differently: a character their code page lacks is
// refused where it is typed, and a save whose field write is refused fails as one with a box.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/program/shell/clerk_day_fixture.h"

namespace {

class TypedInputTest : public ClerkDayTest {
protected:
    // Clicks into a control of the form a few pixels before its right edge: past any short text.
    static bool clickAtRightEnd(display_test::Program& p, const std::string& control) {
        p.ask("forms");
        display_test::ScreenRect r = p.where(control);
        return r.valid() && p.click(control, r.width - 6, r.height / 2);
    }
    // Opens the supplier window from the file menu: on an empty table, for a new supplier.
    static void openSuppliers(display_test::Program& p) {
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
    }
    // Saves the new supplier in front with a short name alone.
    static void saveSupplier(display_test::Program& p, const std::string& shortName) {
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", shortName, {}, "Lieferanten [neu geändert]"),
                  shortName);
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    }
    // Saves the supplier ABEL and closes its window again.
    static void saveSupplierAbel(display_test::Program& p) {
        openSuppliers(p);
        saveSupplier(p, "ABEL");
        closeWindow(p, "Lieferanten");
    }
    // Saves the supplier ABEL and request 000001 for the material M-4711, each window closed again.
    static void saveSupplierAndRequest(display_test::Program& p) {
        saveSupplierAbel(p);
        saveNewRequest(p, "M-4711");
        closeWindow(p, "Vorovozn");
    }
    // Saves the supplier ABEL and opens a new request from the file menu.
    static void startRequestAfterSupplier(display_test::Program& p) {
        saveSupplierAbel(p);
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
    }
    // The offer window's title once its new record is changed.
    static constexpr const char* kChangedOffer = "Angebote [neu geändert]";
    // Opens a new offer from the file menu for request 000001 (material M-4711) by ABEL, dated
    // 14.12.26.
    static void startOffer(display_test::Program& p) {
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        const std::string offer = kChangedOffer;
        typeInto(p, "Angebote [neu]", "Anfrnr", "000001", {}, offer);
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.askUntil("text " + offer + "/Matnr", "M-4711"), "M-4711");
        EXPECT_EQ(typeInto(p, offer, "Liefname", "ABEL"), "ABEL");
        typeInto(p, offer, "Datum", "141226", "14.12.26");
    }
    static int tones(display_test::Program& p) { return std::stoi("0" + p.ask("tones")); }
    // Does what the user does (types, pastes), then waits until the control shows the text expected
    // and the program has sounded the tones expected for what it refused (besides them it sounds one
    // with its record-position messages, on opening a window and after a save); answers the text.
    template <class Action>
    static std::string refusing(display_test::Program& p, const std::string& control,
                                const std::string& shown, int refused, Action action) {
        const int before = tones(p);
        action();
        std::string text = p.askUntil("text " + control, shown);
        const std::string expected = std::to_string(before + refused);
        EXPECT_EQ(p.askUntil("tones", expected), expected) << "into " << control;
        return text;
    }
    static std::string typeExpecting(display_test::Program& p, const std::string& control,
                                     const std::string& keys, const std::string& shown, int refused) {
        return refusing(p, control, shown, refused, [&] { p.type(keys); });
    }
    // Clicks into the control near its left edge and types there.
    static std::string clickAndType(display_test::Program& p, const std::string& control,
                                    const std::string& keys, const std::string& shown, int refused) {
        clickInto(p, control);
        return typeExpecting(p, control, keys, shown, refused);
    }
    // Types an amount into a number (clicked into near its left edge), leaves it by Tab, comes back
    // by Shift+Tab and types another: the second replaces the first. Answers what the entry shows.
    static std::string typeLeaveAndRetype(display_test::Program& p, const std::string& control,
                                          const std::string& first, const std::string& firstShown,
                                          const std::string& again, const std::string& againShown) {
        EXPECT_EQ(clickAndType(p, control, first, firstShown, 0), firstShown);
        p.keyMovingFocus({"Tab"});
        p.keyMovingFocus({"shift+Tab"});
        EXPECT_EQ(p.state()["focus"], control);
        return typeExpecting(p, control, again, againShown, 0);
    }
    // What X shows is what the model renders; then the record in front is saved with Alt+S, after a
    // Tab out of the entry where asked, and the window waits titled as saved.
    static void saveAsShown(display_test::Program& p, const std::string& saved, bool tabFirst = false) {
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        if (tabFirst)
            p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, saved)["active"], saved);
    }
};

// The short name typed in part, the name after it, then a click back into the short name to the
// right of its text: the letter typed there joins the text; the letters past the field's ten
// characters and the sixth digit of the postal code are refused with the tone.
TEST_F(TypedInputTest, AClickPastTheTextContinuesItAndAKeyThatDoesNotFitSoundsTheTone) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        openSuppliers(p);
        const std::string form = "Lieferanten [neu geändert]";
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", "BRAU", {}, form), "BRAU");
        p.keyMovingFocus({"Tab"});
        p.type("Braun Armaturen");
        EXPECT_EQ(p.askUntil("text " + form + "/Name1", "Braun Armaturen"), "Braun Armaturen");

        ASSERT_TRUE(clickAtRightEnd(p, form + "/Liefname"));
        EXPECT_EQ(typeExpecting(p, form + "/Liefname", "N", "BRAUN", 0), "BRAUN");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        EXPECT_EQ(typeExpecting(p, form + "/Liefname", "SCHWEIGERS", "BRAUNSCHWE", 5), "BRAUNSCHWE");

        ASSERT_TRUE(clickAtRightEnd(p, form + "/Plz"));
        EXPECT_EQ(typeExpecting(p, form + "/Plz", "531119", "53111", 1), "53111");
        saveAsShown(p, "Lieferanten");
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1 LKZ PLZ"), "BRAUNSCHWE|Braun Armaturen||53111\n");
}

// The name copied from the supplier's name into the short name, which holds ten characters: the
// paste takes what fits and the tone says that the rest was left out.
TEST_F(TypedInputTest, APasteLongerThanTheFieldTakesWhatFitsWithTheTone) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        openSuppliers(p);
        const std::string form = "Lieferanten [neu geändert]";
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Name1", "Braun Armaturen", {}, form), "Braun Armaturen");
        p.key({"shift+Home", "ctrl+c"});
        EXPECT_EQ(p.askUntil("clipboard", "Braun Armaturen"), "Braun Armaturen");
        p.ask("forms");
        ASSERT_TRUE(p.click(form + "/Liefname", 4, 4));
        EXPECT_EQ(refusing(p, form + "/Liefname", "Braun Arma", 1, [&] { p.key({"ctrl+v"}); }), "Braun Arma");
        saveAsShown(p, "Lieferanten");
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1"), "Braun Arma|Braun Armaturen\n");
}

// A second supplier gets the country "D". Tabbed into, the field takes what is typed before the
// "D" (no "@K" picture marks it), but the letter that would push the "D" out is refused audibly.
TEST_F(TypedInputTest, TypingIntoAFilledFieldNeverPushesItsTextOutSilently) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        openSuppliers(p);
        saveSupplier(p, "ABEL");
        p.key({"alt+Insert"});
        ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
        EXPECT_EQ(p.askUntil("text Lieferanten [neu]/Lkz", "D"), "D");

        const std::string form = "Lieferanten [neu geändert]";
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", "ZAHN", {}, form), "ZAHN");
        p.keyMovingFocus({"Tab"});
        p.keyMovingFocus({"Tab"});
        p.keyMovingFocus({"Tab"});
        p.keyMovingFocus({"Tab"});  // Name1, Name2, Strasse, the country
        EXPECT_EQ(p.state()["focus"], form + "/Lkz");
        EXPECT_EQ(typeExpecting(p, form + "/Lkz", "CHE", "CHD", 1), "CHD");
        saveAsShown(p, "Lieferanten");
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME LKZ"), "ABEL|\nZAHN|CHD\n");
}

// A request and an offer with what a buyer mistypes: a decimal comma in a quantity, a second comma
// in a price, a third decimal, an eight-digit date in a field of a two-digit year. Each key that
// does not fit is refused where it is typed, with the tone; the separators of a date typed where
// the date shows them are taken. What is shown is what is stored.
TEST_F(TypedInputTest, NumbersAndDatesKeepWhatWasTypedOrRefuseItAudibly) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(startRequestAfterSupplier(p));
        const std::string request = "Vorovozn [neu geändert]";
        EXPECT_EQ(refusing(p, request + "/Datum", "13.12.20", 2,
                           [&] { typeInto(p, "Vorovozn [neu]", "Datum", "13122026", "13.12.20", request); }),
                  "13.12.20");
        EXPECT_EQ(typeInto(p, request, "Termin", "15.01.27", "15.01.27"), "15.01.27");
        EXPECT_EQ(typeInto(p, request, "Matnr", "M-4711"), "M-4711");
        EXPECT_EQ(clickAndType(p, request + "/Menge_vgl", "12,5", "125", 1), "125");
        saveAsShown(p, "Vorovozn", true);
        closeWindow(p, "Vorovozn");

        ASSERT_NO_FATAL_FAILURE(startOffer(p));
        const std::string offer = kChangedOffer;
        EXPECT_EQ(clickAndType(p, offer + "/Preis", "1,2,3", "1,23", 1), "1,23");
        EXPECT_EQ(clickAndType(p, offer + "/Menge", "5000", "5.000", 0), "5.000");
        EXPECT_EQ(clickAndType(p, offer + "/Wkzkost", "12,345", "12,34", 1), "12,34");
        saveAsShown(p, "Angebote", true);
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR DATUM TERMIN MATNR MENGE_VGL"),
              "000001|20201213|20270115|M-4711|125\n");
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS MENGE WKZKOST"),
              "000001|ABEL|1.23|5000|12.34\n");
}

// A price copied from another program's text is pasted into the offer's price: written in another
// notation ("1234.56", as an English text has it), the entry would read it as 123.456,00 without a
// word; it is refused with the tone and the price stays as it was. Written as the entry writes
// numbers ("1.234,56"), it is taken, and stored as shown.
TEST_F(TypedInputTest, APriceCopiedInAnotherNotationIsRefusedAndOneInTheFieldsIsTaken) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(saveSupplierAndRequest(p));
        ASSERT_NO_FATAL_FAILURE(startOffer(p));
        const std::string offer = kChangedOffer;
        auto copy = [&](const std::string& text) {
            clickInto(p, offer + "/Bem");
            p.key({"shift+End", "Delete"});
            p.type(text);
            EXPECT_EQ(p.askUntil("text " + offer + "/Bem", text), text);
            p.key({"shift+Home", "ctrl+c"});
            EXPECT_EQ(p.askUntil("clipboard", text), text);
        };
        copy("1234.56");
        clickInto(p, offer + "/Preis");
        const std::string before = p.ask("text " + offer + "/Preis");
        EXPECT_EQ(refusing(p, offer + "/Preis", before, 1, [&] { p.key({"ctrl+v"}); }), before);
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.askUntil("text " + offer + "/Preis", "0,00"), "0,00");

        copy("1.234,56");
        clickInto(p, offer + "/Preis");
        p.key({"ctrl+v"});
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.askUntil("text " + offer + "/Preis", "1.234,56"), "1.234,56");
        saveAsShown(p, "Angebote");
    }
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS"), "000001|ABEL|1234.56\n");
}

// An offer whose amounts are typed after a click to the right of the "0,00" a number field shows:
// the caret there stood behind the decimals, where no digit is taken, and a price came out as a
// cent or not at all. A click anywhere leaves the field ready for an amount typed from its start,
// as a Tab into it does. The tool's cavities take the three digits their field holds, not more.
TEST_F(TypedInputTest, AClickRightOfANumberTakesTheAmountTypedAndNoMoreDigitsThanTheFieldHolds) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(saveSupplierAndRequest(p));
        ASSERT_NO_FATAL_FAILURE(startOffer(p));
        const std::string offer = kChangedOffer;
        ASSERT_TRUE(clickAtRightEnd(p, offer + "/Preis"));
        EXPECT_EQ(typeExpecting(p, offer + "/Preis", "12,345", "12,34", 1), "12,34");
        ASSERT_TRUE(clickAtRightEnd(p, offer + "/Wkzkost"));
        EXPECT_EQ(typeExpecting(p, offer + "/Wkzkost", "1500,50", "1.500,50", 0), "1.500,50");
        ASSERT_TRUE(clickAtRightEnd(p, offer + "/Wkzfach"));
        EXPECT_EQ(typeExpecting(p, offer + "/Wkzfach", "1234", "123", 1), "123");
        saveAsShown(p, "Angebote", true);
    }
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS WKZKOST WKZFACH"),
              "000001|ABEL|12.34|1500.5|123\n");
}

// A buyer corrects an amount just typed: Tab out of it, Shift+Tab back, the right amount typed. It
// replaces the one typed before, as it replaces one read from the record; the entry kept its cursor
// at the end of the amount typed and took the new digits in after it: 12 and 7,25 stored 127,25
// without a tone, 30000 and 40000 3.000.040.000, a tool cost of 800 and 5 8.005,00, and a
// comparison quantity of 2500 and 10000 2.500.010.000, which every comparison of the request used.
TEST_F(TypedInputTest, AnAmountTypedLeftAndTypedAgainReplacesTheFirst) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(startRequestAfterSupplier(p));
        const std::string request = "Vorovozn [neu geändert]";
        EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Datum", "121226", "12.12.26", request), "12.12.26");
        EXPECT_EQ(typeInto(p, request, "Termin", "080127", "08.01.27"), "08.01.27");
        EXPECT_EQ(typeInto(p, request, "Matnr", "M-4711"), "M-4711");
        EXPECT_EQ(typeLeaveAndRetype(p, request + "/Menge_vgl", "2500", "2.500", "10000", "10.000"), "10.000");
        saveAsShown(p, "Vorovozn", true);
        closeWindow(p, "Vorovozn");

        ASSERT_NO_FATAL_FAILURE(startOffer(p));
        const std::string offer = kChangedOffer;
        EXPECT_EQ(typeLeaveAndRetype(p, offer + "/Preis", "12", "12,00", "7,25", "7,25"), "7,25");
        EXPECT_EQ(typeLeaveAndRetype(p, offer + "/Menge", "30000", "30.000", "40000", "40.000"), "40.000");
        EXPECT_EQ(typeLeaveAndRetype(p, offer + "/Wkzkost", "800", "800,00", "5", "5,00"), "5,00");
        saveAsShown(p, "Angebote", true);
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR MENGE_VGL"), "000001|M-4711|10000\n");
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS MENGE WKZKOST MENGE_VGL"),
              "000001|ABEL|7.25|40000|5|10000\n");
}

// Alt+minus opens the system menu of the record window in front, as Alt+Space does, from the main
// keys and from the keypad, with or without an edit pending; Alt+Ins still makes a new record.
// Alt+minus came as Alt+Ins: every record window made a new record of it (and with an edit pending
// did nothing), and its system menu never opened by the keyboard.
TEST_F(TypedInputTest, AltMinusOpensTheWindowsSystemMenuAndAltInsStillMakesANewRecord) {
    if (auto missing = display_test::missingTools(display_test::Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    {
        display_test::Program p({VOROVOZ_PROBED}, {}, display_test::Desk::windowManager);
        openSuppliers(p);
        saveSupplier(p, "ABEL");
        auto systemMenu = [&](const std::string& keys, const std::string& title) {
            p.key({keys});
            EXPECT_EQ(p.askUntil("menus", "1 "), "1 ") << keys << " in " << title;
            EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
            p.key({"Escape"});
            EXPECT_EQ(p.askUntil("menus", "0"), "0") << keys << " in " << title;
            EXPECT_EQ(p.state()["active"], title) << keys;
        };
        systemMenu("alt+minus", "Lieferanten");
        systemMenu("alt+KP_Subtract", "Lieferanten");
        const std::string form = "Lieferanten [geändert]";
        EXPECT_EQ(typeInto(p, "Lieferanten", "Name1", "Abel Armaturen", {}, form), "Abel Armaturen");
        systemMenu("alt+minus", form);
        EXPECT_EQ(p.ask("text " + form + "/Name1"), "Abel Armaturen");
        saveAsShown(p, "Lieferanten");

        p.key({"alt+Insert"});
        ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
        saveSupplier(p, "BRAUN");
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1"), "ABEL|Abel Armaturen\nBRAUN|\n");
}

// Alt with "¢" or "¥" (on layouts that have them on a key of their own, or reached with AltGr) is
// no other key: it came as Alt+minus and Alt+period, whose numbers are the code page's codes of
// the two characters, and opened the record window's system menu. The name typed after it goes
// into the name, as it would without them.
TEST_F(TypedInputTest, AltWithCentOrYenIsNotTheMinusOrPeriodKey) {
    if (auto missing = display_test::missingTools(display_test::Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    {
        display_test::Program p({VOROVOZ_PROBED}, {}, display_test::Desk::windowManager);
        openSuppliers(p);
        const std::string form = "Lieferanten [neu geändert]";
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", "ABEL", {}, form), "ABEL");
        for (const char* keys : {"alt+cent", "alt+yen"}) {
            p.key({keys});
            p.type("X");
        }
        EXPECT_EQ(p.askUntil("text " + form + "/Liefname", "ABELXX"), "ABELXX");
        EXPECT_EQ(p.ask("menus"), "0");
        EXPECT_EQ(p.state()["active"], form);
        saveAsShown(p, "Lieferanten");
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "ABELXX\n");
}

// Texts another program put on the clipboard, and characters typed, that no code page of the
// tables has: "€" and "Ł". Each paste with one of them is refused whole where it is pasted, with
// the tone: the clipboard's text was converted first and stored with "?" for them. The key of each
// (AltGr+E; Ł by its key symbol) is refused with the tone, where it was dropped in silence. A text
// the code page holds is pasted; the record saved is what the form showed.
TEST_F(TypedInputTest, AForeignCharacterPastedOrTypedIsRefusedWithTheTone) {
    if (auto missing = display_test::missingTools(display_test::Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    {
        display_test::Program p({VOROVOZ_PROBED}, {}, display_test::Desk::windowManager);
        openSuppliers(p);
        const std::string form = "Lieferanten [neu geändert]";
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", "LODZ", {}, form), "LODZ");
        p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], form + "/Name1");
        for (const char* foreign : {"Preis 5 € netto", "Łódź Werk"}) {
            EXPECT_EQ(p.ask(std::string("setclipboard ") + foreign), "set");
            EXPECT_EQ(refusing(p, form + "/Name1", "", 1, [&] { p.key({"ctrl+v"}); }), "") << foreign;
        }
        EXPECT_EQ(p.ask("setclipboard Lodz Werk"), "set");
        EXPECT_EQ(refusing(p, form + "/Name1", "Lodz Werk", 0, [&] { p.key({"ctrl+v"}); }), "Lodz Werk");
        p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], form + "/Name2");
        EXPECT_EQ(refusing(p, form + "/Name2", "", 1, [&] { p.key({"ISO_Level3_Shift+e"}); }), "");
        EXPECT_EQ(refusing(p, form + "/Name2", "", 1, [&] { p.key({"Lstroke"}); }), "");
        EXPECT_EQ(typeExpecting(p, form + "/Name2", "Werk 2", "Werk 2", 0), "Werk 2");
        saveAsShown(p, "Lieferanten");
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1 NAME2"), "LODZ|Lodz Werk|Werk 2\n");
}

// A price corrected by a double click into the blanks left of it: the blanks were marked, and the
// amount typed over them went into the middle of the old one ("12,345" over "7,25" stored 127,34,
// without a tone). A double click there does what a click does: the amount typed replaces the old
// one, its third decimal refused with the tone.
TEST_F(TypedInputTest, ADoubleClickLeftOfAPriceTakesTheAmountTyped) {
    if (auto missing = display_test::missingTools(display_test::Desk::windowManager); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    {
        display_test::Program p({VOROVOZ_PROBED}, {}, display_test::Desk::windowManager);
        ASSERT_NO_FATAL_FAILURE(saveSupplierAndRequest(p));
        ASSERT_NO_FATAL_FAILURE(startOffer(p));
        const std::string offer = kChangedOffer;
        EXPECT_EQ(clickAndType(p, offer + "/Preis", "7,25", "7,25", 0), "7,25");
        p.keyMovingFocus({"Tab"});
        p.ask("forms");
        display_test::ScreenRect price = p.where(offer + "/Preis");
        ASSERT_TRUE(price.valid());
        ASSERT_TRUE(p.waitInput(offer + "/Preis"));
        p.doubleClickAt(price.x + 6, price.y + price.height / 2);
        EXPECT_EQ(typeExpecting(p, offer + "/Preis", "12,345", "12,34", 1), "12,34");
        saveAsShown(p, "Angebote", true);
    }
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS"), "000001|ABEL|12.34\n");
}

// A price corrected after a click that slipped: Preis 12, Tab; the button pressed on the blanks
// left of the price, the pointer moved off the field and the button released below it; 7,25
// typed. The amount typed replaces the old one: the focus the press gave the field left the cursor
// to the release, which went to the window below, and 127,25 was stored without a tone.
TEST_F(TypedInputTest, APriceTypedAfterAClickThatSlippedOffItReplacesTheOldOne) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(saveSupplierAndRequest(p));
        ASSERT_NO_FATAL_FAILURE(startOffer(p));
        const std::string offer = kChangedOffer;
        const std::string price = offer + "/Preis";
        auto slippedPress = [&](int dx) {
            p.ask("forms");
            display_test::ScreenRect r = p.where(price);
            ASSERT_TRUE(r.valid());
            ASSERT_TRUE(p.waitInput(price));
            p.moveTo(r.x + dx, r.y + r.height / 2);
            p.mouseDown();
            p.moveTo(r.x + dx, r.y + r.height + 40);
            p.mouseUp();
            EXPECT_EQ(p.waitUntil([&](const display_test::State& s) { return s["focus"] == price; })["focus"],
                      price);
        };
        EXPECT_EQ(clickAndType(p, price, "12", "12,00", 0), "12,00");
        p.keyMovingFocus({"Tab"});
        ASSERT_NO_FATAL_FAILURE(slippedPress(6));
        EXPECT_EQ(typeExpecting(p, price, "7,25", "7,25", 0), "7,25");
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.askUntil("text " + price, "7,25"), "7,25");
        saveAsShown(p, "Angebote");
    }
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS"), "000001|ABEL|7.25\n");
}

// A supplier table another tool made in code page 437, which has "Ä" but no "ø" and no "§": the
// buyer typing a name with them into the supplier form sees each of the two refused where it is
// typed, with the tone, and the record saved is what the form showed, read back in the table's own
// code page without a substitute for either.
TEST_F(TypedInputTest, ACharacterTheTablesCodePageLacksIsRefusedWhereItIsTyped) {
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    {
        std::fstream file(dir + "/data/LIEF.DBF", std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(29);
        file.put('\x01');
    }
    {
        display_test::Program p({VOROVOZ_PROBED});
        // Another program's write of the table beside no station: its indexes are compared with it,
        // and those of the empty table still fit it: no box.
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.state()["modal"], "");
        openSuppliers(p);
        const std::string form = "Lieferanten [neu geändert]";
        EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", "BÄR", {}, form), "BÄR");
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.state()["focus"], form + "/Name1");
        EXPECT_EQ(typeExpecting(p, form + "/Name1", "ø-Rohr § 3", "-Rohr  3", 2), "-Rohr  3");
        saveAsShown(p, "Lieferanten");
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1", "cp437"), "BÄR|-Rohr  3\n");
}

// An offer table another tool made with two digits for the tool's cavities where the program makes
// three: the form takes the three digits of its own width, the engine refuses the field write, and
// the save fails as one. A box at the display names the field and says that nothing was saved; the
// form stays as edited, and the table holds no offer.
TEST_F(TypedInputTest, ASaveWhoseFieldWriteIsRefusedFailsAsOneAndNamesTheField) {
    static const char kScript[] = R"PERL(
use strict; use XBase;
XBase->create(name => $ARGV[0],
    field_names => [qw(ANFRNR MATNR BEN MENGE_VGL LIEFNAME DATUM PREIS MENGE WKZKOST WKZFACH BEDZAHL
                       BEDLIEF TERMIN BEM)],
    field_types => [qw(C C C N C D N N N N C C D C)],
    field_lengths => [6, 10, 40, 10, 10, 8, 9, 10, 10, 2, 10, 10, 8, 40],
    field_decimals => [0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0]) or die XBase->errstr;
)PERL";
    host::ProgramResult made = host::runProgram({"perl", "-e", kScript, dir + "/data/ANGEBOT"});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    std::filesystem::rename(dir + "/data/ANGEBOT.dbf", dir + "/data/ANGEBOT.DBF");
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(saveSupplierAndRequest(p));
        ASSERT_NO_FATAL_FAILURE(startOffer(p));
        const std::string offer = kChangedOffer;
        ASSERT_TRUE(clickAtRightEnd(p, offer + "/Wkzfach"));
        EXPECT_EQ(typeExpecting(p, offer + "/Wkzfach", "123", "123", 0), "123");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});

        ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
        const std::string text = p.ask("boxtext");
        EXPECT_NE(text.find("Das Feld WKZFACH kann den Wert nicht aufnehmen"), std::string::npos) << text;
        EXPECT_NE(text.find("Es wurde nichts gespeichert."), std::string::npos) << text;
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"Return"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        EXPECT_EQ(waitActive(p, offer)["active"], offer);
        EXPECT_EQ(p.askUntil("text " + offer + "/Wkzfach", "123"), "123");
        EXPECT_EQ(p.askUntil("text " + offer + "/Liefname", "ABEL"), "ABEL");
        EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME WKZFACH"), "");
    }
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME WKZFACH"), "");
}

// A new record starts without an error: the focus passing through an empty required field while
// the window is made, or a new record is read, is no user leaving it, so neither the message nor
// its tone comes before a key. The tones that do sound are those of the message that a new record
// is made: one for a window opened on an empty table (its index files taking the first record tell
// it of no move), one at a new record. A Tab out of the empty field is the user leaving it, and
// brings the message with its tone.
TEST_F(TypedInputTest, ANewRecordStartsWithoutTheRequiredValueMessage) {
    const std::string required = "Wert darf nicht leer sein!";
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    const int atStart = tones(p);
    fileMenu(p, "u");
    ASSERT_EQ(waitActive(p, "User [neu]")["active"], "User [neu]");
    p.ask("forms");
    p.waitUntil([](const display_test::State& s) { return s["focus"] == "User [neu]/Name"; });
    EXPECT_EQ(p.ask("idle"), "idle");
    EXPECT_NE(p.ask("message"), required);
    EXPECT_EQ(tones(p), atStart + 1);
    closeWindow(p, "User [neu]");

    openSuppliers(p);
    saveSupplier(p, "ABEL");
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("clearstatus");
    const int beforeNew = tones(p);
    p.key({"alt+Insert"});
    ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
    p.ask("forms");
    p.waitUntil([](const display_test::State& s) { return s["focus"] == "Lieferanten [neu]/Liefname"; });
    EXPECT_EQ(p.ask("idle"), "idle");
    EXPECT_NE(p.ask("message"), required);
    EXPECT_EQ(tones(p), beforeNew + 1);

    p.keyMovingFocus({"Tab"});
    EXPECT_EQ(p.askUntil("message", required), required);
    EXPECT_EQ(p.askUntil("tones", std::to_string(beforeNew + 2)), std::to_string(beforeNew + 2));
}

// A new user's salutation chosen with Down as the first edit of the record, and one left as the
// box shows it while the name is the first edit: the box shows the salutation, never the mark the
// window gives it at the first edit, and the salutation shown is the one saved.
TEST_F(TypedInputTest, TheSalutationOfANewUserShowsAsChosenAndIsSavedSo) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "u");
        ASSERT_EQ(waitActive(p, "User [neu]")["active"], "User [neu]");
        const std::string form = "User [neu geändert]";
        p.ask("forms");
        p.waitUntil([](const display_test::State& s) { return s["focus"] == "User [neu]/Name"; });
        p.keyMovingFocus({"Tab"});
        ASSERT_EQ(p.state()["focus"], "User [neu]/cbAnrede");
        p.key({"Down"});
        EXPECT_EQ(waitActive(p, form)["active"], form);
        EXPECT_EQ(p.askUntil("text " + form + "/cbAnrede", "Frau"), "Frau");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        EXPECT_EQ(typeInto(p, form, "Name", "WEBER"), "WEBER");
        saveAsShown(p, "User");

        p.key({"alt+Insert"});
        ASSERT_EQ(waitActive(p, "User [neu]")["active"], "User [neu]");
        EXPECT_EQ(typeInto(p, "User [neu]", "Name", "ZANDER", {}, form), "ZANDER");
        EXPECT_EQ(p.askUntil("text " + form + "/cbAnrede", "Herr"), "Herr");
        saveAsShown(p, "User");
    }
    EXPECT_EQ(readTable("USER.DBF", "NAME ANREDE"), "WEBER|Frau\nZANDER|Herr\n");
}

}  // namespace

// Dates copied from other texts are pasted into the request's date, by Ctrl+V and by Shift+Insert:
// one written as the entry writes dates, the year with four digits or the day and month with one
// included, is taken in the entry's form. One in another notation, no date at all, or a year the
// entry's two digits would read as another is refused with the tone and the date stays as it was:
// put into the entry as it stood, it showed "2026-12-" or "14/12/26", or a year cut to "20", and
// was stored as another date or none.
TEST_F(TypedInputTest, ADatePastedAsTheEntryWritesDatesIsTakenAndAnotherIsRefused) {
    struct Case {
        const char* copied;
        const char* key;
        const char* shown;  // empty: refused, the date as it was
    };
    const Case cases[] = {
        {"14.12.2026", "ctrl+v", "14.12.26"},
        {"2026-12-14", "ctrl+v", ""},
        {" 1.2.27 ", "shift+Insert", "01.02.27"},
        {"12/14/26", "shift+Insert", ""},
        {"31.02.26", "ctrl+v", ""},
        {"14.12.1926", "ctrl+v", ""},
        {"Termin", "ctrl+v", ""},
        {"150127", "shift+Insert", "15.01.27"},
        {"14.12.26.99", "ctrl+v", ""},
    };
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(startRequestAfterSupplier(p));
        const std::string request = "Vorovozn [neu geändert]";
        EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Matnr", "M-4711", {}, request), "M-4711");
        for (const Case& c : cases) {
            clickInto(p, request + "/Ben");
            p.key({"shift+End", "Delete"});
            p.type(c.copied);
            std::string typed = c.copied;  // the entry shows it without the blanks around it
            typed.erase(0, typed.find_first_not_of(' '));
            typed.erase(typed.find_last_not_of(' ') + 1);
            EXPECT_EQ(p.askUntil("text " + request + "/Ben", typed), typed);
            p.key({"shift+Home", "ctrl+c"});
            EXPECT_EQ(p.askUntil("clipboard", c.copied), c.copied);
            clickInto(p, request + "/Datum");
            const std::string before = p.ask("text " + request + "/Datum");
            const bool taken = *c.shown != '\0';
            EXPECT_EQ(refusing(p, request + "/Datum", taken ? c.shown : before, taken ? 0 : 1,
                               [&] { p.key({c.key}); }),
                      taken ? c.shown : before)
                << c.copied;
        }
        EXPECT_EQ(typeInto(p, request, "Termin", "08.01.27"), "08.01.27");
        EXPECT_EQ(typeInto(p, request, "Menge_vgl", "1000", "1.000"), "1.000");
        saveAsShown(p, "Vorovozn", true);
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR DATUM TERMIN MATNR"), "000001|20270115|20270108|M-4711\n");
}

// An address copied over two lines of the request's remark is pasted into the material's name, one
// line: each line break becomes one blank between the words. Dropped, it ran the house number
// into the postal code ("Hauptstr. 512345 Berlin"), and that was stored.
TEST_F(TypedInputTest, ALineBreakPastedIntoAOneLineEntryBecomesABlank) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_NO_FATAL_FAILURE(startRequestAfterSupplier(p));
        const std::string request = "Vorovozn [neu geändert]";
        EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Matnr", "M-4711", {}, request), "M-4711");
        clickInto(p, request + "/mleBem");
        p.type("Hauptstr. 5");
        p.key({"Return"});
        p.type("12345 Berlin");
        p.key({"shift+Up", "shift+Home", "ctrl+c"});
        EXPECT_EQ(p.askUntil("clipboard", "Hauptstr. 5|12345 Berlin"), "Hauptstr. 5|12345 Berlin");
        clickInto(p, request + "/Ben");
        p.key({"ctrl+v"});
        EXPECT_EQ(p.askUntil("text " + request + "/Ben", "Hauptstr. 5 12345 Berlin"),
                  "Hauptstr. 5 12345 Berlin");
        EXPECT_EQ(typeInto(p, request, "Datum", "121226", "12.12.26"), "12.12.26");
        EXPECT_EQ(typeInto(p, request, "Termin", "08.01.27"), "08.01.27");
        EXPECT_EQ(typeInto(p, request, "Menge_vgl", "1000", "1.000"), "1.000");
        saveAsShown(p, "Vorovozn", true);
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR BEN"), "000001|M-4711|Hauptstr. 5 12345 Berlin\n");
}
