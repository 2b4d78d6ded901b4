#pragma once
// Small files the system keeps (its ids, a device's queue), read whole at once.

#include <string>

namespace host::db {

// The first line of a small file of the system, without its line end; empty where it cannot be read.
std::string firstLineOf(const std::string& path);

}  // namespace host::db
