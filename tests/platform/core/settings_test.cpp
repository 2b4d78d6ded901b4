/*
 * Checks the process-wide settings through both ways of reaching them: a getter and setter per
 * setting, and settings::set, which picks one by number and carries it as a Value. Both work on
 * the same state, so what set writes shows in the getters. Writing answers the value from before,
 * which lets a caller put it back later.
 */
#include "platform/core/settings.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Resets before each test as well as after it, so the expected old values do not depend on what
// ran earlier in the process.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { settings::reset(); }
    void TearDown() override { settings::reset(); }
};

// SetUp has just run, so these are the values reset() restores. Other tests lean on them, such as
// the two decimals of a division and the German notation in the number tests.
TEST_F(Settings, DefaultsAtStartUp) {
    EXPECT_EQ(settings::dateFormat(), "mm/dd/yy");
    EXPECT_FALSE(settings::century());
    EXPECT_EQ(settings::epoch(), 1900);
    EXPECT_EQ(settings::decimals(), 2);
    EXPECT_FALSE(settings::exact());
    EXPECT_FALSE(settings::deleted());
    EXPECT_EQ(settings::defaultPath(), "");
    EXPECT_FALSE(settings::insertMode());
    EXPECT_EQ(settings::collation(), Collation::German);
    EXPECT_EQ(settings::notation(), Notation::German);
    EXPECT_TRUE(settings::cancelKey());
}

TEST_F(Settings, SettersAnswerTheOldValue) {
    EXPECT_EQ(settings::setDateFormat("dd.mm.yyyy"), "mm/dd/yy");
    EXPECT_EQ(settings::setDateFormat("dd.mm.yy"), "dd.mm.yyyy");
    EXPECT_EQ(settings::setEpoch(1960), 1900);
    EXPECT_EQ(settings::epoch(), 1960);
    EXPECT_EQ(settings::setCollation(Collation::Bytes), Collation::German);
    EXPECT_EQ(settings::collation(), Collation::Bytes);
    EXPECT_FALSE(settings::setInsertMode(true));
    EXPECT_TRUE(settings::insertMode());
}

TEST_F(Settings, SetByNumber) {
    // Date format, epoch, default path, deleted filter, century: the numbers the start-up uses.
    EXPECT_EQ(settings::set(4, Value("dd.mm.yy")), Value("mm/dd/yy"));
    EXPECT_EQ(settings::dateFormat(), "dd.mm.yy");
    EXPECT_EQ(settings::set(5, Value(1960)).number(), 1900);
    EXPECT_EQ(settings::epoch(), 1960);
    EXPECT_EQ(settings::set(7, Value("/data/")), Value(""));
    EXPECT_EQ(settings::defaultPath(), "/data/");
    // This switch takes the words on and off in either case, but answers its old state as a
    // logical.
    EXPECT_EQ(settings::set(11, Value("ON")), Value(false));
    EXPECT_TRUE(settings::deleted());
    EXPECT_EQ(settings::set(11, Value("off")), Value(true));
    EXPECT_EQ(settings::set(40, Value(true)), Value(false));
    EXPECT_TRUE(settings::century());
    EXPECT_EQ(settings::set(40), Value(true));  // a read changes nothing
    EXPECT_TRUE(settings::century());
}

// A refused value still answers the current setting, and nothing is converted: the text "1960"
// does not become an epoch. "maybe" has a type the switch accepts, but is neither on nor off.
TEST_F(Settings, WrongTypeLeavesTheSettingUnchanged) {
    EXPECT_EQ(settings::set(4, Value(12)), Value("mm/dd/yy"));
    EXPECT_EQ(settings::dateFormat(), "mm/dd/yy");
    EXPECT_EQ(settings::set(5, Value("1960")).number(), 1900);
    EXPECT_EQ(settings::epoch(), 1900);
    EXPECT_EQ(settings::set(11, Value("maybe")), Value(false));
    EXPECT_FALSE(settings::deleted());
}

// These numbers are nil until first written and have no fixed type, so a text may replace a
// number.
TEST_F(Settings, StoredOnlyNumbersKeepAnyValue) {
    EXPECT_TRUE(settings::set(41, Value(1)).isNil());
    EXPECT_EQ(settings::set(43, Value(1)), Value());
    EXPECT_EQ(settings::set(41).number(), 1);
    EXPECT_EQ(settings::set(43, Value("x")).number(), 1);
}

}  // namespace
}  // namespace host
