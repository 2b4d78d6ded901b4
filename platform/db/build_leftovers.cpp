#include "platform/db/build_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>

namespace host::db {

namespace {

// The name of a build's temporary file beside the index named index (temporaryNameBeside).
bool temporaryNameOf(std::string_view name, std::string_view index) {
    constexpr std::string_view kTemporary = ".tmp";
    constexpr size_t kRandom = 12;
    if (name.size() != index.size() + kTemporary.size() + kRandom || !name.starts_with(index) ||
        name.substr(index.size(), kTemporary.size()) != kTemporary)
        return false;
    for (char c : name.substr(index.size() + kTemporary.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

struct Folder {
    std::string path;
    std::string index;  // the index's file name
};

Folder folderOf(const std::string& indexPath) {
    size_t slash = indexPath.rfind('/');
    if (slash == std::string::npos)
        return {".", indexPath};
    return {slash == 0 ? "/" : indexPath.substr(0, slash), indexPath.substr(slash + 1)};
}

// Calls found(folder descriptor, name) for each leftover.
template <class F>
void eachLeftover(const std::string& indexPath, F found) {
    Folder f = folderOf(indexPath);
    int dirFd = ::open(f.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = ::readdir(dir.get())) {
        if (!temporaryNameOf(e->d_name, f.index))
            continue;
        // Looked at where it lies, never through a link laid at its name.
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1)
            found(dirFd, std::string(e->d_name));
    }
}

}  // namespace

std::vector<std::string> buildLeftovers(const std::string& indexPath) {
    std::vector<std::string> names;
    std::string folder = folderOf(indexPath).path;
    eachLeftover(indexPath, [&](int, const std::string& name) { names.push_back(folder + "/" + name); });
    return names;
}

int removeBuildLeftovers(const std::string& indexPath) {
    int removed = 0;
    // A name takes away only that name: whatever lies there, no file is written or followed.
    eachLeftover(indexPath, [&](int dirFd, const std::string& name) {
        if (::unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
    });
    return removed;
}

}  // namespace host::db
