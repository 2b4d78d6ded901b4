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
    if (refusal_ || readOnly())
        return false;
    // As the file holds it: another station may have marked it since this one read the header.
    char now[kCloseStateSize];
    if (!map_ || !copyFromMapping(now, map_ + kCloseStateAt, sizeof now))
        if (file_.readAt(kCloseStateAt, {now, sizeof now}) < sizeof now)
            return false;
    // Every header a unit of this station writes carries the bytes as they are now: one kept from
    // the open would put the record back while the table changes.
    CloseState::clearIn(header_);
    static constexpr char kNone[kCloseStateSize] = {};
    if (std::memcmp(now, kNone, sizeof now) == 0)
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
