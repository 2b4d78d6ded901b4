/*
 * Checks the hot key derived from a caption, the dialog switches and the null object. The switches
 * keep their values from one call to the next, so the tests set a known value first or put one
 * back at the end.
 */
#include "library/dialogs/app_switches.h"

#include <gtest/gtest.h>

#include "library/base/Null.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"

namespace {

// A key is 0x50000 plus the upper-case character after the marker: 327745 is 0x50041, Alt+A, so D
// is three more.
TEST(GETALTHOTKEY, CaptionRule) {
    struct Case {
        host::Value caption;
        host::Value key;
    } cases[] = {
        {"&Datei", 327745 + 3},
        {"~ende", 327745 + 4},
        {"Zum ~Anfang", 327745},
        {"a~b&c", 327745 + 2},
        {"Ende&", 0x50000},
        {"ohne Marke", host::Value()},
        {"", host::Value()},
        {12, 0},
        {"&1", 327729},
        {"&ärger"_cp, 0x5008E},  // ä is upper-cased to Ä (0x8E) in code page 850
        // Characters that are no letter or digit have the codes of named keys: no hot key.
        {"&-Liste", 0},
        {"&(Auswahl)", 0},  // Alt+Insert and Alt+Down
        {"&{x", 0},
        {"& Leer", 0},
        {"&&Doppelt", 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(GETALTHOTKEY(c.caption) == c.key) << c.caption.text();
}

TEST(SETFRAMECOLOR, ReplacesLeadingEntriesAndAnswersACopy) {
    host::Value before = SETFRAMECOLOR();
    ASSERT_EQ(before.array()->size(), 3u);
    EXPECT_EQ((*SETFRAMECOLOR(host::Value::array({1})).array())[0].number(), 1);
    host::Value five = SETFRAMECOLOR(host::Value::array({2, 3, 4, 9, 9}));
    EXPECT_EQ(five.array()->size(), 3u);
    EXPECT_EQ((*five.array())[2].number(), 4);
    (*five.array())[0] = 77;
    // The 12 is no array and changes nothing; reading 2 shows that the 77 went only into the
    // caller's copy.
    EXPECT_EQ((*SETFRAMECOLOR(12).array())[0].number(), 2);
    SETFRAMECOLOR(before);
}

TEST(SETINSERTMODE, FirstQuerySwitchesOnAndTheNotificationRunsOnEverySet) {
    __RESETINSERTMODE();  // whatever an earlier test queried
    host::settings::setInsertMode(false);
    EXPECT_TRUE(SETINSERTMODE());
    EXPECT_TRUE(host::settings::insertMode());
    int calls = 0;
    // Setting answers the previous mode, hence true here. The callable already runs on the call
    // that installs it and stays for the next, which makes two.
    EXPECT_TRUE(SETINSERTMODE(false, host::Block([&](const host::Args&) {
                                  ++calls;
                                  return host::Value();
                              })));
    EXPECT_FALSE(SETINSERTMODE(false));
    EXPECT_EQ(calls, 2);
    // Later queries only read.
    EXPECT_FALSE(SETINSERTMODE());
    // The installed callable refers to the local counter, so it is replaced before that goes out
    // of scope.
    SETINSERTMODE(false, host::Block([](const host::Args&) { return host::Value(); }));
}

TEST(Switches, FocusFramesAnswerTheValueAfterTheCall) {
    EXPECT_TRUE(ENABLEFOCUSFRAME());
    EXPECT_FALSE(ENABLEFOCUSFRAME(false));
    ENABLEFOCUSFRAME(true);
    EXPECT_FALSE(ENABLEBUTTONFOCUSFRAME());
    EXPECT_TRUE(ENABLEBUTTONFOCUSFRAME(true));
    ENABLEBUTTONFOCUSFRAME(false);
}

TEST(NULLOBJECT, NewObjectEveryCall) {
    auto a = NULLOBJECT();
    // Holding the first object keeps its address from being reused by the second.
    EXPECT_NE(a, NULLOBJECT());
    EXPECT_TRUE(host::isDerivedFrom(*a, "NULL"));
}

}  // namespace
