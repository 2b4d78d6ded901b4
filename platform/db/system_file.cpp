/*
 * Takes a file's first line from a single read of at most 128 bytes; a longer line comes back cut.
 */
#include "platform/db/system_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace host::db {

std::string firstLineOf(const std::string& path) {
    std::string text(128, '\0');
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? ::read(fd, text.data(), text.size()) : -1;
    if (fd >= 0)
        ::close(fd);
    text.resize(n > 0 ? size_t(n) : 0);
    // With no newline, npos is capped to the size: erase throws for a position past the end.
    text.erase(std::min(text.find('\n'), text.size()));
    return text;
}

}  // namespace host::db
