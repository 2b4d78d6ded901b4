/*
 * Exercises a navigator bound to a single work area: opening or connecting it, moving, skipping
 * past either end, going to the new-record position, closing, and detecting that a record changed
 * since it was read. The fixture opens a three-record table through the navigator and registers a
 * probe that collects the area's notifications. Moves run in the navigator's own area whatever the
 * caller has selected, and a hook may refuse them. Changes by another user are played through a
 * second area on the same table.
 */
#include "library/data/vkNavigateDB.h"

#include <gtest/gtest.h>

#include "library/base/messages.h"
#include "platform/core/settings.h"
#include "tests/library/data/data_test_support.h"

namespace {

using data_test::DataTest;
using data_test::NotifyProbe;
using host::Value;

// A navigator as a record form carries it, with its protected read buffer reachable.
class Navigator : public host::Object, public vkNavigateDB {
public:
    using vkNavigateDB::CheckReadBuffer;
    using vkNavigateDB::SetReadBuffer;
    // Hands out the navigator's own array, not a copy, so a test can empty or refill it and the
    // next check works on the result.
    host::ArrayRef buffer() const { return aReadBuffer; }
    int previous() const { return nPreviousRec; }
};

std::string msg(int n) {
    return GETRESMSG(n).text();
}

class NavigatorTest : public DataTest {
protected:
    // Area 1 is closed first so that the navigator opens the table itself, with auto-close
    // switched on by the second argument. The probe is registered after the opening, so it sees
    // only what the tests do.
    void SetUp() override {
        DataTest::SetUp();
        makeSuppliers({"Adler", "Bauer", "Conrad"});
        host::db::close(1);
        nav_ = host::make<Navigator>();
        ASSERT_TRUE(nav_->Use("LIEF", true));
        probe_ = std::make_shared<NotifyProbe>();
        host::db::area(nav_->DbSelect()).registerClient(probe_);
    }
    host::db::WorkArea& area() { return host::db::area(nav_->DbSelect()); }

    std::shared_ptr<Navigator> nav_;
    std::shared_ptr<NotifyProbe> probe_;
};

// A bound navigator refuses a second opening without a message, and connecting without an argument
// just answers the area it has. The single box therefore belongs to the missing table.
TEST_F(NavigatorTest, UseOpensAndBindsOnce) {
    EXPECT_EQ(nav_->DbAlias(), "LIEF");
    EXPECT_EQ(host::db::selected(), nav_->DbSelect());
    EXPECT_EQ(nav_->Recno(), 1);
    EXPECT_FALSE(nav_->Use("LIEF"));
    EXPECT_EQ(nav_->ConnectDB(), nav_->DbSelect());
    EXPECT_FALSE(host::make<Navigator>()->Use("FEHLT"));
    EXPECT_EQ(boxes.size(), 1u);  // DBOPEN told the user
}

TEST_F(NavigatorTest, MovesRestoreTheCallersSelectionAndNotify) {
    // Area 9 is not the navigator's, so the final check shows that the moves went to its own area
    // and put the selection back. Each of the four moves sends one notification, with a code for
    // skips that differs from the one for absolute moves.
    host::db::select(9);
    nav_->GoBottom();
    EXPECT_EQ(nav_->Recno(), 3);
    EXPECT_TRUE(nav_->Skip(-1));
    EXPECT_EQ(nav_->Recno(), 2);
    nav_->Goto(1);
    nav_->GoTop();
    EXPECT_EQ(host::db::selected(), 9);
    EXPECT_EQ(probe_->codes, (std::vector<int>{host::db::kNotifyMove, host::db::kNotifySkip,
                                               host::db::kNotifyMove, host::db::kNotifyMove}));
    EXPECT_TRUE(statuses.empty());
}

// One expected outcome of skipping forward from the last record: what the skip answers, whether
// the end position is kept, and the number of the message shown in the status line.
struct EndCase {
    const char* label;
    bool enableAppend;
    bool answer;
    bool eof;
    int text;
};

// The order of the cases matters: the second leaves appending on and the table at its end
// position, which is the state the checks after the loop start from.
TEST_F(NavigatorTest, SkipPastTheLastRecord) {
    const EndCase cases[] = {
        {"appending off: back to the last record", false, false, false, 16},
        {"appending on: stays on the new-record position", true, true, true, 17},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.label);
        statuses.clear();
        nav_->EnableAppend(c.enableAppend);
        nav_->GoBottom();
        EXPECT_EQ(nav_->Skip(), c.answer);
        EXPECT_EQ(nav_->IsEof(), c.eof);
        if (!c.eof) {
            EXPECT_EQ(nav_->Recno(), 3);
        }
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0], msg(c.text));
    }
    // At the new-record position a forward skip is refused, silently.
    statuses.clear();
    EXPECT_FALSE(nav_->Skip(1));
    EXPECT_TRUE(nav_->IsEof());
    EXPECT_TRUE(statuses.empty());
}

// A skip that meets an index another tool wrote over in place stays where it was: no move went
// through, and a caller walking on learns so.
TEST_F(NavigatorTest, ASkipThatFailsIsNoMove) {
    ASSERT_TRUE(area().createIndex(path("LIEFNAME"), "LIEFNAME", "LIEFNAME"));
    // Puts the navigator on Adler, record 1, while the index is still readable. After the rewrite
    // the skip raises an error, answers false and must leave that position alone.
    nav_->GoTop();
    data_test::rewriteIndexInPlace(path("LIEFNAME.ntx"));
    data_test::ErrorsNoted noted;
    EXPECT_FALSE(nav_->Skip());
    EXPECT_FALSE(noted.errors.empty());
    EXPECT_EQ(nav_->Recno(), 1);
}

TEST_F(NavigatorTest, SkipBeforeTheFirstRecordStaysThere) {
    EXPECT_FALSE(nav_->Skip(-1));
    EXPECT_EQ(nav_->Recno(), 1);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], msg(18));
}

// With deleted records hidden, record 3 vanishes while the navigator stands on it. The skip runs
// past the end and, appending being off, tries to return to the last record, which can no longer
// be shown. The end position is then the result.
TEST_F(NavigatorTest, ReturnToADeletedRecordEndsOnTheEndPosition) {
    host::settings::setDeleted(true);
    nav_->GoBottom();
    int other = secondArea();
    host::db::area(other).goTo(3);
    ASSERT_TRUE(host::db::area(other).lockRecord(3));
    ASSERT_TRUE(host::db::area(other).deleteMark());
    host::db::area(other).unlockAll();
    EXPECT_FALSE(nav_->Skip());
    EXPECT_TRUE(nav_->IsEof());
}

TEST_F(NavigatorTest, SkipZeroRereadsAnotherAreasWrite) {
    nav_->Goto(2);
    int other = secondArea();
    host::db::area(other).goTo(2);
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    host::db::area(other).fieldPut("PLZ", "10115");
    host::db::area(other).commit();
    host::db::area(other).unlockAll();
    // Drops the code left by the earlier move, so that the one remaining entry is known to come
    // from the zero skip. Clients are told although the record number stays 2, because the field
    // values may have changed.
    probe_->codes.clear();
    EXPECT_TRUE(nav_->Skip(0));
    EXPECT_EQ(area().fieldGet("PLZ").text(), "10115");
    EXPECT_EQ(probe_->codes, std::vector<int>{host::db::kNotifySkip});
}

// The hook receives the navigator, a move code and a value: 1 for top, 2 for bottom, 3 with the
// record number, 4 with the skip count. A nil answer lets the normal move run, and false stops it.
// The answer is captured by reference, so assigning it later changes what the installed hook says.
TEST_F(NavigatorTest, SkipHookTakesOverEveryMove) {
    std::vector<std::pair<int, double>> calls;
    Value answer;
    nav_->SkipBlock(host::Block([&](const host::Args& args) {
        EXPECT_EQ(host::arg(args, 0).object(), nav_);
        calls.push_back({int(host::arg(args, 1).number()), host::arg(args, 2).number()});
        return answer;
    }));
    nav_->GoTop();
    nav_->GoBottom();
    nav_->Goto(2);
    EXPECT_TRUE(nav_->Skip(-1));  // the hook let the default moves run
    EXPECT_EQ(nav_->Recno(), 1);
    EXPECT_EQ(calls, (std::vector<std::pair<int, double>>{{1, 0}, {2, 0}, {3, 2}, {4, -1}}));

    answer = false;  // refuses: nothing moves
    EXPECT_FALSE(nav_->Skip(1));
    EXPECT_EQ(nav_->Recno(), 1);

    // Nothing given keeps the hook.
    EXPECT_TRUE(nav_->SkipBlock().isBlock());
    EXPECT_TRUE(nav_->SkipBlock(Value()).isBlock());
}

// Appending switches the append permission on only for its own skip past the end, which is why the
// switch reads false afterwards both on success and on refusal. The record left behind, 2, is
// remembered.
TEST_F(NavigatorTest, AppendGoesToTheNewRecordPositionAndRestoresTheSwitch) {
    nav_->Goto(2);
    EXPECT_TRUE(nav_->Append());
    EXPECT_TRUE(nav_->IsEof());
    EXPECT_EQ(nav_->previous(), 2);
    EXPECT_FALSE(nav_->EnableAppend());
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], msg(17));

    // Refused by the hook at the skip: back where it started.
    nav_->Goto(2);
    // Refuses only code 4, so the move that precedes the skip inside the append still goes
    // through. The navigator has then already left record 2 and has to be brought back.
    nav_->SkipBlock(host::Block(
        [](const host::Args& args) { return host::arg(args, 1).number() == 4 ? Value(false) : Value(); }));
    EXPECT_FALSE(nav_->Append());
    EXPECT_EQ(nav_->Recno(), 2);
    EXPECT_FALSE(nav_->EnableAppend());
}

// An empty table already stands on its end position, record 0 + 1 = 1, so no skip is needed and no
// status message appears.
TEST_F(NavigatorTest, AppendOnAnEmptyTableStaysPut) {
    ASSERT_TRUE(host::db::createTable("LEER", supplierFields()));
    auto empty = host::make<Navigator>();
    ASSERT_TRUE(empty->Use("LEER"));
    EXPECT_TRUE(empty->Append());
    EXPECT_EQ(empty->previous(), 1);  // the end position of an empty table
    EXPECT_TRUE(statuses.empty());
}

// Without an area both end tests answer true, so a loop that waits for either one stops at once.
// Record and area numbers read 0, and moving or destroying has no effect.
TEST_F(NavigatorTest, UnboundNavigatorDoesNothing) {
    auto free = host::make<Navigator>();
    EXPECT_FALSE(free->Skip());
    EXPECT_TRUE(free->IsEof());
    EXPECT_TRUE(free->IsBof());
    EXPECT_FALSE(free->Append());
    EXPECT_EQ(free->Recno(), 0);
    free->GoTop();
    free->Destroy();
    EXPECT_EQ(free->ConnectDB(), 0);
}

TEST_F(NavigatorTest, ConnectBindsByNumberOrAliasUntilTheAreaCloses) {
    int other = secondArea();
    host::db::select(9);
    auto connected = host::make<Navigator>();
    EXPECT_EQ(connected->ConnectDB(host::db::alias(other)), other);
    EXPECT_EQ(host::db::selected(), 9);
    // While the bound area is in use the call answers that area instead of the requested one, so a
    // caller detects the refusal by comparing numbers. Once the area is closed, the same call
    // binds anew.
    EXPECT_EQ(connected->ConnectDB(nav_->DbSelect()), other);  // still in use: refused
    host::db::close(other);
    EXPECT_EQ(connected->ConnectDB(nav_->DbSelect()), nav_->DbSelect());
    EXPECT_EQ(connected->DbAlias(), "LIEF");
    EXPECT_FALSE(connected->Use("LIEF"));
}

// The related area goes down with the navigator because its entry was added with the close flag.
// The area number is still answered after destruction, which keeps the checks on it meaningful.
TEST_F(NavigatorTest, DestroyClosesAnAutoCloseTableAndTheRelatedAreas) {
    int other = secondArea();
    nav_->AddDbContainer("REL", other, true);
    nav_->Destroy();
    EXPECT_FALSE(host::db::used(nav_->DbSelect()));
    EXPECT_FALSE(host::db::used(other));
    EXPECT_GT(nav_->DbSelect(), 0);

    // Connected without auto-close: stays open.
    host::db::select(1);
    ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false)));
    auto connected = host::make<Navigator>();
    connected->ConnectDB(1);
    connected->Destroy();
    EXPECT_TRUE(host::db::used(1));
}

// The buffer takes one value per field of the current record, and the check reads the record again
// and compares. Changing Bauer to Berger through the second area makes it fail with one message
// box owned by the navigator.
TEST_F(NavigatorTest, ReadBufferCheckSeesAnotherUsersChange) {
    nav_->Goto(2);
    nav_->SetReadBuffer();
    EXPECT_EQ(nav_->buffer()->size(), size_t(area().fieldCount()));
    probe_->codes.clear();
    EXPECT_TRUE(nav_->CheckReadBuffer());
    EXPECT_TRUE(boxes.empty());

    int other = secondArea();
    host::db::area(other).goTo(2);
    ASSERT_TRUE(host::db::area(other).lockRecord(2));
    host::db::area(other).fieldPut("LIEFNAME", "Berger");
    host::db::area(other).commit();
    host::db::area(other).unlockAll();

    EXPECT_FALSE(nav_->CheckReadBuffer());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, msg(22));
    EXPECT_EQ(boxes[0].title, "Access");
    EXPECT_EQ(boxes[0].style, data_box::kStyleOk);
    EXPECT_EQ(boxes[0].owner.object(), nav_);
    EXPECT_TRUE(probe_->codes.empty());  // the check's own re-read reaches no client
    // The check suspends notifications around its own read and must lift that again, or clients
    // would miss later moves.
    EXPECT_FALSE(area().notificationsSuspended());

    // An empty buffer means nothing was read to compare with, so the check passes even though the
    // record did change.
    nav_->buffer()->clear();
    EXPECT_TRUE(nav_->CheckReadBuffer());
}

TEST_F(NavigatorTest, ReadBufferCallablesReplaceFillingAndCheck) {
    host::ArrayRef seen;
    // Both callables get the navigator and its buffer. The first must fill that very array, since
    // the second is handed the same one later; its answer becomes the result of the check, and a
    // false one brings up no message box.
    nav_->PreReadBlock(host::Block([&](const host::Args& args) {
        seen = host::arg(args, 1).array();
        seen->assign({Value("own")});
        return Value();
    }));
    nav_->PreWriteBlock(host::Block(
        [&](const host::Args& args) { return Value((*host::arg(args, 1).array())[0] == Value("own")); }));
    host::ArrayRef buffer = nav_->buffer();
    nav_->SetReadBuffer();
    EXPECT_EQ(seen, buffer);  // filled in place
    EXPECT_TRUE(nav_->CheckReadBuffer());
    buffer->assign({Value("other")});
    EXPECT_FALSE(nav_->CheckReadBuffer());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
