// A request window whose save meets a file another program replaced or wrote while the request was
// typed: the save is refused with the program's German box, the window opens its table again and
// keeps the request with the number it drew, and the next save stores it under that number without
// drawing another. Perl's XBase reads the table and its indexes back.

#include <filesystem>
#include <sstream>

#include "program/requests/request_window.h"
#include "program/services/tables.h"
#include "program/shell/error_handler.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using namespace requests_test;

class ReplacedRequestFilesTest : public RecordWindowTest {
protected:
    // "number material" of every request in record order ("*" before a deleted one), then for each
    // index file of the requests the numbers of the records its keys lead to, in key order ("?" for
    // a record the table does not have); one line each, the words separated by "|".
    std::vector<std::string> byXBase() {
        static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
my ($dir, @indexes) = @ARGV;
my $t = XBase->new("$dir/VOROVOZ.DBF") or die XBase->errstr;
my (%number, @all);
for my $i (0 .. $t->last_record) {
    my ($deleted, $n, $m) = $t->get_record($i, 'ANFRNR', 'MATNR');
    s/\s+$// for $n, $m;
    $number{$i + 1} = $n;
    push @all, ($deleted ? '*' : '') . "$n $m";
}
print join('|', @all), "\n";
for my $file (@indexes) {
    my $index = XBase::Index->new("$dir/$file", type => 'C') or die XBase::Index->errstr;
    $index->prepare_select or die $index->errstr;
    my @walk;
    while (my ($key, $recno) = $index->fetch) { push @walk, $number{$recno} // '?'; }
    print join('|', @walk), "\n";
}
)PERL";
        std::vector<std::string> argv{"perl", "-e", kScript, dir};
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("VOROVOZ").indexes)
            argv.push_back(index.file);
        std::istringstream out(host::db::test::runProgram(argv));
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);)
            lines.push_back(line);
        return lines;
    }

    // Another program's work on the requests' files, with the station's window open on them.
    static void renameACopyOverTheTable(const std::string& dir) {
        std::filesystem::create_directories(dir + "/tool");
        ASSERT_NO_FATAL_FAILURE(copyAsAnotherProgram(dir + "/VOROVOZ.DBF", dir + "/tool/VOROVOZ.DBF"));
        ASSERT_EQ(std::rename((dir + "/tool/VOROVOZ.DBF").c_str(), (dir + "/VOROVOZ.DBF").c_str()), 0);
    }
    static void cutTheFirstIndex(const std::string& dir) {
        const vorovoz::IndexDefinition& first = vorovoz::programTable("VOROVOZ").indexes.front();
        std::filesystem::resize_file(dir + "/" + first.file, 0);
    }
    static void rewriteTheFirstIndexInPlace(const std::string& dir) {
        rewriteFirstIndexInPlace(dir, "VOROVOZ");
    }
};

// The request is typed and not saved when another program works on the files. The first save is
// refused with the program's box and leaves the request in the window, with number 2 when it drew
// one; the second stores it under that number without drawing again (or draws it now), and every
// index leads to it.
TEST_F(ReplacedRequestFilesTest, ARefusedSaveOpensTheTableAgainAndTheNextStoresTheRequestUnderItsNumber) {
    struct Case {
        const char* what;
        void (*work)(const std::string& dir);
        const char* advice;  // in the program's box
        // The number the refused save leaves in the window, and the counter then.
        const char* numberKept;
        int counterAfterRefusal;
    } cases[] = {
        // Met by the save's write through the window's description of the table, once the
        // numbering drew a number: its own open compared the indexes with the copy, which they fit.
        {"a copy renamed over the table", &ReplacedRequestFilesTest::renameACopyOverTheTable,
         "bitte sichern Sie noch einmal", "000002", 2},
        {"the first index rewritten in place", &ReplacedRequestFilesTest::rewriteTheFirstIndexInPlace,
         "bitte sichern Sie noch einmal", "000002", 2},
        // Met by the numbering's look for the highest number, before any is drawn.
        {"the first index cut to nothing", &ReplacedRequestFilesTest::cutTheFirstIndex,
         "Die Indexdatei wird neu aufgebaut", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::db::closeAll();
        std::filesystem::remove_all(dir + "/tool");
        for (const char* table : {"VOROVOZ", "ANFRNR"}) {
            std::filesystem::remove(dir + "/" + table + ".DBF");
            for (const vorovoz::IndexDefinition& index : vorovoz::programTable(table).indexes)
                std::filesystem::remove(dir + "/" + index.file);
        }
        vorovoz::CHECKINDEX();
        addRecord("VOROVOZ.DBF", {{"ANFRNR", host::Value("000001")},
                                  {"MATNR", host::Value("ALT")},
                                  {"MENGE_VGL", host::Value(100)},
                                  {"DATUM", host::makeDate(2024, 2, 1)},
                                  {"TERMIN", host::makeDate(2024, 3, 1)}});
        std::vector<int> ends;
        vorovoz::installStandardErrorHandler([&](int status) { ends.push_back(status); });

        vorovoz::runAction("VOROVOZDLG");
        host::test::settle();
        auto w = frontWindow<vorovoz::VOROVOZ>();
        ASSERT_TRUE(w);
        key(0x5002D);  // Alt+Ins: a new request
        ASSERT_EQ(w->GetChangeState(), 3);
        type(w->sle("Matnr"), "NEU");
        w->sle("Menge_vgl")->SetData(500);
        host::test::settle();
        type(w->sle("Termin"), "150324");
        type(w->mle("mleBem"), "Bitte bis Freitag");
        ASSERT_EQ(w->GetChangeState(), 4);

        c.work(dir);

        boxes.clear();
        w->button("PBSave")->Activate().block()();
        host::test::settle();
        // The program's box first; a refused append adds the library's own failure box after it.
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes[0].starts_with("Fehler|")) << boxes[0];
        EXPECT_NE(boxes[0].find(c.advice), std::string::npos) << boxes[0];
        EXPECT_EQ(w->GetChangeState(), 4);
        EXPECT_EQ(host::text::trimRight(w->sle("Anfrnr")->text()), c.numberKept);
        EXPECT_EQ(host::text::trimRight(w->sle("Matnr")->text()), "NEU");
        // Wrapped into its hard line by the refused save.
        EXPECT_EQ(w->mle("mleBem")->text(), "Bitte bis Freitag\r\n");
        EXPECT_EQ(counter(), c.counterAfterRefusal);
        EXPECT_EQ(host::db::selected(), w->dbSelect());

        boxes.clear();
        w->button("PBSave")->Activate().block()();
        host::test::settle();
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(w->GetChangeState(), 0);
        EXPECT_EQ(counter(), 2);
        EXPECT_TRUE(ends.empty());
        std::vector<std::string> read = byXBase();
        ASSERT_EQ(read.size(), 6u);
        EXPECT_EQ(read[0], "000001 ALT|000002 NEU");
        for (std::size_t i = 1; i < read.size(); ++i) {
            std::vector<std::string> walked;
            std::istringstream words(read[i]);
            for (std::string word; std::getline(words, word, '|');)
                walked.push_back(word);
            std::sort(walked.begin(), walked.end());
            EXPECT_EQ(walked, (std::vector<std::string>{"000001", "000002"})) << "index " << i;
        }
        EXPECT_EQ(records("VOROVOZ.DBF", {"ANFRNR", "BEM"}).back(),
                  "ANFRNR=000002 BEM=Bitte bis Freitag\r\n");
        w->Destroy();
        host::test::settle();
        host::setErrorHandler([this](const host::Error& e) {
            errors.push_back(e.description);
            return false;
        });
    }
}

}  // namespace
