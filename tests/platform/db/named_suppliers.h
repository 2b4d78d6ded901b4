#pragma once
// Suppliers with a name, a postcode and a price each, and an index of names and one of postcodes:
// the table of the tests of crashes that keep some of an index's bytes and lose others.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/platform/db/db_test_support.h"

namespace host::db::test {

constexpr int kNamedSuppliers = 40;

inline std::string nameOf(int i) {
    return "N" + std::to_string(100 + i);
}

inline std::string postcodeOf(int i) {
    return "P" + std::to_string(200 + i);
}

// The whole file read with plain calls: a file hook may call it, and must not call the engine.
inline std::string plainRead(const std::string& file) {
    std::string bytes;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    ::close(fd);
    return bytes;
}

// SUPPLIER.dbf with kNamedSuppliers records, BYNAME.ntx on LIEFNAME and BYPLZ.ntx on PLZ, closed.
class NamedSuppliersTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(createTable(path("SUPPLIER.dbf"), supplierFields()));
        ASSERT_TRUE(open(path("SUPPLIER.dbf"), OpenOptions().setShared(false)));
        for (int i = 1; i <= kNamedSuppliers; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", nameOf(i)));
            ASSERT_TRUE(area().fieldPut("PLZ", postcodeOf(i)));
            ASSERT_TRUE(area().fieldPut("PREIS", Value(Number{10.0 * i, 2})));
        }
        ASSERT_TRUE(area().createIndex(path("BYNAME.ntx"), "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex(path("BYPLZ.ntx"), "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
    }

    // Opens the table shared, with both indexes or with BYNAME alone.
    bool openTable(bool withPostcodes = true) {
        return open(path("SUPPLIER.dbf")) && area().addIndex(path("BYNAME.ntx")) &&
               (!withPostcodes || area().addIndex(path("BYPLZ.ntx")));
    }
};

}  // namespace host::db::test
