// Another program edits the table in place while stations work with it (Python's dbf module, or a
// field's bytes written straight into the file): its edit stays through every close and checkpoint
// of the stations, as none of them ended without closing the table. Only where a station of another
// machine died are its units written again, the told commits first, and then only the values they
// changed; the records the other program changed there are told, with the table's name.

#include <gtest/gtest.h>
#include <signal.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/state_record.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

using ToolBesideStationsTest = StationsTest;

// Station A commits record 10's price 1111 and station B a price of record 3, each in its own process
// on its own machine; another program sets record 10's price to 2222 in place (Python's dbf module,
// Perl's XBase, which also writes the header's date with a two-digit year, or the field's bytes
// written into the file). A closes, then B, the last; or B, then A; or a third station's checkpoint
// comes while they work, then they close; or B saves record 3 again after the other program, then
// they close. The other program reads 2222 afterwards, so does the engine, B's price is there, no
// close is refused nor any later open, and no station was told of anything: none died.
TEST_F(ToolBesideStationsTest, AnEditInPlaceStaysThroughTheClosesOfTwoStationsAndAThirdsCheckpoint) {
    enum class Ending { AThenB, BThenA, ThirdsCheckpoint, BSavesAfterThenAThenB };
    struct Case {
        const char* what;
        Tool tool;
        Ending ending;
    };
    const Case cases[] = {
        {"Python's edit, A closes, then B", Tool::Python, Ending::AThenB},
        {"Python's edit, B closes, then A", Tool::Python, Ending::BThenA},
        {"Python's edit, a third station's checkpoint", Tool::Python, Ending::ThirdsCheckpoint},
        {"Perl's edit, A closes, then B", Tool::Perl, Ending::AThenB},
        {"Perl's edit, a third station's checkpoint", Tool::Perl, Ending::ThirdsCheckpoint},
        {"Perl's edit, B saves after it, A closes, then B", Tool::Perl, Ending::BSavesAfterThenAThenB},
        {"the bytes written in place, A closes, then B", Tool::Bytes, Ending::AThenB},
        {"the bytes written in place, a third station's checkpoint", Tool::Bytes, Ending::ThirdsCheckpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto a = std::make_unique<SavingStation>(anotherMachine("machine A"), index());
        auto b = std::make_unique<SavingStation>(anotherMachine("machine B"), index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        ASSERT_TRUE(b->save(3, "PREIS", "333"));
        ASSERT_NO_FATAL_FAILURE(setFieldAsTool(c.tool, table(), 10, "PREIS", "2222"));
        std::string edited = recordBytes(table(), 10);
        if (c.ending == Ending::BSavesAfterThenAThenB) {
            ASSERT_TRUE(b->save(3, "PREIS", "334"));
        }
        NoticeLog notices;
        if (c.ending == Ending::ThirdsCheckpoint) {
            ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
            EXPECT_EQ(recordBytes(table(), 10), edited) << "the third station's checkpoint";
        }
        SavingStation& first = c.ending == Ending::BThenA ? *b : *a;
        SavingStation& second = c.ending == Ending::BThenA ? *a : *b;
        EXPECT_EQ(first.close(), 0);
        EXPECT_EQ(recordBytes(table(), 10), edited) << "the first close";
        EXPECT_EQ(second.close(), 0);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        EXPECT_EQ(recordBytes(table(), 10), edited) << "the last close";
        if (c.tool == Tool::Perl) {
            EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "PREIS"), "2222");
            // The last close finds the table as another program left it, not as the stations' own
            // last write did: that program may have changed keys, and no record lets the next open
            // take the index unchecked. Its header stays known as another program's through the units
            // after it, and the last close notes the index to be built again, which the program's
            // start does (here as a window of the table does it).
            EXPECT_EQ(recordedFiles(table()), "");
            ASSERT_TRUE(open("SUPPLIER"));
            ASSERT_TRUE(area().createIndex(index(), "BYNAME", "LIEFNAME"));
            ASSERT_TRUE(close());
        } else {
            EXPECT_EQ(fieldAsPythonReadsIt(table(), 10, "PREIS"), "2222.0");
        }
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        EXPECT_EQ(fieldOf(3, "PREIS"), c.ending == Ending::BSavesAfterThenAThenB ? "334" : "333");
        EXPECT_TRUE(notices.notices.empty());
        if (HasFailure())
            return;
    }
}

// Stations A and B each commit a price; Perl's XBase then changes record 10's name, the index's key,
// in place, writing the table's header as it does (its own date). A closes, then B, or B, then A:
// neither close writes anything of the log, but the last finds the table's header another program's
// after the units, and the index may lack that program's keys. The next open refuses the index before
// any key is looked up in it (the damage error, ESTALE) and built again it finds the new name, never
// the old one, as Perl's XBase reads it.
TEST_F(ToolBesideStationsTest, AKeyAnotherProgramChangedWhileStationsWorkedHasTheIndexBuiltAgain) {
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A closes, then B" : "B closes, then A");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto a = std::make_unique<SavingStation>(anotherMachine("machine A"), index());
        auto b = std::make_unique<SavingStation>(anotherMachine("machine B"), index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        ASSERT_TRUE(b->save(3, "PREIS", "333"));
        setFieldAsPerl(table(), 10, "LIEFNAME", "PERLNAME");
        EXPECT_EQ((aFirst ? a : b)->close(), 0);
        EXPECT_EQ((aFirst ? b : a)->close(), 0);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("SUPPLIER"));
        EXPECT_FALSE(area().addIndex(index())) << "the index taken without the other program's key";
        setErrorHandler({});
        ASSERT_FALSE(log.errors.empty());
        EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
        EXPECT_EQ(log.errors.front().osCode, ESTALE);
        ASSERT_TRUE(area().createIndex(index(), "BYNAME", "LIEFNAME"));
        EXPECT_TRUE(area().seek(Value("PERLNAME")));
        EXPECT_EQ(area().recno(), 10u);
        EXPECT_FALSE(area().seek(Value("INIT10")));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "LIEFNAME"), "PERLNAME");
        EXPECT_EQ(fieldOf(10, "PREIS"), "1111");
        EXPECT_EQ(fieldOf(3, "PREIS"), "333");
        if (HasFailure())
            return;
    }
}

// Station A commits record 10's postcode 12345 (a unit that changes those five bytes alone); another
// program then writes 99999 there and sets the record's AKTIV, a byte no unit changed, as station B
// works. Only where A then dies are its units written again: by B's close (the last), by the next
// opener once B closed before, or by a third station's checkpoint while B works. Then the told commit
// comes first, over the other program's postcode, the AKTIV it set stays, and whoever wrote the units
// again is told that one record of the table held another program's change. Where A closes, the
// other program's postcode stays, and nobody is told of anything; so too where nothing changed what A
// wrote before it died. B's close reads the log on past the last unit it wrote itself: where B saved
// first, A's unit after it is written again all the same.
TEST_F(ToolBesideStationsTest, AUnitIsWrittenAgainOnlyAfterItsWriterDiedAndThenTheRecordIsTold) {
    enum class Then { AClosesThenB, BClosesLast, NextOpen, ThirdsCheckpoint };
    struct Case {
        const char* what;
        Then then;
        bool edited = true;       // the other program wrote the postcode and AKTIV
        bool bSavesFirst = false;  // B's unit lies before A's in the log
    };
    const Case cases[] = {
        {"A closes, then B", Then::AClosesThenB},
        {"A killed, then B closes last", Then::BClosesLast},
        {"B closed, then A killed: the next open", Then::NextOpen},
        {"A killed, then a third station's checkpoint while B works", Then::ThirdsCheckpoint},
        {"A killed, nothing else written, then B closes last", Then::BClosesLast, false},
        {"B saved first, A killed, then B closes last", Then::BClosesLast, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto a = std::make_unique<SavingStation>(anotherMachine("machine A"), index());
        auto b = std::make_unique<SavingStation>(anotherMachine("machine B"), index());
        if (c.bSavesFirst) {
            ASSERT_TRUE(b->save(3, "PLZ", "33333"));
        }
        ASSERT_TRUE(a->save(10, "PLZ", "12345"));
        if (!c.bSavesFirst) {
            ASSERT_TRUE(b->save(3, "PLZ", "33333"));
        }
        std::string told = recordBytes(table(), 10);
        if (c.edited) {
            changeFieldAsAnotherTool(table(), 10, kPlzAt, "99999");
            changeFieldAsAnotherTool(table(), 10, kAktivAt, "T");
        }
        std::string tools = recordBytes(table(), 10);
        NoticeLog notices;
        int toldByB = 0;
        bool died = c.then != Then::AClosesThenB;
        if (!died) {
            EXPECT_EQ(a->close(), 0);
            toldByB = b->close();
        } else if (c.then == Then::NextOpen) {
            toldByB = b->close();
            a->kill();
            a.reset();
            ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
            ASSERT_TRUE(close());
        } else {
            a->kill();
            a.reset();
            if (c.then == Then::ThirdsCheckpoint) {
                ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
            }
            toldByB = b->close();
        }
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        std::string now = recordBytes(table(), 10);
        if (died) {
            // The told postcode back, the AKTIV the other program set kept.
            std::string expected = tools;
            expected.replace(kPlzAt, 5, told, kPlzAt, 5);
            EXPECT_EQ(now, expected);
        } else {
            EXPECT_EQ(now, tools) << "the other program's postcode was written over";
        }
        uint32_t toldHere = notices.recordsWrittenOver();
        EXPECT_EQ(toldByB + int(toldHere), died && c.edited ? 1 : 0);
        if (died && c.edited) {
            // Told where the units were written again: B's close, or this process's open or save.
            EXPECT_EQ(toldHere, c.then == Then::BClosesLast ? 0u : 1u);
            for (const Error& notice : notices.notices) {
                EXPECT_EQ(notice.genCode, gen::kForeignChangeReplaced);
                EXPECT_EQ(notice.fileName, table());
            }
        }
        EXPECT_EQ(fieldOf(10, "AKTIV"), c.edited ? "T" : "F");
        EXPECT_EQ(fieldOf(3, "PLZ"), "33333");
        if (HasFailure())
            return;
    }
}

// Station A commits record 10's price 1111 and station B one of record 3; another program sets record
// 10's price to 2222 in place; A closes, then B. Where the log cannot tell whether a station that
// wrote units into it ended without closing the table, the last close writes them again as after a
// crash, the told commit first, and says so: a log of the build before, whose header registers no
// station, or one whose registry overflowed (a station found no place in it). An entry whose check
// does not hold (torn, or bytes of another program) names no station.
TEST_F(ToolBesideStationsTest, WhereTheLogCannotTellWhoseUnitsAreInTheFilesTheLastCloseWritesThemAgain) {
    struct Case {
        const char* what;
        std::function<void(std::string& header)> change;
        bool writtenAgain;
    };
    auto put64 = [](std::string& b, size_t at, uint64_t v) { std::memcpy(&b[at], &v, 8); };
    auto get64 = [](const std::string& b, size_t at) {
        uint64_t v = 0;
        std::memcpy(&v, &b[at], 8);
        return v;
    };
    // The registry's entry for a session lock: the lock, then a check of the log's salt and the lock.
    auto entry = [&](std::string& header, size_t at, uint64_t lock) {
        std::string checked(16, '\0');
        put64(checked, 0, get64(header, 8));
        put64(checked, 8, lock);
        put64(header, at, lock);
        put64(header, at + 8, logChecksum(checked));
    };
    const Case cases[] = {
        {"a log of the build before", [](std::string& header) { std::fill_n(&header[32], 4, '\0'); }, true},
        {"the registry's overflow mark", [&](std::string& header) { entry(header, 496, ~uint64_t(0)); },
         true},
        {"an entry of no session lock, its check holding",
         [&](std::string& header) { entry(header, 64 + 16 * 5, 12345); }, false},
        {"an entry whose check does not hold",
         [&](std::string& header) {
             entry(header, 64 + 16 * 5, dbf::kSessionLocks + 77);
             header[64 + 16 * 5 + 9] ^= 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto a = std::make_unique<SavingStation>(anotherMachine("machine A"), index());
        auto b = std::make_unique<SavingStation>(anotherMachine("machine B"), index());
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        ASSERT_TRUE(b->save(3, "PREIS", "333"));
        std::string told = recordBytes(table(), 10);
        std::string edited = changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        std::string log = path("SUPPLIER.dbf-log");
        std::string header = readFile(log).substr(0, 512);
        c.change(header);
        put64(header, 56, logChecksum(std::string_view(header).substr(0, 56)));
        int fd = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), ssize_t(header.size()));
        ::close(fd);
        EXPECT_EQ(a->close(), 0);
        EXPECT_EQ(b->close(), c.writtenAgain ? 1 : 0);
        EXPECT_EQ(recordBytes(table(), 10), c.writtenAgain ? told : edited);
        EXPECT_EQ(fieldOf(3, "PREIS"), "333");
        if (HasFailure())
            return;
    }
}

// An office day: three stations, each in its own process and on its own machine, save names and
// prices of ten suppliers, their logs checkpointed every few units; between their saves another
// program edits postcodes and prices in place, by Python's dbf module or by writing the bytes, also
// of records the stations save before and after. In the evening the stations close, none having
// died: every edit of the other program that no save came after is there, every save of the
// stations, the index fits, Python reads what the engine reads, and no station was told of anything.
TEST_F(ToolBesideStationsTest, AnOfficeDayKeepsEveryEditOfAnotherProgramWhereNoStationDied) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    const char* machines[] = {"machine A", "machine B", "machine C"};
    std::unique_ptr<SavingStation> stations[3];
    for (int s = 0; s < 3; ++s)
        stations[s] = std::make_unique<SavingStation>(anotherMachine(machines[s]), index(), 2048);
    // The last value written into each field of each record, by a station or the other program.
    std::map<std::pair<uint32_t, std::string>, std::string> last;
    std::string morning;
    for (int i = 0; i < 24; ++i) {
        if (i == 1)
            morning = logSalt();
        uint32_t r = 1 + uint32_t(i * 7 % 10);
        std::string field = i % 2 == 0 ? "LIEFNAME" : "PREIS";
        std::string value = i % 2 == 0 ? "S" + std::to_string(i) : std::to_string(100 + i);
        ASSERT_TRUE(stations[i % 3]->save(r, field, value)) << i;
        last[{r, field}] = value;
        if (i % 2 == 0)
            continue;
        // The other program's edit: the price a station just saved, or a postcode of a record saved
        // before or again later.
        bool postcode = i % 4 == 1;
        uint32_t edited = postcode ? 1 + uint32_t(i * 3 % 10) : r;
        char plz[8];
        std::snprintf(plz, sizeof plz, "P%04d", i);
        std::string tools = postcode ? plz : std::to_string(900 + i);
        ASSERT_NO_FATAL_FAILURE(
            setFieldAsTool(i % 8 < 4 ? Tool::Python : Tool::Bytes, table(), edited, postcode ? "PLZ" : "PREIS", tools));
        last[{edited, postcode ? "PLZ" : "PREIS"}] = tools;
    }
    EXPECT_NE(logSalt(), morning) << "no checkpoint met the other stations' units during the day";
    for (auto& station : stations)
        EXPECT_EQ(station->close(), 0);
    EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().checkOrders(), "");
    for (const auto& [where, value] : last) {
        auto [r, field] = where;
        SCOPED_TRACE("record " + std::to_string(r) + ", " + field);
        ASSERT_TRUE(area().goTo(r));
        EXPECT_EQ(shownText(area().fieldGet(field)), value);
        std::string python = fieldAsPythonReadsIt(table(), r, field);
        EXPECT_EQ(field == "PREIS" ? python.substr(0, python.find('.')) : python, value);
    }
    ASSERT_TRUE(close());
}

}  // namespace
}  // namespace host::db::test
