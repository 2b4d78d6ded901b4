#include "program/masterdata/group_window.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <vector>

#include "library/application/message_boxes.h"
#include "library/application/vkConfirmBox.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/base/conversions.h"
#include "library/data/record_functions.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/form_state.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "platform/threads/sleep.h"
#include "program/forms/layout_rows.h"
#include "program/masterdata/cascade_delete.h"
#include "program/masterdata/key_entry.h"
#include "program/masterdata/selection_dialog.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"
#include "program/services/table_walk.h"

namespace vorovoz {

using namespace rows;

const LayoutTable& groupLayout() {
    static const LayoutTable kLayout{
        "_LIEFGRP",
        {214, 134},
        {790, 510},
        {
            frame("Static1", {12, 408}, {756, 60}, "Lieferantengruppenkennung"),
            frame("Static2", {12, 300}, {756, 96}, "Lieferantengruppendaten"),
            frame("Static3", {12, 60}, {756, 228}, "Lieferantenauswahl"),
            label("Static4", {24, 420}, {72, 24}, "Code:"),
            entry("Code", {108, 420}, {264, 24}, "CODE", 4),
            label("Static5", {24, 348}, {72, 24}, "Be&nennung:"),
            entry("Ben1", {108, 348}, {264, 24}, "BEN1", 30),
            entry("Ben2", {108, 312}, {264, 24}, "BEN2", 30),
            [] {
                ControlRow row = readOnly(control(ControlKind::Mle, "mleLief", {24, 108}, {732, 156}));
                row.horizScroll = false;
                return row;
            }(),
            [] {
                ControlRow row = button("PBLief", {336, 72}, {100, 25}, "B&earbeiten");
                row.tabStop = false;
                return row;
            }(),
            button("PBSave", {36, 12}, {100, 25}, "&Sichern"),
            button("PBCancel", {144, 12}, {100, 25}, "A&bbrechen"),
        },
    };
    return kLayout;
}

const RecordWindowSettings& LIEFGRP::settings() {
    static const RecordWindowSettings kSettings{
        groupLayout(), "LIEFGRP", "Lieferantengruppen", picture::kGroupWindow, "LIEFGRP1.DBF", false,
    };
    return kSettings;
}

host::ArrayRef LIEFGRP::searchDefinitions() {
    return host::Value::array({
                                  searchRow("Code", 1, {"CODE", "BEN1", "BEN2"}, "Code suchen"),
                                  searchRow("Benennung", 2, {"BEN1", "BEN2", "CODE"}, "Benennung suchen"),
                              })
        .array();
}

LIEFGRP::LIEFGRP(const DialogArgs& args) : RecordWindow(settings(), args) {}

bool LIEFGRP::openLookups() {
    return openLookup(suppliersArea, "LIEF.DBF", {"LIEF1.NTX"}) &&
           openLookup(membersArea, "LIEFGRP2.DBF", {"LGRP21.NTX", "LGRP22.NTX"});
}

void LIEFGRP::configureFields() {
    makeKeyEntry(*this, "Code", 4);
    mle("mleLief")->setFontCompoundName("9.Courier New");
}

void LIEFGRP::configureButtons() {
    setButton(
        "PBLief",
        command([](RecordWindow& w) { static_cast<LIEFGRP&>(w).Auswahl(); }, FileOperation::Kind::change),
        picture::kEditSelection, "Lieferantenauswahl bearbeiten");
}

void LIEFGRP::deleteRecord() {
    LiefDel();
    LiefList();
}

void LIEFGRP::stateSteps(int nState) {
    auto members = button("PBLief");
    if (nState == change_state::kUnchanged) {
        members->Enable();
        return;
    }
    if (nState == change_state::kNewRecord)
        mle("mleLief")->SetData(host::Value(""));
    if (nState >= change_state::kEdited)
        members->Disable();
}

namespace {

// What the box of an error met after the choice says of it.
const std::string kChoiceStored = "Die Auswahl der Lieferanten wurde gespeichert."_cp;
const std::string kChoicePartlyStored =
    "Die Auswahl der Lieferanten wurde nur zum Teil gespeichert: die Liste zeigt, was gespeichert ist."_cp;

// Locks the group record the area stands on, waiting in short pauses up to the engine's lock wait:
// another station holds it for a choice of its own, a group delete or a save, each a moment long.
// False when it could not be had or an error of a file stopped it.
bool lockGroupRecord(host::db::WorkArea& group) {
    const auto deadline = std::chrono::steady_clock::now() + host::db::lockWaitLimit();
    for (;;) {
        if (group.lockRecord())
            return true;
        if (FileOperation::metError() || std::chrono::steady_clock::now() >= deadline)
            return false;
        host::Sleep(1);
    }
}

// The rest of a supplier line from the supplier record the area stands on.
std::string supplierDetails(host::db::WorkArea& suppliers) {
    std::string details;
    for (const char* field : {"NAME1", "NAME2", "PLZ", "ORT"})
        details += " " + ASSTRING(suppliers.fieldGet(field));
    return details;
}

}  // namespace

std::string LIEFGRP::supplierLine(const host::Value& shortName) {
    host::db::WorkArea& suppliers = host::db::area(suppliersArea);
    // A member whose supplier record is gone shows its short name alone.
    return shortName.text() + (seekKey(suppliers, shortName) ? supplierDetails(suppliers) : std::string());
}

void LIEFGRP::LiefList() {
    if (membersArea <= 0 || suppliersArea <= 0)
        return;
    host::Value code = host::db::area(dbSelect()).fieldGet("CODE");
    std::string text;
    host::db::WorkArea& members = host::db::area(membersArea);
    // Rows another program appended without their keys are not in the index: where the area tells
    // such a write, a seek that finds none is no answer, and the walk reads every row.
    if (members.seek(code) || members.writtenByOthers())
        walkInOrder(members, code.text(), [&] { return members.fieldGet("CODE") == code; },
                    [&] { text += supplierLine(members.fieldGet("LIEFNAME")) + "\r\n"; });
    mle("mleLief")->SetData(host::Value(text));
    host::db::select(dbSelect());
}

void LIEFGRP::LiefDel() {
    if (VKCONFIRMBOX({}, "Satz wirklich löschen?"_cp, "Löschen"_cp, confirm_box::kStyleYesNo,
                     confirm_box::kIconQuestion) != confirm_box::kYes)
        return;
    host::db::WorkArea& group = host::db::area(dbSelect());
    bool ok = group.lockRecord();
    // The question waited for the user: the record at the number is looked at again.
    if (ok && !DeleteCheck::passes()) {
        group.unlockAll();
        host::db::select(dbSelect());
        return;
    }
    // Deleted at another station meanwhile, whose delete took its rows: rows of its code now belong
    // to a group of that code entered since, and stay. The group is gone as asked.
    if (ok && group.isDeleted()) {
        group.unlockAll();
        showNeighbour(group);
        host::db::select(dbSelect());
        return;
    }
    if (ok) {
        host::Value code = group.fieldGet("CODE");
        ok = deleteMatchingRows(host::db::area(membersArea), code, "CODE", code);
        if (ok) {
            group.deleteMark();
            // Whatever fails after the commit (the move to the neighbour) undoes none of it.
            if (group.commit())
                if (FileOperation* operation = FileOperation::current())
                    operation->done("Die Lieferantengruppe wurde gelöscht."_cp);
        }
        group.unlockAll();
        if (ok)
            showNeighbour(group);
    }
    host::db::select(dbSelect());
    // An error of a file stopped it: the error handler said so.
    if (!ok && !FileOperation::metError())
        ERRORBOX("Kann Satzsperre nicht durchführen!"_cp, "Satzsperre");
}

void LIEFGRP::Auswahl() {
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
    auto progress = bar ? std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar")) : nullptr;
    auto wait = [&] {
        if (progress) {
            progress->Start();
            progress->SetMessage("bitte warten");
        }
    };
    wait();
    const host::Value code = host::db::area(dbSelect()).fieldGet("CODE");
    host::Array chosen, rest;
    std::set<std::string> membersShown;
    // The record each supplier line was read from: the supplier the user chose.
    std::map<std::string, uint32_t> listedFrom;
    host::db::WorkArea& suppliers = host::db::area(suppliersArea);
    host::db::WorkArea& members = host::db::area(membersArea);
    // Rows another program appended without their keys (an import) are not in the index: where the
    // area tells such a write, the group's rows are read from the table as well. Shown among the
    // others, such a member would be appended a second time when chosen, and stay when left out.
    std::set<std::string> appendedByOthers;
    if (members.writtenByOthers() && (members.seek(code) || !FileOperation::metError()))
        walkInOrder(members, code.text(), [&] { return members.fieldGet("CODE") == code; },
                    [&] { appendedByOthers.insert(members.fieldGet("LIEFNAME").text()); });
    // A walk that meets a damaged file ends there, and so does the choice: lists of part of the
    // suppliers, or of members not found, would have the choice remove members it never showed.
    // Suppliers another program appended without their keys are listed too (walkInOrder): left out,
    // such a supplier could be chosen by nobody.
    bool walked = !FileOperation::metError() && suppliers.goTop() &&
                  walkInOrder(
                      suppliers, [] { return true; },
                      [&] {
                          host::Value name = suppliers.fieldGet("LIEFNAME");
                          std::string line = name.text() + supplierDetails(suppliers);
                          bool member = members.seek(host::Value(code.text() + name.text())) ||
                                        appendedByOthers.count(name.text());
                          (member ? chosen : rest).emplace_back(line);
                          listedFrom[name.text()] = suppliers.recno();
                          if (member)
                              membersShown.insert(name.text());
                      });
    host::db::select(dbSelect());
    if (progress)
        progress->Stop();
    if (!walked || FileOperation::metError())
        return;
    host::Value result =
        AUSWAHLDLG("Lieferantenauswahl", "zugeordnete Lieferanten", host::Value::array(std::move(chosen)),
                   "restliche Lieferanten", host::Value::array(std::move(rest)));
    if (!result.isArray())
        return;
    wait();
    std::vector<std::string> names;
    for (const host::Value& entry : *result.array())
        names.push_back(entry.text().substr(0, 10));
    // Two stations that add the same supplier at once would each look for its row, find none and
    // append one: every station adds a group's members under the group's record lock, from the
    // look-up of a row to the commit of its append, so that the second finds the first's row.
    host::db::WorkArea& group = host::db::area(dbSelect());
    const uint32_t groupRecord = group.recno();
    if (!lockGroupRecord(group)) {
        // An error of a file stopped it: the error handler said so.
        if (!FileOperation::metError())
            ERRORBOX("Kann Satzsperre nicht durchführen!"_cp, "Satzsperre");
        LiefList();
        if (progress)
            progress->Stop();
        return;
    }
    // The lock read the group again. Another station may have deleted it (with its rows) while the
    // lists were open, or before, with this window still showing it: rows stored for its code would
    // outlive it and make their suppliers members of a group of that code made later.
    if (group.isDeleted() || group.fieldGet("CODE") != code) {
        group.unlockRecord(groupRecord);
        if (!FileOperation::metError())
            ERRORBOX("Die Lieferantengruppe \""_cp + host::text::trimRight(code.text()) +
                         "\" wurde inzwischen an einer anderen Station gelöscht oder geändert.;Die Auswahl "
                         "der Lieferanten wurde nicht gespeichert."_cp,
                     "Lieferantenauswahl");
        host::db::select(dbSelect());
        LiefList();
        if (progress)
            progress->Stop();
        return;
    }
    host::db::select(membersArea);
    FileOperation* operation = FileOperation::current();
    // Stored whole or not at all where no other station holds a lock of the memberships: under
    // their file lock the removals and additions gather into one unit, which the commit writes; an
    // error of a file met on the way drops them all, and the box that the choice was stopped is
    // true. A lock held elsewhere, of any group's row, keeps the file lock from the choice, which
    // then goes row by row: a row locked elsewhere stays as it was, and the others are stored.
    std::vector<std::string> notAdded;
    bool stored;
    if (members.lockFile()) {
        stored = applyChoice(code, names, membersShown, listedFrom, notAdded) && members.commit();
        if (!stored)
            members.discardBatch();
        members.unlockAll();
        // What the member list meets after it is stored undoes none of it.
        if (stored && operation)
            operation->done(kChoiceStored);
    } else {
        stored = applyChoiceRowByRow(code, names, membersShown, listedFrom, notAdded);
    }
    // The chosen suppliers' locks, held until their rows were written.
    suppliers.unlockAll();
    group.unlockRecord(groupRecord);
    host::db::select(dbSelect());
    LiefList();
    if (progress)
        progress->Stop();
    if (stored && !notAdded.empty()) {
        std::string list;
        for (const std::string& name : notAdded)
            list += (list.empty() ? "" : ", ") + host::text::trimRight(name);
        ERRORBOX(
            "Nicht zugeordnet, da eine andere Station sie inzwischen gelöscht hat oder gerade "
            "sperrt: "_cp +
                list + ".;Die übrige Auswahl wurde gespeichert."_cp,
            "Lieferantenauswahl");
    }
}

bool LIEFGRP::lockChosenSupplier(const std::string& name, const std::map<std::string, uint32_t>& listedFrom) {
    host::db::WorkArea& suppliers = host::db::area(suppliersArea);
    // The record its line was read from: a supplier deleted and entered again under the short name
    // meanwhile is another supplier, whom nobody chose.
    auto listed = listedFrom.find(name);
    if (listed == listedFrom.end() || !suppliers.goTo(listed->second) || suppliers.eof() ||
        !suppliers.lockRecord())
        return false;
    // The lock read the record again: a delete committed between the seek and the lock shows here.
    return !suppliers.isDeleted() && suppliers.fieldGet("LIEFNAME") == host::Value(name);
}

bool LIEFGRP::walkRemovals(const host::Value& code, const std::vector<std::string>& names,
                           const std::set<std::string>& membersShown, const std::function<void()>& remove) {
    host::db::WorkArea& suppliers = host::db::area(suppliersArea);
    host::db::WorkArea& members = host::db::area(membersArea);
    auto chosenNow = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<uint32_t> seen;
    auto visit = [&] {
        seen.push_back(members.recno());
        std::string name = members.fieldGet("LIEFNAME").text();
        // A supplier another program appended without its keys is not gone (seekKey).
        bool gone = !seekKey(suppliers, host::Value(name));
        if (FileOperation::metError())
            return false;
        if ((membersShown.count(name) && !chosenNow(name)) || gone)
            remove();
        return true;
    };
    // A row whose supplier record is gone could not be shown and goes. A seek that failed found
    // nothing for all anyone knows: its row is not taken for gone.
    bool walked = !members.seek(code) ||
                  walkRecords(members, [&] { return members.fieldGet("CODE") == code && visit(); });
    // Rows another program appended without their keys are not in the index: where the area tells
    // such a write, the table is read as well, after the walk along the index.
    if (walked && !FileOperation::metError() && members.writtenByOthers()) {
        const int order = members.order();
        members.setOrder(0);
        walked = walkFromTop(members, [&] {
            return members.fieldGet("CODE") != code ||
                   std::find(seen.begin(), seen.end(), members.recno()) != seen.end() || visit();
        });
        members.setOrder(order);
    }
    return walked;
}

bool LIEFGRP::applyChoiceRowByRow(const host::Value& code, const std::vector<std::string>& names,
                                  const std::set<std::string>& membersShown,
                                  const std::map<std::string, uint32_t>& listedFrom,
                                  std::vector<std::string>& notAdded) {
    host::db::WorkArea& members = host::db::area(membersArea);
    FileOperation* operation = FileOperation::current();
    // The rows to remove, found before any is written; each is locked on its own (one attempt, as
    // every lock of the choice: another station's lock is held for longer than a wait).
    std::vector<uint32_t> removals;
    bool walked = walkRemovals(code, names, membersShown, [&] { removals.push_back(members.recno()); });
    if (!walked || FileOperation::metError())
        return false;
    // Each row stored stays stored, whatever stops the choice after it.
    auto written = [&] {
        if (operation && operation->whatIsDone().empty())
            operation->done(kChoicePartlyStored);
    };
    // A lock another station holds: that row stays as it was, and the choice goes on.
    bool refused = false;
    auto lockRefused = [&] {
        refused = true;
        ERRORBOX("Kann Satzsperre nicht durchführen!"_cp, "Satzsperre");
    };
    for (uint32_t recno : removals) {
        // Another station may have removed it meanwhile; the deleted filter then hides it.
        if (!members.goTo(recno) || members.eof() || members.fieldGet("CODE") != code) {
            if (FileOperation::metError())
                return false;
            continue;
        }
        if (!members.lockRecord(recno)) {
            if (FileOperation::metError())
                return false;
            lockRefused();
            continue;
        }
        bool marked = members.deleteMark();
        members.unlockRecord(recno);
        if (!marked || FileOperation::metError())
            return false;
        written();
    }
    for (const std::string& name : names) {
        // Looked for again: another station may have made it a member meanwhile.
        if (membersShown.count(name) || seekKey(members, host::Value(code.text() + name)))
            continue;
        if (FileOperation::metError())
            return false;
        if (!lockChosenSupplier(name, listedFrom)) {
            host::db::area(suppliersArea).unlockAll();
            if (FileOperation::metError())
                return false;
            notAdded.push_back(name);
            continue;
        }
        bool appended = members.appendBlank() && members.fieldPut("CODE", code) &&
                        members.fieldPut("LIEFNAME", host::Value(name)) && members.commit();
        host::db::area(suppliersArea).unlockAll();
        if (FileOperation::metError())
            return false;
        if (!appended) {
            lockRefused();
            continue;
        }
        written();
    }
    members.unlockAll();
    if (!members.commit() || FileOperation::metError())
        return false;
    if (!refused && operation)
        operation->done(kChoiceStored);
    return true;
}

bool LIEFGRP::applyChoice(const host::Value& code, const std::vector<std::string>& names,
                          const std::set<std::string>& membersShown,
                          const std::map<std::string, uint32_t>& listedFrom,
                          std::vector<std::string>& notAdded) {
    host::db::WorkArea& members = host::db::area(membersArea);
    // Removals first, then additions, of what the user changed against the lists shown: a row that
    // another station wrote for this group meanwhile stays.
    bool walked = walkRemovals(code, names, membersShown, [&] { members.deleteMark(); });
    for (const std::string& name : names) {
        if (!walked || FileOperation::metError())
            return false;
        if (membersShown.count(name) || seekKey(members, host::Value(code.text() + name)) ||
            FileOperation::metError())
            continue;
        // Held until the rows are written: the supplier's delete takes this lock first.
        if (!lockChosenSupplier(name, listedFrom)) {
            if (FileOperation::metError())
                return false;
            notAdded.push_back(name);
            continue;
        }
        if (!members.appendBlank() || !members.fieldPut("CODE", code) ||
            !members.fieldPut("LIEFNAME", host::Value(name)))
            return false;
    }
    return walked && !FileOperation::metError();
}

void LIEFGRPDLG(const host::Value& nDlgMode) {
    openRecordWindow([](const DialogArgs& args) { return newRecordWindow<LIEFGRP>(args); },
                     LIEFGRP::searchDefinitions(), nDlgMode);
}

namespace {
const ActionRegistration kOpener{"LIEFGRPDLG", host::Block([](const host::Args& a) {
                                     LIEFGRPDLG(host::arg(a, 0));
                                     return host::Value();
                                 })};
}  // namespace

}  // namespace vorovoz
