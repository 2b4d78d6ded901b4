#pragma once
// Access control lists laid and read back by the system's own tools, setfacl and getfacl (the
// Debian package acl), started with an argument vector.

#include <string>

#include "tests/platform/child_programs.h"

namespace access_lists {

// Gives file the list, in setfacl's words ("u::rw-,u:61004:rw-,g::r--,m::rw-,o::---").
inline void setAccessList(const std::string& file, const std::string& list) {
    child_programs::runProgram({"setfacl", "--set", list, file});
}

// Gives the folder the list for the files made in it.
inline void setListForNewFiles(const std::string& folder, const std::string& list) {
    child_programs::runProgram({"setfacl", "--default", "--set", list, folder});
}

// The file's list as getfacl gives it, without the owner's and group's names.
inline std::string accessListOf(const std::string& file) {
    return child_programs::runProgram({"getfacl", "--omit-header", "--numeric", "--absolute-names", file});
}

}  // namespace access_lists
