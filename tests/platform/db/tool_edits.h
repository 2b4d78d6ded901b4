#pragma once
// Another program that edits a table in place while stations work or after they ended: a field's
// bytes written straight into the file (as dBASE tools write them: the header's bytes as they were),
// Python's dbf module changing a field of a record and reading fields back, or Perl's XBase, which
// also writes the header's date with a two-digit year.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {

// The recno-th record's bytes as the table holds them.
inline std::string recordBytes(const std::string& table, uint32_t recno) {
    std::string bytes = readFile(table);
    size_t header = dbf::get16(&bytes[dbf::kOffHeaderLength]);
    size_t length = dbf::get16(&bytes[dbf::kOffRecordLength]);
    return bytes.substr(header + (recno - 1) * length, length);
}

// Writes field's bytes at offset `at` of the recno-th record in place, nothing else; answers the
// record's bytes as the write left them.
inline std::string changeFieldAsAnotherTool(const std::string& table, uint32_t recno, size_t at,
                                            const std::string& field) {
    std::string bytes = readFile(table);
    size_t header = dbf::get16(&bytes[dbf::kOffHeaderLength]);
    size_t length = dbf::get16(&bytes[dbf::kOffRecordLength]);
    int fd = ::open(table.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, field.data(), field.size(), off_t(header + (recno - 1) * length + at)),
              ssize_t(field.size()));
    ::close(fd);
    return recordBytes(table, recno);
}

// Python's dbf module sets the field (its name in any case) of the recno-th record to value, a text
// for a character field, a number for a numeric one.
inline void setFieldAsPython(const std::string& table, uint32_t recno, const std::string& field,
                             const std::string& value) {
    runProgram({"/usr/bin/python3", "-c",
                "import dbf, sys\n"
                "t = dbf.Table(sys.argv[1])\n"
                "t.open(dbf.READ_WRITE)\n"
                "r = t[int(sys.argv[2]) - 1]\n"
                "name = sys.argv[3].lower()\n"
                "old = r[name]\n"
                "with r:\n"
                "    r[name] = type(old)(sys.argv[4]) if isinstance(old, (int, float)) else sys.argv[4]\n"
                "t.close()\n",
                table, std::to_string(recno), field, value});
}

// The field of the recno-th record as Python's dbf module reads it (text trimmed, a number as it
// prints it).
inline std::string fieldAsPythonReadsIt(const std::string& table, uint32_t recno, const std::string& field) {
    std::string read = runProgram({"/usr/bin/python3", "-c",
                                   "import dbf, sys\n"
                                   "t = dbf.Table(sys.argv[1])\n"
                                   "t.open()\n"
                                   "v = t[int(sys.argv[2]) - 1][sys.argv[3].lower()]\n"
                                   "print(v.strip() if isinstance(v, str) else v)\n",
                                   table, std::to_string(recno), field});
    if (!read.empty() && read.back() == '\n')
        read.pop_back();
    return read;
}

// Perl's XBase sets the field (its name in upper case) of the recno-th record to value and closes the
// table, writing its header as it does (the date with a two-digit year).
inline void setFieldAsPerl(const std::string& table, uint32_t recno, const std::string& field,
                           const std::string& value) {
    runProgram({"perl", "-e",
                "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
                "$t->update_record_hash($ARGV[1] - 1, $ARGV[2] => $ARGV[3]) or die $t->errstr; "
                "$t->close or die $t->errstr;",
                table, std::to_string(recno), field, value});
}

// The field of the recno-th record as Perl's XBase reads it.
inline std::string fieldAsPerlReadsIt(const std::string& table, uint32_t recno, const std::string& field) {
    return runProgram({"perl", "-e",
                       "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
                       "my (undef, $v) = $t->get_record($ARGV[1] - 1, $ARGV[2]); print $v;",
                       table, std::to_string(recno), field});
}

}  // namespace host::db::test
