/*
 * Walks from a path to the folder and name of the file it stands for, holding a descriptor of the
 * folder reached so far. The components still to walk wait in a queue: a link's target is put at
 * its front, a folder moves the descriptor on, and a last component that is no link ends the walk.
 * Owner and mode bits decide whether a link or a named folder may be passed.
 */
#include "platform/sys/own_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

#include "platform/sys/files.h"

namespace host::files {

namespace {

constexpr int kMostLinks = 40;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool isUsersOwn(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

bool othersMayWrite(const struct stat& folder) {
    // Under an access list the group bits show its mask, so a named user's right to write counts
    // here too.
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A link nobody but the user could have laid: the user's (or the superuser's), in a folder of the
// user's that nobody else may write.
bool laidByUserAlone(const struct stat& link, const struct stat& folder) {
    return isUsersOwn(link.st_uid) && isUsersOwn(folder.st_uid) && !othersMayWrite(folder);
}

// A folder's entry nobody but the user could have renamed or replaced: the folder is the user's and
// nobody else may write it, or it is sticky (where others change only entries of their own) and the
// entry is the user's.
bool keptByUserAlone(const struct stat& entry, const struct stat& folder) {
    // In a root-owned folder of mode 1777 an entry of the user's passes and a stranger's does not;
    // laidByUserAlone refuses a link there whoever owns it.
    return isUsersOwn(folder.st_uid) &&
           (!othersMayWrite(folder) || ((folder.st_mode & S_ISVTX) != 0 && isUsersOwn(entry.st_uid)));
}

bool failed(int code) {
    setLastError(code);
    return false;
}

// Drops empty parts but keeps dots: "/a//../b/" gives "a", "..", "b", and "/" gives nothing.
std::deque<std::string> componentsOf(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool readLinkAt(int folder, const std::string& name, std::string* target) {
    std::string text(PATH_MAX, '\0');
    ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0)
        return failed(errno);
    text.resize(size_t(length));
    // followOwnLinks looks at the target's first character, so an empty target must not reach it.
    if (text.empty())
        return failed(ENOENT);
    *target = std::move(text);
    return true;
}

}  // namespace

OwnPlace::~OwnPlace() {
    if (folder_ >= 0)
        ::close(folder_);
}

void OwnPlace::moveTo(int folder) {
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = folder;
}

bool followOwnLinks(const std::string& osPath, OwnPlace* place) {
    // "a/b" splits into "a" and "b", "/b" into "/" and "b", and a bare "b" into "." and "b". A
    // trailing slash leaves an empty name, refused below as a folder.
    const size_t slash = osPath.rfind('/');
    const std::string start = slash == std::string::npos ? "." : slash == 0 ? "/" : osPath.substr(0, slash);
    std::deque<std::string> way{slash == std::string::npos ? osPath : osPath.substr(slash + 1)};
    int folder = ::open(start.c_str(), kFolderFlags);
    if (folder < 0)
        return failed(errno);
    place->moveTo(folder);
    int links = 0;
    while (!way.empty()) {
        const std::string entry = std::move(way.front());
        way.pop_front();
        const bool last = way.empty();
        if (entry.empty() || entry == "." || entry == "..") {
            if (last)
                return failed(EISDIR);
            if (entry == "..") {
                int up = ::openat(place->folder(), "..", kFolderFlags);
                if (up < 0)
                    return failed(errno);
                place->moveTo(up);
            }
            continue;
        }
        struct stat in {}, st {};
        if (::fstat(place->folder(), &in) != 0)
            return failed(errno);
        if (::fstatat(place->folder(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (!last || errno != ENOENT)
                return failed(errno);
            place->name_ = entry;  // a file not made yet
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            if (!laidByUserAlone(st, in))
                return failed(last ? ELOOP : ENOLINK);
            // Counts over the whole walk, so links that lead to each other end here: the 40th is
            // followed, the 41st fails.
            if (++links > kMostLinks)
                return failed(ELOOP);
            std::string target;
            if (!readLinkAt(place->folder(), entry, &target))
                return false;
            if (target.front() == '/') {
                int root = ::open("/", kFolderFlags);
                if (root < 0)
                    return failed(errno);
                place->moveTo(root);
            }
            std::deque<std::string> parts = componentsOf(target);
            if (parts.empty())
                return failed(EISDIR);
            // The target goes before what is left: with "x" still waiting, a link to "../a" makes
            // the way "..", "a", "x". A relative target starts at the folder already held, the
            // link's own.
            way.insert(way.begin(), parts.begin(), parts.end());
            continue;
        }
        if (last) {
            place->name_ = entry;
            return true;
        }
        // Only folders on a link's way get here, since the caller's path puts just its last
        // component in the queue.
        if (!keptByUserAlone(st, in))
            return failed(ENOLINK);
        if (!S_ISDIR(st.st_mode))
            return failed(ENOTDIR);
        // O_NOFOLLOW refuses a link swapped in since the check; comparing device and inode below
        // catches another folder.
        int next = ::openat(place->folder(), entry.c_str(), kFolderFlags | O_NOFOLLOW);
        if (next < 0)
            return failed(errno);
        struct stat opened {};
        if (::fstat(next, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            ::close(next);
            return failed(ENOLINK);  // the folder checked was swapped before it was opened
        }
        place->moveTo(next);
    }
    return failed(EISDIR);
}

}  // namespace host::files
