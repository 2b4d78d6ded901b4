// The user's own files in folders others may share: a settings file is read and written through a
// link only where nobody but the user could have laid it, opened once and checked there, and
// written keeping its mode and group.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "buyers_group.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/file_racers.h"
#include "tests/platform/held_open.h"
#include "tests/platform/held_removal.h"
#include "platform/sys/files.h"
#include "platform/sys/folder_trust.h"
#include "scratch_dir.h"
#include "unprivileged_run.h"

namespace fs = std::filesystem;
namespace files = host::files;
using testing_files::asBuyer;
using testing_files::asUnprivilegedUser;
using testing_files::becomeBuyer;
using testing_files::kAnna;
using testing_files::kBernd;
using testing_files::kBuyers;
using testing_files::ScratchDir;

namespace {

std::string readAll(int handle) {
    std::string text = files::readString(handle, 1 << 20);
    files::close(handle);
    return text;
}

// Runs body in a child as user and group "nobody", with no other group; answers its exit status.
int asNobody(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// The output of the program file run as uid, or "" when it cannot be run.
std::string runAs(uid_t uid, const std::string& file) {
    int out[2];
    if (::pipe(out) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        if (becomeBuyer(uid))
            ::execl(file.c_str(), file.c_str(), "-u", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return text;
}

struct stat statOf(const std::string& file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return st;
}

}  // namespace

// A settings file kept in the user's own folder and linked from the start folder: the link is
// followed only where nobody else could have laid it there or renamed another over it.
TEST(OwnFiles, ALinkIsFollowedOnlyWhereNobodyButTheUserCouldHaveLaidIt) {
    struct Case {
        const char* what;
        fs::perms shared;    // the mode of the folder the link lies in
        bool viaOpenFolder;  // the link leads on through a second link in a folder anyone may write
        bool othersLink;     // the link belongs to another user (set up by the superuser only)
        std::string target;  // what the link names, from the shared folder
        bool followed;
        int error = ELOOP;   // the refusal's code
    };
    const fs::perms own = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    const Case cases[] = {
        {"the user's own folder", own, false, false, "../home/set.ini", true},
        {"a folder the group may write", own | fs::perms::group_write, false, false, "../home/set.ini",
         false},
        {"a folder anyone may write", fs::perms::all, false, false, "../home/set.ini", false},
        {"a sticky folder anyone may write", fs::perms::all | fs::perms::sticky_bit, false, false,
         "../home/set.ini", false},
        {"a chain through a folder anyone may write", own, true, false, "../open/hop.ini", false},
        {"another user's link in the user's folder", own, false, true, "../home/set.ini", false},
        {"a link to a file not there yet", fs::perms::all, false, false, "../home/new.ini", false},
        // The folder the file lies in may be shared; a folder on the way to it may not.
        {"a file in a folder anyone may write", own, false, false, "../open/set.ini", true},
        {"a way through a folder anyone may write", own, false, false, "../open/home/set.ini", false, ENOLINK},
        {"a way through the user's folder in a sticky one", own, false, false, "../sticky/home/set.ini", true},
        {"a way through a link in a folder anyone may write", own, false, false, "../open/to-home/set.ini",
         false, ENOLINK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersLink && ::geteuid() != 0)
            continue;  // only the superuser can give a link to another user
        ScratchDir root;
        fs::create_directory(root / "home");
        fs::create_directory(root / "shared");
        fs::create_directory(root / "open");
        fs::permissions(root / "open", fs::perms::all);
        fs::create_directory(root / "sticky");
        fs::permissions(root / "sticky", fs::perms::all | fs::perms::sticky_bit);
        root.write("home/set.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
        fs::create_symlink(c.target, root / "shared/VOROVOZ.INI");
        fs::create_symlink("../home/set.ini", root / "open/hop.ini");
        fs::create_symlink("../home", root / "open/to-home");
        for (const char* way : {"open", "sticky"}) {
            fs::create_directory(root / (std::string(way) + "/home"));
            root.write(std::string(way) + "/home/set.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
        }
        root.write("open/set.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
        const std::string reached = c.target.substr(3);
        if (c.othersLink) {
            ASSERT_EQ(::lchown((root / "shared/VOROVOZ.INI").c_str(), kBernd, kBernd), 0);
        }
        fs::permissions(root / "shared", c.shared);

        int handle = files::openOwn(root / "shared/VOROVOZ.INI", 1000);
        int openError = files::lastError();
        bool wrote = files::writeWhole(root / "shared/VOROVOZ.INI", "[OPTIONS]\r\nSOUND=OFF\r\n");
        int writeError = files::lastError();

        EXPECT_TRUE(fs::is_symlink(root / "shared/VOROVOZ.INI"));
        if (c.followed) {
            ASSERT_GT(handle, 0) << openError;
            EXPECT_EQ(readAll(handle), "[OPTIONS]\r\nSOUND=ON\r\n");
            EXPECT_TRUE(wrote) << writeError;
            EXPECT_EQ(root.read(reached), "[OPTIONS]\r\nSOUND=OFF\r\n");
        } else {
            if (handle > 0)
                ADD_FAILURE() << "read through the link: " << readAll(handle);
            EXPECT_EQ(openError, c.error);
            EXPECT_FALSE(wrote);
            EXPECT_EQ(writeError, c.error);
            for (const char* file : {"home/set.ini", "open/home/set.ini"})
                EXPECT_EQ(root.read(file), "[OPTIONS]\r\nSOUND=ON\r\n") << file;
            EXPECT_FALSE(root.has("home/new.ini"));
        }
        fs::permissions(root / "shared", fs::perms::owner_all);
    }
}

// Whoever may change a folder may move into it any file they may rename where it lies, one of Anna's
// own too, and a file keeps its owner wherever it is moved. So Anna's program takes a settings file
// from a folder others may change only as the folder owner's, or as hers where she may add files
// there (and so may have made it); from a folder nobody but she or the superuser may change, any
// file. Who may change the folder is read from its owner and its access list, never from its
// permission bits (which show a list's mask) nor from a user database.
TEST(OwnFiles, AFileInAFolderOthersMayChangeIsTakenOnlyAsItsOwnersOrAsTheUsersWhereSheMayAddFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users needs the superuser";
    struct Case {
        const char* what;
        uid_t folderOwner;
        mode_t mode;       // of the folder, which belongs to the buyers' group
        const char* list;  // the folder's access list in setfacl's words, or nullptr
        uid_t fileOwner;
        bool taken;
    };
    const char* const kBerndMayWrite = "u::rwx,u:61002:rwx,g::r-x,m::rwx,o::r-x";
    const char* const kOnlyAnnaMayWrite = "u::rwx,u:61001:rwx,g::r-x,m::rwx,o::r-x";
    const Case cases[] = {
        {"her own folder, a colleague's file", kAnna, 0755, nullptr, kBernd, true},
        {"her folder the group may change, her file", kAnna, 02770, nullptr, kAnna, true},
        {"her folder the group may change, a member's file", kAnna, 02770, nullptr, kBernd, false},
        {"her folder whose list lets a colleague change it, his file", kAnna, 0755, kBerndMayWrite, kBernd,
         false},
        {"her folder whose list names only her to write, a colleague's file", kAnna, 0755, kOnlyAnnaMayWrite,
         kBernd, true},
        {"a colleague's folder, his file", kBernd, 0755, nullptr, kBernd, true},
        {"a colleague's folder, her file moved in", kBernd, 0755, nullptr, kAnna, false},
        {"a colleague's folder the group may change, her file", kBernd, 02770, nullptr, kAnna, true},
        {"a colleague's folder his list lets her add files to, her file", kBernd, 0755, kOnlyAnnaMayWrite,
         kAnna, true},
        {"the group's folder, her file", 0, 02770, nullptr, kAnna, true},
        {"the group's folder, a member's file", 0, 02770, nullptr, kBernd, false},
        {"the group's folder, the superuser's file", 0, 02770, nullptr, 0, true},
        {"the group's sticky folder, a member's file", 0, 03770, nullptr, kBernd, false},
        {"the superuser's folder nobody else may change, her file", 0, 0755, nullptr, kAnna, true},
        {"the superuser's folder the group may only read, a member's file", 0, 02750, nullptr, kBernd, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir root;
        ::chmod(root.path().c_str(), 0711);
        const std::string start = root / "start";
        const std::string file = start + "/VOROVOZ.INI";
        ASSERT_TRUE(testing_files::makeFolder(start, c.folderOwner, kBuyers, c.mode));
        if (c.list)
            access_lists::setAccessList(start, c.list);
        root.write("start/VOROVOZ.INI", "[OPTIONS]\r\nSOUND=ON\r\n");
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, kBuyers), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

        EXPECT_TRUE(asBuyer(kAnna, [&] {
            int handle = files::openOwn(file, 1000);
            if (!c.taken)
                return handle < 0 && files::lastError() == files::kLaidByAnother;
            return handle > 0 && readAll(handle) == "[OPTIONS]\r\nSOUND=ON\r\n";
        }));
    }
}

TEST(OwnFiles, OnlyARegularFileNoLargerThanTheBoundIsOpened) {
    ScratchDir dir;
    dir.write("ten.ini", std::string(10, 'x'));
    dir.write("eleven.ini", std::string(11, 'x'));
    fs::create_directory(dir / "folder.ini");
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    // Marked to run with its owner's rights, or with its group's: a program laid there.
    for (auto [name, mode] : {std::pair{"owner.ini", 04644}, std::pair{"group.ini", 02644}}) {
        dir.write(name, std::string(10, 'x'));
        ASSERT_EQ(::chmod((dir / name).c_str(), mode_t(mode)), 0);
        ASSERT_EQ(statOf(dir / name).st_mode & 07777, mode_t(mode)) << name;
    }
    struct Case {
        const char* name;
        int error;
    };
    for (const Case c : {Case{"ten.ini", 0}, Case{"eleven.ini", EFBIG}, Case{"folder.ini", EISDIR},
                         Case{"pipe.ini", EINVAL}, Case{"missing.ini", ENOENT}, Case{"owner.ini", ENOEXEC},
                         Case{"group.ini", ENOEXEC}}) {
        SCOPED_TRACE(c.name);
        int handle = files::openOwn(dir / c.name, 10);
        EXPECT_EQ(files::lastError(), c.error);
        if (c.error == 0) {
            EXPECT_EQ(readAll(handle), std::string(10, 'x'));
        } else {
            EXPECT_EQ(handle, -1);
        }
    }
}

// In a folder the user may not add a file to, the settings file is written in place: never when it
// has a second name, which may be another user's file laid there.
TEST(OwnFiles, AFileWithASecondNameIsNotWrittenInPlace) {
    if (!asUnprivilegedUser())
        return;
    ScratchDir dir;
    fs::create_directory(dir / "start");
    dir.write("secret", "mine\n");
    fs::create_hard_link(dir / "secret", dir / "start/set.ini");
    fs::permissions(dir / "start", fs::perms::owner_read | fs::perms::owner_exec);
    bool ok = files::writeWhole(dir / "start/set.ini", "[OPTIONS]\r\n");
    int error = files::lastError();
    fs::permissions(dir / "start", fs::perms::owner_all);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, EMLINK);
    EXPECT_EQ(dir.read("secret"), "mine\n");
}

// A settings file the group shares keeps its group and its read and write bits when a member saves
// it; one of a group the writer is not in is written in place, keeping group and mode, rather than
// given to the writer's.
TEST(OwnFiles, AWriteKeepsTheFilesGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another group needs the superuser";
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0777);
    dir.write("set.ini", "[OPTIONS]\r\n");
    ASSERT_EQ(::chown((dir / "set.ini").c_str(), 0, kBuyers), 0);
    ASSERT_EQ(::chmod((dir / "set.ini").c_str(), 0664), 0);
    ASSERT_TRUE(files::writeWhole(dir / "set.ini", "[OPTIONS]\r\nA=1\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "set.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kBuyers);
    EXPECT_EQ(st.st_mode & 07777, 0664u);

    ASSERT_EQ(::chmod((dir / "set.ini").c_str(), 0666), 0);
    ino_t before = st.st_ino;
    EXPECT_EQ(asNobody([&] { return files::writeWhole(dir / "set.ini", "[OPTIONS]\r\nA=2\r\n") ? 0 : 1; }),
              0);
    ASSERT_EQ(::stat((dir / "set.ini").c_str(), &st), 0);
    EXPECT_EQ(dir.read("set.ini"), "[OPTIONS]\r\nA=2\r\n");
    EXPECT_EQ(st.st_gid, kBuyers);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_ino, before);
    EXPECT_EQ(dir.entryCount(), 1u);
}

// Bernd lays a small program of mode 6777 where Anna's settings file lives, its settings lines after
// its bytes. Anna's save keeps those bytes as a line, but what it writes is never a program: nothing
// of hers that Bernd could run as her. Her program does not read such a file as settings at all.
TEST(OwnFiles, AProgramLaidInPlaceOfTheSettingsFileNeverBecomesTheUsersProgram) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users needs the superuser; the modes of a save are covered by "
                        "WriteWhole.AFileWrittenGetsNoBitsButReadAndWrite";
    std::ifstream in("/usr/bin/id", std::ios::binary);
    const std::string program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(program.empty());
    struct Case {
        const char* what;
        mode_t folder;         // the start folder, Bernd's, of the group
        bool written;          // Anna's save writes the file (as a new one of hers)
    };
    for (const Case c : {Case{"a start folder the group shares", 02770, true},
                         Case{"a start folder only Bernd may change", 02755, false}}) {
        SCOPED_TRACE(c.what);
        ScratchDir root;
        ::chmod(root.path().c_str(), 0711);
        const std::string start = root / "start";
        const std::string file = start + "/VOROVOZ.INI";
        ASSERT_EQ(::mkdir(start.c_str(), 0700), 0);
        ASSERT_EQ(::chown(start.c_str(), kBernd, kBuyers), 0);
        ASSERT_EQ(::chmod(start.c_str(), c.folder), 0);
        ASSERT_TRUE(asBuyer(kBernd, [&] {
            std::ofstream(file, std::ios::binary) << program << "\r\n[OPTIONS]\r\nSOUND=ON\r\n";
            return ::chmod(file.c_str(), 06777) == 0;
        }));
        const std::string before = root.read("start/VOROVOZ.INI");

        EXPECT_TRUE(asBuyer(kAnna, [&] {
            int handle = files::openOwn(file, 1 << 30);
            const bool refused = handle < 0 && files::lastError() == ENOEXEC;
            if (handle > 0)
                files::close(handle);
            // As a save that kept every line it found, the program's bytes included.
            const bool wrote = files::writeWhole(file, before + "SOUND=OFF\r\n");
            return refused && wrote == c.written && (wrote || files::lastError() == ENOEXEC);
        }));

        struct stat st = statOf(file);
        if (c.written) {
            EXPECT_EQ(st.st_uid, kAnna);
            EXPECT_EQ(st.st_mode & 07777, 0666u) << std::oct << st.st_mode;  // its read and write bits kept
            EXPECT_EQ(root.read("start/VOROVOZ.INI"), before + "SOUND=OFF\r\n");
        } else {
            EXPECT_EQ(st.st_uid, kBernd);
            EXPECT_EQ(root.read("start/VOROVOZ.INI"), before);
        }
        // Bernd runs what lies there: never as Anna.
        EXPECT_NE(runAs(kBernd, file), std::to_string(kAnna) + "\n");
    }
}

// Anna's own link in her own start folder leads to the settings file in a folder Bernd made in the
// group's directory. Bernd replaces that folder with a link into Anna's ~/.ssh: her save must not
// make VOROVOZ.INI there, nor her start read anything from there. A link straight to a file in the
// group's directory is still followed.
TEST(OwnFiles, AFolderOnTheWayOfTheUsersOwnLinkThatAnotherMayChangeIsNotTaken) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users needs the superuser; the folder modes are covered by "
                        "OwnFiles.ALinkIsFollowedOnlyWhereNobodyButTheUserCouldHaveLaidIt";
    ScratchDir root;
    ::chmod(root.path().c_str(), 0711);
    for (const char* folder : {"anna", "anna/.ssh", "anna/start", "shared"})
        ASSERT_EQ(::mkdir((root / folder).c_str(), 0700), 0);
    for (const char* folder : {"anna", "anna/.ssh", "anna/start"})
        ASSERT_EQ(::chown((root / folder).c_str(), kAnna, kAnna), 0);
    ::chmod((root / "anna").c_str(), 0711);
    ::chmod((root / "anna/start").c_str(), 0755);
    ASSERT_EQ(::chown((root / "shared").c_str(), 0, kBuyers), 0);
    ::chmod((root / "shared").c_str(), 02770);
    ASSERT_TRUE(asBuyer(kBernd, [&] {
        std::ofstream(root / "shared/VOROVOZ.INI", std::ios::binary) << "[OPTIONS]\r\nSOUND=ON\r\n";
        return ::mkdir((root / "shared/team").c_str(), 02775) == 0 &&
               ::symlink((root / "shared/VOROVOZ.INI").c_str(), (root / "shared/team/VOROVOZ.INI").c_str()) == 0;
    }));
    ::chmod((root / "shared/VOROVOZ.INI").c_str(), 0664);
    ASSERT_TRUE(asBuyer(kAnna, [&] {
        return ::symlink((root / "shared/team/VOROVOZ.INI").c_str(), (root / "anna/start/team.ini").c_str()) == 0 &&
               ::symlink((root / "shared/VOROVOZ.INI").c_str(), (root / "anna/start/VOROVOZ.INI").c_str()) == 0;
    }));
    // Bernd swaps his folder for a link into Anna's key folder.
    ASSERT_TRUE(asBuyer(kBernd, [&] {
        return ::rename((root / "shared/team").c_str(), (root / "shared/team.old").c_str()) == 0 &&
               ::symlink((root / "anna/.ssh").c_str(), (root / "shared/team").c_str()) == 0;
    }));

    EXPECT_TRUE(asBuyer(kAnna, [&] {
        int handle = files::openOwn(root / "anna/start/team.ini", 1000);
        const bool unread = handle < 0 && files::lastError() == ENOLINK;
        const bool unwritten = !files::writeWhole(root / "anna/start/team.ini", "[OPTIONS]\r\nSOUND=OFF\r\n") &&
                               files::lastError() == ENOLINK;
        // Her link to the file in the group's directory itself is followed.
        bool sharedWritten = files::writeWhole(root / "anna/start/VOROVOZ.INI", "[OPTIONS]\r\nTOOLTIP=OFF\r\n");
        return unread && unwritten && sharedWritten;
    }));
    EXPECT_FALSE(fs::exists(root / "anna/.ssh/VOROVOZ.INI"));
    EXPECT_TRUE(fs::is_empty(root / "anna/.ssh"));
    EXPECT_EQ(root.read("shared/VOROVOZ.INI"), "[OPTIONS]\r\nTOOLTIP=OFF\r\n");
    EXPECT_TRUE(fs::is_symlink(root / "anna/start/VOROVOZ.INI"));
}

// Anna's umask gives her group what she makes (002, where each user has a group of their own), and
// her settings file lies in a start folder the group shares (sticky, so that nobody but her may
// remove or replace it), readable and writable by her alone. Bernd opens every file made there the
// moment it is made: the file her save makes must never be open to him, not while it is being
// written either, or he could write an editor of his choice into her settings after the rename.
TEST(OwnFiles, ASavedSettingsFileIsOpenToNobodyItsAccessKeepsOutWhileItIsMade) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users needs the superuser";
    constexpr int kSaves = 40;
    ScratchDir root;
    ::chmod(root.path().c_str(), 0711);
    const std::string start = root / "start";
    const std::string file = start + "/VOROVOZ.INI";
    ASSERT_EQ(::mkdir(start.c_str(), 0700), 0);
    ASSERT_EQ(::chown(start.c_str(), 0, kBuyers), 0);
    ASSERT_EQ(::chmod(start.c_str(), 03770), 0);
    ASSERT_TRUE(asBuyer(kAnna, [&] {
        std::ofstream(file, std::ios::binary) << "[OPTIONS]\r\nSOUND=ON\r\n";
        return ::chmod(file.c_str(), 0600) == 0;
    }));
    file_racers::OpenerOfNewFiles bernd(start, [] { return testing_files::becomeBuyer(kBernd); });
    ASSERT_TRUE(bernd.started());
    EXPECT_TRUE(asBuyer(
        kAnna,
        [&] {
            for (int save = 0; save < kSaves; ++save)
                if (!files::writeWhole(file, "[OPTIONS]\r\nSOUND=ON\r\n[EXE]\r\nEDITOR=/usr/bin/mousepad\r\n"))
                    return false;
            return true;
        },
        002));
    EXPECT_EQ(bernd.stop(start), "") << "Bernd opened these files of Anna's as they were made";
    EXPECT_EQ(statOf(file).st_mode & 07777, 0600u);
}

// A settings file the group shares with an access list (one named colleague may write it, the group
// nothing: "-rw-rw----+") keeps the list when it is saved: the group gets no right the mask shows,
// nor the colleague loses one; and no entry may run it.
TEST(OwnFiles, ASaveKeepsTheSettingsFilesAccessList) {
    ScratchDir dir;
    dir.write("VOROVOZ.INI", "[OPTIONS]\r\nSOUND=ON\r\n");
    access_lists::setAccessList(dir / "VOROVOZ.INI", "u::rw-,u:61004:rwx,g::---,m::rwx,o::---");
    ASSERT_TRUE(files::writeWhole(dir / "VOROVOZ.INI", "[OPTIONS]\r\nSOUND=OFF\r\n"));
    EXPECT_EQ(dir.read("VOROVOZ.INI"), "[OPTIONS]\r\nSOUND=OFF\r\n");
    EXPECT_EQ(access_lists::accessListOf(dir / "VOROVOZ.INI"),
              "user::rw-\nuser:61004:rw-\ngroup::---\nmask::rw-\nother::---\n\n");
}

// In a start folder Anna may not add a file to, her settings file is written in place. Where members
// may give another's file a second name (fs.protected_hardlinks=0; played here by the superuser, whom
// no system keeps from it), a member lays Anna's private notes at the settings file's name and takes
// that name away again, over and over, while she saves: whatever moment her save opens the file at,
// her notes are never written.
TEST(OwnFiles, NotesLaidAtTheSettingsFilesNameOverAndOverAreNeverWrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users needs the superuser";
    constexpr int kSaves = 2000;
    ScratchDir root;
    ::chmod(root.path().c_str(), 0711);
    const std::string start = root / "start";
    const std::string own = root / "anna";
    ASSERT_EQ(::mkdir(start.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::chown(own.c_str(), kAnna, kAnna), 0);
    const std::string notes = own + "/notes.txt";
    const std::string mine = "Annas Notizen\n";
    ASSERT_TRUE(asBuyer(kAnna, [&] {
        std::ofstream(notes, std::ios::binary) << mine;
        return ::chmod(notes.c_str(), 0600) == 0;
    }));
    {
        file_racers::SecondNameFlipper member(notes, start + "/VOROVOZ.INI", [] { return true; });
        ASSERT_TRUE(member.started());
        EXPECT_TRUE(asBuyer(kAnna, [&] {
            for (int save = 0; save < kSaves && root.read("anna/notes.txt") == mine; ++save)
                files::writeWhole(start + "/VOROVOZ.INI", "[EXE]\r\nEDITOR=/usr/bin/mousepad\r\n");
            return true;
        }));
    }
    EXPECT_EQ(root.read("anna/notes.txt"), mine) << "Anna's notes were written through the settings file's name";
}

// The same, every time: Anna's save opens the settings file by its name, a second name of her notes,
// and is held there (the system's open notification asks the test for leave). Meanwhile that name is
// taken away and her notes' own name moved to it: the file then has one name and the settings file's
// name leads to it, as in the instant while a second name is taken away, and only the name the file
// was opened by is gone. The save lets the folder settle and finds that: her notes are not written.
TEST(OwnFiles, ASettingsFileWhoseOpeningNameWentIsNeverWrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users and holding an open needs the superuser";
    ScratchDir root;
    ::chmod(root.path().c_str(), 0711);
    const std::string start = root / "start";
    const std::string own = root / "anna";
    const std::string settings = start + "/VOROVOZ.INI";
    const std::string notes = own + "/notes.txt";
    const std::string mine = "Annas Notizen\n";
    ASSERT_EQ(::mkdir(start.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::chown(own.c_str(), kAnna, kAnna), 0);
    ASSERT_TRUE(asBuyer(kAnna, [&] {
        std::ofstream(notes, std::ios::binary) << mine;
        return ::chmod(notes.c_str(), 0600) == 0;
    }));
    ASSERT_EQ(::link(notes.c_str(), settings.c_str()), 0);
    held_open::HeldOpen hold(notes);
    if (!hold.started())
        GTEST_SKIP() << "the system tells no opens to ask for leave (fanotify permission events)";
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    pid_t anna = ::fork();
    if (anna == 0) {
        int error = testing_files::becomeBuyer(kAnna) &&
                            !files::writeWhole(settings, "[EXE]\r\nEDITOR=/usr/bin/mousepad\r\n")
                        ? files::lastError()
                        : 0;
        ssize_t n = ::write(said[1], &error, sizeof error);
        ::_exit(n == sizeof error ? 0 : 1);
    }
    ASSERT_TRUE(hold.waitForTheOpen());
    EXPECT_EQ(::unlink(settings.c_str()), 0);
    EXPECT_EQ(::rename(notes.c_str(), settings.c_str()), 0);
    hold.letGo();
    int error = -1;
    EXPECT_EQ(::read(said[0], &error, sizeof error), ssize_t(sizeof error));
    ::waitpid(anna, nullptr, 0);
    ::close(said[0]);
    ::close(said[1]);
    EXPECT_EQ(error, ESTALE);
    EXPECT_EQ(root.read("start/VOROVOZ.INI"), mine) << "Anna's notes were written through the settings file's name";
}

// A name being taken out of the settings file's folder (any name: the system shows the file of a
// name being removed with one name less while the name still leads to it) holds the folder until it
// is done. Anna's save in place, held at its open of the settings file while the removal begins,
// writes only once the folder has settled: it waits for the removal to end, and then writes.
TEST(OwnFiles, ASaveInPlaceWaitsForANameBeingRemovedFromItsFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users and holding an open needs the superuser";
    ScratchDir root;
    ::chmod(root.path().c_str(), 0711);
    const std::string start = root / "start";
    const std::string settings = start + "/VOROVOZ.INI";
    ASSERT_EQ(::mkdir(start.c_str(), 0755), 0);
    ASSERT_EQ(::chown(start.c_str(), kBernd, kBernd), 0);
    root.write("start/VOROVOZ.INI", "[OPTIONS]\r\nSOUND=ON\r\n");
    root.write("start/ANDERE", "Bernds");
    ASSERT_EQ(::chown(settings.c_str(), kAnna, kAnna), 0);
    ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
    held_open::HeldOpen hold(settings);
    if (!hold.started())
        GTEST_SKIP() << "the system tells no opens to ask for leave (fanotify permission events)";
    pid_t anna = ::fork();
    if (anna == 0)
        ::_exit(becomeBuyer(kAnna) && files::writeWhole(settings, "[OPTIONS]\r\nSOUND=OFF\r\n") ? 0 : 1);
    ASSERT_TRUE(hold.waitForTheOpen());
    held_removal::HeldRemoval removal(start + "/ANDERE");
    if (!removal.started()) {
        hold.letGo();
        ::waitpid(anna, nullptr, 0);
        GTEST_SKIP() << "no memory the system must ask a process for here (userfaultfd)";
    }
    hold.letGo();
    const bool waited = held_removal::waitsIn(anna, {"walk_component", "vfs_statx"});
    EXPECT_TRUE(waited) << "the save did not wait for the folder to settle";
    EXPECT_EQ(root.read("start/VOROVOZ.INI"), "[OPTIONS]\r\nSOUND=ON\r\n") << "written while a name was being removed";
    EXPECT_TRUE(removal.end());
    if (waited) {
        int status = -1;
        ::waitpid(anna, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
        EXPECT_EQ(root.read("start/VOROVOZ.INI"), "[OPTIONS]\r\nSOUND=OFF\r\n");
    }
}
