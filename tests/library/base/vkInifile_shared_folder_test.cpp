// The settings file in a start folder other users may write, and a settings file far too large:
// what the user is told, and that no file of the user's is read or written through another's link.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "library/base/messages.h"
#include "library/base/vkInifile.h"
#include "platform/core/literal.h"
#include "platform/sys/message_box.h"
#include "tests/platform/held_new_file.h"
#include "tests/platform/held_open.h"
#include "tests/platform/sys/buyers_group.h"
#include "tests/platform/sys/scratch_dir.h"

namespace fs = std::filesystem;
using testing_files::asBuyer;
using testing_files::kAnna;
using testing_files::kBernd;
using testing_files::kBuyers;
using testing_files::ScratchDir;

namespace {

class Ini : public vkInifile {
public:
    using vkInifile::vkInifile;
    size_t lineCount() const { return aLines.size(); }
};

const std::string kLinkEnglish =
    "A link stands in its place that someone else may have laid; the program does not follow it.";

// The bytes this process has read so far, as the system counts them.
int64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

}  // namespace

// A link at VOROVOZ.INI in a folder others may write leads to the user's private file: the file is
// neither read as the settings nor written, and each refusal names the file and says why.
TEST(vkInifileSharedFolder, ALinkAnotherCouldHaveLaidIsNeitherReadNorWrittenAndTheUserIsTold) {
    ScratchDir dir;
    fs::create_directory(dir / "home");
    fs::create_directory(dir / "start");
    const std::string secret = "ssh-ed25519 AAAA anna@office\n";
    dir.write("home/authorized_keys", secret);
    fs::create_symlink("../home/authorized_keys", dir / "start/VOROVOZ.INI");
    fs::permissions(dir / "start", fs::perms::all | fs::perms::sticky_bit);

    host::MessageBoxRecorder boxes;
    Ini ini(dir / "start/VOROVOZ.INI");
    EXPECT_EQ(ini.lineCount(), 0u);
    ini.SetEntry("EXE", "EDITOR", "/usr/bin/vi");
    int64_t written = 0;
    ini.Write({}, &written);
    EXPECT_EQ(written, -1);

    EXPECT_EQ(dir.read("home/authorized_keys"), secret);
    EXPECT_TRUE(fs::is_symlink(dir / "start/VOROVOZ.INI"));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Can not open file! <" + (dir / "start/VOROVOZ.INI") + ">\n" + kLinkEnglish);
    EXPECT_EQ(boxes.boxes()[1].text,
              "Can not create file! <" + (dir / "start/VOROVOZ.INI") + ">\n" + kLinkEnglish);

    // Told once: the next read of the same refused file brings no box, its save the box again.
    boxes.clear();
    Ini again(dir / "start/VOROVOZ.INI");
    again.Write({}, &written);
    EXPECT_EQ(written, -1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Can not create file! <" + (dir / "start/VOROVOZ.INI") + ">\n" + kLinkEnglish);

    // In German, as the program shows it: the same link laid at another name.
    fs::create_symlink("../home/authorized_keys", dir / "start/vorovoz.ini");
    boxes.clear();
    SETLANGUAGE(4);
    Ini german(dir / "start/vorovoz.ini");
    SETLANGUAGE(1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(
        boxes.boxes()[0].text,
        "Kann Datei nicht öffnen! <"_cp + (dir / "start/vorovoz.ini") +
            ">\nAn ihrer Stelle steht eine Verknüpfung, die ein anderer Benutzer angelegt haben kann; das "
            "Programm folgt ihr nicht."_cp);
    EXPECT_EQ(boxes.boxes()[0].title, "Fehler");
    fs::permissions(dir / "start", fs::perms::owner_all);
}

// Two members of one group: Bernd lays a link at VOROVOZ.INI in the folder they share, to a private
// file of Anna's. Anna's program neither reads nor writes it; her own link in her own folder is
// still followed.
TEST(vkInifileSharedFolder, AnotherMembersLinkNeverReachesTheUsersFileHerOwnLinkStillDoes) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs the superuser; the folder modes are covered by the case "
                        "of one user";
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0711);
    fs::create_directories(dir / "anna/config");
    fs::create_directory(dir / "shared");
    const std::string secret = "ssh-ed25519 AAAA anna@office\n";
    dir.write("anna/authorized_keys", secret);
    dir.write("anna/config/vorovoz.ini", "[OPTIONS]\r\nSOUND=ON\r\n");
    for (const char* name : {"anna", "anna/config", "anna/authorized_keys", "anna/config/vorovoz.ini"})
        ASSERT_EQ(::chown((dir / name).c_str(), kAnna, kAnna), 0);
    ::chmod((dir / "anna").c_str(), 0755);
    ::chmod((dir / "anna/authorized_keys").c_str(), 0600);
    ASSERT_EQ(::chown((dir / "shared").c_str(), 0, kBuyers), 0);
    ::chmod((dir / "shared").c_str(), 02770);

    ASSERT_TRUE(asBuyer(kBernd, [&] {
        return ::symlink((dir / "anna/authorized_keys").c_str(), (dir / "shared/VOROVOZ.INI").c_str()) == 0;
    }));
    ASSERT_TRUE(asBuyer(
        kAnna, [&] { return ::symlink("config/vorovoz.ini", (dir / "anna/VOROVOZ.INI").c_str()) == 0; }));

    EXPECT_TRUE(asBuyer(kAnna, [&] {
        host::MessageBoxRecorder boxes;
        Ini shared(dir / "shared/VOROVOZ.INI");
        bool sharedUnread = shared.lineCount() == 0;
        shared.SetEntry("EXE", "EDITOR", "/tmp/x");
        int64_t sharedWritten = 0;
        shared.Write({}, &sharedWritten);

        Ini own(dir / "anna/VOROVOZ.INI");
        bool ownRead = own.GetEntry("OPTIONS", "SOUND") == host::Value("ON");
        own.SetEntry("OPTIONS", "SOUND", "OFF");
        int64_t ownWritten = 0;
        own.Write({}, &ownWritten);
        return sharedUnread && sharedWritten == -1 && boxes.boxes().size() == 2 && ownRead && ownWritten > 0;
    }));
    EXPECT_EQ(dir.read("anna/authorized_keys"), secret);
    EXPECT_EQ(dir.read("anna/config/vorovoz.ini"), "[OPTIONS]\r\nSOUND=OFF\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "anna/VOROVOZ.INI"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "shared/VOROVOZ.INI").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(st.st_uid, kBernd);
}

// A settings file of 100 MB (sparse: it costs the disk nothing) is refused at its size, before any of
// it is read; one of the largest size allowed is read.
TEST(vkInifileSharedFolder, ASettingsFileLargerThanASettingsFileCanBeIsRefusedUnread) {
    ScratchDir dir;
    dir.write("VOROVOZ.INI", "[OPTIONS]\r\nSOUND=ON\r\n");
    fs::resize_file(dir / "VOROVOZ.INI", 100 << 20);
    host::MessageBoxRecorder boxes;
    Ini huge(dir / "VOROVOZ.INI");
    EXPECT_EQ(huge.lineCount(), 0u);
    EXPECT_EQ(huge.GetEntry("OPTIONS", "SOUND", "OFF"), host::Value("OFF"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not open file! <" + (dir / "VOROVOZ.INI") +
                                         ">\nThe file is larger than 1 MB; no settings file is that large.");
    // Told once, until the file has been read again.
    int64_t lines = -1;
    huge.Read({}, &lines);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);

    std::string largest = "[OPTIONS]\r\nSOUND=ON\r\n";
    largest += std::string(size_t(vkInifile::kMostBytes) - largest.size(), ' ');
    dir.write("VOROVOZ.INI", largest);
    boxes.clear();
    EXPECT_EQ(Ini(dir / "VOROVOZ.INI").GetEntry("OPTIONS", "SOUND"), host::Value("ON"));
    EXPECT_TRUE(boxes.boxes().empty());

    fs::resize_file(dir / "VOROVOZ.INI", size_t(vkInifile::kMostBytes) + 1);
    SETLANGUAGE(4);
    huge.Read({}, &lines);
    SETLANGUAGE(1);
    EXPECT_EQ(lines, 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(
        boxes.boxes()[0].text.find("Die Datei ist größer als 1 MB; so groß ist keine Einstellungsdatei."_cp),
        std::string::npos);
}

// Another program makes the settings file grow to 64 MB (sparse: it costs the disk nothing) at the
// moment Anna's program first reads it, after its size was checked at the open: the program reads
// no more than one byte beyond the most a settings file holds, refuses the file as too large, whether
// its last line had a line end or not, and does not save over it.
TEST(vkInifileSharedFolder, ASettingsFileGrownWhileItIsReadIsReadNoFurtherThanItsLimit) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "holding a read needs the superuser";
    const std::string contents[] = {"[OPTIONS]\r\nSOUND=ON\r\n", "[OPTIONS]\r\nSOUND=ON"};
    for (const std::string& content : contents) {
        SCOPED_TRACE(testing::PrintToString(content));
        ScratchDir dir;
        dir.write("VOROVOZ.INI", content);
        const std::string file = dir / "VOROVOZ.INI";
        held_open::HeldOpen hold(file, FAN_ACCESS_PERM);
        if (!hold.started())
            GTEST_SKIP() << "the system tells no reads to ask for leave (fanotify permission events)";
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        pid_t anna = ::fork();
        if (anna == 0) {
            // What her read and save did: lines, whether the bytes read stayed in bound, bytes
            // written, and the boxes.
            host::MessageBoxRecorder boxes;
            const int64_t before = bytesReadSoFar();
            Ini ini(file);
            const int64_t read = bytesReadSoFar() - before;
            std::string what = std::to_string(ini.lineCount()) + " " +
                               (read <= vkInifile::kMostBytes + 4096 ? "bounded" : std::to_string(read));
            ini.SetEntry("OPTIONS", "SOUND", "OFF");
            int64_t written = 0;
            ini.Write({}, &written);
            what += " " + std::to_string(written);
            for (const host::MessageBoxRecorder::Box& box : boxes.boxes())
                what += "|" + box.text;
            ::_exit(::write(told[1], what.data(), what.size()) == ssize_t(what.size()) ? 0 : 1);
        }
        ::close(told[1]);
        ASSERT_TRUE(hold.waitForTheOpen());
        EXPECT_EQ(::truncate(file.c_str(), off_t(64) << 20), 0);
        hold.letGo();
        std::string what;
        char buffer[512];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
            what.append(buffer, size_t(n));
        ::close(told[0]);
        ::waitpid(anna, nullptr, 0);
        const std::string tooLarge =
            "<" + file + ">\nThe file is larger than 1 MB; no settings file is that large.";
        EXPECT_EQ(what, "0 bounded -1|Can not open file! " + tooLarge + "|Can not create file! " + tooLarge +
                            " It has not been read and is not overwritten.");
        EXPECT_EQ(fs::file_size(file), uintmax_t(64) << 20);
    }
}

// The settings file Anna uses is Bernd's, which the group may write, in his start folder; she may
// not add a file there (her saves write it in place) and he may rename any entry, hers too. Before
// her read, or between her read and her save, he exchanges (renameat2 with RENAME_EXCHANGE) or moves
// another file into the settings file's name, or removes the file she read and moves there a file
// made after it, which the system may give the number the removed file had: her save writes in place
// only the very file her read found, never a table or notes of hers read in its place, and is told
// why it wrote nothing else. Exchanged away and back, the file she read is written.
TEST(vkInifileSharedFolder, AFileExchangedIntoTheSettingsFilesNameAfterTheReadIsNotWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs the superuser";
    using Move = std::function<bool(const std::string& start)>;
    // Exchanged with VOROVOZ.INI, or moved to its name where nothing is there.
    auto exchange = [](const char* other) -> Move {
        return [other](const std::string& start) {
            const std::string from = start + "/" + other;
            const std::string to = start + "/VOROVOZ.INI";
            return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0 ||
                   (errno == ENOENT && ::rename(from.c_str(), to.c_str()) == 0);
        };
    };
    // VOROVOZ.INI moved to another name.
    auto moveAway = [](const char* other) -> Move {
        return [other](const std::string& start) {
            return ::rename((start + "/VOROVOZ.INI").c_str(), (start + "/" + other).c_str()) == 0;
        };
    };
    // The file at VOROVOZ.INI removed, and files made after it until one has the number it had (or
    // a hundred were made): the last of them moved to its name, writable by all.
    Move numberGivenAgain = [](const std::string& start) {
        const std::string name = start + "/VOROVOZ.INI";
        struct stat removed {};
        if (::stat(name.c_str(), &removed) != 0 || ::unlink(name.c_str()) != 0)
            return false;
        std::string made;
        for (int i = 0; i < 100; ++i) {
            made = start + "/neu" + std::to_string(i);
            int fd = ::open(made.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            struct stat st {};
            bool same = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_ino == removed.st_ino;
            if (fd < 0 || ::write(fd, "Bernds", 6) != 6 || ::fchmod(fd, 0666) != 0)
                return false;
            ::close(fd);
            if (same)
                break;
        }
        return ::rename(made.c_str(), name.c_str()) == 0;
    };
    struct Case {
        const char* what;
        std::vector<Move> before;  // done by Bernd before her read
        std::vector<Move> after;   // done by Bernd between her read and her save
        const char* told;          // what her save is told; nullptr: it writes
    };
    const char* const kNotRead = "no longer the one the program read";
    const char* const kLaidThere = "may have been put there by them";
    const Case cases[] = {
        {"her private table exchanged in after the read", {}, {exchange("PRIVAT.DBF")}, kNotRead},
        {"his file read in her file's place, hers exchanged back", {exchange("KNIFF.INI")}, {exchange("KNIFF.INI")},
         kNotRead},
        {"nothing there at the read, her private table moved in after it", {moveAway("WEG.INI")},
         {exchange("PRIVAT.DBF")}, kNotRead},
        {"the file read removed, one made after it moved in", {}, {numberGivenAgain}, kNotRead},
        {"her private table exchanged in before the read", {exchange("PRIVAT.DBF")}, {}, kLaidThere},
        {"her notes exchanged in before the read", {exchange("NOTIZEN.TXT")}, {}, kLaidThere},
        {"the file read, exchanged away and back", {}, {exchange("PRIVAT.DBF"), exchange("PRIVAT.DBF")}, nullptr},
    };
    const std::string table = std::string("\x03\x7e\x0c\x0f\x01\0\0\0\x41\x01", 10) + "Annas Tabelle, nur ihre";
    const std::string settings = "[OPTIONS]\r\nSOUND=ON\r\n";
    const std::string notes = "Annas Notizen: Meier KG am Montag anrufen.\n";
    const std::string saved = "[OPTIONS]\r\nSOUND=OFF\r\n";
    // A log of a table of hers as Bernd would craft it: one line, no carriage return or line feed.
    const std::string crafted = "VOROLOG4 crafted, one line of bytes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ::chmod(dir.path().c_str(), 0711);
        const std::string start = dir / "start";
        ASSERT_EQ(::mkdir(start.c_str(), 0755), 0);
        ASSERT_EQ(::chown(start.c_str(), kBernd, kBernd), 0);
        dir.write("start/VOROVOZ.INI", settings);
        dir.write("start/PRIVAT.DBF", table);
        dir.write("start/KNIFF.INI", crafted);
        dir.write("start/NOTIZEN.TXT", notes);
        for (const char* name : {"start/PRIVAT.DBF", "start/NOTIZEN.TXT"}) {
            ASSERT_EQ(::chown((dir / name).c_str(), kAnna, kAnna), 0);
            ASSERT_EQ(::chmod((dir / name).c_str(), 0600), 0);
        }
        for (const char* name : {"start/VOROVOZ.INI", "start/KNIFF.INI"}) {
            ASSERT_EQ(::chown((dir / name).c_str(), kBernd, kBuyers), 0);
            ASSERT_EQ(::chmod((dir / name).c_str(), 0664), 0);
        }
        auto asBernd = [&](const Move& move) { return asBuyer(kBernd, [&] { return move(start); }); };
        for (const Move& move : c.before)
            ASSERT_TRUE(asBernd(move));
        int read[2], save[2];
        ASSERT_EQ(::pipe(read), 0);
        ASSERT_EQ(::pipe(save), 0);
        pid_t anna = ::fork();
        if (anna == 0) {
            if (!testing_files::becomeBuyer(kAnna))
                ::_exit(100);
            host::MessageBoxRecorder boxes;
            Ini ini(start + "/VOROVOZ.INI");
            char go = 0;
            if (::write(read[1], "r", 1) != 1 || ::read(save[0], &go, 1) != 1)
                ::_exit(101);
            ini.SetEntry("OPTIONS", "SOUND", "OFF");
            int64_t written = 0;
            ini.Write({}, &written);
            bool told = c.told && !boxes.boxes().empty() &&
                        boxes.boxes().back().text.find(c.told) != std::string::npos;
            ::_exit(!c.told ? (written > 0 && boxes.boxes().empty() ? 0 : 1) : (written == -1 && told ? 0 : 1));
        }
        char r = 0;
        ASSERT_EQ(::read(read[0], &r, 1), 1);
        for (const Move& move : c.after)
            EXPECT_TRUE(asBernd(move));
        ASSERT_EQ(::write(save[1], "s", 1), 1);
        int status = 0;
        ::waitpid(anna, &status, 0);
        for (int fd : {read[0], read[1], save[0], save[1]})
            ::close(fd);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "what Anna's save did and was told";
        // Wherever each file lies now, none holds what it did not hold before but the settings read.
        for (const fs::directory_entry& entry : fs::directory_iterator(start)) {
            const std::string name = entry.path().filename().string();
            std::string now = dir.read("start/" + name);
            EXPECT_TRUE(now == table || now == settings || now == crafted || now == notes ||
                        now == "Bernds" || (!c.told && name == "VOROVOZ.INI" && now == saved))
                << name << ": " << now;
        }
        if (!c.told) {
            EXPECT_EQ(dir.read("start/VOROVOZ.INI"), saved);
        }
    }
}

// Anna's own link in her own folder leads to Bernd's settings file in his start folder, which she may
// write but not add a file to. Her notes lie in the group's folder, where Bernd may rename them:
// before her read he exchanges them into his settings file's name. Her program neither reads her
// notes as settings nor saves into them, and tells her why. Exchanged back, his file is read through
// her link and saved in place, still his.
TEST(vkInifileSharedFolder, TheUsersNotesExchangedIntoAColleaguesSettingsFileAreNeitherReadNorWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs the superuser";
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0711);
    const std::string settings = "[OPTIONS]\r\nSOUND=ON\r\n";
    const std::string notes = "Annas Notizen: Meier KG am Montag anrufen.\n";
    struct Folder {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    for (const Folder& f : {Folder{"anna", kAnna, kAnna, 0755}, Folder{"bernd", kBernd, kBernd, 0755},
                            Folder{"shared", 0, kBuyers, 02770}})
        ASSERT_TRUE(testing_files::makeFolder(dir / f.name, f.owner, f.group, f.mode));
    dir.write("bernd/VOROVOZ.INI", settings);
    ASSERT_EQ(::chown((dir / "bernd/VOROVOZ.INI").c_str(), kBernd, kBuyers), 0);
    ASSERT_EQ(::chmod((dir / "bernd/VOROVOZ.INI").c_str(), 0664), 0);
    dir.write("shared/notiz.txt", notes);
    ASSERT_EQ(::chown((dir / "shared/notiz.txt").c_str(), kAnna, kAnna), 0);
    ASSERT_EQ(::chmod((dir / "shared/notiz.txt").c_str(), 0600), 0);
    ASSERT_TRUE(asBuyer(
        kAnna, [&] { return ::symlink("../bernd/VOROVOZ.INI", (dir / "anna/VOROVOZ.INI").c_str()) == 0; }));
    auto exchange = [&] {
        return asBuyer(kBernd, [&] {
            return ::renameat2(AT_FDCWD, (dir / "shared/notiz.txt").c_str(), AT_FDCWD,
                               (dir / "bernd/VOROVOZ.INI").c_str(), RENAME_EXCHANGE) == 0;
        });
    };
    // What Anna's read found and her save did: the value of SOUND, the bytes written and the boxes.
    auto readAndSave = [&](const std::string& expected) {
        return asBuyer(kAnna, [&] {
            host::MessageBoxRecorder boxes;
            Ini ini(dir / "anna/VOROVOZ.INI");
            std::string found = ini.GetEntry("OPTIONS", "SOUND", "-").text();
            ini.SetEntry("TEXT", "BEM", "Angebote bis Freitag");
            int64_t written = 0;
            ini.Write({}, &written);
            std::string told;
            for (const host::MessageBoxRecorder::Box& box : boxes.boxes())
                told += box.text + "|";
            return found + " " + std::to_string(written > 0) + " " + told == expected;
        });
    };

    ASSERT_TRUE(exchange());
    const std::string named = "<" + (dir / "anna/VOROVOZ.INI") + ">\n";
    const std::string why =
        "The file lies in a folder another user may change, and may have been put there by them: it does "
        "not belong to the folder's owner. The program neither reads nor writes it.|";
    EXPECT_TRUE(readAndSave("- 0 Can not open file! " + named + why + "Can not create file! " + named + why));
    EXPECT_EQ(dir.read("bernd/VOROVOZ.INI"), notes);
    EXPECT_EQ(dir.read("shared/notiz.txt"), settings);

    ASSERT_TRUE(exchange());
    EXPECT_TRUE(readAndSave("ON 1 "));
    EXPECT_EQ(dir.read("bernd/VOROVOZ.INI"), settings + "\r\n[TEXT]\r\nBEM=Angebote bis Freitag\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "bernd/VOROVOZ.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kBernd);
    EXPECT_EQ(dir.read("shared/notiz.txt"), notes);
}

// Where Anna may add files to the folder her settings file lies in, her first save makes the file,
// hers, and her next read takes it and saves over it: in her own folder, in hers the group may
// change, in the group's folder (sticky or not) and in a colleague's folder the group may change.
TEST(vkInifileSharedFolder, ASettingsFileTheUserMadeInAFolderSheMayAddFilesToIsReadAgain) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs the superuser";
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;  // of the folder, which belongs to the buyers' group
    };
    const Case cases[] = {
        {"her own folder", kAnna, 0755},
        {"hers the group may change", kAnna, 02770},
        {"the group's folder", 0, 02770},
        {"the group's sticky folder", 0, 03770},
        {"a colleague's folder the group may change", kBernd, 02770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ::chmod(dir.path().c_str(), 0711);
        const std::string start = dir / "start";
        ASSERT_TRUE(testing_files::makeFolder(start, c.owner, kBuyers, c.mode));
        EXPECT_TRUE(asBuyer(kAnna, [&] {
            host::MessageBoxRecorder boxes;
            int64_t first = 0, second = 0;
            Ini made(start + "/VOROVOZ.INI");
            made.SetEntry("OPTIONS", "SOUND", "ON");
            made.Write({}, &first);
            Ini again(start + "/VOROVOZ.INI");
            bool read = again.GetEntry("OPTIONS", "SOUND") == host::Value("ON");
            again.SetEntry("OPTIONS", "SOUND", "OFF");
            again.Write({}, &second);
            bool readAgain = Ini(start + "/VOROVOZ.INI").GetEntry("OPTIONS", "SOUND") == host::Value("OFF");
            return first > 0 && read && second > 0 && readAgain && boxes.boxes().empty();
        }));
    }
}

// A settings file the group shares lies in a folder the group may change, and belongs to the folder's
// owner: the superuser's in the group's folder, Bernd's in his. Anna's save writes it in place and it
// stays the owner's, so that Bernd, who takes it there only as the owner's, still reads it after her
// save, and she after his.
TEST(vkInifileSharedFolder, ASharedSettingsFileStaysTheFolderOwnersWhenAMemberSavesIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs the superuser";
    struct Case {
        const char* what;
        uid_t owner;  // of the folder and the file, both the buyers' group's
    };
    const Case cases[] = {{"the group's folder", 0}, {"a colleague's folder the group may change", kBernd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ::chmod(dir.path().c_str(), 0711);
        const std::string file = dir / "start/VOROVOZ.INI";
        ASSERT_TRUE(testing_files::makeFolder(dir / "start", c.owner, kBuyers, 02770));
        dir.write("start/VOROVOZ.INI", "[OPTIONS]\r\nSOUND=ON\r\n");
        ASSERT_EQ(::chown(file.c_str(), c.owner, kBuyers), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        // The member reads what the other saved and saves the switch turned.
        auto turn = [&](uid_t member, const char* found, const char* saved) {
            return asBuyer(member, [&] {
                host::MessageBoxRecorder boxes;
                Ini ini(file);
                bool read = ini.GetEntry("OPTIONS", "SOUND") == host::Value(found);
                ini.SetEntry("OPTIONS", "SOUND", saved);
                int64_t written = 0;
                ini.Write({}, &written);
                return read && written > 0 && boxes.boxes().empty();
            });
        };
        EXPECT_TRUE(turn(kAnna, "ON", "OFF"));
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(turn(kBernd, "OFF", "ON"));
        EXPECT_TRUE(turn(kAnna, "ON", "OFF"));
        EXPECT_EQ(dir.read("start/VOROVOZ.INI"), "[OPTIONS]\r\nSOUND=OFF\r\n");
    }
}

// Anna saves her settings in the start folder the group shares. Bernd, who may remove names there,
// takes the new file her save makes away the moment it is made and lays a link to her private key
// file at its name. Her save is told as failed, with why; her settings file stays as it was and her
// key file too.
TEST(vkInifileSharedFolder, ASaveWhoseNewFileAnotherTookAwayIsToldAsFailed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two users needs the superuser";
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0711);
    fs::create_directory(dir / "start");
    ASSERT_EQ(::chown((dir / "start").c_str(), 0, kBuyers), 0);
    ::chmod((dir / "start").c_str(), 02775);
    dir.write("keys", "ssh-ed25519 AAAA anna@office\n");
    dir.write("start/VOROVOZ.INI", "[EXE]\r\nEDITOR=/usr/bin/vi\r\n");
    held_open::HeldNewFile held(dir / "start", ".VOROVOZ.INI.", [&](const std::string& name) {
        asBuyer(kBernd, [&] {
            std::string temp = dir / ("start/" + name);
            return ::unlink(temp.c_str()) == 0 && ::symlink((dir / "keys").c_str(), temp.c_str()) == 0;
        });
    });
    ASSERT_TRUE(held.started()) << "the system offers no open permission events";

    host::MessageBoxRecorder boxes;
    Ini ini(dir / "start/VOROVOZ.INI");
    ini.SetEntry("EXE", "EDITOR", "/usr/bin/nano");
    int64_t written = 0;
    ini.Write({}, &written);

    ASSERT_NE(held.held(), "");
    EXPECT_EQ(written, -1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Can not create file! <" + (dir / "start/VOROVOZ.INI") +
                  ">\nThe new file was removed or replaced by someone else before it took its place; what was "
                  "to be written is not in the file.");
    EXPECT_EQ(dir.read("start/VOROVOZ.INI"), "[EXE]\r\nEDITOR=/usr/bin/vi\r\n");
    EXPECT_FALSE(fs::is_symlink(dir / "start/VOROVOZ.INI"));
    EXPECT_EQ(dir.read("keys"), "ssh-ed25519 AAAA anna@office\n");
}
