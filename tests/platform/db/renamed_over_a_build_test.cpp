// An index the engine builds is renamed into place and then opened for the work area, which takes
// it as fitting its table: it built it. Another file put at the index's name in between (another
// program's copy renamed over it, in the moment the folder is synced after the rename) is not the
// file built: it must be refused there, never taken as fitting, nor recorded as such at the close.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class RenamedOverABuildTest : public DbTest {};

TEST_F(RenamedOverABuildTest, AFileRenamedOverAnIndexAsItIsBuiltIsNotTakenForIt) {
    ASSERT_TRUE(createTable("LIEF", supplierFields()));
    ASSERT_TRUE(open("LIEF"));
    for (const char* name : {"MEIER", "ALPHA", "ZETA", "BRAUN"})
        ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)) && area().commit());
    // Another program's index of the table as it was then, kept aside: a header of no engine's stamp,
    // taken as it is.
    fs::create_directories(path("older"));
    ASSERT_TRUE(area().createIndex(path("older/BYNAME.ntx"), "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(close());
    std::string copy = readFile(path("older/BYNAME.ntx"));
    copy.replace(960, 48, std::string(48, '\0'));
    writeFile(path("older/BYNAME.ntx"), copy);
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string("NEUB")) && area().commit());
    ASSERT_TRUE(close());

    ASSERT_TRUE(open("LIEF"));
    bool renamed = false;
    setFaultInjector([&](const char* operation, const std::string&) {
        if (!renamed && std::string(operation) == "syncdir")
            renamed = std::rename(path("older/BYNAME.ntx").c_str(), path("BYNAME.ntx").c_str()) == 0;
        return true;
    });
    ErrorLog log;
    setErrorHandler(log.handler());
    const bool built = area().createIndex("BYNAME", "BYNAME", "LIEFNAME");
    setErrorHandler({});
    setFaultInjector({});
    ASSERT_TRUE(renamed) << "the copy was never renamed over the index";
    EXPECT_FALSE(built);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, gen::kCorruption);
    EXPECT_EQ(log.errors[0].osCode, ESTALE);
    ASSERT_TRUE(close());
    EXPECT_EQ(recordedFiles(path("LIEF.dbf")), "LIEF.dbf") << "the copy recorded as fitting the table";
    // Built again, it holds the suppliers the copy lacks.
    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    EXPECT_TRUE(area().seek(Value(std::string("NEUB"))));
    EXPECT_EQ(area().checkOrders(), "");
}

}  // namespace
}  // namespace host::db::test
