#pragma once
// File names as the system writes them, turned into paths the operating system understands.
//
// Names inside the system are code page 850 text written for a case-insensitive file system: "USER.DBF"
// must find "user.dbf", and names read from settings files may separate directories with "\" as well
// as "/". The file system takes UTF-8 bytes and matches case exactly, so every name passes through
// osPath before it reaches a system call. New files keep the name as written.

#include <string>
#include <string_view>

namespace host::files {

// The operating-system path of a name. "\" becomes "/", the text becomes UTF-8, and each component
// that exists is matched against the directory's entries: an exact match first, else the entry equal
// to it without regard to case (the first such entry in byte order, so the choice is stable). From the
// first component that does not exist on, the rest stays as written. Relative names stay relative to
// the current directory. A drive prefix such as "C:" means nothing here and is left as written, so
// such a name is not found. Never fails; an empty name gives "".
std::string osPath(std::string_view name);

// A path the operating system gave (UTF-8) as system text (code page 850); characters the code page
// lacks become "?".
std::string fromOsPath(std::string_view path);

// True for "/" and "\": both separate directories in names the system reads.
constexpr bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace host::files
