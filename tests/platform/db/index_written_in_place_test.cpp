// Another tool builds an index again into the same file while stations of several processes have it
// open and go on working: each station that knew the file is refused at its next read or write of
// the index, and stays refused, a station that opened the file after the tool goes on in the tool's
// file, and whatever writes the log's units again next (the last close, the first open after the
// stations were killed, a third station's checkpoint) writes none of the old file's pages into the
// tool's. The index is left noted, refused until it is built again, and never a mix of two trees.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/ntx_format.h"
#include "platform/db/ntx_index.h"
#include "platform/db/stale_indexes.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class IndexWrittenInPlaceTest : public DbTest {
protected:
    // SUPPLIER with 300 records of names in no order and BYNAME.ntx on LIEFNAME beside it, closed.
    void makeTable() {
        for (const char* f : {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "SUPPLIER.dbf-stale", "BYNAME.ntx"})
            fs::remove(path(f));
        fs::remove_all(path("tool"));
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= 300; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "S" + std::to_string(i * 7919 % 1000)));
        }
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    // Another tool builds the index from the table as it stands, filing the keys one by one from the
    // last record to the first (its pages laid out otherwise than this engine's build lays them), and
    // writes it over the index in place: with a header of its own (version 1, the bytes it does not
    // know zeroed, as a tool that writes its header anew), or leaving the bytes it does not know as
    // they were and moving the version on by one. Answers what it wrote.
    std::string rewriteAsATool(bool keepsUnknownBytes) {
        std::vector<std::string> names;
        int station = selected();
        selectFree();
        EXPECT_TRUE(open(path("SUPPLIER.dbf"), OpenOptions().setReadOnly(true)));
        for (uint32_t r = 1; r <= area().lastRec(); ++r) {
            area().goTo(r);
            names.push_back(std::string(area().fieldGet("LIEFNAME").text()));
        }
        EXPECT_TRUE(close());
        select(station);
        fs::create_directories(path("tool"));
        {
            auto tool =
                NtxIndex::create(path("tool/BYNAME.ntx"), {"LIEFNAME", 10, 0, false, Collation::German});
            for (uint32_t r = uint32_t(names.size()); r >= 1; --r)
                tool->insert(names[r - 1], r);
        }
        std::string before = readFile(index_);
        std::string built = readFile(path("tool/BYNAME.ntx"));
        if (keepsUnknownBytes) {
            ntx::put16(&built[ntx::kVersionAt], uint16_t(ntx::get16(&before[ntx::kVersionAt]) + 1));
            std::copy(before.begin() + ntx::kIdentityAt, before.begin() + ntx::kChangeCountAt + 4,
                      built.begin() + ntx::kIdentityAt);
        } else {
            ntx::put16(&built[ntx::kVersionAt], 1);
            std::fill(built.begin() + ntx::kIdentityAt, built.begin() + ntx::kChangeCountAt + 4, '\0');
        }
        writeFile(index_, built);
        return built;
    }

    std::string disagreement() { return perlDisagreement(path("SUPPLIER.dbf"), index_); }

    const std::string index_ = path("BYNAME.ntx");
};

TEST_F(IndexWrittenInPlaceTest, StationsThatGoOnAreRefusedAndNothingOfTheOldFileGoesIntoTheTools) {
    enum class Then { Close, Kill, Checkpoint };
    const std::pair<Then, const char*> thens[] = {
        {Then::Close, "the stations close"},
        {Then::Kill, "the stations are killed, then the table is opened"},
        {Then::Checkpoint, "a third station checkpoints, then the stations close"}};
    for (bool keeps : {false, true})
        for (bool savedBefore : {false, true})
            for (bool lateStation : {false, true})
                for (auto [then, what] : thens) {
                    SCOPED_TRACE(
                        std::string(what) +
                        (keeps ? "; the tool keeps the bytes it does not know"
                               : "; the tool writes a header of its own") +
                        (savedBefore ? "; the stations saved before" : "; the stations only read before") +
                        (lateStation ? "; a station opened after the tool goes on too" : ""));
                    ASSERT_NO_FATAL_FAILURE(makeTable());
                    Station a(path("SUPPLIER.dbf"), index_), b(path("SUPPLIER.dbf"), index_);
                    ASSERT_TRUE(a.opened() && b.opened());
                    // Read only, the stations hold the header as the build left it, the very one a station
                    // that moves the tool's header of its own on by one change writes.
                    if (savedBefore) {
                        EXPECT_EQ(a.ask("save 1 ANNA"), "done");
                        EXPECT_EQ(b.ask("save 2 BERT"), "done");
                    }
                    EXPECT_EQ(a.ask("walk"), "done");
                    EXPECT_EQ(b.ask("walk"), "done");

                    std::string tools = rewriteAsATool(keeps);
                    std::unique_ptr<Station> late;
                    if (lateStation) {
                        late = std::make_unique<Station>(path("SUPPLIER.dbf"), index_);
                        ASSERT_TRUE(late->opened());
                        // One change: the tool's header moved on by one, as the stations' own
                        // change would have moved the header they hold when they only read.
                        EXPECT_EQ(late->ask("rename 3 CARL"), "done");
                    }
                    // Each station that knew the file, at each read and write, again and again.
                    for (Station* s : {&a, &b}) {
                        EXPECT_NE(s->ask("save 4 DORA"), "done");
                        EXPECT_NE(s->ask("save 5 EMIL"), "done");
                        EXPECT_NE(s->ask("seek ANNA"), "done");
                    }
                    if (late) {
                        EXPECT_EQ(late->ask("save 6 FRIDA"), "done");
                        EXPECT_EQ(late->ask("seek CARL"), "done");
                    }
                    std::vector<Station*> stations{&a, &b};
                    if (late)
                        stations.push_back(late.get());
                    if (then == Then::Checkpoint) {
                        uint64_t size = setLogCheckpointSize(1);
                        ASSERT_TRUE(open("SUPPLIER"));
                        WorkArea& third = area();
                        // A price, which no index holds: its unit asks for the checkpoint.
                        EXPECT_TRUE(third.goTo(7) && third.lockRecord(7) &&
                                    third.fieldPut("PREIS", Value(Number{5, 2})) && third.commit());
                        third.unlockAll();
                        setLogCheckpointSize(size);
                        ASSERT_TRUE(close());
                    }
                    for (Station* s : stations) {
                        if (then == Then::Kill) {
                            s->kill();
                        } else {
                            s->ask("close");
                            EXPECT_EQ(s->end(), 0);
                        }
                    }
                    if (then == Then::Kill) {
                        ErrorLog log;
                        setErrorHandler(log.handler());
                        EXPECT_TRUE(open("SUPPLIER"));
                        setErrorHandler({});
                        closeAll();
                    }
                    if (late) {
                        EXPECT_EQ(disagreement(), "") << "the tool's file with the late station's changes";
                    } else {
                        EXPECT_TRUE(readFile(index_) == tools) << "written into the tool's file";
                    }
                    EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")),
                              std::vector<std::string>{"BYNAME.ntx"});
                    ErrorLog log;
                    setErrorHandler(log.handler());
                    ASSERT_TRUE(open("SUPPLIER"));
                    EXPECT_FALSE(area().addIndex(index_));
                    setErrorHandler({});
                    ASSERT_FALSE(log.errors.empty());
                    EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
                    ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
                    ASSERT_TRUE(close());
                    EXPECT_EQ(disagreement(), "");
                    if (HasFailure())
                        return;
                }
}

// A tool writes the index back in place with a header that a station's cache would take for one it
// knows, were one of the rules about identity and change count missing: the station that read the
// file before is refused at its next read and write all the same, and the index is noted.
TEST_F(IndexWrittenInPlaceTest, AStationIsRefusedWhateverOfTheHeaderTheToolKeeps) {
    enum class Before { Ours, ToolsOwn };
    struct Case {
        const char* what;
        Before before;
        // What the tool does to the header it read, in place.
        void (*tool)(std::string& header);
    };
    const Case cases[] = {
        // Another station changed the index since the first read it: the count moved on past the
        // one the first knew. The tool keeps that count, zeros identity and stamp, moves the version.
        {"identity and stamp gone, the newer count kept", Before::Ours,
         [](std::string& h) {
             ntx::put16(&h[ntx::kVersionAt], uint16_t(ntx::get16(&h[ntx::kVersionAt]) + 1));
             std::fill(h.begin() + ntx::kIdentityAt, h.begin() + ntx::kChangeCountAt, '\0');
         }},
        // The station knew the tool's own header (no identity, count 0); the tool changes a key in
        // place and moves the version alone, as it does.
        {"a tool's header moved by its version alone", Before::ToolsOwn,
         [](std::string& h) {
             ntx::put16(&h[ntx::kVersionAt], uint16_t(ntx::get16(&h[ntx::kVersionAt]) + 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        if (c.before == Before::ToolsOwn)
            rewriteAsATool(false);
        Station a(path("SUPPLIER.dbf"), index_);
        ASSERT_TRUE(a.opened());
        EXPECT_EQ(a.ask("walk"), "done");
        if (c.before == Before::Ours) {
            Station b(path("SUPPLIER.dbf"), index_);
            ASSERT_TRUE(b.opened());
            EXPECT_EQ(b.ask("rename 3 CARL"), "done");
            b.ask("close");
            EXPECT_EQ(b.end(), 0);
        }
        std::string bytes = readFile(index_);
        c.tool(bytes);
        writeFile(index_, bytes);
        EXPECT_NE(a.ask("walk"), "done");
        EXPECT_NE(a.ask("seek S7"), "done");
        EXPECT_NE(a.ask("rename 4 DORA"), "done");
        a.ask("close");
        EXPECT_EQ(a.end(), 0);
        EXPECT_TRUE(readFile(index_) == bytes) << "written into the tool's file";
        EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        if (HasFailure())
            return;
    }
}

// The tool writes a header of its own (version 1, the rest zeros); a station that opened the file
// after it takes it up and changes it, and is killed; then the file is written over in place, by
// the tool again, or by the same index of a copy of the folder taken (cp -r) while the tool's file
// lay there, which a station there took up with an identity of its own and changed no further (the
// power went right after the take-up): that header carries the very version and change count this
// station's take-up wrote. The log's units belong to the file this station took up, which is no
// more: the next open writes none of them into the file now there and notes the index.
TEST_F(IndexWrittenInPlaceTest, AFileTakenUpAndThenWrittenOverAgainGetsNothingOfTheLog) {
    enum class Over { ToolAgain, CopysTakeUp };
    for (Over over : {Over::ToolAgain, Over::CopysTakeUp}) {
        SCOPED_TRACE(over == Over::ToolAgain ? "the tool again" : "the copy's file, taken up there");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        rewriteAsATool(false);
        const std::string copy = path("copy");
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy_file(path("SUPPLIER.dbf"), copy + "/SUPPLIER.dbf");
        fs::copy_file(index_, copy + "/BYNAME.ntx");
        if (over == Over::CopysTakeUp) {
            const std::string copyIndex = copy + "/BYNAME.ntx";
            pid_t there = spawn([&] {
                if (!open(copy + "/SUPPLIER.dbf") || !area().addIndex(copyIndex))
                    return false;
                // The take-up's header is written before its sync: the power goes there.
                setFaultInjector([&](const char* op, const std::string& file) {
                    if (std::string(op) == "sync" && file == copyIndex)
                        ::raise(SIGKILL);
                    return true;
                });
                WorkArea& a = area();
                return a.goTo(3) && a.lockRecord(3) && a.fieldPut("LIEFNAME", std::string("THERE")) && a.commit();
            });
            EXPECT_NE(exitStatus(there), 0);
        }
        Station station(path("SUPPLIER.dbf"), index_);
        ASSERT_TRUE(station.opened());
        EXPECT_EQ(station.ask("save 3 CARL"), "done");
        std::string written =
            over == Over::ToolAgain ? rewriteAsATool(false) : readFile(copy + "/BYNAME.ntx");
        if (over == Over::CopysTakeUp) {
            ASSERT_NE(ntx::get32(&written[ntx::kIdentityAt]), 0u) << "the copy's station took nothing up";
            writeFile(index_, written);
        }
        station.kill();

        ErrorLog log;
        setErrorHandler(log.handler());
        EXPECT_TRUE(open("SUPPLIER"));
        setErrorHandler({});
        closeAll();
        EXPECT_TRUE(readFile(index_) == written) << "written into the file now at the index's name";
        EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        if (HasFailure())
            return;
    }
}

// A station alone with its table (its lease held, or opened exclusively) opens and reads the index,
// saves a change of no key of it or not, and then another program writes the index in place (the
// lease is the table's, not the index's: that program opens the index alone): built again with a
// header of its own, built again keeping the bytes it does not know, or an older copy of the
// stations' own file put back. The station's next save changes no key of the index either. Its unit
// leaves the program's file as it is, byte for byte: the binding goes only into a header the
// station finds, at that save, to be one it may bind. The next read of the index of a station that
// shares the table is refused, and an older copy of the stations' own file is noted to be built
// again.
TEST_F(IndexWrittenInPlaceTest, ASaveOfNoKeyAfterAnotherProgramWroteTheIndexLeavesItsFileAsItIs) {
    enum class Writes { ToolsOwnHeader, ToolKeepingBytes, OlderCopy };
    const std::pair<Writes, const char*> writes[] = {
        {Writes::ToolsOwnHeader, "a tool's header of its own"},
        {Writes::ToolKeepingBytes, "a tool keeping the bytes it does not know"},
        {Writes::OlderCopy, "an older copy of the station's own file"}};
    for (bool exclusive : {false, true})
        for (bool savedBefore : {false, true})
            for (auto [how, what] : writes) {
                SCOPED_TRACE(std::string(what) + (exclusive ? "; opened exclusively" : "; alone, shared") +
                             (savedBefore ? "; a save before the program's write" : ""));
                ASSERT_NO_FATAL_FAILURE(makeTable());
                // Made before the station opens: the tool reads the table through an open of its own,
                // which would end the station's lease.
                const std::string older = readFile(index_);
                const std::string written =
                    how == Writes::OlderCopy ? older : rewriteAsATool(how == Writes::ToolKeepingBytes);
                writeFile(index_, older);
                {
                    // The copy becomes an older one: a change of the index after it.
                    Station before(path("SUPPLIER.dbf"), index_);
                    ASSERT_TRUE(before.opened());
                    EXPECT_EQ(before.ask("rename 1 ANNA"), "done");
                    before.ask("close");
                    EXPECT_EQ(before.end(), 0);
                }
                Station station(path("SUPPLIER.dbf"), index_, exclusive);
                ASSERT_TRUE(station.opened());
                EXPECT_EQ(station.ask("walk"), "done");
                if (savedBefore) {
                    EXPECT_EQ(station.ask("price 2"), "done");
                }
                writeFile(index_, written);
                EXPECT_EQ(station.ask("price 3"), "done");
                EXPECT_TRUE(readFile(index_) == written) << "the save wrote into the file the program wrote";
                if (!exclusive) {
                    EXPECT_NE(station.ask("seek ANNA"), "done");
                }
                station.ask("close");
                EXPECT_EQ(station.end(), 0);
                EXPECT_TRUE(readFile(index_) == written) << "the close wrote into the file the program wrote";
                if (how == Writes::OlderCopy) {
                    EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")), std::vector<std::string>{"BYNAME.ntx"});
                }
                if (HasFailure())
                    return;
            }
}

}  // namespace
}  // namespace host::db::test
