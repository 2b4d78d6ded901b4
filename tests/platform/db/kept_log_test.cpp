// The last close keeps a table's log for the next session instead of removing it, emptied and
// marked closed. What the kept file must never do: show a record image of the table to whoever may
// read it, let a user the table's access keeps out now read the records of the next session, or be
// written into by a user who cannot give it that access.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/db/unit_log.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

// LIEF: a name and its index, one supplier.
bool makeTable() {
    return createTable("LIEF", {{"NAME", 'C', 10, 0}}) && open("LIEF") &&
           area().createIndex("LIEFNAME", "N", "NAME") && area().appendBlank() &&
           area().fieldPut("NAME", Value("GEHEIM0")) && area().commit() && close();
}

// Opens LIEF with its index and renames the supplier, committed; the table stays open.
bool openAndRename(const char* name) {
    return open("LIEF") && area().addIndex("LIEFNAME") && area().goTo(1) && area().lockRecord(1) &&
           area().fieldPut("NAME", Value(name)) && area().commit();
}

class KeptLogTest : public GroupUsersTest {
protected:
    std::string log() const { return data_ + "/LIEF.dbf-log"; }
    UnitLog::AtName atLogName() const { return UnitLog::lookAt(data_ + "/LIEF.dbf"); }

    // Whether user may open the log to read it.
    bool mayRead(const User& user) const {
        return as(user, [&] {
            int fd = ::open(log().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            return fd >= 0;
        });
    }
};

// Anna's sessions in the group's folder each rename the supplier and close. Every close keeps the
// log, the same file, closed and holding none of the names; within a session it holds the unit.
TEST_F(KeptLogTest, TheLastCloseKeepsTheSameLogClosedHoldingNoRecordImage) {
    makeDataDirectory(02770);
    ASSERT_TRUE(as(kAnna, makeTable));
    ASSERT_EQ(atLogName(), UnitLog::AtName::Kept);
    const ino_t kept = statOf("LIEF.dbf-log").st_ino;
    for (const char* name : {"GEHEIM1", "GEHEIM2"}) {
        SCOPED_TRACE(name);
        Pipe said;
        ASSERT_TRUE(as(kAnna, [&] {
            if (!openAndRename(name))
                return false;
            said.putLine(UnitLog::lookAt(data_ + "/LIEF.dbf") == UnitLog::AtName::Left ? "left" : "closed");
            return close();
        }));
        said.closeWrite();
        EXPECT_EQ(said.getLine().value_or(""), "left") << "the session's unit does not show in the log";
        EXPECT_EQ(atLogName(), UnitLog::AtName::Kept);
        EXPECT_EQ(statOf("LIEF.dbf-log").st_ino, kept) << "the log was made again";
        const std::string bytes = readFile(log());
        EXPECT_EQ(bytes.find("GEHEIM"), std::string::npos) << "the kept log holds a record image";
    }
    ASSERT_TRUE(open(data_ + "/LIEF.dbf") && area().goTo(1));
    EXPECT_EQ(std::string(area().fieldGet("NAME").text()).substr(0, 7), "GEHEIM2");
    ASSERT_TRUE(close());
}

// The keeper of the data takes the group off Anna's table between two of her sessions. Bernd, a
// member, could read the log the first session left; the next session's log is as closed to him as
// the table, from its first unit on.
TEST_F(KeptLogTest, AMemberTheTableNoLongerLetsReadCannotReadTheNextSessionsLog) {
    makeDataDirectory(02770);
    ASSERT_TRUE(as(kAnna, makeTable));
    ASSERT_TRUE(mayRead(kBernd)) << "the group's member cannot read the log of the group's table";
    ASSERT_EQ(::chmod((data_ + "/LIEF.dbf").c_str(), 0600), 0);
    Pipe said, go;
    pid_t anna = spawn([&] {
        said.closeRead();
        go.closeWrite();
        if (!become(kAnna) || !openAndRename("GEHEIM1"))
            return false;
        said.put('c');
        go.get();
        return close();
    });
    said.closeWrite();
    go.closeRead();
    ASSERT_EQ(said.get(), 'c');
    EXPECT_FALSE(mayRead(kBernd)) << "Bernd may read the records of the session";
    EXPECT_EQ(statOf("LIEF.dbf-log").st_mode & 07777, 0600u);
    go.put('g');
    EXPECT_EQ(exitStatus(anna), 0);
}

// Bernd's station made the log and closed the table last: the kept log is his, with the table's
// access, and he holds it open.
// The keeper of the data then takes the group off the table. Anna's first unit cannot give his file
// the table's access: it puts a log of its own in its place, and Bernd's open file never shows her
// records. Where the access is still the table's, her unit writes into his log as it stands.
TEST_F(KeptLogTest, ALogKeptWithAccessTheTableNoLongerHasIsReplacedNeverWrittenInto) {
    for (bool narrowed : {true, false}) {
        SCOPED_TRACE(narrowed ? "the group taken off the table" : "the table's access as it was");
        makeDataDirectory(02770);
        ASSERT_TRUE(as(kAnna, makeTable));
        // Not the log Anna's close kept, which his station would write into: one it makes.
        std::filesystem::remove(log());
        ASSERT_TRUE(as(kBernd, [] { return openAndRename("BERND") && close(); }));
        ASSERT_EQ(atLogName(), UnitLog::AtName::Kept);
        struct stat bernds = statOf("LIEF.dbf-log");
        ASSERT_EQ(bernds.st_uid, kBernd.uid) << "the kept log is not the last closer's";
        int held = ::open(log().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        if (narrowed) {
            ASSERT_EQ(::chmod((data_ + "/LIEF.dbf").c_str(), 0600), 0);
        }
        Pipe said;
        ASSERT_TRUE(as(kAnna, [&] {
            if (!openAndRename("GEHEIM1"))
                return false;
            said.putLine(readFile(data_ + "/LIEF.dbf-log").find("GEHEIM1") != std::string::npos ? "logged"
                                                                                               : "not logged");
            return close();
        }));
        said.closeWrite();
        EXPECT_EQ(said.getLine().value_or(""), "logged");
        std::string seen(1 << 16, '\0');
        seen.resize(size_t(std::max<ssize_t>(::pread(held, seen.data(), seen.size(), 0), 0)));
        ::close(held);
        struct stat now = statOf("LIEF.dbf-log");
        if (narrowed) {
            EXPECT_NE(now.st_ino, bernds.st_ino) << "Anna wrote into the log Bernd holds open";
            EXPECT_EQ(seen.find("GEHEIM1"), std::string::npos) << "Bernd read her record";
            EXPECT_EQ(now.st_mode & 07777, 0600u);
        } else {
            EXPECT_EQ(now.st_ino, bernds.st_ino) << "the log was made again";
        }
        EXPECT_EQ(atLogName(), UnitLog::AtName::Kept);
        std::filesystem::remove_all(data_);
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
