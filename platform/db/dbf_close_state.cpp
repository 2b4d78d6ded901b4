// What the table was at the last close of a station that may write it, and what a station does
// before its first write so that no record of an older state stays behind (close_state.h,
// docs/database-files.md, "An index holds its table's last state").

#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "platform/db/dbf_table.h"

namespace host::db {

void DbfTable::underHeaderLockAlone(const std::function<void()>& step) {
    bool held = headerLocked_;
    if (!held)
        lockHeader();
    auto release = [&] {
        if (held)
            return;
        if (!exclusive_)
            file_.unlock(dbf::kHeaderLock, 1);
        headerLocked_ = false;
    };
    try {
        step();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void DbfTable::beforeFirstWrite(std::function<void()> mark) {
    if (readOnly())
        return;
    // Under the header lock, which the last closer holds while it records: a record laid down after
    // this station took it away would stay while this station writes the table.
    file_.beforeFirstWrite([this, mark = std::move(mark)] {
        underHeaderLockAlone(mark);
        writing_ = true;
    });
}

void DbfTable::markWhileWriting(const std::function<void()>& mark) {
    if (writing_)
        underHeaderLockAlone(mark);
}

void DbfTable::recordCloseState(const std::function<void(const CloseState&, const TableMark&)>& record) {
    if (readOnly())
        return;
    struct Leave {
        DbfTable& table;
        ~Leave() {
            if (!table.exclusive_)
                table.file_.unlock(dbf::kWriterPresenceLock, 1);
        }
    } leave{*this};
    // The table is not as this station left it: no record of it, and the next first opener finds
    // the table no longer as the last close recorded it.
    if (!foreignChange_.empty() || noRecordFound_)
        return;
    auto othersWrite = [&] { return !exclusive_ && file_.heldByOthers(dbf::kWriterPresenceLock, 1); };
    if (othersWrite())
        return;
    try {
        underHeaderLockAlone([&] {
            if (othersWrite())
                return;
            CloseState now = CloseState::of(file_);
            // A crash of the machine must not keep a record of a change time the disk does not hold
            // yet. Nothing to flush when the table is as this station found it first.
            if (!stateAtFirstOpen_ || now != *stateAtFirstOpen_) {
                file_.syncWithTimes();
                now = CloseState::of(file_);
            }
            record(now, tableMark());
        });
    } catch (const Error& error) {
        // The header lock held past the wait: by a station that writes, whose close records.
        if (error.genCode != gen::kSharing)
            throw;
    }
}

}  // namespace host::db
