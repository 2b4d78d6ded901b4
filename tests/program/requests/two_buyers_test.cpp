// Two buyers of one group, Anna and Bernd, work one day on one data folder the group shares: each is
// a real process of this test program under a uid and group no user database names, with a umask of
// its own. Anna starts the program first on the new folder; then each in turn starts it again, opens
// every record window, enters, edits and deletes records, saves a request to a supplier group, prints
// the request's sheet into the folder and gets an index the other made built again; then one is
// killed in the middle of a save and the other goes on. After every step each file in the folder must
// give the group no more than the folder does (and others nothing where the folder shuts them out),
// belong to the folder's group, carry no execute, set-ID or sticky bit, and leave the other buyer
// able to do all of it.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/db/db_file.h"
#include "platform/print/printer.h"
#include "platform/sys/program_run.h"
#include "program/masterdata/supplier_window.h"
#include "program/requests/request_window.h"
#include "program/services/action_registry.h"
#include "tests/platform/print/print_test_support.h"
#include "tests/platform/sys/buyers_group.h"
#include "tests/platform/sys/self_run.h"
#include "tests/program/requests/requests_fixture.h"
#include "tests/program/shell/killed_station.h"

namespace {

using namespace requests_test;
using testing_files::kAnna;
using testing_files::kBernd;
using testing_files::kBuyers;

// What the buyer's process does: "day" (the whole day's work) or "killed" (killed in a save).
constexpr const char* kRoleVariable = "VOROVOZ_TEST_BUYER_ROLE";
// The buyer's name for this step ("A1"), the start of every key it enters.
constexpr const char* kNameVariable = "VOROVOZ_TEST_BUYER_NAME";
// The descriptor the buyer writes "done" to once its whole day has gone through.
constexpr const char* kDoneVariable = "VOROVOZ_TEST_BUYER_DONE";
constexpr int kF3 = 65650;

// A master-data window: its opener, the entries of its key and of a name, and its table.
struct MasterWindow {
    const char* opener;
    const char* keyEntry;
    const char* nameEntry;
    const char* table;
    const char* keyField;
};
const MasterWindow kMasterWindows[] = {
    {"USERDLG", "Name", "Telefon", "USER.DBF", "NAME"},
    {"LIEFDLG", "Liefname", "Name1", "LIEF.DBF", "LIEFNAME"},
    {"LIEFGRPDLG", "Code", "Ben1", "LIEFGRP1.DBF", "CODE"},
};

using TwoBuyersTest = RecordWindowTest;

// One buyer's process: runs only when started by a case below.
TEST_F(TwoBuyersTest, Buyer) {
    const char* roleText = std::getenv(kRoleVariable);
    if (!roleText || ownDir)
        GTEST_SKIP() << "runs as a buyer of another test";
    const std::string role = roleText, name = std::getenv(kNameVariable);
    // Closing a window asks first (no settings file says otherwise): that box alone is expected.
    auto closed = [&] {
        std::erase_if(boxes, [](const std::string& box) { return box.starts_with("Fenster schlie"); });
    };
    auto said = [&] {
        return "; errors: " + (errors.empty() ? std::string("none") : errors.back()) +
               "; boxes: " + (boxes.empty() ? std::string("none") : boxes.back());
    };
    // The program's start.
    vorovoz::CHECKINDEX();
    host::test::settle();
    // An index the test damaged is built again, and the start says so.
    std::erase_if(boxes, [](const std::string& box) {
        return box.starts_with("Indexdateien|") && box.ends_with("neu aufgebaut worden.");
    });
    ASSERT_TRUE(errors.empty() && boxes.empty()) << "the start" << said();

    if (role == "killed") {
        auto w = openWindow<vorovoz::LIEF>("LIEFDLG");
        ASSERT_TRUE(w);
        w->appendData();
        host::test::settle();
        w->sle("Liefname")->SetData(host::Value(name + "X"));
        w->sle("Name1")->SetData(host::Value("nie fertig"));
        host::test::settle();
        killAtTheFirstIndexWriteAfterTheTables();
        w->writeData();
        FAIL() << "the save was not killed" << said();
    }
    ASSERT_EQ(role, "day");

    // Every master-data window: two new records, the second edited, then saved again.
    for (const MasterWindow& m : kMasterWindows) {
        SCOPED_TRACE(m.opener);
        auto w = openWindow<vorovoz::RecordWindow>(m.opener);
        ASSERT_TRUE(w) << said();
        for (int k = 1; k <= 2; ++k) {
            w->appendData();
            host::test::settle();
            w->sle(m.keyEntry)->SetData(host::Value(name + std::to_string(k)));
            w->sle(m.nameEntry)->SetData(host::Value("von " + name));
            host::test::settle();
            ASSERT_TRUE(w->writeData() && w->GetChangeState() == 0) << name << k << said();
        }
        w->sle(m.nameEntry)->SetData(host::Value("geaendert " + name));
        host::test::settle();
        ASSERT_TRUE(w->writeData() && w->GetChangeState() == 0) << "the edit" << said();
        if (std::string(m.opener) == "LIEFDLG") {
            // The second supplier deleted, as the user confirms it.
            answers = {1};
            std::dynamic_pointer_cast<vorovoz::LIEF>(w)->LiefDel();
            host::test::settle();
            ASSERT_EQ(boxes.size(), 1u) << said();
            ASSERT_TRUE(boxes[0].starts_with("L")) << said();  // "Löschen": the question answered
            boxes.clear();
            std::vector<std::string> kept = records("LIEF.DBF", {"LIEFNAME"});
            ASSERT_EQ(std::count(kept.begin(), kept.end(), "LIEFNAME=" + name + "2"), 0) << said();
            ASSERT_EQ(std::count(kept.begin(), kept.end(), "LIEFNAME=" + name + "1"), 1) << said();
        }
        w->EndDialog();
        host::test::settle();
        closed();
    }

    // A request to the supplier group just entered, and its sheet printed into the data folder.
    auto r = openWindow<vorovoz::VOROVOZ>("VOROVOZDLG");
    ASSERT_TRUE(r) << said();
    if (r->GetChangeState() == 0)
        r->appendData();
    r->sle("Datum")->SetData(host::makeDate(2024, 3, 1));
    r->sle("Matnr")->SetData(host::Value("M-" + name));
    r->sle("Menge_vgl")->SetData(10);
    r->sle("Termin")->SetData(host::makeDate(2024, 4, 1));
    r->sle("Code")->SetData(host::Value(name + "1"));
    host::test::settle();
    ASSERT_TRUE(r->VorovozSave() && r->GetChangeState() == 0) << "the request" << said();
    host::test::settle();
    const std::string sheet = dir + "/Blatt " + name + ".pdf";
    host::setDefaultPdfFile(sheet);
    host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(r->GetFirstEditCtrl()));
    host::test::settle();
    key(kF3);
    host::setDefaultPdfFile({});
    ASSERT_TRUE(std::filesystem::exists(sheet)) << "the sheet" << said();
    r->EndDialog();
    host::test::settle();
    closed();

    // The offer window opens on the same tables.
    ASSERT_TRUE(openWindow<vorovoz::RecordWindow>("ANGEBOTDLG")) << said();
    ASSERT_TRUE(errors.empty() && boxes.empty()) << "the day" << said();
    ASSERT_EQ(::write(std::atoi(std::getenv(kDoneVariable)), "done", 4), 4);
}

struct Buyer {
    const char* who;
    uid_t uid;
    mode_t umask;
};

struct FolderCase {
    const char* what;
    mode_t mode;
    bool defaultList;  // a default access list naming the group for new files
    Buyer first, second;
};

std::ostream& operator<<(std::ostream& out, const FolderCase& c) {
    return out << c.what;
}

class TwoBuyersDay : public ::testing::TestWithParam<FolderCase> {
protected:
    testing_files::ScratchDir scratch{"vorovoz-two-buyers"};
    std::string data = scratch.path() + "/daten";
    host::testing::FakePrintSystem printers;

    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two buyers' uids need root";
        // The scratch folder is the owner's alone; the buyers reach the data folder through it.
        ASSERT_EQ(::chmod(scratch.path().c_str(), 0711), 0);
        ASSERT_TRUE(testing_files::makeFolder(data, 0, kBuyers, GetParam().mode));
        if (GetParam().defaultList) {
            host::ProgramResult r = host::runProgram({"setfacl", "-d", "-m", "g:" + std::to_string(kBuyers) + ":rw", data});
            if (r.exitCode != 0)
                GTEST_SKIP() << "the file system keeps no access lists: " << r.errors;
        }
    }

    // Runs this program again as the buyer, the step `role` under `name`; answers how it ended:
    // "done", "killed", or what else.
    std::string step(const Buyer& b, const std::string& role, const std::string& name) {
        int done[2];
        EXPECT_EQ(::pipe(done), 0);
        std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::vector<std::string> args{self, "--gtest_filter=TwoBuyersTest.Buyer"};
        // The display's runtime folder is each user's own.
        const std::string runtime = scratch.path() + "/run-" + std::to_string(b.uid);
        if (!std::filesystem::exists(runtime)) {
            EXPECT_TRUE(testing_files::makeFolder(runtime, b.uid, b.uid, 0700));
        }
        std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime};
        for (char** e = environ; *e; ++e)
            if (!std::string(*e).starts_with("XDG_RUNTIME_DIR="))
                env.emplace_back(*e);
        env.insert(env.end(), {std::string("VOROVOZ_TEST_SHARED_DIR=") + data, std::string(kRoleVariable) + "=" + role,
                               std::string(kNameVariable) + "=" + name,
                               std::string(kDoneVariable) + "=" + std::to_string(done[1])});
        std::vector<char*> argv = testing_process::nullEnded(args), envp = testing_process::nullEnded(env);
        pid_t pid = ::fork();
        if (pid == 0) {
            // Only system calls here: the child of a process with threads.
            if (!testing_files::becomeBuyer(b.uid))
                ::_exit(100);
            ::umask(b.umask);
            ::execve(self.c_str(), argv.data(), envp.data());
            ::_exit(101);
        }
        ::close(done[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        char word[8] = {};
        ssize_t n = ::read(done[0], word, sizeof word - 1);
        ::close(done[0]);
        if (WIFSIGNALED(status))
            return WTERMSIG(status) == SIGKILL ? "killed" : "signal " + std::to_string(WTERMSIG(status));
        if (n == 4 && std::string(word) == "done" && WEXITSTATUS(status) == 0)
            return "done";
        return "exit " + std::to_string(WEXITSTATUS(status));
    }

    // What each file of the data folder gives beyond the folder, one line each; "" when nothing.
    std::string beyondTheFolder() {
        std::ostringstream out;
        const bool othersShut = (GetParam().mode & 0007) == 0;
        for (const auto& e : std::filesystem::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            if (!S_ISREG(st.st_mode)) {
                out << name << ": not a regular file\n";
                continue;
            }
            mode_t m = st.st_mode & 07777;
            if (st.st_gid != kBuyers)
                out << name << ": group " << st.st_gid << "\n";
            if (m & 07111)
                out << name << ": execute, set-ID or sticky bits " << std::oct << m << std::dec << "\n";
            if ((m & 0002) || (othersShut && (m & 0007)))
                out << name << ": others " << std::oct << m << std::dec << "\n";
            // Every entry of an access list: no execute, and others as the folder lets them.
            host::ProgramResult acl = host::runProgram({"getfacl", "-n", "-p", "-E", e.path().string()});
            std::istringstream lines(acl.output);
            for (std::string line; std::getline(lines, line);) {
                if (line.empty() || line[0] == '#')
                    continue;
                std::string rights = line.substr(line.rfind(':') + 1);
                if (rights.find('x') != std::string::npos)
                    out << name << ": " << line << "\n";
                if (line.rfind("other:", 0) == 0 && othersShut && rights != "---")
                    out << name << ": " << line << "\n";
            }
        }
        return out.str();
    }

    // What of the engine's files the group may not read and write (the start's lock file, which
    // only needs reading, and the printouts apart); "" when nothing.
    std::string shutToTheGroup() {
        std::ostringstream out;
        for (const auto& e : std::filesystem::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (name == "VOROVOZ.LCK" || name.ends_with(".pdf"))
                continue;
            host::ProgramResult acl = host::runProgram({"getfacl", "-n", "-p", "-E", e.path().string()});
            std::string group, mask;
            std::istringstream lines(acl.output);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("group::", 0) == 0)
                    group = line.substr(7);
                if (line.rfind("group:" + std::to_string(kBuyers) + ":", 0) == 0)
                    group = line.substr(line.rfind(':') + 1);
                if (line.rfind("mask::", 0) == 0)
                    mask = line.substr(6);
            }
            if (group.substr(0, 2) != "rw" || (!mask.empty() && mask.substr(0, 2) != "rw"))
                out << name << ": group " << group << " mask " << mask << "\n";
        }
        return out.str();
    }

    uid_t ownerOf(const std::string& name) {
        struct stat st {};
        ::lstat((data + "/" + name).c_str(), &st);
        return st.st_uid;
    }

    // Empties an index in place, as a tool might leave it: the next start builds it again.
    void damage(const std::string& index) {
        int fd = ::open((data + "/" + index).c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(fd, 0) << index;
        ::close(fd);
    }

    // Each index of the supplier table leads to the table's live suppliers, as Perl's XBase reads
    // them (nobody here wrote it); answers them sorted, "|" between.
    std::string suppliersByXBase() {
        static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
my ($dir) = @ARGV;
my $t = XBase->new("$dir/LIEF.DBF") or die XBase->errstr;
my (%name, %deleted, @live);
for my $i (0 .. $t->last_record) {
    my ($deleted, $v) = $t->get_record($i, 'LIEFNAME');
    $v =~ s/\s+$//;
    if ($deleted) { $deleted{$i + 1} = 1; next; }
    $name{$i + 1} = $v;
    push @live, $v;
}
my $all = join('|', sort @live);
for my $file (qw(LIEF1.NTX LIEF2.NTX LIEF3.NTX LIEF4.NTX)) {
    my $index = XBase::Index->new("$dir/$file", type => 'C') or die XBase::Index->errstr;
    $index->prepare_select or die $index->errstr;
    my @walk;
    while (my ($key, $recno) = $index->fetch) { push @walk, $name{$recno} // "?$recno" unless $deleted{$recno}; }
    my $walked = join('|', sort @walk);
    print "$file: $walked\n" if $walked ne $all;
}
print "$all\n";
)PERL";
        host::ProgramResult r = host::runProgram({"perl", "-e", kScript, data});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }
};

TEST_P(TwoBuyersDay, EachDoesTheWholeDayOnTheOthersFilesAndNoFileGivesMoreThanTheFolder) {
    const FolderCase& c = GetParam();
    const Buyer& a = c.first;
    const Buyer& b = c.second;
    auto check = [&](const std::string& after) {
        EXPECT_EQ(beyondTheFolder(), "") << "after " << after;
        EXPECT_EQ(shutToTheGroup(), "") << "after " << after;
    };

    // The first starts the program on the new folder: every file is hers.
    ASSERT_EQ(step(a, "day", "A1"), "done") << a.who << " on the new folder";
    ASSERT_EQ(ownerOf("LIEF.DBF"), a.uid);
    check(std::string(a.who) + "'s first day");

    // The other works on her files, and builds the index she made again.
    damage("LIEF3.NTX");
    ASSERT_EQ(step(b, "day", "B1"), "done") << b.who << " on " << a.who << "'s files";
    EXPECT_EQ(ownerOf("LIEF3.NTX"), b.uid) << "the damaged index was not built again";
    check(std::string(b.who) + "'s day");

    // And the first on his.
    damage("LIEF3.NTX");
    damage("LGRP11.NTX");
    ASSERT_EQ(step(a, "day", "A2"), "done") << a.who << " on " << b.who << "'s files";
    EXPECT_EQ(ownerOf("LIEF3.NTX"), a.uid) << "the damaged index was not built again";
    check(std::string(a.who) + "'s second day");

    // One is killed in a save; the other goes on, and the other way round.
    ASSERT_EQ(step(b, "killed", "B2"), "killed");
    check(std::string(b.who) + " killed");
    ASSERT_EQ(step(a, "day", "A3"), "done") << a.who << " after " << b.who << " was killed";
    check(std::string(a.who) + " after the kill");
    ASSERT_EQ(step(a, "killed", "A4"), "killed");
    ASSERT_EQ(step(b, "day", "B3"), "done") << b.who << " after " << a.who << " was killed";
    check(std::string(b.who) + " after the kill");

    // Every supplier entered is there once, the deleted ones gone, and each index leads to them all.
    std::string stored = suppliersByXBase();
    for (const char* kept : {"A11", "B11", "A21", "A31", "B31"})
        EXPECT_NE(stored.find(kept), std::string::npos) << kept << " lost: " << stored;
    for (const char* gone : {"A12", "B12", "A22", "A32", "B32"})
        EXPECT_EQ(stored.find(gone), std::string::npos) << gone << " not deleted: " << stored;
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1) << "an index lacks suppliers: " << stored;
}

constexpr Buyer kAnnaPrivate{"Anna", kAnna, 077}, kAnnaOpen{"Anna", kAnna, 002};
constexpr Buyer kBerndPrivate{"Bernd", kBernd, 077}, kBerndOpen{"Bernd", kBernd, 002};

INSTANTIATE_TEST_SUITE_P(
    Folders, TwoBuyersDay,
    ::testing::Values(FolderCase{"2770 Anna 077 Bernd 002", 02770, false, kAnnaPrivate, kBerndOpen},
                      FolderCase{"2770 Bernd 077 Anna 002", 02770, false, kBerndPrivate, kAnnaOpen},
                      FolderCase{"2775 Anna 077 Bernd 002", 02775, false, kAnnaPrivate, kBerndOpen},
                      FolderCase{"2775 Bernd 077 Anna 002", 02775, false, kBerndPrivate, kAnnaOpen},
                      FolderCase{"2770 list Anna 077 Bernd 002", 02770, true, kAnnaPrivate, kBerndOpen},
                      FolderCase{"2770 list Bernd 077 Anna 002", 02770, true, kBerndPrivate, kAnnaOpen},
                      FolderCase{"2775 list Anna 077 Bernd 002", 02775, true, kAnnaPrivate, kBerndOpen}),
    [](const ::testing::TestParamInfo<FolderCase>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
