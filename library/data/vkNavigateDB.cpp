/*
 * Moves the record pointer of one bound work area for the object it is mixed into, and keeps the
 * read buffer that a later save is compared with. Use or ConnectDB sets nDbSelect, and while it is
 * 0 the moving methods return at once. Otherwise they select the bound area, run the move through
 * throughHook, where the skip hook can take it over, and select the caller's area again.
 * CheckReadBuffer compares the table with what SetReadBuffer stored, so the buffer must have been
 * read from the record that is about to be written.
 */
#include "library/data/vkNavigateDB.h"

#include "library/base/messages.h"
#include "library/data/data_messages.h"
#include "library/data/notification_bracket.h"
#include "library/data/table_open.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/core/swap_setting.h"
#include "platform/db/database.h"

namespace {

// The numbers go to the skip hook as its mode argument, so changing one breaks the hooks that test
// for it.
enum SkipMode { kTop = 1, kBottom = 2, kGoto = 3, kSkip = 4 };

// As nil is not a block, a callable set through the accessors below can be replaced by another but
// not removed with nil.
host::Value replaceBlock(host::Value& slot, const host::Value& bBlock) {
    return host::swapSetting(slot, bBlock.isBlock(), bBlock);
}

bool replaceFlag(bool& slot, const host::Value& lFlag) {
    return host::swapSetting(slot, lFlag.isLogical(), lFlag.logical());
}

}  // namespace

vkNavigateDB::vkNavigateDB() : aReadBuffer(std::make_shared<host::Array>()) {}

host::Value vkNavigateDB::NavigatorObject() const {
    // A cross cast from the mix-in to the object it is part of; it is null where the navigator was
    // not mixed into a host::Object.
    auto object = dynamic_cast<const host::Object*>(this);
    if (object == nullptr)
        return {};
    // lock() gives an empty pointer, not an exception, while no shared_ptr owns the object, for
    // instance during construction.
    return host::Value(std::const_pointer_cast<host::Object>(object->weak_from_this().lock()));
}

template <class Move>
host::Value vkNavigateDB::throughHook(int mode, const host::Value& value, Move defaultMove) {
    host::Value answer;
    if (bSkipper.isBlock())
        answer = bSkipper.block()(NavigatorObject(), mode, value);
    // Only nil lets the default move run. A hook that answers false has also taken the move over,
    // so the pointer stays where the hook left it.
    if (answer.isNil())
        defaultMove();
    return answer;
}

void vkNavigateDB::Destroy() {
    if (lDbClose && nDbSelect > 0 && host::db::used(nDbSelect))
        host::db::close(nDbSelect);
    CloseDbContainer();
}

bool vkNavigateDB::Use(const host::Value& xFile, const host::Value& lClose, const host::Value& lIndex,
                       const host::Value& lShared, const host::Value& lReadOnly, const host::Value& cDbe) {
    if (nDbSelect > 0)
        return false;
    // Worked out first but stored only after the open, so a Use that fails leaves the auto-close
    // setting as it was.
    bool autoClose = lClose.isLogical() ? lClose.logical() : lDbClose;
    if (xFile.isText()) {
        if (!DBOPEN(true, cDbe, xFile, {}, lShared.isLogical() ? lShared : host::Value(true),
                    lReadOnly.isLogical() ? lReadOnly : host::Value(false),
                    lIndex.isLogical() ? lIndex : host::Value(true)))
            return false;
    } else if (xFile.isNumber()) {
        host::db::select(int(xFile.number()));
    }
    nDbSelect = host::db::selected();
    cDbAlias = host::db::alias();
    lDbClose = autoClose;
    nPreviousRec = int(host::db::area().recno());
    return true;
}

int vkNavigateDB::ConnectDB() {
    return nDbSelect;
}

int vkNavigateDB::ConnectDB(const host::Value& xArea) {
    int before = host::db::selected();
    if (nDbSelect > 0 && host::db::used(nDbSelect))
        return nDbSelect;
    if (xArea.isNumber()) {
        int number = int(xArea.number());
        if (host::db::select(number)) {
            nDbSelect = number;
            cDbAlias = host::db::alias();
        }
    } else if (xArea.isText()) {
        // An alias no work area has binds nothing.
        if (host::db::selectAlias(xArea.text())) {
            // Takes the number from the selection, as the alias alone does not give it.
            nDbSelect = host::db::selected();
            cDbAlias = xArea.text();
        }
    }
    // Has to come before the old selection is restored, because area() without a number reads the
    // selected work area.
    nPreviousRec = int(host::db::area().recno());
    if (before > 0)
        host::db::select(before);
    return nDbSelect;
}

// The other half of a pair: callers keep the answer in before and hand it to Select(before) when
// done. An answer of 0 is harmless there, since only numbers above 0 are selected.
int vkNavigateDB::Select() {
    int before = host::db::selected();
    if (nDbSelect > 0)
        host::db::select(nDbSelect);
    return before;
}

int vkNavigateDB::Select(const host::Value& nArea) {
    if (!nArea.isNumber())
        return Select();
    if (nArea.number() > 0)
        host::db::select(int(nArea.number()));
    return nDbSelect;
}

// With 10 records and the pointer on 10, Skip(1) stores 10 as the previous record and reaches the
// end. Without appending it goes back to 10, shows message 16 and answers false; with appending it
// stays at the end, shows message 17 and answers true. Another Skip(1) from there is refused
// without a text.
bool vkNavigateDB::Skip(const host::Value& nCount) {
    if (nDbSelect <= 0)
        return false;
    long count = nCount.isNumber() ? long(nCount.number()) : 1;
    int before = Select();
    host::db::WorkArea& area = host::db::area();
    // At the end there is no record to come back to, so the last real one is kept.
    if (!area.eof())
        nPreviousRec = int(area.recno());

    int text = 0;
    if (area.eof() && count > 0) {
        lLastDbMove = false;
    } else {
        lLastDbMove = true;
        // A skip that fails (an error the handler was offered) stays where it was: no move went
        // through, and a caller walking on must not take it for one.
        bool moved = true;
        host::Value answer = throughHook(kSkip, count, [&] { moved = area.skip(count); });
        // A hook's logical answer and a failed default move cannot meet: when the hook answers,
        // the lambda does not run and moved stays true.
        if (answer.isLogical())
            lLastDbMove = answer.logical();
        if (!moved)
            lLastDbMove = false;
        // Tested after a hook's move too, so a hook that runs past the end is also brought back
        // unless appending is enabled.
        if (area.eof()) {
            if (!lEnableAppend) {
                lLastDbMove = false;
                text = 16;
                area.goTo(uint32_t(nPreviousRec));
                // The record returned to may itself be deleted while deleted records are hidden;
                // the pointer then goes to the end position instead of resting on it.
                if (host::settings::deleted() && area.isDeleted())
                    area.goTo(0);
            } else {
                text = 17;
            }
        } else if (area.bof()) {
            lLastDbMove = false;
            text = 18;
        }
    }
    if (text != 0)
        DataStatusMessage(GETRESMSG(text).text(), true);
    Select(before);
    return lLastDbMove;
}

void vkNavigateDB::Goto(const host::Value& nRecno) {
    if (nDbSelect <= 0)
        return;
    int before = Select();
    // Negative numbers are raised to 0 before the cast, as converting a negative double to an
    // unsigned type is undefined. Goto(-5) therefore becomes goTo(0), the end position.
    throughHook(kGoto, nRecno, [&] { host::db::area().goTo(uint32_t(std::max(0.0, nRecno.number()))); });
    Select(before);
}

void vkNavigateDB::GoTop() {
    if (nDbSelect <= 0)
        return;
    int before = Select();
    throughHook(kTop, 0, [] { host::db::area().goTop(); });
    Select(before);
}

void vkNavigateDB::GoBottom() {
    if (nDbSelect <= 0)
        return;
    int before = Select();
    throughHook(kBottom, 0, [] { host::db::area().goBottom(); });
    Select(before);
}

bool vkNavigateDB::IsEof() const {
    // Asks the area by its number, so the selection is not touched and needs no restoring.
    return nDbSelect <= 0 || host::db::area(nDbSelect).eof();
}

bool vkNavigateDB::IsBof() const {
    return nDbSelect <= 0 || host::db::area(nDbSelect).bof();
}

int vkNavigateDB::Recno() const {
    return nDbSelect > 0 ? int(host::db::area(nDbSelect).recno()) : 0;
}

bool vkNavigateDB::Append() {
    // Kept because appending is switched on below for the length of the move; without that, Skip
    // would return from the end to the last record.
    bool enableAppend = lEnableAppend;
    if (nDbSelect <= 0)
        return false;
    int before = Select();
    int start = int(host::db::area().recno());
    bool result = true;
    // When the pointer is at the end already, nothing moves and the answer is true.
    if (!host::db::area().eof()) {
        lEnableAppend = true;
        GoBottom();
        result = Skip(1);
        // Another station may append between the two moves: the skip then lands on its record,
        // which the new record's save would overwrite. The end position is past every record.
        if (result && !host::db::area().eof())
            host::db::area().goTo(0);
        if (!result)
            Goto(start);
    }
    // Skip has stored the last record as the previous one. From record 3 of 10 it would be 10, and
    // this puts 3 back, so that leaving the new record can return to where the user was.
    nPreviousRec = start;
    lEnableAppend = enableAppend;
    Select(before);
    return result;
}

int vkNavigateDB::SetPreviousRec(const host::Value& nRecno) {
    if (nRecno.isNumber() && nRecno.number() > 0)
        nPreviousRec = int(nRecno.number());
    return nPreviousRec;
}

bool vkNavigateDB::DbAutoClose(const host::Value& lClose) {
    return replaceFlag(lDbClose, lClose);
}

bool vkNavigateDB::EnableAppend(const host::Value& lEnable) {
    return replaceFlag(lEnableAppend, lEnable);
}

host::Value vkNavigateDB::SkipBlock(const host::Value& bBlock) {
    return replaceBlock(bSkipper, bBlock);
}
host::Value vkNavigateDB::ReadBlock(const host::Value& bBlock) {
    return replaceBlock(bReadBlock, bBlock);
}
host::Value vkNavigateDB::WriteBlock(const host::Value& bBlock) {
    return replaceBlock(bWriteBlock, bBlock);
}
host::Value vkNavigateDB::AppendBlock(const host::Value& bBlock) {
    return replaceBlock(bAppendBlock, bBlock);
}
host::Value vkNavigateDB::DeleteBlock(const host::Value& bBlock) {
    return replaceBlock(bDeleteBlock, bBlock);
}
host::Value vkNavigateDB::PreReadBlock(const host::Value& bBlock) {
    return replaceBlock(bPreReadBlock, bBlock);
}
host::Value vkNavigateDB::PreWriteBlock(const host::Value& bBlock) {
    return replaceBlock(bPreWriteBlock, bBlock);
}

void vkNavigateDB::SetReadBuffer() {
    int before = Select();
    readIndexFiles = host::db::area().indexFilesRead();
    // The end position is stored as 0, which no real record has as its number.
    nReadRecno = host::db::area().eof() ? 0 : host::db::area().recno();
    if (bPreReadBlock.isBlock()) {
        bPreReadBlock.block()(NavigatorObject(), host::Value(aReadBuffer));
    } else {
        std::vector<host::Value> values = host::db::area().values();
        // Refills the same array instead of making a new one, so whoever holds aReadBuffer sees
        // the new values.
        aReadBuffer->assign(values.begin(), values.end());
        lReadDeleted = host::db::area().isDeleted();
    }
    Select(before);
}

bool vkNavigateDB::CheckReadBuffer() {
    bool result = true;
    lIndexesRefused = false;
    int before = Select();
    if (bPreWriteBlock.isBlock()) {
        // The callable decides alone: no field comparison, no box, and lIndexesRefused stays
        // false.
        result = bPreWriteBlock.block()(NavigatorObject(), host::Value(aReadBuffer)).logical();
    } else {
        host::db::WorkArea& area = host::db::area();
        // The re-read is this check's own move: the registered record forms must not read again.
        NotificationBracket bracket;
        const uint32_t recno = area.recno();
        area.goTo(recno);
        // Another station's deletion counts as its change: written, the edits would vanish with
        // the deleted record while the save reported success. So would they where the record was
        // read deleted already while deleted records are hidden: the read after the box of that
        // deletion shows it, and the next save must not go into it either.
        bool changed = area.isDeleted() && (!lReadDeleted || host::settings::deleted());
        // A callable may have filled the buffer to another length than the table has fields; only
        // the part both have is compared.
        size_t count = std::min(aReadBuffer->size(), size_t(area.fieldCount()));
        // Buffer positions start at 0 and field numbers at 1, so element 0 is held against field
        // 1. The loop stops at the first difference and does not start when a deletion has already
        // decided.
        for (size_t i = 0; i < count && !changed; ++i)
            changed = !host::nonExactEquals((*aReadBuffer)[i], area.fieldGet(int(i + 1)));
        // Records moved under the table's indexes (another program's pack) show here first, as the
        // record at the number being another: the engine refuses the indexes and tells it, and a
        // read of the number again would put another record into the form.
        lIndexesRefused = changed && !area.recordFiled(recno, *aReadBuffer, readIndexFiles);
        if (changed && !lIndexesRefused)
            DataConfirmBox(NavigatorObject(), GETRESMSG(22).text(), "Access", data_box::kStyleOk,
                           data_box::kIconExclamation);
        result = !changed;
    }
    Select(before);
    return result;
}

const host::Class& VKNAVIGATEDB() {
    // Built at the first call. Calling VKDBCONTAINER() in the initializer makes the parent
    // descriptor exist first, whatever the order of static initialization.
    static const host::Class kClass("vkNavigateDB", {&VKDBCONTAINER()});
    return kClass;
}
