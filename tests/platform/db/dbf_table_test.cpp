/*
 * Makes table files, opens them, damages them and appends to them, and holds the raw bytes on disk
 * against what the engine reports. Several tests start from a closed supplier table of three
 * records, whose bytes are changed, written back under the same name and opened again, through
 * DbfTable directly or through a work area. Others install a fault injector, which makes a chosen
 * write or sync fail or changes the folder while a new table is being written. The offsets follow
 * from the supplier structure: a header of 32 + 5 * 32 + 1 = 193 bytes, then records of 34 bytes
 * each.
 */
#include "platform/db/dbf_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

// The two helpers take different ways into the engine: validTable works through the selected work
// area, while openAndWalk goes past the areas, so an error reaches it as a thrown Error and not
// through the error handler.
class DbfTableTest : public DbTest {
protected:
    // SUPPLIER.DBF with three records; answers the file's bytes.
    std::string validTable() {
        EXPECT_TRUE(createTable("SUPPLIER", supplierFields()));
        EXPECT_TRUE(open("SUPPLIER"));
        for (const char* name : {"ALPHA", "BETA", "GAMMA"}) {
            EXPECT_TRUE(area().appendBlank());
            EXPECT_TRUE(area().fieldPut("LIEFNAME", name));
            EXPECT_TRUE(area().fieldPut("PREIS", Number{12.5, 2}));
        }
        // The bytes are read only after the close, so they show the table as a finished session
        // leaves it.
        EXPECT_TRUE(close());
        return readFile(path("SUPPLIER.dbf"));
    }

    // Opens the file and reads every field of every record; answers the error, if any.
    std::optional<Error> openAndWalk() {
        // Only Error is caught. Any other exception leaves the helper and fails the test, which
        // the tests on damaged files rely on.
        try {
            ErrorLog log;
            std::unique_ptr<DbfTable> t = DbfTable::open(path("SUPPLIER.dbf"), true, Sharing::Shared);
            std::string record;
            for (uint32_t r = 1; r <= t->recordCount(); ++r) {
                t->readRecord(r, record);
                for (const Field& f : t->fields())
                    decodeField(f, std::string_view(record).substr(f.offset, f.width));
            }
            return std::nullopt;
        } catch (const Error& e) {
            return e;
        }
    }
};

TEST_F(DbfTableTest, CreatedFileHasTheDocumentedLayout) {
    std::string bytes = validTable();
    // 193 bytes of header, three records of 34 and one end byte: 296 in all.
    ASSERT_EQ(bytes.size(), 32u + 5 * 32 + 1 + 3 * 34 + 1);
    EXPECT_EQ(uint8_t(bytes[0]), 0x03);
    EXPECT_EQ(dbf::get32(&bytes[4]), 3u);
    EXPECT_EQ(dbf::get16(&bytes[8]), 32 + 5 * 32 + 1);
    EXPECT_EQ(dbf::get16(&bytes[10]), 1 + 10 + 5 + 9 + 8 + 1);
    EXPECT_EQ(uint8_t(bytes[29]), 0x02);
    // The name takes 11 bytes, filled up with zeros. The length is given because a string built
    // from the literal alone would stop at the first zero.
    EXPECT_EQ(bytes.substr(32, 11), std::string("LIEFNAME\0\0\0", 11));
    // PREIS is the third field, so its descriptor starts at 32 + 2 * 32 = 96; the type stands at
    // 11 in it, the width at 16 and the decimals at 17.
    EXPECT_EQ(bytes[32 + 64 + 11], 'N');
    EXPECT_EQ(bytes[32 + 64 + 16], 9);
    EXPECT_EQ(bytes[32 + 64 + 17], 2);
    EXPECT_EQ(bytes[32 + 5 * 32], 0x0D);
    size_t first = 32 + 5 * 32 + 1;
    // A blank deletion mark, the name filled up to 10, an empty PLZ of 5, the price set to the
    // right in 9, then 8 blanks of DATUM and 1 of AKTIV: 34 bytes.
    EXPECT_EQ(bytes.substr(first, 34),
              " ALPHA     " + std::string(5, ' ') + "    12.50" + std::string(9, ' '));
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST_F(DbfTableTest, WideCharacterFieldsKeepTheirWidth) {
    ASSERT_TRUE(createTable("WIDE", {{"BEM", 'C', 294, 0}}));
    ASSERT_TRUE(open("WIDE"));
    EXPECT_EQ(area().fieldWidth(1), 294);
    ASSERT_TRUE(area().appendBlank());
    std::string text(290, 'x');
    ASSERT_TRUE(area().fieldPut("BEM", text));
    close();
    std::string bytes = readFile(path("WIDE.dbf"));
    // A character field wider than 255 spreads its width over two bytes, the second being the one
    // that holds the decimals of a number field: 294 is 38 in the low byte and 1 in the high one.
    EXPECT_EQ(uint8_t(bytes[32 + 16]), 294 & 0xFF);
    EXPECT_EQ(uint8_t(bytes[32 + 17]), 294 >> 8);
    ASSERT_TRUE(open("WIDE"));
    // The value comes back at full width: 290 letters and 4 blanks.
    EXPECT_EQ(area().fieldGet("BEM"), Value(text + "    "));
}

TEST_F(DbfTableTest, InvalidStructuresAreRefused) {
    // In turn: no fields, an empty name, a name of 12 characters, two names that differ only in
    // case, an unknown type, a width of 0, and a number whose 8 decimals and point fill all 9
    // places, leaving none for a digit before the point.
    const std::vector<std::vector<FieldDefinition>> cases = {
        {},
        {{"", 'C', 10, 0}},
        {{"TOOLONGNAME1", 'C', 10, 0}},
        {{"A", 'C', 10, 0}, {"a", 'N', 5, 0}},
        {{"A", 'X', 10, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'N', 9, 8}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(createTable("BAD", cases[i])) << i;
        ASSERT_EQ(log.errors.size(), 1u) << i;
        EXPECT_EQ(log.errors[0].genCode, gen::kArgument) << i;
        // A refusal must come without leaving even an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(path("BAD.dbf"))) << i;
    }
}

TEST_F(DbfTableTest, ANewTableNeverReplacesAFileOfItsName) {
    const std::string table = path("SUPPLIER.dbf");
    struct Case {
        const char* name;
        std::function<void()> before;  // what is there before the call
        bool raceWhileWriting;         // another holder makes the file while ours is written
    };
    const Case cases[] = {
        {"a file", [&] { std::ofstream(table) << "kept"; }, false},
        {"a dangling link", [&] { std::filesystem::create_symlink("nowhere", table); }, false},
        {"a file made meanwhile", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before left, as a refused call keeps it. For a link this removes
        // the link itself, not its target.
        std::filesystem::remove(table);
        c.before();
        // Stays empty for the link, and the check further down takes that as the sign to look for
        // a link instead of contents.
        std::string other = std::filesystem::is_symlink(table) ? "" : readFile(table);
        if (c.raceWhileWriting)
            setFaultInjector([&](const char* op, const std::string&) {
                // At a sync the new table is already being written, so a file that appears now was
                // not there when the call began. Only a free name is filled, so a file standing
                // there is never overwritten by the test itself.
                if (std::string(op) == "sync" && !std::filesystem::exists(table))
                    std::ofstream(table) << (other = "made by another station");
                // True lets the operation go on; false would make it fail.
                return true;
            });
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(createNewTable("SUPPLIER", supplierFields()));
        // Injector and handler refer to locals of this round, so both go before the checks, where
        // a failing ASSERT returns early.
        setFaultInjector({});
        setErrorHandler({});
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].genCode, gen::kCreate);
        EXPECT_EQ(log.errors[0].osCode, EEXIST);
        if (other.empty())
            EXPECT_TRUE(std::filesystem::is_symlink(table));
        else
            EXPECT_EQ(readFile(table), other);
        // The table's name must be the only entry in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(path("")))
            EXPECT_EQ(entry.path().filename(), "SUPPLIER.dbf") << "a temporary file was left";
    }
    // With the name free the same call succeeds, so the refusals above came from what stood there
    // and not from the arguments.
    std::filesystem::remove(table);
    ASSERT_TRUE(createNewTable("SUPPLIER", supplierFields()));
    ASSERT_TRUE(open("SUPPLIER"));
    EXPECT_EQ(area().lastRec(), 0u);
    EXPECT_TRUE(close());
}

// A file another member laid at the name of a table about to be made, and took away again before the
// new table was put in place, decides nothing of the new table's access: it replaced nothing, and gets
// what a new file gets in the folder (no writing for others the folder keeps from writing there).
TEST_F(DbfTableTest, ANewTableTakesNoAccessFromAFileThatWentFromItsNameMeanwhile) {
    const std::string folder = path("daten");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // Set by chmod, as the mode given when a folder or file is made is cut by the process's umask.
    // The same holds for the laid file's 0666 below.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string table = folder + "/SUPPLIER.dbf";
    std::ofstream(table) << "laid";
    ASSERT_EQ(::chmod(table.c_str(), 0666), 0);
    bool taken = false;
    setFaultInjector([&](const char* op, const std::string&) {
        // Goes at the first sync, once only. The file stood there when the call began, so the call
        // succeeds only if the name is judged when the new table is put in place.
        if (std::string(op) == "sync" && !taken)
            taken = std::filesystem::remove(table);
        return true;
    });
    // The umask belongs to the whole process, so it is put back right after the call, before a
    // check can return.
    const mode_t umask = ::umask(022);
    const bool made = createNewTable(folder + "/SUPPLIER", supplierFields());
    ::umask(umask);
    setFaultInjector({});
    ASSERT_TRUE(taken) << "the laid file was never taken away";
    ASSERT_TRUE(made);
    struct stat st {};
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    // 0666 without the bits of umask 022 gives 0644; access taken over from the laid file would
    // show as 0666. The mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(DbfTableTest, DamagedFilesGiveAClearError) {
    const std::string valid = validTable();
    const size_t headerLength = 32 + 5 * 32 + 1;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int genCode;
    };
    // Each damage breaks one rule of the layout. A count of 4 needs 193 + 4 * 34 = 329 bytes where
    // the file has 296; a header length of 40 has no room for one descriptor and the terminator,
    // 32 + 32 + 1. An unknown field type has a code of its own, as such a file is not corrupt but
    // beyond what the engine reads.
    const Case cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }, gen::kCorruption},
        {"truncated header", [](std::string& b) { b.resize(20); }, gen::kCorruption},
        {"truncated descriptors", [](std::string& b) { b.resize(100); }, gen::kCorruption},
        {"unknown version", [](std::string& b) { b[0] = 0x00; }, gen::kCorruption},
        {"header length beyond the file", [](std::string& b) { dbf::put16(&b[8], 60000); }, gen::kCorruption},
        {"header length without fields", [](std::string& b) { dbf::put16(&b[8], 40); }, gen::kCorruption},
        {"wrong record length", [](std::string& b) { dbf::put16(&b[10], 40); }, gen::kCorruption},
        {"count beyond the file", [](std::string& b) { dbf::put32(&b[4], 4); }, gen::kCorruption},
        {"huge count", [](std::string& b) { dbf::put32(&b[4], 0xFFFFFFFF); }, gen::kCorruption},
        {"records cut off", [&](std::string& b) { b.resize(headerLength + 34 * 2 + 10); }, gen::kCorruption},
        {"no terminator", [&](std::string& b) { b[headerLength - 1] = 'X'; }, gen::kCorruption},
        {"width 0", [](std::string& b) { b[32 + 16] = 0; }, gen::kCorruption},
        {"nameless field", [](std::string& b) { b[32] = 0; }, gen::kCorruption},
        {"unsupported field type", [](std::string& b) { b[32 + 11] = 'B'; }, gen::kUnsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that damages do not add up.
        std::string bytes = valid;
        c.damage(bytes);
        writeFile(path("SUPPLIER.dbf"), bytes);
        std::optional<Error> error = openAndWalk();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->genCode, c.genCode);
        EXPECT_EQ(error->fileName, path("SUPPLIER.dbf"));
        EXPECT_NE(error->description.find("table"), std::string::npos) << error->description;

        // Through the engine: the handler sees it, the area stays free.
        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(open("SUPPLIER"));
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_FALSE(used());
        setErrorHandler({});
    }
}

// The header's first read takes the descriptors of 62 fields: tables with as many and more open with
// every field where it belongs, the last one's value read back whole.
TEST_F(DbfTableTest, TablesOfManyFieldsOpenWithEveryField) {
    // 62 fields just fit the first read and 63 is the first count that needs more.
    for (int fields : {1, 62, 63, 100}) {
        SCOPED_TRACE(std::to_string(fields) + " fields");
        std::vector<FieldDefinition> definitions;
        for (int i = 1; i <= fields; ++i)
            definitions.push_back({"F" + std::to_string(i), 'C', 3, 0});
        const std::string table = "MANY" + std::to_string(fields);
        ASSERT_TRUE(createTable(table, definitions));
        ASSERT_TRUE(open(table));
        ASSERT_TRUE(area().appendBlank());
        // The last field's place depends on the widths of all fields before it: with 100 fields it
        // starts at 1 + 99 * 3 = 298 in the record.
        ASSERT_TRUE(area().fieldPut("F" + std::to_string(fields), Value("END")));
        ASSERT_TRUE(close());
        ASSERT_TRUE(open(table));
        EXPECT_EQ(area().fieldCount(), fields);
        ASSERT_TRUE(area().goTop());
        EXPECT_EQ(area().fieldGet("F" + std::to_string(fields)), Value("END"));
        ASSERT_TRUE(close());
    }
}

TEST_F(DbfTableTest, ExtraBytesAfterTheCountedRecordsAreNoRecords) {
    std::string bytes = validTable();
    // Takes off the end byte, so that the uncounted record lies exactly where record 4 belongs.
    bytes.pop_back();
    bytes += std::string(34, 'Z') + "\x1A";  // a record written by an append that never counted it
    writeFile(path("SUPPLIER.dbf"), bytes);
    ASSERT_TRUE(open("SUPPLIER"));
    EXPECT_EQ(area().lastRec(), 3u);
    ASSERT_TRUE(area().appendBlank());
    EXPECT_EQ(area().recno(), 4u);
    // The append must lay a blank record over the leftover bytes; otherwise the name would read as
    // ten Z.
    EXPECT_EQ(area().fieldGet("LIEFNAME"), Value(std::string(10, ' ')));
}

// Random damage to the header and the first records with a fixed seed: every outcome is a table
// that opens or a host::Error, never a crash or a hang.
TEST_F(DbfTableTest, FuzzedHeadersNeverCrash) {
    const std::string valid = validTable();
    // The seed is fixed so that a failing round comes again on the next run.
    std::mt19937 random(20240611);
    int errors = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = valid;
        int edits = 1 + int(random() % 4);
        for (int i = 0; i < edits; ++i) {
            // Edits fall in the first 227 bytes, the header and record 1, where a changed byte can
            // alter how the file is read.
            size_t at = random() % std::min<size_t>(bytes.size(), 32 + 5 * 32 + 1 + 34);
            bytes[at] = char(random() % 8 == 0 ? 0 : random());
        }
        // One round in five also cuts the file, to anything from nothing to one byte short.
        if (random() % 5 == 0)
            bytes.resize(random() % bytes.size());
        writeFile(path("SUPPLIER.dbf"), bytes);
        // Both outcomes are allowed, so errors are only counted; a crash or a hang would end the
        // run by itself.
        if (openAndWalk())
            ++errors;
    }
    EXPECT_GT(errors, 100);  // the damage was real
}

// The n-th write or sync of the table or its log fails, for every n of an append-and-write scenario:
// the failure is reported, the table opens afterwards, and the header counts only records written
// whole.
TEST_F(DbfTableTest, FailedWritesAreReportedAndNeverCountAHalfWrittenRecord) {
    for (const char* operation : {"write", "sync"}) {
        int failedRounds = 0;
        for (int failAt = 1; failAt <= 12; ++failAt) {
            SCOPED_TRACE(std::string(operation) + " " + std::to_string(failAt));
            ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
            ASSERT_TRUE(open("SUPPLIER"));
            int seen = 0;
            std::string table = path("SUPPLIER.dbf");
            std::string failed;
            // Installed after the open, so only operations of the appends are counted. The count
            // stands last but one in the condition and moves only for the chosen operation on the
            // table or its log.
            setFaultInjector([&](const char* op, const std::string& p) {
                bool fails =
                    (p == table || p == table + "-log") && std::string(op) == operation && ++seen == failAt;
                if (fails)
                    failed = p;
                return !fails;
            });
            ErrorLog log;
            setErrorHandler(log.handler());
            int completed = 0;
            for (int i = 0; i < 3; ++i) {
                bool ok = area().appendBlank() && area().fieldPut("LIEFNAME", "R" + std::to_string(i)) &&
                          area().commit();
                if (!ok)
                    break;
                ++completed;
            }
            // Taken off before the areas are closed: the close's own operations would still be
            // counted, and one could fail after the checks.
            setFaultInjector({});
            // The count tells whether the fault struck at all, as a late failAt may lie beyond
            // what three appends do.
            if (seen >= failAt) {
                ++failedRounds;
                ASSERT_FALSE(log.errors.empty());
                EXPECT_EQ(log.errors[0].fileName, failed);
                EXPECT_EQ(log.errors[0].osCode, EIO);
            } else {
                // The scenario did fewer operations than failAt: nothing failed, everything is kept.
                EXPECT_TRUE(log.errors.empty());
                EXPECT_EQ(completed, 3);
            }
            closeAll();
            setErrorHandler({});
            ASSERT_TRUE(open("SUPPLIER"));
            uint32_t count = area().lastRec();
            // If the second round fails in its commit, completed is 1 while the header may count 1
            // or 2 records.
            EXPECT_GE(count, uint32_t(completed));
            EXPECT_LE(count, uint32_t(completed) + 1);  // the failing round's append may have counted
            for (area().goTop(); !area().eof(); area().skip()) {
                std::string name = area().fieldGet("LIEFNAME").text();
                // A blank name is a record that was appended but whose field never reached the
                // file. Anything else would be a record written in part.
                EXPECT_TRUE(name == std::string(10, ' ') || name.starts_with("R")) << name;
            }
            closeAll();
        }
        // The injected failure did strike: three appends write and sync more than once.
        EXPECT_GE(failedRounds, 2) << operation;
    }
}

TEST_F(DbfTableTest, FailedHeaderWriteLeavesTheRecordUncounted) {
    // Called for the file it leaves. The fault below matches the table's path exactly, so writes
    // to the log do not count towards the second.
    validTable();
    ASSERT_TRUE(open("SUPPLIER"));
    // The second write of an append is the header; the first the record.
    failNthOperation(path("SUPPLIER.dbf"), "write", 2);
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(area().appendBlank());
    EXPECT_TRUE(area().appendFailed());
    EXPECT_EQ(log.errors.size(), 1u);
    setFaultInjector({});
    // The failed append must leave nothing behind: the count is back at 3, no lock is held on the
    // record that never came to be, and the next append gets number 4 again.
    EXPECT_EQ(area().lastRec(), 3u);
    EXPECT_TRUE(area().lockedRecords().empty());
    ASSERT_TRUE(area().appendBlank());
    EXPECT_EQ(area().recno(), 4u);
}

}  // namespace
}  // namespace host::db::test
