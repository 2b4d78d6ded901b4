// Files replaced under a station that has them open: an index built again by another station (the
// program rebuilds a damaged one at start while others work), a backup of the table restored over it.
// The station must not go on writing into what nobody else reads, nor after a count gone back.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/db/ntx_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class ReplacedFilesTest : public DbTest {
protected:
    // LIEF: NAME (the key of LIEFNAME) and ORT, with the names given.
    void makeTable(std::initializer_list<const char*> names) {
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        for (const char* name : names)
            ASSERT_TRUE(append(name));
        ASSERT_TRUE(close());
    }
    static bool append(const char* name) {
        bool ok = area().appendBlank() && area().fieldPut("NAME", Value(name)) && area().commit();
        area().unlockAll();
        return ok;
    }
    // The names of the records the keys of LIEFNAME.ntx lead to, in the index's order, as Perl's XBase
    // reads the files.
    std::string xbaseWalk() {
        static const char kScript[] = R"PERL(
use XBase; use XBase::Index;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
my $i = XBase::Index->new($ARGV[1], type => "C") or die XBase::Index->errstr;
$i->prepare_select;
my @names;
while (my ($key, $recno) = $i->fetch) {
    my ($deleted, $name) = $t->get_record($recno - 1, "NAME");
    $name =~ s/\s+$//;
    push @names, defined $name ? $name : "?";
}
print join(" ", @names);
)PERL";
        return runProgram({"perl", "-e", kScript, path("LIEF.dbf"), path("LIEFNAME.ntx")});
    }
    // What an engine call did: "done", or the code and OS code of its error.
    template <class F>
    static std::string outcome(F call) {
        try {
            return call() ? "done" : "failed";
        } catch (const Error& e) {
            return "error " + std::to_string(e.genCode) + " " + std::to_string(e.osCode);
        }
    }
};

const std::string kReplaced = "error 23 " + std::to_string(ESTALE);

// Another station builds the index again while this one has it open (the program rebuilds a
// damaged one at start): this station takes up the new file at its next read and write and goes on,
// its keys in the new index.
TEST_F(ReplacedFilesTest, AStationTakesUpAnIndexAnotherStationBuiltAgain) {
    makeTable({"Anna", "Bernd", "Carla"});
    Pipe ready, go, said;
    pid_t station = spawn([&] {
        go.closeWrite();
        if (!open("LIEF") || !area().addIndex("LIEFNAME") || !append("Dora"))
            return false;
        ready.put('r');
        if (go.get() != 'g')
            return false;
        said.putLine("seek " + outcome([] { return area().seek(Value("Fritz")) && area().found(); }));
        said.putLine("append " + outcome([] { return append("Emil"); }));
        return close();
    });
    // A child that fails ends these pipes for the parent.
    ready.closeWrite();
    said.closeWrite();
    ASSERT_EQ(ready.get(), 'r');
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
    ASSERT_TRUE(append("Fritz"));
    go.put('g');
    EXPECT_EQ(said.getLine().value_or(""), "seek done") << "a seek in the replaced index";
    EXPECT_EQ(said.getLine().value_or(""), "append done") << "an append beside the new index";
    EXPECT_EQ(exitStatus(station), 0);
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_EQ(xbaseWalk(), "Anna Bernd Carla Dora Emil Fritz");
}

// Another program puts an index in place of the one two stations have open: it builds it again into
// a file of its own and renames that over the name, as tools do (knowing nothing of the engine's
// change count). A rebuilt index of the same key is taken up by the first station at its next write,
// and by the second at its next read, as the first retired the old file: the keys of both land in
// it, and Perl's XBase finds every record along it, also after both stations ended without closing
// the table (the next opener writes their units again, none of the old file's into the new one).
// Anything else in its place is refused, nothing written.
TEST_F(ReplacedFilesTest, StationsTakeUpAnIndexAnotherProgramRenamedIntoPlace) {
    const std::string copy = path("copy");
    const std::string index = path("LIEFNAME.ntx");
    // The index built by the other program from a copy of the table, with the key expression given.
    auto rebuilt = [&](const char* expression) {
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        std::filesystem::copy_file(path("LIEF.dbf"), copy + "/LIEF.dbf");
        selectFree();
        EXPECT_TRUE(open(copy + "/LIEF.dbf"));
        EXPECT_TRUE(area().createIndex(copy + "/LIEFNAME.ntx", "N", expression));
        EXPECT_TRUE(close());
        std::string bytes = readFile(copy + "/LIEFNAME.ntx");
        std::fill_n(&bytes[ntx::kChangeCountAt], 4, '\0');
        writeFile(copy + "/LIEFNAME.ntx", bytes);
        return copy + "/LIEFNAME.ntx";
    };
    const std::string refused = "error 32 " + std::to_string(EMLINK);
    struct Case {
        const char* what;
        std::function<void()> replace;
        std::string first;   // what the first station's append did
        std::string second;  // what the second station's seek of that record and its own append did
        std::string walk;    // the keys afterwards along the index, as Perl's XBase reads them
    };
    const Case cases[] = {
        {"a rebuilt index of the same key",
         [&] { ASSERT_EQ(std::rename(rebuilt("NAME").c_str(), index.c_str()), 0); }, "done", "done done",
         "Anna Bernd Carla Dora Emil Fritz"},
        {"an index of another key", [&] { ASSERT_EQ(std::rename(rebuilt("ORT").c_str(), index.c_str()), 0); },
         kReplaced, kReplaced + " " + kReplaced, ""},
        {"a second name of another file",
         [&] {
             ASSERT_EQ(std::rename(rebuilt("NAME").c_str(), path("other").c_str()), 0);
             ASSERT_EQ(::unlink(index.c_str()), 0);
             ASSERT_EQ(::link(path("other").c_str(), index.c_str()), 0);
         },
         refused, refused + " " + refused, ""},
        {"nothing", [&] { ASSERT_EQ(::unlink(index.c_str()), 0); }, kReplaced, kReplaced + " " + kReplaced,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path("other").c_str());
        makeTable({"Anna", "Bernd", "Carla"});
        // Each station says what it did; it ends without closing the table, as a killed one does.
        auto startStation = [&](Pipe& ready, Pipe& go, Pipe& said, const char* first, const char* name) {
            return spawn([&, first, name] {
                ready.closeRead();
                go.closeWrite();
                said.closeRead();
                if (!open("LIEF") || !area().addIndex("LIEFNAME") || (first && !append(first)))
                    return false;
                // The index's pages read and kept, as a station working with it has them.
                if (!area().seek(Value("Anna")) || !area().found())
                    return false;
                ready.put('r');
                if (go.get() != 'g')
                    return false;
                std::string done;
                if (!first)
                    done = outcome([] { return area().seek(Value("Emil")) && area().found(); }) + " ";
                said.putLine(done + outcome([name] { return append(name); }));
                return true;
            });
        };
        // The second opens once the first has appended, and reads the index as it is then.
        Pipe readyA, goA, saidA, readyB, goB, saidB;
        pid_t a = startStation(readyA, goA, saidA, "Dora", "Emil");
        readyA.closeWrite();
        ASSERT_EQ(readyA.get(), 'r');
        pid_t b = startStation(readyB, goB, saidB, nullptr, "Fritz");
        for (Pipe* p : {&readyB, &saidA, &saidB})
            p->closeWrite();
        goA.closeRead();
        goB.closeRead();
        ASSERT_EQ(readyB.get(), 'r');
        ASSERT_NO_FATAL_FAILURE(c.replace());
        goA.put('g');
        EXPECT_EQ(saidA.getLine().value_or("gone"), c.first);
        goB.put('g');
        EXPECT_EQ(saidB.getLine().value_or("gone"), c.second);
        EXPECT_EQ(exitStatus(a), 0);
        EXPECT_EQ(exitStatus(b), 0);
        if (!c.walk.empty()) {
            EXPECT_EQ(xbaseWalk(), c.walk);
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("LIEFNAME"));
            EXPECT_EQ(area().checkOrders(), "");
            EXPECT_EQ(xbaseWalk(), c.walk);
        } else {
            // Nothing of the refused changes was written: the table holds what it held. (The second
            // name goes first: the table's log names the index, and the next opener refuses to
            // write a file of two names.)
            ::unlink(path("other").c_str());
            ASSERT_TRUE(open("LIEF"));
            EXPECT_EQ(area().lastRec(), 4u);
        }
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

TEST_F(ReplacedFilesTest, AnOlderCopyRestoredOverAnOpenTableRefusesTheStationsNextWrite) {
    struct Case {
        const char* restore;
        bool appendedSince;  // else the copy counts as many records, with older changes
        bool byRename;       // else written over the file
        const char* write;
        std::function<bool()> action;
    };
    auto changeRecord = [](const char* field, const char* value) {
        return [=] {
            bool ok = area().goTo(2) && area().lockRecord() && area().fieldPut(field, Value(value));
            area().unlockAll();
            return ok && area().commit();
        };
    };
    const Case cases[] = {
        {"written over, fewer records", true, false, "an append", [] { return append("Neu"); }},
        {"written over, fewer records", true, false, "a key changed", changeRecord("NAME", "Neu")},
        {"written over, fewer records", true, false, "a record written in place",
         changeRecord("ORT", "Bonn")},
        {"written over, older changes", false, false, "an append", [] { return append("Neu"); }},
        {"written over, older changes", false, false, "a key changed", changeRecord("NAME", "Neu")},
        {"renamed into place", true, true, "an append", [] { return append("Neu"); }},
        {"renamed into place", true, true, "a key changed", changeRecord("NAME", "Neu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.restore) + ", then " + c.write);
        makeTable({"Anna", "Bernd", "Carla"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        const std::string table = path("LIEF.dbf");
        const std::string backup = readFile(table);
        if (c.appendedSince) {
            ASSERT_TRUE(append("Dora"));
            ASSERT_TRUE(append("Emil"));
        } else {
            ASSERT_TRUE(changeRecord("NAME", "Berta")());
        }
        if (c.byRename) {
            writeFile(table + ".backup", backup);
            ASSERT_EQ(std::rename((table + ".backup").c_str(), table.c_str()), 0);
        } else {
            writeFile(table, backup);
        }
        EXPECT_EQ(outcome(c.action), kReplaced);
        // The close may try the refused write again, and is refused again.
        outcome([] { return close(); });
        EXPECT_EQ(readFile(table), backup) << "written into the restored copy";
    }
}

// Another program writes an index in place (the same file, not a new one put in its place) while a
// station has it open: it builds the index again into the file, or changes a key and moves the
// version alone, as tools that do not know the engine's change count do. The station is told at its
// next read and at its next write, instead of reading on in a file it took for another.
TEST_F(ReplacedFilesTest, AnIndexAnotherProgramWroteInPlaceIsToldAtTheNextReadAndWrite) {
    const std::string copy = path("copy");
    const std::string index = path("LIEFNAME.ntx");
    struct Case {
        const char* what;
        std::function<void(std::string& bytes)> rewrite;
    };
    const Case cases[] = {
        {"built again into the same file",
         [&](std::string& bytes) {
             std::filesystem::create_directories(copy);
             // Read as another program reads it: the station holds the table's lease.
             writeFile(copy + "/LIEF.dbf", readFile(path("LIEF.dbf")));
             int station = selected();
             selectFree();
             ASSERT_TRUE(open(copy + "/LIEF.dbf"));
             ASSERT_TRUE(area().createIndex(copy + "/LIEFNAME.ntx", "N", "NAME"));
             ASSERT_TRUE(close());
             select(station);
             bytes = readFile(copy + "/LIEFNAME.ntx");
             std::fill_n(&bytes[ntx::kChangeCountAt], 4, '\0');
         }},
        {"a key changed, the version moved alone",
         [](std::string& bytes) {
             ntx::put16(&bytes[ntx::kVersionAt], uint16_t(ntx::get16(&bytes[ntx::kVersionAt]) + 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable({"Anna", "Bernd", "Carla"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        ASSERT_TRUE(append("Dora"));
        ASSERT_TRUE(area().seek(Value("Anna")) && area().found());
        std::string bytes = readFile(index);
        ASSERT_NO_FATAL_FAILURE(c.rewrite(bytes));
        writeFile(index, bytes);
        EXPECT_EQ(outcome([] { return area().seek(Value("Bernd")) && area().found(); }), kReplaced);
        EXPECT_EQ(outcome([] { return append("Emil"); }), kReplaced);
        outcome([] { return close(); });
        if (HasFailure())
            return;
    }
}

// Another program renames into place an index of the same key this station cannot tell fits: one
// built under another collation (the same layout, umlauts sorted after Z), one marked descending, or
// one built from an older copy of the table (without the record this station added since). The
// station refuses it at its next write and read alike, saying to open the table again, never takes
// it up (its keys would be filed among others ordered another way; its seeks would miss its own
// record, which a program then files twice), and writes nothing into it.
TEST_F(ReplacedFilesTest, AnIndexRenamedIntoPlaceThatDoesNotFitTheStationIsRefusedUnwritten) {
    const std::string copy = path("copy");
    const std::string index = path("LIEFNAME.ntx");
    struct Case {
        const char* what;
        Collation collation;
        bool descending;
        bool older;
    };
    const Case cases[] = {
        {"built under another collation", Collation::Bytes, false, false},
        {"marked descending", Collation::German, true, false},
        {"built from an older copy", Collation::German, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable({"Anna", "Bernd", "Zora", "\x8Erger"});
        ASSERT_TRUE(open("LIEF"));
        int station = selected();
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        ASSERT_TRUE(area().seek(Value("Anna")) && area().found());

        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        // Read as another program reads it: the station holds the table's lease.
        writeFile(copy + "/LIEF.dbf", readFile(path("LIEF.dbf")));
        if (c.older) {
            ASSERT_TRUE(append("Dora"));
            ASSERT_TRUE(area().seek(Value("Dora")) && area().found());
        }
        Collation kept = settings::setCollation(c.collation);
        selectFree();
        ASSERT_TRUE(open(copy + "/LIEF.dbf"));
        ASSERT_TRUE(area().createIndex(copy + "/LIEFNAME.ntx", "N", "NAME"));
        ASSERT_TRUE(close());
        settings::setCollation(kept);
        select(station);
        std::string bytes = readFile(copy + "/LIEFNAME.ntx");
        std::fill_n(&bytes[ntx::kChangeCountAt], 4, '\0');
        bytes[ntx::kDescendingAt] = c.descending ? 1 : 0;
        writeFile(copy + "/LIEFNAME.ntx", bytes);
        ASSERT_EQ(std::rename((copy + "/LIEFNAME.ntx").c_str(), index.c_str()), 0);

        std::vector<std::string> told;
        auto attempt = [&](const std::function<bool()>& call) {
            try {
                return call() ? std::string("done") : std::string("failed");
            } catch (const Error& e) {
                told.push_back(e.description);
                return "error " + std::to_string(e.genCode) + " " + std::to_string(e.osCode);
            }
        };
        EXPECT_EQ(attempt([] { return append("Emil"); }), kReplaced);
        EXPECT_EQ(attempt([&] { return area().seek(Value(c.older ? "Dora" : "Bernd")) && area().found(); }),
                  kReplaced);
        EXPECT_EQ(attempt([] { return append("Fritz"); }), kReplaced);
        for (const std::string& line : told)
            EXPECT_NE(line.find("open the table again"), std::string::npos) << line;
        EXPECT_EQ(readFile(index), bytes);
        attempt([] { return close(); });
        if (HasFailure())
            return;
    }
}

// An older copy of the index (a backup, or one another program built from an older copy of the
// table) renamed into place after the station wrote a key: one with a key for every record, the
// station's among them as the record was before its change, or one without the record the station
// added. The station's next write and its seek of its own key must say that the index was replaced,
// never take it up and answer "not found" (a program then files the record a second time); the index
// stays refused when the table is opened again, as its outer pages look sound, nothing is written
// into it, and createIndex builds it anew with the station's key.
TEST_F(ReplacedFilesTest, AStationWhoseOwnKeyAnOlderIndexLacksSaysSoAndTheIndexIsBuiltAgain) {
    const std::string copy = path("copy");
    const std::string index = path("LIEFNAME.ntx");
    struct Case {
        const char* what;
        std::function<bool()> write;  // the station's own write
        const char* own;              // the key it wrote
    };
    const Case cases[] = {
        {"a key changed after the copy",
         [] {
             bool ok = area().goTo(3) && area().lockRecord() && area().fieldPut("NAME", Value("Zora")) &&
                       area().commit();
             area().unlockAll();
             return ok;
         },
         "Zora"},
        {"a record added after the copy", [] { return append("Dora"); }, "Dora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable({"Anna", "Bernd", "Carla"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        ASSERT_TRUE(area().seek(Value("Anna")) && area().found());
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        std::filesystem::copy_file(index, copy + "/LIEFNAME.ntx");
        ASSERT_TRUE(c.write());
        ASSERT_EQ(std::rename((copy + "/LIEFNAME.ntx").c_str(), index.c_str()), 0);
        const std::string older = readFile(index);

        // The next write looks at the name (a read goes on in the file the station has open, which
        // holds its key, until that file's version moves).
        EXPECT_EQ(outcome([] { return append("Emil"); }), kReplaced);
        EXPECT_EQ(outcome([&] { return area().seek(Value(c.own)) && area().found(); }), kReplaced);
        outcome([] { return close(); });
        ASSERT_TRUE(open("LIEF"));
        // Noted to be built again: refused for the other program's file, with the stale file's code.
        EXPECT_EQ(outcome([] { return area().addIndex("LIEFNAME"); }), "error 32 " + std::to_string(ESTALE));
        EXPECT_TRUE(readFile(index) == older) << "the refused index was written";
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        EXPECT_TRUE(area().seek(Value(c.own)) && area().found());
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// An index built under another collation (umlauts after Z, as byte-order tools build it; the file
// does not say by which) renamed into place while no station has the table: the next open that may
// write compares it with the table, every key, and finds keys out of this station's order, whether
// they lie where the open reads (a page of the outer paths) or only in a page in the middle. Taken
// as known to fit (as an index the disk damaged under a record that still fits it), it is refused
// where a write reads the page in the middle. Either is refused saying to create the index again,
// nothing is written into the index or the table, the index is noted to be built again, so that the
// next station's open refuses it too, and createIndex builds it anew, after which the same write
// files its key where every seek finds it.
TEST_F(ReplacedFilesTest, AnIndexOfAnotherCollationRenamedIntoPlaceIsRefusedAtTheFirstPageOutOfOrder) {
    // Names whose order the two collations agree on but for the groups that end in U, Z and Ä.
    auto numbered = [](char letter, int from, int to, std::vector<std::string>& names) {
        for (int i = from; i < to; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%04d", letter, i);
            names.push_back(name);
        }
    };
    std::vector<std::string> plain, mixed, middle;
    numbered('A', 0, 300, plain);
    for (std::string& n : plain)
        mixed.push_back(n + "U"), mixed.push_back(n + "Z"), mixed.push_back(n + "\x8E");
    numbered('A', 0, 300, middle);
    for (int i = 0; i < 20; ++i)
        for (const char* end : {"U", "Z", "\x8E"})
            middle.push_back("M" + std::to_string(1000 + i) + end);
    numbered('Z', 0, 300, middle);
    struct Case {
        const char* what;
        const std::vector<std::string>* names;
        bool openRefused;
        const char* umlautKey;  // one of the names, found by a seek after the rebuild
        bool shared;
        bool knownToFit = false;  // taken without a comparison
    };
    const Case cases[] = {
        {"out of order where the open reads", &mixed, true, "A0010\x8E", true},
        {"out of order where the open reads, opened exclusively", &mixed, true, "A0010\x8E", false},
        {"out of order only in a page in the middle", &middle, true, "M1010\x8E", true},
        {"out of order only in a page in the middle, opened exclusively", &middle, true, "M1010\x8E", false},
        {"out of order only in a page in the middle, known to fit", &middle, false, "M1010\x8E", true, true},
        {"out of order only in a page in the middle, known to fit, opened exclusively", &middle, false,
         "M1010\x8E", false, true},
    };
    const std::string copy = path("copy");
    const std::string index = path("LIEFNAME.ntx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().lockFile());
        for (const std::string& name : *c.names)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("NAME", Value(name)));
        ASSERT_TRUE(area().commit());
        area().unlockAll();
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        ASSERT_TRUE(close());
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        std::filesystem::copy_file(path("LIEF.dbf"), copy + "/LIEF.dbf");
        Collation kept = settings::setCollation(Collation::Bytes);
        ASSERT_TRUE(open(copy + "/LIEF.dbf"));
        ASSERT_TRUE(area().createIndex(copy + "/LIEFNAME.ntx", "N", "NAME"));
        ASSERT_TRUE(close());
        settings::setCollation(kept);
        ASSERT_EQ(std::rename((copy + "/LIEFNAME.ntx").c_str(), index.c_str()), 0);
        const std::string table = readFile(path("LIEF.dbf"));
        const std::string keys = readFile(index);

        ErrorLog errors;
        setErrorHandler(errors.handler());
        host::test::takeIndexesAsKnownToFit(c.knownToFit);
        ASSERT_TRUE(open("LIEF", OpenOptions().setShared(c.shared)));
        EXPECT_EQ(area().addIndex("LIEFNAME"), !c.openRefused);
        host::test::takeIndexesAsKnownToFit(false);
        if (!c.openRefused) {
            // A key changed to one of the middle group, and a new record of it saved as a form
            // saves one (under the file lock, one unit).
            ASSERT_TRUE(area().goTo(1) && area().lockRecord());
            EXPECT_FALSE(area().fieldPut("NAME", Value("M1010Z2")) && area().commit());
            area().unlockAll();
            ASSERT_TRUE(area().lockFile());
            EXPECT_FALSE(area().appendBlank() && area().fieldPut("NAME", Value("M1010Z3")) && area().commit());
            area().unlockAll();
        }
        ASSERT_FALSE(errors.errors.empty());
        for (const Error& e : errors.errors) {
            EXPECT_EQ(e.genCode, gen::kCorruption) << e.description;
            EXPECT_NE(e.description.find("create the index again"), std::string::npos) << e.description;
        }
        errors.errors.clear();
        ASSERT_TRUE(close());
        EXPECT_EQ(readFile(path("LIEF.dbf")), table);
        EXPECT_EQ(readFile(index), keys);
        EXPECT_TRUE(std::filesystem::exists(path("LIEF.dbf-stale")));

        pid_t next = spawn([] {
            ErrorLog told;
            setErrorHandler(told.handler());
            return open("LIEF") && !area().addIndex("LIEFNAME") && told.errors.size() == 1 &&
                   told.errors[0].genCode == gen::kCorruption;
        });
        EXPECT_EQ(exitStatus(next), 0) << "the next station took up the index noted to be built again";

        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        EXPECT_FALSE(std::filesystem::exists(path("LIEF.dbf-stale")));
        ASSERT_TRUE(area().goTo(1) && area().lockRecord());
        EXPECT_TRUE(area().fieldPut("NAME", Value("M1010Z2")) && area().commit());
        area().unlockAll();
        EXPECT_TRUE(area().seek(Value("M1010Z2")) && area().found() && area().recno() == 1);
        EXPECT_TRUE(area().seek(Value(c.umlautKey)) && area().found());
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front().description;
        setErrorHandler({});
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// Another program writes the table while a station is inside a unit: a backup copied over it, or
// the file cut short. The station, stopped at each file operation of a change in turn through the
// engine's fault hook, meets the copy or the cut there; that change or the next is refused, and so is
// every change after, never written on as if the file were the one the unit read.
TEST_F(ReplacedFilesTest, ACopyOrCutDuringAUnitIsRefusedAtThatUnitOrTheNext) {
    struct Change {
        const char* what;
        std::function<bool()> action;
    };
    auto changeRecord = [](uint32_t r, const char* field, const char* value) {
        return [=] {
            bool ok = area().goTo(r) && area().lockRecord() && area().fieldPut(field, Value(value));
            ok = ok && area().commit();
            area().unlockAll();
            return ok;
        };
    };
    const Change changes[] = {
        {"an append", [] { return append("Neu"); }},
        {"a key changed", changeRecord(2, "NAME", "Berta")},
        {"the last record's field changed", changeRecord(5, "ORT", "Bonn")},
    };
    const std::string table = path("LIEF.dbf");
    for (bool copy : {true, false}) {
        for (const Change& change : changes) {
            for (int stopAt = 1;; ++stopAt) {
                SCOPED_TRACE(std::string(copy ? "a backup copied over it" : "cut short") + " during " +
                             change.what + ", at its file operation " + std::to_string(stopAt));
                makeTable({"Anna", "Bernd", "Carla"});
                // Three records; the station has five when the other program comes.
                const std::string backup = readFile(table);
                // Open beside the station, as the other program's open would be: the station takes no
                // lease that the copy's open would wait for.
                int beside = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(beside, 0);
                Pipe said, go;
                pid_t station = spawn([&] {
                    said.closeRead();
                    go.closeWrite();
                    if (!open("LIEF") || !area().addIndex("LIEFNAME") || !append("Dora") || !append("Emil"))
                        return false;
                    bool stopped = false;
                    setFaultInjector([&, seen = 0](const char*, const std::string&) mutable {
                        if (++seen == stopAt) {
                            stopped = true;
                            said.putLine("stopped");
                            go.get();
                        }
                        return true;
                    });
                    std::string first = outcome(change.action);
                    setFaultInjector({});
                    std::string second = outcome([] { return append("Zeta"); });
                    said.putLine(stopped ? "first " + first : "not stopped");
                    said.putLine("then " + second);
                    return true;
                });
                said.closeWrite();
                go.closeRead();
                std::string line = said.getLine().value_or("gone");
                bool stopped = line == "stopped";
                if (stopped) {
                    if (copy)
                        writeFile(table, backup);
                    else
                        ASSERT_EQ(::truncate(table.c_str(), off_t(backup.size() - 1)), 0);
                    go.put('g');
                    line = said.getLine().value_or("gone");
                }
                std::string then = said.getLine().value_or("gone");
                EXPECT_EQ(exitStatus(station), 0);
                ::close(beside);
                if (!stopped) {
                    EXPECT_EQ(line, "not stopped");
                    EXPECT_EQ(then, "then done");
                    break;
                }
                bool refusedFirst = line.starts_with("first error 23 ");
                EXPECT_TRUE(refusedFirst || line == "first done") << line;
                EXPECT_TRUE(then.starts_with("then error 23 "))
                    << (refusedFirst ? "" : "not refused: ") << then;
                if (HasFailure())
                    return;
            }
        }
    }
}

// Whether the child ends within a bound no working close or open comes near; one that does not
// is killed (a pipe it waits on is opened for it first, so that it can end) and reported.
bool endsInTime(pid_t child, const std::string& pipe) {
    int pidfd = int(::syscall(SYS_pidfd_open, child, 0));
    struct pollfd p {
        pidfd, POLLIN, 0
    };
    bool ended = pidfd >= 0 && ::poll(&p, 1, 60000) == 1;
    if (!ended) {
        int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ::kill(child, SIGKILL);
        if (writer >= 0)
            ::close(writer);
    }
    if (pidfd >= 0)
        ::close(pidfd);
    waitForChild(child);
    return ended;
}

// Another member renames a pipe over the table or its index while a station has them open: the
// station's last close, whose checkpoint flushes the files, and the next start's writing of a log
// again flush through the descriptions they hold and end. Opened again by its name, the pipe would
// hold them for ever, waiting for a writer that never comes.
TEST_F(ReplacedFilesTest, APipeRenamedOverAnOpenTableOrIndexHoldsUpNoCloseAndNoStart) {
    struct Case {
        const char* what;
        const char* file;
        bool atStart;
    };
    const Case cases[] = {{"over the table before the last close", "LIEF.dbf", false},
                          {"over the index before the last close", "LIEFNAME.ntx", false},
                          {"over the table while the start writes a log again", "LIEF.dbf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"LIEF.dbf", "LIEF.dbf-log", "LIEFNAME.ntx", "pipe"})
            std::filesystem::remove(path(f));
        makeTable({"A", "B"});
        std::string pipe = path("pipe");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0660), 0);
        Pipe says, go;
        pid_t station = spawn([&] {
            says.closeRead();
            go.closeWrite();
            if (!open("LIEF") || !area().addIndex("LIEFNAME") || !append("C"))
                return false;
            says.putLine("saved");
            return go.get() == 'c' && close();
        });
        says.closeWrite();
        go.closeRead();
        ASSERT_EQ(says.getLine().value_or("gone"), "saved");
        if (!c.atStart) {
            ASSERT_EQ(::rename(pipe.c_str(), path(c.file).c_str()), 0);
            go.put('c');
            EXPECT_TRUE(endsInTime(station, path(c.file))) << "the close waited on the pipe";
            continue;
        }
        ::kill(station, SIGKILL);
        waitForChild(station);
        ASSERT_TRUE(logLeftAt(path("LIEF.dbf-log")));
        std::string at = path(c.file);
        pid_t starter = spawn([&] {
            bool renamed = false;
            setFaultInjector([&](const char* op, const std::string& p) {
                if (!renamed && std::string(op) == "write" && p == at) {
                    renamed = true;
                    ::rename(pipe.c_str(), at.c_str());
                }
                return true;
            });
            bool opened = open("LIEF");
            setFaultInjector({});
            return !opened || close() || true;
        });
        EXPECT_TRUE(endsInTime(starter, at)) << "the start waited on the pipe";
    }
}

// A copy of the table renamed over it while a station works: the station's description stays on the
// file nobody opens any more. Once a write of the station finds it, every later write is refused,
// a record written in place as much as a unit, and a save is never told it worked.
TEST_F(ReplacedFilesTest, ACopyRenamedOverTheTableRefusesEveryLaterWriteOfTheStation) {
    makeTable({"Anna", "Bernd", "Carla"});
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().addIndex("LIEFNAME"));
    const std::string table = path("LIEF.dbf");
    writeFile(table + ".copy", readFile(table));
    ASSERT_EQ(std::rename((table + ".copy").c_str(), table.c_str()), 0);
    const std::string copy = readFile(table);
    // A field of no key: written in place, then the save's commit.
    auto inPlace = [](uint32_t recno, const char* town, bool save) {
        return [=] {
            bool ok = area().goTo(recno) && area().lockRecord() && area().fieldPut("ORT", Value(town));
            area().unlockAll();
            return ok && (!save || area().commit());
        };
    };
    const std::pair<const char*, std::function<bool()>> writes[] = {
        {"a record written in place and saved", inPlace(1, "Bonn", true)},
        {"an append", [] { return append("Dora"); }},
        {"a record written in place", inPlace(2, "Kiel", false)},
        {"another one saved", inPlace(3, "Ulm", true)},
        {"a key changed", [] {
             bool ok = area().goTo(2) && area().lockRecord() && area().fieldPut("NAME", Value("Berta"));
             area().unlockAll();
             return ok && area().commit();
         }},
    };
    for (const auto& [what, write] : writes)
        EXPECT_EQ(outcome(write), kReplaced) << what;
    outcome([] { return close(); });
    EXPECT_EQ(readFile(table), copy) << "written into the copy at the name";
}

// Another program cuts the table to half while two stations work, and a write already in flight
// makes the file long again, with zeros between. After an append past the cut no station writes
// anything, whatever it writes; after the last record written again past it, no station writes a
// record of zeros: its read is refused as no record (32) before anything is written. Either way no
// open takes the zeros for records.
TEST_F(ReplacedFilesTest, ATableCutUnderTwoStationsRefusesBothAndTheNextOpen) {
    auto changeRecord = [](uint32_t recno, const char* field, const char* value) {
        return [=] {
            bool ok = area().goTo(recno) && area().lockRecord() && area().fieldPut(field, Value(value));
            area().unlockAll();
            return ok && area().commit();
        };
    };
    struct Write {
        const char* what;
        std::function<bool()> write;
        bool ofZeros;  // writes a record the cut left as zeros
    };
    const Write writes[] = {
        {"a record before the cut written in place", changeRecord(2, "ORT", "Bonn"), false},
        {"a record past the cut written in place", changeRecord(15, "ORT", "Kiel"), true},
        {"an append", [] { return append("Neu"); }, false},
        {"a key changed before the cut", changeRecord(3, "NAME", "Berta"), false},
        {"a key changed past the cut", changeRecord(16, "NAME", "Xaver"), true},
        {"a record before the cut written in place again", changeRecord(4, "ORT", "Ulm"), false},
    };
    struct InFlight {
        const char* what;
        uint32_t recno;      // the record written past the cut
        bool allRefused;     // else only the writes of records of zeros
    };
    // A refused write in place leaves the record locked to a caller without an error handler (the
    // program's releases it): released, so that the other station meets the cut, not the lock.
    auto tried = [](const Write& w) {
        std::string result = outcome(w.write);
        try {
            area().unlockAll();
        } catch (const Error&) {
        }
        return result;
    };
    const InFlight inFlight[] = {{"an append past the cut", 21, true},
                                 {"the last record written again past the cut", 20, false}};
    static const char* const kNames[] = {"Anna", "Bernd", "Carla", "Dora", "Emil", "Fritz", "Gerd",
                                         "Hanna", "Ida",  "Jan",   "Karl",  "Lena", "Mia",  "Nora",
                                         "Otto", "Paul",  "Quirin", "Rita", "Sven", "Tina"};
    const std::string table = path("LIEF.dbf");
    const uint32_t headerLength = 32 + 2 * 32 + 1;
    const uint32_t recordLength = 21;
    for (const InFlight& flight : inFlight) {
        SCOPED_TRACE(flight.what);
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        for (const char* name : kNames)
            ASSERT_TRUE(append(name));
        ASSERT_TRUE(close());
        Pipe ready, go, said;
        pid_t second = spawn([&] {
            ready.closeRead();
            go.closeWrite();
            said.closeRead();
            if (!open("LIEF") || !area().addIndex("LIEFNAME"))
                return false;
            ready.put('R');
            if (go.get() != 'G')
                return false;
            for (const Write& w : writes)
                said.putLine(std::string(w.what) + ": " + tried(w));
            return true;
        });
        ready.closeWrite();
        go.closeRead();
        said.closeWrite();
        ASSERT_EQ(ready.get(), 'R');
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        ASSERT_EQ(::truncate(table.c_str(), off_t(headerLength + 10 * recordLength)), 0);
        const std::string record = " Zeta      Zeitz     ";
        ASSERT_EQ(record.size(), recordLength);
        int fd = openWithoutHanging(table, O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, record.data(), record.size(),
                           off_t(headerLength + (flight.recno - 1) * recordLength)),
                  ssize_t(record.size()));
        ::close(fd);
        const std::string cut = readFile(table);
        auto refusal = [](const Write& w) { return w.ofZeros ? "error 32 " : "error 23 "; };
        for (const Write& w : writes)
            if (flight.allRefused || w.ofZeros) {
                EXPECT_TRUE(tried(w).starts_with(refusal(w))) << "this station: " << w.what;
            }
        go.put('G');
        for (const Write& w : writes) {
            std::string line = said.getLine().value_or("gone");
            if (flight.allRefused || w.ofZeros) {
                EXPECT_TRUE(line.starts_with(std::string(w.what) + ": " + refusal(w))) << "the other: " << line;
            }
        }
        EXPECT_EQ(exitStatus(second), 0);
        outcome([] { return close(); });
        if (flight.allRefused) {
            EXPECT_EQ(readFile(table), cut) << "written after the cut";
        }
        for (uint32_t recno = 11; recno < flight.recno; ++recno)
            EXPECT_EQ(readFile(table).substr(headerLength + (recno - 1) * recordLength, recordLength),
                      std::string(recordLength, '\0'))
                << "record " << recno << " written past the cut";
        EXPECT_EQ(outcome([] { return open("LIEF"); }), "error 32 0") << "zero bytes taken for records";
        closeAll();
        if (HasFailure())
            return;
    }
}

// A record written in place goes without the log and without asking the table's name; a commit asks
// it before it tells the record safe. A close that ends such a write instead asks it too: a copy
// renamed over the table before or after the write has the record in the file nobody opens any more,
// and the close answers the read error (ESTALE), not that all went well. A close with nothing of the
// kind left (a station that only read, a write made durable by its commit before the copy came) is
// not refused.
TEST_F(ReplacedFilesTest, ACloseAfterACopyRenamedOverTheTableToldAWriteInPlaceLost) {
    auto writeInPlace = [] {
        EXPECT_TRUE(area().goTo(2) && area().lockRecord() && area().fieldPut("ORT", Value("Kiel")));
        area().unlockAll();
    };
    struct Case {
        const char* what;
        bool writeBefore, commitBefore, writeAfter;
        std::string close;
    };
    const Case cases[] = {
        {"written in place, then the copy", true, false, false, kReplaced},
        {"the copy, then written in place", false, false, true, kReplaced},
        {"written in place and committed, then the copy", true, true, false, "done"},
        {"only read", false, false, false, "done"},
    };
    const std::string table = path("LIEF.dbf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable({"Anna", "Bernd", "Carla"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        if (c.writeBefore)
            writeInPlace();
        if (c.commitBefore) {
            ASSERT_TRUE(area().commit());
        }
        writeFile(table + ".copy", readFile(table));
        ASSERT_EQ(std::rename((table + ".copy").c_str(), table.c_str()), 0);
        if (c.writeAfter)
            writeInPlace();
        EXPECT_EQ(outcome([] { return close(); }), c.close);
        EXPECT_FALSE(area().used()) << "the area is released all the same";
        closeAll();
        if (HasFailure())
            return;
    }
}

// Another program's cut below a record, made long again by a write past the cut, leaves zeros where
// the records were: a deletion flag no station writes. A unit that writes the record after such
// zeros is refused before it writes a byte, whether it changes a key or saves a field; written, it
// would pass for a change of a whole table.
TEST_F(ReplacedFilesTest, AUnitAfterARecordOfZerosIsRefused) {
    auto changeRecord = [](const char* field, const char* value) {
        return [=] {
            bool ok = area().goTo(15) && area().lockRecord() && area().fieldPut(field, Value(value)) &&
                      area().commit();
            area().unlockAll();
            return ok;
        };
    };
    const std::pair<const char*, std::function<bool()>> writes[] = {
        {"a key changed", changeRecord("NAME", "Xaver")},
        {"a field saved", changeRecord("ORT", "Kiel")},
    };
    const std::string table = path("LIEF.dbf");
    const uint32_t headerLength = 32 + 2 * 32 + 1;
    const uint32_t recordLength = 21;
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        makeTable({"Anna", "Bernd", "Carla", "Dora", "Emil", "Fritz", "Gerd", "Hanna", "Ida", "Jan", "Karl",
                   "Lena", "Mia", "Nora", "Otto", "Paul"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        int fd = openWithoutHanging(table, O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string zeros(recordLength, '\0');
        EXPECT_EQ(::pwrite(fd, zeros.data(), zeros.size(), off_t(headerLength + 13 * recordLength)),
                  ssize_t(zeros.size()));
        ::close(fd);
        const std::string before = readFile(table);
        EXPECT_EQ(outcome(write), "error 23 " + std::to_string(ESTALE));
        EXPECT_TRUE(readFile(table) == before) << "written after the zeros";
        closeAll();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
