#include "platform/sys/access_list.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <utility>

namespace host::files {

namespace {

constexpr uint32_t kNoId = 0xFFFFFFFFu;

struct AclFree {
    void operator()(void* p) const { ::acl_free(p); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

bool named(AccessList::Kind kind) {
    return kind == AccessList::Kind::User || kind == AccessList::Kind::Group;
}

bool kindOf(acl_tag_t tag, AccessList::Kind& kind) {
    switch (tag) {
        case ACL_USER_OBJ: kind = AccessList::Kind::Owner; return true;
        case ACL_USER: kind = AccessList::Kind::User; return true;
        case ACL_GROUP_OBJ: kind = AccessList::Kind::OwningGroup; return true;
        case ACL_GROUP: kind = AccessList::Kind::Group; return true;
        case ACL_MASK: kind = AccessList::Kind::Mask; return true;
        case ACL_OTHER: kind = AccessList::Kind::Others; return true;
        default: return false;
    }
}

acl_tag_t tagOf(AccessList::Kind kind) {
    switch (kind) {
        case AccessList::Kind::Owner: return ACL_USER_OBJ;
        case AccessList::Kind::User: return ACL_USER;
        case AccessList::Kind::OwningGroup: return ACL_GROUP_OBJ;
        case AccessList::Kind::Group: return ACL_GROUP;
        case AccessList::Kind::Mask: return ACL_MASK;
        case AccessList::Kind::Others: return ACL_OTHER;
    }
    return ACL_UNDEFINED_TAG;
}

constexpr std::pair<acl_perm_t, uint16_t> kPerms[] = {
    {ACL_READ, AccessList::kRead}, {ACL_WRITE, AccessList::kWrite}, {ACL_EXECUTE, AccessList::kExecute}};

// The entries of the system's list; false (EINVAL) for one this class cannot say.
bool entriesOf(acl_t acl, std::vector<AccessList::Entry>& entries) {
    entries.clear();
    acl_entry_t e;
    for (int at = ACL_FIRST_ENTRY;; at = ACL_NEXT_ENTRY) {
        int got = ::acl_get_entry(acl, at, &e);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        acl_tag_t tag;
        acl_permset_t set;
        AccessList::Entry entry{};
        if (::acl_get_tag_type(e, &tag) != 0 || ::acl_get_permset(e, &set) != 0)
            return false;
        if (!kindOf(tag, entry.kind)) {
            errno = EINVAL;
            return false;
        }
        for (auto [perm, bit] : kPerms)
            if (::acl_get_perm(set, perm) == 1)
                entry.perms |= bit;
        entry.id = kNoId;
        if (named(entry.kind)) {
            void* id = ::acl_get_qualifier(e);
            if (!id)
                return false;
            entry.id = *static_cast<uint32_t*>(id);
            ::acl_free(id);
        }
        entries.push_back(entry);
    }
}

// The list the system answered for a file of this state: the file's own where it has one, else the
// one its bits make (also on a file system that keeps no lists).
bool listFrom(acl_t answered, const struct stat& st, AccessList& list) {
    Acl acl(answered);
    std::vector<AccessList::Entry> entries;
    if (!acl && errno == ENOTSUP) {
        list = AccessList(st.st_uid, st.st_gid, st.st_mode);
        return true;
    }
    if (!acl || !entriesOf(acl.get(), entries))
        return false;
    list = AccessList(st.st_uid, st.st_gid, std::move(entries));
    return true;
}

// The process's umask, read without changing it: setting it to read it back would let a file
// another thread makes meanwhile get no umask at all. Where the system does not tell it, the
// strictest, which grants nothing beyond the owner.
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8) & 0777);
    return 077;
}

}  // namespace

AccessList::AccessList(uid_t owner, gid_t group, mode_t mode)
    : owner_(owner),
      group_(group),
      entries_{{Kind::Owner, uint16_t((mode >> 6) & 7), kNoId},
               {Kind::OwningGroup, uint16_t((mode >> 3) & 7), kNoId},
               {Kind::Others, uint16_t(mode & 7), kNoId}} {}

AccessList::AccessList(uid_t owner, gid_t group, std::vector<Entry> entries)
    : owner_(owner), group_(group), entries_(std::move(entries)) {
    sort();
}

bool AccessList::ofFile(int fd, AccessList& list) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    // A file without a list of its own, the rule, is told by one look at the attribute that would
    // hold it: the library's read would ask the file's state once more to make the list of its bits.
    if (::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) < 0 && (errno == ENODATA || errno == ENOTSUP)) {
        list = AccessList(st.st_uid, st.st_gid, st.st_mode);
        return true;
    }
    return listFrom(::acl_get_fd(fd), st, list);
}

bool AccessList::ofPath(const std::string& path, bool followLink, AccessList& list, struct stat& st) {
    // The name looked up once: what it leads to is asked for its state and its list alike.
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        // A link, a folder, a pipe: no file whose list is kept or judged here.
        list = AccessList(st.st_uid, st.st_gid, st.st_mode);
    } else if (ok) {
        // A description that only names the file reads no attribute; its entry in /proc leads to
        // that very file, whoever may read it.
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        ok = listFrom(::acl_get_file(self.c_str(), ACL_TYPE_ACCESS), st, list);
    }
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool AccessList::ofFolder(int folder, AccessList& list) {
    struct stat st {};
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    return ::fstat(folder, &st) == 0 && listFrom(::acl_get_file(self.c_str(), ACL_TYPE_ACCESS), st, list);
}

bool AccessList::madeIn(const std::string& folder, mode_t mode, int fd, AccessList& list) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    Acl acl(::acl_get_file(folder.c_str(), ACL_TYPE_DEFAULT));
    std::vector<Entry> entries;
    if (!acl && errno != ENOTSUP)
        return false;
    if (acl && !entriesOf(acl.get(), entries))
        return false;
    if (entries.empty()) {
        list = AccessList(st.st_uid, st.st_gid, mode & ~processUmask());
        return true;
    }
    list = AccessList(st.st_uid, st.st_gid, std::move(entries));
    // A folder's list for new files stands in for the umask: the file gets it, each class of its
    // entries no more than mode grants that class.
    for (Entry& e : list.entries_) {
        if (e.kind == Kind::Owner)
            e.perms &= uint16_t((mode >> 6) & 7);
        else if (e.kind == Kind::Others)
            e.perms &= uint16_t(mode & 7);
        else if (e.kind == (list.extended() ? Kind::Mask : Kind::OwningGroup))
            e.perms &= uint16_t((mode >> 3) & 7);
    }
    return true;
}

void AccessList::sort() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.kind != b.kind ? uint16_t(a.kind) < uint16_t(b.kind) : a.id < b.id;
    });
}

const AccessList::Entry* AccessList::find(Kind kind) const {
    for (const Entry& e : entries_)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

AccessList::Entry* AccessList::find(Kind kind) {
    return const_cast<Entry*>(std::as_const(*this).find(kind));
}

bool AccessList::extended() const {
    for (const Entry& e : entries_)
        if (e.kind == Kind::User || e.kind == Kind::Group || e.kind == Kind::Mask)
            return true;
    return false;
}

mode_t AccessList::mode() const {
    const Entry* group = find(extended() ? Kind::Mask : Kind::OwningGroup);
    return mode_t(find(Kind::Owner)->perms) << 6 | mode_t(group ? group->perms : 0) << 3 |
           mode_t(find(Kind::Others)->perms);
}

void AccessList::setMode(mode_t mode) {
    find(Kind::Owner)->perms = uint16_t((mode >> 6) & 7);
    if (Entry* group = find(extended() ? Kind::Mask : Kind::OwningGroup))
        group->perms = uint16_t((mode >> 3) & 7);
    find(Kind::Others)->perms = uint16_t(mode & 7);
}

void AccessList::limitTo(uint16_t perms) {
    for (Entry& e : entries_)
        e.perms &= perms;
}

uint16_t AccessList::granted(const Entry& entry) const {
    const Entry* mask = find(Kind::Mask);
    bool masked = entry.kind == Kind::User || entry.kind == Kind::OwningGroup || entry.kind == Kind::Group;
    return masked && mask ? entry.perms & mask->perms : entry.perms;
}

AccessList AccessList::forOwner(uid_t owner, gid_t group) const {
    if (owner == owner_ && group == group_)
        return *this;
    // What an entry grants in effect: the new list's mask is made from them.
    auto rights = [&](Kind kind, uint32_t id) {
        uint16_t perms = 0;
        for (const Entry& e : entries_)
            if (e.kind == kind && (!named(kind) || e.id == id))
                perms |= granted(e);
        return perms;
    };
    std::vector<Entry> made{{Kind::Owner, rights(Kind::Owner, kNoId), kNoId},
                            {Kind::Others, rights(Kind::Others, kNoId), kNoId}};
    // A named entry of the new owner says nothing of it, nor one of the old owner of the old. A new
    // group is named no more, and this list's group is named with its entry below.
    const bool sameGroup = group == group_;
    for (const Entry& e : entries_)
        if ((e.kind == Kind::User && e.id != owner && e.id != owner_) ||
            (e.kind == Kind::Group && (sameGroup || (e.id != group && e.id != group_))))
            made.push_back({e.kind, granted(e), e.id});
    const uint16_t ownGroup = rights(Kind::OwningGroup, kNoId);
    const uint16_t namedToo = rights(Kind::Group, group_);
    // The new group gets what this list names it with. Where it does not name it, those of its
    // members this list names nowhere got what everyone else gets, and the others of them what a
    // group of this list they are in gets: no more than both.
    bool namesNewGroup = false;
    uint16_t unnamed = rights(Kind::Others, kNoId);
    for (const Entry& e : entries_) {
        namesNewGroup = namesNewGroup || (e.kind == Kind::Group && e.id == group);
        if (e.kind == Kind::OwningGroup || e.kind == Kind::Group)
            unnamed &= granted(e);
    }
    const uint16_t newGroup = namesNewGroup ? rights(Kind::Group, group) : unnamed;
    made.push_back({Kind::OwningGroup, sameGroup ? ownGroup : newGroup, kNoId});
    if (!sameGroup) {
        // Named with its entry; where this list names it too, a member may use either entry: the
        // one that includes the other stands for both.
        made.push_back({Kind::Group, (ownGroup | namedToo) == namedToo ? namedToo : ownGroup, group_});
    }
    // The old owner counts as a member of its file's group.
    const uint16_t ownersRights = rights(Kind::Owner, kNoId);
    const bool asMember = (ownersRights & ~ownGroup) == 0 || (ownersRights & ~namedToo) == 0;
    if (owner != owner_ && !asMember)
        made.push_back({Kind::User, ownersRights, owner_});
    AccessList list(owner, group, std::move(made));
    if (list.extended()) {
        uint16_t mask = 0;
        for (const Entry& e : list.entries_)
            if (e.kind == Kind::User || e.kind == Kind::OwningGroup || e.kind == Kind::Group)
                mask |= e.perms;
        list.entries_.push_back({Kind::Mask, mask, kNoId});
        list.sort();
    }
    return list;
}

bool AccessList::giveTo(int fd) const {
    if (!extended()) {
        // A list a file got from its folder at its making goes: the bits alone say all now.
        if (::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != EOPNOTSUPP)
            return false;
        return ::fchmod(fd, mode()) == 0;
    }
    Acl acl(::acl_init(int(entries_.size())));
    if (!acl)
        return false;
    for (const Entry& e : entries_) {
        acl_t list = acl.get();
        acl_entry_t entry;
        if (::acl_create_entry(&list, &entry) != 0)
            return false;
        // The list may have moved to make room.
        if (list != acl.get()) {
            (void)acl.release();
            acl.reset(list);
        }
        acl_permset_t set;
        if (::acl_set_tag_type(entry, tagOf(e.kind)) != 0 || (named(e.kind) && ::acl_set_qualifier(entry, &e.id) != 0) ||
            ::acl_get_permset(entry, &set) != 0 || ::acl_clear_perms(set) != 0)
            return false;
        for (auto [perm, bit] : kPerms)
            if ((e.perms & bit) != 0 && ::acl_add_perm(set, perm) != 0)
                return false;
        if (::acl_set_permset(entry, set) != 0)
            return false;
    }
    if (::acl_valid(acl.get()) != 0)
        return false;
    return ::acl_set_fd(fd, acl.get()) == 0;
}

}  // namespace host::files
