#pragma once
// Who may do what with a file, as its access control list says: its owner, named users, its group,
// named groups and everyone else, the named entries and the group held to the list's mask. A file
// without a list of its own is said all about by its permission bits, and reads as the list of the
// three entries they make. A file with one shows its mask where the group's bits stand: those bits
// never say what the group may. The lists are read and written through the system's library for
// them (libacl), which knows every kind of entry and the mask.
//
// Safe to use from any thread; every call that fails answers false with errno set.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host::files {

class AccessList {
public:
    enum class Kind : uint16_t {
        Owner = 0x01,
        User = 0x02,
        OwningGroup = 0x04,
        Group = 0x08,
        Mask = 0x10,
        Others = 0x20,
    };
    struct Entry {
        Kind kind;
        uint16_t perms;  // kRead, kWrite, kExecute
        uint32_t id;     // the user or group of a named entry
    };
    static constexpr uint16_t kRead = 4;
    static constexpr uint16_t kWrite = 2;
    static constexpr uint16_t kExecute = 1;

    // The list of the open file, with its owner and group. A list the library cannot read (a form
    // not known to it) fails: it cannot be judged, nor kept.
    static bool ofFile(int fd, AccessList& list);
    // The same for the file at path, a link at its last component followed or not; st gets the
    // state of what the name led to (a caller checks that it is a regular file). State and list are
    // of one file, whatever the name leads to meanwhile.
    static bool ofPath(const std::string& path, bool followLink, AccessList& list, struct stat& st);
    // The list of the folder open on folder, a descriptor made for path operations only too: read
    // through its entry in /proc, which needs no right to read the folder.
    static bool ofFolder(int folder, AccessList& list);
    // What a file made with mode in folder (a path that leads to it, "/proc/self/fd/N" too) would
    // get from the system, for the new file open on fd (its owner and group): the folder's list for
    // new files less what mode does not grant, or else mode less the process's umask.
    static bool madeIn(const std::string& folder, mode_t mode, int fd, AccessList& list);

    AccessList() = default;
    // The three entries the permission bits of mode make, for a file of this owner and group.
    AccessList(uid_t owner, gid_t group, mode_t mode);
    // These entries, for a file of this owner and group.
    AccessList(uid_t owner, gid_t group, std::vector<Entry> entries);

    uid_t owner() const { return owner_; }
    gid_t group() const { return group_; }
    // The group the entry for the file's group stands for: the group the list is to have.
    void setGroup(gid_t group) { group_ = group; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Whether it says more than permission bits can: named users or groups, and a mask.
    bool extended() const;
    // The permission bits a file of this list shows: the owner's, the mask's (else the group's) and
    // others'.
    mode_t mode() const;
    // What a change of the file's permission bits to mode makes of it: the owner's, the mask's (else
    // the group's) and others' rights become those of mode; the named entries stay.
    void setMode(mode_t mode);
    // Takes every right but those in perms off every entry.
    void limitTo(uint16_t perms);
    // What the entry grants in effect: a named entry and the group's no more than the mask grants.
    uint16_t granted(const Entry& entry) const;
    // The list a file of another owner and group needs so that every user and group gets no more
    // from it than from this one, and everyone this one names keeps what it grants them: this list's
    // owner, where it is not the new one, is named with its rights unless the group it counts as a
    // member of gets them already (only a member hands a file to a group); this list's group, where
    // it is not the new one, is named with the group's rights, and the new group gets only what this
    // list names it with, or, where it does not name it, what everyone else gets and no more than
    // any group of this list (a member of the new group may be in any of them). The list itself
    // where owner and group are its own.
    AccessList forOwner(uid_t owner, gid_t group) const;

    // Makes the list the open file's own; its permission bits follow (an extended list shows its
    // mask as the group's bits). The file's owner and group are not changed.
    bool giveTo(int fd) const;

private:
    const Entry* find(Kind kind) const;
    Entry* find(Kind kind);
    // Orders the entries as the system keeps them, by kind and then by id.
    void sort();

    uid_t owner_ = 0;
    gid_t group_ = 0;
    std::vector<Entry> entries_;  // ordered as the system keeps them: by kind, then by id
};

}  // namespace host::files
