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
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/ps.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/events/ui_test_support.h"
#include "tests/platform/print/print_test_support.h"
#include "tests/platform/sys/self_run.h"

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
        {"no file, Anna's umask 377, which keeps even her own rights", 0, 0, "", "", 0377, 0400, ""},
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

// Bernd, who may remove names in the folder, takes Anna's finished printout away from the name it
// was written under after its last look there, just before it takes its place, and lays a link to
// a private file of hers or a file of his own there. What takes the place is her printout all the
// same, to a file she named and to a file of its own in her documents folder alike; what Bernd laid
// stays where he laid it, and nothing else is left in the folder.
TEST_F(PrintoutInSharedFolder, APrintoutTakenFromItsNameJustBeforeItsPlaceIsPutThereAllTheSame) {
    const std::string notes = root_ + "/notizen.txt";
    std::ofstream(notes) << "geheim";
    ASSERT_EQ(::chown(notes.c_str(), kAnna, kAnna), 0);
    ASSERT_EQ(::chmod(notes.c_str(), 0600), 0);
    const std::string config = root_ + "/config";
    fs::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << shared_ << "\"\n";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string keptDefault = defaultPdfFile();
    setDefaultPdfFile({});

    struct Case {
        const char* what;
        bool ownFile;  // without an output file: a file of its own in the documents folder
        std::function<bool(const std::string& written)> lay;  // run as Bernd with umask 022
        bool removes = false;  // Bernd removes the printout rather than move it aside
    };
    const Case cases[] = {
        {"a link to Anna's notes, at the name she gave", false,
         [&](const std::string& written) { return ::symlink(notes.c_str(), written.c_str()) == 0; }},
        {"a file of Bernd's, at the name she gave", false,
         [&](const std::string& written) { return bool(std::ofstream(written) << "Bernds Blatt"); }},
        {"a link to Anna's notes, in her documents folder", true,
         [&](const std::string& written) { return ::symlink(notes.c_str(), written.c_str()) == 0; }},
        {"a file of Bernd's, in her documents folder", true,
         [&](const std::string& written) { return bool(std::ofstream(written) << "Bernds Blatt"); }},
        {"a link to Anna's notes where her printout is no more, at the name she gave", false,
         [&](const std::string& written) { return ::symlink(notes.c_str(), written.c_str()) == 0; }, true},
        {"a file of Bernd's where her printout is no more, in her documents folder", true,
         [&](const std::string& written) { return bool(std::ofstream(written) << "Bernds Blatt"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder();
        ASSERT_TRUE(as(kBernd, 002, [&] { return bool(std::ofstream(name_) << "alter Druck"); }));
        std::string written;
        struct stat laid {};
        bool swapped = false;
        detail::setPrintoutPlacingHook([&](const std::string& name) {
            written = name;
            // Bernd is another process's user: a thread of his own, this one being Anna's. It starts
            // as she is, and takes the saved superuser's id back first to become him.
            std::thread([&] {
                ::syscall(SYS_setresuid, 0, 0, 0);
                swapped = as(kBernd, 022, [&] {
                    bool taken = c.removes ? ::unlink(name.c_str()) == 0
                                           : ::rename(name.c_str(), (name + ".weg").c_str()) == 0;
                    return taken && c.lay(name) &&
                           ::lstat(name.c_str(), &laid) == 0;
                });
            }).join();
        });
        std::string error;
        std::string output;
        {
            ActingAs anna(kAnna, 022);
            ASSERT_TRUE(anna.acting());
            Printer printer("PDF");
            PrinterSettings settings;
            settings.outputFile = c.ownFile ? std::string() : name_;
            printer.setSettings(settings);
            if (printer.startDoc("Preisvergleich")) {
                printer.presentationSpace()->drawText(PointF{200, 2800}, "Preisvergleich 4711");
                printer.endDoc();
            }
            error = printer.lastError();
            output = printer.lastOutput();
        }
        detail::setPrintoutPlacingHook({});
        ASSERT_TRUE(swapped) << written;

        EXPECT_EQ(contentOf(notes), "geheim");
        struct stat now {};
        EXPECT_TRUE(::lstat(written.c_str(), &now) == 0 && now.st_ino == laid.st_ino)
            << "what Bernd laid was removed";
        const std::string bernds = fs::path(written).filename().string();
        if (c.removes) {
            // Nothing is left to put in place: the print fails and the earlier file stays.
            EXPECT_THAT(error, HasSubstr("kann nicht geschrieben werden"));
            EXPECT_EQ(output, "");
            EXPECT_EQ(contentOf(name_), "alter Druck");
            EXPECT_THAT(namesInFolder(), ::testing::UnorderedElementsAre(bernds, "Preisvergleich.pdf"));
            continue;
        }
        EXPECT_EQ(error, "");
        const std::string place = c.ownFile ? output : name_;
        struct stat st {};
        EXPECT_EQ(::lstat(place.c_str(), &st), 0) << place;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "what Bernd laid took the printout's place";
        EXPECT_EQ(st.st_uid, kAnna);
        EXPECT_THAT(contentOf(place), ::testing::StartsWith("%PDF"));
        EXPECT_THAT(poppler({"pdftotext", place, "-"}), HasSubstr("Preisvergleich 4711"));
        // Bernd's earlier printout stays beside a file of its own; the name Anna gave is replaced.
        std::vector<std::string> expected = {bernds, bernds + ".weg", fs::path(place).filename().string()};
        if (c.ownFile)
            expected.push_back("Preisvergleich.pdf");
        EXPECT_THAT(namesInFolder(), ::testing::UnorderedElementsAreArray(expected));
    }

    setDefaultPdfFile(keptDefault);
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// Anna's printout to the shared folder is put in its place by a station that is killed (SIGKILL) at
// that moment, linked into its folder beside the place and not yet renamed: it leaves that folder
// alone, which only she may open, no printout under another name beside it. Her next printout there
// takes the folder out, and what stays in the shared folder is her printout and nothing else. The
// killed station is this test program run again, as Anna, held in the placing until it is killed.
TEST_F(PrintoutInSharedFolder, APrintoutKilledWhilePutInPlaceLeavesNothingAfterTheNextPrintThere) {
    if (const char* held = std::getenv("PRINTOUT_HELD_IN")) {
        // The killed station: its own scratch folder is not used.
        fs::remove_all(root_);
        root_.clear();
        name_ = std::string(held) + "/Preisvergleich.pdf";
        const int tell = std::atoi(std::getenv("PRINTOUT_HELD_TELLS"));
        files::detail::setPlacingFolderHook([tell](const std::string& folder) {
            ssize_t n = ::write(tell, folder.data(), folder.size());
            (void)n;
            ::close(tell);
            for (;;)
                ::pause();
        });
        ::alarm(300);
        ADD_FAILURE() << annaPrints(022);
        return;
    }
    freshFolder();
    ASSERT_EQ(annaPrints(022), "");
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    pid_t station = testing_process::startSelf(
        "PrintoutInSharedFolder.APrintoutKilledWhilePutInPlaceLeavesNothingAfterTheNextPrintThere",
        {"PRINTOUT_HELD_IN=" + shared_, "PRINTOUT_HELD_TELLS=" + std::to_string(told[1])});
    ::close(told[1]);
    ASSERT_GT(station, 0);
    char made[256];
    // The end of the pipe comes with the station's end, where it never got there.
    ssize_t n = ::read(told[0], made, sizeof made);
    ::close(told[0]);
    const std::string folder = n > 0 ? std::string(made, size_t(n)) : std::string();
    ::kill(station, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(station, &status, 0), station);
    ASSERT_NE(folder, "") << "the station never put its printout in place";

    EXPECT_THAT(namesInFolder(), ::testing::UnorderedElementsAre(folder, "Preisvergleich.pdf"));
    struct stat left {};
    ASSERT_EQ(::lstat((shared_ + "/" + folder).c_str(), &left), 0);
    EXPECT_EQ(left.st_uid, kAnna);
    EXPECT_EQ(left.st_mode & 0777, 0700u);
    EXPECT_THAT(poppler({"pdftotext", shared_ + "/" + folder + "/new", "-"}),
                HasSubstr("Preisvergleich 4711"));

    EXPECT_EQ(annaPrints(022), "");
    EXPECT_THAT(namesInFolder(), ::testing::ElementsAre("Preisvergleich.pdf"));
    EXPECT_THAT(poppler({"pdftotext", name_, "-"}), HasSubstr("Preisvergleich 4711"));
}

}  // namespace
}  // namespace host::testing
