// Another program's pack while a station has the table open moves records up without their keys:
// the record a window read is no longer at its number, and the number holds another record. A save
// that finds its record changed asks the indexes whether they still file the table's record there;
// after such a pack they do not, and the save is refused with the indexes noted to be built again,
// nothing written into the record now at the number. Another station's change, which writes record
// and keys together, is no such refusal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class MovedUnderIndexesTest : public DbTest {
protected:
    // LIEF.dbf with ten suppliers and BYNAME.ntx on LIEFNAME, open here with its index.
    void openSuppliers() {
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        area().unlockAll();
    }

    // Record recno as a window reads it: its fields, and the index files it read them under.
    struct Read {
        uint32_t recno = 0;
        std::vector<Value> fields;
        WorkArea::IndexFilesRead under;
    };
    static Read readRecord(uint32_t recno) {
        EXPECT_TRUE(area().goTo(recno));
        return {recno, area().values(), area().indexFilesRead()};
    }
    static ino_t inodeOf(const std::string& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st.st_ino;
    }
    static bool filed(const Read& read) { return area().recordFiled(read.recno, read.fields, read.under); }

    // The end of a case: the table, its index and any note of it gone, for the next case.
    void forgetSuppliers() {
        closeAll();
        for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-stale"})
            std::filesystem::remove(path(f));
    }

    static std::string name() {
        std::string n = area().fieldGet("LIEFNAME").text();
        return n.substr(0, n.find_last_not_of(' ') + 1);
    }
};

// Perl's XBase appends, deletes and packs while the table is open here, the count and the file's
// length back to what they were (a pack that shortens the file is met as a file cut short under the
// engine). The window's record at its number is now another (OTTO's number holds KRAUSE, WOLF's the
// appended ENDX): the indexes do not file the table there, the check refuses them, tells it once,
// notes the index, and writes nothing. A record the pack did not move (before the deleted one)
// passes. Opened again, the noted index is refused until built, and built it holds every supplier
// once, as Perl's XBase reads it.
TEST_F(MovedUnderIndexesTest, AnotherProgramsPackMetByAStationRefusesItsIndexesAndWritesNothing) {
    struct Case {
        const char* what;
        uint32_t read;  // the record the window read before the pack
        bool refused;
    } cases[] = {
        {"a record moved up", 5, true},
        {"the last record, its number now the appended one's", 10, true},
        {"a record before the deleted one", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSuppliers());
        Read read = readRecord(c.read);
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
        const std::string packed = readFile(path("LIEF.dbf"));

        ErrorLog log;
        setErrorHandler(log.handler());
        area().goTo(c.read);
        bool changed = area().eof() || area().values() != read.fields;
        EXPECT_EQ(changed, c.refused);
        EXPECT_EQ(filed(read), !c.refused);
        setErrorHandler({});
        EXPECT_EQ(readFile(path("LIEF.dbf")), packed) << "nothing written";
        if (!c.refused) {
            EXPECT_TRUE(log.errors.empty());
            EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
            forgetSuppliers();
            continue;
        }
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].genCode, gen::kMovedUnderIndexes);
        EXPECT_EQ(log.errors[0].osCode, ESTALE);
        EXPECT_EQ(log.errors[0].fileName, path("LIEF.dbf"));
        EXPECT_EQ(log.errors[0].count, 1u);
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        // The index refuses every later operation: no seek finds a key where the table has it not.
        setErrorHandler(log.handler());
        EXPECT_FALSE(area().seek(Value(std::string("KRAUSE"))));
        setErrorHandler({});
        closeAll();

        ASSERT_TRUE(open("LIEF"));
        setErrorHandler(log.handler());
        EXPECT_FALSE(area().addIndex("BYNAME")) << "refused until built again";
        setErrorHandler({});
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        std::string walked;
        int steps = 0;
        for (area().goTop(); !area().eof() && ++steps < 50; area().skip())
            walked += name() + " ";
        EXPECT_EQ(walked, "ALPHA BRAUN ENDE ENDX FISCH KRAUSE LANGE MEIER OTTO WOLF ");
        EXPECT_EQ(area().checkOrders(), "");
        closeAll();
        EXPECT_EQ(perlDisagreement(path("LIEF.dbf"), path("BYNAME.ntx")), "");
        forgetSuppliers();
        if (HasFailure())
            return;
    }
}

// Another program shortens the table while it is open here: Perl's XBase deletes a supplier and packs
// (the file ends a record earlier), or an older copy of 10 suppliers is copied over a table of 600 in
// place (pages the station has mapped are gone). What the station then reads or writes past the new
// end is another program's write found (the read error with ESTALE, as for a file put in place),
// never a read error of the disk, whose box would have the user put back a backup over the day's
// work; nothing is written. Alike whether the station reads the table by calls or, after its first
// reads, through its mapping.
TEST_F(MovedUnderIndexesTest, AnotherProgramThatShortensTheTableIsToldAsItsWriteNotAsADiskError) {
    auto pack = [&] { runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf"), "shorter"}); };
    auto copyOlder = [&] { runProgram({"cp", path("LIEF-older.dbf"), path("LIEF.dbf")}); };
    auto read = [](uint32_t recno) { return [recno] { return area().goTo(recno) && !area().values().empty(); }; };
    auto save = [](uint32_t recno) {
        return [recno] {
            bool ok = area().goTo(recno) && area().lockRecord() &&
                      area().fieldPut("PLZ", std::string("99999")) && area().commit();
            area().unlockAll();
            return ok;
        };
    };
    struct Case {
        const char* what;
        uint32_t records;  // the suppliers when the other program cuts
        bool mapped;
        std::function<void()> cut;
        std::function<bool()> step;
    } cases[] = {
        {"a pack, then a read of the last record", 10, false, pack, read(10)},
        {"a pack, then a read of the last record, mapped", 10, true, pack, read(10)},
        {"a pack, then a save of the last record", 10, false, pack, save(10)},
        {"a pack, then a save of the last record, mapped", 10, true, pack, save(10)},
        {"an older copy over it, then a read, mapped", 600, true, copyOlder, read(600)},
        {"an older copy over it, then a save, mapped", 600, true, copyOlder, save(600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSuppliers());
        std::filesystem::copy_file(path("LIEF.dbf"), path("LIEF-older.dbf"),
                                   std::filesystem::copy_options::overwrite_existing);
        for (uint32_t r = 11; r <= c.records; ++r)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", "N" + std::to_string(r)));
        ASSERT_TRUE(area().commit());
        area().unlockAll();
        for (uint32_t i = 0; c.mapped && i < 100; ++i)
            ASSERT_TRUE(area().goTo(c.records - i % 10));
        const size_t before = readFile(path("LIEF.dbf")).size();
        c.cut();
        const std::string cut = readFile(path("LIEF.dbf"));
        ASSERT_LT(cut.size(), before);

        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_FALSE(c.step());
        setErrorHandler({});
        EXPECT_EQ(readFile(path("LIEF.dbf")), cut) << "nothing written";
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].genCode, gen::kRead) << log.errors[0].description;
        EXPECT_EQ(log.errors[0].osCode, ESTALE) << log.errors[0].description;
        EXPECT_EQ(log.errors[0].fileName, path("LIEF.dbf"));
        forgetSuppliers();
        std::filesystem::remove(path("LIEF-older.dbf"));
        if (HasFailure())
            return;
    }
}

// Another station of this engine changes the record a window read, its key (OTTO becomes OTTMAR) or
// another field only, and deletes one: it writes record and keys in one unit, and the indexes file
// the table's record at every such number. No refusal, no note: the window's own check tells the
// user that the record changed.
TEST_F(MovedUnderIndexesTest, AnotherStationsChangeOfTheRecordIsNoMoveUnderTheIndexes) {
    ASSERT_NO_FATAL_FAILURE(openSuppliers());
    Read otto = readRecord(5);
    Read krause = readRecord(6);
    Read ende = readRecord(7);
    pid_t station = spawn([&] {
        select(2);
        if (!open("LIEF") || !area().addIndex("BYNAME"))
            return false;
        bool ok = area().goTo(5) && area().lockRecord() && area().fieldPut("LIEFNAME", std::string("OTTMAR")) &&
                  area().goTo(6) && area().lockRecord() && area().fieldPut("PLZ", std::string("12345")) &&
                  area().goTo(7) && area().lockRecord() && area().deleteMark() && area().commit();
        area().unlockAll();
        return ok && close();
    });
    ASSERT_EQ(exitStatus(station), 0);

    ErrorLog log;
    setErrorHandler(log.handler());
    for (const Read* read : {&otto, &krause, &ende}) {
        SCOPED_TRACE(read->recno);
        area().goTo(read->recno);
        EXPECT_TRUE(area().values() != read->fields || area().isDeleted());
        EXPECT_TRUE(filed(*read));
    }
    setErrorHandler({});
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
    EXPECT_TRUE(area().seek(Value(std::string("OTTMAR"))));
    EXPECT_EQ(area().checkOrders(), "");
}

// The station that met the pack first builds the index again (what the program does after its box)
// before this station saves the record it read before the pack. The index built again files the
// table as it is now, the record moved to the number as well as one another station changed there:
// the save is refused all the same (code 43, no index of its own refused), and nothing written. An
// area that took the build up before it read the record reads the table as the build has it: another
// station's change of that record is told as a change, no refusal.
TEST_F(MovedUnderIndexesTest, AnIndexBuiltAgainElsewhereSinceTheReadTellsNothingOfTheRecordAtItsNumber) {
    struct Case {
        const char* what;
        bool readAfterTheBuild;  // this area took the build up, then read the record
        bool refused;
    } cases[] = {
        {"read before the pack, saved after another station's build", false, true},
        {"read after the build, changed by another station", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSuppliers());
        Read read;
        if (!c.readAfterTheBuild)
            read = readRecord(5);
        // The other station works already: one that opened the table after the pack would have
        // compared the index at its open.
        Station other("LIEF", "BYNAME");
        ASSERT_TRUE(other.opened());
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
        EXPECT_EQ(other.ask("build"), "done");
        if (c.readAfterTheBuild) {
            for (area().goTop(); !area().eof(); area().skip()) {
            }
            read = readRecord(5);
            EXPECT_EQ(name(), "KRAUSE");
            EXPECT_EQ(other.ask("rename 5 KRAUTH"), "done");
        }
        const std::string before = readFile(path("LIEF.dbf"));

        ErrorLog log;
        setErrorHandler(log.handler());
        area().goTo(5);
        EXPECT_NE(area().values(), read.fields);
        EXPECT_EQ(filed(read), !c.refused);
        setErrorHandler({});
        EXPECT_EQ(readFile(path("LIEF.dbf")), before) << "nothing written";
        if (c.refused) {
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0].genCode, gen::kMovedUnderIndexes);
            EXPECT_EQ(log.errors[0].fileName, path("LIEF.dbf"));
            EXPECT_EQ(log.errors[0].count, 0u) << "the build fits the table: nothing to build again";
        } else {
            for (const Error& e : log.errors)
                ADD_FAILURE() << e.genCode << " " << e.osCode << " " << e.description;
        }
        EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_EQ(other.ask("close"), "done");
        EXPECT_EQ(other.end(), 0);
        forgetSuppliers();
        if (HasFailure())
            return;
    }
}

// An index of the area refused before the save looked (a seek that met the pack; another station's
// unit that left it out, written by a station without it): whether the record at the number is the
// one read cannot be told, and the save is refused with the refusal's own error, nothing written.
TEST_F(MovedUnderIndexesTest, AnIndexRefusedForAnotherReasonRefusesTheSave) {
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        int genCode;
    } cases[] = {
        {"a seek met another program's pack",
         [&] {
             runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
             ErrorLog seek;
             setErrorHandler(seek.handler());
             EXPECT_FALSE(area().seek(Value(std::string("KRAUSE"))));
             setErrorHandler({});
             EXPECT_EQ(seek.errors.size(), 1u);
         },
         gen::kCorruption},
        {"another station wrote the record without the index",
         [&] {
             pid_t station = spawn([&] {
                 select(2);
                 if (!open("LIEF"))
                     return false;
                 bool ok = area().goTo(5) && area().lockRecord() &&
                           area().fieldPut("LIEFNAME", std::string("OTTMAR")) && area().commit();
                 area().unlockAll();
                 return ok && close();
             });
             EXPECT_EQ(exitStatus(station), 0);
         },
         gen::kRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSuppliers());
        Read read = readRecord(5);
        c.meanwhile();
        const std::string before = readFile(path("LIEF.dbf"));
        ErrorLog log;
        setErrorHandler(log.handler());
        area().goTo(5);
        EXPECT_NE(area().values(), read.fields);
        EXPECT_FALSE(filed(read));
        setErrorHandler({});
        EXPECT_EQ(readFile(path("LIEF.dbf")), before) << "nothing written";
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].genCode, c.genCode) << log.errors[0].description;
        EXPECT_EQ(log.errors[0].fileName, path("BYNAME.ntx"));
        forgetSuppliers();
        if (HasFailure())
            return;
    }
}

// A second index whose key happens to fit at the number the save looked at (OTTO, read there, and
// KRAUSE, moved there, share a post code) misses records elsewhere after the pack: found with the
// first, refused and noted with it, so that one build sets both right and the next save meets
// neither.
TEST_F(MovedUnderIndexesTest, EveryIndexThePackLeftUnfitIsRefusedWithTheFirst) {
    ASSERT_NO_FATAL_FAILURE(openSuppliers());
    ASSERT_TRUE(area().lockFile());
    for (uint32_t r = 1; r <= 10; ++r)
        ASSERT_TRUE(area().goTo(r) &&
                    area().fieldPut("PLZ", r == 5 || r == 6 ? std::string("11111") : "2000" + std::to_string(r % 10)));
    ASSERT_TRUE(area().commit());
    ASSERT_TRUE(area().createIndex("BYPLZ", "BYPLZ", "PLZ"));
    area().unlockAll();
    ASSERT_EQ(area().orderCount(), 2);
    Read read = readRecord(5);
    runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});

    ErrorLog log;
    setErrorHandler(log.handler());
    area().goTo(5);
    EXPECT_EQ(name(), "KRAUSE");
    EXPECT_FALSE(filed(read));
    setErrorHandler({});
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, gen::kMovedUnderIndexes);
    EXPECT_EQ(log.errors[0].count, 2u);
    EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), (std::vector<std::string>{"BYNAME.ntx", "BYPLZ.ntx"}));
}

// Two suppliers of one name (OTTO, the fifth and the sixth, post codes apart), so that the index files
// both under one key. Another program moves the other OTTO to the number the window read its OTTO at:
// a pack (ZETA deleted, ENDX appended) or the two swapped in place. At that number the index files
// the table's record under the key it gives, which is the key read: it cannot tell the one from the
// other, and the record there is not the one read. The save is refused (43) and nothing is written:
// after the pack the index no longer fits the table elsewhere and is noted to be built again; after
// the swap it fits, and nothing is to be built. Another program's write into a field of a record
// whose key no other record shares is still that record: filed, as another station's change; so is
// another station's change of a field of the OTTO read, which moves no record.
TEST_F(MovedUnderIndexesTest, ARecordOfTheReadOnesKeysMovedToItsNumberIsNotTakenForIt) {
    auto perl = [&](const char* script) {
        return [&, script] { runProgram({"perl", "-e", script, path("LIEF.dbf")}); };
    };
    auto anotherStationsPostCode = [&] {
        pid_t station = spawn([&] {
            select(2);
            if (!open("LIEF") || !area().addIndex("BYNAME"))
                return false;
            bool ok = area().goTo(5) && area().lockRecord() && area().fieldPut("PLZ", std::string("12345")) &&
                      area().commit();
            area().unlockAll();
            return ok && close();
        });
        ASSERT_EQ(exitStatus(station), 0);
    };
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        uint32_t read;
        bool refused;
        uint32_t unfit;  // the error's count: the indexes noted to be built again
    } cases[] = {
        {"a pack moved the other OTTO to the number", perl(kPerlAppendDeleteAndPack), 5, true, 1},
        {"the two OTTO swapped in place", perl(kPerlSwapFifthAndSixth), 5, true, 0},
        {"another field of BRAUN, whose key is its own, written in place",
         perl("use XBase; my $t = XBase->new($ARGV[0]) or die; "
              "$t->update_record_hash(3, PLZ => '33333') or die $t->errstr; $t->close;"),
         4, false, 0},
        {"another station's change of another field of the OTTO read", anotherStationsPostCode, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSuppliers());
        ASSERT_TRUE(area().lockFile());
        ASSERT_TRUE(area().goTo(5) && area().fieldPut("PLZ", std::string("11111")));
        ASSERT_TRUE(area().goTo(6) && area().fieldPut("LIEFNAME", std::string("OTTO")) &&
                    area().fieldPut("PLZ", std::string("22222")));
        ASSERT_TRUE(area().commit());
        area().unlockAll();
        Read read = readRecord(c.read);
        ASSERT_NO_FATAL_FAILURE(c.meanwhile());
        const std::string written = readFile(path("LIEF.dbf"));

        ErrorLog log;
        setErrorHandler(log.handler());
        area().goTo(c.read);
        EXPECT_NE(area().values(), read.fields);
        EXPECT_EQ(filed(read), !c.refused);
        setErrorHandler({});
        EXPECT_EQ(readFile(path("LIEF.dbf")), written) << "nothing written";
        if (c.refused) {
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0].genCode, gen::kMovedUnderIndexes);
            EXPECT_EQ(log.errors[0].fileName, path("LIEF.dbf"));
            EXPECT_EQ(log.errors[0].count, c.unfit);
        } else {
            for (const Error& e : log.errors)
                ADD_FAILURE() << e.genCode << " " << e.osCode << " " << e.description;
        }
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")),
                  c.unfit ? std::vector<std::string>{"BYNAME.ntx"} : std::vector<std::string>{});
        forgetSuppliers();
        if (HasFailure())
            return;
    }
}

// A station that opened the table before another station noted its index to be built again (a seek
// there met another program's pack) builds it: the note goes with the build, and the next open adds
// the index as it is instead of building it a second time.
TEST_F(MovedUnderIndexesTest, ABuildForgetsANoteMadeAfterItsStationOpenedTheTable) {
    ASSERT_NO_FATAL_FAILURE(openSuppliers());
    {
        Station other("LIEF", "BYNAME");
        ASSERT_TRUE(other.opened());
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
        EXPECT_EQ(other.ask("find KRAUSE"), std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE));
        EXPECT_EQ(other.ask("close"), "done");
        EXPECT_EQ(other.end(), 0);
    }
    ASSERT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
    ASSERT_TRUE(area().lockFile());
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    area().unlockAll();
    EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
    EXPECT_FALSE(std::filesystem::exists(path("LIEF.dbf-stale")));
    const ino_t built = inodeOf(path("BYNAME.ntx"));
    closeAll();

    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("LIEF"));
    EXPECT_TRUE(area().addIndex("BYNAME"));
    setErrorHandler({});
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(area().checkOrders(), "");
    closeAll();
    EXPECT_EQ(inodeOf(path("BYNAME.ntx")), built) << "not built again";
}

// A walk in the order of an index (a step, a move to either end) after Perl's XBase packed the table
// while it was open here (ENDX appended, ZETA deleted, the count and length as before): the index
// still files ALPHA at 2 and MEIER at 1, where they stand, but BRAUN at 4, which holds OTTO now, ZETA
// at 3, which holds BRAUN. The walk stops at the first record that does not give its entry's key, with
// one error that tells another program's write (ESTALE) and the index noted to be built again: a loop
// that walked on would end a group early at a record of other keys, or pass over records unseen, and
// delete or choose by what it saw. Before it, the records that fit are read as they are.
TEST_F(MovedUnderIndexesTest, AWalkOverRecordsAnotherProgramMovedStopsAtTheFirstThatIsNotWhereTheIndexFilesIt) {
    struct Case {
        const char* what;
        std::function<void()> start;  // the move that begins the walk
        long step;                    // then skip(step) until the end or the error
        const char* walked;           // the names read before the error
    } cases[] = {
        {"forward from the top", [] { area().goTop(); }, 1, "ALPHA "},
        {"backward from the bottom", [] { area().goBottom(); }, -1, ""},
        {"forward from a seek", [] { area().seek(Value(std::string("MEIER"))); }, 1, "MEIER "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSuppliers());
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
        const std::string packed = readFile(path("LIEF.dbf"));

        ErrorLog log;
        setErrorHandler(log.handler());
        std::string walked;
        int steps = 0;
        for (c.start(); log.errors.empty() && !area().eof() && !area().bof() && ++steps < 50; area().skip(c.step))
            walked += name() + " ";
        setErrorHandler({});
        EXPECT_EQ(walked, c.walked);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].genCode, gen::kCorruption);
        EXPECT_EQ(log.errors[0].osCode, ESTALE);
        EXPECT_EQ(log.errors[0].fileName, path("BYNAME.ntx"));
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        EXPECT_EQ(readFile(path("LIEF.dbf")), packed) << "nothing written";
        closeAll();

        // Built again, the index walks every supplier the table holds, once.
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        walked.clear();
        steps = 0;
        for (area().goTop(); !area().eof() && ++steps < 50; area().skip())
            walked += name() + " ";
        EXPECT_EQ(walked, "ALPHA BRAUN ENDE ENDX FISCH KRAUSE LANGE MEIER OTTO WOLF ");
        forgetSuppliers();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
