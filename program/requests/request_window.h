#pragma once
// The request window VOROVOZ: a record window on VOROVOZ.DBF (layout _VOROVOZ) that numbers new
// requests from the counter ANFRNR.DBF, checks the supplier-group code against LIEFGRP1.DBF and
// shows the group's name, keeps the remark as hard lines, duplicates requests, and offers the
// clerks of USER.DBF in a list. Opened by VOROVOZDLG (registered as an action).

#include "program/forms/record_window.h"

namespace vorovoz {

class VOROVOZ : public RecordWindow {
public:
    explicit VOROVOZ(const DialogArgs& args);

    static const RecordWindowSettings& settings();
    // The five rows of aSuchen, one per index order.
    static host::ArrayRef searchDefinitions();

    // The save button: validates, wraps the remark, numbers a new request under the counter's lock
    // and writes the record; answers whether it was stored.
    bool VorovozSave();
    // Post-validation of Code (the group must exist) and mleBem (at most seven lines that fit the
    // field); true for any other control.
    bool PostValid(const host::ObjectRef& oCtrl);
    // A new request with the eleven values of the current one (its number left out).
    void DuplicateData();
    // The supplier-group search of the button beside Code.
    void Suche();
    // Shows the name of the current request's supplier group.
    void SatzRefresh();

    // Empty, or the eleven values DuplicateData carries into the new record.
    host::Value aDuplicate = host::Value::array({});
    // The work area of LIEFGRP1.DBF (order 1 the group code, 2 name and code); 0 while not open.
    int nLG1 = 0;
    // A work area that keeps ANFRNR.DBF open for the window's life and is never read; 0 when the
    // counter could not be opened.
    int counterKeptOpen = 0;

    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

protected:
    bool openLookups() override;
    void closeLookups() override;
    void configureFields() override;
    void configureButtons() override;
    void afterMove() override { SatzRefresh(); }
    void duplicateRecord() override { DuplicateData(); }
    bool saveRecord() override { return VorovozSave(); }
    void newRecordDefaults() override;

private:
    static const MessageTable<VOROVOZ>& requestMessages();
    // Draws the next request number from ANFRNR.DBF; nothing when refused (the user was told).
    std::optional<int> drawNumber();
    // Numbers a request that has none yet, then writes it; answers whether it was stored.
    bool numberAndWrite();
    bool writeRequest();
    void showGroup(bool found);
    // Shows the placeholder, or marks the clerk of that name as chosen.
    void chooseClerk(const std::string& name);
    void refuse(const std::string& message);
};

// The 21 underscores the clerk list shows in a new request until a clerk is chosen; never stored.
std::string clerkPlaceholder();

// Opens a request window: 2 modal, 0 read-only, anything else an editable child window.
void VOROVOZDLG(const host::Value& nDlgMode = {});

}  // namespace vorovoz
