// What a buyer types arrives as typed, in the real program on a real X server, every key and click
// through xdotool: a click past a field's text continues the text, a key that no longer fits a
// field or that its picture cannot take is refused with the tone (the probe counts the tones the
// program sounds), and numbers and dates keep what was typed. What X shows is compared with the
// window model's render, and the tables are read back after the save by Perl's XBase.

#include <gtest/gtest.h>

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
    static int tones(display_test::Program& p) { return std::stoi("0" + p.ask("tones")); }
    // Types and waits until the control shows the text expected and the program has sounded the
    // tones expected for the keys (besides them it sounds one with its record-position messages,
    // on opening a window and after a save); answers the text.
    static std::string typeExpecting(display_test::Program& p, const std::string& control,
                                     const std::string& keys, const std::string& shown, int refused) {
        const int before = tones(p);
        p.type(keys);
        std::string text = p.askUntil("text " + control, shown);
        const std::string expected = std::to_string(before + refused);
        EXPECT_EQ(p.askUntil("tones", expected), expected) << keys << " into " << control;
        return text;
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
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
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
        const std::string oneMore = std::to_string(tones(p) + 1);
        p.key({"ctrl+v"});
        EXPECT_EQ(p.askUntil("text " + form + "/Liefname", "Braun Arma"), "Braun Arma");
        EXPECT_EQ(p.askUntil("tones", oneMore), oneMore);
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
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
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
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
        openSuppliers(p);
        saveSupplier(p, "ABEL");
        closeWindow(p, "Lieferanten");

        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
        const std::string request = "Vorovozn [neu geändert]";
        const std::string twoMore = std::to_string(tones(p) + 2);
        EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Datum", "13122026", "13.12.20", request), "13.12.20");
        EXPECT_EQ(p.askUntil("tones", twoMore), twoMore);
        EXPECT_EQ(typeInto(p, request, "Termin", "15.01.27", "15.01.27"), "15.01.27");
        EXPECT_EQ(typeInto(p, request, "Matnr", "M-4711"), "M-4711");
        ASSERT_TRUE(p.click(request + "/Menge_vgl", 4, 4));
        EXPECT_EQ(typeExpecting(p, request + "/Menge_vgl", "12,5", "125", 1), "125");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
        closeWindow(p, "Vorovozn");

        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        const std::string offer = "Angebote [neu geändert]";
        typeInto(p, "Angebote [neu]", "Anfrnr", "000001", {}, offer);
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.askUntil("text " + offer + "/Matnr", "M-4711"), "M-4711");
        EXPECT_EQ(typeInto(p, offer, "Liefname", "ABEL"), "ABEL");
        typeInto(p, offer, "Datum", "141226", "14.12.26");
        ASSERT_TRUE(p.click(offer + "/Preis", 4, 4));
        EXPECT_EQ(typeExpecting(p, offer + "/Preis", "1,2,3", "1,23", 1), "1,23");
        ASSERT_TRUE(p.click(offer + "/Menge", 4, 4));
        EXPECT_EQ(typeExpecting(p, offer + "/Menge", "5000", "5.000", 0), "5.000");
        ASSERT_TRUE(p.click(offer + "/Wkzkost", 4, 4));
        EXPECT_EQ(typeExpecting(p, offer + "/Wkzkost", "12,345", "12,34", 1), "12,34");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR DATUM TERMIN MATNR MENGE_VGL"),
              "000001|20201213|20270115|M-4711|125\n");
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR LIEFNAME PREIS MENGE WKZKOST"),
              "000001|ABEL|1.23|5000|12.34\n");
}

}  // namespace
