#pragma once
// The record window: a child window of the main window that edits one table, one record at a time,
// on a generated record layout. Every record window of the program (users, suppliers, supplier
// groups, requests, offers) is this class configured by a RecordWindowSettings and a few overrides:
//
// - init opens the lookup tables (openLookups) and the window's own table with its index files,
//   sets title and icon, the fields' settings (configureFields), the focus frame, the save and
//   cancel buttons and further buttons (configureButtons), the close query, the state handler, the
//   display-focus callable, the context menu "Edit Activities", the tool bar and the six control
//   groups;
// - create maximises the window when [OPTIONS] MAXIMAL is "ON";
// - DlgStatusHandler follows the change state (0 unchanged, 2 edited, 3 new, 4 new edited, 5 read
//   only): title, command groups, tool-bar item 1015, the buttons and the thirteen hot keys;
// - CloseDialog asks before the window goes, and asks to save edits that would be lost.
//
// The commands name the shared record-window functions directly (SORTIERUNG, LISTE, ISDBFEMPTY)
// and the later subsystems' functions by name through the action registry (SEEKRECORD, HARDCOPYCB,
// DRUCKE).
//
// GUI thread only. Made by New (or openRecordWindow); the callables the window installs on itself,
// its menu, tool bar and keys hold it weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/dialogs/message_table.h"
#include "platform/db/work_area.h"
#include "program/forms/form_layout.h"
#include "program/forms/record_command.h"
#include "program/services/file_operation.h"
#include "program/services/search_definitions.h"

namespace vorovoz {

// What differs between the record windows besides their overrides.
struct RecordWindowSettings {
    const LayoutTable& layout;
    std::string className{};  // "VOROVOZ"
    std::string baseTitle{};  // "Vorovozn": the title of every state
    int icon = 0;             // resource number
    // "VOROVOZ.DBF"; the window adds every index file of the table in the order of their number,
    // so that order n is file n.
    std::string table{};
    // With duplication "~Neu" is command 1005 and "~Duplizieren" 1006; without, "~Neu" is 1006.
    bool duplicate = false;
};

// Command ids of the context menu and tool bar.
namespace command {
inline constexpr int kFirst = 1001, kPrevious = 1002, kNext = 1003, kLast = 1004;
inline constexpr int kNew = 1005, kDuplicate = 1006, kDelete = 1007, kUndo = 1008, kClose = 1009;
inline constexpr int kStateItem = 1015;
inline constexpr int kCopy = 1020, kCut = 1021, kPaste = 1022;
inline constexpr int kSort = 1030, kSeek = 1031, kClipboard = 1032, kPrint = 1033, kList = 1034;
inline constexpr int kSeparator = -2;

// The command groups, switched together as the change state goes.
inline constexpr int kGroupBrowse = 1;  // moves, sort, search and output
inline constexpr int kGroupChange = 2;  // new, duplicate, delete
inline constexpr int kGroupUndo = 3;
inline constexpr int kGroupAdd = 4;  // new, duplicate
inline constexpr int kGroupDelete = 5;
inline constexpr int kGroupClose = 6;
}  // namespace command

class RecordWindow : public FormLayout<vkDataDialog>, public SearchDefinitions {
public:
    // Asks whether to save unsaved edits before the window goes (Yes saves, No discards, Cancel
    // keeps): true when the window may close. No question without unsaved edits.
    bool saveBeforeClose();
    RecordWindow(const RecordWindowSettings& settings, const DialogArgs& args);

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // The window's part of the runtime's init, after the layout's. False when a table could not be
    // opened: the user has been told, every table the window opened is closed again, and the window
    // must not be created.
    bool init();
    // The layout's Create, then maximised when [OPTIONS] MAXIMAL is "ON".
    void create();

    // Search definitions: rows {caption, order, transform or nothing, field names, prompt}.
    host::ArrayRef aSuchen() const override { return aSuchen_; }
    void setSearchDefinitions(host::ArrayRef rows) { aSuchen_ = std::move(rows); }
    // The record search on a lookup table, with that table's search definitions: answers whether
    // a record was taken (the lookup area then stands on it). Afterwards the window's own
    // definitions, selected area and sort caption are back.
    bool lookUp(host::ArrayRef definitions, int lookupArea);

    void DlgStatusHandler(int nState);
    bool CloseDialog();

    // Runs an operation of the window on its files (every command, the save, a lookup) so that the
    // window goes on soundly after a file's error: the one place that decides how. A file another
    // program replaced or wrote, or an index found damaged, that the operation met in the window's
    // own table or one of its lookups is opened again (in a work area of its own, with every index
    // file, a damaged one built again where it can be) and takes the old one's place; the window
    // keeps what the user typed and stands on the record it read, found by its key where the table
    // now holds it under another number. Where the table holds it no more, the window stands on the
    // record after its number (never on the new-record position), and edits of it are refused
    // by every save with a box that says why, until the window reads a record again. When any of
    // them cannot be opened again, the window keeps working on the files it
    // has and takes no more writes: every save, new record and delete is refused with a box that
    // says to close it and open it again. A write refused so runs nothing. The error handler told
    // the user of the error, once for the operation. Answers the operation's answer.
    bool onFiles(FileOperation::Kind kind, const std::function<bool()>& operation);
    // Whether the window refuses every write since a table or index it works on could not be opened
    // again (see onFiles).
    bool refusesWrites() const { return !lostTable_.empty(); }
    // Before an output of the record the window shows (its sheet, its text, a request's letters):
    // whether the table still holds it as the window read it. Where another station changed or
    // deleted it since, the output would show the record as it no longer stands (a letter to the
    // suppliers of a group the request no longer names, or of a request nobody has any more): the
    // box of a record changed meanwhile says so and the window reads it again, and the answer is
    // false. False too where the engine cannot tell (its error says so). True on no record.
    bool shownRecordStands();
    // The window's variable that holds the number of this work area, its own table's or a lookup's,
    // which onFiles sets anew when it opens the table again; null for an area the window does not
    // keep. A dialog that works on the area beyond one operation (the record search) follows it so.
    const int* areaHolder(int number) const;

    const RecordWindowSettings& recordSettings() const { return settings_; }

protected:
    // --- Per window ---
    // Opens the lookup tables before the own table (openLookup); false after a failed open (the
    // opened ones are closed again by closeLookups).
    virtual bool openLookups() { return true; }
    // Closes the lookups openLookup opened; a window that opened more closes those too.
    virtual void closeLookups();
    // Opens a lookup table shared in a work area of its own with its index files, the ones named
    // first in that order (order n is file n), and keeps it with the window: `area` is its number,
    // and stays so while the window lives (onFiles may open it again and set the new number there),
    // 0 when the open failed (the user was told) and after closeLookups.
    bool openLookup(int& area, const std::string& table, const std::vector<std::string>& indexFiles);
    // Required marks, fonts, pictures, validation and the window's own bindings.
    virtual void configureFields() {}
    // Buttons beyond save and cancel.
    virtual void configureButtons() {}
    // After every move to another record, after a deletion and in state 0 before the focus moves.
    virtual void afterMove() {}
    // Command 1007, Alt+Del and tool-bar item 1015 in state 0.
    virtual void deleteRecord();
    // Command 1006 of a window with duplication.
    virtual void duplicateRecord() {}
    // The save button: writes the record and gives the window the focus; answers whether the
    // edits are stored (nothing to store counts as stored).
    virtual bool saveRecord();
    // State 3 of a new record, only when the save button is disabled and the table not empty.
    virtual void newRecordDefaults() {}
    // State 4, the first edit of a new record, after the save button was enabled.
    virtual void newRecordEdited() {}
    // After the state handler's own steps for a state, before the tool bar is refreshed.
    virtual void stateSteps(int /*nState*/) {}
    // A callable that runs fn on this window while it lives (the window holds it weakly), as an
    // operation on its files of that kind (onFiles).
    host::Block command(std::function<void(RecordWindow&)> fn,
                        FileOperation::Kind kind = FileOperation::Kind::look);
    // The button's action, bitmap and tooltip.
    void setButton(std::string_view name, host::Block action, int bitmap, const std::string& tooltip);
    // Whether [OPTIONS] FOCUSFRAME was "ON" when init began.
    bool focusFrame() const { return lFocusFrame; }
    // Notes the field the user is in: each edit control that gains the focus.
    void rememberFocus(const host::ObjectRef& oCtrl) override;

private:
    // Every command of a record window with duplication, in the order of their groups' members.
    static const std::vector<RecordCommand> kCommands;
    static const MessageTable<RecordWindow>& recordMessages();

    // The window's commands: without duplication there is no "~Duplizieren", and "~Neu" is 1006.
    const std::vector<RecordCommand>& commands() const;
    void buildMenu();
    void buildToolbar();
    void bindHotKeys(bool active);
    void setStateItem(int bitmap, host::Block action, const std::string& tooltip);
    void switchGroup(int group, bool on);
    void editingSteps();
    void runShared(std::string_view action, const host::Args& args);
    // The sort command with the direction, and the record search, on the window's own table.
    void sortBy(const char* direction);
    void searchRecord();
    // A new record (Neu) or a duplicate asked for by the command of that name: when an error of a
    // file stops it before the window reaches the new record, the box says that none was started,
    // which record the window shows, and to ask again, as what is typed then changes that record.
    void startNewRecord(const std::string& command, const std::function<void()>& start);
    // The shown record's key in order 1, its fields' values without blanks around them, for the
    // user to tell the record by.
    std::string shownKey() const;
    // The delete command: deleteRecord, unless the engine cannot tell that the record at the
    // window's number is still the one it shows (another program moved the records: its error
    // says so, and the operation opens the table again and finds the shown record). A record
    // another station changed or deleted meanwhile is still that record, deleted as the user asked.
    // Looked at again once the question is answered and the record locked (DeleteCheck).
    void deleteShown();
    // Whether the record at the window's number is still the one it shows, or one another station
    // changed or deleted there; false where the engine cannot tell (its error says so).
    bool recordReadStands();

    // A table the window works on: its own (`area` the bound area's number) or a lookup.
    struct WindowTable {
        int* area;
        std::string table;
        std::vector<std::string> indexFiles;
    };
    // The window's own table and its lookups, for onFiles.
    std::vector<WindowTable> windowTables();
    // After an operation met these errors: opens again the tables they were met in, where opening
    // again mends them, or makes the window refuse writes.
    void goOnAfter(const std::vector<host::Error>& errors);
    // Opens the table again in a work area of its own and puts it in the old one's place, the
    // record pointer on the same record; false when it cannot (the user was told), the old one kept.
    // With `shownFound` (the window's own table) the record is the one the window shows, found as
    // findShownRecord finds it, and `shownFound` says whether it was; where it is gone the pointer
    // stands on the record after its number, or the last one, never on the new-record position.
    bool openAgain(WindowTable& table, bool* shownFound = nullptr);
    // Puts the area on the record the window read (its read buffer, every field alike, not marked
    // deleted): at its number where that is still the record, else among the records of its key in
    // order 1. False when the table holds it no more.
    bool findShownRecord(host::db::WorkArea& area, uint32_t recno);
    // Whether the area's record is the one the window read: every field alike, not marked deleted.
    bool readRecordAt(host::db::WorkArea& area) const;
    // The box of a write refused because a table could not be opened again.
    void tellWritesRefused();
    // The save button's part (also the close question's): the window's save, after which a save that
    // stored nothing gives the focus back to the field the user was in, and the keys typed next
    // reach it, not the button that was clicked.
    bool saveFromButton();
    // The box of a save refused because the record the user edited is not in the table opened
    // again: saved, the edits would go into another record or a new one.
    void tellEditedRecordGone();

    const RecordWindowSettings& settings_;
    host::ArrayRef aSuchen_ = std::make_shared<host::Array>();
    bool lFocusFrame = false;
    std::vector<WindowTable> lookups_;
    // The table the window could not open again: no write is taken from then on.
    std::string lostTable_;
    // The record the user is editing was not found in the window's table opened again: no save is
    // taken until the window reads a record again (an undo, the close without saving).
    bool editedRecordGone_ = false;
    // The edit control that had the focus last (saveFromButton).
    std::weak_ptr<host::Object> lastField_;
};

// The record window's class descriptor: named as its settings say, on its layout's class.
const host::Class& recordWindowClass(const RecordWindowSettings& settings);

// The runtime's new: the window made with the six arguments and its init run; nothing when init
// failed (the user has been told and the window's tables are closed).
template <class W>
std::shared_ptr<W> newRecordWindow(const DialogArgs& args) {
    auto window = host::make<W>(args);
    if (!window->init()) {
        window->Destroy();
        return nullptr;
    }
    return window;
}

// The opening function of every record window: a new window in the main window's drawing area at
// {50, 50} with its search definitions; nDlgMode 2 modal (border 2), 0 read-only, otherwise an
// editable window beside the others. Returns once shown, or for a modal window once it has ended.
void openRecordWindow(const std::function<std::shared_ptr<RecordWindow>(const DialogArgs&)>& make,
                      host::ArrayRef searchDefinitions, const host::Value& nDlgMode);

// Who tells the user that a table could not be opened: the library's table open, in a box of its
// own, or the program's error handler, as a part of the operation under way (a delete, a window's
// files opened again after an error), whose box says what became of it.
enum class OpenFailure { toldByTheOpen, toldByTheOperation };

// Opens a table shared in a new work area and adds its index files, those named first in that
// order; answers the area's number, or 0 when anything failed (the user has been told and nothing
// stays open). For a table the window keeps open, RecordWindow::openLookup.
int openLookupTable(const std::string& table, const std::vector<std::string>& indexFiles,
                    OpenFailure told = OpenFailure::toldByTheOpen);

}  // namespace vorovoz
