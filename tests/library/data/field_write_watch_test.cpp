// The box a refused field write shows names the field and why the field took no value, in the
// user's words: a number too wide, a value of another type and a character the table's code page
// lacks are three different things to put right.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "library/data/field_write_watch.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "tests/library/data/data_test_support.h"

namespace data_test {
namespace {

using FieldWriteWatchTest = DataTest;

TEST_F(FieldWriteWatchTest, TheBoxSaysWhyTheFieldTookNoValue) {
    makeSuppliers({"Alpha"});
    host::db::closeAll();
    {
        // Marked for code page 437, which has no "Ø".
        std::fstream file(dir_ + "/LIEF.dbf", std::ios::binary | std::ios::in | std::ios::out);
        ASSERT_TRUE(file.seekp(29));
        ASSERT_TRUE(file.put('\x01'));
    }
    host::db::select(1);
    ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false)));
    host::db::WorkArea& area = host::db::area();
    area.goTo(1);
    ASSERT_TRUE(area.lockRecord(1));
    struct Case {
        const char* field;
        host::Value value;
        std::string reason;
    } cases[] = {
        {"PREIS", host::Value(1e12), "die Zahl hat zu viele Stellen"},
        {"PREIS", host::Value(std::string("zwölf"_cp)), "der Wert hat nicht den Typ des Feldes"},
        {"LIEFNAME", host::Value(std::string("Ørsted"_cp)),
         "der Wert enthält ein Zeichen, das die Tabelle nicht speichern kann"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        boxes.clear();
        {
            FieldWriteWatch watch;
            EXPECT_FALSE(area.fieldPut(c.field, c.value));
            ASSERT_TRUE(watch.refusal().has_value());
            FieldWriteWatch::tell(*watch.refusal());
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Das Feld " + std::string(c.field)), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << boxes[0].text;
    }
    EXPECT_EQ(name(), "Alpha" + std::string(name().size() - 5, ' '));
}

}  // namespace
}  // namespace data_test
