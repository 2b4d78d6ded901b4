// A station alone with its table reads a record while nobody else has the file open. Another
// process that opens the table (another station, a tool writing bytes in place, Perl's XBase) ends
// that solitude before it can write; whatever it writes into the record then is what the station's
// next read of it shows: between two reads of the record, and between two indexes added one call
// each, which stand the area on the same record.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/db/sole_opener_lease.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

class RecordUnderLeaseTest : public DbTest {
protected:
    // LIEF with BYNAME and NAMES2, both on the supplier's name, closed; the prices all empty.
    void makeSuppliers() {
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove_all(e.path());
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(area().createIndex("NAMES2", "NAMES2", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    // Whether this process holds the sole opener's lease on the table now.
    bool leased() const {
        struct stat st {};
        if (::stat(path("LIEF.dbf").c_str(), &st) != 0)
            return false;
        auto holder = SoleOpenerLease::holderAt(st.st_dev, st.st_ino);
        return holder && holder->pid == ::getpid();
    }

    static double price() { return area().fieldGet("PREIS").number(); }
};

TEST_F(RecordUnderLeaseTest, AnotherProcesssWriteOfTheRecordIsWhatTheNextReadShows) {
    struct Writer {
        const char* what;
        // Writes the record's price; answers the price the area must then show.
        std::function<double(const std::string& table, const std::string& index, uint32_t recno)> write;
    };
    const Writer writers[] = {
        {"another station",
         [](const std::string& table, const std::string& index, uint32_t recno) {
             Station station(table, index);
             EXPECT_TRUE(station.opened());
             EXPECT_EQ(station.ask("price " + std::to_string(recno)), "done");
             EXPECT_EQ(station.ask("close"), "done");
             EXPECT_EQ(station.end(), 0);
             return double(recno);
         }},
        {"a tool writing the field's bytes in place",
         [](const std::string& table, const std::string&, uint32_t recno) {
             // PREIS lies after the flag, LIEFNAME (10) and PLZ (5).
             changeFieldAsAnotherTool(table, recno, 16, "     7.25");
             return 7.25;
         }},
        {"Perl's XBase",
         [](const std::string& table, const std::string&, uint32_t recno) {
             setFieldAsPerl(table, recno, "PREIS", "3.5");
             return 3.5;
         }},
    };
    for (const Writer& w : writers) {
        for (bool betweenAdds : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (betweenAdds ? ", between two adds" : ", between two reads"));
            ASSERT_NO_FATAL_FAILURE(makeSuppliers());
            // The write changes no key: NAMES2 fits. Taken so without a comparison, whose pass over
            // the records would read others between the two reads of the first.
            host::test::takeIndexesAsKnownToFit(betweenAdds);
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("BYNAME"));
            uint32_t recno = area().recno();
            if (!betweenAdds) {
                recno = 3;
                ASSERT_TRUE(area().goTo(recno));
            }
            ASSERT_EQ(price(), 0);
            if (!leased())
                GTEST_SKIP() << "this file system gives no leases";
            double written = w.write(path("LIEF.dbf"), path("BYNAME.ntx"), recno);
            if (betweenAdds)
                ASSERT_TRUE(area().addIndex("NAMES2"));
            else
                ASSERT_TRUE(area().goTo(recno));
            EXPECT_EQ(area().recno(), recno);
            EXPECT_EQ(price(), written) << "the record as read before the other process wrote it";
            closeAll();
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace host::db::test
