// The request and offer windows' lookups through the real search dialog (chosen, cancelled, and
// the window taking the display focus while the dialog is open) and their output hot keys F2, F3
// and F4: in state 0 they copy, print and list the record; while a record is edited they do
// nothing.

#include "library/controls/vkCheckBox.h"
#include "library/controls/vkRadiobutton.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/cp850.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gui/clipboard.h"
#include "platform/print/printer.h"
#include "platform/sys/program_run.h"
#include "program/masterdata/search_dialog.h"
#include "program/masterdata/supplier_window.h"
#include "program/output/list_dialogs.h"
#include "program/requests/offer_window.h"
#include "program/requests/request_window.h"
#include "program/services/action_registry.h"
#include "tests/platform/print/print_test_support.h"
#include "tests/program/requests/requests_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using host::Value;
using vorovoz::ANGEBOT;
using vorovoz::VOROVOZ;
using namespace requests_test;

constexpr int kF2 = 65649, kF3 = 65650, kF4 = 65651;

class LookupAndOutputTest : public RecordWindowTest {
protected:
    void SetUp() override {
        addRecord("LIEFGRP1.DBF", {{"CODE", "G1"}, {"BEN1", "Federn"}});
        addRecord("LIEFGRP1.DBF", {{"CODE", "G2"}, {"BEN1", "Stanzteile"}});
        addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"},
                                  {"MATNR", "M-4711"},
                                  {"BEN", "Welle"},
                                  {"CODE", "G1"},
                                  {"MENGE_VGL", 100},
                                  {"DATUM", host::makeDate(2024, 2, 1)},
                                  {"TERMIN", host::makeDate(2024, 3, 1)}});
        addRecord("LIEF.DBF", {{"LIEFNAME", "ACME"}});
        addRecord("LIEF.DBF", {{"LIEFNAME", "BETA"}});
        addRecord("ANGEBOT.DBF", {{"ANFRNR", "000001"},
                                  {"MATNR", "M-4711"},
                                  {"LIEFNAME", "ACME"},
                                  {"DATUM", host::makeDate(2024, 2, 2)},
                                  {"PREIS", host::Number{2.5, 2}},
                                  {"MENGE_VGL", 100}});
    }
    void TearDown() override { host::test::setIdleHook({}); }

    // Presses the button; the steps run one per idle moment of the search dialog's loop.
    void searchWith(const std::shared_ptr<vkPushButton>& button,
                    std::vector<std::function<void(vorovoz::SUCHEN&)>> steps) {
        withDialogSteps<vorovoz::SUCHEN>(std::move(steps), [&] {
            button->Activate().block()();
            host::test::settle();
        });
    }

    // Steps that search the index for the prefix and take the row'th row found.
    static std::vector<std::function<void(vorovoz::SUCHEN&)>> choose(const std::string& prefix, int row) {
        return {
            [prefix](vorovoz::SUCHEN& d) {
                host::SetAppFocus(d.sle("sleSeek"));
                for (char c : prefix)
                    host::input::key(static_cast<unsigned char>(c));
                host::input::key(13);
            },
            [row](vorovoz::SUCHEN& d) {
                host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(d.control("ListBox")));
                for (int i = 1; i < row; ++i)
                    host::input::key(host::key::kDown);
            },
            [](vorovoz::SUCHEN& d) {
                host::input::click(d.button("PBOK"), {5, 5});
            },
        };
    }
    // Steps that search the index for the key and take the first row found, or cancel the dialog
    // where nothing is found.
    static std::vector<std::function<void(vorovoz::SUCHEN&)>> takeFirst(const std::string& key) {
        return {
            [key](vorovoz::SUCHEN& d) {
                host::SetAppFocus(d.sle("sleSeek"));
                for (char c : key)
                    host::input::key(static_cast<unsigned char>(c));
                host::input::key(13);
            },
            [](vorovoz::SUCHEN& d) {
                if (d.found().empty()) {
                    host::input::click(d.button("PBCancel"), {5, 5});
                    return;
                }
                host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(d.control("ListBox")));
                host::input::click(d.button("PBOK"), {5, 5});
            },
        };
    }
    static std::function<void(vorovoz::SUCHEN&)> cancel() {
        return [](vorovoz::SUCHEN& d) { host::input::click(d.button("PBCancel"), {5, 5}); };
    }

    static std::string shown(const std::shared_ptr<vkSLE>& entry) {
        return host::text::trimRight(entry->text());
    }
    static std::string firstCaption(const host::ArrayRef& rows) { return (*(*rows)[0].array())[0].text(); }
};

TEST_F(LookupAndOutputTest, TheGroupSearchTakesTheChosenGroupAndACancelChangesNothing) {
    auto w = openWindow<VOROVOZ>("VOROVOZDLG");
    ASSERT_EQ(w->GetChangeState(), 0);
    int own = w->dbSelect();

    searchWith(w->button("pbLiefgrp"), {cancel()});
    EXPECT_EQ(shown(w->sle("Code")), "G1");
    EXPECT_EQ(host::text::trimRight(w->label("LiefGrpBen")->caption().text()), "Federn");
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(host::db::selected(), own);

    searchWith(w->button("pbLiefgrp"), choose("G", 2));
    EXPECT_EQ(shown(w->sle("Code")), "G2");
    EXPECT_EQ(host::text::trimRight(w->label("LiefGrpBen")->caption().text()), "Stanzteile");
    EXPECT_EQ(w->GetChangeState(), 2);
    // The window's own search definitions and work area are back.
    EXPECT_EQ(firstCaption(w->aSuchen()), "Vorovoz Nr.");
    EXPECT_EQ(host::db::selected(), own);
    w->VorovozSave();
    host::test::settle();
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "CODE"}),
              (std::vector<std::string>{"ANFRNR=000001 CODE=G2"}));
}

// The window gets the display focus while the search dialog is open: its display-focus callable
// selects its own work area, and the chosen group must still come from the group table.
TEST_F(LookupAndOutputTest, TheDisplayFocusDuringTheSearchDoesNotChangeWhatIsTaken) {
    auto w = openWindow<VOROVOZ>("VOROVOZDLG");
    std::vector<std::function<void(vorovoz::SUCHEN&)>> steps = choose("G", 2);
    steps.insert(steps.end() - 1,
                 [&](vorovoz::SUCHEN&) { host::PostAppEvent(host::event::kDisplayFocusGained, {}, {}, w); });
    searchWith(w->button("pbLiefgrp"), steps);
    EXPECT_EQ(shown(w->sle("Code")), "G2");
    EXPECT_EQ(host::text::trimRight(w->label("LiefGrpBen")->caption().text()), "Stanzteile");
    EXPECT_EQ(host::db::selected(), w->dbSelect());
}

// The same for the offer window's two searches: what is taken comes from the request and
// supplier tables, not from the offer table the window selects when it gets the focus.
TEST_F(LookupAndOutputTest, TheDisplayFocusDuringAnOfferSearchDoesNotChangeWhatIsTaken) {
    addRecord("VOROVOZ.DBF",
              {{"ANFRNR", "000002"}, {"MATNR", "M-0815"}, {"BEN", "Feder"}, {"MENGE_VGL", 50}});
    auto w = openWindow<ANGEBOT>("ANGEBOTDLG");
    auto withFocus = [&](std::vector<std::function<void(vorovoz::SUCHEN&)>> steps) {
        steps.insert(steps.end() - 1, [&](vorovoz::SUCHEN&) {
            host::PostAppEvent(host::event::kDisplayFocusGained, {}, {}, w);
        });
        return steps;
    };
    searchWith(w->button("pbAnfrnr"), withFocus(choose("00000", 2)));
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000002");
    EXPECT_EQ(shown(w->sle("Matnr")), "M-0815");
    EXPECT_EQ(shown(w->sle("Ben")), "Feder");
    searchWith(w->button("pbLiefname"), withFocus(choose("B", 1)));
    EXPECT_EQ(shown(w->sle("Liefname")), "BETA");
    EXPECT_EQ(host::db::selected(), w->dbSelect());
}

TEST_F(LookupAndOutputTest, TheOfferSearchesTakeARequestWithItsMaterialAndASupplier) {
    addRecord("VOROVOZ.DBF",
              {{"ANFRNR", "000002"}, {"MATNR", "M-0815"}, {"BEN", "Feder"}, {"MENGE_VGL", 50}});
    auto w = openWindow<ANGEBOT>("ANGEBOTDLG");
    int own = w->dbSelect();
    searchWith(w->button("pbLiefname"), choose("B", 1));
    EXPECT_EQ(shown(w->sle("Liefname")), "BETA");
    EXPECT_EQ(w->GetChangeState(), 2);
    searchWith(w->button("pbAnfrnr"), choose("00000", 2));
    EXPECT_EQ(shown(w->sle("Anfrnr")), "000002");
    EXPECT_EQ(shown(w->sle("Matnr")), "M-0815");
    EXPECT_EQ(shown(w->sle("Ben")), "Feder");
    EXPECT_EQ(host::db::selected(), own);
    EXPECT_EQ(firstCaption(w->aSuchen()), firstCaption(ANGEBOT::searchDefinitions()));
    EXPECT_EQ(sortCaption->ItemCaption(), firstCaption(ANGEBOT::searchDefinitions()));
    searchWith(w->button("pbLiefname"), {cancel()});
    EXPECT_EQ(shown(w->sle("Liefname")), "BETA");
}

// Another program (Perl's XBase, an import) appends a group, a supplier and a request without their
// index entries while the request, offer and supplier windows are open. Each lookup by its key finds
// it as the table holds it: typed in a window and checked there, searched in the search dialog
// (from a window's search button, and in the supplier window's own search, "Kurzname N10174 nicht
// gefunden!" otherwise), and the group of a stored request shown beside its code.
TEST_F(LookupAndOutputTest, WhatAnotherProgramAppendedWithoutItsKeysIsFoundByItsKey) {
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000002"}, {"MATNR", "M-2"}, {"CODE", "G9"}});
    auto request = openWindow<VOROVOZ>("VOROVOZDLG");
    auto offer = openWindow<ANGEBOT>("ANGEBOTDLG");
    auto supplier = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(request && offer && supplier);
    auto append = [&](const std::string& table, const std::string& record) {
        xbase::appendWithoutKeys(dir + "/" + table, record);
    };
    ASSERT_NO_FATAL_FAILURE(append("LIEFGRP1.DBF", "CODE => 'G9', BEN1 => 'Importiert'"));
    ASSERT_NO_FATAL_FAILURE(append("LIEF.DBF", "LIEFNAME => 'N10174', NAME1 => 'Import GmbH'"));
    ASSERT_NO_FATAL_FAILURE(append(
        "VOROVOZ.DBF", "ANFRNR => '000009', MATNR => 'M-IMPORT', BEN => 'Importwelle', MENGE_VGL => 7"));

    // What a typed key's check says: the refusal in the status bar, else what the window shows.
    auto checked = [&](auto& w, const char* entry, const char* typed,
                       const std::function<std::string()>& after) {
        w.sle(entry)->SetData(Value(typed));
        return w.PostValid(w.control(entry)) ? after() : "refused: " + statusMessage();
    };
    auto groupName = [&] { return host::text::trimRight(request->label("LiefGrpBen")->caption().text()); };
    // The supplier window's search opened by Alt+Up from its name, the dialog's steps taken: the
    // short name the window then shows, and the box it said, if any.
    auto supplierSearch = [&](const std::vector<std::function<void(vorovoz::SUCHEN&)>>& steps) {
        boxes.clear();
        withDialogSteps<vorovoz::SUCHEN>(steps, [&] {
            host::SetAppFocus(supplier->sle("Name1"));
            host::test::settle();
            key(0x50026);  // Alt+Up
        });
        return shown(supplier->sle("Liefname")) +
               (boxes.empty() ? "" : " " + host::cp850::toUtf8(boxes.front()));
    };
    struct Case {
        const char* name;
        std::function<std::string()> look;  // what the window shows after the lookup
        std::string expected;
    } cases[] = {
        {"the group typed in the request window", [&] { return checked(*request, "Code", "G9", groupName); },
         "Importiert"},
        {"the group searched from the request window",
         [&] {
             request->sle("Code")->SetData(Value(""));  // not what the case before typed
             searchWith(request->button("pbLiefgrp"), takeFirst("G9"));
             return shown(request->sle("Code")) + " " + groupName();
         },
         "G9 Importiert"},
        {"the group of a stored request",
         [&] {
             request->UndoAll();
             host::test::settle();
             std::dynamic_pointer_cast<vkMenu>(request->Menu())->Activate(vorovoz::command::kNext);
             host::test::settle();
             return shown(request->sle("Anfrnr")) + " " + groupName();
         },
         "000002 Importiert"},
        {"the supplier typed in the offer window",
         [&] { return checked(*offer, "Liefname", "N10174", [&] { return shown(offer->sle("Liefname")); }); },
         "N10174"},
        {"the supplier searched from the offer window",
         [&] {
             offer->sle("Liefname")->SetData(Value(""));  // not what the case before typed
             searchWith(offer->button("pbLiefname"), takeFirst("N1"));
             return shown(offer->sle("Liefname"));
         },
         "N10174"},
        {"the request typed in the offer window",
         [&] { return checked(*offer, "Anfrnr", "000009", [&] { return shown(offer->sle("Matnr")); }); },
         "M-IMPORT"},
        {"the request searched from the offer window",
         [&] {
             offer->sle("Anfrnr")->SetData(Value(""));  // not what the case before typed
             searchWith(offer->button("pbAnfrnr"), takeFirst("000009"));
             return shown(offer->sle("Anfrnr")) + " " + shown(offer->sle("Ben"));
         },
         "000009 Importwelle"},
        {"the supplier window's own search", [&] { return supplierSearch(takeFirst("N10174")); }, "N10174"},
        {"the supplier window's full-text search",
         [&] {
             std::vector<std::function<void(vorovoz::SUCHEN&)>> steps = takeFirst("1017");
             steps.insert(steps.begin(), [](vorovoz::SUCHEN& d) {
                 std::dynamic_pointer_cast<vkCheckBox>(d.control("volltext"))->selection(true);
             });
             supplier->GoTop();
             host::test::settle();
             return supplierSearch(steps);
         },
         "N10174"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.look(), c.expected);
    }
    // The offer typed and found so is stored.
    offer->sle("Preis")->SetData(host::Number{1.5, 2});
    offer->button("PBSave")->Activate().block()();
    host::test::settle();
    EXPECT_EQ(offer->GetChangeState(), 0) << statusMessage();
    EXPECT_EQ(records("ANGEBOT.DBF", {"ANFRNR", "MATNR", "LIEFNAME"}).back(),
              "ANFRNR=000009 MATNR=M-IMPORT LIEFNAME=N10174");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// F2 copies the record, F3 prints its sheet, F4 opens the window's list; in an edited record the
// three keys do nothing.
TEST_F(LookupAndOutputTest, TheOutputKeysWorkOnlyOnAStoredRecord) {
    struct Case {
        const char* opener;
        const char* title;
        const char* listClass;
        const char* edited;
    } cases[] = {
        {"VOROVOZDLG", "Vorovozn", "AFLISTE", "Projekt"},
        {"ANGEBOTDLG", "Angebote", "AGLISTE", "Bem"},
    };
    host::testing::FakePrintSystem printers;
    std::string pdf = dir + "/satz.pdf";
    host::setDefaultPdfFile(pdf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        vorovoz::runAction(c.opener);
        host::test::settle();
        auto w = frontWindow<vorovoz::RecordWindow>();
        ASSERT_TRUE(w);
        host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(w->GetFirstEditCtrl()));
        host::test::settle();
        std::string listed;
        host::test::setIdleHook([&] {
            for (const auto& parent :
                 {host::AppDesktop(), std::static_pointer_cast<host::Window>(app->drawingArea())})
                for (const auto& child : parent->childList())
                    if (auto d = std::dynamic_pointer_cast<vorovoz::ListDialog>(child);
                        d && d->status() == 1 && d->className().ends_with("LISTE")) {
                        listed = d->className();
                        // Its controls were made with it.
                        if (std::dynamic_pointer_cast<host::Window>(d->control("PBCancel"))->status() != 1)
                            listed += " without controls";
                        d->EndDialog();
                        // The modal loop looks at its end after the next event.
                        host::PostAppEvent(host::event::kPaint, {}, {}, app);
                        return;
                    }
        });
        for (bool edited : {true, false}) {
            if (edited)
                type(w->sle(c.edited), "X");
            ASSERT_EQ(w->GetChangeState(), edited ? 2 : 0);
            host::ScopedMemoryClipboard clipboard;
            std::filesystem::remove(pdf);
            listed.clear();
            key(kF2);
            key(kF3);
            key(kF4);
            std::string copied = host::cp850::toUtf8((*clipboard).text().value_or(""));
            if (edited) {
                EXPECT_EQ(copied, "");
                EXPECT_FALSE(std::filesystem::exists(pdf));
                EXPECT_EQ(listed, "");
                w->UndoAll();
                host::test::settle();
                continue;
            }
            EXPECT_NE(copied.find(c.title), std::string::npos) << copied;
            EXPECT_NE(copied.find("M-4711"), std::string::npos) << copied;
            host::ProgramResult page = host::runProgram({"pdftotext", "-layout", pdf, "-"});
            EXPECT_EQ(page.exitCode, 0) << page.errors;
            EXPECT_NE(page.output.find("M-4711"), std::string::npos) << page.output;
            EXPECT_EQ(listed, c.listClass);
        }
        host::test::setIdleHook({});
        w->EndDialog();
        host::test::settle();
    }
    host::setDefaultPdfFile({});
}

// Another station changes the material number of the record the window shows (M-4711 to M-9999,
// its request or offer saved so), or deletes it. F2 and F3 give a copy and a sheet of the record:
// made from what the window read, they would show the record as it no longer stands, or one
// nobody has any more. The key says instead that the record was changed meanwhile, the window
// reads it again, and nothing is copied or printed; pressed again, the changed record is copied
// or printed as stored, and the deleted one gives the box again.
TEST_F(LookupAndOutputTest, TheRecordKeysGiveNoCopyOfARecordTheOtherStationChangedOrDeleted) {
    host::testing::FakePrintSystem printers;
    std::string pdf = dir + "/satz.pdf";
    host::setDefaultPdfFile(pdf);
    // The other station writes the first record of the table, with every index of it.
    auto otherStation = [&](const char* table, const std::function<bool(host::db::WorkArea&)>& write) {
        int before = host::db::selected();
        ASSERT_NO_FATAL_FAILURE(openIndexed(table));
        host::db::WorkArea& area = host::db::area();
        ASSERT_TRUE(area.goTo(1) && area.lockRecord() && write(area) && area.commit());
        host::db::close();
        host::db::select(before);
    };
    for (const auto& [opener, table] : {std::pair{"VOROVOZDLG", "VOROVOZ.DBF"}, {"ANGEBOTDLG", "ANGEBOT.DBF"}})
        for (bool deleted : {false, true})
            for (int outputKey : {kF2, kF3}) {
                SCOPED_TRACE(std::string(opener) + (deleted ? " deleted" : " changed") +
                             (outputKey == kF2 ? " F2" : " F3"));
                otherStation(table, [](host::db::WorkArea& a) { return a.recall() && a.fieldPut("MATNR", "M-4711"); });
                vorovoz::runAction(opener);
                host::test::settle();
                auto w = frontWindow<vorovoz::RecordWindow>();
                ASSERT_TRUE(w);
                ASSERT_EQ(shown(w->sle("Matnr")), "M-4711");
                otherStation(table, [&](host::db::WorkArea& a) {
                    return deleted ? a.deleteMark() : a.fieldPut("MATNR", "M-9999");
                });
                for (int attempt = 1; attempt <= 2; ++attempt) {
                    SCOPED_TRACE(attempt);
                    host::ScopedMemoryClipboard clipboard;
                    std::filesystem::remove(pdf);
                    boxes.clear();
                    key(outputKey);
                    const std::string made =
                        outputKey == kF2 ? host::cp850::toUtf8((*clipboard).text().value_or(""))
                        : std::filesystem::exists(pdf) ? host::runProgram({"pdftotext", "-layout", pdf, "-"}).output
                                                       : std::string();
                    if (attempt == 1 || deleted) {
                        EXPECT_EQ(boxes, std::vector<std::string>{"Access|Satzinhalt wurde zwischenzeitlich "
                                                                  "geändert!\rSatz wird neu eingelesen"_cp});
                        EXPECT_EQ(made, "");
                    } else {
                        EXPECT_EQ(boxes, std::vector<std::string>{});
                        EXPECT_NE(made.find("M-9999"), std::string::npos) << made;
                        EXPECT_EQ(made.find("M-4711"), std::string::npos) << made;
                    }
                    EXPECT_EQ(shown(w->sle("Matnr")), deleted ? "M-4711" : "M-9999");
                    EXPECT_EQ(w->GetChangeState(), 0);
                }
                w->EndDialog();
                host::test::settle();
            }
    host::setDefaultPdfFile({});
}

}  // namespace

// Another station moves the offer the window shows to another request and material number
// (000001 and M-4711 to 000002 and M-9999), or deletes it. The price comparison by request or by
// material number is of the offer the window shows: made from what the window read, it compared the
// offers of a request and a material the offer no longer belongs to, itself left out, under their
// numbers. The list dialog's buttons say instead that the record was changed meanwhile, the window
// reads it again, and nothing is copied or printed; pressed again, the comparison is of the offer as
// stored, and the deleted offer gives the box again.
TEST_F(LookupAndOutputTest, ThePriceComparisonIsOfTheOfferAsTheOtherStationLeftIt) {
    host::testing::FakePrintSystem printers;
    std::string pdf = dir + "/vergleich.pdf";
    host::setDefaultPdfFile(pdf);
    addRecord("ANGEBOT.DBF", {{"ANFRNR", "000001"}, {"MATNR", "M-4711"}, {"LIEFNAME", "BETA"}});
    addRecord("ANGEBOT.DBF", {{"ANFRNR", "000002"}, {"MATNR", "M-9999"}, {"LIEFNAME", "BETA"}});
    auto otherStation = [&](const std::function<bool(host::db::WorkArea&)>& write) {
        int before = host::db::selected();
        ASSERT_NO_FATAL_FAILURE(openIndexed("ANGEBOT.DBF"));
        host::db::WorkArea& area = host::db::area();
        ASSERT_TRUE(area.goTo(1) && area.lockRecord() && write(area) && area.commit());
        host::db::close();
        host::db::select(before);
    };
    struct Case {
        const char* option;
        const char* button;
        const char* stale;   // the number of the offer as the window read it
        const char* stored;  // and as the other station left it
    };
    for (bool deleted : {false, true})
        for (const Case& c : {Case{"rbAnfrnr", "PBCB", "000001", "000002"},
                              Case{"rbMatnr", "PBDrucken", "M-4711", "M-9999"}}) {
            SCOPED_TRACE(std::string(c.option) + (deleted ? " deleted" : " changed"));
            otherStation([](host::db::WorkArea& a) {
                return a.recall() && a.fieldPut("ANFRNR", "000001") && a.fieldPut("MATNR", "M-4711");
            });
            auto w = openWindow<vorovoz::RecordWindow>("ANGEBOTDLG");
            ASSERT_TRUE(w);
            ASSERT_EQ(shown(w->sle("Matnr")), "M-4711");
            host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(w->GetFirstEditCtrl()));
            host::test::settle();
            otherStation([&](host::db::WorkArea& a) {
                return deleted ? a.deleteMark()
                               : a.fieldPut("ANFRNR", "000002") && a.fieldPut("MATNR", "M-9999");
            });
            host::ScopedMemoryClipboard clipboard;
            std::filesystem::remove(pdf);
            std::vector<std::string> made, told;
            auto press = [&](vorovoz::ListDialog& d) {
                boxes.clear();
                host::input::click(d.button(c.button), {5, 5});
                host::test::settle();
                std::string out = std::filesystem::exists(pdf)
                                      ? host::runProgram({"pdftotext", "-layout", pdf, "-"}).output
                                      : host::cp850::toUtf8((*clipboard).text().value_or(""));
                made.push_back(out);
                told.push_back(boxes.empty() ? "" : boxes.front());
                (*clipboard).clear();
                std::filesystem::remove(pdf);
            };
            withDialogSteps<vorovoz::ListDialog>(
                {[&](vorovoz::ListDialog& d) {
                     std::dynamic_pointer_cast<vkRadiobutton>(d.control(c.option))->SetData(Value(true));
                 },
                 press, press,
                 [](vorovoz::ListDialog& d) {
                     host::input::click(d.button("PBCancel"), {5, 5});
                 }},
                [&] { key(kF4); });
            ASSERT_EQ(made.size(), 2u);
            const std::string changedBox =
                "Access|Satzinhalt wurde zwischenzeitlich geändert!\rSatz wird neu eingelesen"_cp;
            for (int attempt = 1; attempt <= 2; ++attempt) {
                SCOPED_TRACE(attempt);
                const std::string& out = made[attempt - 1];
                if (attempt == 1 || deleted) {
                    EXPECT_EQ(told[attempt - 1], changedBox);
                    EXPECT_EQ(out, "");
                } else {
                    EXPECT_EQ(told[attempt - 1], "");
                    EXPECT_NE(out.find(c.stored), std::string::npos) << out;
                    EXPECT_EQ(out.find(c.stale), std::string::npos) << out;
                    EXPECT_NE(out.find("ACME"), std::string::npos) << out;  // the offer shown is compared
                }
            }
            EXPECT_EQ(shown(w->sle("Matnr")), deleted ? "M-4711" : "M-9999");
            w->EndDialog();
            host::test::settle();
        }
    host::setDefaultPdfFile({});
}

namespace {

// With another table selected (a lookup of another window, a table a function left selected), the
// three keys still copy, print and list the window's own record, and leave the other selection as
// it was.
TEST_F(LookupAndOutputTest, TheOutputKeysUseTheWindowsOwnTableWhateverIsSelected) {
    host::testing::FakePrintSystem printers;
    std::string pdf = dir + "/satz.pdf";
    host::setDefaultPdfFile(pdf);
    vorovoz::runAction("VOROVOZDLG");
    host::test::settle();
    auto w = frontWindow<vorovoz::RecordWindow>();
    ASSERT_TRUE(w);
    host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(w->GetFirstEditCtrl()));
    host::test::settle();
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("LIEF.DBF"));
    int other = host::db::selected();
    host::db::area().goBottom();
    int listedOn = 0;
    host::test::setIdleHook([&] {
        for (const auto& parent :
             {host::AppDesktop(), std::static_pointer_cast<host::Window>(app->drawingArea())})
            for (const auto& child : parent->childList())
                if (auto d = std::dynamic_pointer_cast<vorovoz::ListDialog>(child);
                    d && d->status() == 1 && d->className().ends_with("LISTE")) {
                    listedOn = host::db::selected();
                    d->EndDialog();
                    host::PostAppEvent(host::event::kPaint, {}, {}, app);
                    return;
                }
    });
    host::ScopedMemoryClipboard clipboard;
    key(kF2);
    EXPECT_EQ(host::db::selected(), other);
    key(kF3);
    EXPECT_EQ(host::db::selected(), other);
    key(kF4);
    host::test::setIdleHook({});
    EXPECT_EQ(host::db::selected(), other);
    EXPECT_EQ(host::db::area(other).fieldGet("LIEFNAME").text(), "BETA      ");
    std::string copied = host::cp850::toUtf8((*clipboard).text().value_or(""));
    EXPECT_NE(copied.find("M-4711"), std::string::npos) << copied;
    EXPECT_EQ(copied.find("BETA"), std::string::npos) << copied;
    host::ProgramResult page = host::runProgram({"pdftotext", "-layout", pdf, "-"});
    EXPECT_EQ(page.exitCode, 0) << page.errors;
    EXPECT_NE(page.output.find("M-4711"), std::string::npos) << page.output;
    EXPECT_EQ(listedOn, w->dbSelect());
    w->EndDialog();
    host::test::settle();
    host::setDefaultPdfFile({});
}

}  // namespace
