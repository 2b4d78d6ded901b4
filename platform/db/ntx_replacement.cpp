// An index file put in place of the one a station has open: the old file retired, so that every
// station reading it learns of the new one, and the new one taken up (docs/database-files.md, "A
// file replaced under a station").

#include <sys/mman.h>

#include <cerrno>

#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/ntx_page_store.h"

namespace host::db {

using namespace ntx;

DbFile NtxPageStore::openToRetire(const std::string& path) noexcept {
    // Never through a link or a second name laid at the index's name: its version and change count
    // would be raised in another user's file. Such a name is replaced by the rename all the same.
    try {
        DbFile old;
        openChecked(path, OpenMode::ReadWrite, old);
        return old;
    } catch (const Error&) {
        return {};
    }
}

void NtxPageStore::retire(DbFile& old) noexcept {
    // Under the write lock, as every change of the header: a reader holding its shared lock keeps a
    // picture of pages that belong together.
    try {
        old.lock(kLockOffset, kLockLength, true);
    } catch (const Error&) {
        return;
    }
    try {
        char h[kChangeCountAt + 4];
        if (old.readAt(0, {h, sizeof h}) == sizeof h) {
            put16(h + kVersionAt, uint16_t(get16(h + kVersionAt) + 1));
            put32(h + kChangeCountAt, get32(h + kChangeCountAt) + 1);
            old.writeAt(kVersionAt, {h + kVersionAt, 2});
            old.writeAt(kChangeCountAt, {h + kChangeCountAt, 4});
        }
    } catch (const Error&) {
    }
    old.unlock(kLockOffset, kLockLength);
}

bool NtxPageStore::followReplacement() {
    if (file_.stillNamedByPath())
        return false;
    // Whatever this station wrote to the old file would be lost to everyone else, and the keys others
    // write to the new one would be missing here. The new one is what every station opening the
    // table now uses: built again by another station (under the table's file lock, so holding every
    // record) or by another program, it serves as well as the old one did, as long as it orders the
    // same keys in the same pages.
    auto refuse = [&](const std::string& what) {
        throw Error("the index was replaced while in use by " + what + "; open the table again", file_.path(),
                    gen::kRead, ESTALE);
    };
    LockState held = lock_;
    if (held != LockState::None)
        unlock();
    // Retired first, one index lock at a time: stations still reading the old file go to their lock
    // and take up the new one too, instead of missing the keys written there. Not through a second
    // name given to the old file since (another user's file now).
    try {
        checkOpened(file_);
        if (!file_.readOnly())
            retire(file_);
    } catch (const Error&) {
    }
    DbFile next;
    if (!openChecked(file_.path(), file_.readOnly() ? OpenMode::ReadOnly : OpenMode::ReadWrite, next))
        refuse("nothing: the file was removed");
    if (held != LockState::None)
        next.lock(kLockOffset, kLockLength, held == LockState::Exclusive);
    char h[kPageSize];
    if (next.readAt(0, {h, kPageSize}) < kPageSize)
        refuse("a file shorter than an index's header");
    if (!(layoutOf(h) == layout_))
        refuse("an index of another key expression or page layout");
    unmap();
    file_ = std::move(next);
    lock_ = held;
    head_.clear();
    takeHeader(h);
    return true;
}

void NtxPageStore::unmap() {
    if (map_)
        ::munmap(const_cast<char*>(map_), mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
    mapTried_ = false;
    unmappedReads_ = 0;
    unmappedVersionReads_ = 0;
}

}  // namespace host::db
