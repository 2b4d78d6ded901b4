// The request window on real tables made by CHECKINDEX, driven through the input layer: the record
// cycle with automatic request numbers, the state table, duplication, the group code check, the
// remark and closing.

#include "program/requests/request_window.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/cp850.h"
#include "platform/sys/program_run.h"
#include "program/requests/request_counter.h"
#include "program/services/action_registry.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using vorovoz::VOROVOZ;
using namespace requests_test;

constexpr int kHome = 0x10024;
constexpr int kAltHome = 327716;
constexpr int kF2 = 65649;
constexpr int kDelete = 0x1002E;

class RequestWindowTest : public RecordWindowTest {
protected:
    std::shared_ptr<VOROVOZ> open(const host::Value& mode = {}) {
        vorovoz::runAction("VOROVOZDLG", {mode});
        host::test::settle();
        auto w = frontWindow<VOROVOZ>();
        EXPECT_TRUE(w);
        return w;
    }
    void addGroup(const std::string& code, const std::string& name) {
        addRecord("LIEFGRP1.DBF", {{"CODE", code}, {"BEN1", name}});
    }
    void addRequest(const std::string& number, const std::string& matnr, const std::string& code = "") {
        addRecord("VOROVOZ.DBF", {{"ANFRNR", number},
                                  {"MATNR", matnr},
                                  {"CODE", code},
                                  {"MENGE_VGL", 100},
                                  {"DATUM", host::makeDate(2024, 2, 1)},
                                  {"TERMIN", host::makeDate(2024, 3, 1)}});
    }
    static void fillRequired(VOROVOZ& w, const std::string& matnr) {
        if (host::text::trimRight(w.sle("Datum")->text()).find_first_not_of(" .") == std::string::npos)
            type(w.sle("Datum"), "010324");
        type(w.sle("Matnr"), matnr);
        w.sle("Menge_vgl")->SetData(500);
        host::test::settle();
        type(w.sle("Termin"), "150324");
    }
    static void press(const std::shared_ptr<vkPushButton>& b) {
        b->Activate().block()();
        host::test::settle();
    }
    // VOROVOZ.DBF and its indexes made anew, without requests.
    void noRequests() {
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("VOROVOZ") &&
                entry.path().filename() != "VOROVOZ.INI")
                std::filesystem::remove(entry.path());
        vorovoz::CHECKINDEX();
    }
    // The last number given, as the counter holds it.
    static void setCounter(int last) {
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
        ASSERT_TRUE(host::db::area().lockRecord());
        ASSERT_TRUE(host::db::area().fieldPut("ANFRNR", last));
        ASSERT_TRUE(host::db::area().commit());
        host::db::close();
        host::db::select(1);
    }
};

TEST_F(RequestWindowTest, AnEmptyTableOpensForANewRequestWithoutDefaults) {
    auto w = open();
    EXPECT_EQ(w->GetChangeState(), 3);
    EXPECT_EQ(w->title(), "Vorovozn [neu]");
    EXPECT_EQ(host::text::trimRight(w->sle("Datum")->text()).find_first_not_of(" ."), std::string::npos);
    EXPECT_EQ(w->className(), "VOROVOZ");
    EXPECT_TRUE(host::isDerivedFrom(*w, "_VOROVOZ"));
    EXPECT_TRUE(host::isDerivedFrom(*w, "vkDataDialog"));
}

TEST_F(RequestWindowTest, TheFirstSavedRequestGetsNumberOneAndTheCounterFollows) {
    auto w = open();
    fillRequired(*w, "M-100");
    EXPECT_EQ(w->GetChangeState(), 4);
    press(w->button("PBSave"));
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(w->title(), "Vorovozn");
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "MATNR", "MENGE_VGL"}),
              (std::vector<std::string>{"ANFRNR=000001 MATNR=M-100 MENGE_VGL=500"}));
    EXPECT_EQ(counter(), 1);
}

// The window keeps the counter open for its life, so that a save's own open and close of the
// counter do not start and end the counter's log of changes each time; closing the window closes
// every table it opened, and the last close of each leaves no log with changes behind (a log it
// keeps for the next session holds none).
TEST_F(RequestWindowTest, TheCounterStaysOpenWhileTheWindowIsAndClosesWithIt) {
    auto logs = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string file = entry.path().string();
            if (file.ends_with("-log") && !host::db::test::keptLog(file))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    auto w = open();
    EXPECT_NE(host::db::areaOf("ANFRNR"), 0);
    for (const char* material : {"M-1", "M-2"}) {
        if (w->GetChangeState() == 0)
            key(327725);  // Alt+Ins: a new request
        fillRequired(*w, material);
        press(w->button("PBSave"));
        EXPECT_EQ(w->GetChangeState(), 0);
        EXPECT_EQ(logs(), (std::vector<std::string>{"ANFRNR.DBF-log", "VOROVOZ.DBF-log"})) << material;
    }
    EXPECT_EQ(counter(), 2);
    w->EndDialog();
    host::test::settle();
    for (int n = 1; n < 20; ++n)
        EXPECT_FALSE(host::db::used(n)) << n;
    EXPECT_EQ(logs(), std::vector<std::string>{});
}

TEST_F(RequestWindowTest, NumbersFollowTheCounterAndANumberedRequestLeavesIt) {
    addRequest("000041", "OLD");
    {
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
        host::db::area().lockRecord();
        host::db::area().fieldPut("ANFRNR", 41);
        host::db::area().commit();
        host::db::close();
        host::db::select(1);
    }
    auto w = open();
    EXPECT_EQ(w->GetChangeState(), 0);
    key(327725);  // Alt+Ins: a new request
    fillRequired(*w, "NEW");
    press(w->button("PBSave"));
    EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), "000042");
    EXPECT_EQ(counter(), 42);
    // Saving the numbered request again takes no number.
    type(w->sle("Projekt"), "P7");
    press(w->button("PBSave"));
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "PROJEKT"}),
              (std::vector<std::string>{"ANFRNR=000041 PROJEKT=", "ANFRNR=000042 PROJEKT=P7"}));
}

TEST_F(RequestWindowTest, ACounterLockedElsewhereRefusesTheSaveAndWritesNothing) {
    auto w = open();
    fillRequired(*w, "M-1");
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
    int holder = host::db::selected();
    ASSERT_TRUE(host::db::area().lockRecord());
    host::db::select(w->dbSelect());
    press(w->button("PBSave"));
    EXPECT_EQ(boxes.back(), "Satzsperre|Kann Satzsperre nicht durchführen!"_cp);
    EXPECT_EQ(w->GetChangeState(), 4);
    EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), "");
    EXPECT_TRUE(records("VOROVOZ.DBF", {"ANFRNR"}).empty());
    host::db::close(holder);
    EXPECT_EQ(counter(), 0);
    host::db::select(w->dbSelect());
    press(w->button("PBSave"));
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR"}), (std::vector<std::string>{"ANFRNR=000001"}));
}

// The counter as read when its table was opened may be one another station has drawn since: the
// number comes from the value read under the lock.
TEST_F(RequestWindowTest, TheCounterIsReadAgainUnderItsLock) {
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
    int saving = host::db::selected();
    ASSERT_EQ(host::db::area().fieldGet("ANFRNR").number(), 0);
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
    int other = host::db::selected();
    ASSERT_TRUE(host::db::area().lockRecord());
    ASSERT_TRUE(host::db::area().fieldPut("ANFRNR", 41));
    ASSERT_TRUE(host::db::area().commit());
    host::db::area().unlockRecord(host::db::area().recno());
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("VOROVOZ.DBF"));
    int requests = host::db::selected();
    EXPECT_EQ(vorovoz::drawFromCounter(host::db::area(saving), host::db::area(requests)).number, 42);
    host::db::close(requests);
    host::db::close(saving);
    host::db::close(other);
    host::db::select(1);
    EXPECT_EQ(counter(), 42);
}

// Another station numbering while this one finds the highest request number is not refused: the
// requests are read before the counter is locked, with one move to the end of VOROVOZ1.NTX, deleted
// requests included. Every request was read under the lock, so that a station numbering meanwhile
// was refused "Kann Satzsperre nicht durchführen!" for as long as that took.
TEST_F(RequestWindowTest, TheHighestNumberIsFoundWithOneMoveWhileTheCounterIsFree) {
    for (int i = 1; i <= 30; ++i)
        addRequest(std::string(4, '0') + std::to_string(10 + (i * 7) % 30), "OLD");
    addRequest("000057", "OLD");
    addRequest("000003", "OLD");
    {
        ASSERT_NO_FATAL_FAILURE(openIndexed("VOROVOZ.DBF"));
        host::db::WorkArea& a = host::db::area();
        ASSERT_TRUE(a.goTo(a.lastRec() - 1) && a.lockRecord() && a.deleteMark() && a.commit());
        host::db::close();
    }
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
    int saving = host::db::selected();
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
    int station = host::db::selected();
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("VOROVOZ.DBF", host::db::OpenOptions().setReadOnly(true)));
    int requests = host::db::selected();
    ASSERT_TRUE(host::db::area(requests).addIndex("VOROVOZ1.NTX"));

    // At every move of the requests' area the other station tries to number.
    struct Station : host::db::NotificationClient {
        int area = 0;
        int moves = 0, refused = 0;
        void notify(int, int) override {
            ++moves;
            host::db::WorkArea& counter = host::db::area(area);
            if (counter.lockRecord(1))
                counter.unlockRecord(1);
            else
                ++refused;
        }
    };
    auto other = std::make_shared<Station>();
    other->area = station;
    host::db::area(requests).registerClient(other);
    EXPECT_EQ(vorovoz::drawFromCounter(host::db::area(saving), host::db::area(requests)).number, 58);
    EXPECT_EQ(other->moves, 1);
    EXPECT_EQ(other->refused, 0);
    host::db::area(requests).deregisterClient(other);
    for (int area : {requests, station, saving})
        host::db::close(area);
    host::db::select(1);
    EXPECT_EQ(counter(), 58);
}

// A counter restored from an older copy lies behind the numbers given since: the next number
// follows the highest request, wherever it lies in the table and deleted or not, because offers
// name their request by number.
TEST_F(RequestWindowTest, ACounterBehindTheRequestsDrawsAfterTheHighestNumber) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> requests;  // {number, deleted}, in table order
        int counter;
        const char* drawn;
    } cases[] = {
        {"the highest last", {{"000002", false}, {"000009", false}}, 3, "000010"},
        {"the highest first", {{"000009", false}, {"000002", false}}, 3, "000010"},
        {"the highest between", {{"000002", false}, {"000009", false}, {"000005", false}}, 3, "000010"},
        {"the highest deleted", {{"000002", false}, {"000009", true}}, 3, "000010"},
        {"a counter ahead keeps its lead", {{"000002", false}}, 41, "000042"},
        {"no requests", {}, 0, "000001"},
        {"only deleted requests", {{"000004", true}, {"000007", true}}, 0, "000008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("VOROVOZ") &&
                entry.path().filename() != "VOROVOZ.INI")
                std::filesystem::remove(entry.path());
        vorovoz::CHECKINDEX();
        for (const auto& [number, deleted] : c.requests) {
            addRequest(number, "OLD");
            if (deleted) {
                ASSERT_NO_FATAL_FAILURE(openIndexed("VOROVOZ.DBF"));
                host::db::WorkArea& a = host::db::area();
                ASSERT_TRUE(a.goTo(a.lastRec()) && a.lockRecord() && a.deleteMark() && a.commit());
                host::db::close();
            }
        }
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
        ASSERT_TRUE(host::db::area().lockRecord());
        ASSERT_TRUE(host::db::area().fieldPut("ANFRNR", c.counter));
        ASSERT_TRUE(host::db::area().commit());
        host::db::close();
        host::db::select(1);
        auto w = open();
        if (w->GetChangeState() == 0)
            key(327725);  // Alt+Ins: a new request
        fillRequired(*w, "NEW");
        press(w->button("PBSave"));
        EXPECT_EQ(w->GetChangeState(), 0);
        EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), c.drawn);
        EXPECT_EQ(counter(), std::stoi(c.drawn));
        w->EndDialog();
        host::test::settle();
    }
}

// Another program (Perl's XBase) appends a request without its index entry and without raising the
// counter while the window is open, as an import from another tool does: its number is in the table
// but not in VOROVOZ1.NTX, whose last key is then not the highest number. The next request saved in
// the window must not get that number a second time (offers and letters name a request by it): it
// follows the highest number in the table.
TEST_F(RequestWindowTest, ARequestAnotherProgramAppendedWithoutItsKeyKeepsItsNumberToItself) {
    struct Case {
        const char* name;
        const char* appended;
        const char* drawn;
    } cases[] = {
        {"the next number", "000003", "000004"},
        {"a number further on", "000050", "000051"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noRequests();
        addRequest("000001", "OLD");
        addRequest("000002", "OLD");
        ASSERT_NO_FATAL_FAILURE(setCounter(2));
        auto w = open();
        ASSERT_TRUE(w);
        host::ProgramResult appended = host::runProgram(
            {"perl", "-MXBase", "-e",
             "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
             "$t->set_record_hash($t->last_record + 1, ANFRNR => $ARGV[1], MATNR => 'IMPORT', MENGE_VGL => 5)"
             " or die $t->errstr; $t->close;",
             dir + "/VOROVOZ.DBF", c.appended});
        ASSERT_EQ(appended.exitCode, 0) << appended.errors;

        key(327725);  // Alt+Ins: a new request
        fillRequired(*w, "NEW");
        press(w->button("PBSave"));
        EXPECT_EQ(w->GetChangeState(), 0) << (boxes.empty() ? "" : boxes.back());
        EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), c.drawn);
        EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "MATNR"}),
                  (std::vector<std::string>{"ANFRNR=000001 MATNR=OLD", "ANFRNR=000002 MATNR=OLD",
                                            std::string("ANFRNR=") + c.appended + " MATNR=IMPORT",
                                            std::string("ANFRNR=") + c.drawn + " MATNR=NEW"}));
        EXPECT_EQ(counter(), std::stoi(c.drawn));
        w->EndDialog();
        host::test::settle();
    }
}

// A counter that cannot be opened or has no visible record refuses the save with a message: no
// number, no record, the window still holding the typed request on its own work area.
TEST_F(RequestWindowTest, ACounterThatCannotBeReadRefusesTheSave) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> spoil;
        const char* box;  // what the box shown says, "title|text" or a part
    } cases[] = {
        {"record deleted",
         [](const std::string&) {
             host::db::selectFree();
             ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
             ASSERT_TRUE(host::db::area().lockRecord());
             ASSERT_TRUE(host::db::area().deleteMark());
             ASSERT_TRUE(host::db::area().commit());
             host::db::close();
         },
         "Vorovoz Nr.|Der Nummernzähler ANFRNR.DBF enthält keinen Satz."},
        {"missing", [](const std::string& dir) { std::filesystem::remove(dir + "/ANFRNR.DBF"); },
         "ANFRNR.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        fillRequired(*w, "M-1");
        c.spoil(dir);
        host::db::select(w->dbSelect());
        boxes.clear();
        press(w->button("PBSave"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(host::cp850::fromUtf8(c.box)), std::string::npos) << boxes[0];
        EXPECT_EQ(w->GetChangeState(), 4);
        EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), "");
        EXPECT_EQ(host::text::trimRight(w->sle("Matnr")->text()), "M-1");
        EXPECT_EQ(host::db::selected(), w->dbSelect());
        EXPECT_TRUE(records("VOROVOZ.DBF", {"ANFRNR"}).empty());
        w->UndoAll();
        w->EndDialog();
        host::test::settle();
    }
}

// A number once drawn is never drawn again: when the write after it fails, the request keeps its
// number and the next save uses it.
TEST_F(RequestWindowTest, ARequestWhoseWriteFailedKeepsItsNumberForTheNextSave) {
    auto w = open();
    fillRequired(*w, "M-1");
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("VOROVOZ.DBF"));
    int holder = host::db::selected();
    ASSERT_TRUE(host::db::area().lockFile());
    host::db::select(w->dbSelect());
    boxes.clear();
    press(w->button("PBSave"));
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(w->GetChangeState(), 4);
    EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), "000001");
    EXPECT_EQ(counter(), 1);
    host::db::close(holder);
    host::db::select(w->dbSelect());
    EXPECT_TRUE(records("VOROVOZ.DBF", {"ANFRNR"}).empty());
    press(w->button("PBSave"));
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "MATNR"}),
              (std::vector<std::string>{"ANFRNR=000001 MATNR=M-1"}));
    EXPECT_EQ(counter(), 1);
}

// A request changed by another station while the window shows it: saving the window's stale copy
// over that change is refused with a message, and the window shows the stored record instead.
TEST_F(RequestWindowTest, AChangeSavedElsewhereIsNotOverwrittenSilently) {
    addRequest("000001", "A");
    auto w = open();
    type(w->sle("Projekt"), "FENSTER");
    ASSERT_EQ(w->GetChangeState(), 2);
    // Another station, which writes the table with every index of it, as each station does.
    ASSERT_NO_FATAL_FAILURE(openIndexed("VOROVOZ.DBF"));
    ASSERT_TRUE(host::db::area().lockRecord());
    ASSERT_TRUE(host::db::area().fieldPut("PROJEKT", "ANDERER"));
    ASSERT_TRUE(host::db::area().commit());
    host::db::close();
    host::db::select(w->dbSelect());
    boxes.clear();
    press(w->button("PBSave"));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(records("VOROVOZ.DBF", {"PROJEKT"}), (std::vector<std::string>{"PROJEKT=ANDERER"}));
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(host::text::trimRight(w->sle("Projekt")->text()), "ANDERER");
}

TEST_F(RequestWindowTest, TheLastSixDigitNumberIsNeverExceeded) {
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("ANFRNR.DBF"));
    host::db::area().lockRecord();
    host::db::area().fieldPut("ANFRNR", 999999);
    host::db::area().commit();
    host::db::close();
    host::db::select(1);
    auto w = open();
    fillRequired(*w, "M-1");
    press(w->button("PBSave"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("sechsstelligen"), std::string::npos);
    EXPECT_TRUE(records("VOROVOZ.DBF", {"ANFRNR"}).empty());
    EXPECT_EQ(counter(), 999999);
}

TEST_F(RequestWindowTest, TheStatesSwitchTitleCommandsButtonsAndHotKeys) {
    addGroup("G1", "Gruppe eins");
    addRequest("000001", "A", "G1");
    addRequest("000002", "B");
    auto w = open();
    struct Expect {
        const char* title;
        const char* commands;
        bool save;
        const char* cancel;
        const char* stateTip;
    };
    auto check = [&](const Expect& e) {
        EXPECT_EQ(w->title(), host::cp850::fromUtf8(e.title));
        EXPECT_EQ(commands(*w, {1001, 1005, 1006, 1007, 1008, 1009, 1030}), e.commands);
        EXPECT_EQ(w->button("PBSave")->isEnabled(), e.save);
        EXPECT_EQ(w->button("PBCancel")->GetCaption(), host::cp850::fromUtf8(e.cancel));
        auto bar = std::dynamic_pointer_cast<vkToolBar>(w->Toolbar());
        EXPECT_EQ(bar->GetToolTip(1015), host::cp850::fromUtf8(e.stateTip));
    };
    check({"Vorovozn", "1001:m+t+ 1005:m+t+ 1006:m+t+ 1007:m+ 1008:m- 1009:m+t+ 1030:t+", false, "A&bbrechen",
           "Aktuellen Datensatz löschen [Alt+Entf]"});
    EXPECT_EQ(w->label("LiefGrpBen")->caption().text().substr(0, 11), "Gruppe eins");
    type(w->sle("Projekt"), "X");
    check({"Vorovozn [geändert]", "1001:m-t- 1005:m-t- 1006:m-t- 1007:m- 1008:m+ 1009:m+t+ 1030:t-", true,
           "&Rückgängig", "Alle Änderungen zurücknehmen"});
    // The hot keys do nothing while the record is edited.
    key(kAltHome);
    key(kF2);
    EXPECT_EQ(w->GetChangeState(), 2);
    press(w->button("PBCancel"));
    check({"Vorovozn", "1001:m+t+ 1005:m+t+ 1006:m+t+ 1007:m+ 1008:m- 1009:m+t+ 1030:t+", false, "A&bbrechen",
           "Aktuellen Datensatz löschen [Alt+Entf]"});
    // Alt+PgDn moves in state 0 and the group name follows the record.
    key(327714);
    EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), "000002");
    EXPECT_EQ(w->label("LiefGrpBen")->caption().text(), "");
    // "~Neu" ends in state 3 with today's date and the clerk placeholder.
    std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1005);
    host::test::settle();
    check({"Vorovozn [neu]", "1001:m-t- 1005:m-t- 1006:m-t- 1007:m- 1008:m+ 1009:m+t+ 1030:t-", false,
           "&Rückgängig", "Anfügemodus abbrechen"});
    EXPECT_EQ(w->sle("Datum")->text(), "01.03.24");
    EXPECT_EQ(w->combo("cbName")->entry()->text(), vorovoz::clerkPlaceholder());
    type(w->sle("Projekt"), "Y");
    check({"Vorovozn [neu geändert]", "1001:m-t- 1005:m-t- 1006:m-t- 1007:m- 1008:m+ 1009:m+t+ 1030:t-", true,
           "&Rückgängig", "Alle Änderungen zurücknehmen"});
    // Esc in an edited new record asks to save first; "Nein" closes the window and stores nothing.
    boxes.clear();
    answers = {2};
    key(27);
    host::test::settle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(w->status(), 0);
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "PROJEKT"}),
              (std::vector<std::string>{"ANFRNR=000001 PROJEKT=", "ANFRNR=000002 PROJEKT="}));
}

TEST_F(RequestWindowTest, AReadOnlyWindowOffersOnlyMovingAndOutput) {
    addRequest("000001", "A");
    auto w = open(0);
    EXPECT_EQ(w->title(), "Vorovozn [readonly]");
    EXPECT_EQ(commands(*w, {1001, 1005, 1006, 1007, 1008, 1015}),
              "1001:m+t+ 1005:m-t- 1006:m-t- 1007:m- 1008:m- 1015:t-");
    EXPECT_EQ(w->button("PBCancel")->GetCaption(), "A&bbrechen");
    EXPECT_FALSE(w->button("PBSave")->isEnabled());
}

TEST_F(RequestWindowTest, DuplicatingCarriesElevenValuesButNotTheNumber) {
    addRecord("USER.DBF", {{"NAME", "Huber"}});
    addGroup("G1", "Gruppe eins");
    addRecord("VOROVOZ.DBF", {{"ANFRNR", "000007"},
                              {"DATUM", host::makeDate(2024, 2, 1)},
                              {"NAME", "Huber"},
                              {"PROJEKT", "P1"},
                              {"TERMIN", host::makeDate(2024, 4, 1)},
                              {"MATNR", "M-7"},
                              {"BEN", "Welle"},
                              {"MENGE_VGL", 300},
                              {"CODE", "G1"},
                              {"BEM", "Zwei\r\nZeilen\r\n"}});
    auto w = open();
    std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1006);
    host::test::settle();
    EXPECT_EQ(w->GetChangeState(), 3);
    EXPECT_TRUE(w->aDuplicate.array()->empty());
    EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), "");
    EXPECT_EQ(host::text::trimRight(w->sle("Matnr")->text()), "M-7");
    type(w->sle("Serie"), "S");
    // The first edit leaves the duplicated clerk shown.
    EXPECT_EQ(host::text::trimRight(w->combo("cbName")->entry()->text()), "Huber");
    press(w->button("PBSave"));
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "NAME", "PROJEKT", "MATNR", "CODE", "DATUM", "SERIE"}),
              (std::vector<std::string>{
                  "ANFRNR=000007 NAME=Huber PROJEKT=P1 MATNR=M-7 CODE=G1 DATUM=20240201 SERIE=",
                  "ANFRNR=000008 NAME=Huber PROJEKT=P1 MATNR=M-7 CODE=G1 DATUM=20240201 SERIE=S"}));
}

TEST_F(RequestWindowTest, TheClerkPlaceholderIsNeverStored) {
    addRecord("USER.DBF", {{"NAME", "Huber"}});
    addRequest("000001", "A");
    auto w = open();
    std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1005);
    host::test::settle();
    fillRequired(*w, "B");
    // The first edit keeps the placeholder as it is: it is set once, for the new record.
    EXPECT_EQ(w->combo("cbName")->entry()->text(), vorovoz::clerkPlaceholder());
    press(w->button("PBSave"));
    EXPECT_EQ(records("VOROVOZ.DBF", {"MATNR", "NAME"}),
              (std::vector<std::string>{"MATNR=A NAME=", "MATNR=B NAME="}));
}

// Choosing the clerk is often the first change of a new request: the choice must stand when the
// request moves to "new edited", and reach the table.
TEST_F(RequestWindowTest, AClerkChosenAsTheFirstChangeOfANewRequestIsKept) {
    for (const char* name : {"Huber", "Meier"})
        addRecord("USER.DBF", {{"NAME", name}});
    addRequest("000001", "A");
    auto w = open();
    key(327725);  // Alt+Ins
    ASSERT_EQ(w->GetChangeState(), 3);
    auto clerks = w->combo("cbName");
    ASSERT_EQ(clerks->entry()->text(), vorovoz::clerkPlaceholder());
    host::SetAppFocus(clerks);
    host::test::settle();
    key(0x10028);  // Down: the first clerk
    EXPECT_EQ(w->GetChangeState(), 4);
    EXPECT_EQ(host::text::trimRight(clerks->entry()->text()), "Huber");
    fillRequired(*w, "B");
    press(w->button("PBSave"));
    EXPECT_EQ(records("VOROVOZ.DBF", {"MATNR", "NAME"}),
              (std::vector<std::string>{"MATNR=A NAME=", "MATNR=B NAME=Huber"}));
}

TEST_F(RequestWindowTest, TheGroupCodeMustExistAndShowsItsName) {
    addGroup("G1", "Gruppe eins");
    auto w = open();
    fillRequired(*w, "M");
    type(w->sle("Code"), "XX");
    press(w->button("PBSave"));
    EXPECT_EQ(statusMessage(), "Lieferantengruppe nicht vorhanden!");
    EXPECT_TRUE(records("VOROVOZ.DBF", {"ANFRNR"}).empty());
    EXPECT_EQ(counter(), 0);
    host::SetAppFocus(w->sle("Code"));
    host::test::settle();
    key(kHome);
    for (int i = 0; i < 4; ++i)
        key(kDelete);
    type(w->sle("Code"), "G1");
    press(w->button("PBSave"));

    EXPECT_EQ(w->label("LiefGrpBen")->caption().text().substr(0, 11), "Gruppe eins");
    EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "CODE"}),
              (std::vector<std::string>{"ANFRNR=000001 CODE=G1"}));
}

// The code is sought as typed, padded to its four places: other letter cases or leading blanks do
// not find the group.
TEST_F(RequestWindowTest, TheGroupCodeIsSoughtAsTypedPaddedToFourPlaces) {
    addGroup("A", "Gruppe A");
    addGroup("G1", "Gruppe eins");
    auto w = open();
    struct Case {
        const char* typed;
        bool found;
        const char* name;
    } cases[] = {{"A", true, "Gruppe A"}, {"G1", true, "Gruppe eins"}, {"g1", false, ""}, {" G1", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->label("LiefGrpBen")->setCaption(host::Value(""));
        w->sle("Code")->SetData(c.typed);
        EXPECT_EQ(w->PostValid(w->control("Code")), c.found);
        EXPECT_EQ(host::text::trimRight(w->label("LiefGrpBen")->caption().text()), c.name);
        EXPECT_EQ(host::db::selected(), w->dbSelect());
    }
}

TEST_F(RequestWindowTest, TheRemarkIsStoredAsHardLinesOfAtMostSeven) {
    auto w = open();
    fillRequired(*w, "M");
    auto remark = w->mle("mleBem");
    std::string longLine;
    for (int i = 0; i < 12; ++i)
        longLine += "Wort" + std::to_string(i) + " ";
    type(remark, longLine);
    int shown = remark->lineFromChar(int(host::text::trimRight(remark->text()).size()));
    ASSERT_GT(shown, 1);
    press(w->button("PBSave"));
    std::string stored = records("VOROVOZ.DBF", {"BEM"}).at(0);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), shown);
    EXPECT_EQ(stored.substr(stored.size() - 2), "\r\n");

    // Seven lines are taken, eight refused.
    for (int lines : {7, 8}) {
        SCOPED_TRACE(lines);
        std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1005);
        host::test::settle();
        fillRequired(*w, "L" + std::to_string(lines));
        for (int i = 1; i <= lines; ++i) {
            type(remark, "Z" + std::to_string(i));
            if (i < lines)
                key(13);
        }
        press(w->button("PBSave"));
        if (lines == 7) {
            EXPECT_EQ(w->GetChangeState(), 0);
            EXPECT_EQ(records("VOROVOZ.DBF", {"BEM"}).back(),
                      "BEM=Z1\r\nZ2\r\nZ3\r\nZ4\r\nZ5\r\nZ6\r\nZ7\r\n");
        } else {
            EXPECT_EQ(statusMessage(), "Bemerkung länger als 7 Zeilen!"_cp);
            EXPECT_EQ(w->GetChangeState(), 4);
        }
    }
    EXPECT_EQ(records("VOROVOZ.DBF", {"MATNR"}).size(), 2u);
}

// Seven full display lines fit the entry, but with a line end after each they are longer than the
// field: such a remark is refused rather than cut off when written. In the window's fixed-pitch
// font seven lines stay within the field; a narrower font makes the case.
TEST_F(RequestWindowTest, ARemarkWhoseLineEndsWouldNotFitItsFieldIsRefused) {
    auto w = open();
    fillRequired(*w, "M");
    auto remark = w->mle("mleBem");
    EXPECT_EQ(remark->fontCompoundName(), "9.Courier New");
    remark->setFontCompoundName("8.Arial");
    host::SetAppFocus(remark);
    host::test::settle();
    auto lines = [&] { return remark->lineFromChar(int(host::text::trimRight(remark->text()).size())); };
    for (int typed = 0; lines() <= 7 && typed < 400; ++typed)
        key(typed % 6 == 5 ? ' ' : 'a' + typed % 6);
    key(8);  // back from the eighth line
    ASSERT_EQ(lines(), 7);
    std::size_t typed = host::text::trimRight(remark->text()).size();
    ASSERT_GT(typed + 2 * 7, 294u);
    press(w->button("PBSave"));
    EXPECT_EQ(statusMessage(), "Bemerkung zu lang: höchstens 294 Zeichen mit Zeilenenden!"_cp);
    EXPECT_TRUE(records("VOROVOZ.DBF", {"ANFRNR"}).empty());
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(w->GetChangeState(), 4);
}

TEST_F(RequestWindowTest, ClosingAsksAsTheSettingsSayAndNeverDropsEditsSilently) {
    addRequest("000001", "A");
    writeIni({"[OPTIONS]", "CLOSE=ON"});
    auto w = open();
    answers = {2};  // No
    w->EndDialog();
    host::test::settle();
    EXPECT_EQ(w->status(), 1);
    EXPECT_EQ(boxes.back(), "Fenster schließen|Wollen Sie wirklich dieses Fenster schließen?"_cp);

    writeIni({"[OPTIONS]", "CLOSE=OFF"});
    type(w->sle("Projekt"), "changed");
    answers = {3};  // Cancel: stays open, still edited
    w->EndDialog();
    host::test::settle();
    EXPECT_EQ(w->status(), 1);
    EXPECT_EQ(w->GetChangeState(), 2);
    answers = {1};  // Yes: saved, then closed
    w->EndDialog();
    host::test::settle();
    EXPECT_EQ(w->status(), 0);
    EXPECT_EQ(records("VOROVOZ.DBF", {"PROJEKT"}), (std::vector<std::string>{"PROJEKT=changed"}));
    EXPECT_EQ(sortCaption->ItemCaption(), "");
}

// The question before closing an edited record: No closes and keeps the table as it was; Yes
// with a record that does not validate keeps the window open, its edits and the table untouched.
TEST_F(RequestWindowTest, ClosingAnEditedRequestSavesOnlyWhenToldAndValid) {
    addRequest("000001", "A");
    struct Case {
        const char* name;
        const char* matnr;  // typed over the material number: empty fails validation
        int answer;
        bool closed;
    } cases[] = {{"no", "NEU", 2, true}, {"yes, invalid", "", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        w->sle("Matnr")->SetData(c.matnr);
        host::test::settle();
        ASSERT_EQ(w->GetChangeState(), 2);
        boxes.clear();
        answers = {c.answer};
        w->EndDialog();
        host::test::settle();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(w->status(), c.closed ? 0 : 1);
        EXPECT_EQ(records("VOROVOZ.DBF", {"MATNR"}), (std::vector<std::string>{"MATNR=A"}));
        if (!c.closed) {
            EXPECT_EQ(w->GetChangeState(), 2);
            w->UndoAll();
            w->EndDialog();
            host::test::settle();
        }
    }
}

// A window whose own table, one of its index files or a lookup table cannot be opened is not
// built: the user is told, nothing it opened stays open, and the selection is as it was.
// A table that cannot be opened keeps the window from being built, with one box and no work area
// left open; an index file that is missing is built again from its table by the window, which the
// table's lock allows when no other station holds a lock of it, and the window opens.
TEST_F(RequestWindowTest, AWindowWhoseTablesCannotOpenIsNotBuiltAndAMissingIndexIsBuiltAgain) {
    struct Case {
        const char* opener;
        const char* missing;
    } cases[] = {
        {"VOROVOZDLG", "USER.DBF"},     {"VOROVOZDLG", "LGRP12.NTX"},   {"VOROVOZDLG", "VOROVOZ.DBF"},
        {"VOROVOZDLG", "VOROVOZ3.NTX"}, {"ANGEBOTDLG", "VOROVOZ1.NTX"}, {"ANGEBOTDLG", "LIEF.DBF"},
        {"ANGEBOTDLG", "ANGEBOT5.NTX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        bool index = std::string_view(c.missing).ends_with(".NTX");
        std::filesystem::path file = dir + "/" + c.missing, aside = dir + "/aside";
        std::filesystem::rename(file, aside);
        boxes.clear();
        int before = host::db::selected();
        vorovoz::runAction(c.opener);
        host::test::settle();
        auto window = frontWindow<vorovoz::RecordWindow>();
        EXPECT_EQ(bool(window), index);
        EXPECT_EQ(boxes.size(), index ? 0u : 1u);
        EXPECT_EQ(std::filesystem::exists(file), index);
        if (window) {
            window->EndDialog();
            host::test::settle();
        }
        for (int n = 1; n < 10; ++n)
            EXPECT_FALSE(host::db::used(n)) << n;
        if (!index) {
            EXPECT_EQ(host::db::selected(), before);
        }
        std::filesystem::rename(aside, file);
    }
    // With every file back, the windows open.
    EXPECT_TRUE(openWindow<VOROVOZ>("VOROVOZDLG"));
}

TEST_F(RequestWindowTest, TwoWindowsWorkIndependently) {
    addRequest("000001", "A");
    auto first = open();
    auto second = open();
    ASSERT_NE(first, second);
    EXPECT_NE(first->dbSelect(), second->dbSelect());
    EXPECT_NE(first->nLG1, second->nLG1);
    int firstArea = first->dbSelect();
    first->EndDialog();
    host::test::settle();
    EXPECT_FALSE(host::db::used(firstArea));
    type(second->sle("Projekt"), "Q");
    press(second->button("PBSave"));
    EXPECT_EQ(records("VOROVOZ.DBF", {"PROJEKT"}), (std::vector<std::string>{"PROJEKT=Q"}));
}

}  // namespace
