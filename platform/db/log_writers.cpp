#include "platform/db/log_writers.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/db/db_error.h"
#include "platform/db/file_access.h"

namespace host::db {

using files::AccessList;
using Kind = AccessList::Kind;

namespace {

bool grantsWrite(const AccessList& file, const AccessList::Entry& e) {
    return (file.granted(e) & AccessList::kWrite) != 0;
}

// Whether every entry of these kinds lets write.
bool allLetWrite(const AccessList& file, std::initializer_list<Kind> kinds) {
    for (const AccessList::Entry& e : file.entries())
        for (Kind k : kinds)
            if (e.kind == k && !grantsWrite(file, e))
                return false;
    return true;
}

// Whether the log says of the user by an entry of its own, apart from any group and everyone else:
// its owner, or a user its list names. Such a user may write the log only where that entry lets it,
// and is judged so, alone; the log's groups and others stand for nobody it names.
bool namedApart(const AccessList& log, uid_t user) {
    if (user == log.owner())
        return true;
    for (const AccessList::Entry& e : log.entries())
        if (e.kind == Kind::User && e.id == user)
            return true;
    return false;
}

// Whether every user the file's list names lets write, but those the log names apart: any of the
// others may be one of whoever the file is judged for.
bool namedLetWrite(const AccessList& file, const AccessList& log) {
    for (const AccessList::Entry& e : file.entries())
        if (e.kind == Kind::User && !namedApart(log, e.id) && !grantsWrite(file, e))
            return false;
    return true;
}

// Whether a member of the group the file's list does not name may write it, whatever other groups
// it is in: by the group's own entry, or else by every group's and others'.
bool unnamedMemberMayWrite(const AccessList& file, gid_t group) {
    for (const AccessList::Entry& e : file.entries()) {
        bool theGroups = (e.kind == Kind::OwningGroup && file.group() == group) || (e.kind == Kind::Group && e.id == group);
        if (theGroups && grantsWrite(file, e))
            return true;
    }
    return allLetWrite(file, {Kind::OwningGroup, Kind::Group, Kind::Others});
}

// Whether the user may write the file whatever groups it is in (but the one given, where it is known
// to be a member of it: group, else none). Named, its entry alone decides; else it is held to the
// entries of any groups it may be in (each must let it write), or to others' where it is in none of
// them.
bool userMayWrite(const AccessList& file, uid_t user, std::optional<gid_t> group = std::nullopt) {
    if (user == 0 || user == file.owner())
        return true;
    for (const AccessList::Entry& e : file.entries())
        if (e.kind == Kind::User && e.id == user)
            return grantsWrite(file, e);
    return group ? unnamedMemberMayWrite(file, *group) : allLetWrite(file, {Kind::OwningGroup, Kind::Group, Kind::Others});
}

// Whether every member of the group may write the file, whoever each is, but those the log names
// apart: a member may be a user the file's list names (whose entry alone decides), so every such
// user must be let write.
bool membersMayWrite(const AccessList& file, gid_t group, const AccessList& log) {
    return namedLetWrite(file, log) && unnamedMemberMayWrite(file, group);
}

// Whether everyone but those the log names apart may write the file.
bool anyoneMayWrite(const AccessList& file, const AccessList& log) {
    return namedLetWrite(file, log) && allLetWrite(file, {Kind::OwningGroup, Kind::Group, Kind::Others});
}

AccessList accessOf(const DbFile& file) {
    AccessList list;
    if (!AccessList::ofFile(file.fd(), list))
        fail(std::string("cannot read who may write the file (permission bits, access list): ") +
                 std::strerror(errno),
             file.path(), gen::kRead, errno);
    return list;
}

// "owner 61001, group 61000, mode rw-rw----", with "and an access list" where it has one.
std::string accessText(const AccessList& list) {
    return "owner " + std::to_string(list.owner()) + ", group " + std::to_string(list.group()) + ", mode " +
           modeText(list.mode()) + (list.extended() ? " and an access list" : "");
}

}  // namespace

LogWriters LogWriters::of(const DbFile& log) {
    return LogWriters(accessOf(log));
}

LogWriters::LogWriters(AccessList log) : log_(std::move(log)) {}

bool LogWriters::mayWrite(const AccessList& file) const {
    return whoMayNot(file).empty();
}

std::string LogWriters::whoMayNot(const AccessList& file) const {
    uid_t me = ::geteuid();
    // The owner counts as a member of its log's group.
    if (log_.owner() != me && !userMayWrite(file, log_.owner(), log_.group()))
        return "user " + std::to_string(log_.owner()) + ", the log's owner,";
    // Only who may write the log: a user the list names to read it alone (an auditor whom the
    // table's list, and so the log's, lets read) writes none of its units.
    for (const AccessList::Entry& e : log_.entries()) {
        if (!grantsWrite(log_, e))
            continue;
        if (e.kind == Kind::User && e.id != me && !userMayWrite(file, e.id))
            return "user " + std::to_string(e.id) + ", whom the log's list lets write it,";
        if (e.kind == Kind::OwningGroup && !membersMayWrite(file, log_.group(), log_))
            return "the members of group " + std::to_string(log_.group()) + ", the log's group,";
        if (e.kind == Kind::Group && !membersMayWrite(file, e.id, log_))
            return "the members of group " + std::to_string(e.id) + ", whom the log's list lets write it,";
        if (e.kind == Kind::Others && !anyoneMayWrite(file, log_))
            return "everyone else, as the log lets everyone write it,";
    }
    return {};
}

bool LogWriters::mayWrite(const DbFile& file) const {
    AccessList list;
    return AccessList::ofFile(file.fd(), list) && mayWrite(list);
}

void LogWriters::require(const DbFile& file) const {
    AccessList list = accessOf(file);
    std::string who = whoMayNot(list);
    if (who.empty())
        return;
    fail("refused: a change of the log that this program did not write would go into this file (" +
             accessText(list) + "), and not everyone who may write the log (" + accessText(log_) +
             ") may write it: " + who +
             " may not. A log that one member of the group wrote must never make another member's program "
             "change what the first could not; nothing was written. Whoever keeps the data may let them "
             "write this file again, and the next open completes the log's changes; or remove the log, and "
             "its changes that this file lacks are lost",
         file.path(), gen::kCorruption, EPERM);
}

}  // namespace host::db
