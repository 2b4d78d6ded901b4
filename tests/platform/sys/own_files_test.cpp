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
#include <functional>
#include <string>

#include "platform/sys/files.h"
#include "scratch_dir.h"
#include "unprivileged_run.h"

namespace fs = std::filesystem;
namespace files = host::files;
using testing_files::asUnprivilegedUser;
using testing_files::ScratchDir;

namespace {

// Ids no account on a test machine uses.
constexpr uid_t kOther = 61002;
constexpr gid_t kBuyers = 61000;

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
        root.write("home/set.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
        fs::create_symlink(c.target, root / "shared/VOROVOZ.INI");
        fs::create_symlink("../home/set.ini", root / "open/hop.ini");
        if (c.othersLink) {
            ASSERT_EQ(::lchown((root / "shared/VOROVOZ.INI").c_str(), kOther, kOther), 0);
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
            EXPECT_EQ(root.read("home/set.ini"), "[OPTIONS]\r\nSOUND=OFF\r\n");
        } else {
            if (handle > 0)
                ADD_FAILURE() << "read through the link: " << readAll(handle);
            EXPECT_EQ(openError, ELOOP);
            EXPECT_FALSE(wrote);
            EXPECT_EQ(writeError, ELOOP);
            EXPECT_EQ(root.read("home/set.ini"), "[OPTIONS]\r\nSOUND=ON\r\n");
            EXPECT_FALSE(root.has("home/new.ini"));
        }
        fs::permissions(root / "shared", fs::perms::owner_all);
    }
}

TEST(OwnFiles, OnlyARegularFileNoLargerThanTheBoundIsOpened) {
    ScratchDir dir;
    dir.write("ten.ini", std::string(10, 'x'));
    dir.write("eleven.ini", std::string(11, 'x'));
    fs::create_directory(dir / "folder.ini");
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    struct Case {
        const char* name;
        int error;
    };
    for (const Case c : {Case{"ten.ini", 0}, Case{"eleven.ini", EFBIG}, Case{"folder.ini", EISDIR},
                         Case{"pipe.ini", EINVAL}, Case{"missing.ini", ENOENT}}) {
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

// A settings file the group shares keeps its group when a member saves it; one of a group the
// writer is not in is written in place, keeping group and mode, rather than given to the writer's.
TEST(OwnFiles, AWriteKeepsTheFilesGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another group needs the superuser";
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0777);
    dir.write("set.ini", "[OPTIONS]\r\n");
    ASSERT_EQ(::chown((dir / "set.ini").c_str(), 0, kBuyers), 0);
    ASSERT_EQ(::chmod((dir / "set.ini").c_str(), 02664), 0);
    ASSERT_TRUE(files::writeWhole(dir / "set.ini", "[OPTIONS]\r\nA=1\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "set.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kBuyers);
    EXPECT_EQ(st.st_mode & 07777, 02664u);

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
