// A new record saved through the record dialog by a process that is killed (SIGKILL) at each file
// operation of the save in turn: afterwards the record is either absent or there whole, with its
// fields and its keys in every index, as this engine and as Perl's XBase read the files.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "library/controls/vkSLE.h"
#include "library/data/vkDataDialog.h"
#include "platform/core/settings.h"
#include "platform/db/db_path.h"
#include "platform/threads/settle.h"
#include "tests/library/data/data_test_support.h"
#include "tests/library/data/killed_saver.h"

namespace {

const char* const kIndexes[][2] = {{"BYNAME", "LIEFNAME"}, {"BYPLZ", "PLZ + LIEFNAME"}};

std::string trimmed(const std::string& s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class NewRecordCrashTest : public data_test::DataTest {
protected:
    // Three suppliers, indexed by name and by postcode, closed again.
    void makeTable() {
        host::db::closeAll();
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove(entry.path());
        makeSuppliers({"Alpha", "Beta", "Gamma"});
        for (auto& index : kIndexes)
            ASSERT_TRUE(host::db::area().createIndex(index[0], index[0], index[1]));
        host::db::closeAll();
    }

    // Runs this test program again as the saving process; answers its wait status.
    int runSaver(int killAt) { return killed_saver::run("NewRecordCrashTest.Saver", dir_, killAt); }

    // The live records ("name/plz" in record order), then each index's records in key order, one
    // line each.
    std::string engineView() {
        host::db::select(1);
        EXPECT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false)));
        host::db::WorkArea& area = host::db::area();
        for (auto& index : kIndexes)
            EXPECT_TRUE(area.addIndex(index[0]));
        EXPECT_EQ(area.checkOrders(), "");
        std::string out;
        for (int order = 0; order <= 2; ++order) {
            area.setOrder(order);
            for (area.goTop(); !area.eof(); area.skip())
                out += trimmed(area.fieldGet("LIEFNAME").text()) + "/" +
                       trimmed(area.fieldGet("PLZ").text()) + " ";
            out += "\n";
        }
        host::db::closeAll();
        return out;
    }

    // The same as Perl's XBase reads the files.
    std::string xbaseView() {
        static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
my ($table, @indexes) = @ARGV;
my $t = XBase->new($table) or die XBase->errstr;
my %record;
my $line = '';
for my $i (0 .. $t->last_record) {
    my ($deleted, $name, $plz) = $t->get_record($i, 'LIEFNAME', 'PLZ');
    next if $deleted;
    $name =~ s/ +$//; $plz =~ s/ +$//;
    $record{$i + 1} = "$name/$plz";
    $line .= "$name/$plz ";
}
print "$line\n";
for my $file (@indexes) {
    my $index = XBase::Index->new($file, type => 'C') or die XBase::Index->errstr;
    $index->prepare_select or die $index->errstr;
    $line = '';
    while (my ($key, $recno) = $index->fetch) { $line .= ($record{$recno} // '?') . ' '; }
    print "$line\n";
}
)PERL";
        std::vector<std::string> args{"perl", "-e", kScript, host::db::resolveDbPath("LIEF", ".dbf")};
        for (auto& index : kIndexes)
            args.push_back(host::db::resolveDbPath(index[0], ".ntx"));
        return host::db::test::runProgram(args);
    }
};

// The saving process: the record dialog on the table, a new record with a name and a postcode,
// saved with the process dying at the chosen file operation.
TEST_F(NewRecordCrashTest, Saver) {
    int killAt = killed_saver::enter(dir_);
    if (killAt < 0)
        GTEST_SKIP() << "run by the crash test";
    host::db::select(1);
    ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setNewArea(false)));
    for (auto& index : kIndexes)
        ASSERT_TRUE(host::db::area().addIndex(index[0]));
    auto dialog = host::make<vkDataDialog>();
    ASSERT_EQ(dialog->ConnectDB(host::Value("LIEF")), 1);
    dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                   host::Value::array({400, 300}));
    host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    auto name = vkSLE::New(area, {}, host::Value::array({80, 200}), host::Value::array({120, 20}));
    name->dataLink(host::db::fieldBlock("LIEFNAME", 1));
    name->Create();
    auto plz = vkSLE::New(area, {}, host::Value::array({80, 170}), host::Value::array({120, 20}));
    plz->dataLink(host::db::fieldBlock("PLZ", 1));
    plz->Create();
    dialog->Show();
    host::test::settle();
    ASSERT_TRUE(dialog->appendData());
    name->SetData(host::Value("Delta"));
    plz->SetData(host::Value("12345"));
    ASSERT_EQ(dialog->GetChangeState(), 4);

    ASSERT_TRUE(killed_saver::save(killAt, [&] { return dialog->writeData(); }));
    dialog->Destroy();
    host::test::settle();
}

TEST_F(NewRecordCrashTest, AKilledSaveLeavesTheNewRecordAbsentOrWholeWithAllItsKeys) {
    const std::string before = "Alpha/ Beta/ Gamma/ \n";
    const std::string absent = before + before + before;
    const std::string whole =
        "Alpha/ Beta/ Gamma/ Delta/12345 \n"
        "Alpha/ Beta/ Delta/12345 Gamma/ \n"
        "Alpha/ Beta/ Gamma/ Delta/12345 \n";

    makeTable();
    ASSERT_EQ(runSaver(0), 0);
    int operations = killed_saver::operations(dir_);
    ASSERT_GT(operations, 0);
    EXPECT_EQ(engineView(), whole);
    EXPECT_EQ(xbaseView(), whole);

    std::set<std::string> outcomes;
    for (int killAt = 1; killAt <= operations; ++killAt) {
        SCOPED_TRACE("killed at file operation " + std::to_string(killAt) + " of " +
                     std::to_string(operations));
        makeTable();
        int status = runSaver(killAt);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        std::string engine = engineView();
        EXPECT_TRUE(engine == absent || engine == whole) << engine;
        EXPECT_EQ(xbaseView(), engine);
        outcomes.insert(engine);
    }
    // The kill points reach both sides of the moment the record becomes durable.
    EXPECT_EQ(outcomes.size(), 2u);
}

}  // namespace
