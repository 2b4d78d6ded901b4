#include "platform/sys/folder_trust.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/sys/access_list.h"
#include "platform/sys/files.h"

namespace host::files {

namespace {

bool isUserOrSuperuser(uid_t id) {
    return id == ::geteuid() || id == 0;
}

// Whether anyone but the user and the superuser may change the folder's entries: its owner, a user
// its list names with the right to write, or any group or everyone else with that right (who is in
// a group is not known here, so a group counts as others).
bool othersMayChange(const AccessList& folder) {
    if (!isUserOrSuperuser(folder.owner()))
        return true;
    for (const AccessList::Entry& entry : folder.entries()) {
        if (entry.kind == AccessList::Kind::Owner || entry.kind == AccessList::Kind::Mask ||
            (folder.granted(entry) & AccessList::kWrite) == 0)
            continue;
        if (entry.kind != AccessList::Kind::User || !isUserOrSuperuser(entry.id))
            return true;
    }
    return false;
}

}  // namespace

bool trustedInFolder(int folder, const struct stat& file) {
    AccessList list;
    if (!AccessList::ofFolder(folder, list)) {
        setLastError(errno);
        return false;
    }
    // A file of the user's own in a folder the user may not add to got there by a rename, by
    // someone who may change the folder.
    const bool trusted =
        !othersMayChange(list) || file.st_uid == list.owner() ||
        (file.st_uid == ::geteuid() && ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0);
    setLastError(trusted ? 0 : kLaidByAnother);
    return trusted;
}

bool othersMayChangeFolder(int folder) {
    AccessList list;
    if (!AccessList::ofFolder(folder, list)) {
        setLastError(errno);
        return true;
    }
    setLastError(0);
    return othersMayChange(list);
}

bool takenAsFolderOwners(int folder, const struct stat& file) {
    AccessList list;
    if (!AccessList::ofFolder(folder, list)) {
        setLastError(errno);
        return false;
    }
    setLastError(0);
    return file.st_uid != ::geteuid() && file.st_uid == list.owner() && othersMayChange(list);
}

}  // namespace host::files
