#include "platform/db/stale_indexes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/file_access.h"

namespace host::db {

namespace {

// Far more than any table has indexes: a larger file is not a note of this engine.
constexpr uint64_t kLargestNote = 1 << 20;

// The device and inode a path leads to, or zeros; no file times asked (db_file.cpp says why).
std::pair<uint64_t, uint64_t> fileAt(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &sx) != 0 || (sx.stx_mask & STATX_INO) == 0)
        return {0, 0};
    return {uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)), uint64_t(sx.stx_ino)};
}

std::string absoluteName(const std::string& path) {
    return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

void write(const std::string& tablePath, const std::vector<std::string>& paths) {
    std::string note = StaleIndexes::pathFor(tablePath);
    if (paths.empty()) {
        if (::unlink(note.c_str()) == 0)
            syncDirectoryOf(note);
        return;
    }
    std::string bytes;
    for (const std::string& p : paths)
        bytes += p + '\0';
    replaceWhole(
        note, "cannot note an index to build again",
        [&](DbFile& file) {
            file.writeAt(0, bytes);
            file.sync();
        },
        false, tablePath);
}

}  // namespace

std::string StaleIndexes::pathFor(const std::string& tablePath) {
    return tablePath + "-stale";
}

bool StaleIndexes::exists(const std::string& tablePath) {
    return ::access(pathFor(tablePath).c_str(), F_OK) == 0;
}

std::vector<std::string> StaleIndexes::read(const std::string& tablePath) {
    std::string note = pathFor(tablePath);
    DbFile file;
    if (!openChecked(note, OpenMode::ReadOnly, file))
        return {};
    uint64_t size = file.size();
    if (size > kLargestNote)
        fail("damaged note of indexes to build again: too large", note, gen::kCorruption);
    std::string bytes(size, '\0');
    bytes.resize(file.readAt(0, bytes));
    std::vector<std::string> paths;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            break;  // a name cut short: the note is written whole, so nobody's
        if (end > at && bytes[at] == '/')
            paths.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return paths;
}

void StaleIndexes::add(const std::string& tablePath, const std::vector<std::string>& paths) {
    std::vector<std::string> noted = read(tablePath);
    size_t before = noted.size();
    for (const std::string& p : paths)
        if (std::find(noted.begin(), noted.end(), p) == noted.end())
            noted.push_back(p);
    if (noted.size() != before)
        write(tablePath, noted);
}

bool StaleIndexes::holds(const std::string& tablePath, const DbFile& index) {
    std::vector<std::string> noted = read(tablePath);
    if (noted.empty())
        return false;
    std::string name = absoluteName(index.path());
    std::pair<uint64_t, uint64_t> file = index.identity();
    return std::any_of(noted.begin(), noted.end(),
                       [&](const std::string& p) { return p == name || fileAt(p) == file; });
}

void StaleIndexes::forget(const std::string& tablePath, const std::string& indexPath) {
    std::vector<std::string> noted = read(tablePath);
    if (noted.empty())
        return;
    std::string name = absoluteName(indexPath);
    std::pair<uint64_t, uint64_t> now = fileAt(indexPath);
    size_t before = noted.size();
    std::erase_if(noted,
                  [&](const std::string& p) { return p == name || (now.second != 0 && fileAt(p) == now); });
    if (noted.size() != before)
        write(tablePath, noted);
}

}  // namespace host::db
