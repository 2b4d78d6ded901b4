// The record of a table's files (NAME.DBF-state) in a folder the buyers share (group_users.h): made
// by one member and kept up by the others whatever their umask, one another member cannot update, a
// reader named only in the table's access list, and what a member laid at its name. Whatever of it a
// station cannot use costs a comparison, never an open, a write or a comparison left out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/db/dbf_format.h"
#include "platform/db/state_file.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/file_racers.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// makeOneSupplierTable for `as`, which runs a function of no arguments as another user.
bool makeTable() {
    return makeOneSupplierTable();
}

// Opens LIEF with its index, saves name into record 1 and closes.
bool save(const char* name) {
    return open("LIEF") && area().addIndex("LIEFNAME") && area().goTo(1) && area().lockRecord(1) &&
           area().fieldPut("NAME", Value(name)) && area().commit() && close();
}

class SharedFilesRecordTest : public GroupUsersTest {
protected:
    std::string at(const std::string& name) const { return data_ + "/" + name; }
    std::string state() const { return at("LIEF.dbf-state"); }

    // The first error of opening LIEF with its index as Anna, as its codes ("32 116"); "" when none.
    std::string annasOpen() const {
        std::string said = outcomeAs(kAnna, [] {
            bool opened = open("LIEF") && area().addIndex("LIEFNAME");
            closeAll();
            return opened;
        });
        return said == "done" ? "" : said.substr(0, said.find(' ', said.find(' ') + 1));
    }

    // Whether the record stands and says the table and its index are as they are now: the next open
    // that may write takes the index without a comparison.
    bool recordFitsTheFiles() const {
        DbFile table = DbFile::open(at("LIEF.dbf"), OpenMode::ReadOnly);
        StateFile file = StateFile::openFor(at("LIEF.dbf"), table, false);
        std::optional<StateRecord> record = file.isOpen() ? file.record() : std::nullopt;
        return record && record->table.facts == factsOf(table.fd()) && record->indexes.size() == 1 &&
               record->indexes[0].name == "LIEFNAME.ntx" &&
               record->indexes[0].facts == factsAt(at("LIEFNAME.ntx").c_str());
    }

    // Perl's XBase renames record 1 in place, its header put back byte for byte: only the change time
    // tells. Anna's next open must compare the index and refuse it.
    void renameByAnotherProgram() {
        const std::string header = readFile(at("LIEF.dbf")).substr(0, dbf::kHeaderSize);
        runProgram({"perl", "-e",
                    "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                    "$t->update_record_hash(0, NAME => 'OMEGA') or die $t->errstr; $t->close;",
                    at("LIEF.dbf")});
        DbFile file = DbFile::open(at("LIEF.dbf"), OpenMode::ReadWrite);
        file.writeAt(0, header);
    }

    // Temporary files a station left in the folder.
    std::string leftovers() const {
        std::string names;
        for (const auto& e : fs::directory_iterator(data_))
            if (e.path().filename().string().find(".tmp") != std::string::npos)
                names += e.path().filename().string() + " ";
        return names;
    }

    const std::string refused_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// Anna makes the table in the group's folder (2770, or 2775 where others read) with her umask; Bernd,
// with his, opens it, saves and closes, the last; then Anna again. The record is Anna's file all
// along, of the table's group and mode (never execute, set-ID or sticky), and each close recorded
// into it what the files are now. While Anna makes it anew for her private table, over and over,
// Bernd never gets it open.
TEST_F(SharedFilesRecordTest, TheRecordOneMemberMadeIsKeptUpByEveryMemberWhateverTheirUmask) {
    struct Case {
        mode_t folder;
        mode_t annasUmask;
        mode_t berndsUmask;
        mode_t mode;  // the table's, and so the record's
    };
    const Case cases[] = {
        {02770, 077, 022, 0660},
        {02770, 002, 077, 0660},
        {02775, 022, 077, 0664},
        {02775, 077, 002, 0660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder " + std::to_string(c.folder) + ", umasks " + std::to_string(c.annasUmask) + " and " +
                     std::to_string(c.berndsUmask));
        makeDataDirectory(c.folder);
        ASSERT_TRUE(as(kAnna, makeTable, c.annasUmask));
        const struct stat made = statOf("LIEF.dbf-state");
        EXPECT_EQ(made.st_uid, kAnna.uid);
        EXPECT_EQ(made.st_gid, kBuyers);
        EXPECT_EQ(made.st_mode & 07777, statOf("LIEF.dbf").st_mode & 07777);
        EXPECT_TRUE(recordFitsTheFiles());

        EXPECT_EQ(outcomeAs(kBernd, [] { return save("Bernd"); }, c.berndsUmask), "done");
        EXPECT_TRUE(recordFitsTheFiles()) << "Bernd's close recorded nothing";
        EXPECT_EQ(outcomeAs(kAnna, [] { return save("Anna2"); }, c.annasUmask), "done");
        EXPECT_TRUE(recordFitsTheFiles()) << "Anna's close recorded nothing";
        const struct stat kept = statOf("LIEF.dbf-state");
        EXPECT_EQ(kept.st_ino, made.st_ino) << "a member replaced the record";
        EXPECT_EQ(kept.st_uid, kAnna.uid);
        EXPECT_EQ(kept.st_gid, kBuyers);
        EXPECT_EQ(kept.st_mode & 07777, c.mode);
        EXPECT_EQ(leftovers(), "");
        fs::remove_all(data_);
        if (HasFailure())
            return;
    }

    // Her private table: the record she makes again and again has its access from the moment it is
    // there.
    makeDataDirectory(02770);
    ASSERT_TRUE(as(kAnna, makeTable));
    ASSERT_EQ(::chmod(at("LIEF.dbf").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(at("LIEFNAME.ntx").c_str(), 0600), 0);
    file_racers::OpenerOfNewFiles member(data_, [] { return become(kBernd); });
    ASSERT_TRUE(member.started());
    EXPECT_TRUE(as(
        kAnna,
        [&] {
            for (int round = 0; round < 40; ++round)
                if (::unlink(state().c_str()) != 0 || !save(round % 2 ? "Anna" : "Anna1"))
                    return false;
            return true;
        },
        002));
    EXPECT_EQ(member.stop(data_), "") << "the member opened her record as it was made";
    EXPECT_EQ(statOf("LIEF.dbf-state").st_mode & 07777, 0600);
}

// Anna's record is hers alone (0600: she took the group's rights off). Bernd opens, saves and closes
// without an error: in the group's folder his station replaces it with a record of the table's
// access; in a folder with the sticky bit, where it may not, it keeps none, and leaves her file as it
// was. Either way another program's write after that is found at Anna's next open.
TEST_F(SharedFilesRecordTest, ARecordAnotherMemberCannotUpdateCostsAComparisonNeverAnOpen) {
    for (mode_t folder : {mode_t(02770), mode_t(03770)}) {
        SCOPED_TRACE(folder == 02770 ? "the group's folder" : "a folder with the sticky bit");
        makeDataDirectory(folder);
        ASSERT_TRUE(as(kAnna, makeTable));
        ASSERT_EQ(::chmod(state().c_str(), 0600), 0);
        const std::string hers = readFile(state());

        EXPECT_EQ(outcomeAs(kBernd, [] { return save("Bernd"); }), "done");
        EXPECT_EQ(leftovers(), "");
        const struct stat now = statOf("LIEF.dbf-state");
        if (folder == 02770) {
            EXPECT_EQ(now.st_uid, kBernd.uid);
            EXPECT_EQ(now.st_mode & 07777, 0660);
            EXPECT_TRUE(recordFitsTheFiles());
        } else {
            EXPECT_EQ(now.st_uid, kAnna.uid);
            EXPECT_EQ(readFile(state()), hers);
            EXPECT_FALSE(recordFitsTheFiles());
        }
        renameByAnotherProgram();
        EXPECT_EQ(annasOpen(), refused_);
        fs::remove_all(data_);
        if (HasFailure())
            return;
    }
}

// An auditor outside the group whom only the table's and the index's access lists name, to read
// (the folder lets others pass, 2771). Anna works while the auditor has the table open; the auditor's
// open, reads and close change nothing of the record, Anna's close, the last that may write,
// records, and another program's write after it is found at her next open.
TEST_F(SharedFilesRecordTest, AReaderOnlyTheAccessListNamesChangesNothingOfTheRecord) {
    makeDataDirectory(02771);
    ASSERT_TRUE(as(kAnna, makeTable));
    for (const char* file : {"LIEF.dbf", "LIEFNAME.ntx", "LIEF.dbf-state"})
        access_lists::setAccessList(at(file), "u::rw-,u:61003:r--,g::rw-,m::rw-,o::---");
    Pipe said, go;
    pid_t auditor = spawn([&] {
        if (!become(kOutsider))
            return false;
        said.putLine(outcome([] {
            return open("LIEF", OpenOptions().setReadOnly(true)) && area().addIndex("LIEFNAME") &&
                   area().seek(Value("Anna"));
        }));
        if (go.get() != 'c')
            return false;
        said.putLine(outcome([] { return area().seek(Value("Anna2")) && close(); }));
        return true;
    });
    EXPECT_EQ(said.getLine().value_or(""), "done");
    EXPECT_EQ(outcomeAs(kAnna, [] { return save("Anna2"); }), "done");
    EXPECT_TRUE(recordFitsTheFiles());
    const std::string recorded = readFile(state());
    const FileFacts before = factsAt(state().c_str());
    go.put('c');
    EXPECT_EQ(said.getLine().value_or(""), "done");
    EXPECT_EQ(exitStatus(auditor), 0);
    EXPECT_EQ(readFile(state()), recorded);
    EXPECT_EQ(factsAt(state().c_str()), before);
    EXPECT_TRUE(recordFitsTheFiles());
    renameByAnotherProgram();
    EXPECT_EQ(annasOpen(), refused_);
}

// Before Anna's station first writes the table, Bernd lays something at the record's name: a file of
// his, a link to her notes, to /dev/zero or to a pipe, a pipe, a folder. Her station opens, reads,
// saves and closes without an error and without following, reading as the record or writing what
// lies there: in the group's folder it puts its record in place of all but the folder, in a folder
// with the sticky bit it keeps none. Another program's write after that is found at her next open.
TEST_F(SharedFilesRecordTest, WhatAMemberLaidAtTheRecordsNameIsNeverFollowedOrWritten) {
    struct Case {
        const char* what;
        std::function<bool(const std::string& state, const std::string& folder)> lay;
        bool replaceable = true;  // in the group's folder
    };
    const Case cases[] = {
        {"a file of his", [](const std::string& s, const std::string&) {
             writeFile(s, "seine Notizen");
             return ::chmod(s.c_str(), 0664) == 0;
         }},
        {"a link to her notes",
         [](const std::string& s, const std::string& folder) { return ::symlink((folder + "/notizen").c_str(), s.c_str()) == 0; }},
        {"a link to /dev/zero", [](const std::string& s, const std::string&) { return ::symlink("/dev/zero", s.c_str()) == 0; }},
        {"a link to a pipe", [](const std::string& s, const std::string& folder) {
             return ::mkfifo((folder + "/rohr").c_str(), 0666) == 0 && ::symlink("rohr", s.c_str()) == 0;
         }},
        {"a pipe", [](const std::string& s, const std::string&) { return ::mkfifo(s.c_str(), 0666) == 0; }},
        {"a folder", [](const std::string& s, const std::string&) {
             return ::mkdir(s.c_str(), 0777) == 0 && ::chmod(s.c_str(), 0777) == 0;
         }, false},
    };
    for (mode_t folder : {mode_t(02770), mode_t(03770)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (folder == 02770 ? ", the group's folder" : ", the sticky bit"));
            makeDataDirectory(folder);
            ASSERT_TRUE(as(kAnna, [&] {
                writeFile(at("notizen"), "ihre Notizen");
                return makeTable() && ::unlink(state().c_str()) == 0;
            }));
            ASSERT_TRUE(as(kBernd, [&] { return c.lay(state(), data_); }));
            struct stat laid {};
            ASSERT_EQ(::lstat(state().c_str(), &laid), 0);

            EXPECT_EQ(outcomeAs(kAnna, [] { return save("Anna2"); }), "done");
            EXPECT_EQ(outcomeAs(kAnna, [] {
                          return open("LIEF") && area().addIndex("LIEFNAME") && area().seek(Value("Anna2")) && close();
                      }),
                      "done");
            EXPECT_EQ(readFile(at("notizen")), "ihre Notizen");
            EXPECT_EQ(leftovers(), "");
            struct stat now {};
            ASSERT_EQ(::lstat(state().c_str(), &now), 0);
            if (folder == 02770 && c.replaceable) {
                EXPECT_TRUE(S_ISREG(now.st_mode));
                EXPECT_EQ(now.st_uid, kAnna.uid);
                EXPECT_TRUE(recordFitsTheFiles());
            } else {
                EXPECT_EQ(now.st_ino, laid.st_ino);
                EXPECT_EQ(now.st_mode, laid.st_mode);
                if (S_ISREG(now.st_mode)) {
                    EXPECT_EQ(readFile(state()), "seine Notizen");
                }
            }
            renameByAnotherProgram();
            EXPECT_EQ(annasOpen(), refused_);
            fs::remove_all(data_);
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace host::db::test
