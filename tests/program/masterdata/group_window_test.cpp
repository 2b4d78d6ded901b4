// The supplier-group window: the member list, the membership chosen in the two-list selection
// (removals and additions written, an unchanged choice writing nothing), and the group delete
// with its memberships.

#include "program/masterdata/group_window.h"

#include <fstream>
#include <optional>
#include "library/controls/vkListBox.h"
#include "platform/db/db_file.h"
#include "platform/events/key_codes.h"
#include "platform/gui/clipboard.h"
#include "program/masterdata/cascade_delete.h"
#include "program/masterdata/selection_dialog.h"
#include "program/services/action_registry.h"
#include "program/shell/error_handler.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/program/masterdata/lock_holder.h"
#include "tests/program/requests/requests_fixture.h"
#include "tests/program/shell/xbase_files.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using host::Value;

class GroupWindow : public requests_test::RecordWindowTest {
protected:
    void SetUp() override {
        for (auto [name, name1, ort] : {std::tuple{"BAUER", "Bauer GmbH", "Bonn"},
                                        {"ABEL", "Abel KG", "Aachen"},
                                        {"ZINK", "Zink AG", "Zell"}})
            addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)}, {"NAME1", Value(name1)}, {"ORT", Value(ort)}});
        addRecord("LIEFGRP1.DBF", {{"CODE", Value("G1")}, {"BEN1", Value("Schrauben")}});
        addRecord("LIEFGRP1.DBF", {{"CODE", Value("G2")}, {"BEN1", Value("Muttern")}});
        for (auto [code, name] : {std::pair{"G1", "ZINK"}, {"G1", "BAUER"}, {"G2", "ABEL"}, {"G1", "GONE"}})
            addRecord("LIEFGRP2.DBF", {{"CODE", Value(code)}, {"LIEFNAME", Value(name)}});
        vorovoz::runAction("LIEFGRPDLG");
        host::test::settle();
        window = frontWindow<vorovoz::LIEFGRP>();
        ASSERT_TRUE(window);
    }
    void TearDown() override { host::test::setIdleHook({}); }

    std::shared_ptr<vorovoz::AUSWAHL> selection() const {
        for (const auto& child : host::AppDesktop()->childList())
            if (auto d = std::dynamic_pointer_cast<vorovoz::AUSWAHL>(child); d && d->status() == 1)
                return d;
        return nullptr;
    }
    // The steps in the selection, one per idle moment; by the button, the choice is an operation
    // of the window on its files, as the user starts it.
    void choose(std::vector<std::function<void(vorovoz::AUSWAHL&)>> steps, bool byButton = false) {
        std::size_t next = 0;
        host::test::setIdleHook([&] {
            if (auto d = selection())
                next < steps.size() ? steps[next++](*d) : d->EndDialog();
        });
        if (byButton)
            host::input::click(window->button("PBLief"), {5, 5});
        else
            window->Auswahl();
        host::test::settle();
        host::test::setIdleHook({});
        EXPECT_EQ(next, steps.size());
    }
    static std::shared_ptr<vkListBox> list(vorovoz::AUSWAHL& d, const char* name) {
        return std::dynamic_pointer_cast<vkListBox>(d.control(name));
    }
    std::vector<std::string> memberships() { return records("LIEFGRP2.DBF", {"CODE", "LIEFNAME"}); }
    std::string chooseBesideALockOf(int lockedRow);
    std::string storeAChoiceWhoseListMeetsADamagedRecord(int lockedRow);
    // The member list's short names, one blank between them.
    std::string listedNames() const {
        std::string listed;
        const std::string text = window->mle("mleLief")->text();
        for (std::size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2)
            listed += (listed.empty() ? "" : " ") + host::text::trimRight(text.substr(at, 10));
        return listed;
    }

    std::shared_ptr<vorovoz::LIEFGRP> window;
};

TEST_F(GroupWindow, TheMemberListShowsTheGroupsSuppliersInShortNameOrder) {
    std::string text = window->mle("mleLief")->text();
    std::string bauer = std::string("BAUER     ") + " Bauer GmbH" + std::string(20, ' ') + " " +
                        std::string(30, ' ') + " " + std::string(5, ' ') + " Bonn" + std::string(16, ' ');
    ASSERT_EQ(bauer.size(), 99u);
    // GONE has no supplier record: its short name alone.
    EXPECT_EQ(text.substr(0, 101), bauer + "\r\n");
    EXPECT_EQ(text.substr(101, 12), "GONE      \r\n");
    EXPECT_EQ(text.substr(113, 10), "ZINK      ");
    // The fixed pitch lines the columns up.
    EXPECT_EQ(window->mle("mleLief")->fontCompoundName(), "9.Courier New");
    EXPECT_TRUE(window->button("PBLief")->isEnabled());
    window->appendData();
    host::test::settle();
    EXPECT_EQ(window->mle("mleLief")->text(), "");
    EXPECT_FALSE(window->button("PBLief")->isEnabled());
}

TEST_F(GroupWindow, TheChosenMembersAreWrittenRemovalsBeforeAdditions) {
    std::vector<std::string> chosenAtStart, restAtStart;
    choose({
        [&](vorovoz::AUSWAHL& d) {
            for (int i = 1; i <= list(d, "lbWahl")->numItems(); ++i)
                chosenAtStart.push_back(list(d, "lbWahl")->GetItem(Value(i)).substr(0, 10));
            for (int i = 1; i <= list(d, "lbRest")->numItems(); ++i)
                restAtStart.push_back(list(d, "lbRest")->GetItem(Value(i)).substr(0, 10));
            EXPECT_FALSE(d.button("PBSave")->isEnabled());
            list(d, "lbRest")->SetData(list(d, "lbRest")->GetItem(Value(1)));  // ABEL
            host::input::click(d.button("PBHinz"), {5, 5});
        },
        [](vorovoz::AUSWAHL& d) {
            list(d, "lbWahl")->SetData(list(d, "lbWahl")->GetItem(Value(2)));  // ZINK
            host::input::click(d.button("PBEntf"), {5, 5});
        },
        [](vorovoz::AUSWAHL& d) {
            host::input::click(d.button("PBSave"), {5, 5});
        },
    });
    EXPECT_EQ(chosenAtStart, (std::vector<std::string>{"BAUER     ", "ZINK      "}));
    EXPECT_EQ(restAtStart, (std::vector<std::string>{"ABEL      "}));
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G1 LIEFNAME=BAUER", "CODE=G2 LIEFNAME=ABEL",
                                                       "CODE=G1 LIEFNAME=ABEL"}));
    EXPECT_NE(window->mle("mleLief")->text().find("ABEL"), std::string::npos);
    // No row stays locked after the choice was written, the one appended last included.
    EXPECT_TRUE(lockableFromOutside(dir + "/LIEFGRP2.DBF", 5));
}

TEST_F(GroupWindow, AMemberAddedElsewhereWhileTheListsAreOpenStays) {
    choose({
        [this](vorovoz::AUSWAHL& d) {
            // Another station makes ABEL a member of the group meanwhile.
            addRecord("LIEFGRP2.DBF", {{"CODE", Value("G1")}, {"LIEFNAME", Value("ABEL")}});
            list(d, "lbWahl")->SetData(list(d, "lbWahl")->GetItem(Value(2)));  // ZINK
            host::input::click(d.button("PBEntf"), {5, 5});
        },
        [](vorovoz::AUSWAHL& d) {
            host::input::click(d.button("PBSave"), {5, 5});
        },
    });
    // ZINK, moved out, goes; GONE, whose supplier record is gone, goes; ABEL, which the user never
    // saw as a member, stays.
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G1 LIEFNAME=BAUER", "CODE=G2 LIEFNAME=ABEL",
                                                       "CODE=G1 LIEFNAME=ABEL"}));
}

// Another program (Perl's XBase, an import) appends the row G1|ABEL without its index entries while
// the window holds the memberships. The selection shows ABEL among the chosen: shown among the rest
// and chosen, it would be appended a second time. Left chosen, its row stays as it is; moved out in
// a second choice, its row goes.
TEST_F(GroupWindow, AMemberAnotherProgramAppendedWithoutItsKeysIsShownChosenAndGoesWhenMovedOut) {
    host::db::test::runProgram({"perl", "-MXBase", "-e",
                                "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
                                "$t->set_record_hash($t->last_record + 1, CODE => 'G1', LIEFNAME => 'ABEL')"
                                " or die $t->errstr; $t->close;",
                                dir + "/LIEFGRP2.DBF"});
    auto shown = [&](vorovoz::AUSWAHL& d, const char* name) {
        std::vector<std::string> names;
        for (int i = 1; i <= list(d, name)->numItems(); ++i)
            names.push_back(host::text::trimRight(list(d, name)->GetItem(Value(i)).substr(0, 10)));
        return names;
    };
    // Moves the chosen supplier `name` out, where it is shown among the chosen.
    auto moveOut = [&](vorovoz::AUSWAHL& d, const std::string& name) {
        const std::vector<std::string> chosen = shown(d, "lbWahl");
        const auto at = std::find(chosen.begin(), chosen.end(), name);
        if (at == chosen.end())
            return;
        list(d, "lbWahl")->SetData(list(d, "lbWahl")->GetItem(Value(int(at - chosen.begin()) + 1)));
        host::input::click(d.button("PBEntf"), {5, 5});
    };
    // A choice the lists do not let be saved is cancelled: the dialog ends either way.
    auto saveOrCancel = [](vorovoz::AUSWAHL& d) {
        host::input::click(d.button(d.button("PBSave")->isEnabled() ? "PBSave" : "PBCancel"), {5, 5});
    };
    std::vector<std::string> chosenAtStart, restAtStart;
    choose({
        [&](vorovoz::AUSWAHL& d) {
            chosenAtStart = shown(d, "lbWahl");
            restAtStart = shown(d, "lbRest");
            moveOut(d, "ZINK");
        },
        saveOrCancel,
    });
    EXPECT_EQ(chosenAtStart, (std::vector<std::string>{"ABEL", "BAUER", "ZINK"}));
    EXPECT_EQ(restAtStart, (std::vector<std::string>{}));
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G1 LIEFNAME=BAUER", "CODE=G2 LIEFNAME=ABEL",
                                                       "CODE=G1 LIEFNAME=ABEL"}));
    choose({
        [&](vorovoz::AUSWAHL& d) {
            EXPECT_EQ(shown(d, "lbWahl"), (std::vector<std::string>{"ABEL", "BAUER"}));
            moveOut(d, "ABEL");
        },
        saveOrCancel,
    });
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G1 LIEFNAME=BAUER", "CODE=G2 LIEFNAME=ABEL"}));
    EXPECT_EQ(listedNames(), "BAUER");
}

// Another program (Perl's XBase, an import) appends the supplier ADLER and its row of G1 without
// their index entries while the window is open. The choice lists ADLER among the chosen, and a
// choice that leaves it there keeps its row: taken for a supplier whose record is gone, the row
// would go without the user asking. A supplier imported alone is listed, and can be chosen.
TEST_F(GroupWindow, ASupplierAnotherProgramAppendedWithoutItsKeysIsListedAndKeepsItsRow) {
    auto append = [&](const std::string& table, const std::string& record) {
        xbase::appendWithoutKeys(dir + "/" + table, record);
    };
    append("LIEF.DBF", "LIEFNAME => 'ADLER', NAME1 => 'Adler OHG'");
    append("LIEF.DBF", "LIEFNAME => 'AAL', NAME1 => 'Aal KG'");
    append("LIEFGRP2.DBF", "CODE => 'G1', LIEFNAME => 'ADLER'");
    auto shown = [&](vorovoz::AUSWAHL& d, const char* name) {
        std::vector<std::string> names;
        for (int i = 1; i <= list(d, name)->numItems(); ++i)
            names.push_back(host::text::trimRight(list(d, name)->GetItem(Value(i)).substr(0, 10)));
        return names;
    };
    std::vector<std::string> chosenAtStart, restAtStart;
    choose({
        [&](vorovoz::AUSWAHL& d) {
            chosenAtStart = shown(d, "lbWahl");
            restAtStart = shown(d, "lbRest");
            // AAL is chosen.
            list(d, "lbRest")->SetData(list(d, "lbRest")->GetItem(Value(1)));
            host::input::click(d.button("PBHinz"), {5, 5});
        },
        [&](vorovoz::AUSWAHL& d) {
            host::input::click(d.button("PBSave"), {5, 5});
        },
    });
    EXPECT_EQ(chosenAtStart, (std::vector<std::string>{"ADLER", "BAUER", "ZINK"}));
    EXPECT_EQ(restAtStart, (std::vector<std::string>{"AAL", "ABEL"}));
    std::vector<std::string> rows = memberships();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"CODE=G1 LIEFNAME=AAL", "CODE=G1 LIEFNAME=ADLER",
                                              "CODE=G1 LIEFNAME=BAUER", "CODE=G1 LIEFNAME=ZINK",
                                              "CODE=G2 LIEFNAME=ABEL"}));
    // The member list shows the imported suppliers with their names.
    EXPECT_NE(window->mle("mleLief")->text().find("ADLER      Adler OHG"), std::string::npos)
        << window->mle("mleLief")->text();
    EXPECT_EQ(listedNames(), "AAL ADLER BAUER ZINK");
}

// The choice of the button (an operation of the window) meets a failed write of the memberships
// after its first removal: nothing of it is stored, neither that removal nor the others nor the
// addition, the one box says that it was stopped, and no row stays locked. Chosen again, it is
// stored whole. Perl's XBase reads the memberships back.
TEST_F(GroupWindow, AChoiceThatMeetsAnErrorAfterItsFirstRemovalStoresNothing) {
    std::vector<int> ends;
    vorovoz::installStandardErrorHandler([&](int status) { ends.push_back(status); });
    const std::vector<std::string> before = xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"});
    ASSERT_EQ(before, (std::vector<std::string>{"G1|ZINK", "G1|BAUER", "G2|ABEL", "G1|GONE"}));
    // ABEL alone: BAUER and ZINK moved out, GONE (no supplier record) goes too.
    auto chooseAbelAlone = [&] {
        std::size_t steps = 0;
        host::test::setIdleHook([&] {
            auto d = selection();
            if (!d)
                return;
            switch (steps++) {
                case 0:
                    list(*d, "lbWahl")->setData(Value::array({1, 2}), true);
                    host::input::click(d->button("PBEntf"), {5, 5});
                    break;
                case 1:
                    list(*d, "lbRest")->setData(Value::array({1}), true);  // ABEL
                    host::input::click(d->button("PBHinz"), {5, 5});
                    break;
                case 2:
                    host::input::click(d->button("PBSave"), {5, 5});
                    break;
                default:
                    d->EndDialog();
            }
        });
        host::input::click(window->button("PBLief"), {5, 5});
        host::test::settle();
        host::test::setIdleHook({});
        EXPECT_EQ(steps, 3u);
    };
    // The second write of the memberships' table fails: in a choice stored row by row, the write of
    // its second removal.
    int writes = 0;
    host::db::setFaultInjector([&](const char* operation, const std::string& path) {
        return !(std::string(operation) == "write" && path.ends_with("LIEFGRP2.DBF") && ++writes == 2);
    });
    boxes.clear();
    chooseAbelAlone();
    host::db::setFaultInjector({});
    EXPECT_GE(writes, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Der Vorgang wurde abgebrochen"), std::string::npos) << boxes[0];
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), before);
    // The file lock the choice took is given back with every record lock.
    EXPECT_TRUE(lockableFromOutside(dir + "/LIEFGRP2.DBF", 2));
    EXPECT_TRUE(ends.empty());

    boxes.clear();
    chooseAbelAlone();
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"*G1|ZINK", "*G1|BAUER", "G2|ABEL", "*G1|GONE", "G1|ABEL"}));
    EXPECT_EQ(window->mle("mleLief")->text().substr(0, 10), "ABEL      ");
}

// Another station holds a lock of a membership row past the lock wait, of another group or a row
// the choice removes: ABEL is moved in and ZINK out while that station holds the row (1 G1 ZINK,
// 2 G1 BAUER, 3 G2 ABEL, 4 G1 GONE). Answers the member list's short names.
std::string GroupWindow::chooseBesideALockOf(int lockedRow) {
    LockHolder other(dir + "/LIEFGRP2.DBF", lockedRow);
    boxes.clear();
    choose({
        [](vorovoz::AUSWAHL& d) {
            list(d, "lbRest")->SetData(list(d, "lbRest")->GetItem(Value(1)));  // ABEL
            host::input::click(d.button("PBHinz"), {5, 5});
        },
        [](vorovoz::AUSWAHL& d) {
            list(d, "lbWahl")->SetData(list(d, "lbWahl")->GetItem(Value(2)));  // ZINK
            host::input::click(d.button("PBEntf"), {5, 5});
        },
        [](vorovoz::AUSWAHL& d) {
            host::input::click(d.button("PBSave"), {5, 5});
        },
    });
    other.kill();
    // Nothing of the choice stays locked.
    for (int row = 1; row <= 5; ++row)
        EXPECT_TRUE(lockableFromOutside(dir + "/LIEFGRP2.DBF", row)) << row;
    return listedNames();
}

// The choice goes on past a row it cannot lock: every row it can lock is stored, the locked row
// stays as it was (its lock's box says so), and the rebuilt list shows what is stored. GONE, whose
// supplier record is gone, goes. Perl's XBase reads the memberships back.
TEST_F(GroupWindow, AChoiceBesideAnotherGroupsLockedRowIsStoredWhole) {
    EXPECT_EQ(chooseBesideALockOf(3), "ABEL BAUER");
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"*G1|ZINK", "G1|BAUER", "G2|ABEL", "*G1|GONE", "G1|ABEL"}));
}

TEST_F(GroupWindow, AChoiceBesideALockedRowItRemovesStoresTheOthers) {
    EXPECT_EQ(chooseBesideALockOf(1), "ABEL BAUER ZINK");
    EXPECT_EQ(boxes, std::vector<std::string>{"Satzsperre|Kann Satzsperre nicht durchführen!"_cp});
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"G1|ZINK", "G1|BAUER", "G2|ABEL", "*G1|GONE", "G1|ABEL"}));
}

// Another program writes over ZINK's supplier record in place while the lists are open, so that
// its first byte is neither a blank nor "*": the choice (ABEL in, everything else out) has marked
// BAUER's and GONE's rows when it reads ZINK's record and meets the damage. Nothing of the batch is
// stored, the marks of the rows before included, and the one box says that it was stopped.
TEST_F(GroupWindow, AChoiceThatMeetsADamagedRecordAfterItsFirstRemovalsStoresNothing) {
    std::vector<int> ends;
    vorovoz::installStandardErrorHandler([&](int status) { ends.push_back(status); });
    const std::vector<std::string> before = xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"});
    boxes.clear();
    choose({
               [](vorovoz::AUSWAHL& d) {
                   list(d, "lbWahl")->setData(Value::array({1, 2}), true);
                   host::input::click(d.button("PBEntf"), {5, 5});
               },
               [](vorovoz::AUSWAHL& d) {
                   list(d, "lbRest")->setData(Value::array({1}), true);  // ABEL
                   host::input::click(d.button("PBHinz"), {5, 5});
               },
               [this](vorovoz::AUSWAHL& d) {
                   // ZINK is the third supplier; a record of LIEF.DBF is 129 bytes after a header of 257.
                   std::fstream table(dir + "/LIEF.DBF", std::ios::in | std::ios::out | std::ios::binary);
                   table.seekp(257 + 2 * 129);
                   table.put('\x01');
                   table.close();
                   host::input::click(d.button("PBSave"), {5, 5});
               },
           },
           true);
    ASSERT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_NE(boxes[0].find("Der Vorgang wurde abgebrochen"), std::string::npos) << boxes[0];
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), before);
    EXPECT_TRUE(ends.empty());
}

// Another program writes over ABEL's supplier record in place, so that its first byte is neither a
// blank nor "*", once the choice of the button (ABEL in, ZINK out) has read it under its lock: at the
// first write of a membership index, that of ABEL's row, after which the choice reads no supplier
// record; the member list rebuilt after it is stored does. With a row of the memberships locked by
// another station (0: none), the choice goes row by row. Answers the one box.
std::string GroupWindow::storeAChoiceWhoseListMeetsADamagedRecord(int lockedRow) {
    std::vector<int> ends;
    vorovoz::installStandardErrorHandler([&](int status) { ends.push_back(status); });
    std::optional<LockHolder> other;
    if (lockedRow > 0)
        other.emplace(dir + "/LIEFGRP2.DBF", lockedRow);
    boxes.clear();
    choose({
               [](vorovoz::AUSWAHL& d) {
                   list(d, "lbRest")->SetData(list(d, "lbRest")->GetItem(Value(1)));  // ABEL
                   host::input::click(d.button("PBHinz"), {5, 5});
               },
               [](vorovoz::AUSWAHL& d) {
                   list(d, "lbWahl")->SetData(list(d, "lbWahl")->GetItem(Value(2)));  // ZINK
                   host::input::click(d.button("PBEntf"), {5, 5});
               },
               [this](vorovoz::AUSWAHL& d) {
                   host::db::setFaultInjector(
                       [this, damaged = false](const char* operation, const std::string& path) mutable {
                           if (!damaged && std::string(operation) == "write" &&
                               (path.ends_with("LGRP21.NTX") || path.ends_with("LGRP22.NTX"))) {
                               damaged = true;
                               // ABEL is the second supplier; a record of LIEF.DBF is 129 bytes after a
                               // header of 257.
                               std::fstream table(dir + "/LIEF.DBF",
                                                  std::ios::in | std::ios::out | std::ios::binary);
                               table.seekp(257 + 1 * 129);
                               table.put('\x01');
                           }
                           return true;
                       });
                   host::input::click(d.button("PBSave"), {5, 5});
               },
           },
           true);
    host::db::setFaultInjector({});
    other.reset();
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? std::string() : boxes.back();
}

// The choice is stored whole, and the box of the error the member list met after it says that it
// was stored, not that it was stopped. The list shows every member stored, ABEL by its short name
// alone as a member whose supplier record cannot be read. Perl's XBase reads the memberships back.
TEST_F(GroupWindow, AnErrorOfTheMemberListAfterTheChoiceSaysThatTheChoiceWasStored) {
    const std::string box = storeAChoiceWhoseListMeetsADamagedRecord(0);
    EXPECT_NE(box.find("Die Auswahl der Lieferanten wurde gespeichert."), std::string::npos) << box;
    EXPECT_EQ(box.find("abgebrochen"), std::string::npos) << box;
    EXPECT_NE(box.find("LIEF.DBF"), std::string::npos) << box;
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"*G1|ZINK", "G1|BAUER", "G2|ABEL", "*G1|GONE", "G1|ABEL"}));
    EXPECT_EQ(listedNames(), "ABEL BAUER");
}

// The same stored row by row beside another group's locked row.
TEST_F(GroupWindow, AnErrorOfTheMemberListAfterAChoiceStoredRowByRowSaysThatTheChoiceWasStored) {
    const std::string box = storeAChoiceWhoseListMeetsADamagedRecord(3);
    EXPECT_NE(box.find("Die Auswahl der Lieferanten wurde gespeichert."), std::string::npos) << box;
    EXPECT_EQ(box.find("abgebrochen"), std::string::npos) << box;
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"*G1|ZINK", "G1|BAUER", "G2|ABEL", "*G1|GONE", "G1|ABEL"}));
    EXPECT_EQ(listedNames(), "ABEL BAUER");
}

enum class Elsewhere { deleted, deletedAndEnteredAgain, locked };
struct ElsewhereCase {
    const char* name;
    Elsewhere elsewhere;
    bool rowByRow;
    friend void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }
};

class GroupWindowBesideASupplierElsewhere : public GroupWindow,
                                            public testing::WithParamInterface<ElsewhereCase> {
protected:
    // As the supplier window deletes a supplier, at another station: its record locked first, then
    // its membership rows deleted (all or none), then the record.
    void deleteSupplierElsewhere(const char* name) {
        int before = host::db::selected();
        ASSERT_NO_FATAL_FAILURE(openIndexed("LIEF.DBF"));
        int suppliers = host::db::selected();
        host::db::WorkArea& supplier = host::db::area();
        ASSERT_TRUE(supplier.seek(Value(name)));
        ASSERT_TRUE(supplier.lockRecord());
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("LIEFGRP2.DBF"));
        int members = host::db::selected();
        // By the supplier's short name.
        ASSERT_TRUE(host::db::area().addIndexes({"LGRP22.NTX", "LGRP21.NTX"}));
        const Value key = supplier.fieldGet("LIEFNAME");
        ASSERT_TRUE(vorovoz::deleteMatchingRows(host::db::area(), key, "LIEFNAME", key));
        host::db::close(members);
        ASSERT_TRUE(supplier.deleteMark());
        ASSERT_TRUE(supplier.commit());
        supplier.unlockAll();
        host::db::close(suppliers);
        host::db::select(before);
    }
};

// Another station acts on supplier ABEL (the second supplier record) while the lists of G1 are open,
// after ABEL was moved into the chosen list: it deletes ABEL, deletes it and enters a new ABEL (the
// fourth record), or holds ABEL's record locked. A row G1|ABEL
// stored then would outlive the supplier chosen, and make a supplier ABEL entered later a member of G1 that
// nobody chose. ABEL gets no row, a box names it, and the rest of the choice (GONE, whose supplier record is
// gone, out) is stored, under the memberships' file lock or row by row beside another station's lock of
// ZINK's row. A supplier only held locked is added when chosen again once the lock is gone. Perl's XBase
// reads the memberships back.
TEST_P(GroupWindowBesideASupplierElsewhere, TheSupplierGetsNoRowAndABoxNamesIt) {
    const ElsewhereCase& c = GetParam();
    const std::string told =
        "Lieferantenauswahl|Nicht zugeordnet, da eine andere Station sie inzwischen "
        "gelöscht hat oder gerade sperrt: ABEL.;Die übrige Auswahl wurde gespeichert."_cp;
    std::optional<LockHolder> zinksRow, abelsRecord;
    if (c.rowByRow)
        zinksRow.emplace(dir + "/LIEFGRP2.DBF", 1);
    auto abelIn = [](vorovoz::AUSWAHL& d) {
        ASSERT_EQ(list(d, "lbRest")->GetItem(Value(1)).substr(0, 10), "ABEL      ");
        list(d, "lbRest")->SetData(list(d, "lbRest")->GetItem(Value(1)));
        host::input::click(d.button("PBHinz"), {5, 5});
    };
    boxes.clear();
    choose({abelIn, [&](vorovoz::AUSWAHL& d) {
                if (c.elsewhere == Elsewhere::locked) {
                    abelsRecord.emplace(dir + "/LIEF.DBF", 2);
                } else {
                    deleteSupplierElsewhere("ABEL");
                    if (c.elsewhere == Elsewhere::deletedAndEnteredAgain)
                        addRecord("LIEF.DBF", {{"LIEFNAME", Value("ABEL")}, {"NAME1", Value("Abel neu")}});
                }
                host::input::click(d.button("PBSave"), {5, 5});
            }});
    EXPECT_EQ(boxes, std::vector<std::string>{told});
    const char* abelsRow = c.elsewhere == Elsewhere::locked ? "G2|ABEL" : "*G2|ABEL";
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"G1|ZINK", "G1|BAUER", abelsRow, "*G1|GONE"}));
    EXPECT_EQ(listedNames(), "BAUER ZINK");
    // No lock of ABEL's record taken by the choice stays, nor of the one entered again.
    abelsRecord.reset();
    zinksRow.reset();
    for (int record : {2, 4})
        EXPECT_TRUE(lockableFromOutside(dir + "/LIEF.DBF", record)) << record;
    // Chosen again once the lock is gone, where the first choice left ABEL out.
    if (c.elsewhere != Elsewhere::locked || HasFailure())
        return;
    boxes.clear();
    choose({abelIn, [](vorovoz::AUSWAHL& d) { host::input::click(d.button("PBSave"), {5, 5}); }});
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"G1|ZINK", "G1|BAUER", "G2|ABEL", "*G1|GONE", "G1|ABEL"}));
    EXPECT_EQ(listedNames(), "ABEL BAUER ZINK");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupWindowBesideASupplierElsewhere,
    testing::Values(ElsewhereCase{"Deleted", Elsewhere::deleted, false},
                    ElsewhereCase{"DeletedRowByRow", Elsewhere::deleted, true},
                    ElsewhereCase{"DeletedAndEnteredAgain", Elsewhere::deletedAndEnteredAgain, false},
                    ElsewhereCase{"DeletedAndEnteredAgainRowByRow", Elsewhere::deletedAndEnteredAgain, true},
                    ElsewhereCase{"Locked", Elsewhere::locked, false},
                    ElsewhereCase{"LockedRowByRow", Elsewhere::locked, true}),
    [](const testing::TestParamInfo<ElsewhereCase>& info) { return std::string(info.param.name); });

// Another program packs the memberships while the lists are open: Perl's XBase appends ENDX|ZINK,
// deletes G2|ABEL and packs, the count and length as before, no index touched (1 G1|ZINK, 2 G1|BAUER,
// 3 G1|GONE, 4 ENDX|ZINK). LGRP21 still files G1|GONE at 4: a walk of the group that took the
// index at its word would end there, at ENDX, and never see ZINK or GONE. The choice (ZINK out) is
// stored not at all, with one box, rather than in part behind a list that shows only what the walk
// saw; the indexes are built again, the list shows the group's rows as the file holds them, and the
// choice done again is stored whole. Perl's XBase reads the rows and the indexes back.
TEST_F(GroupWindow, AChoiceAfterAnotherProgramsPackOfTheMembershipsStoresNothingUntilTheIndexesAreBuilt) {
    std::vector<int> ends;
    vorovoz::installStandardErrorHandler([&](int status) { ends.push_back(status); });
    const std::vector<std::string> packed = {"G1|ZINK", "G1|BAUER", "G1|GONE", "ENDX|ZINK"};
    auto zinkOut = [](vorovoz::AUSWAHL& d) {
        list(d, "lbWahl")->SetData(list(d, "lbWahl")->GetItem(Value(2)));  // ZINK
        host::input::click(d.button("PBEntf"), {5, 5});
    };
    auto saveChoice = [](vorovoz::AUSWAHL& d) { host::input::click(d.button("PBSave"), {5, 5}); };
    auto indexes = [&] {
        return "LGRP21 " +
               xbase::indexAgreement(dir + "/LIEFGRP2.DBF", dir + "/LGRP21.NTX", {"CODE", "LIEFNAME"}) +
               ", LGRP22 " + xbase::indexAgreement(dir + "/LIEFGRP2.DBF", dir + "/LGRP22.NTX", {"LIEFNAME"});
    };
    boxes.clear();
    choose({[&](vorovoz::AUSWAHL& d) {
                host::db::test::runProgram(
                    {"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/LIEFGRP2.DBF"});
                ASSERT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), packed);
                zinkOut(d);
            },
            saveChoice},
           true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("LGRP2"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Der Vorgang wurde abgebrochen"), std::string::npos) << boxes[0];
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), packed) << "nothing stored";
    EXPECT_EQ(indexes(), "LGRP21 sound, LGRP22 sound");
    EXPECT_EQ(listedNames(), "BAUER GONE ZINK");

    boxes.clear();
    choose({zinkOut, saveChoice}, true);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"*G1|ZINK", "G1|BAUER", "*G1|GONE", "ENDX|ZINK"}));
    EXPECT_EQ(indexes(), "LGRP21 sound, LGRP22 sound");
    EXPECT_EQ(listedNames(), "BAUER");
    EXPECT_TRUE(ends.empty());
}

TEST_F(GroupWindow, TheTwoListsMoveTheMarkedEntriesInTheirOrderAndSaveWhatIsChosen) {
    auto texts = [](vorovoz::AUSWAHL& d, const char* name) {
        std::string out;
        for (int i = 1; i <= list(d, name)->numItems(); ++i)
            out += list(d, name)->GetItem(Value(i)) + " ";
        return out;
    };
    auto marked = [](vorovoz::AUSWAHL& d, const char* name) { return list(d, name)->markedRows(); };
    Value result;
    withDialogSteps<vorovoz::AUSWAHL>(
        {
            [](vorovoz::AUSWAHL& d) {
                EXPECT_EQ(d.title(), "Titel");
                EXPECT_FALSE(d.button("PBSave")->isEnabled());
                list(d, "lbWahl")->setData(Value(1), true);
                list(d, "lbRest")->setData(Value::array({4, 2}), true);
                host::input::click(d.button("PBHinz"), {5, 5});
            },
            [&](vorovoz::AUSWAHL& d) {
                // Appended in the source's order, unmarked; what stood there keeps its mark. The
                // source marks the entry above the topmost one moved.
                EXPECT_EQ(texts(d, "lbWahl"), "a1 a2 r2 r4 ");
                EXPECT_EQ(marked(d, "lbWahl"), (std::vector<int>{1}));
                EXPECT_EQ(texts(d, "lbRest"), "r1 r3 ");
                EXPECT_EQ(marked(d, "lbRest"), (std::vector<int>{1}));
                EXPECT_TRUE(d.button("PBSave")->isEnabled());
                list(d, "lbWahl")->setData(Value::array({1, 2, 3, 4}), true);
                host::input::click(d.button("PBEntf"), {5, 5});
            },
            [&](vorovoz::AUSWAHL& d) {
                EXPECT_EQ(texts(d, "lbWahl"), "");
                EXPECT_EQ(texts(d, "lbRest"), "r1 r3 a1 a2 r2 r4 ");
                host::input::click(d.button("PBEntf"), {5, 5});  // nothing marked: nothing moves
            },
            [&](vorovoz::AUSWAHL& d) {
                EXPECT_EQ(texts(d, "lbRest"), "r1 r3 a1 a2 r2 r4 ");
                host::input::click(d.button("PBSave"), {5, 5});
            },
        },
        [&] {
            result = vorovoz::AUSWAHLDLG("Titel", "oben", Value::array({"a1", "a2"}), "unten",
                                         Value::array({"r1", "r2", "r3", "r4"}));
        });
    // An empty choice saved is an empty list, not nothing.
    ASSERT_TRUE(result.isArray());
    EXPECT_TRUE(result.array()->empty());
}

TEST_F(GroupWindow, AnEmptyChoiceRemovesEveryMemberOfTheGroup) {
    choose({
        [](vorovoz::AUSWAHL& d) {
            list(d, "lbWahl")->setData(Value::array({1, 2}), true);
            host::input::click(d.button("PBEntf"), {5, 5});
        },
        [](vorovoz::AUSWAHL& d) {
            host::input::click(d.button("PBSave"), {5, 5});
        },
    });
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G2 LIEFNAME=ABEL"}));
    EXPECT_EQ(window->mle("mleLief")->text(), "");
}

TEST_F(GroupWindow, TheRecordTextListsTheMembersThroughTheWindowsOwnAreas) {
    host::ScopedMemoryClipboard clipboard;
    vorovoz::runAction("HARDCOPYCB", {Value(std::static_pointer_cast<host::Object>(window))});
    std::string text = (*clipboard).text().value_or("");
    EXPECT_NE(text.find("BAUER"), std::string::npos) << text;
    EXPECT_NE(text.find("ZINK"), std::string::npos) << text;
    EXPECT_EQ(text.find("ABEL"), std::string::npos) << text;  // a member of the other group
}

TEST_F(GroupWindow, CancellingTheSelectionChangesNothing) {
    choose({[](vorovoz::AUSWAHL& d) { host::input::click(d.button("PBCancel"), {5, 5}); }});
    EXPECT_EQ(memberships().size(), 4u);
}

TEST_F(GroupWindow, DeletingAGroupTakesItsMembershipsAndNoOtherRows) {
    answers = {1};
    host::SetAppFocus(window->sle("Ben1"));
    host::input::key(host::key::altKey(host::key::kDelete));
    host::test::settle();
    EXPECT_EQ(records("LIEFGRP1.DBF", {"CODE"}), (std::vector<std::string>{"CODE=G2"}));
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G2 LIEFNAME=ABEL"}));
    // The window leaves the deleted group for the one after it, with that group's members.
    EXPECT_EQ(host::text::trimRight(window->sle("Code")->text()), "G2");
    EXPECT_EQ(window->mle("mleLief")->text().substr(0, 10), "ABEL      ");
    EXPECT_EQ(window->shownTitle(), "Lieferantengruppen");
}

// The same pack while the window shows G1, then the group deleted: its rows are found by a walk of
// LGRP21 from G1|BAUER, which would end at ENDX, filed as G1|GONE, and leave G1|ZINK and G1|GONE
// behind for a group of that code made later. Nothing is deleted, with one box; the indexes are
// built again, and the delete done again takes the group and every row of it.
TEST_F(GroupWindow, AGroupDeleteAfterAnotherProgramsPackOfTheMembershipsLeavesNoRowBehind) {
    std::vector<int> ends;
    vorovoz::installStandardErrorHandler([&](int status) { ends.push_back(status); });
    host::db::test::runProgram(
        {"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/LIEFGRP2.DBF"});
    const std::vector<std::string> packed = {"G1|ZINK", "G1|BAUER", "G1|GONE", "ENDX|ZINK"};
    ASSERT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), packed);
    auto deleteGroup = [&] {
        boxes.clear();
        answers = {1, 1};
        host::SetAppFocus(window->sle("Ben1"));
        host::input::key(host::key::altKey(host::key::kDelete));
        host::test::settle();
    };
    deleteGroup();
    ASSERT_EQ(boxes.size(), 2u);  // the question, then the box of the index
    EXPECT_NE(boxes[1].find("LGRP2"), std::string::npos) << boxes[1];
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), packed) << "nothing deleted";
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP1.DBF", {"CODE"}), (std::vector<std::string>{"G1", "G2"}));
    EXPECT_EQ(xbase::indexAgreement(dir + "/LIEFGRP2.DBF", dir + "/LGRP21.NTX", {"CODE", "LIEFNAME"}),
              "sound");
    EXPECT_EQ(host::text::trimRight(window->sle("Code")->text()), "G1");

    deleteGroup();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}),
              (std::vector<std::string>{"*G1|ZINK", "*G1|BAUER", "*G1|GONE", "ENDX|ZINK"}));
    EXPECT_EQ(xbase::records(dir + "/LIEFGRP1.DBF", {"CODE"}), (std::vector<std::string>{"*G1", "G2"}));
    EXPECT_TRUE(ends.empty());
}

// Another program (Perl's XBase, an import) appends a row of G1 without its index entries while
// the window holds the memberships. The member list shows it, and the group's delete takes it with
// the others: left behind, it would make ABEL a member of a group of that code made later.
TEST_F(GroupWindow, ARowAnotherProgramAppendedWithoutItsKeysIsListedAndGoesWithTheGroup) {
    host::db::test::runProgram({"perl", "-MXBase", "-e",
                                "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
                                "$t->set_record_hash($t->last_record + 1, CODE => 'G1', LIEFNAME => 'ABEL')"
                                " or die $t->errstr; $t->close;",
                                dir + "/LIEFGRP2.DBF"});
    window->LiefList();
    EXPECT_EQ(listedNames(), "ABEL BAUER GONE ZINK");
    boxes.clear();
    answers = {1};
    window->LiefDel();
    host::test::settle();
    EXPECT_EQ(boxes.size(), 1u);  // the question alone
    EXPECT_EQ(records("LIEFGRP1.DBF", {"CODE"}), (std::vector<std::string>{"CODE=G2"}));
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G2 LIEFNAME=ABEL"}));
}

TEST_F(GroupWindow, AMembersLockHeldElsewhereRefusesTheWholeDeleteUntilItIsFree) {
    std::string members = dir + "/LIEFGRP2.DBF";
    LockHolder other(members, 2);  // BAUER's row of the group G1
    boxes.clear();
    answers = {1};
    window->LiefDel();
    host::test::settle();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Löschen|Satz wirklich löschen?"_cp,
                                               "Satzsperre|Kann Satzsperre nicht durchführen!"_cp}));
    EXPECT_EQ(records("LIEFGRP1.DBF", {"CODE"}).size(), 2u);
    EXPECT_EQ(memberships().size(), 4u);
    // Nothing stays locked by the refused delete: the group and its other rows are free.
    for (int row : {1, 4})
        EXPECT_TRUE(lockableFromOutside(members, row)) << row;
    EXPECT_TRUE(lockableFromOutside(dir + "/LIEFGRP1.DBF", 1));

    other.kill();  // the other station dies; its lock goes with it
    answers = {1};
    window->LiefDel();
    host::test::settle();
    EXPECT_EQ(records("LIEFGRP1.DBF", {"CODE"}), (std::vector<std::string>{"CODE=G2"}));
    EXPECT_EQ(memberships(), (std::vector<std::string>{"CODE=G2 LIEFNAME=ABEL"}));
}

}  // namespace
