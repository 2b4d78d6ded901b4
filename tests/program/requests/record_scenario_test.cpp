// The request and offer windows driven only through the input layer (clicks on buttons, the tool
// bar and the context menu, typed keys) from one change state to the next: after every step the
// title, the commands of the menu and the tool bar, the save and cancel buttons, tool-bar item 1015
// and whether the hot keys work are those of the state, and the tables hold what was saved.

#include "platform/core/cp850.h"
#include "platform/events/key_codes.h"
#include "platform/gui/clipboard.h"
#include "platform/print/printer.h"
#include "program/requests/offer_window.h"
#include "program/requests/request_window.h"
#include "tests/platform/print/print_test_support.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using vorovoz::ANGEBOT;
using vorovoz::VOROVOZ;
using namespace requests_test;

constexpr int kAltIns = 327725, kAltDel = 327726, kAltLeft = 327717, kAltRight = 327719;
// The thirteen hot keys: Alt+Home, PgUp, PgDn, End, Up, Down, Left, Right, Ins, Del; F2, F3, F4.
constexpr int kHotKeys[] = {327716, 327713, 327714, 327715, 327718, 327720, 327717,
                            327719, 327725, 327726, 65649,  65650,  65651};

// What a record window shows in a change state.
struct StateLook {
    int state;
    const char* suffix;
    bool moveAndOutput;  // group 1: 1001-1004, 1030-1034
    bool newAndDelete;   // group 2: 1005-1007
    bool undo;           // group 3: 1008
    bool stateItem;      // tool-bar item 1015
    int stateBitmap;
    const char* stateTip;
    bool save;
    const char* cancel;
    int cancelBitmap;
    bool hotKeys;
};

const StateLook kLooks[] = {
    {0, "", true, true, false, true, 2017, "Aktuellen Datensatz löschen [Alt+Entf]", false, "A&bbrechen",
     2035, true},
    {2, " [geändert]", false, false, true, true, 2036, "Alle Änderungen zurücknehmen", true, "&Rückgängig",
     2036, false},
    {3, " [neu]", false, false, true, true, 2036, "Anfügemodus abbrechen", false, "&Rückgängig", 2036, false},
    {4, " [neu geändert]", false, false, true, true, 2036, "Alle Änderungen zurücknehmen", true,
     "&Rückgängig", 2036, false},
    {5, " [readonly]", true, false, false, false, 2017, "Aktuellen Datensatz löschen [Alt+Entf]", false,
     "A&bbrechen", 2035, false},
};

class RecordScenarioTest : public RecordWindowTest {
protected:
    static std::shared_ptr<host::Window> toolButton(vorovoz::RecordWindow& w, int id) {
        auto bar = std::dynamic_pointer_cast<vkToolBar>(w.Toolbar());
        for (const host::Value& row : *bar->aTbButton)
            if ((*row.array())[0] == host::Value(id))
                return (*row.array())[1].objectAs<host::Window>();
        return nullptr;
    }
    // A click on the tool-bar button of that command.
    static void tool(vorovoz::RecordWindow& w, int id) {
        auto b = toolButton(w, id);
        ASSERT_TRUE(b) << id;
        host::input::click(b, {5, 5});
        host::test::settle();
    }
    // The context menu opened by a right click on a free place of the form, and its item chosen
    // by its hot-key letter.
    static void context(vorovoz::RecordWindow& w, char letter) {
        host::input::click(std::dynamic_pointer_cast<host::Window>(w.ClientArea()), {700, 4},
                           host::input::Button::right);
        host::test::settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<vkMenu>(w.Menu())->GetMenuBar()->isOpen());
        key(letter);
    }
    static void click(const std::shared_ptr<host::Window>& control) {
        host::input::click(control, {4, 4});
        host::test::settle();
    }
    // A click into the entry, then the keys.
    static void typeInto(const std::shared_ptr<host::Window>& entry, const std::string& text) {
        click(entry);
        for (char c : text)
            host::input::key(static_cast<unsigned char>(c));
        host::test::settle();
    }
    static std::string shown(const std::shared_ptr<vkSLE>& entry) {
        return host::text::trimRight(entry->text());
    }

    // Everything the window shows for its change state, and whether Alt+Right (next order) and
    // Alt+Left (back) work, judged by the sort caption in the status bar.
    void expectLook(vorovoz::RecordWindow& w, int state, const std::string& base) {
        SCOPED_TRACE("state " + std::to_string(state));
        const StateLook* look = nullptr;
        for (const StateLook& l : kLooks)
            if (l.state == state)
                look = &l;
        ASSERT_TRUE(look);
        ASSERT_EQ(w.GetChangeState(), state);
        EXPECT_EQ(w.title(), base + host::cp850::fromUtf8(look->suffix));
        auto on = [](bool b) { return std::string(b ? "+" : "-"); };
        std::string expected, actual = commands(w, {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                                    1015, 1020, 1021, 1022, 1030, 1031, 1032, 1033, 1034});
        for (int id : {1001, 1002, 1003, 1004})
            expected +=
                std::to_string(id) + ":m" + on(look->moveAndOutput) + "t" + on(look->moveAndOutput) + " ";
        for (int id : {1005, 1006})
            expected +=
                std::to_string(id) + ":m" + on(look->newAndDelete) + "t" + on(look->newAndDelete) + " ";
        expected += "1007:m" + on(look->newAndDelete) + " 1008:m" + on(look->undo) + " 1009:m+t+ 1015:t" +
                    on(look->stateItem) + " 1020:t+ 1021:t+ 1022:t+";
        for (int id : {1030, 1031, 1032, 1033, 1034})
            expected += " " + std::to_string(id) + ":t" + on(look->moveAndOutput);
        EXPECT_EQ(actual, expected);
        auto bar = std::dynamic_pointer_cast<vkToolBar>(w.Toolbar());
        if (look->stateItem) {
            EXPECT_EQ(bar->GetBitmap(1015), look->stateBitmap);
            EXPECT_EQ(bar->GetToolTip(1015), host::cp850::fromUtf8(look->stateTip));
        }
        EXPECT_EQ(w.button("PBSave")->isEnabled(), look->save);
        EXPECT_TRUE(w.button("PBCancel")->isEnabled());
        EXPECT_EQ(w.button("PBCancel")->GetCaption(), host::cp850::fromUtf8(look->cancel));
        EXPECT_EQ(w.button("PBCancel")->GetBitmap(), look->cancelBitmap);

        std::string order = sortCaption->ItemCaption();
        key(kAltRight);
        std::string next = sortCaption->ItemCaption();
        key(kAltLeft);
        EXPECT_EQ(next != order, look->hotKeys) << order << " / " << next;
        EXPECT_EQ(sortCaption->ItemCaption(), order);
        EXPECT_EQ(w.GetChangeState(), state);
    }
};

TEST_F(RecordScenarioTest, ARequestIsEditedSavedEnteredDuplicatedDeletedAndUndoneThroughTheInput) {
    addRecord("USER.DBF", {{"NAME", "Huber"}});
    addRecord("LIEFGRP1.DBF", {{"CODE", "G1"}, {"BEN1", "Federn"}});
    for (const char* number : {"000001", "000002"})
        addRecord("VOROVOZ.DBF", {{"ANFRNR", number},
                                  {"MATNR", std::string("M-") + number},
                                  {"NAME", "Huber"},
                                  {"CODE", "G1"},
                                  {"MENGE_VGL", 100},
                                  {"DATUM", host::makeDate(2024, 2, 1)},
                                  {"TERMIN", host::makeDate(2024, 3, 1)}});
    {
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
        ASSERT_TRUE(host::db::area().lockRecord());
        host::db::area().fieldPut("ANFRNR", 2);
        host::db::area().commit();
        host::db::close();
        host::db::select(1);
    }
    auto w = openWindow<VOROVOZ>("VOROVOZDLG");
    const std::string base = "Vorovozn";
    expectLook(*w, 0, base);
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000001");

    // Edited, then undone with the cancel button.
    typeInto(w->sle("Projekt"), "X");
    expectLook(*w, 2, base);
    click(w->button("PBCancel"));
    expectLook(*w, 0, base);
    EXPECT_EQ(shown(w->sle("Projekt")), "");

    // Edited and saved.
    typeInto(w->sle("Projekt"), "P1");
    expectLook(*w, 2, base);
    click(w->button("PBSave"));
    expectLook(*w, 0, base);
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "PROJEKT"}),
              (std::vector<std::string>{"ANFRNR=000001 PROJEKT=P1", "ANFRNR=000002 PROJEKT="}));

    // A new request from the context menu: today's date and the clerk placeholder.
    context(*w, 'n');
    expectLook(*w, 3, base);
    EXPECT_EQ(shown(w->sle("Datum")), "01.03.24");
    EXPECT_EQ(w->combo("cbName")->entry()->text(), vorovoz::clerkPlaceholder());
    typeInto(w->sle("Matnr"), "NEU");
    expectLook(*w, 4, base);
    // Undone by tool-bar item 1015: the new record stays, empty and without defaults.
    tool(*w, 1015);
    expectLook(*w, 3, base);
    EXPECT_EQ(shown(w->sle("Matnr")), "");
    typeInto(w->sle("Datum"), "020324");
    expectLook(*w, 4, base);
    typeInto(w->sle("Matnr"), "NEU");
    typeInto(w->sle("Menge_vgl"), "250");
    typeInto(w->sle("Termin"), "300324");
    click(w->button("PBSave"));
    expectLook(*w, 0, base);
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000003");
    EXPECT_EQ(counter(), 3);

    // Duplicated from the tool bar, then the new record given up with item 1015: back on the record.
    tool(*w, 1006);
    expectLook(*w, 3, base);
    EXPECT_EQ(shown(w->sle("Matnr")), "NEU");
    EXPECT_EQ(shown(w->sle("Anfrnr")), "");
    tool(*w, 1015);
    expectLook(*w, 0, base);
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000003");

    // Duplicated from the context menu and saved under a number of its own.
    context(*w, 'd');
    expectLook(*w, 3, base);
    typeInto(w->sle("Serie"), "S2");
    expectLook(*w, 4, base);
    typeInto(w->sle("Code"), "G1");
    click(w->button("PBSave"));
    expectLook(*w, 0, base);
    EXPECT_EQ(w->label("LiefGrpBen")->caption().text().substr(0, 6), "Federn");
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "MATNR", "SERIE", "MENGE_VGL"}),
              (std::vector<std::string>{"ANFRNR=000001 MATNR=M-000001 SERIE= MENGE_VGL=100",
                                        "ANFRNR=000002 MATNR=M-000002 SERIE= MENGE_VGL=100",
                                        "ANFRNR=000003 MATNR=NEU SERIE= MENGE_VGL=250",
                                        "ANFRNR=000004 MATNR=NEU SERIE=S2 MENGE_VGL=250"}));

    // Deleted only after the question is answered yes: Alt+Del answered no, then the menu item.
    boxes.clear();
    answers = {2};
    key(kAltDel);
    ASSERT_EQ(boxes.size(), 1u);
    expectLook(*w, 0, base);
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR"}).size(), 4u);
    answers = {1};
    context(*w, 'l');
    EXPECT_EQ(boxes.size(), 2u);
    expectLook(*w, 0, base);
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR"}),
              (std::vector<std::string>{"ANFRNR=000001", "ANFRNR=000002", "ANFRNR=000003"}));
    EXPECT_NE(shown(w->sle("Anfrnr")), "000004");
    // The window stands on the request before it, and shows that one's (empty) group.
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000003");
    EXPECT_EQ(w->label("LiefGrpBen")->caption().text(), "");
    EXPECT_EQ(counter(), 4);
}

TEST_F(RecordScenarioTest, AnOfferIsPrefilledFromItsRequestSavedDuplicatedDeletedAndUndoneThroughTheInput) {
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"}, {"MATNR", "M-1"}, {"BEN", "Welle"}, {"MENGE_VGL", 200}});
    addRecord("LIEF.DBF", {{"LIEFNAME", "ACME"}});
    addRecord(
        "ANGEBOT.DBF",
        {{"MATNR", "ALT"}, {"LIEFNAME", "ACME"}, {"DATUM", host::makeDate(2024, 2, 2)}, {"MENGE_VGL", 10}});
    auto w = openWindow<ANGEBOT>("ANGEBOTDLG");
    const std::string base = "Angebote";
    expectLook(*w, 0, base);

    key(kAltIns);
    expectLook(*w, 3, base);
    EXPECT_EQ(shown(w->sle("Bedzahl")), "unsere");
    // The request number typed and left with Tab: the request's material and comparison quantity
    // come into the offer, and material and designation are locked.
    typeInto(w->sle("Anfrnr"), "000001");
    expectLook(*w, 4, base);
    key(host::key::kTab);
    EXPECT_EQ(shown(w->sle("Matnr")), "M-1");
    EXPECT_EQ(shown(w->sle("Ben")), "Welle");
    EXPECT_EQ(w->sle("Menge_vgl")->GetValue().number(), 200);
    EXPECT_FALSE(w->sle("Matnr")->editable());
    typeInto(w->sle("Liefname"), "ACME");
    typeInto(w->sle("Preis"), "2,50");
    typeInto(w->sle("Wkzkost"), "100,00");
    key(host::key::kTab);
    // 2,50 per 100 pieces for 200 pieces, plus 100,00 tool cost, as typed.
    EXPECT_EQ(host::text::trimLeft(w->label("sKost1")->caption().text()), "5");
    EXPECT_EQ(host::text::trimLeft(w->label("sKost2")->caption().text()), "105");
    click(w->button("PBSave"));
    expectLook(*w, 0, base);
    EXPECT_EQ(host::text::trimLeft(w->label("sKost2")->caption().text()), "105");
    EXPECT_EQ(
        records("ANGEBOT.DBF", {"ANFRNR", "MATNR", "BEN", "MENGE_VGL", "PREIS", "WKZKOST", "BEDLIEF"})[1],
        "ANFRNR=000001 MATNR=M-1 BEN=Welle MENGE_VGL=200 PREIS=2 WKZKOST=100 BEDLIEF=unsere");

    // Edited and undone from the context menu.
    typeInto(w->sle("Bem"), "weg");
    expectLook(*w, 2, base);
    context(*w, 'r');
    expectLook(*w, 0, base);
    EXPECT_EQ(shown(w->sle("Bem")), "");

    // Duplicated from the context menu, saved, then deleted by tool-bar item 1015 after yes.
    context(*w, 'd');
    expectLook(*w, 3, base);
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000001");
    EXPECT_FALSE(w->sle("Matnr")->editable());
    typeInto(w->sle("Bem"), "Kopie");
    expectLook(*w, 4, base);
    click(w->button("PBSave"));
    expectLook(*w, 0, base);
    EXPECT_EQ(records("ANGEBOT.DBF", {"MATNR", "BEM"}),
              (std::vector<std::string>{"MATNR=ALT BEM=", "MATNR=M-1 BEM=", "MATNR=M-1 BEM=Kopie"}));
    boxes.clear();
    answers = {1};
    tool(*w, 1015);
    EXPECT_EQ(boxes.size(), 1u);
    expectLook(*w, 0, base);
    EXPECT_EQ(records("ANGEBOT.DBF", {"MATNR", "BEM"}),
              (std::vector<std::string>{"MATNR=ALT BEM=", "MATNR=M-1 BEM="}));
}

// While a record is edited or entered, and in a read-only window, none of the thirteen keys moves,
// sorts, searches, appends, deletes, copies, prints or lists.
TEST_F(RecordScenarioTest, NoHotKeyActsWhileARecordIsEditedOrEnteredOrTheWindowIsReadOnly) {
    for (const char* number : {"000001", "000002", "000003"})
        addRecord("VOROVOZ.DBF", {{"ANFRNR", number}, {"MATNR", std::string("M-") + number}});
    host::testing::FakePrintSystem printers;
    std::string pdf = dir + "/satz.pdf";
    host::setDefaultPdfFile(pdf);
    std::vector<std::string> dialogs;
    host::test::setIdleHook([&] {
        for (const auto& parent :
             {host::AppDesktop(), std::static_pointer_cast<host::Window>(app->drawingArea())})
            for (const auto& child : parent->childList())
                if (auto d = std::dynamic_pointer_cast<vkDialog>(child);
                    d && d->status() == 1 && d->isShowing() && d->getModalState() != 0) {
                    dialogs.push_back(d->className());
                    d->EndDialog();
                }
    });
    struct Case {
        const char* name;
        host::Value mode;
        std::function<void(VOROVOZ&)> toState;
        int state;
    } cases[] = {
        {"edited", {}, [](VOROVOZ& w) { typeInto(w.sle("Projekt"), "X"); }, 2},
        {"new", {}, [](VOROVOZ&) { key(kAltIns); }, 3},
        {"new edited", {}, [](VOROVOZ& w) { key(kAltIns), typeInto(w.sle("Projekt"), "X"); }, 4},
        {"read-only", 0, [](VOROVOZ&) {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorovoz::runAction("VOROVOZDLG", {c.mode});
        host::test::settle();
        auto w = frontWindow<VOROVOZ>();
        ASSERT_TRUE(w);
        key(327714);  // Alt+PgDn: the middle request, where a move either way would show
        c.toState(*w);
        ASSERT_EQ(w->GetChangeState(), c.state);
        host::ScopedMemoryClipboard clipboard;
        std::filesystem::remove(pdf);
        boxes.clear();
        dialogs.clear();
        double recno = host::db::area(w->dbSelect()).recno();
        std::string order = sortCaption->ItemCaption(), shownNumber = shown(w->sle("Anfrnr"));
        for (int code : kHotKeys) {
            SCOPED_TRACE(code);
            host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(w->GetFirstEditCtrl()));
            key(code);
            EXPECT_EQ(w->GetChangeState(), c.state);
            EXPECT_EQ(host::db::area(w->dbSelect()).recno(), recno);
            EXPECT_EQ(shown(w->sle("Anfrnr")), shownNumber);
            EXPECT_EQ(sortCaption->ItemCaption(), order);
        }
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(dialogs, std::vector<std::string>{});
        EXPECT_FALSE((*clipboard).text().has_value());
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR"}).size(), 3u);
        if (c.state != 5)
            w->UndoAll();
        w->EndDialog();
        host::test::settle();
    }
    host::test::setIdleHook({});
    host::setDefaultPdfFile({});
}

// A read-only window: its look, and moving still works.
TEST_F(RecordScenarioTest, AReadOnlyWindowShowsItsStateAndStillMoves) {
    for (const char* number : {"000001", "000002"})
        addRecord("VOROVOZ.DBF", {{"ANFRNR", number}});
    vorovoz::runAction("VOROVOZDLG", {0});
    host::test::settle();
    auto w = frontWindow<VOROVOZ>();
    ASSERT_TRUE(w);
    expectLook(*w, 5, "Vorovozn");
    tool(*w, 1003);
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000002");
    expectLook(*w, 5, "Vorovozn");
    click(w->button("PBCancel"));
    EXPECT_EQ(w->status(), 0);
}

}  // namespace
