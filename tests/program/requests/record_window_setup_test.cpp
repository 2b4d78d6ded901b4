// What the request and offer windows set up for themselves: the context menu, the tool bar and the
// command groups; the opener's place and modes; the fields' marks, fonts and pictures, the buttons'
// bitmaps and tooltips; the settings switches; the clerk list; the sort caption of the window that
// gets the focus.

#include "library/bars/vkContextMenu.h"
#include "platform/core/cp850.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "program/requests/offer_window.h"
#include "program/requests/request_window.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using vorovoz::ANGEBOT;
using vorovoz::VOROVOZ;
using namespace requests_test;

class RecordWindowSetupTest : public RecordWindowTest {
protected:
    // The context menu as "id caption|status text", separators as "-2".
    static std::vector<std::string> menuRows(vorovoz::RecordWindow& w) {
        auto menu = std::dynamic_pointer_cast<vkMenu>(w.Menu());
        std::vector<std::string> out;
        for (const host::Value& row : *menu->GetMenuItems()) {
            const host::Array& r = *row.array();
            int id = int(r[0].number());
            if (r[3].number() == 0)
                continue;  // the pop-up's own prompt
            if (id <= 0) {
                out.push_back("-2");
                continue;
            }
            std::string caption = (*menu->getItem(id).array())[0].text();
            out.push_back(std::to_string(id) + " " + host::cp850::toUtf8(caption) + "|" +
                          host::cp850::toUtf8(r.size() > 5 ? r[5].text() : ""));
        }
        return out;
    }
    // The tool bar as "id bitmap tooltip", separators as "-2"; the tooltip as shown (an item without
    // its own shows its menu item's status text).
    static std::vector<std::string> toolRows(vorovoz::RecordWindow& w) {
        auto bar = std::dynamic_pointer_cast<vkToolBar>(w.Toolbar());
        std::vector<std::string> out;
        for (const host::Value& row : *bar->aTbButton) {
            int id = int((*row.array())[0].number());
            if (id == -2) {
                out.push_back("-2");
                continue;
            }
            auto button = (*row.array())[1].objectAs<vkTbButton>();
            out.push_back(std::to_string(id) + " " + std::to_string(int(bar->GetBitmap(id))) + " " +
                          host::cp850::toUtf8(button->SetTooltip(host::Value())));
        }
        return out;
    }
    static std::string group(vorovoz::RecordWindow& w, int n) {
        std::string out;
        for (const host::Value& id : *std::dynamic_pointer_cast<vkMenu>(w.Menu())->GetCtrlGroup(n).array())
            out += (out.empty() ? "" : " ") + std::to_string(int(id.number()));
        return out;
    }
    template <class W>
    std::shared_ptr<W> open(const char* opener, const host::Value& mode = {}) {
        vorovoz::runAction(opener, {mode});
        host::test::settle();
        return frontWindow<W>();
    }
};

TEST_F(RecordWindowSetupTest, TheContextMenuToolBarAndGroupsAreTheRecordWindowsCommands) {
    // The rows of a window with duplication; without, "~Neu" takes 1006 and "~Duplizieren" is gone.
    const std::vector<std::string> menu{
        "1001 Zum ~Anfang|Zum ersten Datensatz springen  [Alt+Pos1]",
        "1002 ~Zurück|Zum vorherigen Datensatz springen  [Alt+BildOben]",
        "1003 ~Vor|Zum nächsten Datensatz springen  [Alt+BildUnten]",
        "1004 Zum ~Ende|Zum letzten Datensatz springen  [Alt+Ende]",
        "-2",
        "1005 ~Neu|Neuen Datensatz anfügen  [Alt+Einfg]",
        "1006 ~Duplizieren|Aktuellen Datensatz duplizieren",
        "1007 ~Löschen|Aktuellen Datensatz löschen  [Alt+Entf]",
        "-2",
        "1008 ~Rückgängig|Alle Änderungen zurücknehmen",
        "1009 A~bbrechen|Detailsicht schließen  [Esc]",
    };
    const std::vector<std::string> tools{
        "1009 2002 Detailsicht schließen  [Esc]",
        "-2",
        "1001 2007 Zum ersten Datensatz springen  [Alt+Pos1]",
        "1002 2018 Zum vorherigen Datensatz springen  [Alt+BildOben]",
        "1003 2019 Zum nächsten Datensatz springen  [Alt+BildUnten]",
        "1004 2006 Zum letzten Datensatz springen  [Alt+Ende]",
        "-2",
        "1030 2109 Sortierung ändern  [Alt+Rechts]",
        "1031 2009 Datensatz suchen  [Alt+Oben]",
        "-2",
        "1032 2110 Satz in Zwischenablage kopieren [F2]",
        "1033 2111 Hardcopy [F3]",
        "1034 2069 Liste ausgeben [F4]",
        "-2",
        "1020 2030 Kopieren [Strg+C]",
        "1021 2032 Ausschneiden [Strg+X]",
        "1022 2031 Einfügen [Strg+V]",
        "-2",
        "1005 2010 Neuen Datensatz anfügen  [Alt+Einfg]",
        "1006 2115 Aktuellen Datensatz duplizieren",
        "1015 2017 Aktuellen Datensatz löschen [Alt+Entf]",
    };
    const std::vector<std::string> groups{"1001 1002 1003 1004 1030 1031 1032 1033 1034",
                                          "1005 1006 1007",
                                          "1008",
                                          "1005 1006",
                                          "1007",
                                          "1009"};
    auto withoutDuplication = [](std::vector<std::string> rows) {
        std::vector<std::string> out;
        for (std::string& row : rows) {
            if (row.find("Duplizieren") != std::string::npos || row.find("duplizieren") != std::string::npos)
                continue;
            if (row.rfind("1005 ", 0) == 0)
                row.replace(0, 4, "1006");
            out.push_back(row);
        }
        return out;
    };
    struct Case {
        const char* opener;
        std::vector<std::string> menu, tools, groups;
    } cases[] = {
        {"VOROVOZDLG", menu, tools, groups},
        {"ANGEBOTDLG", menu, tools, groups},
        {"LIEFDLG",
         withoutDuplication(menu),
         withoutDuplication(tools),
         {groups[0], "1006 1007", "1008", "1006", "1007", "1009"}},
    };
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"}});
    addRecord("ANGEBOT.DBF", {{"MATNR", "M"}});
    addRecord("LIEF.DBF", {{"LIEFNAME", "L"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        vorovoz::runAction(c.opener);
        host::test::settle();
        auto w = frontWindow<vorovoz::RecordWindow>();
        ASSERT_TRUE(w);
        EXPECT_EQ(std::dynamic_pointer_cast<vkContextMenu>(w->Menu())->Title(), "Edit Activities");
        EXPECT_EQ(menuRows(*w), c.menu);
        EXPECT_EQ(toolRows(*w), c.tools);
        std::vector<std::string> shown;
        for (int n = 1; n <= 6; ++n)
            shown.push_back(group(*w, n));
        EXPECT_EQ(shown, c.groups);
        w->EndDialog();
        host::test::settle();
    }
}

TEST_F(RecordWindowSetupTest, TheOpenerPlacesTheWindowAndFollowsItsMode) {
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"}});
    struct Case {
        const char* name;
        host::Value mode;
        int state;
        bool modal;
    } cases[] = {{"nothing", {}, 0, false},
                 {"1", 1, 0, false},
                 {"the text 2", "2", 0, false},
                 {"0", 0, 5, false},
                 {"2", 2, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto look = [&](VOROVOZ& w) {
            // The layout's size, grown by the tool bar above the form.
            EXPECT_EQ(w.currentSize().width, 790);
            EXPECT_EQ(w.currentSize().height,
                      510 + std::dynamic_pointer_cast<vkToolBar>(w.Toolbar())->Height());
            EXPECT_EQ(w.GetChangeState(), c.state);
            EXPECT_EQ(w.aSuchen()->size(), 5u);
            EXPECT_EQ((*(*w.aSuchen())[0].array())[4].text(), "Vorovoz Nr.  suchen");
            if (c.modal) {
                // The opener's place: a modal window stands outside the cascade of child windows.
                EXPECT_EQ(w.getModalState(), 2);
                EXPECT_EQ(w.border(), 2);
                EXPECT_EQ(w.currentPos().x, 50);
                return;
            }
            // A child window beside the others takes its place in the cascade, the first one in the
            // top left corner of the main window.
            EXPECT_EQ(w.getModalState(), 1);
            EXPECT_EQ(w.parent(), app->drawingArea());
            EXPECT_EQ(w.currentPos().x, 2);
            EXPECT_EQ(w.currentPos().y + w.currentSize().height,
                      app->drawingArea()->currentSize().height - 2);
        };
        // A modal window is looked at from inside its loop, then closed there.
        bool lookedAt = false;
        int idleMoments = 0;
        host::test::setIdleHook([&] {
            if (lookedAt || !c.modal)
                return;
            auto shown = shownDialog<VOROVOZ>();
            if (!shown && ++idleMoments < 100) {
                // Not shown yet: come back at the next idle moment.
                host::PostAppEvent(host::event::kPaint, {}, {}, app);
                return;
            }
            lookedAt = true;
            ASSERT_TRUE(shown);
            look(*shown);
            shown->EndDialog();
            // The modal loop looks at its end after the next event.
            host::PostAppEvent(host::event::kPaint, {}, {}, app);
        });
        vorovoz::runAction("VOROVOZDLG", {c.mode});
        auto open = frontWindow<VOROVOZ>();
        host::test::setIdleHook({});
        // The opener returns at once, or for a modal window once it has ended.
        EXPECT_EQ(bool(open), !c.modal);
        EXPECT_EQ(lookedAt, c.modal);
        if (!open)
            continue;
        host::test::settle();
        look(*open);
        open->EndDialog();
        host::test::settle();
    }
}

TEST_F(RecordWindowSetupTest, TheFieldsGetTheirMarksFontsPicturesAndTheButtonsTheirLooks) {
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"}});
    addRecord("ANGEBOT.DBF", {{"MATNR", "M"}});
    auto request = open<VOROVOZ>("VOROVOZDLG");
    auto offer = open<ANGEBOT>("ANGEBOTDLG");
    ASSERT_TRUE(request && offer);
    EXPECT_EQ(request->icon(), 213);
    EXPECT_EQ(offer->icon(), 214);
    struct Entry {
        vorovoz::RecordWindow& w;
        const char* name;
        bool required;
        const char* picture;
    } entries[] = {
        {*request, "Datum", true, "@D"},
        {*request, "Matnr", true, ""},
        {*request, "Menge_vgl", true, "9,999,999,999"},
        {*request, "Termin", true, "@D"},
        {*request, "Projekt", false, ""},
        {*request, "Code", false, ""},
        {*offer, "Matnr", true, ""},
        {*offer, "Menge_vgl", true, "9,999,999,999"},
        {*offer, "Liefname", true, ""},
        {*offer, "Datum", true, "@D"},
        {*offer, "Menge", false, "9,999,999,999"},
        {*offer, "Preis", false, "999,999.99"},
        {*offer, "Wkzkost", false, "9,999,999.99"},
        {*offer, "Anfrnr", false, ""},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.w.className() + "." + e.name);
        EXPECT_EQ(e.w.sle(e.name)->SetRequired(), e.required);
        EXPECT_EQ(e.w.sle(e.name)->Picture(), e.picture);
    }
    EXPECT_EQ(request->combo("cbName")->fontCompoundName(), "9.Courier New");
    EXPECT_EQ(request->label("LiefGrpBen")->fontCompoundName(), "9.Courier New");
    EXPECT_EQ(request->mle("mleBem")->fontCompoundName(), "9.Courier New");
    EXPECT_EQ(offer->label("sKost1")->fontCompoundName(), "10.Courier New");
    EXPECT_EQ(offer->label("sKost2")->fontCompoundName(), "10.Courier New");
    struct Button {
        vorovoz::RecordWindow& w;
        const char* name;
        int bitmap;
        const char* tooltip;
    } buttons[] = {
        {*request, "PBSave", 2034, "Änderungen sichern"},
        {*request, "PBCancel", 2035, "Abbrechen ohne Sichern"},
        {*request, "pbLiefgrp", 2009, "Lieferantengruppe suchen"},
        {*offer, "PBSave", 2034, "Änderungen sichern"},
        {*offer, "pbAnfrnr", 2009, "Vorovoz Nr. suchen"},
        {*offer, "pbLiefname", 2009, "Lieferant suchen"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.w.className() + "." + b.name);
        EXPECT_EQ(b.w.button(b.name)->GetBitmap(), b.bitmap);
        EXPECT_EQ(b.w.button(b.name)->Tooltip(), host::cp850::fromUtf8(b.tooltip));
    }
}

// MAXIMAL, FOCUSFRAME and CLOSE count as on only for the exact "ON", read afresh for each window.
TEST_F(RecordWindowSetupTest, OnlyTheExactValueOnSwitchesTheWindowsOptions) {
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"}});
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"ON", true}, {"on", false}, {"OFF", false}, {"On", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string v = c.value;
        writeIni({"[OPTIONS]", "MAXIMAL=" + v, "FOCUSFRAME=" + v, "CLOSE=" + v});
        auto w = open<VOROVOZ>("VOROVOZDLG");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->getFrameState() == host::kFrameMaximized, c.on);
        EXPECT_EQ(w->EnableFocusFrame(), c.on);
        boxes.clear();
        answers = {2};  // No, when asked
        w->EndDialog();
        host::test::settle();
        EXPECT_EQ(boxes.size(), c.on ? 1u : 0u);
        EXPECT_EQ(w->status(), c.on ? 1 : 0);
        if (c.on) {
            answers = {1};
            w->EndDialog();
            host::test::settle();
            EXPECT_EQ(w->status(), 0);
        }
    }
    // Without the keys: not maximised, no focus frame, and closing asks.
    writeIni({"[OPTIONS]"});
    auto w = open<VOROVOZ>("VOROVOZDLG");
    EXPECT_EQ(w->getFrameState(), host::kFrameNormal);
    EXPECT_FALSE(w->EnableFocusFrame());
    boxes.clear();
    answers = {1};
    w->EndDialog();
    host::test::settle();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(w->status(), 0);
}

TEST_F(RecordWindowSetupTest, TheClerkListIsReadOnceWhenTheWindowOpensInNameOrder) {
    for (const char* name : {"Meier", "Adam", "Zander"})
        addRecord("USER.DBF", {{"NAME", name}});
    auto items = [](VOROVOZ& w) {
        std::vector<std::string> out;
        for (int row = 1; row <= w.combo("cbName")->list()->numItems(); ++row)
            out.push_back(host::text::trimRight(w.combo("cbName")->GetItem(row)));
        return out;
    };
    auto first = open<VOROVOZ>("VOROVOZDLG");
    ASSERT_TRUE(first);
    EXPECT_EQ(items(*first), (std::vector<std::string>{"Adam", "Meier", "Zander"}));
    addRecord("USER.DBF", {{"NAME", "Berg"}});
    EXPECT_EQ(items(*first).size(), 3u);
    auto second = open<VOROVOZ>("VOROVOZDLG");
    ASSERT_NE(first, second);
    EXPECT_EQ(items(*second), (std::vector<std::string>{"Adam", "Berg", "Meier", "Zander"}));
}

// The window that gets the display focus selects its own table and shows its own sort caption.
TEST_F(RecordWindowSetupTest, TheWindowThatGetsTheFocusShowsItsSortCaptionAndSelectsItsTable) {
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"}});
    addRecord("ANGEBOT.DBF", {{"MATNR", "M"}});
    auto request = open<VOROVOZ>("VOROVOZDLG");
    auto offer = open<ANGEBOT>("ANGEBOTDLG");
    ASSERT_TRUE(request && offer);
    // Each window on an order of its own: the request window two on, the offer window one back
    // (from the first to the last).
    host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(request->GetFirstEditCtrl()));
    host::test::settle();
    key(327719);  // Alt+Right
    key(327719);
    EXPECT_EQ(sortCaption->ItemCaption(), "Datum [JJJJMMTT]");
    host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(offer->GetFirstEditCtrl()));
    host::test::settle();
    key(327717);  // Alt+Left
    EXPECT_EQ(sortCaption->ItemCaption(), "Bemerkung");
    struct Case {
        std::shared_ptr<vorovoz::RecordWindow> w;
        const char* caption;
    } cases[] = {{request, "Datum [JJJJMMTT]"}, {offer, "Bemerkung"}, {request, "Datum [JJJJMMTT]"}};
    for (const Case& c : cases) {
        host::db::select(1);
        host::PostAppEvent(host::event::kDisplayFocusGained, {}, {}, c.w);
        host::test::settle();
        EXPECT_EQ(sortCaption->ItemCaption(), c.caption);
        EXPECT_EQ(host::db::selected(), c.w->dbSelect());
    }
    // Closing a window clears its caption; the window that gets the focus then shows its own, and
    // once the last is closed none stands.
    offer->EndDialog();
    host::test::settle();
    EXPECT_EQ(sortCaption->ItemCaption(), "Datum [JJJJMMTT]");
    request->EndDialog();
    host::test::settle();
    EXPECT_EQ(sortCaption->ItemCaption(), "");
}

// Tab moves through the tab stops in the order the form declares its controls, past the save button
// disabled in state 0, to the read-only request number declared last.
TEST_F(RecordWindowSetupTest, TabFollowsTheDeclarationOrder) {
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"}});
    auto w = open<VOROVOZ>("VOROVOZDLG");
    ASSERT_TRUE(w);
    auto nameOf = [&](const std::shared_ptr<host::Window>& focus) {
        for (const vorovoz::ControlRow& row : vorovoz::VOROVOZ::settings().layout.controls) {
            auto control = std::dynamic_pointer_cast<host::Window>(w->control(row.name));
            for (auto p = focus; p; p = p->parent())
                if (p == control)
                    return row.name;
        }
        return std::string("?");
    };
    host::SetAppFocus(w->sle("Datum"));
    host::test::settle();
    std::vector<std::string> visited{nameOf(host::SetAppFocus())};
    for (int i = 0; i < 13; ++i) {
        key(host::key::kTab);
        visited.push_back(nameOf(host::SetAppFocus()));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Datum", "cbName", "Projekt", "Termin", "Matnr", "Ben",
                                                 "Zeichnung", "Serie", "Menge_vgl", "Code", "pbLiefgrp",
                                                 "mleBem", "PBCancel", "Anfrnr"}));
}

}  // namespace
