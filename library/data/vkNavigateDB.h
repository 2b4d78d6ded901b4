#pragma once
// The record navigator: binds one work area to an object and moves its record pointer on the
// object's behalf, with a skip hook that can take over every move, the end-of-table handling and
// its status texts, the new-record position, the record-cycle callables of its subclasses and the
// read buffer that tells whether another user changed the record since it was read.
//
// Mix-in of the record dialog and the data view; a class that mixes it into a host::Object gets
// itself passed to the skip hook and the read-buffer callables, and owns the "changed" box. Its
// construction is the class's Init. GUI thread only.

#include <optional>

#include "library/data/vkDbContainer.h"
#include "platform/core/value.h"
#include "platform/db/work_area.h"

class vkNavigateDB : public vkDbContainer, public DbSelectable {
public:
    vkNavigateDB();

    // Closes the bound work area when auto-close is on and it is still in use, then closes the
    // related work areas flagged for it. The binding stays.
    virtual void Destroy();

    // Opens and binds a table (xFile a text, through DBOPEN with the open-error box), or binds work
    // area xFile (a number) or the selected one (anything else). lClose (auto-close, default: as it
    // is), lIndex (true), lShared (true), lReadOnly (false), cDbe (the default engine). False when
    // the navigator is bound already (also to a work area closed since) or the open failed. The
    // bound area stays selected.
    bool Use(const host::Value& xFile = {}, const host::Value& lClose = {}, const host::Value& lIndex = {},
             const host::Value& lShared = {}, const host::Value& lReadOnly = {},
             const host::Value& cDbe = {});
    // Binds an open work area by number or alias unless the bound one is still in use; answers the
    // bound number. Without an argument only answers it. The caller's selection stays.
    int ConnectDB();
    int ConnectDB(const host::Value& xArea);

    // Without an argument selects the bound work area (when bound) and answers the one selected
    // before; with a number above 0 selects that one; with a number answers the bound number.
    int Select();
    int Select(const host::Value& nArea);

    // Moves by nCount records (1 when not a number) through the skip hook. At the end of the table
    // the pointer goes back to the record before the move (message 16 in the status bar), or stays on
    // the new-record position when appending is enabled (message 17); before the first record it
    // stays on the first (message 18). A forward move from the new-record position is refused.
    // Answers whether the move went through (not when it failed on an error); false without a bound work
    // area.
    bool Skip(const host::Value& nCount = {});
    // Move through the skip hook; nothing without a bound work area. No texts, and the previous
    // record and the last-move flag stay.
    void Goto(const host::Value& nRecno);
    void GoTop();
    void GoBottom();
    // True without a bound work area.
    bool IsEof() const;
    bool IsBof() const;
    // 0 without a bound work area.
    int Recno() const;
    // Moves to the new-record position (after the last record); true when the pointer stands there.
    // When the skip there is refused, goes back to the record it started from.
    virtual bool Append();
    // A number above 0 becomes the previous record; answers the previous record.
    int SetPreviousRec(const host::Value& nRecno = {});

    int DbSelect() const { return nDbSelect; }
    const std::string& DbAlias() const { return cDbAlias; }
    int dbSelect() const override { return nDbSelect; }

    // Answer the value held before; a logical replaces it.
    bool DbAutoClose(const host::Value& lClose = {});
    bool EnableAppend(const host::Value& lEnable = {});
    // Answer the callable held before; a callable replaces it, anything else keeps it.
    // The skip hook gets (navigator, mode, value): modes 1 top, 2 bottom, 3 go to value, 4 skip value;
    // an answer of nothing lets the move run, any other answer means the hook has moved (or refused),
    // and for a skip a logical answer is its outcome.
    host::Value SkipBlock(const host::Value& bBlock = {});
    host::Value ReadBlock(const host::Value& bBlock = {});
    host::Value WriteBlock(const host::Value& bBlock = {});
    host::Value AppendBlock(const host::Value& bBlock = {});
    host::Value DeleteBlock(const host::Value& bBlock = {});
    // (navigator, read buffer): fills the buffer in place instead of the field values.
    host::Value PreReadBlock(const host::Value& bBlock = {});
    // (navigator, read buffer) -> logical: replaces the changed-by-another-user check.
    host::Value PreWriteBlock(const host::Value& bBlock = {});

protected:
    // The record cycle shared by the record dialog and the data view works on the navigator's state.
    friend class RecordCycle;

    // The object the navigator is part of, for the callables and as the owner of its box.
    host::Value NavigatorObject() const;

    // Fills the read buffer from the current record of the bound work area.
    void SetReadBuffer();
    // True when the record may be written; false, after telling the user (message 22), when a field
    // of the record as the table holds it now differs from the read buffer. Where the table's
    // indexes no longer file the record at its number (another program moved records: a pack), the
    // engine refused them and told the error handler instead, and lIndexesRefused says so: the
    // number now holds another record, which the form must not read as the one it edits.
    bool CheckReadBuffer();

    int nDbSelect = 0;
    std::string cDbAlias;
    bool lDbClose = false;
    int nPreviousRec = 0;
    host::Value bSkipper;
    bool lLastDbMove = true;
    bool lEnableAppend = false;
    host::Value bReadBlock;
    host::Value bWriteBlock;
    host::Value bAppendBlock;
    host::Value bDeleteBlock;
    host::Value bPreReadBlock;
    host::Value bPreWriteBlock;
    host::ArrayRef aReadBuffer;
    // Whether the record was marked deleted when it was read: a mark set since is another
    // station's deletion, which a save must not write into.
    bool lReadDeleted = false;
    // The number of the record the read buffer was read from; 0 for the new-record position.
    uint32_t nReadRecno = 0;
    // Set by CheckReadBuffer: the last check found records moved under the table's indexes.
    bool lIndexesRefused = false;
    // The index files the read buffer was read under (SetReadBuffer): one built again since tells
    // CheckReadBuffer nothing of what the record's number held then.
    host::db::WorkArea::IndexFilesRead readIndexFiles;

private:
    // Asks the skip hook; answers its answer, nothing when there is none or it let the move run
    // (after running defaultMove).
    template <class Move>
    host::Value throughHook(int mode, const host::Value& value, Move defaultMove);
};

// The class function: the descriptor of vkNavigateDB (after VKDBCONTAINER).
const host::Class& VKNAVIGATEDB();
