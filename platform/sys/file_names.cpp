/*
 * Turns system-text names into operating-system paths by looking at what is on the disk, and such
 * paths back into system text. osPath tries the whole name first and only then walks its
 * components, searching a directory where the exact spelling is missing. Nothing is cached, so an
 * answer holds for the moment of the call.
 */
#include "platform/sys/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "platform/core/cp850.h"

namespace host::files {

namespace {

// lstat does not follow a last link, so a link that leads nowhere still counts as an exact match.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals wanted (system text) without regard to case.
std::optional<std::string> findIgnoringCase(const std::string& dir, std::string_view wanted) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::nullopt;
    const std::string key = cp850::upper(wanted);
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(d)) {
        std::string_view osName = e->d_name;
        if (osName == "." || osName == "..")
            continue;
        // Both sides are compared as upper-case system text, but the entry's own bytes are
        // answered, since only they open the file.
        if (cp850::upper(cp850::fromUtf8(osName)) != key)
            continue;
        // Of "User.dbf" and "USER.dbf" the second wins, whatever order readdir gives them in.
        if (!best || osName < *best)
            best = std::string(osName);
    }
    ::closedir(d);
    return best;
}

std::string join(const std::string& dir, std::string_view name) {
    if (dir.empty())
        return std::string(name);
    if (dir.back() == '/')
        return dir + std::string(name);
    return dir + "/" + std::string(name);
}

}  // namespace

std::string osPath(std::string_view name) {
    if (name.empty())
        return {};
    std::string asWritten = cp850::toUtf8(name);
    for (char& c : asWritten)
        if (c == '\\')
            c = '/';
    if (exists(asWritten))
        return asWritten;

    std::vector<std::string_view> parts;
    for (size_t start = 0; start < name.size();) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        if (end > start)
            parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }

    std::string path = isSeparator(name.front()) ? "/" : "";
    // Below a missing component there is nothing to search, so the first failed match ends the
    // look-ups.
    bool resolving = true;
    for (std::string_view part : parts) {
        std::string osPart = cp850::toUtf8(part);
        // With "data/user.dbf" on disk, "DATA\USER.DBF" first becomes "data", and "USER.DBF" is
        // then looked up inside that.
        if (resolving && part != "." && part != ".." && !exists(join(path, osPart))) {
            if (auto match = findIgnoringCase(path, part))
                osPart = *match;
            else
                resolving = false;
        }
        path = join(path, osPart);
    }
    // The split drops a closing separator, so it is put back here.
    if (isSeparator(name.back()) && path.back() != '/')
        path += '/';
    return path;
}

std::string fromOsPath(std::string_view path) {
    return cp850::fromUtf8(path);
}

}  // namespace host::files
