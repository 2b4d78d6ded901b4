// The functions every record window shares, on real tables in a temporary data directory.

#include "program/services/record_window_functions.h"

#include <fstream>
#include <functional>
#include <iterator>

#include "data_dir_fixture.h"
#include "platform/core/settings.h"
#include "platform/sys/program_run.h"
#include "program/services/search_definitions.h"
#include "program/shell/check_index.h"

namespace vorovoz {
namespace {

// Counts the moves a work area reports to its clients.
class MoveCounter : public host::db::NotificationClient {
public:
    void notify(int, int) override { ++moves; }
    int moves = 0;
};

// A record window as far as the shared functions read it: a class name and its search rows.
class FakeWindow : public host::Object, public SearchDefinitions {
public:
    FakeWindow(std::string name, std::vector<std::string> captions) : class_(std::move(name)) {
        rows_ = std::make_shared<host::Array>();
        for (size_t i = 0; i < captions.size(); ++i)
            rows_->push_back(host::Value::array(
                {captions[i], int(i + 1), host::Value(), host::Value::array({}), captions[i] + " suchen"}));
    }
    const host::Class& classObject() const override { return class_; }
    host::ArrayRef aSuchen() const override { return rows_; }

private:
    host::Class class_;
    host::ArrayRef rows_;
};

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written in place, as a program that opens the file and writes it does: the same file, not a new one.
void writeAll(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

class RecordWindowFunctionsTest : public DataDirTest {
protected:
    std::shared_ptr<MoveCounter> moves = std::make_shared<MoveCounter>();

    RecordWindowFunctionsTest() { CHECKINDEX(); }

    // Another program (Perl's XBase) appends the user FREMD to USER.DBF, without its index entry.
    void appendFremdAsPerl() {
        host::ProgramResult appended = host::runProgram(
            {"perl", "-MXBase", "-e",
             "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
             "$t->set_record($t->last_record + 1, 'FREMD', '', '', '', '') or die $t->errstr; $t->close;",
             path("USER.DBF")});
        ASSERT_EQ(appended.exitCode, 0) << appended.errors;
    }

    // A user's name as the index of USER.DBF keys it (20 characters).
    static host::Value key(const char* name) {
        return host::Value(std::string(name) + std::string(20 - strlen(name), ' '));
    }

    // Opens the table with its indexes, as a record window does, and appends the records, each a
    // list of {field, value}; the area stays on the first record in order 1.
    host::db::WorkArea& openWith(
        const std::string& table, const std::string& stem, int indexes,
        const std::vector<std::vector<std::pair<std::string, host::Value>>>& records) {
        EXPECT_TRUE(host::db::open(table));
        host::db::WorkArea& a = host::db::area();
        for (int i = 1; i <= indexes; ++i)
            EXPECT_TRUE(a.addIndex(stem + std::to_string(i)));
        for (const auto& record : records) {
            EXPECT_TRUE(a.appendBlank());
            for (const auto& [field, value] : record)
                a.fieldPut(field, value);
        }
        a.unlockAll();
        a.setOrder(1);
        a.goTop();
        a.registerClient(moves);
        return a;
    }
};

TEST_F(RecordWindowFunctionsTest, SortOrderStepsAroundAndKeepsTheRecord) {
    host::db::WorkArea& a =
        openWith("VOROVOZ", "VOROVOZ", 5,
                 {{{"ANFRNR", "000001"}, {"MATNR", "Z"}}, {{"ANFRNR", "000002"}, {"MATNR", "A"}}});
    auto request = host::make<FakeWindow>(
        "VOROVOZ", std::vector<std::string>{"Vorovoz Nr.", "Material Nr.", "Datum [JJJJMMTT]", "Bearbeiter",
                                            "Lieferantengruppe"});
    auto user = host::make<FakeWindow>("USER", std::vector<std::string>{"Name"});
    ASSERT_TRUE(a.goTo(1));
    struct Step {
        std::shared_ptr<FakeWindow> window;
        host::Value direction;
        int order;  // afterwards
    };
    const Step steps[] = {
        {request, "+", 2}, {request, "1", 1}, {request, "-", 5}, {request, "+", 1}, {request, "+", 2},
        {request, {}, 2},  {request, "x", 2}, {request, "-", 1}, {request, "-", 5}, {request, "+", 1},
    };
    for (const Step& s : steps) {
        SORTIERUNG(s.window, s.direction);
        EXPECT_EQ(a.order(), s.order);
        // Record 1 sorts last by material number, first by request number: it stays current.
        EXPECT_EQ(a.recno(), 1u);
    }
    a.setOrder(1);
    for (const char* d : {"+", "-", "1"}) {
        SORTIERUNG(user, d);
        EXPECT_EQ(a.order(), 1) << d;
    }
}

TEST_F(RecordWindowFunctionsTest, AKeyIsFreeUnlessARecordHoldsIt) {
    host::db::WorkArea& a =
        openWith("USER", "USER", 1, {{{"NAME", "MEIER"}}, {{"NAME", "ADAM"}}, {{"NAME", "ZANDER"}}});
    struct Case {
        const char* name;
        uint32_t standOn;  // 0: the end position, as for a new record
        const char* key;
        bool free;
    };
    const Case cases[] = {
        {"another record's key", 1, "ADAM", false},
        // A saved key is never edited: the record the area stands on holds its key like any other.
        {"the key of the record the area stands on", 1, "MEIER", false},
        {"the own key in a new record", 0, "MEIER", false},
        {"a key nobody has", 2, "BECKER", true},
        {"a key nobody has, new record", 0, "BECKER", true},
    };
    a.setOrder(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.goTo(c.standOn == 0 ? a.lastRec() + 1 : c.standOn);
        uint32_t before = a.recno();
        moves->moves = 0;
        EXPECT_EQ(ISINDEXUNIQUE(1, key(c.key)), c.free);
        EXPECT_EQ(a.order(), 0);
        EXPECT_EQ(a.recno(), before);
        EXPECT_EQ(moves->moves, 0);
        EXPECT_FALSE(a.notificationsSuspended());
    }
}

// Another program wrote the index in place (its version moved, as tools that change keys move it,
// the engine's change count left): the seek of the key check fails, and the handler hears of it. The
// key is not free: a record saved under it could be the second live record with one key.
TEST_F(RecordWindowFunctionsTest, AKeyIsNotFreeWhenTheIndexCannotBeAsked) {
    host::db::WorkArea& a = openWith("USER", "USER", 1, {{{"NAME", "MEIER"}}, {{"NAME", "ADAM"}}});
    a.goTo(0);
    std::string index = path("USER1.NTX");
    std::string bytes = readAll(index);
    ASSERT_GE(bytes.size(), 4u);
    bytes[2] = char(bytes[2] + 1);
    writeAll(index, bytes);
    errors.clear();
    EXPECT_FALSE(ISINDEXUNIQUE(1, host::Value("BECKER" + std::string(14, ' '))));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().genCode, host::gen::kRead);
    EXPECT_TRUE(a.eof());
}

// An index that could not be added to the area (its order is not there) tells nothing of the keys:
// none is free.
TEST_F(RecordWindowFunctionsTest, NoKeyIsFreeInAnOrderTheAreaHasNot) {
    host::db::WorkArea& a = openWith("USER", "USER", 0, {{{"NAME", "MEIER"}}});
    a.goTo(1);
    EXPECT_FALSE(ISINDEXUNIQUE(1, host::Value("BECKER" + std::string(14, ' '))));
    EXPECT_EQ(a.order(), 0);
    EXPECT_EQ(a.recno(), 1u);
}

// Another program (Perl's XBase) appends a user without the index entry while the table is open
// here: the table's change time shows its write, and the key check looks for the key in the table
// as well. A
// record this station deleted holds no key.
TEST_F(RecordWindowFunctionsTest, AKeyAnotherProgramAppendedWithoutItsIndexIsTaken) {
    host::db::WorkArea& a = openWith("USER", "USER", 1, {{{"NAME", "MEIER"}}, {{"NAME", "WEG"}}});
    a.setOrder(0);
    a.goTo(2);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.deleteMark());
    a.unlockAll();
    ASSERT_NO_FATAL_FAILURE(appendFremdAsPerl());
    const std::pair<const char*, bool> cases[] = {
        {"FREMD", false}, {"MEIER", false}, {"WEG", true}, {"BECKER", true}};
    a.goTo(1);
    for (const auto& [name, free] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ISINDEXUNIQUE(1, key(name)), free);
        EXPECT_EQ(a.order(), 0);
        EXPECT_EQ(a.recno(), 1u);
    }
}

// The same append, and then a save of this station's (a user renamed and saved): the index still
// lacks the appended key, and the check still looks for it in the table, after the save as before.
TEST_F(RecordWindowFunctionsTest, AKeyAnotherProgramAppendedIsTakenAlsoAfterThisStationSavedSince) {
    host::db::WorkArea& a = openWith("USER", "USER", 1, {{{"NAME", "MEIER"}}, {{"NAME", "ADAM"}}});
    ASSERT_NO_FATAL_FAILURE(appendFremdAsPerl());
    a.setOrder(0);
    a.goTo(2);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("NAME", key("ADAMS")));
    ASSERT_TRUE(a.commit());
    a.unlockAll();
    a.goTo(1);
    EXPECT_FALSE(ISINDEXUNIQUE(1, key("FREMD")));
    EXPECT_EQ(a.recno(), 1u);
}

TEST_F(RecordWindowFunctionsTest, TwoRecordsWithOneKeyTakeItFromEachOther) {
    host::db::WorkArea& a = openWith("USER", "USER", 1, {{{"NAME", "MEIER"}}, {{"NAME", "MEIER"}}});
    for (uint32_t r : {1u, 2u}) {
        a.goTo(r);
        EXPECT_FALSE(ISINDEXUNIQUE(1, host::Value("MEIER" + std::string(15, ' ')))) << r;
        EXPECT_EQ(a.recno(), r);
    }
}

// A new record is entered at the end position; meanwhile another station appends the record that
// takes the number the end position had. Each function leaves the area at the end position, so that
// the new record's save appends instead of overwriting the other station's record.
TEST_F(RecordWindowFunctionsTest, TheEndPositionStaysTheEndPositionWhileAnotherStationAppends) {
    host::db::WorkArea& a = openWith("USER", "USER", 1, {{{"NAME", "MEIER"}}, {{"NAME", "ADAM"}}});
    auto window = host::make<FakeWindow>("USER", std::vector<std::string>{"Name"});
    const std::pair<const char*, std::function<void()>> functions[] = {
        {"ISINDEXUNIQUE", [] { ISINDEXUNIQUE(1, host::Value("ZANDER" + std::string(14, ' '))); }},
        {"SORTIERUNG with a direction", [&] { SORTIERUNG(window, "+"); }},
        {"SORTIERUNG without one", [&] { SORTIERUNG(window); }},
        {"ISDBFEMPTY", [] { ISDBFEMPTY(); }},
    };
    int own = host::db::selected();
    for (const auto& [name, function] : functions) {
        SCOPED_TRACE(name);
        a.goTo(0);
        ASSERT_TRUE(a.eof());
        // The other station, through a work area of its own on the same files.
        host::db::selectFree();
        ASSERT_TRUE(host::db::open("USER"));
        host::db::WorkArea& other = host::db::area();
        ASSERT_TRUE(other.addIndex("USER1"));
        ASSERT_TRUE(other.appendBlank());
        other.fieldPut("NAME", host::Value(std::string("OTHER") + name));
        ASSERT_TRUE(other.commit());
        other.unlockAll();
        host::db::close();
        host::db::select(own);
        function();
        EXPECT_TRUE(a.eof()) << "the area stands on record " << a.recno();
    }
}

TEST_F(RecordWindowFunctionsTest, ATableIsEmptyWhenEveryRecordIsDeleted) {
    host::db::WorkArea& a = openWith("LIEF", "LIEF", 4, {{{"LIEFNAME", "A"}}, {{"LIEFNAME", "B"}}});
    EXPECT_FALSE(ISDBFEMPTY());
    for (uint32_t r : {1u, 2u}) {
        a.goTo(r);
        ASSERT_TRUE(a.lockRecord());
        a.deleteMark();
        a.unlockAll();
    }
    a.goTo(2);
    moves->moves = 0;
    EXPECT_TRUE(ISDBFEMPTY());
    EXPECT_EQ(a.recno(), 2u);
    EXPECT_EQ(moves->moves, 0);
    host::db::close();
    openWith("LIEFGRP1", "LGRP1", 2, {});
    EXPECT_TRUE(ISDBFEMPTY());
}

}  // namespace
}  // namespace vorovoz
