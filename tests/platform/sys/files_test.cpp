/*
 * Checks opening, reading, writing, creating, erasing and replacing files through the handles and
 * names of host::files. Most functions answer -1, false or an empty string on failure and leave
 * the reason in lastError(), which a later call may overwrite, so the tests read it at once. The
 * WriteWhole tests hold the strictest rule: a save either takes effect in full or leaves the old
 * content, with no extra file beside it. Some tests change state of the whole process, such as the
 * umask, a size limit or the default path, and put it back before they end.
 */
#include "platform/sys/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/settings.h"
#include "scratch_dir.h"
#include "tests/platform/access_lists.h"
#include "unprivileged_run.h"

namespace fs = std::filesystem;
namespace files = host::files;
using testing_files::asUnprivilegedUser;
using testing_files::InDirectory;
using testing_files::ScratchDir;

TEST(FileHandles, AreSmallPositiveNumbersThatAreNeverHandedOutTwice) {
    ScratchDir dir;
    dir.write("a.txt", "abc");
    std::set<int> seen;
    for (int i = 0; i < 5; ++i) {
        // The system gives out the lowest free descriptor, so after each close a raw descriptor
        // would come round again. Distinct numbers show that a handle is not simply the
        // descriptor.
        int h = files::open(dir / "a.txt");
        ASSERT_GT(h, 0);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " reused";
        EXPECT_TRUE(files::close(h));
    }
}

TEST(FileHandles, AClosedHandleStaysClosedAndNeverReachesAnotherFile) {
    ScratchDir dir;
    dir.write("a.txt", "first");
    dir.write("b.txt", "second");
    int a = files::open(dir / "a.txt");
    ASSERT_TRUE(files::close(a));
    // Opened after a was closed, so the system may well reuse the descriptor behind it. The old
    // handle must still fail and not act on b.txt.
    int b = files::open(dir / "b.txt");

    EXPECT_FALSE(files::close(a));
    EXPECT_EQ(files::lastError(), EBADF);
    std::string buffer(6, ' ');
    EXPECT_EQ(files::read(a, buffer, 6), -1);
    // Reading all six bytes also shows that the failed read through a did not move the position in
    // b.
    EXPECT_EQ(files::read(b, buffer, 6), 6);
    EXPECT_EQ(buffer, "second");
    files::close(b);
}

TEST(FileHandles, HandlesThatWereNeverOpenedFailCleanly) {
    // 0 is the descriptor of standard input, which must not be reachable as a handle, and -1 is
    // what a failed open answers, so code that passes it on unchecked gets EBADF.
    for (int handle : {0, -1, 12345}) {
        std::string buffer(4, ' ');
        EXPECT_EQ(files::read(handle, buffer, 4), -1) << handle;
        EXPECT_EQ(files::lastError(), EBADF);
        EXPECT_EQ(files::readString(handle, 4), "");
        EXPECT_EQ(files::write(handle, "x"), -1);
        EXPECT_EQ(files::seek(handle, 0, files::kFromEnd), -1);
        EXPECT_FALSE(files::close(handle));
        // A failed read leaves the buffer as it was.
        EXPECT_EQ(buffer, "    ");
    }
}

TEST(FileOpen, FailuresAnswerMinusOneWithTheSystemsReason) {
    ScratchDir dir;
    fs::create_directory(dir / "sub");
    // The name of 300 characters is over the 255 bytes that common file systems allow for one
    // component. An empty name is reported as missing.
    struct Case {
        std::string name;
        int error;
    } cases[] = {
        {dir / "missing.txt", ENOENT},
        {dir / "sub", EISDIR},
        {dir / "nodir/x.txt", ENOENT},
        {"", ENOENT},
        {dir / std::string(300, 'x'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::open(c.name), -1) << c.name;
        EXPECT_EQ(files::lastError(), c.error) << c.name;
    }
    EXPECT_EQ(files::create(dir / "sub"), -1);
    EXPECT_EQ(files::lastError(), EISDIR);
    EXPECT_EQ(files::create(dir / "nodir/x.txt"), -1);
    EXPECT_EQ(files::lastError(), ENOENT);
}

TEST(FileOpen, AFileWithoutReadPermissionCannotBeOpenedForReading) {
    // Permission bits do not hold back the superuser, so the check means something only when run
    // as an ordinary user.
    if (!asUnprivilegedUser())
        return;
    ScratchDir dir;
    dir.write("secret.txt", "x");
    fs::permissions(dir / "secret.txt", fs::perms::none);
    EXPECT_EQ(files::open(dir / "secret.txt"), -1);
    EXPECT_EQ(files::lastError(), EACCES);
}

TEST(FileOpen, FindsNamesWithoutRegardToCase) {
    ScratchDir dir;
    dir.write("user.dbf", "x");
    int h = files::open(dir / "USER.DBF");
    EXPECT_GT(h, 0);
    // Looking for the name in another case must not leave behind the error of a first, failed
    // attempt.
    EXPECT_EQ(files::lastError(), 0);
    files::close(h);
}

TEST(FileReadWrite, ReadIntoABufferKeepsItsLengthAndNeverWritesPastIt) {
    ScratchDir dir;
    dir.write("a.txt", "0123456789");
    int h = files::open(dir / "a.txt");
    std::string buffer(4, '.');
    // The count is capped by the buffer's length: 100 are asked for, 4 fit.
    EXPECT_EQ(files::read(h, buffer, 100), 4);
    EXPECT_EQ(buffer, "0123");
    std::string wide(8, '.');
    // Here the count is the smaller of the two, so the five characters after it keep their dots.
    // Reading goes on where the last call stopped: bytes 0 to 3, then 4 to 6, then 7 to 9.
    EXPECT_EQ(files::read(h, wide, 3), 3);
    EXPECT_EQ(wide, "456.....");
    EXPECT_EQ(files::readString(h, 100), "789");
    // The end of the file is an empty string or a count of 0, not the -1 of an error.
    EXPECT_EQ(files::readString(h, 100), "");
    EXPECT_EQ(files::read(h, buffer, 4), 0);
    files::close(h);
}

TEST(FileReadWrite, WriteSeekAndCreate) {
    ScratchDir dir;
    dir.write("a.txt", "old content that is long");
    // Creating empties an existing file; otherwise the tail of the old, longer text would still
    // follow the nine bytes written below.
    int h = files::create(dir / "a.txt");
    ASSERT_GT(h, 0);
    // The last argument limits how much of the text is written. It cannot stretch it: the 99 below
    // still writes only the three characters given.
    EXPECT_EQ(files::write(h, "Hello, world", 5), 5);
    EXPECT_EQ(files::write(h, "!"), 1);
    EXPECT_EQ(files::write(h, "abc", 99), 3);
    // 5 + 1 + 3 bytes were written, so the end is at 9.
    EXPECT_EQ(files::seek(h, 0, files::kFromEnd), 9);
    EXPECT_EQ(files::seek(h, 2), 2);
    EXPECT_EQ(files::seek(h, 3, files::kFromCurrent), 5);
    // A move to before the start is refused, and the position stays at 5, as the seek by 0 from
    // the current place confirms.
    EXPECT_EQ(files::seek(h, -1), -1);
    EXPECT_EQ(files::lastError(), EINVAL);
    EXPECT_EQ(files::seek(h, 0, files::kFromCurrent), 5);
    // An origin that is none of the known ones fails as well.
    EXPECT_EQ(files::seek(h, 0, 7), -1);
    // Created for writing only.
    std::string buffer(3, ' ');
    EXPECT_EQ(files::read(h, buffer, 3), -1);
    files::close(h);
    EXPECT_EQ(dir.read("a.txt"), "Hello!abc");
}

TEST(FileCreate, ReadOnlyAttributeGivesAReadOnlyFile) {
    ScratchDir dir;
    int h = files::create(dir / "ro.txt", files::kReadOnly);
    ASSERT_GT(h, 0);
    // The attribute governs later opens; the handle that created the file can still write to it.
    EXPECT_EQ(files::write(h, "x"), 1);
    files::close(h);
    EXPECT_EQ(fs::status(dir / "ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(FileExists, OnlyFilesExistAndNamesMatchWithoutRegardToCase) {
    ScratchDir dir;
    dir.write("Vorovoz.ini", "");
    fs::create_directory(dir / "sub");
    EXPECT_TRUE(files::exists(dir / "VOROVOZ.INI"));
    // Unlike the standard library's exists, a directory does not count.
    EXPECT_FALSE(files::exists(dir / "sub"));
    EXPECT_FALSE(files::exists(dir / "missing"));
    EXPECT_FALSE(files::exists(""));
}

TEST(FileExists, BareTableAndIndexNamesAreLookedForInTheDefaultPath) {
    ScratchDir dir;
    fs::create_directory(dir / "data");
    dir.write("data/USER.DBF", "");
    dir.write("data/USER1.NTX", "");
    dir.write("data/LISTE.TXT", "");
    InDirectory in(dir.path());
    // The default path goes through the same name matching as a file name: ".\DATA\" finds the
    // folder "data" below the current directory.
    host::settings::setDefaultPath(".\\DATA\\");
    EXPECT_TRUE(files::exists("USER.DBF"));
    EXPECT_TRUE(files::exists("user1.ntx"));
    // The file is in the default path, but a .TXT name is not looked for there. With its folder
    // given, as in the next line, it is found.
    EXPECT_FALSE(files::exists("LISTE.TXT"));
    EXPECT_TRUE(files::exists("data/LISTE.TXT"));
    host::settings::setDefaultPath("data");  // no separator at the end
    EXPECT_TRUE(files::exists("USER.DBF"));
    // With no default path a bare name is looked for in the current directory alone, which holds
    // only the data folder.
    host::settings::setDefaultPath("");
    EXPECT_FALSE(files::exists("USER.DBF"));
    // The settings are shared by the whole process and would otherwise reach later tests.
    host::settings::reset();
}

TEST(FileErase, ErasesFilesOnly) {
    ScratchDir dir;
    dir.write("a.txt", "");
    fs::create_directory(dir / "sub");
    EXPECT_TRUE(files::erase(dir / "A.TXT"));
    EXPECT_FALSE(dir.has("a.txt"));
    EXPECT_FALSE(files::erase(dir / "a.txt"));
    EXPECT_EQ(files::lastError(), ENOENT);
    // A directory is refused even when empty, where a general remove function would delete it.
    EXPECT_FALSE(files::erase(dir / "sub"));
    EXPECT_TRUE(dir.has("sub"));
}

TEST(WriteWhole, ReplacesTheContentAndKeepsTheFilesPermissions) {
    ScratchDir dir;
    dir.write("set.ini", "old\r\n");
    fs::permissions(dir / "set.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The name in capitals must reach the existing set.ini. The single entry counted at the end
    // rules out both a second file under the new spelling and a leftover temporary one.
    ASSERT_TRUE(files::writeWhole(dir / "SET.INI", "new\r\n"));
    EXPECT_EQ(dir.read("set.ini"), "new\r\n");
    EXPECT_EQ(fs::status(dir / "set.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.entryCount(), 1u);
}

// Whatever bits the file it replaces had, a save leaves read and write bits alone: a set-ID or
// execute bit would turn the user's settings into a program of the user's. Written in place (a
// folder that takes no new file) the file loses them too.
TEST(WriteWhole, AFileWrittenGetsNoBitsButReadAndWrite) {
    if (!asUnprivilegedUser())
        return;  // the superuser would make a new file in the folder that takes none
    // Modes in octal; the written one is the old one masked with 0666. So 06777 loses its set-ID
    // and execute bits and becomes 0666, 01755 becomes 0644, and 0600 stays as it is.
    struct Case {
        mode_t old;
        mode_t written;
    };
    for (bool inPlace : {false, true})
        for (const Case c : {Case{06777, 0666}, Case{01755, 0644}, Case{02750, 0640}, Case{0600, 0600}}) {
            SCOPED_TRACE(std::to_string(c.old) + (inPlace ? " in place" : ""));
            ScratchDir dir;
            dir.write("set.ini", "[OPTIONS]\r\n");
            // Set with chmod and not on creation, because the umask would take bits away there.
            ASSERT_EQ(::chmod((dir / "set.ini").c_str(), c.old), 0);
            // 0500 lets files in the folder be opened but none be added, so the save cannot go by
            // way of a new file. The folder gets its rights back right after the call, before a
            // failed assertion could leave the loop.
            if (inPlace)
                ::chmod(dir.path().c_str(), 0500);
            bool ok = files::writeWhole(dir / "set.ini", "[OPTIONS]\r\nSOUND=OFF\r\n");
            ::chmod(dir.path().c_str(), 0700);
            EXPECT_TRUE(ok) << files::lastError();
            struct stat st {};
            ASSERT_EQ(::stat((dir / "set.ini").c_str(), &st), 0);
            // The mask keeps the permission, set-ID and sticky bits and drops the file type that
            // st_mode also carries.
            EXPECT_EQ(st.st_mode & 07777, c.written) << std::oct << st.st_mode;
            EXPECT_EQ(dir.read("set.ini"), "[OPTIONS]\r\nSOUND=OFF\r\n");
        }
}

TEST(WriteWhole, CreatesAMissingFileUnderTheNameAsWritten) {
    ScratchDir dir;
    // Empty content still makes a file; it is not taken for nothing to do.
    ASSERT_TRUE(files::writeWhole(dir / "New.Ini", ""));
    EXPECT_TRUE(dir.has("New.Ini"));
    EXPECT_EQ(dir.read("New.Ini"), "");
}

// A file written anew gets what any new file gets in its folder: 0666 less the umask, or the
// folder's access list for new files, its rights no more than reading and writing; though it is made
// for the writer alone while it is written.
TEST(WriteWhole, ANewFileGetsWhatTheFolderGivesNewFiles) {
    struct Case {
        const char* what;
        mode_t umask;
        const char* forNewFiles;  // the folder's list for new files
        std::string list;         // the file's, as getfacl gives it
    };
    // A umask of 022 leaves 0644 of 0666, and 077 leaves 0600. A folder's list for new files takes
    // the place of the umask: in the last case 077 is set, yet user 61004 keeps read and write.
    // Execute rights are dropped from each entry, so r-x for the group becomes r--.
    const Case cases[] = {
        {"umask 022", 022, nullptr, "user::rw-\ngroup::r--\nother::r--\n\n"},
        {"umask 002", 002, nullptr, "user::rw-\ngroup::rw-\nother::r--\n\n"},
        {"umask 077", 077, nullptr, "user::rw-\ngroup::---\nother::---\n\n"},
        {"a folder's list for new files", 077, "u::rwx,u:61004:rwx,g::r-x,m::rwx,o::---",
         "user::rw-\nuser:61004:rw-\ngroup::r--\nmask::rw-\nother::---\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.forNewFiles)
            access_lists::setListForNewFiles(dir.path(), c.forNewFiles);
        // The umask belongs to the whole process, so it is restored before the assertion, which
        // would leave the test early.
        mode_t before = ::umask(c.umask);
        bool written = files::writeWhole(dir / "VOROVOZ.INI", "[OPTIONS]\r\n");
        ::umask(before);
        ASSERT_TRUE(written);
        EXPECT_EQ(access_lists::accessListOf(dir / "VOROVOZ.INI"), c.list);
    }
}

TEST(WriteWhole, ADiskThatFillsUpLeavesTheOldFileWholeAndNoTemporaryFile) {
    ScratchDir dir;
    dir.write("set.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
    // A file size limit makes the write fail midway, as a full disk does.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. An ordinary process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 10;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool ok = files::writeWhole(dir / "set.ini", std::string(100, 'x'));
    // Saved at once, since the checks come only after the limit is lifted; the test's own output
    // could run into it too if it goes to a file.
    int error = files::lastError();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(dir.read("set.ini"), "[OPTIONS]\r\nSOUND=ON\r\n");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(WriteWhole, LeavesAFileWeMayNotWriteUntouched) {
    if (!asUnprivilegedUser())
        return;
    ScratchDir dir;
    dir.write("ro.ini", "keep");
    // Renaming a new file over an old one asks for rights on the folder, not on the file. The
    // file's own missing write permission must therefore be respected separately.
    fs::permissions(dir / "ro.ini", fs::perms::owner_read);
    EXPECT_FALSE(files::writeWhole(dir / "ro.ini", "new"));
    EXPECT_EQ(files::lastError(), EACCES);
    EXPECT_EQ(dir.read("ro.ini"), "keep");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(WriteWhole, RefusesDirectoriesAndMissingDirectories) {
    ScratchDir dir;
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(files::writeWhole(dir / "sub", "x"));
    EXPECT_EQ(files::lastError(), EISDIR);
    // Missing folders are not created for the file, just as with files::create.
    EXPECT_FALSE(files::writeWhole(dir / "nodir/x.ini", "x"));
    EXPECT_EQ(files::lastError(), ENOENT);
    EXPECT_FALSE(files::writeWhole("", "x"));
}

// A settings file kept elsewhere and linked into the data folder: the save must reach the file the
// link names, and the link must stay a link.
TEST(WriteWhole, WritesThroughSymbolicLinksToTheirTarget) {
    struct Case {
        const char* what;
        std::string link;                                       // what link.ini in the data folder points to
        std::vector<std::pair<std::string, std::string>> more;  // further links: name, target
        std::string target;  // the file that must get the text, relative to the scratch root
    };
    // A relative target counts from the folder of the link that holds it. In the chain,
    // data/link.ini leads to real/hop.ini, whose "set.ini" then means real/set.ini and not
    // data/set.ini.
    const std::vector<Case> cases = {
        {"absolute target", "@/real/set.ini", {}, "real/set.ini"},
        {"relative target", "../real/set.ini", {}, "real/set.ini"},
        {"a chain of links", "../real/hop.ini", {{"real/hop.ini", "set.ini"}}, "real/set.ini"},
        {"a target not yet there", "../real/new.ini", {}, "real/new.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir root;
        fs::create_directory(root / "data");
        fs::create_directory(root / "real");
        root.write("real/set.ini", "old\r\n");
        std::string to = c.link.starts_with('@') ? root.path() + c.link.substr(1) : c.link;
        fs::create_symlink(to, root / "data/link.ini");
        for (const auto& [name, target] : c.more)
            fs::create_symlink(target, root / name);

        ASSERT_TRUE(files::writeWhole(root / "data/link.ini", "new\r\n")) << files::lastError();
        EXPECT_EQ(root.read(c.target), "new\r\n");
        EXPECT_TRUE(fs::is_symlink(root / "data/link.ini"));
        // The link must keep its target exactly as written, not a resolved form of it.
        EXPECT_EQ(fs::read_symlink(root / "data/link.ini").string(), to);
        EXPECT_EQ(root.read("data/link.ini"), "new\r\n");
        // Nothing but the link may be in the data folder, so a temporary file left beside it would
        // show here.
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "data"), fs::directory_iterator()), 1);
    }
}

TEST(WriteWhole, ALoopOfLinksFailsAndWritesNothing) {
    ScratchDir dir;
    fs::create_symlink("b.ini", dir / "a.ini");
    fs::create_symlink("a.ini", dir / "b.ini");
    EXPECT_FALSE(files::writeWhole(dir / "a.ini", "x"));
    // Following the links has to end with an error and not run on for ever; the two links stay the
    // only entries.
    EXPECT_EQ(files::lastError(), ELOOP);
    EXPECT_EQ(dir.entryCount(), 2u);
}

// The settings file of a shared folder the user may not add files to, but may change.
TEST(WriteWhole, AWritableFileInAFolderWeMayNotWriteIsOverwrittenInPlace) {
    if (!asUnprivilegedUser())
        return;
    ScratchDir dir;
    dir.write("set.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
    // Read and search rights without write: files in the folder can be reached, but none can be
    // added or renamed.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    // The text shrinks from 21 bytes to 11, so writing in place must also cut the file; otherwise
    // the old sound line would remain.
    bool shorter = files::writeWhole(dir / "set.ini", "[OPTIONS]\r\n");
    std::string afterShorter = dir.read("set.ini");
    bool longer = files::writeWhole(dir / "set.ini", "[OPTIONS]\r\nSOUND=OFF\r\nTIPS=ON\r\n");
    std::string afterLonger = dir.read("set.ini");
    // Writing in place needs a file to write to, so a missing one fails with the folder's EACCES.
    bool missing = files::writeWhole(dir / "new.ini", "x");
    int missingError = files::lastError();
    size_t entries = dir.entryCount();
    // The results are collected first and checked only after the folder has its rights back, so a
    // failed check cannot leave it locked.
    fs::permissions(dir.path(), fs::perms::owner_all);

    EXPECT_TRUE(shorter);
    EXPECT_EQ(afterShorter, "[OPTIONS]\r\n");
    EXPECT_TRUE(longer);
    EXPECT_EQ(afterLonger, "[OPTIONS]\r\nSOUND=OFF\r\nTIPS=ON\r\n");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missingError, EACCES);
    EXPECT_EQ(entries, 1u);
}

TEST(WriteWhole, InPlaceADiskThatFillsUpPutsTheOldContentBack) {
    if (!asUnprivilegedUser())
        return;
    ScratchDir dir;
    dir.write("set.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 30 lies between the 21 bytes of the old content and the 100 of the new. The write fails
    // after the old text has already been overwritten, while putting the 21 bytes back still fits
    // under the limit.
    small.rlim_cur = 30;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool ok = files::writeWhole(dir / "set.ini", std::string(100, 'x'));
    int error = files::lastError();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    fs::permissions(dir.path(), fs::perms::owner_all);

    EXPECT_FALSE(ok);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(dir.read("set.ini"), "[OPTIONS]\r\nSOUND=ON\r\n");
}

TEST(CreateTemp, CreatesNewPrivateFilesInTheDirectory) {
    ScratchDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // The file comes back already open, so the handle has to be closed by the caller, and the
        // file stays on disk until someone erases it.
        files::TempFile temp = files::createTemp(dir.path(), "VK", ".TMP");
        ASSERT_GT(temp.handle, 0);
        EXPECT_TRUE(names.insert(temp.name).second);
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(temp.name.rfind(dir.path() + "/VK", 0), 0u) << temp.name;
        EXPECT_TRUE(temp.name.ends_with(".TMP"));
        // One separator, two characters of prefix, six that make the name unique and four of
        // ending: 13 more than the folder's path.
        EXPECT_EQ(temp.name.size(), dir.path().size() + 1 + 2 + 6 + 4);
        EXPECT_EQ(files::write(temp.handle, "x"), 1);
        files::close(temp.handle);
        EXPECT_EQ(fs::status(temp.name).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none);
    }
    EXPECT_EQ(dir.entryCount(), 20u);
}

TEST(CreateTemp, APrefixCannotLeaveTheDirectory) {
    ScratchDir dir;
    fs::create_directory(dir / "inner");
    // Joined as it stands, the prefix would put the file beside "inner" instead of in it.
    files::TempFile temp = files::createTemp(dir / "inner", "../x");
    ASSERT_GT(temp.handle, 0);
    files::close(temp.handle);
    EXPECT_EQ(fs::path(temp.name).parent_path(), fs::path(dir / "inner"));
}

TEST(CreateTemp, AMissingDirectoryFails) {
    ScratchDir dir;
    files::TempFile temp = files::createTemp(dir / "missing", "x");
    // On failure there is neither a handle to close nor a name to erase, and the missing folder is
    // not created.
    EXPECT_EQ(temp.handle, -1);
    EXPECT_EQ(temp.name, "");
    EXPECT_EQ(files::lastError(), ENOENT);
}
