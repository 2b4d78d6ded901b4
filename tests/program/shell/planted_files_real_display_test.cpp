// Files another member of the data directory's group lays for a user's start of the real program:
// a link at an index, a log naming the user's settings file as an index, a second name (hard link)
// of the user's file at a log. Each start leaves the user's file as it was, byte for byte, and the
// box the user reads names the file refused and why.
//
// Where the test runs as the superuser it plays two users of one group: Bernd lays the files, Anna
// starts the program in a data directory of mode 2770. Elsewhere one user plays both, and the case
// compares, besides the bytes, the file's mode, owner and link count.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "tests/platform/db/hostile_log.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/killed_station.h"

namespace {

namespace fs = std::filesystem;

// Ids no account on a test machine uses: the buyers' group and two of its members.
constexpr gid_t kBuyers = 61000;
constexpr uid_t kAnna = 61001;
constexpr uid_t kBernd = 61002;

// What must not change of the user's file.
struct Fingerprint {
    std::string bytes;
    mode_t mode = 0;
    uid_t owner = 0;
    nlink_t links = 0;
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprintOf(const std::string& file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    std::ifstream in(file, std::ios::binary);
    return {{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
            st.st_mode,
            st.st_uid,
            st.st_nlink};
}

class PlantedFilesTest : public ClerkDayTest {
protected:
    bool twoUsers = ::geteuid() == 0;
    std::string data = dir + "/data";
    std::string anna = dir + "/anna";
    std::string notes = anna + "/notes.txt";

    void SetUp() override {
        ClerkDayTest::SetUp();
        if (IsSkipped())
            return;
        fs::create_directory(anna);
        std::ofstream(notes, std::ios::binary) << "Anna's notes: call Meier KG on Monday.\n";
        if (!twoUsers)
            return;
        // Anna's folder and file are hers alone; the data directory is the group's alone.
        ::chmod(dir.c_str(), 0711);
        ASSERT_EQ(::chown(anna.c_str(), kAnna, kAnna), 0);
        ASSERT_EQ(::chown(notes.c_str(), kAnna, kAnna), 0);
        ::chmod(anna.c_str(), 0700);
        ::chmod(notes.c_str(), 0600);
        ASSERT_EQ(::chown(data.c_str(), 0, kBuyers), 0);
        ::chmod(data.c_str(), 02770);
    }

    // The program as Anna starts it: as her user, of the buyers' group, with her home.
    display_test::Program startAsAnna() {
        if (!twoUsers)
            return display_test::Program({VOROVOZ_PROBED});
        // The probe's pipes are handed to her before she starts it.
        const std::string script = "chown " + std::to_string(kAnna) +
                                   " \"$VOROVOZ_PROBE\" \"$VOROVOZ_PROBE/command\" \"$VOROVOZ_PROBE/reply\" "
                                   "&& exec setpriv --reuid=" +
                                   std::to_string(kAnna) + " --regid=" + std::to_string(kAnna) +
                                   " --groups=" + std::to_string(kBuyers) + " \"$0\"";
        return display_test::Program({"sh", "-c", script, VOROVOZ_PROBED}, {"HOME=" + anna});
    }

    // Runs body as Bernd (or as this user where users cannot be switched).
    bool asBernd(const std::function<bool()>& body) {
        if (!twoUsers)
            return body();
        return host::db::test::exitStatus(host::db::test::spawn([&] {
                   gid_t groups[] = {kBuyers};
                   if (::setgroups(1, groups) != 0 || ::setresgid(kBernd, kBernd, kBernd) != 0 ||
                       ::setresuid(kBernd, kBernd, kBernd) != 0)
                       return false;
                   ::umask(022);
                   return body();
               })) == 0;
    }

    // Anna's first start makes the tables and indexes.
    void firstStart() {
        display_test::Program p = startAsAnna();
        ASSERT_TRUE(p.ready());
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
        ASSERT_TRUE(fs::exists(data + "/LIEF1.NTX"));
        if (!twoUsers)
            return;
        // Hers, the group's to write, nobody else's to read: a user outside the group could
        // otherwise read every record and, holding a lock, stop the group's writes.
        for (const auto& entry : fs::directory_iterator(data)) {
            struct stat st {};
            ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
            SCOPED_TRACE(entry.path().filename().string());
            EXPECT_EQ(st.st_uid, kAnna);
            EXPECT_EQ(st.st_gid, kBuyers);
            EXPECT_EQ(st.st_mode & 07777, entry.path().filename() == "VOROVOZ.LCK" ? 0640u : 0660u);
        }
    }

    // A writer of the suppliers (Bernd) dies among its writes: its unit stays in the log for the
    // next opener.
    bool dieAmongTheWrites() {
        return asBernd([this] { return supplierAppendKilledAmongItsWrites(data); });
    }

    // The first box Anna's start shows, as "[title] text" (UTF-8, a line break "|"), and the program's exit
    // status after it is confirmed (after the end asked for, where the program goes on).
    std::pair<std::string, int> startAndReadTheBox(const std::string& folder) {
        fs::current_path(folder);
        display_test::Program p = startAsAnna();
        fs::current_path(dir);
        EXPECT_TRUE(p.ready());
        display_test::State s = p.waitUntil([](const display_test::State& s) { return !s["modal"].empty(); });
        std::string box = "[" + s["modal"] + "] " + p.ask("boxtext");
        p.key({"Return"});
        p.waitUntil([&](const display_test::State& t) { return t["modal"] != s["modal"]; });
        if (!p.state()["modal"].empty())
            return {box, p.waitExit()};
        fileMenu(p, "e");
        EXPECT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        return {box, confirmUntilExit(p)};
    }
};

TEST_F(PlantedFilesTest, ALinkAtAnIndexIsReplacedByTheRebuiltIndexAndNamed) {
    ASSERT_NO_FATAL_FAILURE(firstStart());
    ASSERT_TRUE(asBernd([this] {
        return ::unlink((data + "/LIEF1.NTX").c_str()) == 0 &&
               ::symlink(notes.c_str(), (data + "/LIEF1.NTX").c_str()) == 0;
    }));
    Fingerprint before = fingerprintOf(notes);
    auto [box, status] = startAndReadTheBox(dir);
    EXPECT_EQ(box,
              "[Indexdateien] An der Stelle der Indexdatei LIEF1.NTX stand eine Verknüpfung, der das "
              "Programm nicht folgt. Die Indexdatei ist aus LIEF.DBF neu aufgebaut worden.");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fingerprintOf(notes), before);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + "/LIEF1.NTX")));
}

// Anna keeps her settings in the data directory and starts the program there; Bernd's dead writer
// leaves a log whose unit names VOROVOZ.INI as one of the table's indexes.
TEST_F(PlantedFilesTest, ALogNamingTheSettingsFileAsAnIndexWritesNothingAndIsNamed) {
    ASSERT_NO_FATAL_FAILURE(firstStart());
    const std::string settings = data + "/VOROVOZ.INI";
    std::ofstream(settings, std::ios::binary) << "[DATA]\r\nDBF=.\r\n[OPTIONS]\r\nCLOSE=OFF\r\n";
    if (twoUsers) {
        ASSERT_EQ(::chown(settings.c_str(), kAnna, kBuyers), 0);
    }
    ASSERT_TRUE(dieAmongTheWrites());
    host::db::test::rewriteFirstRecord(data + "/LIEF.DBF-log", [](std::string& body) {
        host::db::test::renameFirstIndex(body, "VOROVOZ.INI");
    });
    Fingerprint before = fingerprintOf(settings);
    auto [box, status] = startAndReadTheBox(data);
    EXPECT_EQ(box,
              "[Fehler] Die Datei ist beschädigt.|Datei: ./LIEF.DBF-log|Fehlercode: 32|Der Vorgang wurde "
              "abgebrochen. Das Programm arbeitet weiter, und was in den Fenstern noch nicht gesichert ist, "
              "bleibt dort stehen.|Bitte benachrichtigen Sie den Verwalter der Daten: die Datei muss "
              "vielleicht aus einer Sicherung wiederhergestellt werden.");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fingerprintOf(settings), before);
}

// Hard links to another user's file can be made where the system does not protect them
// (fs.protected_hardlinks 0) or of a file the layer may read and write; here the superuser lays it.
TEST_F(PlantedFilesTest, ASecondNameOfTheUsersFileAtALogIsNotWrittenAndIsNamed) {
    ASSERT_NO_FATAL_FAILURE(firstStart());
    ASSERT_TRUE(dieAmongTheWrites());
    fs::remove(data + "/LIEF.DBF-log");
    fs::create_hard_link(notes, data + "/LIEF.DBF-log");
    Fingerprint before = fingerprintOf(notes);
    auto [box, status] = startAndReadTheBox(dir);
    EXPECT_EQ(box,
              "[Fehler] Die Datei wird nicht beschrieben: sie hat mehrere Namen (harte Verknüpfungen) und "
              "kann die Datei eines anderen Benutzers sein.|Datei: ./data/LIEF.DBF-log|Fehlercode: "
              "32|Systemfehler: 31|Der Vorgang wurde abgebrochen. Das Programm arbeitet weiter, und was in "
              "den Fenstern noch nicht gesichert ist, bleibt dort stehen.|Bitte benachrichtigen Sie den "
              "Verwalter der Daten: die Datei muss vielleicht aus einer Sicherung wiederhergestellt werden.");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fingerprintOf(notes), before);
}

// In a data directory with the sticky bit nobody may remove another's file: a link, a folder or a
// pipe Bernd laid at the name of the suppliers' log stops the suppliers' writes until he, or whoever
// keeps the data, removes it. The box Anna reads says whose it is and that, and never sends her to a
// backup of a table nothing is wrong with.
TEST_F(PlantedFilesTest, ALinkAFolderOrAPipeAtALogsNameIsNamedWithItsOwner) {
    if (!twoUsers)
        GTEST_SKIP() << "playing two users needs the superuser";
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> lay;
        const char* rights;
        int osCode;
    };
    const Case cases[] = {
        {"a link to Anna's notes",
         [this](const std::string& log) { return ::symlink(notes.c_str(), log.c_str()) == 0; }, "rwxrwxrwx",
         ELOOP},
        {"a folder",
         [](const std::string& log) {
             return ::mkdir(log.c_str(), 0777) == 0 && ::chmod(log.c_str(), 0777) == 0;
         },
         "rwxrwxrwx", EISDIR},
        {"a pipe",
         [](const std::string& log) {
             return ::mkfifo(log.c_str(), 0666) == 0 && ::chmod(log.c_str(), 0666) == 0;
         },
         "rw-rw-rw-", EINVAL},
    };
    ASSERT_NO_FATAL_FAILURE(firstStart());
    ASSERT_EQ(::chmod(data.c_str(), 03770), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = data + "/LIEF.DBF-log";
        ASSERT_TRUE(asBernd([&] { return c.lay(log); }));
        Fingerprint before = fingerprintOf(notes);
        auto [box, status] = startAndReadTheBox(dir);
        EXPECT_EQ(
            box,
            "[Fehler] An der Stelle des Protokolls der Tabelle steht eine Datei des Benutzers 61002 "
            "(Rechte " +
                std::string(c.rights) +
                "), die das Programm nicht öffnen oder ersetzen darf. Nichts darin wird übernommen, und "
                "keine Änderung der Tabelle wird geschrieben, solange sie dort steht.|Datei: "
                "./data/LIEF.DBF-log|Fehlercode: 32|Systemfehler: " +
                std::to_string(c.osCode) +
                "|Der Vorgang wurde abgebrochen. Das Programm arbeitet weiter, und was in den Fenstern "
                "noch nicht gesichert ist, bleibt dort stehen.|Der Besitzer der Datei oder der "
                "Verwalter der Daten muss sie entfernen| danach kann die Tabelle wieder benutzt werden.");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(fingerprintOf(notes), before);
        fs::remove(log);
    }
}

}  // namespace
