// A text file the program creates or empties (a copy, a list) at a name in a folder the buyers' group
// shares, where another member may have laid anything at that name first: a link, a second name of
// someone's file, a pipe, a folder or a file of their own. Anna's program empties a file there only
// where it is the file the name stands for; it never writes through a link someone else could have
// laid, never waits for a pipe, and never leaves what it writes marked to run.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "buyers_group.h"
#include "platform/sys/files.h"
#include "scratch_dir.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/held_new_file.h"

namespace fs = std::filesystem;
namespace files = host::files;
using testing_files::becomeBuyer;
using testing_files::kAnna;
using testing_files::kBernd;
using testing_files::kBuyers;
using testing_files::makeFolder;
using testing_files::ScratchDir;

namespace {

// Runs body in a child as the member uid of kBuyers with umask; answers its exit status (0..255), 254
// when the child did not end by itself within the guard (a create that waits for a pipe's reader).
int exitAs(uid_t uid, mode_t umask, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!becomeBuyer(uid))
            ::_exit(253);
        ::umask(umask);
        // Only a guard against a create that never comes back; a create that answers takes no time.
        ::alarm(120);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

std::string contentOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct stat lstatOf(const std::string& file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return st;
}

// Anna creates name and writes a line through the handle: 0, or the error the create answered.
int annaCreates(const std::string& name) {
    return exitAs(kAnna, 022, [&] {
        int handle = files::create(name);
        if (handle < 0)
            return files::lastError();
        bool written = files::write(handle, "Liste\r\n") == 7;
        files::close(handle);
        return written ? 0 : 252;
    });
}

class CreatedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "playing two members of a group needs the superuser";
        // The scratch folder is the superuser's; the members reach what lies in it.
        ::chmod(root_.path().c_str(), 0711);
        ASSERT_TRUE(makeFolder(root_ / "anna", kAnna, kAnna, 0700));
        ASSERT_TRUE(makeFolder(root_ / "bernd", kBernd, kBernd, 0755));
        freshFolders();
    }

    // The shared folder, empty, a private file of Anna's and one of Bernd's outside the shared folder
    // that anyone may write.
    void freshFolders() {
        fs::remove_all(shared_);
        ASSERT_TRUE(makeFolder(shared_, 0, kBuyers, 02775));
        fs::remove(private_);
        fs::remove(outside_);
        fs::remove(root_ / "anna/.profile");
        ASSERT_EQ(exitAs(kAnna, 077, [&] { return std::ofstream(private_) << "geheim" ? 0 : 1; }), 0);
        ASSERT_EQ(exitAs(kBernd, 0, [&] { return std::ofstream(outside_) << "bernd" ? 0 : 1; }), 0);
    }

    ScratchDir root_{"created-files"};
    const std::string shared_ = root_ / "daten";
    const std::string name_ = shared_ + "/KOPIE.TXT";
    const std::string private_ = root_ / "anna/notizen.txt";
    const std::string outside_ = root_ / "bernd/eigen.txt";
};

// What Bernd (or, for what no member may do where the system keeps them from it, the superuser)
// lays at the name before Anna's program creates its file there.
TEST_F(CreatedFiles, WhatAnotherMemberLaidAtTheNameIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        std::function<bool()> lay;  // run as Bernd
        int error;                  // what Anna's create answers
        bool asSuperuser = false;   // lay runs as the superuser
    };
    const Case cases[] = {
        {"a link to Anna's private file", [&] { return ::symlink(private_.c_str(), name_.c_str()) == 0; },
         ELOOP},
        {"a link to a file outside the folder",
         [&] { return ::symlink(outside_.c_str(), name_.c_str()) == 0; }, ELOOP},
        {"a link to a name not there yet in Anna's folder",
         [&] { return ::symlink((root_ / "anna/.profile").c_str(), name_.c_str()) == 0; }, ELOOP},
        {"a loop of links",
         [&] {
             return ::symlink((shared_ + "/B").c_str(), name_.c_str()) == 0 &&
                    ::symlink(name_.c_str(), (shared_ + "/B").c_str()) == 0;
         },
         ELOOP},
        // Where members may give another's file a second name (fs.protected_hardlinks=0).
        {"a second name of Anna's private file", [&] { return ::link(private_.c_str(), name_.c_str()) == 0; },
         EMLINK, true},
        {"a second name of a file of Bernd's", [&] { return ::link(outside_.c_str(), name_.c_str()) == 0; },
         EMLINK},
        {"a pipe without a reader",
         [&] { return ::mkfifo(name_.c_str(), 0666) == 0 && ::chmod(name_.c_str(), 0666) == 0; }, ENXIO},
        {"a folder", [&] { return ::mkdir(name_.c_str(), 0777) == 0; }, EISDIR},
        {"a program of Bernd's the group may write",
         [&] {
             std::ofstream(name_) << "#!/bin/sh\n";
             return ::chmod(name_.c_str(), 0775) == 0;
         },
         ENOEXEC},
        {"a file of Bernd's the group may not write", [&] { return bool(std::ofstream(name_) << "bernd"); },
         EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolders();
        // Bernd's umask keeps the group out of what he makes (077) but for the pipe's own mode.
        ASSERT_TRUE(c.asSuperuser ? c.lay() : exitAs(kBernd, 077, [&] { return c.lay() ? 0 : 1; }) == 0);
        const std::string before = contentOf(outside_);
        struct stat laid = lstatOf(name_);

        EXPECT_EQ(annaCreates(name_), c.error);

        EXPECT_EQ(contentOf(private_), "geheim");
        EXPECT_EQ(contentOf(outside_), before);
        EXPECT_FALSE(fs::exists(root_ / "anna/.profile"));
        struct stat now = lstatOf(name_);
        EXPECT_EQ(now.st_ino, laid.st_ino) << "what was laid is not there any more";
        EXPECT_EQ(now.st_mode, laid.st_mode);
        if (S_ISREG(now.st_mode)) {
            EXPECT_NE(now.st_size, 0) << "the file was emptied";
        }
    }
}

// Where the name is a file Anna may write (her own, one of Bernd's the group may write, one whose
// access list lets her), her program empties that very file, as a create does, and it keeps its
// owner, group and access; a new file gets what the folder gives new files and nothing to run.
TEST_F(CreatedFiles, AFileTheUserMayWriteIsEmptiedAndKeepsItsAccess) {
    struct Case {
        const char* what;
        uid_t owner;  // who makes the file before, 0: nobody does
        mode_t umask;
        mode_t mode;       // what the file is given then, 0: what the umask leaves
        std::string list;  // its access list, "": none
        std::string listForNewFiles;
        mode_t after;  // its permission bits once Anna wrote it
    };
    const Case cases[] = {
        {"Bernd's, the group may write", kBernd, 002, 0, "", "", 0664},
        {"Bernd's with Anna named in its list", kBernd, 077, 0, "u::rw-,u:61001:rw-,g::---,m::rw-,o::---", "",
         0660},
        {"Anna's own, marked to run", kAnna, 022, 0755, "", "", 0644},
        {"Anna's own, with set-ID bits", kAnna, 022, 06664, "", "", 0664},
        {"none, made with Anna's umask", 0, 0, 0, "", "", 0644},
        {"none, made with the folder's list for new files", 0, 0, 0, "",
         "u::rwx,g::rwx,u:61002:rwx,m::rwx,o::---", 0660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolders();
        if (!c.listForNewFiles.empty())
            access_lists::setListForNewFiles(shared_, c.listForNewFiles);
        auto make = [&] {
            bool made = bool(std::ofstream(name_) << "alte Liste\r\n");
            return made && (c.mode == 0 || ::chmod(name_.c_str(), c.mode) == 0) ? 0 : 1;
        };
        ASSERT_TRUE(c.owner == 0 || exitAs(c.owner, c.umask, make) == 0);
        if (!c.list.empty())
            access_lists::setAccessList(name_, c.list);
        const std::string listBefore = c.list.empty() ? "" : access_lists::accessListOf(name_);

        EXPECT_EQ(annaCreates(name_), 0);

        EXPECT_EQ(contentOf(name_), "Liste\r\n");
        struct stat st = lstatOf(name_);
        EXPECT_EQ(st.st_uid, c.owner != 0 ? c.owner : kAnna);
        EXPECT_EQ(st.st_gid, kBuyers);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << (st.st_mode & 07777);
        if (!c.list.empty()) {
            EXPECT_EQ(access_lists::accessListOf(name_), listBefore);
        }
        if (!c.listForNewFiles.empty()) {
            EXPECT_NE(access_lists::accessListOf(name_).find("user:61002:rwx\t#effective:rw-"),
                      std::string::npos)
                << access_lists::accessListOf(name_);
        }
    }
}

// In a folder nobody but Anna may change, a second name of a file is one she gave it: her create
// empties that file, as it always did.
TEST_F(CreatedFiles, AFileWithASecondNameInTheUsersOwnFolderIsEmptied) {
    const std::string copy = root_ / "anna/liste.txt";
    const std::string kept = root_ / "anna/liste-auch.txt";
    ASSERT_EQ(exitAs(kAnna, 022,
                     [&] {
                         return std::ofstream(copy) << "alte Liste\r\n" &&
                                        ::link(copy.c_str(), kept.c_str()) == 0
                                    ? 0
                                    : 1;
                     }),
              0);

    EXPECT_EQ(annaCreates(copy), 0);

    EXPECT_EQ(contentOf(copy), "Liste\r\n");
    EXPECT_EQ(contentOf(kept), "Liste\r\n");
}

// Anna's own link, in her own folder, to a file of hers in the shared folder is followed: the file
// it leads to is emptied and written, and the link stays.
TEST_F(CreatedFiles, TheUsersOwnLinkInHerOwnFolderIsFollowed) {
    ASSERT_EQ(exitAs(kAnna, 002, [&] { return std::ofstream(name_) << "alte Liste\r\n" ? 0 : 1; }), 0);
    ASSERT_EQ(exitAs(kAnna, 022, [&] { return ::symlink(name_.c_str(), (root_ / "anna/liste").c_str()); }),
              0);

    EXPECT_EQ(annaCreates(root_ / "anna/liste"), 0);

    EXPECT_TRUE(fs::is_symlink(root_ / "anna/liste"));
    EXPECT_EQ(contentOf(name_), "Liste\r\n");
}

}  // namespace

// Anna saves a copy whole over her earlier one in the shared folder. Bernd, who may remove names
// there, takes the new file the save makes away the moment it is made and lays a link to Anna's
// private notes at its name, which the save then renames into place. Her notes stay as they were,
// her earlier copy too, and the save says it failed: it never reports a copy written that is gone.
TEST_F(CreatedFiles, ASaveWhoseNewFileIsSwappedForALinkFailsAndKeepsTheEarlierFile) {
    ASSERT_EQ(exitAs(kAnna, 002, [&] { return std::ofstream(name_) << "alte Liste\r\n" ? 0 : 1; }), 0);
    struct stat earlier = lstatOf(name_);
    held_open::HeldNewFile held(shared_, ".KOPIE.TXT.", [&](const std::string& name) {
        exitAs(kBernd, 022, [&] {
            std::string temp = shared_ + "/" + name;
            return ::unlink(temp.c_str()) == 0 && ::symlink(private_.c_str(), temp.c_str()) == 0 ? 0 : 1;
        });
    });
    ASSERT_TRUE(held.started()) << "the system offers no open permission events";

    int saved =
        exitAs(kAnna, 002, [&] { return files::writeWhole(name_, "Liste\r\n") ? 0 : files::lastError(); });

    ASSERT_NE(held.held(), "") << "the save made no new file";
    EXPECT_EQ(saved, files::kTakenAway) << "the save reported the copy written";
    EXPECT_TRUE(fs::is_symlink(shared_ + "/" + held.held())) << "Bernd's link is not the save's to remove";
    EXPECT_EQ(contentOf(private_), "geheim");
    struct stat now = lstatOf(name_);
    EXPECT_TRUE(S_ISREG(now.st_mode));
    EXPECT_EQ(now.st_ino, earlier.st_ino);
    EXPECT_EQ(contentOf(name_), "alte Liste\r\n");
}

// Bernd, who may remove names in the shared folder, takes Anna's new file away from the name it was
// written under after the save's last look there, just before it takes the old file's place, and
// lays a link to her private file at that name. Where the file written is still there under another
// name, it takes the old file's place all the same; where he removed it, the save fails and the
// earlier file stays. His link is never put in place, and stays where he laid it.
TEST_F(CreatedFiles, ASaveWhoseNewFileIsTakenJustBeforeItsPlaceNeverPutsWhatWasLaidThere) {
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "moved aside");
        freshFolders();
        ASSERT_EQ(exitAs(kAnna, 002, [&] { return std::ofstream(name_) << "alte Liste\r\n" ? 0 : 1; }), 0);
        struct stat earlier = lstatOf(name_);
        // Anna's save runs in a child of hers; the hook there asks this process, the superuser's, to
        // play Bernd, and waits until he has.
        int ask[2];
        int done[2];
        ASSERT_EQ(::pipe(ask), 0);
        ASSERT_EQ(::pipe(done), 0);
        files::detail::setWholeWritePlacingHook([&](const std::string& name) {
            ssize_t n = ::write(ask[1], name.data(), name.size());
            char go;
            n += ::read(done[0], &go, 1);
            (void)n;
        });
        std::string written;
        int laid = 1;
        std::thread bernd([&] {
            char name[256];
            ssize_t n = ::read(ask[0], name, sizeof name);
            if (n > 0) {
                written = shared_ + "/" + std::string(name, size_t(n));
                laid = exitAs(kBernd, 022, [&] {
                    bool taken = removed ? ::unlink(written.c_str()) == 0
                                         : ::rename(written.c_str(), (written + ".weg").c_str()) == 0;
                    return taken && ::symlink(private_.c_str(), written.c_str()) == 0 ? 0 : 1;
                });
            }
            ssize_t m = ::write(done[1], "g", 1);
            (void)m;
        });
        int saved =
            exitAs(kAnna, 002, [&] { return files::writeWhole(name_, "Liste\r\n") ? 0 : files::lastError(); });
        ::close(ask[1]);
        bernd.join();
        files::detail::setWholeWritePlacingHook({});
        for (int fd : {ask[0], done[0], done[1]})
            ::close(fd);
        ASSERT_NE(written, "") << "the save made no new file";
        ASSERT_EQ(laid, 0);

        EXPECT_EQ(contentOf(private_), "geheim");
        EXPECT_TRUE(fs::is_symlink(written)) << "Bernd's link is not the save's to remove";
        struct stat now = lstatOf(name_);
        EXPECT_TRUE(S_ISREG(now.st_mode)) << "Bernd's link took the saved file's place";
        if (removed) {
            EXPECT_EQ(saved, files::kTakenAway) << "the save reported the copy written";
            EXPECT_EQ(now.st_ino, earlier.st_ino);
            EXPECT_EQ(contentOf(name_), "alte Liste\r\n");
        } else {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(contentOf(name_), "Liste\r\n");
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(shared_))
            names.push_back(e.path().filename().string());
        std::vector<std::string> expected = {"KOPIE.TXT", fs::path(written).filename().string()};
        if (!removed)
            expected.push_back(expected.back() + ".weg");
        EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(expected));
    }
}

// Bernd's copy in the shared folder has an access list that lets Anna write it and keeps the rest of
// the group out. Anna's save puts a new file of hers in its place: Bernd may still read and write
// his copy, Anna too, and the rest of the group still nothing.
TEST_F(CreatedFiles, AWholeSaveOverAnotherMembersFileLeavesHimHisAccess) {
    ASSERT_EQ(exitAs(kBernd, 077, [&] { return std::ofstream(name_) << "alte Liste\r\n" ? 0 : 1; }), 0);
    access_lists::setAccessList(name_, "u::rw-,u:61001:rw-,g::---,m::rw-,o::---");

    ASSERT_EQ(
        exitAs(kAnna, 022, [&] { return files::writeWhole(name_, "Liste\r\n") ? 0 : files::lastError(); }),
        0);

    EXPECT_EQ(contentOf(name_), "Liste\r\n");
    auto mayOpen = [&](uid_t uid) {
        return exitAs(uid, 022, [&] {
                   int fd = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
                   return fd >= 0 && ::close(fd) == 0 ? 0 : 1;
               }) == 0;
    };
    EXPECT_TRUE(mayOpen(kBernd)) << access_lists::accessListOf(name_);
    EXPECT_TRUE(mayOpen(kAnna)) << access_lists::accessListOf(name_);
    EXPECT_FALSE(mayOpen(61004)) << access_lists::accessListOf(name_);
}

namespace {

// A save of Anna's at a station of hers held where it has linked its new file into the folder of its
// own beside the place, before the rename: answers the station's process, and that folder's name
// through `folder` ("" where the save never got there). The station waits there until it is killed.
pid_t annaHeldInPlacing(const std::string& name, const std::string& content, std::string& folder) {
    int told[2];
    if (::pipe(told) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(told[0]);
        if (!becomeBuyer(kAnna))
            ::_exit(253);
        ::umask(002);
        // Only a guard against a test that never kills it.
        ::alarm(300);
        files::detail::setPlacingFolderHook([&](const std::string& made) {
            ssize_t n = ::write(told[1], made.data(), made.size());
            (void)n;
            ::close(told[1]);
            for (;;)
                ::pause();
        });
        files::writeWhole(name, content);
        ::_exit(0);
    }
    ::close(told[1]);
    char made[256];
    // The end of the pipe comes with the station's end, where it never got there.
    ssize_t n = ::read(told[0], made, sizeof made);
    ::close(told[0]);
    folder = n > 0 ? std::string(made, size_t(n)) : std::string();
    return pid;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

// Anna's station is killed (SIGKILL) while it puts a save in its place in the shared folder: its new
// file is linked into the folder of its own beside the place, not yet renamed. What is left is that
// folder alone, holding the whole save, not the name the save was written under. While that station
// is at work, another station of Anna's saving in the same folder leaves it be; once it is gone,
// Bernd's save there leaves it too, and Anna's next save takes it out. Anna's saves take out a folder
// of hers a placing left empty, never a folder of Bernd's (his own save takes that), a link of hers
// (nor what it leads to), a folder of hers that holds anything else or that others may change, or a
// file at such a name.
TEST_F(CreatedFiles, AFolderAKilledSaveLeftBesideItsPlaceGoesAtTheNextSaveThereOnceItsStationIsGone) {
    const std::string elsewhere = root_ / "anna/platz";
    ASSERT_EQ(exitAs(kAnna, 002, [&] { return std::ofstream(name_) << "alte Liste\r\n" ? 0 : 1; }), 0);
    // A folder of a placing's shape, with a mark and a file, made with mode.
    auto placingShape = [](const std::string& folder, mode_t mode, const char* second) {
        return ::mkdir(folder.c_str(), mode) == 0 && ::chmod(folder.c_str(), mode) == 0 &&
               std::ofstream(folder + "/held").good() &&
               (std::ofstream(folder + "/" + second) << "Preise").good();
    };
    struct Laid {
        const char* name;
        uid_t by;
        std::function<bool(const std::string&)> lay;
        bool stays;  // through Anna's saves
    };
    const Laid laid[] = {
        {".vorovoz-BERND1", kBernd, [&](const std::string& f) { return placingShape(f, 0700, "new"); }, true},
        {".vorovoz-NOTIZ1", kAnna, [&](const std::string& f) { return placingShape(f, 0700, "notiz.txt"); },
         true},
        {".vorovoz-GRUPP1", kAnna, [&](const std::string& f) { return placingShape(f, 0770, "new"); }, true},
        {".vorovoz-LINK01", kAnna,
         [&](const std::string& f) {
             return placingShape(elsewhere, 0700, "new") && ::symlink(elsewhere.c_str(), f.c_str()) == 0;
         },
         true},
        {".vorovoz-DATEI1", kAnna, [&](const std::string& f) { return std::ofstream(f).good(); }, true},
        {".vorovoz-LEER01", kAnna, [&](const std::string& f) { return ::mkdir(f.c_str(), 0700) == 0; },
         false},
    };
    for (const Laid& l : laid)
        ASSERT_EQ(exitAs(l.by, 002, [&] { return l.lay(shared_ + "/" + l.name) ? 0 : 1; }), 0) << l.name;
    auto saves = [&](uid_t uid, const std::string& file) {
        return exitAs(uid, 002,
                      [&] { return files::writeWhole(shared_ + "/" + file, file) ? 0 : files::lastError(); });
    };

    std::string folder;
    pid_t station = annaHeldInPlacing(name_, "Liste\r\n", folder);
    ASSERT_GT(station, 0);
    auto killStation = [&] {
        ::kill(station, SIGKILL);
        int status = 0;
        ::waitpid(station, &status, 0);
    };
    if (folder.empty())
        killStation();
    ASSERT_NE(folder, "") << "the save never put its file in place";
    const std::string left = shared_ + "/" + folder;
    EXPECT_EQ(contentOf(left + "/new"), "Liste\r\n");
    for (const std::string& name : namesIn(shared_))
        EXPECT_FALSE(name.starts_with(".KOPIE.TXT.")) << "the save's new file is still under " << name;

    // Another station of Anna's at work beside it.
    EXPECT_EQ(saves(kAnna, "ZWEI.TXT"), 0);
    EXPECT_EQ(contentOf(left + "/new"), "Liste\r\n") << "the folder of a station at work was taken out";
    std::vector<std::string> expected = {"KOPIE.TXT", "ZWEI.TXT"};
    for (const Laid& l : laid)
        if (l.stays)
            expected.push_back(l.name);
    std::vector<std::string> withTheStations = expected;
    withTheStations.push_back(folder);
    EXPECT_THAT(namesIn(shared_), ::testing::UnorderedElementsAreArray(withTheStations));

    killStation();
    EXPECT_TRUE(fs::is_directory(left));
    EXPECT_EQ(saves(kBernd, "BERND.TXT"), 0);
    EXPECT_TRUE(fs::is_directory(left)) << "Bernd's save took out Anna's folder";
    EXPECT_EQ(saves(kAnna, "DREI.TXT"), 0);

    EXPECT_FALSE(fs::exists(fs::symlink_status(left))) << "the killed save's folder stayed";
    EXPECT_EQ(contentOf(name_), "alte Liste\r\n");
    // Bernd's own folder went with his save.
    expected.erase(std::find(expected.begin(), expected.end(), ".vorovoz-BERND1"));
    expected.insert(expected.end(), {"BERND.TXT", "DREI.TXT"});
    EXPECT_THAT(namesIn(shared_), ::testing::UnorderedElementsAreArray(expected));
    EXPECT_EQ(contentOf(shared_ + "/.vorovoz-NOTIZ1/notiz.txt"), "Preise");
    EXPECT_EQ(contentOf(shared_ + "/.vorovoz-GRUPP1/new"), "Preise");
    EXPECT_TRUE(fs::is_symlink(shared_ + "/.vorovoz-LINK01"));
    EXPECT_EQ(contentOf(elsewhere + "/new"), "Preise");
}
