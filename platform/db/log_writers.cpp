#include "platform/db/log_writers.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/file_access.h"

namespace host::db {

namespace {

struct stat stateOf(const DbFile& file) {
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        fail(std::string("cannot read the file's state: ") + std::strerror(errno), file.path(), gen::kRead,
             errno);
    return st;
}

// Whether every member of group may write the file, whatever other groups each is in: the group's
// bits where the file is the group's; else a member may be in the file's group or not, so both.
bool everyMemberMayWrite(gid_t group, const struct stat& file) {
    if (file.st_gid == group)
        return (file.st_mode & S_IWGRP) != 0;
    return (file.st_mode & S_IWGRP) != 0 && (file.st_mode & S_IWOTH) != 0;
}

}  // namespace

LogWriters LogWriters::of(const DbFile& log) {
    return LogWriters(stateOf(log));
}

LogWriters::LogWriters(const struct stat& log) : owner_(log.st_uid), group_(log.st_gid), mode_(log.st_mode) {}

bool LogWriters::mayWrite(const struct stat& file) const {
    // The file's owner may give itself any bits, so its own are no limit.
    bool owner = owner_ == 0 || owner_ == ::geteuid() || owner_ == file.st_uid ||
                 everyMemberMayWrite(group_, file);
    bool group = (mode_ & S_IWGRP) == 0 || everyMemberMayWrite(group_, file);
    // Anyone at all: one in the file's group is held to its group bits, everyone else to the others'.
    bool others = (mode_ & S_IWOTH) == 0 || ((file.st_mode & S_IWOTH) != 0 && (file.st_mode & S_IWGRP) != 0);
    return owner && group && others;
}

void LogWriters::require(const DbFile& file) const {
    struct stat st = stateOf(file);
    if (mayWrite(st))
        return;
    fail("refused: a change of the log that this program did not write would go into this file (owner " +
             std::to_string(st.st_uid) + ", group " + std::to_string(st.st_gid) + ", mode " +
             modeText(st.st_mode) + "), and not everyone who may write the log (owner " +
             std::to_string(owner_) + ", group " + std::to_string(group_) + ", mode " + modeText(mode_) +
             ") may write it: a log that one member of the group wrote must never make another member's "
             "program change what the first could not; nothing was written",
         file.path(), gen::kCorruption, EPERM);
}

}  // namespace host::db
