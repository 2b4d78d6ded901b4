// The table's state an index carries from the last close of a station that may write the table
// (close_state.h, docs/database-files.md, "An index holds its table's last state").

#include <cstring>

#include "platform/db/close_state.h"
#include "platform/db/mapped_read.h"
#include "platform/db/ntx_page_store.h"

namespace host::db {

using namespace ntx;

std::optional<CloseState> NtxPageStore::closeState() const {
    return CloseState::recordedIn(header_);
}

bool NtxPageStore::markOpen() {
    // Every header a unit of this station writes carries the bytes as they are from now on: one kept
    // from the open would put the record back while the table changes.
    CloseState::clearIn(header_);
    if (refusal_ || readOnly())
        return false;
    // As the file holds it: another station may have marked it since this one read the header.
    char h[kChangeCountAt + 4];
    if (!map_ || !copyFromMapping(h, map_, sizeof h))
        if (file_.readAt(0, {h, sizeof h}) < sizeof h)
            return false;
    static constexpr char kNone[kCloseStateSize] = {};
    if (std::memcmp(h + kCloseStateAt, kNone, kCloseStateSize) == 0)
        return false;
    // A file this engine did not write last, or one that does not hold the table's last state, is
    // written nothing: the unit refuses it, or takes it up with a header of its own.
    TableMark table = tableMark_ ? tableMark_() : TableMark{};
    if (ownIdentity(h) == 0 || writtenInPlaceByAnother(h) || !db::holdsTableState(IndexBinding::of(h), table, table))
        return false;
    file_.writeAt(kCloseStateAt, {header_ + kCloseStateAt, kCloseStateSize});
    return true;
}

void NtxPageStore::recordCloseState(const CloseState& state, const TableMark& table) {
    if (refusal_ || readOnly())
        return;
    char h[kChangeCountAt + 4];
    if (file_.readAt(0, {h, sizeof h}) < sizeof h)
        return;
    // Only into a header this engine wrote, the one this station knows or one another station's unit
    // moved on, and only where it holds the table's last state: an index another program wrote, or
    // one the table was written without, stays without a record, and the next first opener judges
    // it by what it finds.
    if (ownIdentity(h) == 0 || writtenInPlaceByAnother(h) ||
        !db::holdsTableState(IndexBinding::of(h), table, table))
        return;
    state.putInto(header_);
    // A table only read since: the index is written by nobody.
    if (std::memcmp(h + kCloseStateAt, header_ + kCloseStateAt, kCloseStateSize) != 0)
        file_.writeAt(kCloseStateAt, {header_ + kCloseStateAt, kCloseStateSize});
}

}  // namespace host::db
