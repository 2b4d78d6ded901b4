#pragma once
// The supplier-group window LIEFGRP: a record window on LIEFGRP1.DBF (layout _LIEFGRP) with a
// required, unique code editable only in a new group, the member list read from LIEFGRP2.DBF and
// LIEF.DBF, the group delete that takes the memberships with it under every lock or not at all, and
// the membership editing in the two-list selection. Opened by LIEFGRPDLG (registered as an action).

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "program/forms/record_window.h"
#include "program/output/group_work_areas.h"

namespace vorovoz {

class LIEFGRP : public RecordWindow, public output::GroupWorkAreas {
public:
    explicit LIEFGRP(const DialogArgs& args);

    static const RecordWindowSettings& settings();
    static host::ArrayRef searchDefinitions();

    // Rebuilds the member list of the current group.
    void LiefList();
    // Deletes the group and its membership rows after a question, all or nothing.
    void LiefDel();
    // The members chosen in the two-list selection; removals first, then additions, stored whole
    // or not at all where no other station holds a lock of a membership, else row by row; either way
    // under the group record's lock, so that a member another station adds at once is stored once.
    // Where that lock cannot be had within the engine's lock wait, nothing is stored and the lock
    // failure box says so.
    void Auswahl();

    // The work areas of LIEF.DBF (order LIEF1.NTX) and LIEFGRP2.DBF (order LGRP21.NTX) this window
    // opened; 0 while not open. The lists and the record sheet read the members through them.
    int nLI() const override { return suppliersArea; }
    int nLG2() const override { return membersArea; }

protected:
    bool openLookups() override;
    void configureFields() override;
    void configureButtons() override;
    void afterMove() override { LiefList(); }
    void deleteRecord() override;
    void stateSteps(int nState) override;

private:
    int suppliersArea = 0;
    int membersArea = 0;
    // A supplier line: short name, NAME1, NAME2, PLZ and ORT at full width, joined by blanks.
    std::string supplierLine(const host::Value& shortName);
    // The group's rows brought in line with the chosen short names, against the members shown, in
    // the memberships' area under its file lock, nothing written yet: false when an error stopped
    // it (the error handler told the user), and what it changed must then be dropped.
    bool applyChoice(const host::Value& code, const std::vector<std::string>& names,
                     const std::set<std::string>& membersShown,
                     const std::map<std::string, uint32_t>& listedFrom, std::vector<std::string>& notAdded);
    // The same where the file lock cannot be had, row by row, each row under its own lock: a row
    // another station holds stays as it was (a box says that its lock could not be had), and
    // what is stored stays stored. False when an error of a file stopped it (the error handler
    // told the user what of it was stored).
    bool applyChoiceRowByRow(const host::Value& code, const std::vector<std::string>& names,
                             const std::set<std::string>& membersShown,
                             const std::map<std::string, uint32_t>& listedFrom,
                             std::vector<std::string>& notAdded);
    // Locks a chosen supplier's record, the one its line was read from (listedFrom: by short name),
    // one attempt, as every lock of the choice: true when it stands under the lock. A supplier
    // another station deleted (entered again since or not), or holds locked (its delete takes that
    // lock before it removes the supplier's rows), gets no row: the row would outlive it and make a
    // supplier of that short name made later a member. Both add paths collect such names in
    // notAdded, and the choice says so once it is stored.
    bool lockChosenSupplier(const std::string& name, const std::map<std::string, uint32_t>& listedFrom);
    // Walks the group's rows and calls remove at each one the choice takes out (shown and not chosen
    // now, or its supplier record gone), the row current: false when an error stopped the walk.
    bool walkRemovals(const host::Value& code, const std::vector<std::string>& names,
                      const std::set<std::string>& membersShown, const std::function<void()>& remove);
};

// _LIEFGRP: the supplier-group form.
const LayoutTable& groupLayout();

void LIEFGRPDLG(const host::Value& nDlgMode = {});

}  // namespace vorovoz
