/*
 * Takes a table file's inode, size and change time from fstat and keeps them as a record in an
 * index header's bytes. The record ends with a check over its first 28 bytes, and reading gives a
 * state only where that check fits.
 */
#include "platform/db/close_state.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/db_file.h"
#include "platform/db/ntx_format.h"

namespace host::db {

namespace {

// Inode, size, seconds, nanoseconds, then the check over them.
constexpr uint32_t kCheckAt = 28;

// An FNV-1a hash of the record's first 28 bytes. A result of 0 is given out as 1, so a stored
// check of 0 never fits and a header wiped by clearIn reads as no record.
uint32_t checkOf(const char* record) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < kCheckAt; ++i)
        h = (h ^ uint8_t(record[i])) * 16777619u;
    return h == 0 ? 1 : h;
}

}  // namespace

CloseState CloseState::of(const DbFile& file) {
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        fail("cannot read the file's state", file.path(), gen::kOpen, errno);
    return {uint64_t(st.st_ino), uint64_t(st.st_size), int64_t(st.st_ctim.tv_sec), uint32_t(st.st_ctim.tv_nsec)};
}

std::optional<CloseState> CloseState::recordedIn(const char* header) {
    const char* r = header + ntx::kCloseStateAt;
    if (ntx::get32(r + kCheckAt) != checkOf(r))
        return std::nullopt;
    CloseState s;
    std::memcpy(&s.inode, r, 8);
    std::memcpy(&s.size, r + 8, 8);
    std::memcpy(&s.changeSeconds, r + 16, 8);
    s.changeNanoseconds = ntx::get32(r + 24);
    return s;
}

void CloseState::putInto(char* header) const {
    char* r = header + ntx::kCloseStateAt;
    std::memcpy(r, &inode, 8);
    std::memcpy(r + 8, &size, 8);
    std::memcpy(r + 16, &changeSeconds, 8);
    ntx::put32(r + 24, changeNanoseconds);
    // Must come last: the check is computed from the bytes just written into the header.
    ntx::put32(r + kCheckAt, checkOf(r));
}

void CloseState::clearIn(char* header) {
    std::memset(header + ntx::kCloseStateAt, 0, ntx::kCloseStateSize);
}

}  // namespace host::db
