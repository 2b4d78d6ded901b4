#pragma once
// Another program's work on the files of the program's tables: a copy of a table, and a repair tool
// that builds an index anew from a copy of its table and writes it over the one in the data
// directory from its start, in place, as such tools do: the version moved by one, the change count
// kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/db/database.h"
#include "platform/db/ntx_format.h"
#include "program/services/tables.h"
#include "tests/platform/db/db_test_support.h"

namespace index_tool {

// Copies a file as another program does, one of a table this process may have open too: read
// without waiting for this process's own answer to the break of its lease on the table, which a
// thread sanitizer's runtime gives only after the kernel's lease break time
// (host::db::test::readFile).
inline void copyAsAnotherProgram(const std::string& from, const std::string& to) {
    const std::string bytes = host::db::test::readFile(from);
    ASSERT_FALSE(bytes.empty()) << from;
    host::db::test::writeFile(to, bytes);
}

// The first index of `table` (a program table's name) built anew by another program from a copy of
// the table in `dir`/tool: `built` is where it lies.
inline void buildFirstIndexAside(const std::string& dir, const std::string& table, std::string& built) {
    const vorovoz::IndexDefinition& first = vorovoz::programTable(table).indexes.front();
    const std::string tool = dir + "/tool";
    std::filesystem::create_directories(tool);
    ASSERT_NO_FATAL_FAILURE(copyAsAnotherProgram(dir + "/" + table + ".DBF", tool + "/" + table + ".DBF"));
    int station = host::db::selected();
    host::db::selectFree();
    ASSERT_TRUE(host::db::open(tool + "/" + table + ".DBF"));
    ASSERT_TRUE(host::db::area().createIndex(tool + "/" + first.file, first.tag, first.expression));
    ASSERT_TRUE(host::db::close(host::db::selected()));
    host::db::select(station);
    built = tool + "/" + first.file;
}

// That index written over the table's own in `dir` from its start.
inline void rewriteFirstIndexInPlace(const std::string& dir, const std::string& table) {
    std::string aside;
    ASSERT_NO_FATAL_FAILURE(buildFirstIndexAside(dir, table, aside));
    std::string built;
    {
        std::ifstream in(aside, std::ios::binary);
        built.assign(std::istreambuf_iterator<char>(in), {});
    }
    const vorovoz::IndexDefinition& first = vorovoz::programTable(table).indexes.front();
    std::fstream file(dir + "/" + first.file, std::ios::in | std::ios::out | std::ios::binary);
    char old[host::db::ntx::kPageSize];
    ASSERT_TRUE(file.read(old, sizeof old));
    namespace ntx = host::db::ntx;
    ntx::put16(&built[ntx::kVersionAt], uint16_t(ntx::get16(old + ntx::kVersionAt) + 1));
    std::copy_n(old + ntx::kChangeCountAt, 4, &built[ntx::kChangeCountAt]);
    file.seekp(0);
    ASSERT_TRUE(file.write(built.data(), std::streamsize(built.size())));
}

}  // namespace index_tool
