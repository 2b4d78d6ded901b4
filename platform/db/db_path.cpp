#include "platform/db/db_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/core/cp850.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"
#include "platform/db/checked_file.h"

namespace host::db {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals name in any case; name itself when there is none.
std::string matchEntry(const std::string& dir, const std::string& name) {
    if (exists(dir + name))
        return name;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d)
        return name;
    std::string wanted = cp850::upper(name);
    while (dirent* e = ::readdir(d.get()))
        if (cp850::upper(e->d_name) == wanted)
            return e->d_name;
    return name;
}

// The path the name stands for before any component is matched in another case.
std::string writtenPath(std::string_view name, std::string_view extension) {
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.find('/') == std::string::npos) {
        std::string dir = settings::defaultPath();
        for (char& c : dir)
            if (c == '\\')
                c = '/';
        if (!dir.empty() && dir.back() != '/')
            dir.push_back('/');
        path = dir + path;
    }
    size_t slash = path.rfind('/');
    size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', fileStart) == std::string::npos)
        path += extension;
    // Names are system text, code page 850; the file system names its files in UTF-8, so a
    // directory such as "Daten für Müller" is found only so.
    return cp850::toUtf8(path);
}

// The path with each component that does not exist as written matched in any case.
std::string matchedPath(const std::string& path) {
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t at = resolved.size();
    while (at <= path.size()) {
        size_t next = path.find('/', at);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(at, next - at);
        if (!part.empty()) {
            resolved += (part == "." || part == "..") ? part : matchEntry(resolved, part);
            if (next < path.size())
                resolved.push_back('/');
        }
        at = next + 1;
    }
    return resolved;
}

}  // namespace

std::string resolveDbPath(std::string_view name, std::string_view extension) {
    // The name as written is the common case; only a name that does not exist is matched in
    // any case, directory by directory.
    std::string path = writtenPath(name, extension);
    return exists(path) ? path : matchedPath(path);
}

DbFile openDbPath(std::string_view name, std::string_view extension, OpenMode mode, AtClose atClose) {
    std::string path = writtenPath(name, extension);
    bool keep = atClose == AtClose::KeepForNextOpen;
    if (DbFile kept; keep && reopenKept(path, mode, kept)) {
        kept.keepAtClose();
        return kept;
    }
    // A file to write is opened as checked_file.h says; one only read may be reached by a link.
    auto openAt = [mode, keep](const std::string& at) {
        DbFile file = mode == OpenMode::ReadOnly ? DbFile::open(at, mode) : openExisting(at, mode);
        if (keep)
            file.keepAtClose();
        return file;
    };
    try {
        return openAt(path);
    } catch (const Error& e) {
        if (e.osCode != ENOENT)
            throw;
    }
    std::string matched = matchedPath(path);
    // Kept under the name found on disk; else each close of a file named in another case would keep
    // one more description of it.
    if (DbFile kept; keep && reopenKept(matched, mode, kept)) {
        kept.keepAtClose();
        return kept;
    }
    return openAt(matched);
}

std::filesystem::path absolutePath(std::string_view path) {
    namespace fs = std::filesystem;
    fs::path p = fs::absolute(fs::path(path));
    if (std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; }))
        return p.lexically_normal();
    std::error_code failed;
    fs::path folder = fs::canonical(p.parent_path(), failed);
    return failed ? p.lexically_normal() : folder / p.filename();
}

bool sameFolderSpelling(std::string_view a, std::string_view b) {
    return a.substr(0, a.rfind('/') + 1) == b.substr(0, b.rfind('/') + 1);
}

std::string baseName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

}  // namespace host::db
