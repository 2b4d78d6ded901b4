#pragma once
// Reading from a shared mapping of a table or index file that another program may shrink meanwhile
// (a backup copied over it): the pages past the new end then fault with SIGBUS. Every read of a
// mapping in the engine goes through copyFromMapping, which turns that fault into an answer.

#include <cstddef>

namespace host::db {

// Copies n bytes from a mapping to ordinary memory; false when the mapped pages are gone (the file
// shrank), with to partly written. Any thread; other SIGBUS faults take their usual course.
bool copyFromMapping(void* to, const void* from, size_t n) noexcept;

}  // namespace host::db
