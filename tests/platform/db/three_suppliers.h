#pragma once
// A closed supplier table of three records with an index on the name and one on the postcode, made
// anew in an emptied folder for each case of a test that writes it from other processes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/platform/db/db_test_support.h"

namespace host::db::test {

class ThreeSuppliersTest : public DbTest {
protected:
    // SUPPLIER with Anna, Berta and Carl as records 1 to 3 (PLZ 30000, 20000, 10000), BYNAME.ntx on
    // LIEFNAME and BYPLZ.ntx on PLZ, closed; whatever an earlier case left in the folder is gone.
    void makeTable() {
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove(entry.path());
        ASSERT_TRUE(createTable(table_, supplierFields()));
        ASSERT_TRUE(open(table_, OpenOptions().setShared(false)));
        for (const auto& [name, plz] : {std::pair{"Anna", "30000"}, {"Berta", "20000"}, {"Carl", "10000"}}) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", std::string(name)));
            ASSERT_TRUE(area().fieldPut("PLZ", std::string(plz)));
        }
        ASSERT_TRUE(area().createIndex(byName_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex(byPlz_, "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
    }

    const std::string table_ = path("SUPPLIER.dbf");
    const std::string byName_ = path("BYNAME.ntx");
    const std::string byPlz_ = path("BYPLZ.ntx");
};

}  // namespace host::db::test
