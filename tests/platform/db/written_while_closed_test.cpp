// Another program's write of a table or of an index while no station has the table open is found at
// the next open that may write, whatever bytes it left: the last close of a station that may write
// records what the kernel keeps of the table and of each index known to fit it (inode, size, change
// time) in NAME.DBF-state, and an index whose files no longer fit that record is compared with the
// table, one pass, before it is taken up; refused only where it does not fit. A station killed, or the
// machine crashing, leaves no record that passes for one.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class WrittenWhileClosedTest : public DbTest {
protected:
    // LIEF.dbf with ten suppliers, written today, and BYNAME.ntx on LIEFNAME, closed.
    void makeSuppliers() {
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(close());
    }

    // Perl's XBase appends ENDX, deletes record 3 and packs: the records after it move up, the
    // count is ten again and the file as long as before.
    void appendDeleteAndPackByPerl() {
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
    }

    void removeFiles() {
        for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-log", "LIEF.dbf-stale", "LIEF.dbf-state"})
            fs::remove(path(f));
        fs::remove_all(path("older"));
    }

    static std::string openError() { return openWithIndexError("LIEF", "BYNAME"); }

    // Every name once, in order, by a walk of the index, and the index as Perl's XBase reads it.
    void expectEveryNameOnce(const std::string& names) {
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        std::string walked;
        int steps = 0;
        for (area().goTop(); !area().eof() && ++steps < 50; area().skip()) {
            std::string name = area().fieldGet("LIEFNAME").text();
            walked += name.substr(0, name.find_last_not_of(' ') + 1) + " ";
        }
        EXPECT_EQ(walked, names);
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(perlDisagreement(path("LIEF.dbf"), path("BYNAME.ntx")), "");
    }

    const std::string refused_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// The program ended; Perl's XBase appends, deletes and packs the same day, the count back to the
// program's own. Whether its header is as Perl leaves it or byte for byte the one the program left
// (a tool that dates and counts as the engine does), the first open refuses the index before any
// key is looked up, notes it, and built again it holds every supplier once: ENDX found, none twice.
TEST_F(WrittenWhileClosedTest, AnotherProgramsPackIsFoundAtTheFirstOpenWhateverBytesItLeft) {
    for (bool headerAsTheProgramLeftIt : {false, true}) {
        SCOPED_TRACE(headerAsTheProgramLeftIt ? "the program's header bytes" : "Perl's header");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        const std::string header = readFile(path("LIEF.dbf")).substr(0, dbf::kHeaderSize);
        appendDeleteAndPackByPerl();
        std::string table = readFile(path("LIEF.dbf"));
        ASSERT_EQ(dbf::get32(&table[dbf::kOffCount]), 10u);
        if (headerAsTheProgramLeftIt) {
            DbFile file = DbFile::open(path("LIEF.dbf"), OpenMode::ReadWrite);
            file.writeAt(0, header);
        }
        // Nothing in the table's bytes tells the pack from the program's own last state.
        EXPECT_EQ(dbf::ownStamp(readFile(path("LIEF.dbf")).data()), headerAsTheProgramLeftIt);

        EXPECT_EQ(openError(), refused_);
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        EXPECT_EQ(openError(), refused_) << "refused until built again";
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        EXPECT_TRUE(area().seek(Value(std::string("ENDX"))));
        ASSERT_TRUE(close());
        expectEveryNameOnce("ALPHA BRAUN ENDE ENDX FISCH KRAUSE LANGE MEIER OTTO WOLF ");
        EXPECT_EQ(runProgram({"perl", "-e",
                              "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                              "print join(',', map { ($t->get_record($_, 'LIEFNAME'))[1] } 0 .. $t->last_record);",
                              path("LIEF.dbf")}),
                  "MEIER,ALPHA,BRAUN,OTTO,KRAUSE,ENDE,FISCH,LANGE,WOLF,ENDX");
        closeAll();
        removeFiles();
        if (HasFailure())
            return;
    }
}

// Whatever another program changes of the table beside no station, the first station that may write
// compares the index with the table, and refuses it exactly where it no longer fits: a change of a
// key, also with the table's header put back byte for byte, or an older copy of the table written
// back in place. A change of its permissions, a copy put in its place, a field outside every key,
// a table opened and only read, or an index opened alone leave an index that fits: no refusal, nothing
// noted.
TEST_F(WrittenWhileClosedTest, EveryChangeOfTheTableBesideNoStationIsComparedAndOnlyAnUnfitIndexRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string& table)> change;
        bool refused;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, false},
        {"its permissions", [](const std::string& t) { ::chmod(t.c_str(), 0640); }, false},
        {"a copy of it put in its place",
         [](const std::string& t) {
             writeFile(t + ".copy", readFile(t));
             fs::rename(t + ".copy", t);
         },
         false},
        {"a field outside every key, in place, by Perl's XBase",
         [](const std::string& t) {
             runProgram({"perl", "-e",
                         "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                         "$t->update_record_hash(4, PLZ => '12345') or die $t->errstr; $t->close;",
                         t});
         },
         false},
        {"a key in place by Perl's XBase, the header put back as the engine left it",
         [](const std::string& t) { renameFifthByPerlKeepingTheHeader(t); },
         true},
        {"an older copy written back in place, a supplier renamed since",
         [this](const std::string& t) {
             const std::string older = readFile(t);
             ASSERT_TRUE(open("LIEF"));
             ASSERT_TRUE(area().addIndex("BYNAME"));
             ASSERT_TRUE(area().goTo(2) && area().lockRecord(2) && area().fieldPut("LIEFNAME", std::string("ALPHAB")) &&
                         area().commit());
             closeAll();
             writeFile(t, older);
         },
         true},
        {"the table only read by this engine, and the index opened alone",
         [this](const std::string&) {
             ASSERT_TRUE(open("LIEF", OpenOptions().setReadOnly(true)));
             ASSERT_TRUE(area().addIndex("BYNAME"));
             for (area().goTop(); !area().eof(); area().skip()) {
             }
             closeAll();
             ASSERT_TRUE(open("LIEF"));
             closeAll();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        c.change(path("LIEF.dbf"));
        EXPECT_EQ(openError(), c.refused ? refused_ : "");
        EXPECT_EQ(openError(), c.refused ? refused_ : "") << "the second time";
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")).size(), c.refused ? 1u : 0u);
        closeAll();
        removeFiles();
        if (HasFailure())
            return;
    }
}

// An index another tool built from an older copy of the table (two suppliers appended since), put in
// place of the table's own while no station ran: renamed over it, or written over it in place; its
// bytes 960-1007 as that build left them, kept as the replaced file held them (which tell this
// table's last state), or zeros. The next open that may write compares it with the table before any
// key is looked up, refuses it and notes it; built again, it finds the suppliers the copy lacked.
TEST_F(WrittenWhileClosedTest, AnIndexBuiltFromAnOlderCopyIsComparedBeforeItIsTakenUp) {
    enum class Bytes { AsBuilt, Kept, Zeros };
    for (bool renamed : {true, false})
        for (Bytes bytes : {Bytes::AsBuilt, Bytes::Kept, Bytes::Zeros}) {
            SCOPED_TRACE(std::string(renamed ? "renamed into place" : "written in place") +
                         (bytes == Bytes::AsBuilt ? ", its own bytes 960-1007"
                          : bytes == Bytes::Kept  ? ", bytes 960-1007 of the file it replaced"
                                                  : ", bytes 960-1007 zeros"));
            ASSERT_TRUE(createTable("LIEF", supplierFields()));
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
            for (const char* name : {"MEIER", "ALPHA", "ZETA", "BRAUN"})
                ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)) && area().commit());
            ASSERT_TRUE(close());
            fs::create_directories(path("older"));
            fs::copy_file(path("LIEF.dbf"), path("older/LIEF.dbf"));
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("BYNAME"));
            for (const char* name : {"NEUA", "NEUB"})
                ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)) && area().commit());
            ASSERT_TRUE(close());
            EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
            // The other tool's build, from the older copy.
            ASSERT_TRUE(open(path("older/LIEF.dbf")));
            ASSERT_TRUE(area().createIndex(path("older/BYNAME.ntx"), "BYNAME", "LIEFNAME"));
            ASSERT_TRUE(close());
            std::string built = readFile(path("older/BYNAME.ntx"));
            const std::string own = readFile(path("BYNAME.ntx"));
            if (bytes == Bytes::Kept)
                built.replace(960, 48, own, 960, 48);
            else if (bytes == Bytes::Zeros)
                built.replace(960, 48, std::string(48, '\0'));
            if (renamed) {
                writeFile(path("older/BYNAME.ntx"), built);
                fs::rename(path("older/BYNAME.ntx"), path("BYNAME.ntx"));
            } else {
                writeFile(path("BYNAME.ntx"), built);
            }

            EXPECT_EQ(openError(), refused_);
            EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
            ASSERT_TRUE(close());
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("BYNAME"));
            EXPECT_TRUE(area().seek(Value(std::string("NEUB")))) << "the supplier the copy lacked";
            EXPECT_EQ(area().checkOrders(), "");
            closeAll();
            removeFiles();
            if (HasFailure())
                return;
        }
}

// Another program writes the index while no station runs, its page's item offsets as it keeps them:
// its keys' items laid out backwards in the page, which is sound and is taken up (a supplier filed
// into it afterwards, every name found once, as Perl reads it too); or one of its free offsets naming
// the item of a key, or a part of one, which no walk of the keys shows: the first, or the fortieth
// key filed into the page would go over that key's item, and the supplier would be found no more.
// That index is refused at the first open that may write, noted, and built again it finds everyone.
TEST_F(WrittenWhileClosedTest, AnIndexWhoseFreeItemOffsetsNameAKeysItemIsRefusedBeforeItIsTakenUp) {
    using namespace ntx;
    struct Case {
        const char* what;
        // Changes the root page (a leaf of the ten suppliers' keys) of the layout's maximum and item size.
        std::function<void(char* page, int maxKeys, int itemSize)> change;
        bool refused;
    };
    const Case cases[] = {
        {"the items laid out backwards",
         [](char* page, int maxKeys, int itemSize) {
             const std::string before(page, kPageSize);
             for (int i = 0; i <= maxKeys; ++i) {
                 uint16_t to = uint16_t(itemsAt(maxKeys) + (maxKeys - i) * itemSize);
                 std::memcpy(page + to, before.data() + get16(before.data() + kOffsetsAt + 2 * i), size_t(itemSize));
                 put16(page + kOffsetsAt + 2 * i, to);
             }
         },
         false},
        {"the first free offset naming the first key's item",
         [](char* page, int, int) {
             put16(page + kOffsetsAt + 2 * (get16(page + kCountAt) + 1), get16(page + kOffsetsAt));
         },
         true},
        {"the first free offset naming a part of the fourth key's item",
         [](char* page, int, int) {
             put16(page + kOffsetsAt + 2 * (get16(page + kCountAt) + 1), uint16_t(get16(page + kOffsetsAt + 6) + 6));
         },
         true},
        {"the last free offset naming the third key's item",
         [](char* page, int maxKeys, int) { put16(page + kOffsetsAt + 2 * maxKeys, get16(page + kOffsetsAt + 4)); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        std::string bytes = readFile(path("BYNAME.ntx"));
        char* root = &bytes[get32(&bytes[kRootAt])];
        ASSERT_EQ(get16(root + kCountAt), 10);
        ASSERT_EQ(get32(root + get16(root + kOffsetsAt) + kItemChildAt), 0u) << "the root is a leaf";
        c.change(root, get16(&bytes[kMaxKeysAt]), get16(&bytes[kItemSizeAt]));
        writeFile(path("BYNAME.ntx"), bytes);

        EXPECT_EQ(openError(), c.refused ? refused_ : "");
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")).size(), c.refused ? 1u : 0u);
        ASSERT_TRUE(open("LIEF"));
        if (c.refused) {
            ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        } else {
            ASSERT_TRUE(area().addIndex("BYNAME"));
        }
        // Filed after the keys already there, into the first free item of the page, and before them.
        for (const char* name : {"ZZZ", "AAA"})
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)) && area().commit());
        ASSERT_TRUE(close());
        ASSERT_NO_FATAL_FAILURE(
            expectEveryNameOnce("AAA ALPHA BRAUN ENDE FISCH KRAUSE LANGE MEIER OTTO WOLF ZETA ZZZ "));
        closeAll();
        removeFiles();
        if (HasFailure())
            return;
    }
}

// Another program that keeps the table or the index mapped, shared and writable, in a process of its
// own: a first store there (an outside field, an unused byte of the index's header) before a station
// opens the table, which compares the index and finds it fitting; the station closes without a
// write, and the last close records the files. Then a second store through the same mapping changes a
// key: a supplier renamed, or two keys' records swapped. A page the kernel has not written back since
// the first store stays writable in that mapping, and a store into it moves no change time unless the
// page was written back before the station took the file's change time as its state. The next open
// refuses the index, notes it, and built again it finds everyone.
TEST_F(WrittenWhileClosedTest, AStoreThroughAMappingAnotherProgramKeptAcrossTheLastCloseIsFound) {
    using namespace ntx;
    struct Case {
        const char* what;
        const char* file;
        // The two stores into the file's bytes as the mapping shows them.
        std::function<void(char* bytes)> first, second;
        const char* names;  // every name, once, in the order of BYNAME built again
    };
    auto record = [](char* b, uint32_t n) {
        return b + dbf::get16(b + dbf::kOffHeaderLength) + (n - 1) * dbf::get16(b + dbf::kOffRecordLength);
    };
    const Case cases[] = {
        {"the table: a postcode, then a name",
         "LIEF.dbf",
         [&](char* b) { std::memcpy(record(b, 1) + 11, "12345", 5); },
         [&](char* b) { std::memcpy(record(b, 1) + 1, "AAAA      ", 10); },
         "AAAA ALPHA BRAUN ENDE FISCH KRAUSE LANGE OTTO WOLF ZETA "},
        {"the index: an unused byte of its header, then two keys' records swapped",
         "BYNAME.ntx",
         [](char* b) { b[600] = 1; },
         [](char* b) {
             char* root = b + get32(b + kRootAt);
             char* first = root + get16(root + kOffsetsAt) + kItemRecnoAt;
             char* second = root + get16(root + kOffsetsAt + 2) + kItemRecnoAt;
             uint32_t r = get32(first);
             put32(first, get32(second));
             put32(second, r);
         },
         "ALPHA BRAUN ENDE FISCH KRAUSE LANGE MEIER OTTO WOLF ZETA "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        const std::string file = path(c.file);
        int ask[2], told[2];
        ASSERT_EQ(::pipe(ask), 0);
        ASSERT_EQ(::pipe(told), 0);
        pid_t tool = ::fork();
        if (tool == 0) {
            int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            struct stat st {};
            void* map = fd < 0 || ::fstat(fd, &st) != 0
                            ? MAP_FAILED
                            : ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map == MAP_FAILED)
                ::_exit(1);
            char step = 0;
            c.first(static_cast<char*>(map));
            if (::write(told[1], "1", 1) != 1 || ::read(ask[0], &step, 1) != 1)
                ::_exit(1);
            c.second(static_cast<char*>(map));
            ::_exit(::write(told[1], "2", 1) == 1 ? 0 : 1);
        }
        char step = 0;
        ASSERT_EQ(::read(told[0], &step, 1), 1) << "the first store";
        ASSERT_TRUE(open("LIEF") && area().addIndex("BYNAME"));
        ASSERT_TRUE(close());
        EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf BYNAME.ntx");
        ASSERT_EQ(::write(ask[1], "2", 1), 1);
        ASSERT_EQ(::read(told[0], &step, 1), 1) << "the second store";
        int status = waitForChild(tool);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (int fd : {ask[0], ask[1], told[0], told[1]})
            ::close(fd);

        EXPECT_EQ(openError(), refused_);
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
        ASSERT_NO_FATAL_FAILURE(expectEveryNameOnce(c.names));
        closeAll();
        removeFiles();
        if (HasFailure())
            return;
    }
}

// A station killed after its writes, in place or by a commit, also one that wrote before and after
// another station closed (that close records nothing beside a station that may write), leaves no
// record that passes for the table's state: the next first open compares the index, finds it fitting
// and takes it (no refusal, nothing to build).
TEST_F(WrittenWhileClosedTest, AStationKilledAfterItsWritesLeavesNoRecordThatPassesForAnotherProgram) {
    struct Case {
        const char* what;
        bool (*write)(uint32_t recno, const char* name);
    };
    const Case cases[] = {
        {"fields written in place, no commit",
         [](uint32_t r, const char*) {
             return area().goTo(r) && area().lockRecord(r) && area().fieldPut("PLZ", std::to_string(10000 + r)) &&
                    (area().unlockRecord(r), true);
         }},
        {"keys changed and committed",
         [](uint32_t r, const char* name) {
             return area().goTo(r) && area().lockRecord(r) && area().fieldPut("LIEFNAME", std::string(name)) &&
                    area().commit() && (area().unlockAll(), true);
         }},
    };
    for (const Case& c : cases)
        for (bool closedBeside : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (closedBeside ? ", another station written and closed between" : ""));
            ASSERT_NO_FATAL_FAILURE(makeSuppliers());
            // The other station opens first, so that the killed one is not the first opener, and
            // closes after a write of its own, between the killed one's first write and its last.
            if (closedBeside) {
                ASSERT_TRUE(open("LIEF"));
                ASSERT_TRUE(area().addIndex("BYNAME"));
            }
            Pipe said, go;
            pid_t victim = spawn([&] {
                if (!open("LIEF") || !area().addIndex("BYNAME") || !c.write(4, "BRAUNE"))
                    return false;
                said.put('w');
                if (go.get() != 'w')
                    return false;
                if (c.write(5, "OTTOKAR"))
                    ::raise(SIGKILL);
                return false;
            });
            ASSERT_EQ(said.get(), 'w');
            if (closedBeside) {
                ASSERT_TRUE(area().goTo(7) && area().lockRecord(7) && area().fieldPut("PLZ", std::string("77777")) &&
                            area().commit());
                ASSERT_TRUE(close());
                EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "") << "recorded beside a station that may write";
            }
            go.put('w');
            int status = waitForChild(victim);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the station did not write";
            EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "");
            EXPECT_EQ(openError(), "");
            EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("BYNAME"));
            EXPECT_EQ(area().checkOrders(), "");
            closeAll();
            removeFiles();
            if (HasFailure())
                return;
        }
}

// Who records: the last station that may write to close, also beside a reader that closes after it;
// not one closing beside another that may write, whose own close records. Once a station wrote, no
// record stands until the last close; one that only opens the table leaves the record standing.
TEST_F(WrittenWhileClosedTest, TheLastStationThatMayWriteRecords) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    auto writeOne = [](const char* plz) {
        return area().goTo(2) && area().lockRecord(2) && area().fieldPut("PLZ", std::string(plz)) && area().commit() &&
               (area().unlockAll(), true);
    };
    const std::string recorded = "LIEF.dbf BYNAME.ntx";
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), recorded);

    // A writer closes beside a reader: it records, and the reader's close leaves the record.
    ASSERT_TRUE(open("LIEF"));
    const int writer = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), recorded) << "before the station's first write";
    ASSERT_TRUE(open("LIEF", OpenOptions().setReadOnly(true)));
    const int reader = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(select(writer));
    ASSERT_TRUE(writeOne("22222"));
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "") << "after it";
    ASSERT_TRUE(close(writer));
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), recorded);
    ASSERT_TRUE(close(reader));
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), recorded);
    appendDeleteAndPackByPerl();
    EXPECT_EQ(openError(), refused_);
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(close());
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), recorded);

    // Two writers: the first to close records nothing, the last records.
    ASSERT_TRUE(open("LIEF"));
    const int first = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(open("LIEF"));
    const int last = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(select(first));
    ASSERT_TRUE(writeOne("33333"));
    ASSERT_TRUE(close(first));
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "");
    ASSERT_TRUE(close(last));
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), recorded);

    // Without a usable record (the file gone, or another user's file at its name that this station
    // replaces), every index is compared, and the next last close records again.
    fs::remove(path("LIEF.dbf-state"));
    EXPECT_EQ(openError(), "");
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), recorded);
    writeFile(path("LIEF.dbf-state"), "no record of this engine's");
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "");
    runProgram({"perl", "-e",
                "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                "$t->update_record_hash(4, LIEFNAME => 'OMEGA') or die $t->errstr; $t->close;",
                path("LIEF.dbf")});
    EXPECT_EQ(openError(), refused_);
}

}  // namespace
}  // namespace host::db::test
