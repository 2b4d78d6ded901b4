// A printout to a file in a folder the buyers' group shares (set-group-ID, perhaps with an access
// list for new files), where another member may have left a file, a folder or a link at its name.
// Anna's printout takes the place only of a file she may write, keeps its group and access, gets
// what the folder gives new files where there was none, and never writes through a link.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/gfx/ps.h"
#include "platform/print/printer.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/events/ui_test_support.h"
#include "tests/platform/print/print_test_support.h"

namespace host::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr gid_t kBuyers = 61000;
constexpr uid_t kAnna = 61001;
constexpr uid_t kBernd = 61002;

std::string contentOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// This thread alone becomes the member uid of kBuyers, with umask, until the object ends: the system
// keeps who a thread is for each thread, and the C library's calls would change every thread of the
// test. The saved superuser's id takes the thread back.
class ActingAs {
public:
    ActingAs(uid_t uid, mode_t umask) : umask_(::umask(umask)) {
        gid_t groups[] = {gid_t(uid), kBuyers};
        acting_ = ::syscall(SYS_setgroups, 2, groups) == 0 && ::syscall(SYS_setresgid, uid, uid, 0) == 0 &&
                  ::syscall(SYS_setresuid, uid, uid, 0) == 0;
    }
    ~ActingAs() {
        ::syscall(SYS_setresuid, 0, 0, 0);
        ::syscall(SYS_setresgid, 0, 0, 0);
        ::syscall(SYS_setgroups, 0, nullptr);
        ::umask(umask_);
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    bool acting() const { return acting_; }

private:
    mode_t umask_;
    bool acting_ = false;
};

class PrintoutInSharedFolder : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "playing two members of a group needs the superuser";
        std::string pattern = (fs::temp_directory_path() / "printout-shared-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ::chmod(root_.c_str(), 0711);
        shared_ = root_ + "/daten";
        name_ = shared_ + "/Preisvergleich.pdf";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
        UiTest::TearDown();
    }

    // The shared folder, empty, root's with the group kBuyers, set-group-ID.
    void freshFolder(mode_t mode = 02775) {
        fs::remove_all(shared_);
        ASSERT_EQ(::mkdir(shared_.c_str(), 0700), 0);
        ASSERT_EQ(::chown(shared_.c_str(), 0, kBuyers), 0);
        ASSERT_EQ(::chmod(shared_.c_str(), mode), 0);
    }

    // Runs lay as uid with umask in this thread.
    static bool as(uid_t uid, mode_t umask, const std::function<bool()>& lay) {
        ActingAs user(uid, umask);
        return user.acting() && lay();
    }

    // Anna prints one page to the name with umask; her printer's error, "" when it printed.
    std::string annaPrints(mode_t umask) {
        ActingAs anna(kAnna, umask);
        if (!anna.acting())
            return "could not act as Anna";
        Printer printer("PDF");
        PrinterSettings settings;
        settings.outputFile = name_;
        printer.setSettings(settings);
        if (!printer.startDoc("Preisvergleich"))
            return printer.lastError();
        printer.presentationSpace()->drawText(PointF{200, 2800}, "Preisvergleich 4711");
        if (!printer.endDoc())
            return printer.lastError();
        return "";
    }

    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(shared_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FakePrintSystem system_;
    std::string root_;
    std::string shared_;
    std::string name_;
};

// Where Anna may write the file at the name, or nothing is there, her printout takes its place with
// the group and access that file had, or those the folder gives a new file.
TEST_F(PrintoutInSharedFolder, ThePrintoutKeepsTheAccessOfTheFileItReplacesOrGetsTheFoldersForNewFiles) {
    struct Case {
        const char* what;
        uid_t owner;  // who made the file at the name before, 0: nobody
        mode_t ownerUmask;
        std::string list;             // the earlier file's access list, "": none
        std::string listForNewFiles;  // the folder's, "": none
        mode_t annasUmask;
        mode_t mode;        // the printout's permission bits
        std::string entry;  // a line its access list shows, "": none asked for
        mode_t folder = 02775;
    };
    const Case cases[] = {
        {"Bernd's file the group may write", kBernd, 002, "", "", 022, 0664, ""},
        {"Anna's own file the group may read", kAnna, 022, "", "", 002, 0644, ""},
        {"Bernd's file whose list names Anna", kBernd, 077, "u::rw-,u:61001:rw-,g::---,m::rw-,o::---", "",
         022, 0660, "user:61002:rw-"},
        {"no file, Anna's umask 002", 0, 0, "", "", 002, 0664, ""},
        {"no file, Anna's umask 077", 0, 0, "", "", 077, 0600, ""},
        // Others, whom the folder keeps out, get nothing a moved or linked printout would show them.
        {"no file, Anna's umask 002, a folder others may not enter", 0, 0, "", "", 002, 0660, "", 02770},
        {"no file, a list for new files that lets others read, a folder others may not enter", 0, 0, "",
         "u::rwx,g::rwx,o::r-x", 002, 0660, "", 02770},
        {"no file, the folder's list for new files", 0, 0, "", "u::rwx,g::rwx,u:61002:rwx,m::rwx,o::---", 077,
         0660, "user:61002:rw-\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder(c.folder);
        if (!c.listForNewFiles.empty())
            access_lists::setListForNewFiles(shared_, c.listForNewFiles);
        ASSERT_TRUE(c.owner == 0 ||
                    as(c.owner, c.ownerUmask, [&] { return bool(std::ofstream(name_) << "alter Druck"); }));
        if (!c.list.empty())
            access_lists::setAccessList(name_, c.list);

        EXPECT_EQ(annaPrints(c.annasUmask), "");

        EXPECT_THAT(contentOf(name_), ::testing::StartsWith("%PDF"));
        struct stat st {};
        ASSERT_EQ(::lstat(name_.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, kBuyers);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
        if (!c.entry.empty()) {
            EXPECT_THAT(access_lists::accessListOf(name_), HasSubstr(c.entry));
        }
        if (c.owner == kBernd) {
            EXPECT_TRUE(as(kBernd, 022, [&] {
                int fd = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
                return fd >= 0 && ::close(fd) == 0;
            })) << "Bernd lost his own printout";
        }
        EXPECT_THAT(namesInFolder(), ::testing::ElementsAre("Preisvergleich.pdf"));
    }
}

// What Anna may not write, or what is no file, stays at the name as it was, and her print fails
// and says so, leaving nothing of its own in the folder. A link is replaced, never written through.
TEST_F(PrintoutInSharedFolder, AFileTheUserMayNotWriteStaysAndThePrintSaysWhy) {
    const std::string notes = root_ + "/notizen.txt";
    std::ofstream(notes) << "geheim";
    struct Case {
        const char* what;
        std::function<bool()> lay;  // run as Bernd with umask 022
        bool printed;
    };
    const Case cases[] = {
        {"Bernd's file the group may only read", [&] { return bool(std::ofstream(name_) << "alter Druck"); },
         false},
        {"a folder", [&] { return ::mkdir(name_.c_str(), 0775) == 0; }, false},
        {"a link to a file of Anna's", [&] { return ::symlink(notes.c_str(), name_.c_str()) == 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder();
        ASSERT_TRUE(as(kBernd, 022, c.lay));
        struct stat laid {};
        ASSERT_EQ(::lstat(name_.c_str(), &laid), 0);

        std::string error = annaPrints(022);

        EXPECT_EQ(contentOf(notes), "geheim");
        struct stat now {};
        ASSERT_EQ(::lstat(name_.c_str(), &now), 0);
        if (c.printed) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(S_ISREG(now.st_mode));
            EXPECT_THAT(contentOf(name_), ::testing::StartsWith("%PDF"));
        } else {
            EXPECT_THAT(error, HasSubstr("kann nicht geschrieben werden"));
            EXPECT_EQ(now.st_ino, laid.st_ino);
            EXPECT_EQ(now.st_mode, laid.st_mode);
            if (S_ISREG(now.st_mode)) {
                EXPECT_EQ(contentOf(name_), "alter Druck");
            }
        }
        EXPECT_THAT(namesInFolder(), ::testing::ElementsAre("Preisvergleich.pdf"));
    }
}

}  // namespace
}  // namespace host::testing
