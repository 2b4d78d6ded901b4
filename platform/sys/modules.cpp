/*
 * Finds the files of the running binaries through the kernel and the dynamic loader, and keeps the
 * string tables in one map keyed by module and id. A mutex guards the map; the path functions do
 * not use it.
 */
#include "platform/sys/modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/sys/file_names.h"

namespace host::modules {

namespace {

std::mutex gMutex;
std::map<std::pair<int, int>, std::string> gStrings;

}  // namespace

std::string executablePath() {
    std::string buffer(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a result that fills the buffer counts as
    // failure.
    if (n <= 0 || size_t(n) >= buffer.size())
        return {};
    buffer.resize(size_t(n));
    return files::fromOsPath(buffer);
}

std::string pathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname || info.dli_fname[0] == '\0')
        return executablePath();
    char resolved[PATH_MAX];
    // The loader may report a relative name; realpath makes it absolute and resolves links.
    if (!::realpath(info.dli_fname, resolved))
        return executablePath();
    return files::fromOsPath(resolved);
}

void defineString(int module, int id, std::string text) {
    std::lock_guard lock(gMutex);
    gStrings[{module, id}] = std::move(text);
}

std::optional<std::string> findString(int module, int id) {
    std::lock_guard lock(gMutex);
    auto it = gStrings.find({module, id});
    if (it == gStrings.end())
        return std::nullopt;
    return it->second;
}

}  // namespace host::modules
