/*
 * Lists and creates directories and works out the user's and the system's standard places. Names
 * given by callers pass through files::osPath before a system call; paths from the environment,
 * the user database or getcwd go back through files::fromOsPath, and withSeparator closes them.
 * config and documents both start from homeDirectory and answer an empty text when they need it
 * and it is unknown. The override of the system directory is shared between threads, so its reader
 * and its writer take the same mutex.
 */
#include "platform/sys/directories.h"

#include <dirent.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/core/cp850.h"
#include "platform/sys/file_names.h"
#include "platform/sys/files.h"

namespace host::dirs {

namespace {

std::mutex gSystemMutex;
std::optional<std::string> gSystemOverride;

// An empty text stays empty: a separator added to it would turn an unknown place into the root
// directory.
std::string withSeparator(std::string dir) {
    if (!dir.empty() && !files::isSeparator(dir.back()))
        dir += '/';
    return dir;
}

// Unset, empty and relative values all give an empty text; the first character of an empty value
// is its ending null, so one test covers the last two.
std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return value;
}

// The home directory as an operating-system path: $HOME, else the user database's; "" when neither.
std::string homeDirectory() {
    std::string home = absoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            home = pw->pw_dir;
    }
    return home;
}

// stat follows links, so a link to a directory counts as one.
bool isDirectory(const std::string& osPath) {
    struct stat st;
    return ::stat(osPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path without "." and ".." steps, doubled separators and a separator at its end.
std::string plainPath(const std::string& path) {
    // Works on the text alone: "/home/u/x/.." becomes "/home/u/" here and "/home/u" after the
    // loop, whose size test keeps the root "/" whole.
    std::string plain = std::filesystem::path(path).lexically_normal().string();
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    return plain;
}

// The documents folder the user-dirs file names ("$HOME/Dokumente" or an absolute path), as an
// operating-system path; "" when it names none, or the home directory itself (the folder is off).
std::string userDirsDocuments(const std::string& home) {
    std::string configDir = absoluteEnv("XDG_CONFIG_HOME");
    // A missing file leaves the stream failed, so the loop is passed over and the answer is empty.
    std::ifstream in((configDir.empty() ? home + "/.config" : configDir) + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // The key must start the line, so a commented-out entry does not count; the first line
        // that matches decides.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/u", the value "$HOME/Dokumente" loses its first five characters and
        // becomes "/home/u/Dokumente".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // "$HOME/./" or "$HOME/Dokumente/.." name the home directory as well as "$HOME/" does.
        value = plainPath(value);
        return value.empty() || value[0] != '/' || value == plainPath(home) ? std::string() : value;
    }
    return {};
}

bool hasWildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::vector<Entry> list(std::string_view pattern, std::string_view attributes) {
    // The cut leaves the separator with the directory part, so "/x*" searches "/" and not the
    // current directory, which an empty part stands for.
    size_t cut = pattern.find_last_of("/\\");
    std::string_view dirPart =
        cut == std::string_view::npos ? std::string_view{} : pattern.substr(0, cut + 1);
    std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    const bool withDirs =
        std::any_of(attributes.begin(), attributes.end(), [](char c) { return c == 'D' || c == 'd'; });
    std::string osDir = dirPart.empty() ? "." : files::osPath(dirPart);
    const std::string upperMask = cp850::upper(mask.empty() ? std::string_view("*") : mask);

    std::vector<Entry> entries;
    DIR* d = ::opendir(osDir.c_str());
    if (!d)
        return entries;
    while (const dirent* e = ::readdir(d)) {
        std::string_view osName = e->d_name;
        if (osName == "." || osName == "..")
            continue;
        std::string name = files::fromOsPath(osName);
        std::string upperName = cp850::upper(name);
        // Without a wildcard the names are compared as text, so a "[" in the mask stands for
        // itself. FNM_PERIOD makes a leading dot match only a written one: "*" passes over
        // ".profile", ".*" finds it.
        bool match = hasWildcard(upperMask) ? ::fnmatch(upperMask.c_str(), upperName.c_str(), FNM_PERIOD) == 0
                                            : upperMask == upperName;
        if (!match)
            continue;
        struct stat st;
        std::string full = osDir + (osDir.back() == '/' ? "" : "/") + std::string(osName);
        // Size, time and kind are those of a link's target; a link that leads nowhere, or an entry
        // removed since it was read, is left out.
        if (::stat(full.c_str(), &st) != 0)
            continue;
        bool isDir = S_ISDIR(st.st_mode);
        if (isDir && !withDirs)
            continue;
        entries.push_back({std::move(name), int64_t(st.st_size), int64_t(st.st_mtime), isDir});
    }
    ::closedir(d);
    // readdir promises no order. Names compare by byte, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

bool make(std::string_view path) {
    std::string os = files::osPath(path);
    // An empty path never reaches mkdir, so errno would be stale and ENOENT is set instead. The
    // process's umask narrows the mode 0777.
    if (os.empty() || ::mkdir(os.c_str(), 0777) != 0) {
        files::setLastError(os.empty() ? ENOENT : errno);
        return false;
    }
    files::setLastError(0);
    return true;
}

std::string current() {
    std::string buffer(256, '\0');
    // ERANGE means the buffer is too short, so it doubles from 256 to 512 and on; another error,
    // such as a removed current directory, ends the search.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    // Cuts the unused nulls off, which would otherwise stand between the path and its separator.
    buffer.resize(buffer.find('\0'));
    return withSeparator(files::fromOsPath(buffer));
}

std::string config() {
    std::string dir = absoluteEnv("XDG_CONFIG_HOME");
    if (dir.empty()) {
        std::string home = homeDirectory();
        if (home.empty())
            return {};
        dir = withSeparator(home) + ".config";
    }
    return withSeparator(files::fromOsPath(dir));
}

std::string documents() {
    std::string home = homeDirectory();
    if (home.empty())
        return {};
    // A folder named there is taken without asking whether it exists; the two fixed names are
    // tried only when there is none.
    std::string folder = userDirsDocuments(home);
    if (folder.empty()) {
        folder = withSeparator(home) + "Dokumente";
        if (!isDirectory(folder) && isDirectory(withSeparator(home) + "Documents"))
            folder = withSeparator(home) + "Documents";
    }
    return withSeparator(files::fromOsPath(folder));
}

std::string system() {
    // Held until the text is copied, as another thread may replace the override meanwhile.
    std::lock_guard lock(gSystemMutex);
    return gSystemOverride ? withSeparator(*gSystemOverride) : std::string("/etc/");
}

void setSystemDirectory(std::optional<std::string> directory) {
    std::lock_guard lock(gSystemMutex);
    gSystemOverride = std::move(directory);
}

std::string temp() {
    std::string dir = absoluteEnv("TMPDIR");
    return withSeparator(dir.empty() ? std::string("/tmp") : files::fromOsPath(dir));
}

}  // namespace host::dirs
