#include "platform/sys/own_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/sys/files.h"

namespace host::files {

namespace {

bool isUsersOwn(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// The folder a path names a file in: "." for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool laidByUserAlone(const struct stat& link, const std::string& path) {
    struct stat folder;
    return isUsersOwn(link.st_uid) && ::stat(folderOf(path).c_str(), &folder) == 0 &&
           isUsersOwn(folder.st_uid) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool followOwnLinks(std::string path, std::string* target) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = std::move(path);
            return true;
        }
        if (!laidByUserAlone(st, path))
            break;
        std::string next(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
        if (length < 0) {
            setLastError(errno);
            return false;
        }
        next.resize(size_t(length));
        const size_t slash = path.rfind('/');
        if (!next.empty() && next.front() != '/' && slash != std::string::npos)
            next = path.substr(0, slash + 1) + next;
        path = std::move(next);
    }
    setLastError(ELOOP);
    return false;
}

}  // namespace host::files
